// The loop of frames and its pacing, the window's handler, the pointer's show and hide, the clock
// text and the frame statistics in the log. Input is input/'s, the frame's content the screens'.
#include "core/loop.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/app.h"
#include "core/log.h"
#include "draw/font.h"
#include "draw/renderer.h"
#include "library/scan.h"
#include "play/watch.h"
#include "screens/home.h"
#include "screens/notices.h"

// Each turn of run_loop pumps messages, gathers input, follows the launched game, decides between
// a normal, a rest and a slow turn, then draws, swaps and paces. Everything kept between turns is
// in LoopState, which loop_prepare makes and loop_window_event changes from inside the pump. Only
// intervals between two normal turns reach the statistics, and those same intervals decide whether
// the loop has to hold the frame rate itself. Loop times are seconds since origin, so the negative
// start values mean "long ago".
static const double REST_FRAME_GAP = 0.030333;  // about 33 frames a second at rest
static const double SUMMARY_EVERY = 120.0;
static const double POINTER_SHOWN_FOR = 4.0;
static const int LATE_LINES_PER_SUMMARY = 12;
static const int FAST_FRAMES_TO_HOLD = 30;  // more than this many in a row
static const int PADS_WAIT_MS = 2000;
static const size_t PADS_STACK = 1 << 20;

// ---- pure parts --------------------------------------------------------------------------------

void clock_text(int hour, int minute, char* out, size_t width) {
    // Hours 0 and 12 both show as 12: 0:05 gives "12:05 AM", 13:05 gives "1:05 PM".
    int dial = hour % 12 == 0 ? 12 : hour % 12;
    snprintf(out, width, "%d:%02d %s", dial, minute, hour < 12 ? "AM" : "PM");
}

int sane_refresh_rate(int hz) { return hz < 24 || hz > 1000 ? 60 : hz; }

bool loop_turn_is_slow(bool active, bool watch_waiting, bool visible, bool covered) {
    // A launched game still waiting to be seen keeps the full pace only while the window is
    // visible and uncovered.
    return !active && (!watch_waiting || !visible || covered);
}

// late_logged is cleared too, so each summary period gets its own 12 late lines.
void loop_reset_counters(LoopState* loop) { memset(&loop->counters, 0, sizeof loop->counters); }

void loop_count_frame(LoopState* loop, double frame_time, double frame_start) {
    LoopCounters* c = &loop->counters;
    double period = 1.0 / loop->refresh_rate;
    c->total += frame_time;
    if (frame_time > c->worst) c->worst = frame_time;
    c->frames++;
    // At 60 Hz the period is 16.7 ms: a frame over 25 ms is late, and one under 12.5 ms counts as
    // fast below.
    if (frame_time > 1.5 * period) {
        c->late++;
        if (c->late_logged < LATE_LINES_PER_SUMMARY) {
            c->late_logged++;
            // These are still the timings of the frame that began at frame_start, because run_loop
            // stores the new ones only after this call.
            const FrameTimings* t = &loop->timings;
            log_line("late frame at %.2f s: %.1f ms (input %.1f, the launcher's own work %.1f, of it sent to "
                     "OpenGL %.1f with pictures %.1f; the swap %.1f)",
                     frame_start, frame_time * 1000, t->input * 1000, t->work * 1000, t->opengl * 1000,
                     t->pictures * 1000, t->swap * 1000);
        }
    }
    if (!loop->held_here && frame_time < 0.75 * period) {
        loop->fast_frames++;
        // The 31st fast frame in a row turns holding on; a single slower one starts the run again.
        // Holding then stays on until the display changes.
        if (loop->fast_frames > FAST_FRAMES_TO_HOLD) {
            log_line("the driver isn't holding frames to the screen: held here, %d a second", loop->refresh_rate);
            loop->held_here = true;
        }
    } else {
        loop->fast_frames = 0;
    }
}

