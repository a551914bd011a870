// The art table, its index and its worker: choosing the next game, looking it up, fetching its
// screenshots and pictures, the store clock with its back-off ladder, renames and resets.
// What a lookup asks the stores is in art/steam_store; the screens only read copies.
#include "art/art.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "art/boxart.h"
#include "art/catalogues.h"
#include "art/http.h"
#include "art/services.h"
#include "art/steam_store.h"
#include "core/log.h"
#include "emulation/systems.h"
#include "library/game.h"
#include "platform/platform.h"

// Keeps one item per game in a fixed table and fills it from the network on one background thread.
// Screens queue a game with art_request and read copies of the results; worker_main picks the item
// with the highest priority and does one step for it: a lookup, one screenshot or one picture.
// g_art.lock guards the table. The worker lets go of it for network and most disk work, then takes
// it back and checks whether the item was reset meanwhile. Two clocks, for stores and for
// collections, space requests and pause them after refusals.
#define STEAM_CDN_HOST "shared.akamai.steamstatic.com"

// FILE_PATH_BYTES exceeds FOLDER_BYTES by 80, which leaves room for a slash and a file name such
// as library_600x900.jpg. The worker's stack is 512 KB, so large buffers in its functions need
// care.
enum {
    WORKER_STACK_BYTES = 524288,
    FOLDER_BYTES = 520,
    FILE_PATH_BYTES = 600,
    URL_BYTES = 1200,
    COLLECTION_SPACING_MS = 120,
};

// What a game needs once it is looked up (about 11 KB): made by the first lookup, or with the
// item for an emulator game, whose lookup names come from its file.
struct ArtItemRest {
    GameDetails details;  // its state and shots_done live in the item (every choice reads them)
    char backdrop_url[ART_PATH_BYTES];
    char cover_url[ART_PATH_BYTES];
    char logo_url[ART_PATH_BYTES];
    char shot_urls[ART_MAX_SHOTS][ART_PATH_BYTES];
    // The name an ART_ROMS game is looked up by: its file name without folder and extension, or
    // the name the user gave it.
    char rom_name[260];
    char libretro_system[64];
    char game_file[ART_PATH_BYTES];
};

// Every game of the library gets an item at start-up: only what the requests, the index and the
// worker's choice read, so that 3,000 of them cost under a megabyte.
struct ArtItem {
    // store and id together are the item's key, hashed and compared as a pair. They must not
    // change once the item is in the index.
    char store[12];
    char id[96];
    char name[128];
    ArtSource source;
    char steam_appid[32];
    // Only ever raised by art_request; a reset leaves it as it is.
    double priority;
    uint8_t wants_shots;
    // How many screenshots are worth trying. The lookup sets it, and fetch_shot lowers it to the
    // first one that fails.
    int32_t shots_known;
    // Each flag allows one attempt: fetch_picture clears it before trying, and only reset_item
    // sets it again.
    uint8_t need_backdrop, need_cover, need_logo;
    uint8_t name_from_user;
    // Tells the next lookup to delete the game's cached files first, because they may belong to
    // the old name.
    uint8_t look_again;
    // A rename arrived while the worker was looking this item up; look_up does the reset itself
    // once it holds the lock again.
    uint8_t reset_pending;
    // Goes up with each reset. A fetch notes it before releasing the lock and throws its file away
    // if it differs afterwards.
    uint32_t generation;
    ArtState state;
    int32_t shots_done;
    ArtItemRest* rest;  // null until needed
};

struct ArtCache {
    ArtItem* items;  // ART_MAX_ITEMS, zero-filled, never shrunk
    uint32_t* index;  // ART_INDEX_SLOTS: item number plus one, 0 empty
    int count;
    // Successful lookups of games that aren't ART_ROMS.
    int found_count;
    uint32_t changes;  // bumped whenever an item's details or files change
    char cache_dir[ART_PATH_BYTES];
    std::mutex lock;
    std::condition_variable wake;
    bool worker_asleep;  // asleep on the wake signal with nothing to do
    uint64_t wakes;      // bumped by every wake, so that a wake between choosing and sleeping is kept
};

// Never destroyed: the worker is never joined and may sleep on the wake signal at exit, and
// destroying a condition variable that has a waiter blocks (glibc) or is undefined.
static ArtCache& g_art = *new ArtCache();
// Set as the last step of art_start. The screens' calls test it before they touch the table, whose
// pointers are null until then.
static std::atomic<bool> g_started{false};
// Written by the worker only; art_store_paused reads the deadline without the lock.
static std::atomic<uint64_t> g_store_pause_until{0};
// The current rung of the back-off ladder; 0 means the last refusal has been followed by a
// success, or there was none.
static int64_t g_store_step_ms;
// Spacing is measured from the end of the previous request, so a slow download doesn't use up the
// gap that follows it.
static uint64_t g_store_last_end;
static bool g_store_ever;
static std::atomic<uint64_t> g_collection_pause_until{0};
static uint64_t g_collection_last_end;
static bool g_collection_ever;
static std::atomic<ArtFetch> g_fetch{nullptr};
static std::atomic<double> g_time_scale{1.0};

// The time scale shortens waits for tests: at 0.01, a spacing of 120 ms becomes 1 ms, as the
// fraction is cut off.
static int scaled(int64_t ms) { return (int)(ms * g_time_scale.load()); }

