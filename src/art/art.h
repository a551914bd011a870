// The art cache: a small item per game in a fixed table (details and addresses only for games
// looked up), and the one worker thread that looks each game up once and downloads its pictures
// into the cache folder, the game looked at last first.
// The screens ask and read back copies; the store lookups themselves live in art/steam_store.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct Game;

enum {
    ART_MAX_ITEMS = 3000,
    ART_INDEX_SLOTS = 8192,
    ART_PATH_BYTES = 400,
    ART_MAX_SHOTS = 4,
    ART_COVER_MIN_BYTES = 1500,  // a smaller "cover" is an error page or a placeholder
};

enum ArtSource : uint8_t { ART_ROMS, ART_STEAM, ART_GOG, ART_XBOX, ART_PC };

enum ArtState : int32_t {
    ART_NONE = 0,     // made, never asked for
    ART_QUEUED = 1,   // a lookup is wanted
    ART_LOOKING = 2,  // the worker is looking it up
    ART_FOUND = 3,
    ART_NOT_FOUND = 4,
};

// What the screens copy out whole.
struct GameDetails {
    ArtState state;
    char genres[96];
    char developers[96];
    char publishers[96];
    char release_date[32];
    char controller_support[16];
    int32_t metacritic;
    char summary[480];
    char description[2400];
    int32_t shots_done;
    int32_t shots_available;
    char shot_files[ART_MAX_SHOTS][ART_PATH_BYTES];
    char backdrop_file[ART_PATH_BYTES];
    char cover_file[ART_PATH_BYTES];
    char logo_file[ART_PATH_BYTES];
};

// The picture files of a game on disk, for drawing: a smaller copy than GameDetails.
struct ArtPictures {
    ArtState state;
    int32_t shots_done;  // shot_files[0 .. shots_done-1] are on disk
    char backdrop_file[ART_PATH_BYTES];  // "library_hero.jpg"
    char cover_file[ART_PATH_BYTES];     // "library_600x900.jpg"
    char logo_file[ART_PATH_BYTES];      // "logo.png" or "logo.jpg"
    char shot_files[ART_MAX_SHOTS][ART_PATH_BYTES];
};

// ---- what the screens call (each takes the table's lock; no-ops before art_start) ---------------

// Once per run: the table, the cache folder (created), the worker. False when the art cache stays off.
bool art_start(const char* cache_dir);
// Finds or makes the game's item; none becomes queued; the priority only grows.
void art_request(const Game* game, double priority, bool wants_shots);
// The item's details, or zeros when the game has no item (never makes one).
void art_details(const Game* game, GameDetails* out);
// The item's picture files (empty texts when none, or no item). Never makes an item.
void art_pictures(const Game* game, ArtPictures* out);
// Grows each time any item's details or picture files change, so that a screen can copy again
// only then.
uint32_t art_changes();
// Genres, controller support and metacritic, true only when the item's state is found.
bool art_facts(const Game* game, char genres[96], char controller_support[16], int32_t* metacritic);
// Lookups of games that are not emulator games that ended found since start-up.
int art_found_total();
// A new name (null: the game's own again) and, with look_again, the game's art looked up afresh.
void art_rename(const Game* game, const char* new_name, bool look_again);
// True while the store back-off is in force (read without the lock).
bool art_store_paused();

// ---- a store's own lookup (the worker calls it outside the lock) -------------------------------

struct ArtLookupIn {
    const char* id;      // the game's id in its store
    const char* name;    // the title to look up
    const char* folder;  // the game's folder in the cache
    // Emulator games only (null otherwise).
    const char* rom_name;
    const char* libretro_system;
    const char* game_file;
    bool name_from_user;
};
struct ArtLookupOut {
    GameDetails details;  // state and picture files are the worker's
    char shots[ART_MAX_SHOTS][ART_PATH_BYTES];
    int shot_count;
    bool deferred;  // refused or unreachable with nothing on disk: look again later
    char backdrop_url[ART_PATH_BYTES], cover_url[ART_PATH_BYTES], logo_url[ART_PATH_BYTES];  // empty: none given
};
// True when the store knows the game. Registered by source in the worker's one table.
typedef bool (*ArtStoreLookup)(const ArtLookupIn* in, ArtLookupOut* out);

// ---- the store clock (the worker thread's Steam, GOG and Microsoft Store requests) -------------

enum {
    STORE_SPACING_ASSETS_MS = 1000,
    STORE_SPACING_QUERY_MS = 2000,
    STORE_SPACING_PICTURE_MS = 300,
    STORE_PAUSE_FIRST_MS = 300000,
    STORE_PAUSE_LONGEST_MS = 3600000,
    IDLE_PAUSED_SLEEP_MS = 3000,
};

// A refusal that starts the store back-off: no answer, 403, 429 or any 5xx.
bool art_status_refused(uint32_t status);
// The next step of the back-off ladder after a refusal: 5, 10, 20, 40, 60, 60 ... minutes.
int64_t art_next_pause_step(int64_t step_ms);
// Waits out the spacing since the previous store request, fetches url into dest, and moves the
// back-off ladder. Worker thread only. status gets the HTTP status (0: no answer).
bool art_store_fetch(const char* url, const char* dest, int spacing_ms, uint32_t* status);

// ---- the collection clock (the emulator art collections' requests) ------------------------------

enum { COLLECTION_PAUSE_MS = 300000 };
// Waits out 120 ms since the previous collection request and fetches url into dest. A refusal
// (no answer, 403, 429, 5xx) pauses the collections for 5 minutes and sets *deferred.
bool art_collection_fetch(const char* url, const char* dest, uint32_t* status, bool* deferred);
bool art_collection_paused();

// The first line of a small marker file (without its line end), "" when it can't be read.
void art_first_line(const char* path, char* out, size_t width);

// ---- test hooks ---------------------------------------------------------------------------------

// The fetch every request goes through (http_fetch unless replaced); tests answer from tables.
typedef bool (*ArtFetch)(const char* url, const char* dest, uint32_t* status);
void art_set_fetch_for_tests(ArtFetch fetch);
// Multiplies every spacing, pause and idle sleep: 1 in use; smaller in tests and bench runs.
void art_set_time_scale(double scale);
// Blocks until the worker has nothing to do and is asleep (or ms passed); true when idle.
bool art_wait_idle_for_tests(int ms);
// Forgets the table and the clocks and takes another cache folder (the worker keeps running).
void art_reset_for_tests(const char* cache_dir);
