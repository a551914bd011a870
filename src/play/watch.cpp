// The watch of a launched game: its decisions (pure, driven by the caller's clock), the OS checks
// behind them, and the acts on Sofabay's window. Crediting the time is session.cpp's; showing the
// changed shelves is the frame's.
#include "play/watch.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "play/launch.h"
#include "play/session.h"

// Follows one launched game from request to credited play time, one turn of the loop at a time.
// watch_step takes a pending request, has watch_advance turn the clock and a probe's answer into
// at most one event, then acts on it: hiding or showing the window, logging, clearing, crediting.
// bring_game_forward is called separately and works on the same record, g_watch. Since
// watch_advance changes the record but never clears it, the caller must call watch_clear once a
// watch is over.
static const char STEAM_KEY[] = "Software\\Valve\\Steam";
static const int MIN_WINDOW_SIDE = 64;

struct WatchPlugs {
    double give_up_after;
    WatchProbe probe;
    void* probe_context;
    ClosedRightAwayText closed_text;
};

static GameWatch g_watch;
// Kept apart from g_watch, so the memset in watch_clear leaves the plug-ins in place between
// games.
static WatchPlugs g_plugs = {WATCH_GIVE_UP_AFTER, nullptr, nullptr, nullptr};

// ---- decisions --------------------------------------------------------------------------------

static bool is_steam(const GameWatch* w) { return strcmp(w->store, "Steam") == 0; }

// Written as !(s > 0) so that a NaN gives 0 too, as does a clock that went backwards. 14.9 s
// becomes 14, and anything from INT_MAX up is held there, since the cast would be undefined beyond
// it.
int watch_seconds(double seen_at, double now) {
    double s = now - seen_at;
    if (!(s > 0)) return 0;
    return s >= (double)INT_MAX ? INT_MAX : (int)s;
}

WatchEvent watch_advance(GameWatch* w, double now, double give_up_after, WatchProbe running, void* context) {
    WatchEvent e = {WATCH_NOTHING, 0};
    if (!w->active) return e;
    if (w->started < 0) {
        // Setting last_check as well puts the first probe at least a second after the start.
        w->started = w->last_check = now;
        return e;
    }
    if (now - w->last_check < WATCH_CHECK_EVERY) return e;
    w->last_check = now;
    WatchRun run = running(w, context);
    bool on = run == WATCH_RUN_YES;

    if (!w->seen_running) {
        if (on) {
            w->seen_running = true;
            // Play time counts from the check that first saw the game, not from the launch.
            w->seen_at = now;
            e.kind = WATCH_PLAYING;
        } else if (run == WATCH_RUN_ENDED && !is_steam(w)) {
            // Gone before the first check (an emulator that quits at once): it ran from the start.
            e.seconds = watch_seconds(w->started, now);
            // The seconds are already cut to whole ones: 14.9 s gives 14 and is a hand-off, 15.0 s
            // is an ended session.
            e.kind = e.seconds < (int)WATCH_HANDED_OFF_BELOW ? WATCH_HANDED_OFF : WATCH_ENDED;
            w->seen_at = w->started;
        } else if (now - w->started > give_up_after) {
            // Comes again at each later check until the caller clears the record.
            e.kind = WATCH_NOT_SEEN;
        }
        return e;
    }
    if (on) {
        // For other stores this wait equals the hand-off limit, so a game that made the window
        // hide has run at least 15 s and ends as WATCH_ENDED. That is why the hand-off case in
        // watch_step has no window to show again.
        double aside = is_steam(w) ? WATCH_ASIDE_STEAM : WATCH_ASIDE_OTHERS;
        if (w->step_aside && !w->hidden && now - w->seen_at > aside) {
            w->hidden = true;
            e.kind = WATCH_STEP_ASIDE;
        }
        return e;
    }
    // Once the game has been seen, a single answer other than WATCH_RUN_YES ends the session,
    // WATCH_RUN_NO included.
    e.seconds = watch_seconds(w->seen_at, now);
    e.kind = !is_steam(w) && e.seconds < (int)WATCH_HANDED_OFF_BELOW ? WATCH_HANDED_OFF : WATCH_ENDED;
    return e;
}