// ---- the index ----------------------------------------------------------------------------------

static uint32_t item_hash(const char* store, const char* id) {
    // 32-bit FNV-1a over the store and then the id, with no separator: "ab" + "c" and "a" + "bc"
    // hash alike. That costs an extra probe at most, since find_item compares both strings.
    uint32_t h = 0x811c9dc5u;
    for (const char* p = store; *p; p++) h = (h ^ (uint8_t)*p) * 0x01000193u;
    for (const char* p = id; *p; p++) h = (h ^ (uint8_t)*p) * 0x01000193u;
    return h;
}

static int find_item(const char* store, const char* id) {
    // Linear probing from the hashed slot. The mask works only while ART_INDEX_SLOTS is a power of
    // two. An empty slot ends the search, which is right because single entries are never removed
    // from the index.
    uint32_t slot = item_hash(store, id) & (ART_INDEX_SLOTS - 1);
    for (int n = 0; n < ART_INDEX_SLOTS; n++, slot = (slot + 1) & (ART_INDEX_SLOTS - 1)) {
        uint32_t e = g_art.index[slot];
        if (e == 0) return -1;
        const ArtItem* it = &g_art.items[e - 1];
        if (strcmp(it->store, store) == 0 && strcmp(it->id, id) == 0) return (int)e - 1;
    }
    return -1;
}

static ArtSource source_of(const Game* g) {
    // The game file is tested first, so an emulator game is ART_ROMS whatever its store field
    // says.
    if (g->game_file[0]) return ART_ROMS;
    if (strcmp(g->store, "Steam") == 0) return ART_STEAM;
    if (strcmp(g->store, "GOG") == 0) return ART_GOG;
    if (strcmp(g->store, "Xbox") == 0) return ART_XBOX;
    return ART_PC;
}

static const char* source_folder(ArtSource s) {
    // Indexed by the ArtSource value, so the order must match the enum. The names are folders in
    // the cache: changing one leaves the files already fetched behind.
    static const char* const names[] = {"roms", "steam", "gog", "xbox", "pc"};
    return names[s];
}

static void rom_name_of(const char* game_file, char* out, size_t width) {
    // Takes whichever slash comes last, so mixed paths work, and cuts only the last extension:
    // roms\snes/Game.v1.sfc gives Game.v1.
    const char* slash = strrchr(game_file, '/');
    const char* back = strrchr(game_file, '\\');
    if (back && (!slash || back > slash)) slash = back;
    copy_text(out, width, slash ? slash + 1 : game_file);
    char* dot = strrchr(out, '.');
    if (dot) *dot = 0;
}

// The item's rest, made zero-filled when missing; null without memory (logged).
static ArtItemRest* rest_of(ArtItem* it) {
    if (!it->rest) {
        it->rest = (ArtItemRest*)calloc(1, sizeof(ArtItemRest));
        if (!it->rest) log_line("art: no memory for the details of \"%s\"", it->name);
    }
    return it->rest;
}

// The caller holds the lock and has checked that the game has no item yet. Returns the item's
// number, or -1 when the table is full or memory runs out.
static int make_item(const Game* g) {
    if (g_art.count >= ART_MAX_ITEMS) return -1;
    // An emulator game's lookup names are kept from the start: without them it can't be looked up.
    ArtItemRest* rest = nullptr;
    if (g->game_file[0] && !(rest = (ArtItemRest*)calloc(1, sizeof(ArtItemRest)))) {
        log_line("art: no memory for the details of \"%s\"", g->name);
        return -1;
    }
    // The count goes up only after the allocation above has succeeded, so a failure leaves no
    // half-made item in the table.
    int n = g_art.count++;
    ArtItem* it = &g_art.items[n];  // already zero: the table is made zero-filled and only grows
    it->rest = rest;
    COPY_FIELD(it->store, g->store);
    COPY_FIELD(it->id, g->id);
    COPY_FIELD(it->name, g->name);
    it->source = source_of(g);
    // A Steam game's id is its app id, so its picture addresses can be built without a search.
    if (it->source == ART_STEAM) COPY_FIELD(it->steam_appid, g->id);
    // Only pictures the library didn't supply are wanted. ART_ROMS items keep all three flags at
    // zero, so fetch_picture never runs for them.
    if (it->source != ART_ROMS) {
        it->need_backdrop = !g->backdrop_path[0];
        it->need_cover = !g->cover_path[0];
        it->need_logo = !g->logo_path[0];
    } else {
        rom_name_of(g->game_file, rest->rom_name, sizeof rest->rom_name);
        COPY_FIELD(rest->game_file, g->game_file);
        COPY_FIELD(rest->libretro_system, system_libretro_name(g->store));
    }
    uint32_t slot = item_hash(it->store, it->id) & (ART_INDEX_SLOTS - 1);
    while (g_art.index[slot]) slot = (slot + 1) & (ART_INDEX_SLOTS - 1);
    // Stored as number plus one, since 0 marks an empty slot: item 0 is written as 1. The search
    // for a free slot ends only if the index has more slots than the table has items.
    g_art.index[slot] = (uint32_t)n + 1;
    return n;
}

static int find_or_make(const Game* g) {
    int n = find_item(g->store, g->id);
    return n >= 0 ? n : make_item(g);
}

