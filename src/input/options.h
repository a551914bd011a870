// The options the launcher was started with: the window, sounds, bench mode, the press script that
// stands in for a person in bench runs, and the battery override. Read by core/options.cpp.
#pragma once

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
