// The menu: the overlay of seven tiles that the menu button opens on the home screen (search,
// "Surprise me", settings, the PC's power actions, exit), with the second press that arms a
// power action. The settings screen is screens/settings_screen.h; the roll is screens/notices.h.
#pragma once

#include <stdint.h>

struct FrameClock;
struct FrameState;
struct InputFrame;

enum MenuItem {
    MENU_SEARCH = 0,
    MENU_SURPRISE,
    MENU_SETTINGS,
    MENU_SLEEP,
    MENU_RESTART,
    MENU_SHUT_DOWN,
    MENU_EXIT,
    MENU_ITEMS,
};

static const double MENU_ARM_DEAF = 0.5;     // a second press this soon is taken for a bounce
static const double MENU_ARM_SECONDS = 3.0;  // an armed power action expires

struct MenuState {
    bool open;
    double opened_at;
    double closed_at;  // -9 until it first closes; it fades out from here
    int item;
    int previous_item;
    double moved_at;
    int armed_item;  // -1: none
    double armed_at;
    float box_x;  // the selection's x, eased toward the selected tile
    bool box_valid;
    uint32_t random;  // the "Surprise me" picks
};

const char* menu_item_name(int item);
const char* menu_item_description(int item);
// The second press's question, or null for an item that runs at once.
const char* menu_item_question(int item);

enum MenuPress { MENU_PRESS_ARMED, MENU_PRESS_IGNORED, MENU_PRESS_RUN };
// A confirm on `item`: arms a power action on the first press, ignores a second within 0.5 s,
// arms afresh after 3 s, and runs it in between; other items run at once.
MenuPress menu_press(int item, int* armed_item, double* armed_at, double now);

// Where "Surprise me" lands and how its roll gets there, on a shelf of n >= 2 games focused at
// `focus`, from two random numbers: the target (never the focus), the steps and their direction,
// and the focus the roll starts from.
struct RollPlan {
    int target;
    int steps;
    int direction;
    int start;
};
RollPlan surprise_plan(int n, int focus, uint32_t random1, uint32_t random2);

void menu_init(MenuState* m);
void menu_open(FrameState* app, double now);
void menu_close(FrameState* app, double now);
bool menu_is_open(const FrameState* app);
void menu_input(FrameState* app, const InputFrame* in, double now);
bool menu_draw(FrameState* app, const FrameClock* clock);
// 0 to 1 as the menu opens and back as it closes: the scene behind zooms by it.
float menu_opening(const FrameState* app, double now);
// Selects a tile under the pointer (with the sound "move"); true when it was already selected.
bool menu_point_at(FrameState* app, int item, double now);