bool loop_summary_text(const LoopState* loop, const char* label, char* out, size_t width) {
    const LoopCounters* c = &loop->counters;
    // Also keeps the average below from dividing by zero.
    if (c->frames < 1) return false;
    snprintf(out, width,
             "frames (%s): %ld at %.2f ms on average (%d Hz is %.2f), worst %.1f ms, %ld late; %ld more drawn at rest",
             label, c->frames, c->total / c->frames * 1000, loop->refresh_rate, 1000.0 / loop->refresh_rate,
             c->worst * 1000, c->late, c->rest);
    return true;
}

// ---- state and the window's handler ------------------------------------------------------------

void loop_prepare(AppState* app) {
    if (app->loop) return;
    // The parentheses zero every field not set below, among them logged_rate, the counters and the
    // started flags.
    LoopState* loop = new LoopState();
    loop->running = true;
    // Set from the start so that the first turn to get that far reads the real refresh rate in
    // place of the 60 below.
    loop->display_changed.store(true);
    loop->refresh_rate = 60;
    loop->first_frame = true;
    // Far enough back that a first turn at rest is drawn at once, without waiting out
    // REST_FRAME_GAP.
    loop->last_frame_start = -9;
    loop->last_pointer_use = -99;
    loop->cursor_shown = true;  // the window starts with its arrow
    loop->timer = pace_timer_create();
    // Messages can arrive before the first frame has set the letterbox, and the handler passes
    // this viewport on with them.
    loop->viewport.scale = 1.0f;
    input_init(&loop->input, NULL);
    loop->input.pads_ready = &loop->pads_ready;
    app->loop = loop;
}

void loop_window_event(const WindowEvent* e, void* context) {
    AppState* app = (AppState*)context;
    LoopState* loop = app ? app->loop : NULL;
    if (!loop) return;  // messages of the window's creation, before the loop exists
    switch (e->kind) {
        case WINDOW_CLOSE:
            loop->running = false;
            return;
        case WINDOW_ACTIVATE_APP:
            // Activation also goes on to the input below, while closing and display changes end
            // here.
            loop->active = e->value != 0;
            break;
        case WINDOW_DISPLAY_CHANGE:
            loop->display_changed.store(true);
            return;
        default:
            break;
    }
    input_window_event(&loop->input, e, &loop->viewport);
}

void loop_log_summary(AppState* app, const char* label) {
    if (!app->loop) return;
    char line[300];
    if (loop_summary_text(app->loop, label, line, sizeof line)) log_text(line);
}

// ---- the loop ----------------------------------------------------------------------------------

// XInput's first call searches the devices; the first HID search loads its DLLs.
static void prepare_pads(void* argument) {
    LoopState* loop = (LoopState*)argument;
    xinput_prepare(nullptr);
    hid_prepare(nullptr);
    // Stored last and with release order, so that a thread acquiring true also sees what both
    // preparations set up.
    loop->pads_ready.store(true, std::memory_order_release);
}

static void start_pads(LoopState* loop) {
    // Set before the result is known: a thread that fails to start isn't tried again on the next
    // turn.
    loop->pads_started = true;
    uint32_t error = 0;
    loop->pads = thread_start(prepare_pads, loop, PADS_STACK, &error);
    if (!loop->pads.handle) loop->pads_ready.store(true);  // asked on this thread, as they load
}

static double loop_seconds(const LoopState* loop, int64_t counter) {
    return (double)(counter - loop->origin) / (double)hires_frequency();
}

static double ms_between(int64_t from, int64_t to) {
    return (double)(to - from) * 1000.0 / (double)hires_frequency();
}

static bool pointer_used(const InputFrame* f) { return f->pointer_moved || f->click || f->right_click || f->wheel; }

static bool buttons_used(const InputFrame* f) {
    return f->up || f->down || f->left || f->right || f->confirm || f->back || f->button_y || f->menu ||
           f->button_x || f->page_left || f->page_right || f->view || f->typed[0];
}

