// The home screen's rules that need no drawing: focus moves along a shelf, edge bumps, fast
// scroll and its letter badge, the double Escape, the row's scroll target, placeholder colours,
// pointer regions. Plain functions over plain records; sounds are handed back, not played.
#pragma once

#include <stdint.h>

#include "play/launch.h"
#include "screens/theme.h"

// ---- timing --------------------------------------------------------------------------------------

static const double FAST_SCROLL_WINDOW = 0.55;  // three moves within this make a fast scroll
static const double BUMP_REPEAT = 0.6;          // one bump per held direction, not per repeat
static const double ESCAPE_QUIT_WINDOW = 1.5;
static const double ESCAPE_PILL_SECONDS = 1.6;
static const double LETTER_BADGE_SECONDS = 0.7;

// ---- navigation along the shelves ---------------------------------------------------------------

// Motion state of the home screen that navigation writes; times are loop seconds.
struct HomeMotion {
    double move_times[3];  // the last three focus moves, oldest first
    double fast_scroll_at;
    double move_at;
    int move_direction;
    double bump_at;
    int bump_direction;
    bool bump_vertical;
    double bump_called_at;
};

void home_motion_reset(HomeMotion* m);

// The directions of one frame that move the focus.
struct NavKeys {
    bool up, down, left, right, page_left, page_right;
};

// What one frame of navigation decided. Sounds are counted so that the caller plays them.
struct NavResult {
    int focus;          // the new focus on the current shelf
    int go_to_shelf;    // the shelf to go to, or -1
    bool play_move;
    bool play_edge;
};

// Asks for an edge bump; true when it bumped (and so the sound "edge" is due).
bool edge_bump(HomeMotion* m, int direction, bool vertical, double now);

// One frame of navigation on the current shelf (focus f of n items, shelf `current` of
// `shelf_count`), in the order: edge bumps, left/right, page left/right, then up/down.
NavResult home_navigate(HomeMotion* m, NavKeys keys, int focus, int n, int current,
                        int shelf_count, double now);

// The letter badge's opacity at `now` (0 when not shown); by_name shelves only.
float letter_badge_alpha(const HomeMotion* m, bool by_name, double now);
// The badge's text for a title: after a leading "The ", an ASCII letter in capitals, a
// multi-byte UTF-8 character as it is, anything else "#". out holds at least 5 bytes.
void letter_badge_text(const char* title, char out[5]);

// ---- the double Escape ---------------------------------------------------------------------------

// An Escape on the home screen at `now`: true when it quits. escape_at is 0 before the first.
bool home_escape(double* escape_at, double now);
// The "Press Esc again to quit" pill's opacity (0 when hidden).
float escape_pill_alpha(double escape_at, double now);

// ---- the row -------------------------------------------------------------------------------------

// The row's scroll target: the focus sits third from the left until the end comes into view.
float row_scroll_target(int n, int focus);
// The x of item i's resting left edge at scroll s.
inline float row_cover_x(int i, float scroll) { return ROW_LEFT + (float)i * ROW_STEP - scroll; }
// Item i's cover as the row draws it at rest: focus (0 to 1) grows it about its centre and lifts it.
LaunchRect row_cover_rect(int i, float scroll, float focus);
// The first and one-past-last items whose covers lie within x -80 to 1,960.
void row_visible_range(int n, float scroll, int* first, int* end);
// One half of the shine's band over a cover: from x0 to x1 (nothing when x1 <= x0), with the
// band's strength (0 to 1 of its peak) at each end.
struct ShineSpan {
    float x0, x1, a0, a1;
};
// The band, 0.42 of the cover's width, at progress p (0 to 1) of its sweep across the cover at
// cover_x of width cover_w, cut to the cover: its rising half, then its falling half.
void shine_spans(float cover_x, float cover_w, float p, ShineSpan out[2]);
// The factor by which an eased value moves toward its target in dt seconds: 1 - e^(-k dt).
float ease_factor(float k, double dt);
// Cubic ease-out of t in 0..1 (clamped).
float ease_out_cubic(double t);
// The smooth step 3t^2 - 2t^3 of t clamped to 0..1.
float smooth_step(double t);

// The placeholder colour of a game without its cover: 32-bit FNV-1a of its id, modulo 6.
uint32_t placeholder_colour(const char* id);
// A colour with red, green and blue each divided by 3 (the placeholder tile).
uint32_t darken_third(uint32_t colour);
// A colour with its alpha multiplied by a (premultiplied: every channel scales).
uint32_t colour_alpha(uint32_t colour, float a);
// Channel-wise mix of two colours, t in 0..1.
uint32_t colour_mix(uint32_t a, uint32_t b, float t);

// ---- pointer regions -----------------------------------------------------------------------------

enum HitAction {
    HIT_NONE = 0,
    HIT_BUTTON,         // value: a HintKind whose button it presses
    HIT_COVER,          // value: the item on the current shelf
    HIT_SHELF_TAB,      // value: the shelf
    HIT_SHELF_COUNTER,  // opens the Shelves screen
    HIT_SHELVES_ROW,    // value: the shelf's row on the Shelves screen
    HIT_PAGE_SHOT,      // value: a screenshot's thumbnail on the game page
    HIT_MENU_TILE,      // value: the menu's item
    HIT_SETTINGS_ROW,   // value: the settings' row
    HIT_MANAGE_ROW,     // value: the Manage menu's item
    HIT_EMULATORS_ROW,  // value: the row of the emulator screens' page
};

enum { MAX_HIT_REGIONS = 200 };

struct HitRegion {
    float x, y, w, h;
    int action;
    int value;
};

struct HitList {
    HitRegion regions[MAX_HIT_REGIONS];
    int count;
};

// Registers a region; past 200 a frame it is passed over.
void hit_list_add(HitList* list, float x, float y, float w, float h, int action, int value);
// The last registered region containing the point (the topmost drawn), or null.
const HitRegion* hit_list_find(const HitList* list, float x, float y);

// ---- the Shelves screen's list -----------------------------------------------------------------

// Rows per column: one column below 16 shelves, else two of (n + 1) / 2.
int shelves_rows_per_column(int n);
// Distance between rows: 50, pressed closer only when two long columns would leave the screen.
float shelves_row_step(int n);
// The canvas position of row i's start.
void shelves_row_position(int n, int i, float* x, float* y);

enum ShelvesVerdict {
    SHELVES_STAY = 0,   // the screen stays open
    SHELVES_CLOSE,      // close, sound "back"
    SHELVES_GO,         // close and go to the selection (or "select" when it is current)
};

struct ShelvesKeys {
    bool up, down, left, right, page_left, page_right, confirm, close;
};

// One frame of input on the Shelves screen; *selection moves, *moved tells a changed selection.
ShelvesVerdict shelves_input(ShelvesKeys keys, int n, int* selection, bool* moved);
