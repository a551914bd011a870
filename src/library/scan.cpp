// The library's start-up, its one background scan at a time, the hand-over of the results to the
// main thread and the merge into the list shown. The scanners fill records; the shelves show them.
#include "library/scan.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <vector>

#include "core/log.h"
#include "library/cache.h"
#include "library/model.h"
#include "library/steam.h"
#include "platform/text.h"
#include "state/marks.h"

enum { LOGGED_FOLDER_GAMES = 40 };

// This and the three below are read by the scan thread without a lock, so the setters must be
// called before start_scan.
static StoreScanner g_epic;
static const StoreScannerEntry* g_scanners;
static int g_scanner_count;
static FolderScan g_folder_scan;

void set_store_scanners(const StoreScannerEntry* table, int count) {
    // Only the pointer is kept: the table has to live as long as scans may run.
    g_scanners = table;
    g_scanner_count = table ? count : 0;
}

void set_epic_scanner(StoreScanner scan) { g_epic = scan; }

void set_folder_scan(FolderScan scan) { g_folder_scan = scan; }

// ---- reading the stores ---------------------------------------------------------------------------

static void append_text(char* out, size_t width, const char* format, const char* label, int count) {
    Appender a = appender_after(out, width);
    append_format(&a, format, label, count);
}

// Each scanner gets the list and the count so far and returns the new count. Steam goes first,
// then Epic, then the table in its order, which is also the order in the list shown.
int scan_stores(Game* list, int max, char* summary, size_t width) {
    if (width) summary[0] = 0;
    int count = scan_steam(list, max, summary, width);
    if (count < 0) count = 0;
    if (count > max) count = max;
    int before_epic = count;
    if (g_epic) {
        count = g_epic(list, count, max);
        // A scanner's count is not relied on. Above max it is cut, and below the count before it
        // is put back: if 120 games are in the list and a scanner returns -1, the 120 stay and it
        // is counted as having added none.
        if (count > max) count = max;
        if (count < before_epic) count = before_epic;
    }
    append_text(summary, width, "; %s: %d game(s)", "Epic", count - before_epic);  // even when 0
    for (int i = 0; i < g_scanner_count; i++) {
        int before = count;
        count = g_scanners[i].scan(list, count, max);
        if (count > max) count = max;
        if (count < before) count = before;
        if (count > before) append_text(summary, width, "; %s: %d game(s)", g_scanners[i].label, count - before);
    }
    return count;
}

static bool wants_folder_scan(const Settings* s) {
    // Any one of the three is reason enough; emulator searches need no folder chosen by the user.
    return s->folder_count > 0 || s->single_game_count > 0 || s->emulator_searches != 0;
}

// Publishes twice, the stores first and the folders after, so that the stores' games can be shown
// early. The lists are filled without the lock. That holds because the main thread leaves each
// list alone until its ready flag is set, and this thread only reads store_scan after publishing
// it.
static void scan_thread(void* argument) {
    Model* app = (Model*)argument;
    Library* lib = &app->library;
    LibraryScan* scan = &app->scan;

    char stores_text[STORES_TEXT_WIDTH];
    int stores = scan_stores(lib->store_scan, MAX_GAMES, stores_text, sizeof stores_text);
    {
        std::lock_guard<std::mutex> hold(lib->lock);
        lib->store_scan_count = stores;
        COPY_FIELD(scan->stores_text_new, stores_text);
        scan->stores_ready = true;
    }
    // The stop flag is looked at only between the stages; a running store or folder scan is
    // finished first. A stopped scan never sets folders_ready, so it can be ended only by
    // stop_scan.
    if (scan->stop.load()) return;

    char folders_text[FOLDERS_TEXT_WIDTH] = "your folders: none chosen";
    int folders = 0;
    if (g_folder_scan && wants_folder_scan(&scan->scan_settings)) {
        folders = g_folder_scan(&scan->scan_settings, scan->discs_folder, lib->store_scan, stores,
                                lib->folder_scan, MAX_GAMES, folders_text, sizeof folders_text);
        if (folders < 0) folders = 0;
        if (folders > MAX_GAMES) folders = MAX_GAMES;
    }

    if (scan->stop.load()) return;
    // The cache file is written only when the games differ from those it was last written for, so
    // an unchanged library costs no write at all.
    uint64_t hash = library_hash(lib->store_scan, stores, lib->folder_scan, folders);
    if (hash != scan->cache_hash) {
        write_library_cache(scan->cache_path, lib->store_scan, stores, lib->folder_scan, folders, hash);
        scan->cache_hash = hash;  // a failed write is not tried again for the same games
    }

    // Held to the end of the function. folders_ready is the last thing the thread sets, which is
    // why poll_scan may join it right after seeing the flag.
    std::lock_guard<std::mutex> hold(lib->lock);
    lib->folder_scan_count = folders;
    COPY_FIELD(scan->folders_text_new, folders_text);
    scan->folders_ready = true;
}