// WATCH_FRONT_DONE as the last try makes the difference hugely negative, so the quarter-second
// test fails for the rest of this watch.
bool bring_forward_due(const GameWatch* w, double now) {
    return w->active && w->steam_app_id == 0 && (w->job.handle || w->process.handle) && !w->game_window.handle &&
           w->started >= 0 && now - w->started <= WATCH_FRONT_FOR && now - w->last_front_try >= WATCH_FRONT_EVERY;
}

bool game_window_candidate(const WindowFacts* f) {
    if (!f->visible || f->owned || f->tool_window || f->hung) return false;
    // The consoles of a game's tools (cmd, Windows Terminal) are never the game's window.
    // Wine draws consoles in a class of its own.
    if (strcmp(f->class_name, "ConsoleWindowClass") == 0 || strcmp(f->class_name, "CASCADIA_HOSTING_WINDOW_CLASS") == 0 ||
        strcmp(f->class_name, "WineConsoleClass") == 0)
        return false;
    return f->width >= MIN_WINDOW_SIDE && f->height >= MIN_WINDOW_SIDE;
}

// ---- the OS behind the decisions --------------------------------------------------------------

static WatchRun os_running(const GameWatch* w, void*) {
    if (is_steam(w)) {
        uint32_t running_id = 0;
        // A value that can't be read counts as 0, which matches no game.
        if (!reg_get_dword(REG_ROOT_HKCU, STEAM_KEY, "RunningAppID", &running_id)) running_id = 0;
        // 0 is Steam's "nothing runs": an id that didn't read as a number must not match it.
        return w->steam_app_id > 0 && running_id == (uint32_t)w->steam_app_id ? WATCH_RUN_YES : WATCH_RUN_NO;
    }
    if (w->job.handle) {
        int total = 0;
        int active = job_process_counts(w->job, &total, nullptr);
        if (active > 0) return WATCH_RUN_YES;
        // A negative active count, or a total of 0, is not taken as an end: the answer is
        // WATCH_RUN_NO, and a game not yet seen goes on being waited for.
        return active == 0 && total > 0 ? WATCH_RUN_ENDED : WATCH_RUN_NO;
    }
    if (process_running(w->process, nullptr)) return WATCH_RUN_YES;
    return process_wait(w->process, 0, nullptr) ? WATCH_RUN_ENDED : WATCH_RUN_NO;
}

static bool facts_of_game(const WindowFacts* f) {
    if (!g_watch.active || !f->process_id || f->process_id == current_process_id()) return false;
    // With a job, a window of any process in it counts, so a game started by its launcher is found
    // too. Without one, only the process that was started counts.
    if (g_watch.job.handle) {
        bool in_job = false;
        return process_id_in_job(f->process_id, g_watch.job, &in_job, nullptr) && in_job;
    }
    uint32_t pid = process_id_of(g_watch.process, nullptr);
    return pid != 0 && f->process_id == pid;
}

// ---- the watch of this process ----------------------------------------------------------------

// A Steam app id: decimal digits that fit in 31 bits, else 0 (never matches a running game).
static int32_t steam_app_id_of(const char* id) {
    int64_t v = 0;
    if (!id[0]) return 0;
    for (const char* p = id; *p; p++) {
        if (*p < '0' || *p > '9') return 0;
        v = v * 10 + (*p - '0');
        // Tested after each digit, so v can't overflow however long the id is. "2147483647" is
        // kept, "2147483648" gives 0.
        if (v > INT32_MAX) return 0;
    }
    return (int32_t)v;
}

void watch_clear() {
    // Both handles are closed before the memset, which would otherwise lose them unclosed.
    process_close(&g_watch.process);
    job_close(&g_watch.job);
    memset(&g_watch, 0, sizeof g_watch);
}

void watch_start(const char* store, const char* id, bool step_aside) {
    watch_clear();
    if (strcmp(store, "Steam") == 0) {
        // An id that gives 0 is still watched, but os_running never matches it, so it ends in
        // WATCH_NOT_SEEN.
        g_watch.steam_app_id = steam_app_id_of(id);
    } else if (!take_pending(&g_watch.process, &g_watch.job)) {
        return;
    }
    g_watch.active = true;
    g_watch.step_aside = step_aside;
    snprintf(g_watch.store, sizeof g_watch.store, "%s", store);
    snprintf(g_watch.id, sizeof g_watch.id, "%s", id);
    // The cleared record holds 0, which could be a real loop time. -1 tells watch_advance to take
    // its next turn as the start.
    g_watch.started = -1;
}

