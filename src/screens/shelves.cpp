// The rules that fill the shelves and keep the focus across rebuilds. Main thread only; the
// home screen draws the result and the Shelves screen's layout lives with it.
#include "screens/shelves.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "screens/frame.h"
#include "core/log.h"
#include "core/sound.h"
#include "library/scan.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "state/marks.h"

// Turns the library, the user's marks and the details found for each game into an ordered set of
// titled shelves of game indices. build_shelves runs the whole path: it remembers what is in
// focus, refreshes the per-game tables, ranks the names, calls make_shelf with a test and an order
// for each shelf, then finds the focus again. Details come through one replaceable source of
// callbacks, and every access to it has an answer for when none is set. shelves_idle_refresh
// repeats the build when more details have arrived. Shelf items are library indices, so they hold
// only until the library changes.
enum {
    // 30 * 24 * 3600 seconds.
    THIRTY_DAYS = 2592000,
    // Lets a game whose added time is up to an hour ahead of this clock still count as recent.
    CLOCK_SKEW = 3600,
    SHORT_SHELF_LIMIT = 20,
    // A shelf can't hold more games than the library, so with this limit the cut in make_shelf
    // never acts.
    NO_LIMIT = MAX_GAMES,
    MAX_GENRES = 48,
    // Includes the terminator: a genre of 40 bytes or more is passed over.
    GENRE_WIDTH = 40,
    GENRE_SHELVES_TRIED = 4,
    STORE_SHELF_KINDS = 32,  // the systems from "32X" on never get a shelf of their own
};

// ---- the details source -------------------------------------------------------------------------

static ShelfDetails g_details;

// The struct is copied, but its context pointer is handed to every later call, so what it points
// at must outlive its use here. Null clears all callbacks, which returns the functions below to
// their answers without a source.
void set_shelf_details(const ShelfDetails* source) {
    if (source)
        g_details = *source;
    else
        g_details = ShelfDetails{};
}

// On false the facts are all zero, even if the source had written some of them before giving up,
// so the shelf tests can read them without asking whether they were found.
bool art_shelf_facts(const Game* game, ShelfFacts* out) {
    memset(out, 0, sizeof *out);
    if (!g_details.facts) return false;
    if (g_details.facts(g_details.context, game, out)) return true;
    memset(out, 0, sizeof *out);
    return false;
}

int art_found_count() { return g_details.found_count ? g_details.found_count(g_details.context) : 0; }

void ask_for_details(const Game* game, double priority, bool wants_shots) {
    if (g_details.request) g_details.request(g_details.context, game, priority, wants_shots);
}

uint32_t art_change_count() { return g_details.changes ? g_details.changes(g_details.context) : 0; }

static bool fill_path(char* path, size_t width, const char* file) {
    // A picture the game already has is kept, and a path that doesn't fit with its terminator is
    // refused whole rather than cut into a wrong file name.
    if (path[0] || !file[0] || strlen(file) >= width) return false;
    memcpy(path, file, strlen(file) + 1);
    return true;
}

bool fill_pictures_from_art(Game* game) {
    if (!g_details.pictures || (game->cover_path[0] && game->backdrop_path[0] && game->logo_path[0])) return false;
    ArtPictures art;
    g_details.pictures(g_details.context, game, &art);
    // Each of the three is tried on its own, whatever the others gave; the result tells whether at
    // least one path was new.
    bool filled = fill_path(game->cover_path, sizeof game->cover_path, art.cover_file);
    filled |= fill_path(game->backdrop_path, sizeof game->backdrop_path, art.backdrop_file);
    filled |= fill_path(game->logo_path, sizeof game->logo_path, art.logo_file);
    return filled;
}

// ---- order --------------------------------------------------------------------------------------

static unsigned char fold(unsigned char c) { return (unsigned char)ascii_lower((char)c); }

static const char* skip_the(const char* s) {
    // The tests run left to right and stop at the first mismatch, so a title shorter than four
    // characters isn't read past its end. "Theatre" stays whole because its fourth character isn't
    // a space.
    if (fold((unsigned char)s[0]) == 't' && fold((unsigned char)s[1]) == 'h' && fold((unsigned char)s[2]) == 'e' &&
        s[3] == ' ')
        return s + 4;
    return s;
}

