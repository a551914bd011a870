// The application's one state record and the start-up options. Start-up (core/app.cpp) makes
// it, the loop hands it to the screens; each module keeps its own state record as a member here.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "core/pc.h"
#include "library/scan.h"
#include "play/launch.h"
#include "screens/home.h"
#include "screens/shelves.h"
#include "state/marks.h"
#include "state/settings.h"

#define SOFA_VERSION "0.1.0"

enum { MAX_PRESS_EVENTS = 96 };

struct PressEvent {
    double time;  // seconds after the loop of frames began
    char letter;
    float x, y;  // pointer entries ('@' and '%') only
};

struct StartOptions {
    bool windowed;
    bool mute;
    bool bench;
    double bench_seconds;
    PressEvent press[MAX_PRESS_EVENTS];
    int press_count;
    int battery_override;  // -2: none; -1: no battery
};

// Reads the command line (the text after the program's name) by plain substring search.
void parse_command_line(const char* command_line, StartOptions* out);
// Reads a press script ("1D,1.5A,2@100:200"); returns the number of entries kept.
int parse_press_script(const char* text, PressEvent* out, int max);

struct AppPaths {
    char program_dir[260];
    char data_dir[292];
    char assets_dir[276];
    char cache_dir[308];
};

// Start-up marks of the high-resolution counter, for the first-frame line.
struct StartMarks {
    int64_t start;
    int64_t gl_ready;
    int64_t library_ready;
};

struct Renderer;
struct Font;
struct LoopState;

struct AppState {
    StartOptions options;
    AppPaths paths;
    StartMarks started;
    bool first_run;
    Window window;
    // Module state records are added below by the modules that own them.
    Renderer* renderer;  // draw/renderer: made at OpenGL bring-up
    Font* fonts[4];      // draw/font: regular, semi-bold, bold, extra-bold; null when missing
    LoopState* loop;     // core/loop: made by loop_prepare
    // library/scan, screens/shelves, state/: the games, their scans and cache, the shelves and
    // the user's saved choices (made by library_startup; the record must be value-initialised).
    Library library;
    LibraryScan scan;
    ShelfState shelves;
    Settings settings;
    Marks marks;
    PlayTimes play_times;
    LaunchState launch;  // play/launch: the launch status the screens read
    UpdateCheck update;  // core/pc: the newer version, once the update check has found one
    HomeState home;  // screens/home: focus, animations, pointer regions, the Shelves screen
};