// Call with the lock held. The counter is what the sleeping worker tests, so the notification
// alone would not get it out of its wait.
static void wake_worker() {
    g_art.wakes++;
    g_art.wake.notify_one();
}

// Puts an item back to the state before its lookup and queues it again. The caller holds the lock,
// and the item must not be in the middle of a lookup; art_rename uses reset_pending for that case.
static void reset_item(ArtItem* it) {
    if (it->rest) {
        memset(&it->rest->details, 0, sizeof it->rest->details);
        // The screenshot addresses may stay, because shots_known becomes 0 and nothing reads them
        // until the next lookup writes new ones.
        it->rest->backdrop_url[0] = it->rest->cover_url[0] = it->rest->logo_url[0] = 0;
    }
    it->state = ART_QUEUED;
    it->shots_done = 0;
    // For other sources the app id came from a search by name, and the name may have changed.
    if (it->source != ART_STEAM) it->steam_appid[0] = 0;
    it->shots_known = 0;
    it->generation++;
    // After a reset all three pictures are wanted, even those make_item skipped because the
    // library had its own.
    uint8_t need = it->source != ART_ROMS;
    it->need_backdrop = it->need_cover = it->need_logo = need;
    it->look_again = 1;
    it->reset_pending = 0;
    g_art.changes++;
    wake_worker();
}

// ---- what the screens call ----------------------------------------------------------------------

static void worker_main(void*);

// Calling it again after a success does nothing and returns true. The table and the cache folder
// are set up before the thread starts, because the worker uses them at once.
bool art_start(const char* cache_dir) {
    if (g_started) return true;
    g_art.items = (ArtItem*)calloc(ART_MAX_ITEMS, sizeof(ArtItem));
    g_art.index = (uint32_t*)calloc(ART_INDEX_SLOTS, sizeof(uint32_t));
    if (!g_art.items || !g_art.index) {
        log_line("art: no memory for the art table; covers stay drawn");
        free(g_art.items);
        free(g_art.index);
        g_art.items = nullptr;
        g_art.index = nullptr;
        return false;
    }
    copy_text(g_art.cache_dir, sizeof g_art.cache_dir, cache_dir);
    make_folders(g_art.cache_dir);
    create_folder(g_art.cache_dir);
    steam_set_cache_dir(g_art.cache_dir);
    boxart_set_cache_dir(g_art.cache_dir);
    uint32_t os_error = 0;
    Thread t = thread_start(worker_main, nullptr, WORKER_STACK_BYTES, &os_error);
    if (!t.handle) {
        log_line("art: the art worker could not be started (error %lu); covers stay drawn", (unsigned long)os_error);
        return false;
    }
    thread_detach(&t);
    // Set only now, so a failed start leaves the feature off and the screens' calls return empty
    // results.
    g_started = true;
    return true;
}

// Suited to repeated calls: the worker is woken only when the item is newly queued or screenshots
// are wanted for the first time. A repeat can still raise the priority.
void art_request(const Game* game, double priority, bool wants_shots) {
    if (!g_started || !game) return;
    std::lock_guard<std::mutex> hold(g_art.lock);
    int n = find_or_make(game);
    if (n < 0) return;
    ArtItem* it = &g_art.items[n];
    bool wake = false;
    if (it->state == ART_NONE) {
        it->state = ART_QUEUED;
        wake = true;
    }
    // No wake is needed for this: a sleeping worker has nothing to do for any item, and a busy one
    // reads the new priority at its next choice.
    if (priority > it->priority) it->priority = priority;
    if (wants_shots && !it->wants_shots) {
        it->wants_shots = 1;
        wake = true;
    }
    if (wake) wake_worker();
}

void art_details(const Game* game, GameDetails* out) {
    memset(out, 0, sizeof *out);
    if (!g_started || !game) return;
    std::lock_guard<std::mutex> hold(g_art.lock);
    int n = find_item(game->store, game->id);
    if (n < 0) return;
    const ArtItem* it = &g_art.items[n];
    // The copy comes first and the item's own state and shots_done go over it, since fetch_shot
    // counts in the item and not in the details.
    if (it->rest) *out = it->rest->details;
    out->state = it->state;
    out->shots_done = it->shots_done;
}

// A lighter read than art_details: state, shot count and file paths only. A game without an item,
// or one not looked up yet, gives empty paths.
void art_pictures(const Game* game, ArtPictures* out) {
    memset(out, 0, sizeof *out);
    if (!g_started || !game) return;
    std::lock_guard<std::mutex> hold(g_art.lock);
    int n = find_item(game->store, game->id);
    if (n < 0) return;
    const ArtItem* it = &g_art.items[n];
    out->state = it->state;
    out->shots_done = it->shots_done;
    if (!it->rest) return;
    const GameDetails* d = &it->rest->details;
    COPY_FIELD(out->backdrop_file, d->backdrop_file);
    COPY_FIELD(out->cover_file, d->cover_file);
    COPY_FIELD(out->logo_file, d->logo_file);
    for (int i = 0; i < ART_MAX_SHOTS; i++) COPY_FIELD(out->shot_files[i], d->shot_files[i]);
}

// A screen can keep the last value and compare: an equal number means no item's details or files
// have changed since.
uint32_t art_changes() {
    if (!g_started) return 0;
    std::lock_guard<std::mutex> hold(g_art.lock);
    return g_art.changes;
}