// Orders by bytes without regard to ASCII case or a leading "The ": "The Witcher" and "witcher"
// compare equal. A title that is the beginning of another sorts first, since its zero byte is the
// lowest.
int compare_by_name(const char* a, const char* b) {
    const unsigned char* x = (const unsigned char*)skip_the(a);
    const unsigned char* y = (const unsigned char*)skip_the(b);
    for (;; x++, y++) {
        unsigned char p = fold(*x), q = fold(*y);
        if (p != q) return p < q ? -1 : 1;
        if (!p) return 0;
    }
}

// ---- state --------------------------------------------------------------------------------------

bool shelves_init(ShelfState* s) {
    s->animated_game = -1;
    // An existing table is kept, so a second call allocates nothing. The pointer must be null or
    // valid before the first call. On false build_shelves still works, only without the shelves
    // made from details.
    if (!s->shelf_facts) s->shelf_facts = (ShelfFacts*)calloc(MAX_GAMES, sizeof(ShelfFacts));
    return s->shelf_facts != nullptr;
}

void shelves_free(ShelfState* s) {
    free(s->shelf_facts);
    s->shelf_facts = nullptr;
}

// Every step is checked, and -1 stands for nothing in focus: no shelves, a focus outside its
// shelf, or an item beyond the library's present count.
int shelf_focused_game(const FrameState* app) {
    const ShelfState* s = &app->shelves;
    if (s->current_shelf < 0 || s->current_shelf >= s->shelf_count) return -1;
    const Shelf* shelf = &s->shelves[s->current_shelf];
    if (shelf->focus < 0 || shelf->focus >= shelf->item_count) return -1;
    int g = shelf->items[shelf->focus];
    return (g >= 0 && g < app->library.count) ? g : -1;
}

bool go_to_shelf(FrameState* app, int index, double now) {
    ShelfState* s = &app->shelves;
    if (index < 0 || index >= s->shelf_count || index == s->current_shelf) return false;
    // Stored before current_shelf is overwritten, together with the time, so that the change from
    // one shelf to the other can be told afterwards.
    s->previous_shelf = s->current_shelf;
    s->shelf_switched_at = now;
    s->current_shelf = index;
    s->shelves[index].focus = 0;
    s->shelves[index].scroll = 0;
    s->last_focus_move = -9;  // far enough back that no focus bounce plays
    play_sound_if_on(app->settings.sounds, SOUND_SHELF);
    return true;
}

// ---- building -----------------------------------------------------------------------------------

struct Build {
    // Lives for one build only. name_rank must be filled by rank_names before a shelf is sorted by
    // name, and kind by make_store_shelves before q_store is used.
    FrameState* app;
    const Game* games;
    int count;
    bool facts;  // the facts table exists
    int32_t name_rank[MAX_GAMES];  // each game's place in compare_by_name order, ties equal
    int8_t kind[MAX_GAMES];        // index among the kinds that get store shelves, -1: none
};

// The first 16 folded bytes of a title as two big-endian numbers: most titles are told apart
// by them alone. A title's end reads as zero bytes, which sort first, as compare_by_name wants.
struct NameKey {
    uint64_t high, low;
};

static NameKey name_key(const char* name) {
    const unsigned char* p = (const unsigned char*)skip_the(name);
    uint64_t part[2] = {0, 0};
    bool ended = false;
    for (int i = 0; i < 16; i++) {
        // Once the terminator is met p is no longer read, and zeros fill the rest. "The Ab"
        // becomes 0x6162000000000000 in high and 0 in low.
        unsigned char c = ended ? 0 : fold(p[i]);
        ended = ended || c == 0;
        part[i / 8] = part[i / 8] << 8 | c;
    }
    return NameKey{part[0], part[1]};
}

