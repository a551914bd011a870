// The Steam store's three queries (details, asset names, name search), their answers cached under
// the cache folder for fourteen days, the name matching, and store HTML made into plain text.
// Called on the art worker thread only; the requests go through the store clock of art/art.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "art/art.h"

enum {
    STEAM_FRESH_SECONDS = 1209600,  // 14 days
    STEAM_KEY_BYTES = 160,
    STEAM_URL_BYTES = 600,
    STEAM_TERM_LIMIT = 296,
};

enum SteamPicture { STEAM_BACKDROP, STEAM_COVER, STEAM_LOGO };

// The cache folder the queries keep their answers under; set once by the art worker.
void steam_set_cache_dir(const char* cache_dir);
const char* store_cache_dir();

// ---- the cached answers every store query shares ------------------------------------------------

// A non-empty file younger than fourteen days.
bool store_file_fresh(const char* path);
// The answer at path: fresh on disk, else fetched now on the store clock, else an older one on
// disk. False with none at all; deferred (when given) is set when the store refused or did not
// answer, and status_out (when given) gets the failed request's status (404: the store said no).
bool store_answer(const char* url, const char* path, int spacing_ms, bool* deferred, uint32_t* status_out);

bool steam_details(const char* appid, GameDetails* out, char shots[ART_MAX_SHOTS][ART_PATH_BYTES], int* shot_count,
                   bool* deferred);
bool steam_asset_url(const char* appid, SteamPicture which, char out[STEAM_URL_BYTES]);
bool steam_search(const char* name, char appid[32], bool* deferred);

// ---- the pure parts (tests and fuzzing use them) ------------------------------------------------

enum SteamRead { STEAM_READ_OK, STEAM_READ_BAD, STEAM_READ_UNKNOWN_APP };
// A details answer's bytes: OK filled out; BAD (not JSON, or no member for the app) means delete
// the file; UNKNOWN_APP ("success" not true or no "data") keeps it.
SteamRead steam_read_details(const void* json, size_t size, const char* appid, GameDetails* out,
                             char shots[ART_MAX_SHOTS][ART_PATH_BYTES], int* shot_count);
// A search answer's bytes: true with the best item's id; *parsed false when it isn't JSON.
bool steam_read_search(const void* json, size_t size, const char* name, char appid[32], bool* parsed);
// A->a, only a-z and 0-9 kept, at most 159 of them.
void steam_name_key(const char* name, char key[STEAM_KEY_BYTES]);
// 3 equal keys, 1 a short non-sequel suffix, else 0.
int steam_match_score(const char* name_key, const char* item_key);
// Letters and digits kept, every other byte "%XX"; stops once 296 or more characters are written.
void steam_encode_term(const char* name, char* out, size_t width);
// The 64-bit FNV-1a of the name as 16 lower-case hex digits.
void steam_search_hash(const char* name, char out[17]);
void html_to_text(const char* html, char* out, size_t capacity);
