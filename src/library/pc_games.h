// PC games in the user's folders and the single games the user added: which folders are games,
// which program in each starts the game, and the working list the folder scan fills (the games
// for emulators are appended to it by the emulation walk). Scan thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "library/game.h"
#include "platform/platform.h"
#include "state/settings.h"

enum {
    CANDIDATE_KEY_WIDTH = 400,
    PC_WALK_DEPTH_MAX = 10,
    PC_WALK_FOLDERS_MAX = 6000,
    PROGRAM_PATH_WIDTH = 400,
    SUB_FOLDER_NAME_MAX = 259,
};

// Scores: a folder game's best program scores its size plus the bonuses below; a GOG install
// found in a folder, a single game and games for emulators outrank every folder program.
static const double SCORE_NAME_MATCH = 1e12;
static const double SCORE_64_BIT = 1e9;
static const double SCORE_GOG_IN_FOLDER = 2e12;
static const double SCORE_SINGLE_GAME = 3e12;

struct FolderCandidates {
    Game* games;  // the folder scan's list (room for `max`)
    char (*keys)[CANDIDATE_KEY_WIDTH];
    double* scores;
    int count;
    int max;
    const Game* store_games;  // this scan's store games
    int store_game_count;
    const Settings* settings;
    int folders_visited;  // under the current user folder
    bool too_big;         // a user folder held more than 6,000 folders
    int changes;          // records appended or replaced so far
};

// Room for `max` keys and scores on the heap; false when there is none.
bool candidates_start(FolderCandidates* c, Game* games, int max, const Game* store_games, int store_game_count,
                      const Settings* settings);
void candidates_end(FolderCandidates* c);

// Adds a record keyed by a path: a store game of this scan wins, and a record with the same key
// or id is replaced only by a better score.
void add_candidate(FolderCandidates* c, const Game* game, const char* key, double score);

// The sub-folders of one listed folder, in listing order (names joined by NUL bytes).
struct SubFolders {
    char* names;
    size_t used, room;
    int count;
    bool has_gog_info;  // a goggame-*.info file lies beside them
};
void sub_folders_free(SubFolders* s);
// The name at offset *next, moving *next on to the one after it (start at 0).
const char* sub_folder_next(const SubFolders* s, size_t* next);

// One folder's listing as the OS gave it (nothing left out but links), kept while the walk is
// below it, so that every rule reading the folder shares one listing.
struct ListedEntry {
    uint32_t name_at;
    bool is_folder;
    int64_t size;
    int64_t created;
};
struct FolderListing {
    ListedEntry* entries;
    int count, capacity;
    char* names;
    size_t used, room;
    bool failed;  // out of memory: the listing is partial
};
// False when the folder can't be listed; `failed` set when memory ran out.
bool take_listing(const char* folder, FolderListing* l);
void listing_free(FolderListing* l);
inline const char* listing_name(const FolderListing* l, int i) { return l->names + l->entries[i].name_at; }

// Lists `folder` once: its best program (empty when none), that program's score and the folder's
// sub-folders. Installers, uninstallers, crash reporters, redistributables and emulators never count.
bool best_program(const char* folder, const char* game_name, char best[PROGRAM_PATH_WIDTH], double* score,
                  SubFolders* subs);
// The same from a listing already taken (`subs` may be null when only the program is wanted).
bool best_program_in(const FolderListing* l, const char* folder, const char* game_name,
                     char best[PROGRAM_PATH_WIDTH], double* score, SubFolders* subs);

// A 64-bit sub-folder's best program for the game above it, worked out from the sub-folder's own
// listing when a walk took it anyway.
struct ProgramProbe {
    const char* name;  // the sub-folder's name, as listed
    const char* game_name;
    char best[PROGRAM_PATH_WIDTH];
    double score;
    bool listed;
};

// One folder's part of the PC walk, split around the walk of its sub-folders so that a walk shared
// with the emulator rules lists each folder once.
struct PcFolder {
    char best[PROGRAM_PATH_WIDTH];
    double score;
    SubFolders subs;
    size_t next_sub;   // the next of `subs` to meet in listing order
    int subs_met;
    bool descend;      // the sub-folders are walked for PC games
    bool unreal;       // an Unreal Engine layout: every sub-folder is part of this game
    bool game_now;     // this folder is the game (its program matched or it has no sub-folders)
    int changes_before;
};
// The limits and the store installs: false when the PC walk does not look into `folder`.
bool pc_folder_enter(FolderCandidates* c, const char* folder, int depth);
// Reads the folder's listing: a GOG install, its best program, its sub-folders.
void pc_folder_read(FolderCandidates* c, PcFolder* f, const char* folder, const FolderListing* l,
                    const char* game_name);
// Called for each listed sub-folder in order: whether the PC walk enters it (`path` is null when its
// path does not fit), and the game name and top folder it is walked with.
bool pc_folder_sub(const FolderCandidates* c, PcFolder* f, const char* name, const char* path, const char* game_name,
                   const char* top_folder, const char** sub_game_name, const char** sub_top_folder);
// After the sub-folders: the folder's own game when it is one; frees `f`.
void pc_folder_finish(FolderCandidates* c, PcFolder* f, const char* folder, const char* game_name,
                      const char* top_folder, const ProgramProbe* probes, int probe_count);

// Walks one folder of the user's (or below it) for games; see pc_games.cpp for the rules.
void scan_pc_folder(FolderCandidates* c, const char* folder, int depth, const char* game_name,
                    const char* top_folder);
// The folder of the user's, as the walk starts it: '/' separated, trailing slashes cut (never a
// drive's root); and its last component as the game's name.
void pc_walk_start(const char* user_folder, char* folder, size_t width, char* name, size_t name_width);
// Makes the record of a single game from the program the user chose; false when it can't be made
// or the program is gone.
bool single_game(const char* program_path, Game* game);

// Folded as the word lists compare names: A-Z lowered, everything but a-z and 0-9 dropped.
void fold_name(const char* text, char* out, size_t width);
bool is_never_entered_folder(const char* folded);
bool is_part_of_game_folder(const char* folded);
bool is_64_bit_folder(const char* folded);

// The PC part of the folder scan: each user folder walked, then the single games.
void scan_pc_games(FolderCandidates* c);
// The single games of the settings, added after the walk of the user's folders.
void add_single_games(FolderCandidates* c);