// Runs at most one scan. A call during a scan only leaves a note, and several such calls lead to a
// single further scan, started by poll_scan.
void start_scan(Model* app) {
    Library* lib = &app->library;
    LibraryScan* scan = &app->scan;
    if (scan->scanning) {
        scan->scan_again = true;
        return;
    }
    if (!lib->games) return;
    if (!scan->scan_lists) {
        // Without the scan's lists the stores are read here, once, straight into the shown list.
        lib->count = lib->store_count = scan_stores(lib->games, MAX_GAMES, scan->stores_text, sizeof scan->stores_text);
        apply_play_time(app);
        note_games_changed(app, true);
        scan->shown_once = true;
        return;
    }
    // The thread works from this copy, because the main thread may go on changing app->settings
    // meanwhile.
    scan->scan_settings = app->settings;
    if (!path_join(scan->discs_folder, sizeof scan->discs_folder, app->paths.data_dir, "discs") ||
        !path_join(scan->cache_path, sizeof scan->cache_path, app->paths.data_dir, "library.cache")) {
        log_line("the library scan was not started: the data folder's path is too long");
        return;
    }
    {
        std::lock_guard<std::mutex> hold(lib->lock);
        // Cleared before the thread exists. Flags left from the last scan would make poll_scan
        // take over lists that are just being written.
        scan->stores_ready = false;
        scan->folders_ready = false;
    }
    // Needs no lock: only the main thread uses it, to take the stores of one scan once.
    scan->stores_taken = false;
    scan->scan_started = tick_ms();
    uint32_t error = 0;
    scan->scan_thread = thread_start(scan_thread, app, SCAN_STACK_BYTES, &error);
    // Without a thread, scanning stays false, so poll_scan does nothing and a later start_scan can
    // try again.
    scan->scanning = scan->scan_thread.handle != nullptr;
    if (scan->scanning)
        scan->scans_started++;
    else
        log_line("the library scan could not be started (error %u): the games shown stay", (unsigned)error);
}

// ---- taking the results over --------------------------------------------------------------------

static bool same_text(const char* a, const char* b) { return strcmp(a, b) == 0; }
// An empty fresh path counts as equal to whatever is shown, but two different paths do not.
static bool same_or_fresh_empty(const char* fresh, const char* shown) { return !fresh[0] || same_text(fresh, shown); }

// A fresh record may lack pictures fetched since; every other field shown must match.
static bool same_store_game(const Game* fresh, const Game* shown) {
    // A field of Game that is shown and can change between scans has to be compared here, or its
    // new value is not taken over while the number of games stays the same.
    return same_text(fresh->id, shown->id) && same_text(fresh->store, shown->store) &&
           same_text(fresh->name, shown->name) && same_text(fresh->launch_url, shown->launch_url) &&
           fresh->size_bytes == shown->size_bytes && fresh->last_played == shown->last_played &&
           fresh->last_updated == shown->last_updated && fresh->added == shown->added &&
           fresh->minutes_played == shown->minutes_played && same_text(fresh->header_path, shown->header_path) &&
           same_text(fresh->program_path, shown->program_path) && same_text(fresh->arguments, shown->arguments) &&
           same_text(fresh->install_dir, shown->install_dir) && same_text(fresh->emulator_name, shown->emulator_name) &&
           same_or_fresh_empty(fresh->cover_path, shown->cover_path) &&
           same_or_fresh_empty(fresh->backdrop_path, shown->backdrop_path) &&
           same_or_fresh_empty(fresh->logo_path, shown->logo_path);
}

