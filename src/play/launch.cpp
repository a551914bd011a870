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

// ---- what a record may start ------------------------------------------------------------------

// Characters of a store's ids: what each store's own ids are made of, and nothing that a shell,
// a link handler or cmd.exe would act on.
static bool id_chars(const char* s, size_t n, const char* extra) {
    if (n == 0) return false;
    for (size_t i = 0; i < n; i++) {
        char c = s[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  (c && strchr(extra, c));
        if (!ok) return false;
    }
    return true;
}

static bool digits(const char* s, size_t n) {
    if (n == 0) return false;
    for (size_t i = 0; i < n; i++)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

static bool has_prefix(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

// "name_publisherid!appid": a package family name (its name, '_', the 13-character publisher
// id) and an application id (letters, digits and dots, a letter first).
static bool xbox_target(const char* s) {
    const char* bang = strchr(s, '!');
    if (!bang) return false;
    const char* under = (const char*)memchr(s, '_', (size_t)(bang - s));
    if (!under || !id_chars(s, (size_t)(under - s), ".-") || bang - under - 1 != 13 ||
        !id_chars(under + 1, 13, ""))
        return false;
    const char* app = bang + 1;
    size_t n = strlen(app);
    return n <= 64 && ((app[0] >= 'a' && app[0] <= 'z') || (app[0] >= 'A' && app[0] <= 'Z')) && id_chars(app, n, ".");
}

bool link_fits_record(const Game* g) {
    const char* link = g->launch_url;
    const char* id = g->id;
    size_t id_length = strlen(id);
    const char* rest;
    if (strcmp(g->store, "Steam") == 0) {
        rest = link + strlen("steam://rungameid/");
        return has_prefix(link, "steam://rungameid/") && digits(id, id_length) && strcmp(rest, id) == 0;
    }
    if (strcmp(g->store, "Ubisoft") == 0) {
        rest = link + strlen("uplay://launch/");
        return has_prefix(link, "uplay://launch/") && digits(id, id_length) && strncmp(rest, id, id_length) == 0 &&
               strcmp(rest + id_length, "/0") == 0;
    }
    if (strcmp(g->store, "Amazon") == 0) {
        rest = link + strlen("amazon-games://play/");
        return has_prefix(link, "amazon-games://play/") && id_chars(id, id_length, "._-") && strcmp(rest, id) == 0;
    }
    if (strcmp(g->store, "EA") == 0) {
        // Every content id of the game, the first being its id, separated by commas.
        rest = link + strlen("origin2://game/launch?offerIds=");
        if (!has_prefix(link, "origin2://game/launch?offerIds=") || !id_chars(id, id_length, "._:-") ||
            strncmp(rest, id, id_length) != 0 || (rest[id_length] && rest[id_length] != ','))
            return false;
        for (const char* p = rest; *p;) {
            size_t n = strcspn(p, ",");
            if (!id_chars(p, n, "._:-")) return false;
            p += n;
            if (*p == ',') p++;
            if (*p == 0 && p[-1] == ',') return false;
        }
        return true;
    }
    if (strcmp(g->store, "Epic") == 0) {
        // "%s%%3A%s%%3A%s" of the catalogue namespace, the catalogue item and the app name (the id).
        static const char PREFIX[] = "com.epicgames.launcher://apps/";
        static const char SUFFIX[] = "?action=launch&silent=true";
        if (!has_prefix(link, PREFIX) || !id_chars(id, id_length, "._-")) return false;
        const char* p = link + strlen(PREFIX);
        const char* q = strchr(p, '?');
        if (!q || strcmp(q, SUFFIX) != 0) return false;
        const char* first = strstr(p, "%3A");
        const char* second = first ? strstr(first + 3, "%3A") : nullptr;
        if (!first || !second || second > q) return false;
        const char* app = second + 3;
        return id_chars(p, (size_t)(first - p), "._-") && id_chars(first + 3, (size_t)(second - first - 3), "._-") &&
               (size_t)(q - app) == id_length && strncmp(app, id, id_length) == 0;
    }
    if (strcmp(g->store, "Xbox") == 0) {
        return has_prefix(link, XBOX_APPS_PREFIX) && id_chars(id, id_length, "._-") &&
               xbox_target(link + strlen(XBOX_APPS_PREFIX));
    }
    return false;  // no other store starts its games through a link
}

// cmd.exe runs a .bat or .cmd program (Windows ignores trailing dots and spaces of a name).
static bool runs_through_cmd(const char* program) {
    size_t n = strlen(program);
    while (n > 0 && (program[n - 1] == '.' || program[n - 1] == ' ')) n--;
    if (n < 4) return false;
    char ext[5];
    for (int i = 0; i < 4; i++) {
        char c = program[n - 4 + i];
        ext[i] = (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c;
    }
    ext[4] = 0;
    return strcmp(ext, ".bat") == 0 || strcmp(ext, ".cmd") == 0;
}

bool cmd_would_act_on(const char* program, const char* arguments) {
    if (!runs_through_cmd(program)) return false;
    // Variables expand inside quotes too; the rest act only outside them.
    for (const char* p = program; *p; p++)
        if (*p == '%' || *p == '!' || *p == '^' || (unsigned char)*p < 0x20) return true;
    bool quoted = false;
    for (const char* p = arguments; *p; p++) {
        char c = *p;
        if ((unsigned char)c < 0x20 || c == 0x7f || c == '%' || c == '!') return true;
        if (c == '"') quoted = !quoted;
        else if (!quoted && strchr("&|<>^()", c)) return true;
    }
    return quoted;  // an open quote would take the rest of the line with it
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
    if (cmd_would_act_on(program, arguments)) {
        snprintf(message, width, "Sofabay won't start it: cmd.exe would act on its arguments.");
        log_line("run %s: refused, cmd.exe would act on its arguments", program);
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
    bool started = false;
    if (g->program_path[0]) {
        started = run_program(g->program_path, g->arguments, g->install_dir, message, sizeof message);
    } else if (!link_fits_record(g)) {
        // A damaged library.cache may hold any link: only the one its store would make is opened.
        char shown[400];
        printable(g->launch_url, shown, sizeof shown);
        snprintf(message, sizeof message, "Sofabay only opens the stores' links, not this one.");
        log_line("open %s: refused, not the link its store makes for this game", shown);
    } else {
        started = open_link(g->launch_url, message, sizeof message);
    }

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
