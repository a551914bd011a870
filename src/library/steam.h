// The Steam scanner: installed Steam games from Steam's own files (library folders, app
// manifests, the local picture cache, the newest account's play time), without Steam running.
#pragma once

#include <stddef.h>

#include "library/game.h"

// The Steam folder (SOFA_STEAM, the registry's SteamPath, or the default), '/' separated.
// True when it has a steamapps folder.
bool steam_path(char* out, size_t width);

// Steam's text key-value files are searched, not parsed: the first "key" followed by a quoted
// value on its line wins; keys match in any letter case, as in Steam's own reader. False, and
// out unchanged, when there is none.
bool vdf_value(const char* text, const char* key, char* out, size_t width);

enum { MAX_STEAM_LIBRARIES = 64, STEAM_LIBRARY_PATH = 400 };

struct SteamLibraries {
    char paths[MAX_STEAM_LIBRARIES][STEAM_LIBRARY_PATH];  // '/' separated, no trailing slash
    int count;
};

// Adds a library folder unless it is already there (same path in any letter case, with or
// without a trailing separator); false when it was there, empty or the list is full.
bool steam_add_library(SteamLibraries* libraries, const char* path);
// The library folders of libraryfolders.vdf in every shape Steam has written: "path" keys (now),
// numbered top-level keys holding the path (the oldest). Linear in the text.
void steam_library_folders(const char* text, size_t size, SteamLibraries* libraries);

// One app manifest (.acf) as a Steam game record; false when the app is left out (no id, not
// fully installed, a tool). installdir receives the manifest's "installdir" (at most 259 bytes).
bool steam_manifest_game(const char* text, Game* out, char* installdir, size_t installdir_width);

// Play time and last-played times from an account's localconfig.vdf for the listed games; each
// game takes the first of its blocks holding a "Playtime". Linear in the text (n log n).
void steam_apply_play_time(const char* text, size_t size, Game* games, int count);

// Appends the Steam games at the start of list (at most max) and writes the summary line.
int scan_steam(Game* list, int max, char* summary, size_t summary_width);