// Waits until target on the high-resolution timer (to 0.6 ms before it) or Sleep, then spins.
static void wait_until(LoopState* loop, double target) {
    double r = target - loop_seconds(loop, hires_counter());
    // With 5 ms left the timer waits 4.4 and the spin below takes the rest, which covers a timer
    // that wakes slightly late.
    if (loop->timer.handle && r > 0.0012) {
        pace_timer_wait(loop->timer, r - 0.0006);
    } else if (!loop->timer.handle && r > 0.003) {
        // Sleep is coarser, so more is left to the spin: 10 ms left sleeps 8.
        sleep_ms((int)(r * 1000) - 2);
    }
    while (loop_seconds(loop, hires_counter()) < target) cpu_pause();
}

int run_loop(AppState* app) {
    loop_prepare(app);
    LoopState* loop = app->loop;
    Renderer* r = app->renderer;
    const double bench = app->options.bench_seconds;
    loop->origin = hires_counter();
    char give_up[32];
    // Bench runs may prove the "never seen running" path without waiting three minutes.
    if (app->options.bench && env_get("SOFA_WATCH_GIVE_UP", give_up, sizeof give_up) > 0 && atof(give_up) > 0) {
        watch_set_give_up(atof(give_up));
        log_line("bench: a game not seen running is given up after %.1f s", atof(give_up));
    }

    while (true) {
        double turn_start = loop_seconds(loop, hires_counter());
        // Read before the pump, so an activation message handled in this turn has the last word. A
        // timed bench counts as active without being in front.
        loop->active = bench > 0 || window_is_foreground(app->window);
        window_pump();
        // Checked right after the pump, so a close message ends the loop without another frame. A
        // quit asked for by the screens is also noticed here, one turn later.
        if (!loop->running) break;
        int64_t after_pump = hires_counter();
        double t = loop_seconds(loop, after_pump);
        if (bench > 0 && t > bench) break;
        // The stores are read once the cached library is on screen (or after a second without a
        // frame, when the window starts hidden), so that reading them can't delay the first frame.
        if (!loop->first_scan_started && (!loop->first_frame || t > 1.0)) {
            loop->first_scan_started = true;
            if (app->library.games) start_scan(app);
        }
        if (!loop->pads_started && (!loop->first_frame || t > 1.0)) start_pads(loop);

        // The exchange takes the request and clears it in one step, so a change arriving during
        // the rate query is kept for the next turn.
        if (loop->display_changed.exchange(false)) {
            int rate = sane_refresh_rate(window_refresh_rate(app->window));
            if (rate != loop->logged_rate || loop->first_frame) log_line("screen: %d Hz", rate);
            loop->logged_rate = rate;
            loop->refresh_rate = rate;
            // A new display may be held by the driver after all, so the run of fast frames has to
            // prove otherwise again.
            loop->held_here = false;
            loop->fast_frames = 0;
        }

        InputFrame input;
        input_frame(&loop->input, t, loop->active, app->options.press, app->options.press_count, &input);
        bring_game_forward(app->window, t);
        char closed_notice[200];
        watch_step(app, &app->launch, app->window, t, closed_notice, sizeof closed_notice);
        if (closed_notice[0]) show_notice(app, closed_notice, t);
        const bool waiting = watch_waiting();

        bool visible = window_is_visible(app->window);
        TurnKind kind = TURN_NORMAL;
        // The covering window is looked up only while a game is waited for; without one, an
        // inactive turn is slow whatever covers it.
        if (!loop->active && loop_turn_is_slow(false, waiting, visible,
                                               waiting && window_covered_by_full_screen(app->window))) {
            kind = TURN_SLOW;
        } else if (at_rest(app, t) && input_frame_empty(&input)) {
            // Too soon for another rest frame: the short sleep keeps input answered within a few
            // milliseconds while the picture is redrawn only about every 30 ms.
            if (t - loop->last_frame_start < REST_FRAME_GAP) {
                sleep_ms(4);
                continue;
            }
            kind = TURN_REST;
        }
        // A hidden window still gets messages, input and the watch step each turn, but nothing is
        // drawn or counted.
        if (!visible) {
            sleep_ms(250);
            continue;
        }

        // Draw.
        double dt = t - loop->last_drawn;
        // After a long sleep or a hidden spell, animations go on by at most a tenth of a second
        // instead of jumping.
        if (dt > 0.1) dt = 0.1;
        loop->last_drawn = t;
        int width = 0, height = 0;
        window_client_size(app->window, &width, &height);
        LocalTime now = local_time();
        char clock[16];
        clock_text(now.hour, now.minute, clock, sizeof clock);

        int64_t draw_start = hires_counter();
        begin_frame(r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
        Viewport view = letterbox(width, height);
        set_viewport(r, view);
        // Kept for loop_window_event, so pointer messages in the next pump are passed on with the
        // letterbox last drawn.
        loop->viewport.x = (float)view.x;
        loop->viewport.y = (float)view.y;
        loop->viewport.scale = view.scale;

        if (pointer_used(&input)) loop->last_pointer_use = t;
        // Comes after the pointer's line, so buttons win when both are used in one frame: -99 puts
        // the last use out of the four seconds and hides the pointer at once.
        if (buttons_used(&input)) loop->last_pointer_use = -99;
        bool show = t - loop->last_pointer_use < POINTER_SHOWN_FOR;
        // The window is told only when the state changes, not on every frame.
        if (show != loop->cursor_shown) {
            loop->cursor_shown = show;
            window_set_cursor_shown(app->window, show);
        }

        set_display_scale(view.scale);
        update_frame(app, t, dt, &input, (double)wall_seconds(), clock);
        end_frame(r);
        if (home_quit_requested(app)) loop->running = false;
        int64_t swap_start = hires_counter();
        gl_swap(r->context);
        int64_t swap_end = hires_counter();

        if (loop->first_frame) {
            // Cleared only after the swap: from the next turn on, the store scan and the pads'
            // thread may start.
            loop->first_frame = false;
            const StartMarks* m = &app->started;
            log_line("first frame %.0f ms after starting (the window and OpenGL %.0f, the fonts and the library %.0f)",
                     ms_between(m->start, swap_end), ms_between(m->start, m->gl_ready),
                     ms_between(m->gl_ready, m->library_ready));
        }
        FrameStats stats = frame_stats(r);
        FrameTimings timings;
        // Covers everything from the end of the pump to the start of drawing, the watch step and
        // any scan start included, not the input alone.
        timings.input = (double)(draw_start - after_pump) / (double)hires_frequency();
        timings.work = (double)(swap_start - draw_start) / (double)hires_frequency();
        timings.opengl = stats.flush_seconds;
        timings.pictures = stats.upload_seconds;
        timings.swap = (double)(swap_end - swap_start) / (double)hires_frequency();

        // Statistics and pacing.
        if (kind == TURN_SLOW) {
            // Slept after drawing, so a slow turn shows about two frames a second.
            sleep_ms(450);
        } else if (kind == TURN_REST) {
            loop->counters.rest++;
        } else {
            // Both ends of the interval must be normal turns; otherwise the sleep of a slow or
            // rest turn would count as a late frame.
            if (loop->previous_normal) loop_count_frame(loop, t - loop->last_frame_start, loop->last_frame_start);
            // Measured from the turn's start, before the pump, so the time spent on messages is
            // part of the period and not added to it.
            if (loop->held_here) wait_until(loop, turn_start + 1.0 / loop->refresh_rate);
        }
        loop->last_frame_start = t;
        loop->previous_normal = kind == TURN_NORMAL;
        loop->timings = timings;

        if (t - loop->last_summary > SUMMARY_EVERY) {
            loop_log_summary(app, "two minutes");
            loop_reset_counters(loop);
            loop->last_summary = t;
        }
    }
    // A device search that hangs delays the exit by two seconds at most. The detached thread may
    // still set pads_ready later, so the LoopState must not be freed here.
    if (loop->pads.handle && !thread_join_for(&loop->pads, PADS_WAIT_MS)) thread_detach(&loop->pads);
    return 0;
}
