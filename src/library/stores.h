// The scanners of every store but Steam: Epic, Xbox and the Microsoft Store, GOG, Ubisoft
// Connect, and the one pass over Windows' Uninstall keys (EA app, Battle.net, Amazon Games,
// Riot, Rockstar). Each reads the store's own files and keys and appends Game records.
#pragma once

#include <stddef.h>

#include "library/game.h"

enum {
    GOG_MAX_KEYS = 512,
    XBOX_MAX_PACKAGES = 2048,
    UBISOFT_MAX_KEYS = 256,
    UNINSTALL_MAX_KEYS = 3000,
    GOG_MAX_INFO_FILES = 8,
    EA_CONTENT_IDS_WIDTH = 300,
};

// ---- scanners (StoreScanner: append from `count` on, never beyond `max`) ----------------------

int scan_epic(Game* list, int count, int max);
int scan_xbox(Game* list, int count, int max);
int scan_gog(Game* list, int count, int max);
int scan_ubisoft(Game* list, int count, int max);
// The scanner labelled "EA, Battle.net, Amazon, Riot, Rockstar".
int scan_uninstall_keys(Game* list, int count, int max);

// Fills `game` from the goggame-*.info files of a folder (the base game's first); false when
// none describes a game. Also used by the scan of the user's folders.
bool gog_info_game(const char* folder, Game* game);

// Puts Epic after Steam and the table {Xbox, GOG, Ubisoft, EA...} into the library's scan.
void register_store_scanners();

// ---- pieces of the Uninstall pass, open to tests and fuzzing ----------------------------------

// A "DisplayIcon" value turned into a program path: quotes and an icon index taken off, '/'
// separated; false unless it ends in ".exe" and is not a helper program.
bool exe_from_icon(const char* display_icon, char* out, size_t width);
// True when the file name, folded to a-z and 0-9, holds one of the helper-program words
// (uninstallers, setups, updaters, redistributables, anti-cheat services...).
bool is_helper_program(const char* file_name);
// The Battle.net product code of a uid ("wow_classic" gives "WoWC"); null when not in the table.
const char* battle_net_code(const char* uid);

// What the EA installer's data file says of a game.
struct EaInstallerData {
    char content_ids[EA_CONTENT_IDS_WIDTH];  // joined by ','
    char game_title[160];                   // entities decoded
    char file_path[400];                    // "filePath", after any "[...]" prefix
};
// Reads installerdata.xml text (UTF-8 or UTF-16 with its byte-order mark, as read from disk).
// False when there is no text at all.
bool read_ea_installer_data(char* data, size_t size, EaInstallerData* out);
