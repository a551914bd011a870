// The Steam scanner: installed Steam games from Steam's own files (library folders, app
// manifests, the local picture cache, the newest account's play time), without Steam running.
#pragma once

#include <stddef.h>

#include "library/game.h"

// The Steam folder (SOFA_STEAM, the registry's SteamPath, or the default), '/' separated.
// True when it has a steamapps folder.
bool steam_path(char* out, size_t width);

// Steam's text key-value files are searched, not parsed: the first "key" followed by a quoted
// value wins. False, and out unchanged, when there is none.
bool vdf_value(const char* text, const char* key, char* out, size_t width);

// Appends the Steam games at the start of list (at most max) and writes the summary line.
int scan_steam(Game* list, int max, char* summary, size_t summary_width);