bool art_facts(const Game* game, char genres[96], char controller_support[16], int32_t* metacritic) {
    genres[0] = controller_support[0] = 0;
    *metacritic = 0;
    if (!g_started || !game) return false;
    std::lock_guard<std::mutex> hold(g_art.lock);
    int n = find_item(game->store, game->id);
    if (n < 0 || g_art.items[n].state != ART_FOUND || !g_art.items[n].rest) return false;
    const GameDetails* d = &g_art.items[n].rest->details;
    // The widths are written out because an array parameter is a pointer here, and sizeof would
    // give the pointer's size.
    copy_text(genres, 96, d->genres);
    copy_text(controller_support, 16, d->controller_support);
    *metacritic = d->metacritic;
    return true;
}

int art_found_total() {
    if (!g_started) return 0;
    std::lock_guard<std::mutex> hold(g_art.lock);
    return g_art.found_count;
}

// Changes the name a game is looked up by; a null or empty new_name brings back the library's own.
// Steam games are left alone, as they are looked up by id. With look_again the old results are
// dropped and the game is queued again.
void art_rename(const Game* game, const char* new_name, bool look_again) {
    if (!g_started || !game) return;
    std::lock_guard<std::mutex> hold(g_art.lock);
    int n = find_or_make(game);
    if (n < 0) return;
    ArtItem* it = &g_art.items[n];
    if (it->source == ART_STEAM) return;
    bool given = new_name && new_name[0];
    COPY_FIELD(it->name, given ? new_name : game->name);
    if (it->source == ART_ROMS && it->rest) {
        if (given) COPY_FIELD(it->rest->rom_name, new_name);
        else rom_name_of(it->rest->game_file, it->rest->rom_name, sizeof it->rest->rom_name);
        it->name_from_user = given;
    }
    if (!look_again) return;
    // The worker is using this item without the lock, so it is only marked; resetting it here
    // would let the old answer land on the fresh item.
    if (it->state == ART_LOOKING) {
        it->look_again = 1;
        it->reset_pending = 1;
    } else {
        reset_item(it);
    }
}

bool art_store_paused() { return g_started && tick_ms() < g_store_pause_until.load(); }

// ---- the store clock ----------------------------------------------------------------------------

bool art_status_refused(uint32_t status) { return status == 0 || status == 403 || status == 429 || status >= 500; }

int64_t art_next_pause_step(int64_t step_ms) {
    // The first refusal gives the first step and each further one doubles it, up to
    // STORE_PAUSE_LONGEST_MS.
    if (step_ms <= 0) return STORE_PAUSE_FIRST_MS;
    int64_t next = step_ms * 2;
    return next > (int64_t)STORE_PAUSE_LONGEST_MS ? (int64_t)STORE_PAUSE_LONGEST_MS : next;
}

static bool fetch(const char* url, const char* dest, uint32_t* status) {
    ArtFetch f = g_fetch.load();
    if (f) return f(url, dest, status);
    char error[HTTP_ERROR_BYTES];
    return http_fetch(url, dest, status, error, sizeof error);
}

// One request on the store clock: waits out the spacing, fetches, then updates the pause. It
// sleeps and goes to the network, so the worker calls it without the lock. The pause is not tested
// here; choose does that before the next step.
bool art_store_fetch(const char* url, const char* dest, int spacing_ms, uint32_t* status) {
    if (g_store_ever) {
        // If the last request ended at 10,000 and the spacing is 1,500, a call at 10,400 sleeps
        // for 1,100 ms. The first request of all doesn't wait.
        uint64_t due = g_store_last_end + (uint64_t)scaled(spacing_ms);
        uint64_t now = tick_ms();
        if (due > now) sleep_ms((int)(due - now));
    }
    *status = 0;
    bool ok = fetch(url, dest, status);
    g_store_last_end = tick_ms();
    g_store_ever = true;
    if (ok) {
        g_store_step_ms = 0;
    } else if (art_status_refused(*status)) {
        // Only a refusal climbs the ladder. A 404 is an answer about one file: it neither starts a
        // pause nor resets the step.
        g_store_step_ms = art_next_pause_step(g_store_step_ms);
        g_store_pause_until = g_store_last_end + (uint64_t)scaled(g_store_step_ms);
        char why[32];
        if (*status) snprintf(why, sizeof why, "refused (HTTP %lu)", (unsigned long)*status);
        else if (env_exists("SOFA_OFFLINE")) snprintf(why, sizeof why, "is not asked (offline)");
        else snprintf(why, sizeof why, "did not answer");
        log_line("art: the store %s; store requests pause for %lld minutes", why, (long long)(g_store_step_ms / 60000));
    }
    return ok;
}

// ---- the collection clock -----------------------------------------------------------------------

bool art_collection_paused() { return tick_ms() < g_collection_pause_until.load(); }

