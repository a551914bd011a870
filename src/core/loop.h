// The loop of frames: one turn pumps the window, gathers input, draws when the window shows, and
// paces itself to the display (vertical sync, its own timer, rest and background rates). It keeps
// the frame statistics for the log. What a frame shows is the screens' business.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "input/input.h"
#include "platform/platform.h"

struct AppState;

// Frame statistics, reset after each summary.
struct LoopCounters {
    long frames;
    long late;
    long rest;
    double total;
    double worst;
    int late_logged;
};

// One frame's timings in seconds, kept for the late-frame line.
struct FrameTimings {
    double input, work, opengl, pictures, swap;
};

enum TurnKind { TURN_NORMAL, TURN_REST, TURN_SLOW };

struct LoopState {
    bool running;
    bool active;
    std::atomic<bool> display_changed;
    int refresh_rate;
    int logged_rate;  // 0 until the first "screen:" line
    bool held_here;
    int fast_frames;
    bool first_frame;
    bool first_scan_started;
    double last_frame_start;
    bool previous_normal;
    double last_drawn;
    double last_pointer_use;
    bool cursor_shown;
    double last_summary;
    FrameTimings timings;  // the last drawn frame's
    LoopCounters counters;

    int64_t origin;  // the counter when the loop began: loop time 0
    PaceTimer timer;
    InputState input;
    // The pads' DLLs and first device search, on a thread started with the first frame (they
    // take the loader's lock, which the OpenGL driver's load holds before it); the input leaves
    // the pads alone until pads_ready.
    Thread pads;
    bool pads_started;
    std::atomic<bool> pads_ready;
    InputViewport viewport;
};

// Makes the loop's state (input, the frame-pacing timer, the first-frame flags) once, before the
// window is shown, so that its first messages find it; run_loop makes it when start-up did not.
void loop_prepare(AppState* app);
// The window procedure's handler; context is the AppState. Start-up passes it to window_create.
void loop_window_event(const WindowEvent* e, void* context);
// Runs until the window closes, the screens quit or the bench time is over. Returns 0.
int run_loop(AppState* app);
// Logs the frames summary with its label ("two minutes", "at the end") when a frame was counted.
void loop_log_summary(AppState* app, const char* label);

// ---- the pure parts, for tests ------------------------------------------------------------------

// "%d:%02d %s" on a 12-hour dial.
void clock_text(int hour, int minute, char* out, size_t width);
// The measured rate, or 60 when it is unknown, below 24 or above 1,000.
int sane_refresh_rate(int hz);
// Counts one normal frame after a normal one: the total, the worst, the late ones (logging the
// first 12 since the summary) and the run of fast ones that shows the driver doesn't hold frames.
void loop_count_frame(LoopState* loop, double frame_time, double frame_start);
// The summary line into out; false when no frame was counted.
bool loop_summary_text(const LoopState* loop, const char* label, char* out, size_t width);
void loop_reset_counters(LoopState* loop);
// Whether to draw slowly: not in front, and either nothing launched is waiting to be seen
// running, or the window is hidden, or another program covers the whole screen.
bool loop_turn_is_slow(bool active, bool watch_waiting, bool visible, bool covered);
