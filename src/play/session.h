// The end of a game's session: its play time credited, the launch status cleared and the library
// read again. The watch of a running game calls it when the game has gone.
#pragma once

#include <stdint.h>

struct Model;
struct LaunchState;

// Credits a finished session to a game Sofabay started itself (store-link games keep their time in
// their store), clears the launch status, reports the games changed and starts a scan.
void record_session(Model* model, LaunchState* launch, const char* store, const char* id, int64_t seconds);