// Like art_store_fetch, but with one fixed pause length. deferred is set to true on a refusal and
// otherwise left as it was, so the caller must start it at false. False with deferred unset means
// the collection answered without the file.
bool art_collection_fetch(const char* url, const char* dest, uint32_t* status, bool* deferred) {
    if (g_collection_ever) {
        uint64_t due = g_collection_last_end + (uint64_t)scaled(COLLECTION_SPACING_MS);
        uint64_t now = tick_ms();
        if (due > now) sleep_ms((int)(due - now));
    }
    *status = 0;
    bool ok = fetch(url, dest, status);
    g_collection_last_end = tick_ms();
    g_collection_ever = true;
    if (!ok && art_status_refused(*status)) {
        g_collection_pause_until = g_collection_last_end + (uint64_t)scaled(COLLECTION_PAUSE_MS);
        *deferred = true;
        if (*status) log_line("art: the art collections refused (HTTP %lu); they pause for 5 minutes", (unsigned long)*status);
        else log_line("art: the art collections did not answer; they pause for 5 minutes");
    }
    return ok;
}

// ---- the worker: choosing -----------------------------------------------------------------------

static bool has_work(const ArtItem* it) {
    // A queued item needs its lookup. Otherwise only a found game has work left: screenshots if a
    // screen asked for them, and pictures in any case. One that wasn't found rests until it is
    // reset.
    if (it->state == ART_QUEUED) return true;
    if (it->state != ART_FOUND) return false;
    if (it->wants_shots && it->shots_done < it->shots_known) return true;
    return it->need_backdrop || it->need_cover || it->need_logo;
}

// The item to serve next, or -1; *passed_over when some item waits only for a pause.
static int choose(bool* passed_over) {
    *passed_over = false;
    // Call with the lock held. Both deadlines are read once, so every item is judged by the same
    // moment.
    uint64_t now = tick_ms();
    bool store_paused = now < g_store_pause_until.load();
    bool collection_paused = now < g_collection_pause_until.load();
    int best = -1;
    for (int i = 0; i < g_art.count; i++) {
        const ArtItem* it = &g_art.items[i];
        if (!has_work(it)) continue;
        // Each source waits for its own clock, so paused stores don't hold up ART_ROMS games, nor
        // the other way round.
        if ((it->source == ART_ROMS) ? collection_paused : store_paused) {
            *passed_over = true;
            continue;
        }
        // Strictly greater, so among equal priorities the item made first is served first.
        if (best < 0 || it->priority > g_art.items[best].priority) best = i;
    }
    return best;
}

// ---- the worker: files --------------------------------------------------------------------------

// make_folders makes the whole path: a file's folder is the path up to its last slash.
static void make_parent(const char* file) {
    char folder[1024];
    copy_text(folder, sizeof folder, file);
    char* slash = strrchr(folder, '/');
    if (slash) {
        *slash = 0;
        make_folders(folder);
    }
}

static void game_folder(const ArtItem* it, char* out, size_t width) {
    // The id names a folder: a slash, a colon or ".." in it must not lead outside the cache.
    char safe[sizeof it->id];
    // An id of a:b/c becomes a_b_c; an empty id and the names "." and ".." become a single
    // underscore.
    COPY_FIELD(safe, it->id);
    for (char* p = safe; *p; p++)
        if (strchr("/\\:*?\"<>|", *p) || (unsigned char)*p < 32) *p = '_';
    if (strcmp(safe, ".") == 0 || strcmp(safe, "..") == 0 || !safe[0]) snprintf(safe, sizeof safe, "_");
    snprintf(out, width, "%s/%s/%s", g_art.cache_dir, source_folder(it->source), safe);
}

void art_first_line(const char* path, char* out, size_t width) {
    // Emptied before the read, so a missing file and an empty first line look the same to the
    // caller. A longer line is cut to width - 1 characters.
    out[0] = 0;
    FileText t = read_whole_file(path);
    if (!t.data) return;
    size_t n = strcspn(t.data, "\r\n");
    if (n >= width) n = width - 1;
    memcpy(out, t.data, n);
    out[n] = 0;
    free_file_text(&t);
}

static bool write_text(const char* folder, const char* name, const char* text) {
    char path[FILE_PATH_BYTES];
    snprintf(path, sizeof path, "%s/%s", folder, name);
    make_parent(path);
    return (bool)write_file_whole(path, text, strlen(text));
}

// list_folder hands its visitor bare names, so the folder travels along through the context
// pointer.
struct FolderWipe {
    const char* folder;
};

static void delete_visit(const char* name, bool is_folder, void* context) {
    // Subfolders are kept: only files lying directly in the folder are deleted.
    if (is_folder) return;
    char path[FILE_PATH_BYTES];
    snprintf(path, sizeof path, "%s/%s", ((FolderWipe*)context)->folder, name);
    delete_file(path);
}

static void delete_files_in(const char* folder) {
    FolderWipe w = {folder};
    list_folder(folder, delete_visit, &w);
}

static bool file_nonempty(const char* path) {
    // An empty file counts as missing, so it is fetched again.
    FileInfo f = file_info(path);
    return f.exists && !f.is_folder && f.size > 0;
}

// ---- the worker: looking up ---------------------------------------------------------------------

static bool steam_lookup(const ArtLookupIn* in, ArtLookupOut* out) {
    return steam_details(in->id, &out->details, out->shots, &out->shot_count, &out->deferred);
}

// Each store with a details service of its own, by source: a new store's lookup is one function
// and one line here. Other games, and those whose own lookup found nothing without being
// deferred, are searched for on Steam by name (Steam games never are).
static const struct {
    ArtSource source;
    ArtStoreLookup lookup;
} STORE_LOOKUPS[] = {
    {ART_STEAM, steam_lookup},
    {ART_GOG, gog_lookup},
    {ART_XBOX, msstore_lookup},
    {ART_ROMS, roms_lookup},
};

