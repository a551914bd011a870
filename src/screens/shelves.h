// The shelves of the home screen: which shelves exist, which games stand on each and in what
// order, and where the focus lands when they are made again. Drawing them and moving the focus
// belong to the home screen; the game details come from whoever registers a ShelfDetails source.
#pragma once

#include <stdint.h>

#include "art/art.h"
#include "library/game.h"

struct FrameState;

enum { MAX_SHELVES = 40, SHELF_TITLE_WIDTH = 48 };

struct Shelf {
    char title[SHELF_TITLE_WIDTH];  // also its identity when the shelves are made again
    int32_t items[MAX_GAMES];       // indices into the library's games, in display order
    int32_t item_count;
    int32_t focus;   // index into items
    float scroll;    // horizontal scroll in pixels, eased by the home screen
    uint8_t by_name;  // sorted by compare_by_name
};

// Facts from a game's fetched details that some shelves need.
struct ShelfFacts {
    char genres[96];             // "Action, Indie"
    char controller_support[16];  // "full", "partial" or ""
    int32_t metacritic;          // 0: unknown
};

struct ShelfState {
    Shelf shelves[MAX_SHELVES];
    int shelf_count;
    int current_shelf;
    int previous_shelf;
    double shelf_switched_at;  // seconds of the loop's clock
    uint8_t is_favourite[MAX_GAMES];
    uint8_t is_hidden[MAX_GAMES];
    int visible_count;
    ShelfFacts* shelf_facts;  // MAX_GAMES entries, or null: then no detail shelves
    int details_seen;
    double last_idle_refresh;
    // The home screen eases these; the shelves reset them when the library changes.
    double last_focus_move;
    float cover_focus[MAX_GAMES];  // per game: 0 resting, 1 fully focused
    int animated_game;              // -1: none
};

// ---- the details source (the art cache registers itself; until then: no details) -----------

struct ShelfDetails {
    // Fills the facts and returns true when the game's details were found.
    bool (*facts)(void* context, const Game* game, ShelfFacts* out);
    int (*found_count)(void* context);  // grows as details arrive
    void* context;
    // Asks for a game's details and pictures; the largest priority is served first.
    void (*request)(void* context, const Game* game, double priority, bool wants_shots);
    // The game's fetched picture files (empty texts when none), and a count that grows whenever
    // any game's details or pictures change.
    void (*pictures)(void* context, const Game* game, ArtPictures* out);
    uint32_t (*changes)(void* context);
};
void set_shelf_details(const ShelfDetails* source);  // null: back to "no details"
bool art_shelf_facts(const Game* game, ShelfFacts* out);
int art_found_count();
// Through the registered source; nothing without one.
void ask_for_details(const Game* game, double priority, bool wants_shots);
// Copies the fetched cover, backdrop and logo into the game's paths that are still empty; true
// when one was filled.
bool fill_pictures_from_art(Game* game);
uint32_t art_change_count();  // 0 without a source

// ---- shelves -----------------------------------------------------------------------------------

// Allocates the facts table; without it the detail shelves are never made.
bool shelves_init(ShelfState* shelves);
void shelves_free(ShelfState* shelves);

// Makes every shelf again. library_changed: the games were replaced or reordered, so the focus
// is found by (focus_store, focus_id); otherwise it is kept by index.
void build_shelves(FrameState* app, const char* focus_store, const char* focus_id, bool library_changed);
// Shows another shelf from its start (and plays "shelf" when sounds are on); now is the loop's
// clock in seconds. False, and nothing changes, for an invalid or the current shelf.
bool go_to_shelf(FrameState* app, int index, double now);
// Title order: a leading "The " skipped, ASCII letters folded. Negative, 0 or positive.
int compare_by_name(const char* a, const char* b);
// The game in focus on the current shelf, or -1.
int shelf_focused_game(const FrameState* app);

// Called each frame by the home screen. quiet: the home screen is shown alone (no page, menu,
// search, browser, Shelves screen or launch message). Makes the shelves again, by index, when
// new details arrived while the user has not touched anything. True when it did.
bool shelves_idle_refresh(FrameState* app, bool quiet, double now, double last_input);
