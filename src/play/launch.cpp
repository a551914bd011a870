// Starting a game and the launch status: programs go into a job object, store links go to the
// store's handler on a thread of their own. The OS calls are the platform's; following the
// running game is the watch's; the screens draw the launch message.
#include "play/launch.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "core/log.h"
#include "core/sound.h"
#include "platform/text.h"

enum { SCHEME_WIDTH = 64, BATTLE_NET_WAIT = 60 };

// The stores' link schemes. Only these reach the shell: a link from a store's files could
// otherwise name any program or document.
static const char* const STORE_SCHEMES[] = {
    "steam", "com.epicgames.launcher", "origin2", "uplay", "amazon-games",
};
// Xbox games open through the shell's own namespace, which has no registered handler.
static const char XBOX_APPS_PREFIX[] = "shell:AppsFolder\\";

// The program started last and not yet taken by the watch; main thread only.
struct PendingProgram {
    ProcessHandle process;
    JobHandle job;
};
static PendingProgram pending;

// Link threads still inside the shell; the end waits a moment for them.
static std::atomic<int> g_openers;

// ---- small helpers ----------------------------------------------------------------------------

// A copy of outside text that is safe to put on one log line.
static void printable(const char* in, char* out, size_t width) {
    size_t i = 0;
    for (; in[i] && i + 1 < width; i++) out[i] = ((unsigned char)in[i] < 0x20 || in[i] == 0x7f) ? '?' : in[i];
    out[i] = 0;
}

// ---- running a program ------------------------------------------------------------------------

bool build_command_line(const char* program, const char* arguments, char* out, size_t width) {
    if (strchr(program, '"')) return false;
    int n = snprintf(out, width, "\"%s\"%s%s", program, arguments[0] ? " " : "", arguments);
    if (n < 0 || (size_t)n >= width) {
        if (width) out[0] = 0;
        return false;
    }
    return true;
}

static void close_pending() {
    process_close(&pending.process);
    job_close(&pending.job);
}

bool run_program(const char* program, const char* arguments, const char* folder, char* message,
                 size_t width) {
    char line[LAUNCH_COMMAND_WIDTH];
    char dir[LAUNCH_FOLDER_WIDTH];
    Result refused = result_ok();
    if (!build_command_line(program, arguments, line, sizeof line))
        refused = result_sofa(strchr(program, '"') ? SOFA_QUOTE_IN_PATH : SOFA_TOO_LONG);
    int n = snprintf(dir, sizeof dir, "%s", folder && folder[0] ? folder : ".");
    if (refused && (n < 0 || (size_t)n >= sizeof dir)) refused = result_sofa(SOFA_TOO_LONG);
    if (!refused) {
        // Cut, the command line or folder would name something else; a quote can't be quoted.
        snprintf(message, width, "%s", refused.reason == SOFA_QUOTE_IN_PATH
                                             ? "Sofabay won't start a program whose path holds a double quote."
                                             : "Sofabay won't start it: its command line or folder is too long.");
        char why[80];
        log_line("run %s: refused, %s", program, result_text(refused, why, sizeof why));
        return false;
    }

    allow_foreground_to_any();
    ProcessStarted started;
    uint32_t error = 0;
    if (!process_start(line, dir, &started, &error)) {
        snprintf(message, width, "Windows couldn't start it (error %lu).", (unsigned long)error);
        log_line("run %s: failed %lu", program, (unsigned long)error);
        return false;
    }
    close_pending();
    pending.process = started.process;
    pending.job = started.job;
    log_line("run %s", program);
    return true;
}

bool take_pending(ProcessHandle* process, JobHandle* job) {
    if (!pending.process.handle) return false;
    *process = pending.process;
    *job = pending.job;
    pending = PendingProgram{};
    return true;
}

void drop_pending() {
    close_pending();
}

int process_count(const char* file_name) {
    return process_count_named(file_name, nullptr);
}

// ---- opening a link ---------------------------------------------------------------------------

static void open_link_thread(void* argument) {
    char* link = (char*)argument;
    int result = shell_open_link(link);
    char shown[400];
    printable(link, shown, sizeof shown);
    log_line("open %s: %d", shown, result);
    free(link);
    g_openers.fetch_sub(1);
}

bool open_link(const char* link, char* message, size_t width) {
    char shown[400];
    printable(link, shown, sizeof shown);
    allow_foreground_to_any();

    char scheme[SCHEME_WIDTH] = "";
    const char* colon = strchr(link, ':');
    if (colon && colon > link && (size_t)(colon - link) < SCHEME_WIDTH) {
        memcpy(scheme, link, (size_t)(colon - link));
        scheme[colon - link] = 0;
    }
    bool xbox = starts_with_ascii_nocase(link, XBOX_APPS_PREFIX);
    bool store = false;
    for (const char* s : STORE_SCHEMES) store = store || same_ascii_nocase(scheme, s);
    if (!xbox && !store) {
        snprintf(message, width, "Sofabay only opens the stores' links, not this one.");
        log_line("open %s: not a store link", shown);
        return false;
    }
    // A quote or a line break would let the link step out of the handler's "%1".
    for (const char* p = link; *p; p++) {
        if (*p == '"' || (unsigned char)*p < 0x20 || *p == 0x7f) {
            snprintf(message, width, "Sofabay only opens the stores' links, not this one.");
            log_line("open %s: refused, it holds a quote or a control character", shown);
            return false;
        }
    }
    if (store && !scheme_registered(scheme, nullptr)) {
        snprintf(message, width, "Nothing on this PC opens %s: links. Is the store installed?", scheme);
        log_line("open %s: no handler", shown);
        return false;
    }

    size_t n = strlen(link);
    char* copy = (char*)malloc(n + 1);
    Thread opener = {nullptr};
    if (copy) {
        memcpy(copy, link, n + 1);
        g_openers.fetch_add(1);
        opener = thread_start(open_link_thread, copy, 0, nullptr);
    }
    if (!opener.handle) {
        if (copy) g_openers.fetch_sub(1);
        free(copy);
        snprintf(message, width, "Windows couldn't open it.");
        return false;
    }
    thread_detach(&opener);
    return true;
}