static ArtStoreLookup own_lookup(ArtSource source) {
    // ART_PC has no line in the table and gets null, which sends it straight to the search on
    // Steam.
    for (const auto& s : STORE_LOOKUPS)
        if (s.source == source) return s.lookup;
    return nullptr;
}

// Enters and returns with the lock held, but releases it in between for the cache files and the
// network. What it needs is copied out first, because art_rename can change the names meanwhile.
// The answer is stored at the end, unless a reset was asked for.
static void look_up(int n) {
    ArtItem* it = &g_art.items[n];
    ArtItemRest* rest = rest_of(it);
    if (!rest) {
        // Marked as not found and not left queued, or the worker would choose it again at once,
        // without end.
        it->state = ART_NOT_FOUND;
        g_art.changes++;
        return;
    }
    it->state = ART_LOOKING;
    bool again = it->look_again;
    it->look_again = 0;
    ArtSource source = it->source;
    char name[sizeof it->name], id[sizeof it->id], folder[FOLDER_BYTES];
    COPY_FIELD(name, it->name);
    COPY_FIELD(id, it->id);
    const char* lookup_name = source == ART_ROMS ? rest->rom_name : it->name;
    char lookup[260], libretro[sizeof rest->libretro_system], game_file[sizeof rest->game_file];
    COPY_FIELD(lookup, lookup_name);
    COPY_FIELD(libretro, rest->libretro_system);
    COPY_FIELD(game_file, rest->game_file);
    bool from_user = it->name_from_user;
    game_folder(it, folder, sizeof folder);
    g_art.lock.unlock();

    static ArtLookupOut out;  // worker only: too large for its stack budget
    memset(&out, 0, sizeof out);
    bool found = false;
    char found_appid[32] = "";
    char path[FILE_PATH_BYTES];

    bool changed = false;
    // looked.txt holds the name the cached files were fetched for. If it says "Doom" and the game
    // is now called "Quake", the files are dropped below. No file means nothing to compare, so
    // nothing is dropped.
    if (source != ART_STEAM) {
        char looked[260];
        snprintf(path, sizeof path, "%s/looked.txt", folder);
        art_first_line(path, looked, sizeof looked);
        changed = looked[0] && strcmp(looked, lookup) != 0;
    }
    // This removes looked.txt and store.txt as well; the steps below write them anew where they
    // apply.
    if (again || changed) delete_files_in(folder);

    if (source != ART_STEAM && source != ART_ROMS) {
        char line[270];
        snprintf(line, sizeof line, "%s\n", lookup);
        write_text(folder, "looked.txt", line);
    }
    ArtLookupIn in = {id, name, folder, lookup, libretro, game_file, from_user};
    ArtStoreLookup own = own_lookup(source);
    if (own) found = own(&in, &out);
    // A deferred lookup got no real answer, so it is tried again later; searching now could settle
    // on a poorer match.
    if (source != ART_STEAM && source != ART_ROMS && !found && !out.deferred) {
        if (steam_search(name, found_appid, &out.deferred)) {
            char keep_urls[3][ART_PATH_BYTES];  // an own lookup's picture addresses outlive its failure
            COPY_FIELD(keep_urls[0], out.backdrop_url);
            COPY_FIELD(keep_urls[1], out.cover_url);
            COPY_FIELD(keep_urls[2], out.logo_url);
            memset(&out, 0, sizeof out);
            found = steam_details(found_appid, &out.details, out.shots, &out.shot_count, &out.deferred);
            COPY_FIELD(out.backdrop_url, keep_urls[0]);
            COPY_FIELD(out.cover_url, keep_urls[1]);
            COPY_FIELD(out.logo_url, keep_urls[2]);
        } else {
            found_appid[0] = 0;
        }
    }
    // store.txt names the Steam app the cached pictures came from. When the search now gives
    // another app, those pictures show the wrong game and are deleted; other files stay.
    if (found_appid[0]) {
        char old[40];
        snprintf(path, sizeof path, "%s/store.txt", folder);
        art_first_line(path, old, sizeof old);
        if (old[0] && strcmp(old, found_appid) != 0) {
            static const char* const theirs[] = {"library_hero.jpg", "library_600x900.jpg", "logo.png", "logo.jpg",
                                                 "shot0.jpg", "shot1.jpg", "shot2.jpg", "shot3.jpg"};
            for (const char* f : theirs) {
                char p[FILE_PATH_BYTES];
                snprintf(p, sizeof p, "%s/%s", folder, f);
                delete_file(p);
            }
        }
        if (strcmp(old, found_appid) != 0) write_text(folder, "store.txt", found_appid);
    }

    g_art.lock.lock();
    it = &g_art.items[n];
    // The answer belongs to the old name, so it is dropped whole and the item goes back to the
    // queue.
    if (it->reset_pending) {
        reset_item(it);
        return;
    }
    if (found_appid[0]) COPY_FIELD(it->steam_appid, found_appid);
    if (out.backdrop_url[0]) COPY_FIELD(rest->backdrop_url, out.backdrop_url);
    if (out.cover_url[0]) COPY_FIELD(rest->cover_url, out.cover_url);
    if (out.logo_url[0]) COPY_FIELD(rest->logo_url, out.logo_url);
    // Back to the queue without new details; choose passes the item over while the matching pause
    // lasts. Addresses found so far have been kept above.
    if (out.deferred) {
        it->state = ART_QUEUED;
        return;
    }
    GameDetails* details = &out.details;
    details->state = found ? ART_FOUND : ART_NOT_FOUND;
    if (found && source != ART_ROMS) g_art.found_count++;
    // A store's answer takes over the file paths the item already has, so storing it below doesn't
    // wipe them. An ART_ROMS answer keeps its own.
    if (source != ART_ROMS) {
        COPY_FIELD(details->backdrop_file, rest->details.backdrop_file);
        COPY_FIELD(details->cover_file, rest->details.cover_file);
        COPY_FIELD(details->logo_file, rest->details.logo_file);
    }
    // The count is brought into 0 to ART_MAX_SHOTS, because it bounds the reads from out.shots
    // below.
    int shot_count = out.shot_count < 0 ? 0 : out.shot_count > ART_MAX_SHOTS ? ART_MAX_SHOTS : out.shot_count;
    details->shots_done = 0;
    details->shots_available = shot_count;
    rest->details = *details;
    it->state = details->state;
    it->shots_done = 0;
    g_art.changes++;
    for (int i = 0; i < ART_MAX_SHOTS; i++) COPY_FIELD(rest->shot_urls[i], i < shot_count ? out.shots[i] : "");
    it->shots_known = shot_count;
    log_line("art: \"%s\" %s", name, found ? "found" : "not found");
}