static void apply_play_time_to(PlayTimes* times, Game* g) {
    // Games that start through a link have no program path and keep the times their store gave.
    // The others take the recorded ones, if there are any.
    if (!g->program_path[0]) return;
    int p = find_play_time(times, g->id, false);
    if (p < 0) return;
    g->minutes_played = times->entries[p].minutes;
    g->last_played = times->entries[p].last_played;
}

static bool stores_differ(Model* app) {
    Library* lib = &app->library;
    Game fresh;
    for (int i = 0; i < lib->store_scan_count; i++) {
        // The comparison works on a copy dressed with marks and play time, as the shown records
        // are. Compared raw, a game with either could look changed at every scan.
        fresh = lib->store_scan[i];
        apply_marks(&app->marks, &fresh);
        apply_play_time_to(&app->play_times, &fresh);
        // The same index fits both lists because the shown list begins with the store games.
        // take_stores compares the two counts first, so i stays inside that part.
        if (!same_store_game(&fresh, &lib->games[i])) return true;
    }
    return false;
}

static void take_stores(Model* app) {
    Library* lib = &app->library;
    LibraryScan* scan = &app->scan;
    scan->stores_taken = true;
    COPY_FIELD(scan->stores_text, scan->stores_text_new);
    // If nothing differs, the shown list is left alone and the shelves are not made again.
    if (!scan->shown_once || lib->store_scan_count != lib->store_count || stores_differ(app))
        merge_library(app, true, false);
}

static void report_new_games(Model* app) {
    LibraryScan* scan = &app->scan;
    if (!scan->report_new) return;
    scan->report_new = false;
    // Called after the merge, so folder_count is the new number. With 9 before and 12 now, the
    // notice reads "3 new games found."; fewer games than before fall into the other text.
    int n = app->library.folder_count - scan->count_before;
    if (n > 0)
        snprintf(scan->pending_notice, sizeof scan->pending_notice, "%d new game%s found.", n, n == 1 ? "" : "s");
    else
        snprintf(scan->pending_notice, sizeof scan->pending_notice, "No new games found. %d game%s from your folders in all.",
                 app->library.folder_count, app->library.folder_count == 1 ? "" : "s");
}

// The scan's lists give their pages back once their games were taken over: a fresh zeroed block
// costs nothing until the next scan writes it, where the old one would stay resident (12 MB each
// at 3,000 games) beside the covers loaded meanwhile. Without room for a fresh block the old one
// is kept as it is.
static void renew_list(Game** list) {
    Game* fresh = (Game*)calloc(MAX_GAMES, sizeof(Game));
    if (!fresh) return;
    free(*list);
    *list = fresh;
}

static void release_scan_lists(Library* lib) {
    renew_list(&lib->store_scan);
    renew_list(&lib->folder_scan);
    // The new blocks are blank, so the counts must go to zero with them.
    lib->store_scan_count = lib->folder_scan_count = 0;
}

// To be called again and again on the main thread. It takes the stores as soon as they are ready
// and the folders once the thread is done; between the two it returns at once.
void poll_scan(Model* app) {
    Library* lib = &app->library;
    LibraryScan* scan = &app->scan;
    if (!scan->scanning) return;
    bool stores_ready, folders_ready;
    {
        // The lock is held just long enough to copy both flags. Taking it also makes visible what
        // the thread wrote to the lists before it set them.
        std::lock_guard<std::mutex> hold(lib->lock);
        stores_ready = scan->stores_ready;
        folders_ready = scan->folders_ready;
    }
    if (stores_ready && !scan->stores_taken) take_stores(app);
    if (!folders_ready) return;

    // The thread has published its last result: this join is short.
    thread_join(&scan->scan_thread);
    // Must come before the start_scan below, which would otherwise only note another scan instead
    // of starting one.
    scan->scanning = false;

    log_line("%s; %s (read in %.2f s)", scan->stores_text_new, scan->folders_text_new,
             (double)(tick_ms() - scan->scan_started) / 1000.0);
    for (int i = 0; i < lib->folder_scan_count && i < LOGGED_FOLDER_GAMES; i++)
        log_line("  %s: %s (%s)", lib->folder_scan[i].store, lib->folder_scan[i].name, lib->folder_scan[i].program_path);

    // If another scan was asked for, the folder results just read are already out of date and are
    // dropped. They are used after all when the new scan does not start.
    if (scan->scan_again) {
        scan->scan_again = false;
        start_scan(app);
        if (scan->scanning) return;
    }

    COPY_FIELD(scan->folders_text, scan->folders_text_new);
    // The records can be compared byte by byte because merge_library writes pictures and play time
    // into lib->games only and leaves folder_games as scanned. The count is tested for zero first,
    // so memcmp is not reached with nothing to compare.
    if (scan->shown_once && lib->folder_scan_count == lib->folder_count &&
        (lib->folder_count == 0 ||
         memcmp(lib->folder_scan, lib->folder_games, (size_t)lib->folder_count * sizeof(Game)) == 0))
        compose_status_text(app);
    else
        merge_library(app, false, true);
    report_new_games(app);
    release_scan_lists(lib);
}

