// Box art for emulator games: the libretro-thumbnails name lists (tree listings cached under
// "roms/lists"), matching a game file's name against them, and the x360db lookup for Xbox 360
// discs. Fetching goes through the art worker's collection clock; pictures are made by a hook.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "art/art.h"

enum {
    BOXART_MAX_SYSTEMS = 16,
    BOXART_NAME_BYTES = 280,
    BOXART_KEY_BYTES = 289,
    BOXART_MAX_NAMES = 200000,          // the largest repositories hold a few tens of thousands
    BOXART_LISTING_MAX_BYTES = 64 << 20,
    BOXART_MAX_CANDIDATES = 10,
    BOXART_MATCH_BYTES = 300,
    BOXART_EMPTY_RETRY_MS = 600000,
    BOXART_LIST_FRESH_SECONDS = 14 * 86400,
    BOXART_NONE_FRESH_SECONDS = 14 * 86400,
    BOXART_GUESSED_FRESH_SECONDS = 86400,
};

struct BoxartList {
    char system[64];
    char* pool;          // names and keys, each NUL-terminated
    uint32_t* name_at;   // offsets into pool
    uint32_t* key_at;
    int count;
    int capacity;
    size_t pool_used, pool_size;
    bool truncated;
    bool kept;           // a slot in use
    uint64_t fetched_at; // tick time of the last attempt
    int skipped;         // names refused by the reader (slashes, control bytes, dots only)
};

// ---- names ----------------------------------------------------------------------------------------

// The match key: cut at " (" or " [", lower case, ", the" and a leading "the " dropped, then
// only a-z, 0-9 and bytes of 128 and above.
void art_name_key(const char* name, char* out, size_t width);
// The collection's file-name form: & * / : ` < > ? \ | " become "_".
void art_file_name(const char* name, char* out, size_t width);
// The address form: the file-name form with every byte but letters, digits, - . _ as %XX.
void art_file_url_name(const char* name, char* out, size_t width);
int region_score(const char* name, bool prefers_europe, bool prefers_japan);

// ---- lists ----------------------------------------------------------------------------------------

// Adds the names of a listing to list: marker_is_path reads "path": "NAME" members, otherwise
// each "Named_Boxarts/NAME up to the closing quote. Sets truncated when the listing says so.
void boxart_read_listing(const char* text, size_t size, bool marker_is_path, BoxartList* list);
void boxart_list_free(BoxartList* list);
const char* boxart_name(const BoxartList* list, int i);
const char* boxart_key(const BoxartList* list, int i);
// The first-best name of the list for the game (index, or -1).
int boxart_match_in(const BoxartList* list, const char* game_name, bool name_from_user);

// The system's kept list (fetched or read from the cache as needed), or null when 16 systems are
// already kept. Worker thread only.
BoxartList* boxart_list(const char* libretro_name);
bool boxart_match(const char* libretro_name, const char* game_name, bool name_from_user, char matched[BOXART_MATCH_BYTES]);

// ---- lookups (worker thread) ----------------------------------------------------------------------

bool rom_art_lookup(const char* libretro_name, const char* game_name, const char* folder, GameDetails* details,
                    char matched[BOXART_MATCH_BYTES], bool* deferred, bool name_from_user);
bool x360_art_lookup(const char* game_file, const char* folder, GameDetails* details, bool* deferred,
                     bool* use_collection);
bool rom_shot_url(const char* libretro_name, const char* folder_name, const char* matched, char* out, size_t width);
// The worker's lookup of an emulator game: the x360db first for Xbox 360 games, then the collection.
bool roms_lookup(const ArtLookupIn* in, ArtLookupOut* out);

// ---- set-up ---------------------------------------------------------------------------------------

// The picture maker (the drawing layer's make_cover / make_backdrop), given at start-up.
typedef bool (*BoxartMake)(const char* picture_path, const char* destination);
void boxart_set_makers(BoxartMake make_cover, BoxartMake make_backdrop);
void boxart_set_cache_dir(const char* cache_dir);
// Forgets every kept list (tests).
void boxart_forget_lists();