const GameWatch* watch_current() { return &g_watch; }

bool watch_waiting() { return g_watch.active && !g_watch.seen_running; }

bool window_of_game(Window window) {
    WindowFacts f;
    return window_facts(window, &f, nullptr) && facts_of_game(&f);
}

struct WindowSearch {
    Window found;
};

// Returns true for a window it passes over and false once it has stored one.
static bool find_game_window(Window window, const WindowFacts* facts, void* context) {
    if (!game_window_candidate(facts) || !facts_of_game(facts)) return true;
    ((WindowSearch*)context)->found = window;
    return false;
}

void bring_game_forward(Window own, double now) {
    if (!bring_forward_due(&g_watch, now)) return;
    // Noted before looking, so a try that finds nothing also waits a quarter second before the
    // next.
    g_watch.last_front_try = now;
    Window front = window_foreground();
    WindowFacts facts;
    bool of_game = front.handle && front.handle != own.handle && window_facts(front, &facts, nullptr) &&
                   facts_of_game(&facts);
    // The game's console in front is not its window: keep looking for the real one behind it.
    if (of_game && game_window_candidate(&facts)) {
        g_watch.game_window = front;
        g_watch.last_front_try = WATCH_FRONT_DONE;
        return;
    }
    // Goes on only when Sofabay's window or an unsuitable window of the game is in front. If
    // another program is in front, the focus is left alone and a later try looks again.
    if (!front.handle || (front.handle != own.handle && !of_game)) return;
    WindowSearch search = {{nullptr}};
    window_list(find_game_window, &search, nullptr);
    if (!search.found.handle) return;
    window_give_foreground(search.found, nullptr);
    g_watch.last_front_try = WATCH_FRONT_DONE;
    g_watch.game_window = search.found;
    log_line("brought the game's window in front (after %.1f s)", now - g_watch.started);
}

void watch_step(Model* model, LaunchState* launch, Window own, double now, char* notice, size_t width) {
    if (notice && width) notice[0] = 0;
    if (launch->watch.wanted) {
        // Dropped before starting, so one request starts one watch.
        launch->watch.wanted = false;
        watch_start(launch->watch.store, launch->watch.id, launch->watch.step_aside);
    }
    WatchProbe probe = g_plugs.probe ? g_plugs.probe : os_running;
    WatchEvent e = watch_advance(&g_watch, now, g_plugs.give_up_after, probe, g_plugs.probe_context);
    if (e.kind == WATCH_NOTHING) return;

    // watch_clear zeroes the record, yet the closing text and record_session still need these two,
    // so they work from copies.
    char store[sizeof g_watch.store], id[sizeof g_watch.id];
    memcpy(store, g_watch.store, sizeof store);
    memcpy(id, g_watch.id, sizeof id);
    switch (e.kind) {
        case WATCH_PLAYING:
            log_line("playing %s %s", store, id);
            break;
        case WATCH_NOT_SEEN:
            log_line("not seen running: %s %s", store, id);
            watch_clear();
            break;
        case WATCH_STEP_ASIDE:
            window_hide(own);
            break;
        case WATCH_HANDED_OFF:
            log_line("handed off: %s %s after %d s", store, id, e.seconds);
            watch_clear();
            if (g_plugs.closed_text && notice && width) g_plugs.closed_text(model, store, id, notice, width);
            break;
        case WATCH_ENDED: {
            log_line("ended %s %s after %d s", store, id, e.seconds);
            // Read before watch_clear, which resets hidden.
            if (g_watch.hidden) {
                window_show_again(own);
                window_take_foreground(own, nullptr);
            }
            watch_clear();
            record_session(model, launch, store, id, e.seconds);
            break;
        }
        default:
            break;
    }
}

// ---- plug-in points ---------------------------------------------------------------------------

void watch_set_give_up(double seconds) { g_plugs.give_up_after = seconds > 0 ? seconds : WATCH_GIVE_UP_AFTER; }

// A null probe is stored as it is; watch_step picks os_running in its place at each turn.
void watch_set_probe(WatchProbe probe, void* context) {
    g_plugs.probe = probe;
    g_plugs.probe_context = context;
}

void watch_set_closed_right_away(ClosedRightAwayText text) { g_plugs.closed_text = text; }