// ---- the worker: screenshots and pictures -------------------------------------------------------

// An address from an answer is fetched only when it is a web address; SOFA_HOSTS applies to it.
static bool answer_address(const char* given, char* out, size_t width) {
    if (strncmp(given, "https://", 8) != 0 && strncmp(given, "http://", 7) != 0) return false;
    for (const char* p = given; *p; p++)
        if ((unsigned char)*p <= 32 || *p == '"') return false;
    // The address is passed as an argument and not as the format, so a percent sign in it is plain
    // text.
    return service_url(out, width, "%s", given);
}

// Fetches one screenshot, the one numbered shots_done, and returns, so that the worker can turn to
// a more urgent game between two. It enters and leaves with the lock held.
static void fetch_shot(int n) {
    ArtItem* it = &g_art.items[n];
    int i = it->shots_done;
    char folder[FOLDER_BYTES], file[FILE_PATH_BYTES], url[URL_BYTES];
    game_folder(it, folder, sizeof folder);
    snprintf(file, sizeof file, "%s/shot%d.jpg", folder, i);
    bool have_url = answer_address(it->rest->shot_urls[i], url, sizeof url);
    uint32_t generation = it->generation;
    bool collection = it->source == ART_ROMS;
    g_art.lock.unlock();

    make_parent(file);
    // A file left by an earlier run is used without a request, even when the answer gave no usable
    // address.
    bool fetched = file_nonempty(file);
    uint32_t status = 0;
    bool deferred = false;
    if (!fetched && have_url) {
        if (collection) fetched = art_collection_fetch(url, file, &status, &deferred);
        else fetched = art_store_fetch(url, file, STORE_SPACING_PICTURE_MS, &status);
    }

    g_art.lock.lock();
    it = &g_art.items[n];
    // The item was reset during the download. The file shows the old match and must not be taken
    // for the new one, so it is deleted.
    if (it->generation != generation) {
        if (fetched) delete_file(file);
        return;
    }
    if (fetched) {
        COPY_FIELD(it->rest->details.shot_files[i], file);
        it->shots_done = i + 1;
        g_art.changes++;
    } else if (collection ? !deferred : !art_store_paused()) {
        // The list ends at the first failure: with 4 known and number 2 failing, both counts
        // become 2 and number 3 isn't tried. During a pause nothing changes, and the same
        // screenshot is tried again later.
        it->shots_known = i;
        it->rest->details.shots_available = i;
    }
}

