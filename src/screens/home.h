// The home screen, the bottom of the screen stack: its state (with what the frame keeps of the
// pointer, the device and activity), its input, its drawing and where the focus is. The shelves'
// contents belong to shelves.h, launching to play/launch.h, routing the frame to frame.h.
#pragma once

#include <stdint.h>

#include "screens/home_nav.h"

struct FrameClock;
struct FrameState;
struct Game;
struct InputFrame;
struct Shelf;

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
    // Filling picture paths from the art cache: the next game of the round, the games the round
    // still has to look at, and the art cache's change count and the library's generations it began at.
    int art_cursor;
    int art_round_left;
    uint32_t art_seen;
    uint32_t art_games_seen, art_list_seen;

    int battery_percent;  // -1: none
    bool battery_charging;
    double battery_read_at;
    bool update_noticed;  // the newer version's notice was shown (once a run)
    float dim_level;   // 0 bright to 1 dim (screens/notices)
    double dim_after;  // seconds without input before it dims: SOFA_DIM_AFTER, else 300
    int roll_remaining;  // the "Surprise me" roll (screens/notices): steps still to come, 0 none
    int roll_total;
    int roll_step;  // -1 or +1
    double roll_next_at;
    double started_at;  // the start-up logo gives way to the home from here
    bool started_pulled;

    char device;  // the last device named by the input: 'k', 'x', 'p' or 0

    HitList hits;  // registered while drawing this frame, used by the frame's pointer at the start of the next
    float pointer_x, pointer_y;
    bool pointer_known;
    double pointer_seen_at;     // the last pointer move or click
    double last_pointer_frame;  // this frame's time, for hover marks

    WashLayer wash[3];
    int wash_count;
    int wash_game;

    double play_pressed_at;  // the Play button pulses after a start

    char notice_text[200];  // the notice line (screens/notices)
    double notice_at;
    bool told_unsaved;  // the user knows that changes are kept in memory only

    ShelvesScreen shelves_screen;
    bool initialised;
    int last_shelf_count;
    int logged_game;   // bench runs log each change of focus and shelf
    int logged_shelf;
};

// ---- the home screen (home.cpp) ------------------------------------------------------------------

// Sets the home screen's state up for the first frame (also done by the first update_frame).
void home_init(FrameState* app);
// True when nothing has moved for more than 6 s and nothing is pending: the loop draws slowly.
bool at_rest(const FrameState* app, double now);
// Read by the loop after each frame.
bool home_quit_requested(const FrameState* app);

// On the screen stack: always open, at the bottom.
bool home_open(const FrameState* app);
void home_input(FrameState* app, const InputFrame* in, double now);
// home_draw.cpp. False during the start-up logo, which has the screen to itself.
bool home_draw(FrameState* app, const FrameClock* clock);
// Reads the logo into the renderer's atlas; the first frame shows it. For start-up's thread,
// before the main thread draws (home_draw reads it there otherwise).
void home_load_logo(FrameState* app);
// The launcher's logo, `height` px high with its top left at (x, y); nothing when it is missing.
void home_draw_logo(FrameState* app, float x, float y, float height);

// The focused game follows the current shelf; a change restarts the hero's and backdrop's fades.
void home_note_focus(FrameState* app, double now);
// Bench runs log where the focus is, so that scripted presses can be checked from the log.
void home_log_focus(FrameState* app);

// ---- shared by the home's files and the frame ------------------------------------------------------

bool home_launch_showing(const FrameState* app, double now);  // the launch message is up
Shelf* home_current_shelf(FrameState* app);                   // null when there is none
const Game* home_game_at(const FrameState* app, int index);   // null out of range
void home_go_to(FrameState* app, int shelf, double now);      // another shelf, from its start
// Starts a game with the launch message, from its cover when it is the focused one.
void home_start_game(FrameState* app, int game, double now);