// Joins the two summaries with "; " in the status line, the stores' one having first claim on the
// space.
void compose_status_text(Model* app) {
    LibraryScan* scan = &app->scan;
    if (!scan->stores_text[0]) return;  // the cache's "as last read" line stays until then
    const char* folders = scan->folders_text[0] ? scan->folders_text : "your folders: looking";
    size_t a = strlen(scan->stores_text), b = strlen(folders), width = sizeof scan->status_text;
    // Cut, not overflowed: both summaries together may exceed the status line.
    if (a > width - 1) a = width - 1;
    memcpy(scan->status_text, scan->stores_text, a);
    size_t used = a;
    for (const char* sep = "; "; *sep && used < width - 1; sep++) scan->status_text[used++] = *sep;
    // With a width of 100 and 95 bytes of stores text, the separator brings used to 97 and the
    // folders get 2 bytes. Byte 99 is left for the closing zero.
    if (b > width - 1 - used) b = width - 1 - used;
    memcpy(scan->status_text + used, folders, b);
    scan->status_text[used + b] = 0;
}

// ---- the merge ----------------------------------------------------------------------------------

// Pictures found or chosen since the stores were read live only in the shown records: the merge
// carries them over to the fresh records by (store, id). Only the paths a fresh record lacks are
// set aside, packed, before the shown list is overwritten: a table of every game's paths would
// touch 4 MB at 3,000 games at the moment both lists are full.
struct ShownIndex {
    const Game* games;
    int16_t* slots;  // game + 1, 0: empty; only games with a picture
};

// The mask reaches every slot only if PICTURE_SLOTS is a power of two.
static uint32_t slot_of(const char* store, const char* id) { return key_hash(store, id) & (PICTURE_SLOTS - 1); }

static bool has_all_pictures(const Game* g) { return g->backdrop_path[0] && g->cover_path[0] && g->logo_path[0]; }

static bool make_shown_index(ShownIndex* index, const Game* games, int count) {
    index->games = games;
    // calloc gives the zeros that mean empty. Without memory for the table, the merge goes on and
    // merely carries no pictures.
    index->slots = (int16_t*)calloc(PICTURE_SLOTS, sizeof(int16_t));
    if (!index->slots) return false;
    for (int i = 0; i < count; i++) {
        const Game* g = &games[i];
        // Games without a picture have nothing to give and would only lengthen the searches.
        if (!g->backdrop_path[0] && !g->cover_path[0] && !g->logo_path[0]) continue;
        uint32_t slot = slot_of(g->store, g->id);
        while (index->slots[slot]) slot = (slot + 1) & (PICTURE_SLOTS - 1);
        // Stored plus one, so that game 0 differs from an empty slot. The type limits the list to
        // 32,767 games, and the table must have more slots than games with pictures, or the search
        // for a free slot would not end.
        index->slots[slot] = (int16_t)(i + 1);
    }
    return true;
}

// The first shown game with a picture that has the same store and id; null when none.
static const Game* find_shown(const ShownIndex* index, const Game* g) {
    // Walks on from the game's slot as the filling did, up to the first empty one. Of two games
    // with the same store and id, the one earlier in the list was put in first and is found first.
    for (uint32_t slot = slot_of(g->store, g->id); index->slots[slot]; slot = (slot + 1) & (PICTURE_SLOTS - 1)) {
        const Game* shown = &index->games[index->slots[slot] - 1];
        if (strcmp(shown->store, g->store) == 0 && strcmp(shown->id, g->id) == 0) return shown;
    }
    return nullptr;
}

