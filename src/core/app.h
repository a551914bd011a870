// The application's one record and the command line. Start-up (core/app.cpp) makes it and the
// loop hands it to the screens as their FrameState; the layers' records sit inside it, lowest first.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "screens/frame.h"

#include "core/build_settings.h"  // SOFA_VERSION

// Reads the command line (the text after the program's name) by plain substring search.
void parse_command_line(const char* command_line, StartOptions* out);
// Reads a press script ("1D,1.5A,2@100:200"); returns the number of entries kept.
int parse_press_script(const char* text, PressEvent* out, int max);

// Start-up marks of the high-resolution counter, for the first-frame line.
struct StartMarks {
    int64_t start;
    double process_age;  // seconds from the process's making to the start mark; -1 unknown
    int64_t gl_ready;
    int64_t library_ready;
};

struct LoopState;

// Everything the screens see, plus what only start-up and the loop use.
struct AppState : FrameState {
    StartMarks started;
    LoopState* loop;  // core/loop: made by loop_prepare
};
