// "Find games on my drives": the usual folders of games on this PC's drives, added to the
// user's folders of games. The settings screen and the first start call it; saving the settings
// and starting a scan are theirs.
#pragma once

#include <stddef.h>

struct Settings;

enum { GAME_FOLDERS_TEXT_BYTES = 600 };

// Adds each usual folder of games that exists, is shorter than 400 bytes and is new to the
// settings (while they hold fewer than 64). out_text (at most 600 bytes) lists those added,
// joined by ", ". Returns the number added.
int find_game_folders(Settings* settings, char* out_text, size_t width);