enum PictureField : uint8_t { PICTURE_BACKDROP, PICTURE_COVER, PICTURE_LOGO };

static char* picture_field(Game* g, PictureField field) {
    return field == PICTURE_BACKDROP ? g->backdrop_path : field == PICTURE_COVER ? g->cover_path : g->logo_path;
}

// The carried paths, packed: per path the game's new index (4 bytes), the field (1), the text and its
// zero.
struct CarriedPictures {
    std::vector<char> bytes;
};

// The path "a/b.jpg" has 7 characters and takes 4 + 1 + 7 + 1 = 13 bytes. The index is copied by
// memcpy because entries begin at any byte, not on an int's boundary.
static void set_aside(CarriedPictures* carried, int game, PictureField field, const char* path) {
    size_t length = strlen(path);
    size_t at = carried->bytes.size();
    carried->bytes.resize(at + 5 + length + 1);
    memcpy(&carried->bytes[at], &game, 4);
    carried->bytes[at + 4] = (char)field;
    memcpy(&carried->bytes[at + 5], path, length + 1);
}

// The fresh record takes the shown twin's paths for the pictures it lacks.
static void set_aside_pictures(const ShownIndex* index, const Game* fresh, int game, CarriedPictures* carried) {
    // Spares the search for records that need nothing.
    if (has_all_pictures(fresh)) return;
    const Game* shown = find_shown(index, fresh);
    if (!shown) return;
    // Field by field, so a picture the fresh record brings itself wins over the shown one.
    if (!fresh->backdrop_path[0] && shown->backdrop_path[0]) set_aside(carried, game, PICTURE_BACKDROP, shown->backdrop_path);
    if (!fresh->cover_path[0] && shown->cover_path[0]) set_aside(carried, game, PICTURE_COVER, shown->cover_path);
    if (!fresh->logo_path[0] && shown->logo_path[0]) set_aside(carried, game, PICTURE_LOGO, shown->logo_path);
}

static void put_back(const CarriedPictures* carried, Game* games, int count) {
    // Each entry's length follows from its text, so the step must match the layout set_aside
    // writes: 4 bytes, 1 byte, the text and its zero.
    for (size_t at = 0; at < carried->bytes.size();) {
        int game;
        memcpy(&game, &carried->bytes[at], 4);
        PictureField field = (PictureField)carried->bytes[at + 4];
        const char* path = &carried->bytes[at + 5];
        if (game >= 0 && game < count) copy_text(picture_field(&games[game], field), sizeof(Game::cover_path), path);
        at += 5 + strlen(path) + 1;
    }
}

static_assert(sizeof(Game::backdrop_path) == sizeof(Game::cover_path) && sizeof(Game::logo_path) == sizeof(Game::cover_path),
              "the picture paths share one width");

// Makes the shown list again from a store part and a folder part, either of them fresh or kept.
// The order is fixed: pictures set aside first, then the lists overwritten, then pictures and play
// time put in, and only then the change announced.
void merge_library(Model* app, bool stores, bool folders) {
    Library* lib = &app->library;
    // The list to be: the store part (fresh, or the shown one kept), then the folder part.
    const Game* store_part = stores ? lib->store_scan : lib->games;
    int store_count = stores ? lib->store_scan_count : lib->store_count;
    if (store_count < 0) store_count = 0;
    // Without folder_games there is nowhere to keep fresh folder games, so the kept part is used.
    bool fresh_folders = folders && lib->folder_games;
    const Game* folder_part = fresh_folders ? lib->folder_scan : lib->folder_games;
    int folder_count = fresh_folders ? lib->folder_scan_count : lib->folder_count;
    // Store games have first claim on the places. With 3,000 places and 2,950 store games, the
    // first 50 folder games are shown; folder_games still keeps all of them.
    int room = MAX_GAMES - store_count;
    int taken = folder_count < room ? folder_count : room;
    if (taken < 0) taken = 0;

    CarriedPictures carried;
    ShownIndex index = {};
    if (make_shown_index(&index, lib->games, lib->count)) {
        for (int i = 0; i < store_count; i++) set_aside_pictures(&index, &store_part[i], i, &carried);
        // Numbered by the place the game will have in the new list, behind the store games, since
        // put_back runs on that list.
        for (int i = 0; i < taken; i++) set_aside_pictures(&index, &folder_part[i], store_count + i, &carried);
        free(index.slots);
    }

    if (stores) {
        if (lib->store_scan_count > 0)
            memcpy(lib->games, lib->store_scan, (size_t)lib->store_scan_count * sizeof(Game));
        lib->store_count = lib->store_scan_count;
    }
    if (fresh_folders) {
        if (lib->folder_scan_count > 0)
            memcpy(lib->folder_games, lib->folder_scan, (size_t)lib->folder_scan_count * sizeof(Game));
        lib->folder_count = lib->folder_scan_count;
    }
    // The folder part is copied in again even when only the stores changed: a different number of
    // store games moves its start, and the longer store part may have overwritten it.
    lib->count = lib->store_count;
    if (taken > 0) memcpy(lib->games + lib->count, lib->folder_games, (size_t)taken * sizeof(Game));
    lib->count += taken;

    put_back(&carried, lib->games, lib->count);
    // Fresh records come without the recorded play time, so it is applied again after each merge.
    apply_play_time(app);
    log_text(stores ? "the stores' games as read differ from the ones shown: the shelves made again"
                    : "the folders' games as read differ from the ones shown: the shelves made again");
    note_games_changed(app, true);
    app->scan.shown_once = true;
}

