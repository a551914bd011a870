// The game record, the store kinds and the library that holds every game shown.
// Scanners fill records; the cache and the shelves read them; this file owns only the record,
// the list helpers and the path identities.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <mutex>

enum { MAX_GAMES = 3000 };

// One game. Laid out exactly as library.cache stores it (4,088 bytes, natural alignment).
struct Game {
    char name[128];
    char store[12];
    char id[96];
    char launch_url[320];
    char cover_path[400];
    char backdrop_path[400];
    char logo_path[400];
    char header_path[400];
    int64_t size_bytes;
    int64_t last_played;
    int64_t last_updated;
    int64_t added;
    int32_t minutes_played;
    char program_path[400];
    char arguments[640];
    char install_dir[400];
    char game_file[400];
    char emulator_name[48];
    uint8_t via_store_program;
};

static_assert(sizeof(Game) == 4088, "Game must match the library.cache record");
static_assert(offsetof(Game, size_bytes) == 2160, "library.cache layout");
static_assert(offsetof(Game, minutes_played) == 2192, "library.cache layout");
static_assert(offsetof(Game, program_path) == 2196, "library.cache layout");
static_assert(offsetof(Game, emulator_name) == 4036, "library.cache layout");
static_assert(offsetof(Game, via_store_program) == 4084, "library.cache layout");

enum { STORE_KIND_COUNT = 41 };

// The label shown for a store text ("Epic" gives "Epic Games", a system its full name).
const char* store_label(const char* store);
// The 41 store texts in canonical order; count receives 41.
const char* const* store_kinds(int* count);

// Paths equal with A-Z folded, '\' as '/', and one extra trailing '/' on one side allowed.
bool same_path(const char* a, const char* b);
// 'x' or 'r' and 16 hex digits of the FNV-1a hash of the path (see library/game.cpp).
void path_id(char prefix, const char* path, char out[18]);

// FNV-1a over bytes, continuing from `hash` (start with FNV_OFFSET).
enum : uint64_t { FNV_OFFSET = 0xcbf29ce484222325ull, FNV_PRIME = 0x100000001b3ull };
uint64_t fnv1a(uint64_t hash, const void* data, size_t size);

// Appends a registry- or package-listed game; see the rules in game.cpp. Returns the new count.
int library_add_store_game(Game* list, int count, int max, const Game* game);

// Copies src into a fixed field, cut to width - 1 bytes, always zero-terminated.
void copy_text(char* out, size_t width, const char* src);
#define COPY_FIELD(field, src) copy_text((field), sizeof(field), (src))

// A store scanner appends the games it finds from index `count` on, never beyond `max`.
typedef int (*StoreScanner)(Game* list, int count, int max);
struct StoreScannerEntry {
    const char* label;
    StoreScanner scan;
};

// The library: the games shown and the lists a background scan fills.
struct Library {
    Game* games;  // the list shown: store games first, then folder games
    int count;
    int store_count;
    Game* folder_games;  // the folder games last taken into `games`
    int folder_count;
    Game* store_scan;  // written by the scan thread
    int store_scan_count;
    Game* folder_scan;
    int folder_scan_count;
    std::mutex lock;
};