// Names are ordered once per build; every shelf sorted by name then compares two numbers.
static void rank_names(Build* b) {
    int32_t order[MAX_GAMES];
    NameKey keys[MAX_GAMES];
    for (int i = 0; i < b->count; i++) {
        order[i] = i;
        keys[i] = name_key(b->games[i].name);
    }
    const Game* games = b->games;
    std::sort(order, order + b->count, [games, &keys](int x, int y) {
        if (keys[x].high != keys[y].high) return keys[x].high < keys[y].high;
        if (keys[x].low != keys[y].low) return keys[x].low < keys[y].low;
        // Equal keys whose last byte is zero mean that both titles ended within 16 bytes and are
        // the same, so the full comparison is skipped. Otherwise the titles may still differ
        // further on.
        int c = (keys[x].low & 0xff) ? compare_by_name(games[x].name, games[y].name) : 0;
        // The index settles equal names, which gives std::sort a strict order and the same result
        // at every build.
        return c != 0 ? c < 0 : x < y;
    });
    int rank = 0;
    for (int i = 0; i < b->count; i++) {
        // The rank rises only where the name changes: "Halo", "The Halo" and "Ico" get 0, 0 and 1.
        if (i > 0 && compare_by_name(games[order[i - 1]].name, games[order[i]].name) != 0) rank++;
        b->name_rank[order[i]] = rank;
    }
}

typedef bool (*Qualifies)(const Build* b, int game, const void* arg);
typedef bool (*Before)(const Build* b, int x, int y);

static bool by_name(const Build* b, int x, int y) {
    // Two games with the same name go by library index, so they don't change places between
    // builds.
    return b->name_rank[x] != b->name_rank[y] ? b->name_rank[x] < b->name_rank[y] : x < y;
}
static bool by_last_played(const Build* b, int x, int y) {
    return b->games[x].last_played > b->games[y].last_played;
}
static bool by_added(const Build* b, int x, int y) {
    if (b->games[x].added != b->games[y].added) return b->games[x].added > b->games[y].added;
    return by_name(b, x, y);
}
static bool by_minutes(const Build* b, int x, int y) {
    if (b->games[x].minutes_played != b->games[y].minutes_played)
        return b->games[x].minutes_played > b->games[y].minutes_played;
    return by_name(b, x, y);
}
static bool by_metacritic(const Build* b, int x, int y) {
    // Reads the facts table, so it may be used only when b->facts is set.
    const ShelfFacts* f = b->app->shelves.shelf_facts;
    if (f[x].metacritic != f[y].metacritic) return f[x].metacritic > f[y].metacritic;
    return by_name(b, x, y);
}

// Makes one shelf when a slot is free and at least `minimum` visible games qualify.
static void make_shelf(const Build* b, const char* title, Qualifies qualifies, const void* arg, int minimum,
                       Before before, int limit) {
    // The shelf is built in place in the first free slot, which counts only once shelf_count is
    // raised at the end. Returning earlier leaves the slot to be overwritten by the next shelf.
    ShelfState* s = &b->app->shelves;
    if (s->shelf_count >= MAX_SHELVES) return;
    Shelf* shelf = &s->shelves[s->shelf_count];
    COPY_FIELD(shelf->title, title);
    shelf->item_count = 0;
    shelf->focus = 0;
    shelf->scroll = 0;
    for (int i = 0; i < b->count; i++)
        if (!s->is_hidden[i] && qualifies(b, i, arg)) shelf->items[shelf->item_count++] = i;
    // The minimum is tested on all visible games that qualify, before the limit cuts the list.
    if (shelf->item_count < minimum || shelf->item_count == 0) return;
    std::sort(shelf->items, shelf->items + shelf->item_count, [b, before](int x, int y) { return before(b, x, y); });
    shelf->by_name = before == by_name;
    // Cut after sorting, so the first games in the shelf's order are the ones that stay.
    if (shelf->item_count > limit) shelf->item_count = limit;
    s->shelf_count++;
}