void apply_play_time(Model* app) {
    Library* lib = &app->library;
    for (int i = 0; i < lib->count; i++) apply_play_time_to(&app->play_times, &lib->games[i]);
}

// ---- start-up and the end -------------------------------------------------------------------------

bool library_startup(Model* app) {
    Library* lib = &app->library;
    LibraryScan* scan = &app->scan;
    const char* data = app->paths.data_dir;
    char path[sizeof app->paths.data_dir + 16];
    if (!path_join(path, sizeof path, data, "settings.txt")) log_line("settings.txt not read: the data folder's path is too long");
    // Settings that could not be loaded mark this as the first run.
    app->first_run = !load_settings(&app->settings, path);
    load_play_times(&app->play_times, data);
    load_marks(&app->marks, data);

    if (!lib->games) lib->games = (Game*)calloc(MAX_GAMES, sizeof(Game));
    // The shown list is the one block the library cannot do without. If one of the three others is
    // missing, scan_lists is false and start_scan reads the stores directly into this one.
    if (!lib->games) {
        log_line("no room for the library's games: there is no library");
        return false;
    }
    if (!lib->folder_games) lib->folder_games = (Game*)calloc(MAX_GAMES, sizeof(Game));
    if (!lib->store_scan) lib->store_scan = (Game*)calloc(MAX_GAMES, sizeof(Game));
    if (!lib->folder_scan) lib->folder_scan = (Game*)calloc(MAX_GAMES, sizeof(Game));
    scan->scan_lists = lib->folder_games && lib->store_scan && lib->folder_scan;

    // The games from the cache are shown at once, before any scan. shown_once then lets the first
    // scan leave the shelves alone if it finds the same games.
    if (read_library_cache(app)) {
        apply_play_time(app);
        snprintf(scan->status_text, sizeof scan->status_text, "%d game(s) as last read, being read again", lib->count);
        note_games_changed(app, true);
        scan->shown_once = true;
    }
    return true;
}

void stop_scan(Model* app) {
    LibraryScan* scan = &app->scan;
    // Cleared first, so that no further scan follows the one being ended.
    scan->scan_again = false;
    if (!scan->scanning) return;
    scan->stop.store(true);
    // Waits until the thread reaches its next look at the stop flag, which can take as long as the
    // scanner now running. Its results are not taken over.
    thread_join(&scan->scan_thread);
    scan->scanning = false;
    // Reset only after the join; earlier, the thread could miss the request, and left set, it
    // would end the next scan after its stores.
    scan->stop.store(false);
}

void library_shutdown(Model* app) {
    Library* lib = &app->library;
    // Before the lists are freed, because the thread may still be writing to them.
    stop_scan(app);
    free(lib->games);
    free(lib->folder_games);
    free(lib->store_scan);
    free(lib->folder_scan);
    // With the pointers null, library_startup would allocate again, and a second call here frees
    // nothing twice.
    lib->games = lib->folder_games = lib->store_scan = lib->folder_scan = nullptr;
    lib->count = lib->store_count = lib->folder_count = 0;
}