// ---- starting a game --------------------------------------------------------------------------

bool launch_shutdown(int wait_ms) {
    for (int waited = 0; g_openers.load() > 0 && waited < wait_ms; waited += 10) sleep_ms(10);
    drop_pending();
    return g_openers.load() == 0;
}

void launch_reset(LaunchState* launch) {
    memset(launch, 0, sizeof *launch);
    launch->launch_game = -1;
    launch->battle_net.game = -1;
}

static void cancel_retry(LaunchState* launch) {
    launch->battle_net.game = -1;
    launch->battle_net.id[0] = 0;
}

bool start_game(LaunchState* launch, const Game* games, int count, int index, double now,
                const LaunchRect* from_shelf, const LaunchChoices* choices) {
    if (index < 0 || index >= count) return false;
    const Game* g = &games[index];

    launch->launch_from_shelf = from_shelf != nullptr;
    if (from_shelf) launch->launch_from = *from_shelf;
    launch->launch_text[0] = 0;
    launch->watch.wanted = false;
    cancel_retry(launch);

    bool battle_net = strcmp(g->store, "Battle.net") == 0;
    bool client_was_up = battle_net && process_count("Battle.net.exe") > 0;

    char message[LAUNCH_MESSAGE_WIDTH] = "";
    bool started = g->program_path[0]
                       ? run_program(g->program_path, g->arguments, g->install_dir, message, sizeof message)
                       : open_link(g->launch_url, message, sizeof message);

    launch->launch_failed = !started;
    if (!started)
        snprintf(launch->launch_text, sizeof launch->launch_text, "%s", message);
    else if ((g->program_path[0] && !g->via_store_program) || g->game_file[0] || strcmp(g->store, "PC") == 0 ||
             strcmp(g->store, "Xbox") == 0)
        snprintf(launch->launch_text, sizeof launch->launch_text, "Starting it");
    else
        snprintf(launch->launch_text, sizeof launch->launch_text, "%s is opening it", store_label(g->store));

    if (started && g->game_file[0]) {
        const char* emulator = g->emulator_name;
        if (!emulator[0] && choices->emulator_name_of) emulator = choices->emulator_name_of(g->program_path);
        if (emulator && emulator[0])
            snprintf(launch->launch_text, sizeof launch->launch_text, "%s is opening it", emulator);
    }

    launch->launch_game = index;
    launch->launch_at = now;
    if (!started) return false;

    if (choices->sounds) play_sound(SOUND_START);

    if (g->via_store_program) {
        if (battle_net && !client_was_up) {
            launch->battle_net.game = index;
            snprintf(launch->battle_net.id, sizeof launch->battle_net.id, "%s", g->id);
            launch->battle_net.first_seen_up = -1;
            launch->battle_net.next_check = now + 1;
            launch->battle_net.deadline = now + BATTLE_NET_WAIT;
        }
        drop_pending();
        return true;
    }
    launch->watch.wanted = true;
    snprintf(launch->watch.store, sizeof launch->watch.store, "%s", g->store);
    snprintf(launch->watch.id, sizeof launch->watch.id, "%s", g->id);
    launch->watch.step_aside = choices->step_aside;
    return true;
}

void battle_net_retry_update(LaunchState* launch, const Game* games, int count, double now) {
    BattleNetRetry* r = &launch->battle_net;
    if (r->game < 0 || now < r->next_check) return;
    if (now > r->deadline) {
        cancel_retry(launch);
        return;
    }
    if (r->first_seen_up < 0) {
        // The client runs several processes once it is really up, not just its updater.
        if (process_count("Battle.net.exe") > 4) r->first_seen_up = now;
        r->next_check = now + 1;
        return;
    }
    if (now - r->first_seen_up < 5) {
        r->next_check = now + 1;
        return;
    }
    for (int i = 0; i < count; ++i) {
        const Game* g = &games[i];
        if (strcmp(g->store, "Battle.net") != 0 || strcmp(g->id, r->id) != 0) continue;
        if (g->via_store_program) {
            char message[LAUNCH_MESSAGE_WIDTH];
            if (run_program(g->program_path, g->arguments, g->install_dir, message, sizeof message))
                drop_pending();
        }
        break;
    }
    cancel_retry(launch);
}
