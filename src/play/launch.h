// Starting a game: a program of its own run inside a job object, or a store link handed to the
// store's registered handler on a short-lived thread; then the launch message and the start
// sound. Following the game once it runs is the watch's (watch.cpp); the screens draw the message.
#pragma once

#include <stddef.h>

#include "library/game.h"
#include "platform/platform.h"

enum {
    LAUNCH_TEXT_WIDTH = 200,
    LAUNCH_MESSAGE_WIDTH = 160,
    LAUNCH_COMMAND_WIDTH = 1200,
    LAUNCH_FOLDER_WIDTH = 268,
};

struct LaunchRect {
    float x, y, width, height;  // canvas units
};

struct BattleNetRetry {
    int game;  // index in the library's games, -1: no retry
    char id[96];
    double first_seen_up;  // loop time the client was first seen up, -1 until then
    double next_check;
    double deadline;
};

// What the watch is asked to follow after a launch: the watch takes it (and the pending
// program) when it starts, and clears `wanted`.
struct WatchRequest {
    bool wanted;
    char store[12];
    char id[96];
    bool step_aside;
};

// The launch status the screens read, plus the Battle.net retry. A member of FrameState.
struct LaunchState {
    int launch_game;  // index in the library's games, -1: none
    double launch_at;  // loop time of the launch
    char launch_text[LAUNCH_TEXT_WIDTH];
    bool launch_failed;
    bool launch_from_shelf;
    LaunchRect launch_from;
    BattleNetRetry battle_net;
    WatchRequest watch;
};

// What start_game needs from outside the library: the user's settings and the emulator
// catalogue's name for a program (null when there is no catalogue).
typedef const char* (*EmulatorNameOf)(const char* program_path);
struct LaunchChoices {
    bool sounds;      // the "Sounds" setting
    bool step_aside;  // "Step aside while a game runs"
    EmulatorNameOf emulator_name_of;
};

void launch_reset(LaunchState* launch);  // nothing launched, no retry
// The end: waits up to wait_ms for links still being handed to their store; true when none is left.
bool launch_shutdown(int wait_ms);

// Starts games[index] the way its record says and fills the launch status. from_shelf is the
// focused cover's rectangle as the home screen draws it when the launch comes from the current
// shelf and that cover is this game; null otherwise. Returns whether it started.
bool start_game(LaunchState* launch, const Game* games, int count, int index, double now,
                const LaunchRect* from_shelf, const LaunchChoices* choices);

// Once a frame while launch->battle_net.game >= 0: asks Battle.net again for the game once its
// client has come up, or gives up after the deadline.
void battle_net_retry_update(LaunchState* launch, const Game* games, int count, double now);

// Starts a program in a new job object with its arguments and working folder ("." when empty);
// the process and job become the pending program. On failure writes the reason into message.
bool run_program(const char* program, const char* arguments, const char* folder, char* message,
                 size_t width);
// Hands a store link to its registered handler on a thread of its own and returns at once.
// Only the stores' schemes are opened; anything else is refused with a reason in message.
bool open_link(const char* link, char* message, size_t width);
// The running processes with this file name, ignoring letter case; -1 when it can't be told.
int process_count(const char* file_name);

// The program started last, not yet taken: the watch takes it; drop_pending closes it.
bool take_pending(ProcessHandle* process, JobHandle* job);
void drop_pending();

// Whether the record's link is exactly the one its store makes from its id: the store's scheme
// and form, and the id's own characters (for "shell:AppsFolder\\" a package family name, '!'
// and an application id). start_game opens no other link.
bool link_fits_record(const Game* game);
// Whether cmd.exe, which runs a .bat or .cmd program, would act on something in its path or
// arguments (%, !, and outside quotes & | < > ^ ( )); run_program refuses to start it then.
bool cmd_would_act_on(const char* program, const char* arguments);

// The command line that run_program hands to the OS: "\"program\"" and, when there are
// arguments, one space and the arguments. False (and nothing written) when the program path
// holds a double quote or the line does not fit in width.
bool build_command_line(const char* program, const char* arguments, char* out, size_t width);
