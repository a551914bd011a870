// The watch of a launched game: sees it run (Steam's running record, or the job's processes),
// brings its window forward in its first seconds, steps Sofabay aside while it runs, comes back
// when it ends and credits the session. One watch, main thread only; the loop drives it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

struct Model;
struct LaunchState;

// The game being followed; all zero when nothing is watched.
struct GameWatch {
    bool active;
    bool seen_running;
    bool step_aside;  // the setting at launch
    bool hidden;      // Sofabay's window was hidden for this game
    char store[12];
    char id[96];
    int32_t steam_app_id;  // Steam games: the id as a number; 0 otherwise
    ProcessHandle process;
    JobHandle job;
    double started;  // loop time of the first step, -1 until then
    double seen_at;
    double last_check;
    double last_front_try;  // WATCH_FRONT_DONE once the game's window is known or brought forward
    Window game_window;
};

static const double WATCH_CHECK_EVERY = 1.0;
static const double WATCH_GIVE_UP_AFTER = 180.0;
static const double WATCH_HANDED_OFF_BELOW = 15.0;
static const double WATCH_ASIDE_STEAM = 2.0;
static const double WATCH_ASIDE_OTHERS = 15.0;
static const double WATCH_FRONT_FOR = 40.0;
static const double WATCH_FRONT_EVERY = 0.25;
static const double WATCH_FRONT_DONE = 1e30;

// ---- decisions, the OS left out (tests drive them with their own clock) -----------------------

enum WatchEventKind {
    WATCH_NOTHING,
    WATCH_PLAYING,     // first seen running
    WATCH_NOT_SEEN,    // given up: never seen running
    WATCH_STEP_ASIDE,  // hide Sofabay's window now
    WATCH_HANDED_OFF,  // ended within 15 s of being seen: another program took over
    WATCH_ENDED,       // ended: show Sofabay again and credit the session
};

struct WatchEvent {
    WatchEventKind kind;
    int seconds;  // WATCH_HANDED_OFF and WATCH_ENDED: whole seconds since seen running
};

// Whether the watched game runs now; asked only when a check is due. WATCH_RUN_ENDED: it is not
// running because it ran and ended (a program that quit before its first check).
enum WatchRun { WATCH_RUN_NO, WATCH_RUN_YES, WATCH_RUN_ENDED };
typedef WatchRun (*WatchProbe)(const GameWatch* watch, void* context);

// One turn: the first sets the start, then a check at most once a second. Updates the record
// (seen running, hidden) but leaves clearing it to the caller, who acts on the event.
WatchEvent watch_advance(GameWatch* watch, double now, double give_up_after, WatchProbe running,
                         void* context);
// Whether bring_game_forward may try now: a game Sofabay started, not yet placed, within 40 s of
// the start, and a quarter second since the last try.
bool bring_forward_due(const GameWatch* watch, double now);
// A window that may be the game's, before asking whose it is: visible, without an owner, not a
// tool window, not a console or terminal, at least 64 by 64, and not hung.
bool game_window_candidate(const WindowFacts* facts);
// Whole seconds from seen to now, cut towards zero and kept within an int.
int watch_seconds(double seen_at, double now);

// ---- the watch of this process ----------------------------------------------------------------

// Replaces the watch: a Steam game by its app id, any other by the launch's pending program,
// which it takes over; without one nothing is watched.
void watch_start(const char* store, const char* id, bool step_aside);
// Closes the handles and zeroes the record; a game still running is left running.
void watch_clear();
const GameWatch* watch_current();
// A watched game has not yet been seen running: the loop keeps its full rate in the background.
bool watch_waiting();
// The window belongs to the watched game: not ours, and in its job (or its process without one).
bool window_of_game(Window window);
// In the game's first 40 s: finds its window and puts it in front of Sofabay (or of the game's
// own console). A console, tool or hung window in front is never taken for the game's window.
void bring_game_forward(Window own, double now);
// The loop's turn: takes a launch's request, checks the game, steps aside, comes back and credits
// the session. When an emulator closed right away, its message is written into notice.
void watch_step(Model* model, LaunchState* launch, Window own, double now, char* notice, size_t width);

// ---- plug-in points ---------------------------------------------------------------------------

// Bench runs only: give up on a game never seen running after this many seconds instead of 180.
void watch_set_give_up(double seconds);
// Tests: answer "is it running" instead of the OS; null puts the OS back.
void watch_set_probe(WatchProbe probe, void* context);
// The emulator's "closed right away" text for a game handed off this soon; null: none.
typedef bool (*ClosedRightAwayText)(const Model* model, const char* store, const char* id, char* out,
                                    size_t width);
void watch_set_closed_right_away(ClosedRightAwayText text);