static bool q_played(const Build* b, int i, const void*) { return b->games[i].last_played > 0; }
static bool q_favourite(const Build* b, int i, const void*) { return b->app->shelves.is_favourite[i] != 0; }
static bool q_every(const Build*, int, const void*) { return true; }
static bool q_recent(const Build* b, int i, const void* arg) {
    int64_t now = *(const int64_t*)arg;
    int64_t added = b->games[i].added;
    // With now at 10,000,000 a game counts when it was added after 7,408,000 and no later than
    // 10,003,600.
    return now - THIRTY_DAYS < added && added <= now + CLOCK_SKEW;
}
static bool q_most_played(const Build* b, int i, const void*) { return b->games[i].minutes_played >= 60; }
static bool q_pick_back_up(const Build* b, int i, const void* arg) {
    int64_t now = *(const int64_t*)arg;
    const Game* g = &b->games[i];
    // At least two hours of play, the last of it more than 30 days ago. A last_played of 0 would
    // pass the age test, so it is ruled out first.
    return g->last_played > 0 && g->last_played < now - THIRTY_DAYS && g->minutes_played >= 120;
}
static bool q_not_played(const Build* b, int i, const void*) {
    const Game* g = &b->games[i];
    return strcmp(g->store, "Steam") == 0 && g->last_played == 0 && g->minutes_played == 0;
}
static bool q_full_controller(const Build* b, int i, const void*) {
    return strcmp(b->app->shelves.shelf_facts[i].controller_support, "full") == 0;
}
static bool q_store(const Build* b, int i, const void* arg) { return b->kind[i] == *(const int*)arg; }

// The genre stands in the text as a whole item: at its start or after ", ", then ',' or the end.
static bool q_genre(const Build* b, int i, const void* arg) {
    const char* genre = (const char*)arg;
    const char* text = b->app->shelves.shelf_facts[i].genres;
    size_t n = strlen(genre);
    for (const char* p = strstr(text, genre); p; p = strstr(p + 1, genre)) {
        // "RPG" is found inside "Action RPG, Indie" but not accepted, as no comma and space stand
        // before it; in "Action, RPG" it is. The length test keeps p[-2] inside the text.
        bool starts = p == text || (p - text >= 2 && p[-2] == ',' && p[-1] == ' ');
        if (starts && (p[n] == ',' || p[n] == 0)) return true;
    }
    return false;
}

struct GenreCount {
    char name[GENRE_WIDTH];
    int count;
};

// Counts how many games name each genre, then tries shelves for the most common ones. Hidden games
// are counted here but left out by make_shelf, so a genre can pass this count and still get no
// shelf.
static void make_genre_shelves(const Build* b) {
    GenreCount genres[MAX_GENRES];
    int genre_count = 0;
    const ShelfFacts* facts = b->app->shelves.shelf_facts;
    for (int i = 0; i < b->count; i++) {
        int named[MAX_GENRES];  // each game counts once per genre
        int named_count = 0;
        const char* p = facts[i].genres;
        while (*p) {
            size_t n = strcspn(p, ",");
            if (n >= 1 && n < GENRE_WIDTH) {
                int g = 0;
                while (g < genre_count && !(strncmp(genres[g].name, p, n) == 0 && genres[g].name[n] == 0)) g++;
                // When all 48 places are taken, a new genre leaves g equal to genre_count, and the
                // test below then ignores it. Genres already in the table go on being counted.
                if (g == genre_count && genre_count < MAX_GENRES) {
                    memcpy(genres[g].name, p, n);
                    genres[g].name[n] = 0;
                    genres[g].count = 0;
                    genre_count++;
                }
                bool seen = false;
                for (int k = 0; k < named_count; k++) seen = seen || named[k] == g;
                if (g < genre_count && !seen) {
                    genres[g].count++;
                    named[named_count++] = g;
                }
            }
            p += n;
            while (*p == ',' || *p == ' ') p++;
        }
    }
    std::sort(genres, genres + genre_count, [](const GenreCount& x, const GenreCount& y) {
        // Equal counts go by name, so the choice of genres doesn't vary from build to build.
        if (x.count != y.count) return x.count > y.count;
        return strcmp(x.name, y.name) < 0;
    });
    int tried = 0;
    for (int g = 0; g < genre_count && tried < GENRE_SHELVES_TRIED; g++) {
        // A genre that every game has would only repeat "All games". With 10 games and counts of
        // 10, 6 and 2, only the second is tried.
        if (genres[g].count < 3 || genres[g].count >= b->count) continue;
        // Raised before the shelf is made, so an attempt that finds too few visible games uses up
        // one of the four as well.
        tried++;
        make_shelf(b, genres[g].name, q_genre, genres[g].name, 3, by_name, NO_LIMIT);
    }
}

