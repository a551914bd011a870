// The settings screen: the list of switches, actions, the user's folders and single games and the
// hidden games, made afresh each frame, with the description of the selected row beside it. Every
// change is saved at once; a settings.txt changed by hand meanwhile is read again first.
#pragma once

#include <stdint.h>

struct FrameClock;
struct FrameState;
struct Renderer;
struct Transform;
struct InputFrame;

enum SettingsRowKind {
    ROW_SOUNDS = 0,
    ROW_START_WITH_WINDOWS,
    ROW_STEP_ASIDE,
    ROW_DIM,
    ROW_FIND_FOLDERS,
    ROW_ADD_FOLDER,
    ROW_ADD_GAME,
    ROW_EMULATORS,
    ROW_FOLDER,
    ROW_GAME,
    ROW_HIDDEN,
    ROW_LOOK_AGAIN,
};

enum { MAX_HIDDEN_ROWS = 200, MAX_SETTINGS_ROWS = 8 + 64 + 32 + MAX_HIDDEN_ROWS + 1, SETTINGS_ROWS_SHOWN = 10 };

static const double REMOVE_ARM_SECONDS = 3.0;

struct SettingsRow {
    int kind;
    int value;  // the folder's, single game's or mark's index
};

struct SettingsScreen {
    bool open;
    double opened_at;
    double closed_at;  // -9 until it first closes
    int row;
    int remove_armed;  // kind * 100 + value of the row armed for removal, -1 none
    double remove_armed_at;
    float box_y;  // the selection box, eased toward the selected row
    bool box_valid;
    bool file_known;  // settings.txt as last read or written here: a change by hand shows
    int64_t file_modified;
    int64_t file_size;
};

void settings_screen_init(FrameState* app);
void settings_open(FrameState* app, double now);
void settings_close(FrameState* app, double now);
bool settings_is_open(const FrameState* app);
void settings_input(FrameState* app, const InputFrame* in, double now);
bool settings_draw(FrameState* app, const FrameClock* clock);
// Selects a row under the pointer (with the sound "move"); true when it was already selected.
bool settings_point_at(FrameState* app, int row, double now);

// The rows in order; returns their number (at most max).
int settings_rows(const FrameState* app, SettingsRow* out, int max);
void settings_action(FrameState* app, SettingsRow row, double now);

// A press on a folder or single game row (key = kind * 100 + value): true when it removes; else
// it arms the row. A press more than 3 s after arming arms it afresh.
bool remove_press(int key, int* armed, double* armed_at, double now);
// The first of the 10 rows shown with `count` rows and `selected` selected.
int settings_first_shown(int count, int selected);

// The drawing the settings and the emulator pages share. The page under way: nothing under it can
// be pointed at while it is open, the background, the rise while it fades, the logo; returns the
// transform to put back at its end.
struct Transform settings_page_begin(FrameState* app, float opacity, bool open);
// The selection box gliding to `target` (jumping when it is far).
void settings_draw_box(Renderer* r, float* box_y, bool* box_valid, float target, double dt);
// An on-or-off switch, 76 x 40 from (x, y).
void settings_draw_switch(Renderer* r, float x, float y, bool on);
// A game lies in a folder: its program's path starts with the folder's (ASCII case and slashes
// aside) and goes on with a slash, or the folder's path ends with one.
bool game_in_folder(const char* program_path, const char* folder);
// The right side of the "Emulators" row: "%d in use" or "Set up".
int emulators_in_use(FrameState* app);

// Writes settings.txt (a change by hand since it was read is taken in first by the callers).
bool settings_save(FrameState* app);
// Reads settings.txt again when it changed on disk since it was last read or written here, so
// that the next save keeps what was changed by hand. True when it was read again.
bool settings_take_outside_changes(FrameState* app);
// Remembers settings.txt as it is now (after start-up's reading or a save).
void settings_note_file(FrameState* app);

// The emulator screens; set when they are part of the program.
extern void (*settings_emulators_hook)(FrameState* app, double now);
