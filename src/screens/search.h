// The search screen: the games whose names match what is typed, ranked as they are typed with
// either keyboard, and the chosen one focused on "All games" and started or shown. Matching is
// search_match.h's; the on-screen keyboard is keyboard.h's.
#pragma once

#include <stdint.h>

#include "library/game.h"
#include "screens/keyboard.h"

struct FrameClock;
struct FrameState;
struct InputFrame;
struct NameForms;

enum { SEARCH_RESULTS_MAX = 3000, SEARCH_ROWS = 6 };

struct SearchState {
    bool open;
    double opened_at;
    double closed_at;
    bool results_focused;  // a controller is on the results rather than the keyboard
    bool pointer_mode;     // the pointer was used in the 4 s before it opened
    int32_t results[SEARCH_RESULTS_MAX];  // indices into the games
    int32_t result_count;
    int32_t result_selected;
    int32_t result_top;
    char selected_store[12];
    char selected_id[96];
    float box_y;
    bool box_valid;
    OnScreenKeyboard keyboard;
    // Each game's name forms and its place in name order, made again when the games change.
    NameForms* forms;
    int32_t* name_rank;
    const Game* forms_games;
    int forms_count;
    uint32_t forms_generation;
};

// Opens it with no text, the first result selected, and the sound "select".
void search_open(FrameState* app, double now);
// The same, with characters typed on the home screen as its first text (capitals made small).
void search_open_typed(FrameState* app, const char* typed, double now);
void search_close(FrameState* app, double now);
// Ranks the visible games against the text; keep_selection keeps the selected game by its
// (store, id) and the first row shown. Also run when the shelves are made again while open.
void search_refresh(FrameState* app, bool keep_selection);
// Frees what the ranking keeps between keystrokes (at the end of the run).
void search_free(FrameState* app);

// On the screen stack.
bool search_is_open(const FrameState* app);
void search_input(FrameState* app, const InputFrame* in, double now);
bool search_draw(FrameState* app, const FrameClock* clock);
// A pointer move or click over one of its regions; true when it took it.
bool search_pointer(FrameState* app, int action, int value, bool click, double now);
