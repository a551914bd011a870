// Short texts about one game that the home screen's facts and the game page share: when it was
// last played, the time played, its size and how it starts. Pure formatting, no state.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct Game;

// "Not played yet", "Played just now", "Played 5 minutes ago" ... "Played Mar 3, 2024".
void last_played_text(int64_t last_played, int64_t now, char* out, size_t width);
// Nothing for 0, "%d minute%s played", "%.1f hours played", "%d hours played".
void play_time_text(int minutes_played, char* out, size_t width);
// "%.1f GB" from 10^9 bytes, "%d MB" (whole megabytes plus one) below, nothing when unknown.
void size_text(int64_t size_bytes, char* out, size_t width);
// "Opens in Steam", "Starts through Windows", "Starts on its own", "Opens in <emulator>".
void starts_text(const Game* game, char* out, size_t width);
