// The screens' record and the frame: what every screen may read and write (the model below it,
// the launch status, the drawing, the shelves and each screen's state), the screen stack that
// routes input and drawing, and the one place that shows the model's changes (the shelves made
// again, the focus kept, the launch status fixed).
#pragma once

#include <stdint.h>

#include "core/pc.h"
#include "draw/font.h"
#include "input/options.h"
#include "library/model.h"
#include "play/launch.h"
#include "screens/game_page.h"
#include "screens/browser.h"
#include "screens/emulators.h"
#include "screens/home.h"
#include "screens/manage.h"
#include "screens/menu.h"
#include "screens/settings_screen.h"
#include "screens/search.h"
#include "screens/shelves.h"
#include "screens/text_entry.h"

struct InputFrame;
struct Pictures;
struct Renderer;

// One drawn frame's clock: the loop's time and step (at most 0.1 s), the wall clock in seconds
// since 1970 and the top bar's clock text ("%d:%02d %s").
struct FrameClock {
    double now;
    double dt;
    int64_t wall;
    const char* clock_text;
};

// The games in focus and being launched, held by (store, id) while the model may replace its list.
struct HeldPlaces {
    uint32_t seen_games;  // the model's generations last shown
    uint32_t seen_list;
    char focus_store[sizeof(Game::store)];
    char focus_id[sizeof(Game::id)];
    char launch_store[sizeof(Game::store)];
    char launch_id[sizeof(Game::id)];
};

struct FrameState : Model {
    StartOptions options;
    Renderer* renderer;         // draw/renderer: made at OpenGL bring-up
    Font* fonts[FONT_FACES];    // regular, semi-bold, bold, extra-bold; null when missing
    Pictures* pictures;         // draw/pictures: the pools and full pictures; null without them
    LaunchState launch;         // play/launch: the launch status the screens read
    ShelfState shelves;         // screens/shelves: the shelves made from the games
    HomeState home;             // screens/home: focus, animations, pointer regions, the Shelves screen
    GamePageState page;         // screens/game_page: the game page
    ManageState manage;         // screens/manage: the Manage menu over the game page
    MenuState menu;             // screens/menu
    SettingsScreen settings_screen;  // screens/settings_screen
    EmulatorsScreen emulators;  // screens/emulators: the emulator setup pages over the settings
    HeldPlaces held;
    SearchState search;         // screens/search: the search and its on-screen keyboard
    BrowserState browser;       // screens/browser: the file browser
    TextEntryState text_entry;  // screens/text_entry: one line of text for a caller
    UpdateCheck update;         // core/pc: the newer version, once the update check found one
    Window window;              // the launcher's window (the PC's power actions need it)
};

// ---- the frame ---------------------------------------------------------------------------------------

// Called by the main loop once per drawn frame, between begin_frame and end_frame: the pointer's
// regions, the device and activity, then the input to the topmost open screen, the model's changes,
// and every screen drawn bottom first with the notice line over them.
void update_frame(FrameState* app, double now, double dt, const InputFrame* input,
                  double wall_seconds, const char* clock_text);

// ---- the model's changes -------------------------------------------------------------------------

// The shelves' table, the library's start-up and its first change shown.
bool frame_start_library(FrameState* f);
// Tests and tools: waits for a running scan and frees the lists and the shelves.
void frame_stop_library(FrameState* f);
// Remembers the focused game and the launched one by (store, id) before the model may change.
void frame_hold_places(FrameState* f);
// When the model reported a change: a replaced list makes the shelves again with the held focus
// and follows the launched game to its new index; otherwise the shelves are made again in place.
void frame_take_library(FrameState* f);
// Once a frame: holds the places, takes the scan's results over, then shows what changed.
void frame_poll_library(FrameState* f);