// Tries one missing picture: backdrop, then cover, then logo. The flag is cleared before any early
// return, so a picture without a usable address can't keep the worker busy.
static void fetch_picture(int n) {
    ArtItem* it = &g_art.items[n];
    int which;
    if (it->need_backdrop) which = 0, it->need_backdrop = 0;
    else if (it->need_cover) which = 1, it->need_cover = 0;
    else which = 2, it->need_logo = 0;
    static const char* const files[] = {"library_hero.jpg", "library_600x900.jpg", "logo.png"};
    const ArtItemRest* rest = it->rest;  // made by the lookup that found the game
    const char* given = which == 0 ? rest->backdrop_url : which == 1 ? rest->cover_url : rest->logo_url;
    char url[URL_BYTES] = "", folder[FOLDER_BYTES], file[FILE_PATH_BYTES], appid[32];
    bool cdn_rule = false;
    COPY_FIELD(appid, it->steam_appid);
    // An address from the lookup comes first. Without one, the address is built from the app id by
    // the usual rule, and cdn_rule remembers that it was only a guess.
    if (given[0]) {
        if (!answer_address(given, url, sizeof url)) return;
    } else if (appid[0]) {
        service_url(url, sizeof url, "https://" STEAM_CDN_HOST "/store_item_assets/steam/apps/%s/%s", appid, files[which]);
        cdn_rule = true;
    } else {
        return;
    }
    game_folder(it, folder, sizeof folder);
    // A logo whose address doesn't contain .png is saved as logo.jpg.
    if (which == 2 && !strstr(url, ".png")) snprintf(file, sizeof file, "%s/logo.jpg", folder);
    else snprintf(file, sizeof file, "%s/%s", folder, files[which]);
    uint32_t generation = it->generation;
    g_art.lock.unlock();

    make_parent(file);
    FileInfo before = file_info(file);
    // A cached cover below the minimum size is removed so that it is fetched again; an empty one
    // needs no deleting, since file_nonempty rejects it.
    if (which == 1 && before.exists && before.size >= 1 && before.size < ART_COVER_MIN_BYTES) delete_file(file);
    bool fetched = file_nonempty(file);
    if (!fetched) {
        uint32_t status = 0;
        fetched = art_store_fetch(url, file, STORE_SPACING_PICTURE_MS, &status);
        char real[STEAM_URL_BYTES];
        // Only a 404 on a built address leads to a second try, with the address steam_asset_url
        // gives. Logos don't get one, and an address from the store's answer is taken at its word.
        if (!fetched && status == 404 && cdn_rule && which != 2 &&
            steam_asset_url(appid, which == 0 ? STEAM_BACKDROP : STEAM_COVER, real))
            fetched = art_store_fetch(real, file, STORE_SPACING_PICTURE_MS, &status);
        FileInfo after = file_info(file);
        if (fetched && which == 1 && after.size < ART_COVER_MIN_BYTES) {
            log_line("art: a cover of %lld bytes is not a picture; deleted", (long long)after.size);
            delete_file(file);
            fetched = false;
        }
    }

    g_art.lock.lock();
    it = &g_art.items[n];
    if (it->generation != generation) {
        if (fetched) delete_file(file);
        return;
    }
    if (!fetched) return;
    GameDetails* d = &it->rest->details;
    char* dest = which == 0 ? d->backdrop_file : which == 1 ? d->cover_file : d->logo_file;
    copy_text(dest, ART_PATH_BYTES, file);
    g_art.changes++;
}

// ---- the worker loop ----------------------------------------------------------------------------

static void worker_main(void*) {
    // The lock is held here except while sleeping. look_up, fetch_shot and fetch_picture unlock
    // the mutex directly, behind this object's back, so each must return with it locked again.
    std::unique_lock<std::mutex> hold(g_art.lock);
    for (;;) {
        bool passed_over = false;
        int n = choose(&passed_over);
        if (n < 0) {
            // The end of a pause sends no wake, so the worker looks again after a short sleep and
            // doesn't wait for a signal.
            if (passed_over) {
                hold.unlock();
                sleep_ms(scaled(IDLE_PAUSED_SLEEP_MS));
                hold.lock();
                continue;
            }
            uint64_t seen = g_art.wakes;
            g_art.worker_asleep = true;
            // Waits until the counter differs from the value seen under this same lock, so a stray
            // wake-up goes straight back to sleep.
            g_art.wake.wait(hold, [seen] { return g_art.wakes != seen; });
            g_art.worker_asleep = false;
            continue;
        }
        ArtItem* it = &g_art.items[n];
        // One step per turn, then a new choice. A found game's wanted screenshots come before its
        // missing pictures.
        if (it->state == ART_QUEUED) look_up(n);
        else if (it->wants_shots && it->shots_done < it->shots_known) fetch_shot(n);
        else fetch_picture(n);
    }
}

// ---- test hooks ---------------------------------------------------------------------------------

void art_set_fetch_for_tests(ArtFetch f) { g_fetch = f; }
void art_set_time_scale(double scale) { g_time_scale = scale; }

bool art_wait_idle_for_tests(int ms) {
    uint64_t end = tick_ms() + (uint64_t)ms;
    while (tick_ms() < end) {
        {
            std::lock_guard<std::mutex> hold(g_art.lock);
            bool dummy;
            // Asleep alone isn't enough: after a request the flag stays set until the worker
            // really runs. So there must also be nothing to choose and nothing waiting for a
            // pause.
            if (g_art.worker_asleep && choose(&dummy) < 0 && !dummy) return true;
        }
        sleep_ms(5);
    }
    return false;
}

void art_reset_for_tests(const char* cache_dir) {
    if (!g_started) return;
    // The worker uses items while the lock is free, so it has to be idle before the table is wiped
    // under it.
    art_wait_idle_for_tests(60000);
    std::lock_guard<std::mutex> hold(g_art.lock);
    copy_text(g_art.cache_dir, sizeof g_art.cache_dir, cache_dir);
    make_folders(g_art.cache_dir);
    create_folder(g_art.cache_dir);
    steam_set_cache_dir(g_art.cache_dir);
    boxart_set_cache_dir(g_art.cache_dir);
    // The details are freed first, because the memset below erases the only pointers to them.
    for (int i = 0; i < g_art.count; i++) free(g_art.items[i].rest);
    memset(g_art.items, 0, sizeof(ArtItem) * ART_MAX_ITEMS);
    memset(g_art.index, 0, sizeof(uint32_t) * ART_INDEX_SLOTS);
    g_art.count = 0;
    g_art.found_count = 0;
    g_store_pause_until = 0;
    g_store_step_ms = 0;
    g_store_ever = false;
    g_collection_pause_until = 0;
    g_collection_ever = false;
    boxart_forget_lists();
}
