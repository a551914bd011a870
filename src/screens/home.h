// The screens' per-frame entry (update_frame) and the home screen: routing the frame's input to
// the topmost open screen, home navigation, pointer regions, and drawing the home screen with
// its overlays. The shelves' contents belong to shelves.h, launching to play/launch.h.
#pragma once

#include <stdint.h>

#include "screens/home_nav.h"

struct AppState;
struct InputFrame;

// The Shelves screen: the overlay that lists every shelf and jumps to one.
struct ShelvesScreen {
    bool open;
    int selection;
    double opened_at;
    double closed_at;     // -9 until it first closes; it fades out from here
    double moved_at;      // the last change of selection, for the gliding box
    float box_x, box_y;   // the selection box, eased toward the selected row
    bool box_valid;
};

// The hero's colour wash: up to three colours cross-fading as the focus moves.
struct WashLayer {
    uint32_t colour;
    double at;  // when this colour began to fade in
};

struct HomeState {
    int focused_game;           // index in games, -1 when none
    int previous_focused_game;  // its backdrop fades out; -1 when done
    double focus_changed_at;
    double last_input_at;
    double last_activity_at;
    HomeMotion motion;          // moves, fast scroll, bumps

    float ring[4];  // x, y, width, height of the focus ring, eased
    bool ring_valid;
    int ring_shelf;  // the shelf the ring was on; a switch makes it jump
    float tabs_scroll;
    bool tabs_valid;

    int favourite_anim_game;  // -1: none
    double favourite_anim_at;
    bool favourite_anim_added;

    double escape_at;  // 0: no Escape yet
    bool quit_requested;
    int art_cursor;

    int battery_percent;  // -1: none
    bool battery_charging;
    double battery_read_at;
    float dim_level;
    double started_at;  // the start-up logo gives way to the home from here
    bool started_pulled;

    char device;  // the last device named by the input: 'k', 'x', 'p' or 0

    HitList hits;  // registered while drawing this frame, used by the pointer at the start of the next
    float pointer_x, pointer_y;
    bool pointer_known;
    double pointer_seen_at;     // the last pointer move or click
    double last_pointer_frame;  // this frame's time, for hover marks

    WashLayer wash[3];
    int wash_count;
    int wash_game;

    double play_pressed_at;  // the Play button pulses after a start

    char notice_text[200];  // a one-line notice until notices have their own module
    double notice_at;
    bool told_unsaved;  // the user knows that changes are kept in memory only

    ShelvesScreen shelves_screen;
    bool initialised;
    int last_shelf_count;
    int logged_game;   // bench runs log each change of focus and shelf
    int logged_shelf;
};

// Called by the main loop once per drawn frame, between begin_frame and end_frame: now is the
// loop's clock, dt the time step (at most 0.1 s), wall_seconds the time since 1970 and
// clock_text the top bar's clock ("%d:%02d %s").
void update_frame(AppState* app, double now, double dt, const InputFrame* input,
                  double wall_seconds, const char* clock_text);

// True when nothing has moved for more than 6 s and nothing is pending: the loop draws slowly.
bool at_rest(const AppState* app, double now);

// Read by the loop after each frame.
bool home_quit_requested(const AppState* app);

// Sets the home screen's state up for the first frame (also done by the first update_frame).
void home_init(AppState* app);

// One notice line at the top, until notices have their own module.
void show_home_notice(AppState* app, const char* text, double now);

// Button hints: the kinds of hint_kind below; each returns the x where the next hint starts.
enum HintKind {
    HINT_CONFIRM,
    HINT_BACK,
    HINT_Y,
    HINT_X,
    HINT_MENU,
    HINT_ARROWS,
    HINT_UP_DOWN,
    HINT_LEFT_RIGHT,
};
float draw_hint(AppState* app, float x, float y, int kind, const char* label);
float draw_key_hint(AppState* app, float x, float y, const char* key_text, const char* label,
                    int action, int value);