static void make_store_shelves(Build* b) {
    int kind_total = 0;
    const char* const* kinds = store_kinds(&kind_total);
    int counts[STORE_SHELF_KINDS] = {};
    for (int i = 0; i < b->count; i++) {
        b->kind[i] = -1;
        for (int k = 0; k < STORE_SHELF_KINDS && k < kind_total; k++)
            if (strcmp(b->games[i].store, kinds[k]) == 0) {
                counts[k]++;
                // The index fits in eight bits because only the first 32 kinds are looked at.
                // Games of other kinds keep -1 and match no store shelf.
                b->kind[i] = (int8_t)k;
                break;
            }
    }
    int with_games = 0;
    for (int k = 0; k < STORE_SHELF_KINDS; k++) with_games += counts[k] > 0;
    // With a single store its shelf would hold the same games as "All games".
    if (with_games < 2) return;
    for (int k = 0; k < STORE_SHELF_KINDS; k++)
        if (counts[k]) make_shelf(b, store_label(kinds[k]), q_store, &k, 1, by_name, NO_LIMIT);
}

void build_shelves(FrameState* app, const char* focus_store, const char* focus_id, bool library_changed) {
    ShelfState* s = &app->shelves;
    Library* lib = &app->library;
    Game* games = lib->games;
    int count = games ? lib->count : 0;

    // What is on screen now, to find it again.
    char kept_title[SHELF_TITLE_WIDTH] = "";
    // Taken before the shelves are overwritten in place. kept_game stays -1 when the library
    // changed, because the old index may now belong to another game; focus_store and focus_id find
    // the game instead.
    int kept_focus = 0, kept_shelf = s->current_shelf, kept_game = -1;
    float kept_scroll = 0;
    if (s->current_shelf >= 0 && s->current_shelf < s->shelf_count) {
        const Shelf* shelf = &s->shelves[s->current_shelf];
        COPY_FIELD(kept_title, shelf->title);
        kept_focus = shelf->focus;
        kept_scroll = shelf->scroll;
        if (!library_changed && shelf->item_count > 0 && shelf->focus >= 0 && shelf->focus < shelf->item_count)
            kept_game = shelf->items[shelf->focus];
    }

    // A new list takes the marks and play time in before anything is counted.
    if (library_changed) {
        apply_play_time(app);
        for (int i = 0; i < count; i++) apply_marks(&app->marks, &games[i]);
    }
    s->visible_count = 0;
    for (int i = 0; i < count; i++) {
        s->is_favourite[i] = find_mark(&app->marks, 'f', games[i].store, games[i].id) >= 0;
        s->is_hidden[i] = find_mark(&app->marks, 'h', games[i].store, games[i].id) >= 0;
        s->visible_count += !s->is_hidden[i];
    }

    // Details for the genre and controller shelves.
    int found = art_found_count();
    int complete = 0;
    if (s->shelf_facts)
        for (int i = 0; i < count; i++) complete += art_shelf_facts(&games[i], &s->shelf_facts[i]);

    // The fixed shelves, then the detail shelves, then the store shelves.
    int64_t now = wall_seconds();
    // Slots are handed out in the order of the calls below, which is also the order on screen.
    // When they run out the later shelves are dropped, so the fixed ones come first.
    s->shelf_count = 0;
    Build b;
    b.app = app;
    b.games = games;
    b.count = count;
    b.facts = s->shelf_facts != nullptr;
    // Must come before the first make_shelf, since by_name and the orders that fall back on it
    // compare these ranks.
    rank_names(&b);
    make_shelf(&b, "Continue playing", q_played, nullptr, 1, by_last_played, SHORT_SHELF_LIMIT);
    make_shelf(&b, "Favourites", q_favourite, nullptr, 1, by_name, NO_LIMIT);
    make_shelf(&b, "All games", q_every, nullptr, 1, by_name, NO_LIMIT);
    make_shelf(&b, "Recently added", q_recent, &now, 1, by_added, SHORT_SHELF_LIMIT);
    make_shelf(&b, "Most played", q_most_played, nullptr, 3, by_minutes, SHORT_SHELF_LIMIT);
    make_shelf(&b, "Pick back up", q_pick_back_up, &now, 2, by_minutes, SHORT_SHELF_LIMIT);
    // Scores can be compared only when the facts table exists; without it the shelf goes by name.
    make_shelf(&b, "Not played yet", q_not_played, nullptr, 2, b.facts ? by_metacritic : by_name, NO_LIMIT);
    if (b.facts && complete > 0) {
        make_shelf(&b, "Full controller support", q_full_controller, nullptr, 3, by_name, NO_LIMIT);
        make_genre_shelves(&b);
    }
    make_store_shelves(&b);

    // A new list is asked for once, behind the games the user looks at, and starts every cover at rest.
    if (library_changed) {
        for (int i = 0; i < count; i++) ask_for_details(&games[i], 0, false);
        memset(s->cover_focus, 0, sizeof s->cover_focus);
        s->animated_game = -1;
    }

    // The shelf shown (by title, else as before) and the game in focus on it.
    s->current_shelf = 0;
    bool by_title = false;
    if (kept_title[0])
        for (int i = 0; i < s->shelf_count; i++)
            if (strcmp(s->shelves[i].title, kept_title) == 0) {
                s->current_shelf = i;
                by_title = true;
            }
    // The shelf that was shown is gone, for example after its last favourite was removed: the one
    // now at its place is taken, or the last shelf. After a library change the first shelf is kept
    // instead.
    if (!by_title && !library_changed && s->shelf_count > 0)
        s->current_shelf = (kept_shelf >= 0 && kept_shelf < s->shelf_count) ? kept_shelf : s->shelf_count - 1;
    if (s->shelf_count > 0) {
        Shelf* shelf = &s->shelves[s->current_shelf];
        int match = -1;
        for (int i = 0; i < shelf->item_count; i++) {
            const Game* g = &games[shelf->items[i]];
            if (library_changed ? (focus_id && focus_id[0] && strcmp(g->store, focus_store ? focus_store : "") == 0 &&
                                   strcmp(g->id, focus_id) == 0)
                                : shelf->items[i] == kept_game)
                match = i;
        }
        if (match >= 0) {
            shelf->focus = match;
            // The game in focus starts fully focused, as cover_focus was cleared above and it
            // would otherwise grow into place after each scan.
            if (library_changed) {
                s->cover_focus[shelf->items[match]] = 1;
                s->animated_game = shelf->items[match];
            }
        } else if (by_title && !library_changed) {
            // The focused game left the shelf, perhaps just hidden, so the focus stays at its
            // position: from 7 on a shelf now holding 7 games it moves to 6, the last.
            shelf->focus = kept_focus < shelf->item_count ? (kept_focus > 0 ? kept_focus : 0) : shelf->item_count - 1;
        }
        if (by_title) shelf->scroll = kept_scroll;
    } else {
        s->current_shelf = 0;
    }

    // This count was read before the facts were, so details that arrive in between make it differ
    // from the next count and lead to another refresh.
    s->details_seen = found;
    compose_status_text(app);
    if (library_changed) app->home.favourite_anim_game = -1;  // its index may now be another game
}

bool shelves_idle_refresh(FrameState* app, bool quiet, double now, double last_input) {
    ShelfState* s = &app->shelves;
    if (!quiet || app->library.count <= 0) return false;
    // Waits for more than 1.5 s without input and 5 s since the last refresh, so shelves don't
    // shift under someone moving through them and a stream of arriving details doesn't rebuild
    // them each time.
    if (now - last_input <= 1.5 || now - s->last_idle_refresh <= 5) return false;
    if (art_found_count() == s->details_seen) return false;
    s->last_idle_refresh = now;
    // The library is the same, so the focus is kept by game index and no details are asked for
    // again.
    build_shelves(app, "", "", false);
    char titles[1000] = "";
    for (int i = 0; i < s->shelf_count; i++) {
        // snprintf always terminates the text, so n stays below the buffer's size and the room
        // left is at least one byte. Titles that don't fit are cut from the log line only.
        size_t n = strlen(titles);
        snprintf(titles + n, sizeof titles - n, "%s%s", i ? ", " : "", s->shelves[i].title);
    }
    log_line("new details: the shelves made again: %s", titles);
    return true;
}
