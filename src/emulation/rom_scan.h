// The walk of the user's folders for games of the thirty systems: playlists, disc sets, naming,
// the choice of emulator for each game, and the folders' summary line. Runs on the scan thread
// as the library's folder scan; the emulator findings are kept here from one scan to the next.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "emulation/emulators.h"
#include "emulation/systems.h"
#include "library/game.h"
#include "library/pc_games.h"
#include "state/settings.h"

enum {
    PLAYLIST_ENTRIES_MAX = 9,
    PLAYLIST_PATH_WIDTH = 400,
    PLAYLIST_READ_BYTES = 256 * 1024,
    WALK_DEPTH_MAX = 8,
    WALK_FOLDERS_MAX = 6000,
    ENTRY_NAME_MAX = 259,
    WALK_PATH_WIDTH = 400,
    SUMMARY_WIDTH = 200,
};

struct Playlist {
    char entries[PLAYLIST_ENTRIES_MAX][PLAYLIST_PATH_WIDTH];
    int64_t sizes[PLAYLIST_ENTRIES_MAX];    // as found when the entry was checked
    int64_t created[PLAYLIST_ENTRIES_MAX];
    int count;
    bool complete;  // every line named an existing file inside the playlist's folder
};

// Reads an .m3u from memory: `folder` is the playlist's own folder. Lines naming a missing file,
// a playlist, a network path or a place outside the folder are left out and make it incomplete.
void parse_playlist(const char* text, size_t size, const char* folder, Playlist* out);
bool read_playlist(const char* path, Playlist* out);

// The name shown for a game file: extension, region and tags cut, "Name, The" turned round.
void clean_rom_name(const char* file_name, bool one_file, char out[128]);
// The disc number of "(Disc N)" or "(Disc N of M)" in a name (0 when none), with where the
// number's digits are.
int disc_number(const char* name, size_t* digits_at, size_t* digits_length);

struct RomScanCounts {
    int no_emulator[SYSTEM_COUNT];
    int left_out;         // command line too long
    int unsafe_for_batch; // a batch emulator and a file name cmd.exe would act on
    int emulator_games;
    bool list_full;
    bool pc_walk_gave_up;
    bool out_of_memory;
};

// Walks the folders and appends emulator games to list[count..max); returns the new count.
int scan_rom_folders(const Settings* settings, const char* discs_folder, EmulatorDetection* detection,
                     Game* list, int count, int max, RomScanCounts* counts);
// The whole walk of the user's folders for the folder scan: PC games into `pc` (its games list,
// room for `max`), then the single games, and the emulator games after them; one listing of each
// folder serves both. Returns the number of games in the list.
int scan_all_folders(FolderCandidates* pc, const char* discs_folder, EmulatorDetection* detection, int max,
                     RomScanCounts* counts);
// The folders' summary line, "your folders: ..." (at most width - 1 characters).
void folder_scan_summary(const RomScanCounts* counts, int games_found, char* out, size_t width);

// The library's folder scan (see set_folder_scan): detection, the walk, the summary, the log.
int scan_user_folders(const Settings* settings, const char* discs_folder, const Game* stores, int store_count,
                      Game* out, int max, char* summary, size_t width);
// A copy of the emulator findings of the last scan, for the screens (any thread).
void copy_emulator_detection(EmulatorDetection* out);
// Tests: the findings the screens read until the next scan ends.
void set_emulator_detection(const EmulatorDetection* findings);
