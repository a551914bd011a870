// The notice, the dim layer with its drifting clock, and the "Surprise me" roll: the three
// behaviours over every screen, run by the frame. Their state is in HomeState; the pill's look
// is in widgets.cpp and theme.h.
#include "screens/notices.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "core/sound.h"
#include "draw/font.h"
#include "draw/renderer.h"
#include "screens/frame.h"
#include "screens/home_nav.h"
#include "screens/theme.h"
#include "draw/shapes.h"
#include "screens/widgets.h"

static const double NOTICE_SLIDE_IN = 0.25;
static const double NOTICE_FADE_OUT = 0.4;
static const float NOTICE_WIDTH = 640.0f;

// ---- notices ---------------------------------------------------------------------------------------

void show_notice(FrameState* app, const char* text, double now) {
    // The text is copied, so the caller may clear its own buffer right after, as
    // notices_take_pending does. There is no queue: a new notice replaces the one showing and
    // restarts its time.
    if (app->options.bench) log_line("notice: %s", text);  // what the user was told, for bench runs
    char* out = app->home.notice_text;
    size_t n = strlen(text);
    if (n > sizeof app->home.notice_text - 1) {
        // When the first byte left out is in the middle of a UTF-8 character, the cut moves back
        // to that character's first byte and drops it whole.
        n = sizeof app->home.notice_text - 1;
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;  // no character cut in two
    }
    memcpy(out, text, n);
    out[n] = 0;
    app->home.notice_at = now;
}

void notices_take_pending(FrameState* app, double now) {
    HomeState* h = &app->home;
    // A saved file left alone: told once, after the notice of the change itself has had its time.
    bool unsaved = app->marks.save_refused || app->play_times.save_refused || app->settings.save_refused;
    // told_unsaved is set once the message is given, so a save that stays refused doesn't repeat
    // it every frame.
    if (unsaved && !h->told_unsaved && now - h->notice_at >= NOTICE_SECONDS) {
        show_notice(app, "Your changes can't be saved: a file of Sofabay's is in use", now);
        h->told_unsaved = true;
    }
    if (!app->scan.pending_notice[0]) return;
    show_notice(app, app->scan.pending_notice, now);
    // Emptying the text marks it as taken; otherwise the notice would restart on every call.
    app->scan.pending_notice[0] = 0;
}

bool notice_active(const FrameState* app, double now) {
    return app->home.notice_text[0] && now - app->home.notice_at < NOTICE_BOTTOM_SECONDS;
}

float notice_top_alpha(double age, float* slide) {
    *slide = 0;
    // An age below 0 or past the end hides the notice, with the slide already set to 0 for the
    // caller.
    if (age < 0 || age >= NOTICE_SECONDS) return 0.0f;
    float in = ease_out_cubic(age / NOTICE_SLIDE_IN);
    *slide = 12.0f * (1.0f - in);
    // Above 1 until the last 0.4 s, so the smaller of the two picks the fade in first and the fade
    // out at the end: with 0.1 s left it is 0.25.
    float out = (float)((NOTICE_SECONDS - age) / NOTICE_FADE_OUT);
    return in < out ? in : out;
}

void notices_draw(FrameState* app, double now) {
    HomeState* h = &app->home;
    // Behind the Escape pill it waits its turn, and shows for what is left of its time.
    if (!h->notice_text[0] || escape_pill_alpha(h->escape_at, now) > 0) return;
    float slide = 0;
    float a = notice_top_alpha(now - h->notice_at, &slide);
    if (a <= 0) return;
    Renderer* r = app->renderer;
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    char text[220];
    fit_text(semi, PILL_TEXT_SIZE, h->notice_text, NOTICE_WIDTH, text, sizeof text);
    // Measured after fitting, so the pill wraps the shortened text.
    float w = measure_text(semi, PILL_TEXT_SIZE, text) + 2 * PILL_PAD;
    // The slide is subtracted, so the pill drops into place from 12 px higher.
    float x = CANVAS_W / 2 - w / 2, y = PILL_Y - slide;
    set_opacity(r, a);
    draw_panel(r, x, y, w, PILL_H, PILL_H / 2, COLOUR_PILL, COLOUR_PILL_EDGE);
    draw_text(semi, PILL_TEXT_SIZE, x + PILL_PAD, y + 11, COLOUR_STRONG, text);
    set_opacity(r, 1);
}

void notices_draw_bottom(FrameState* app, double now) {
    HomeState* h = &app->home;
    double age = now - h->notice_at;
    if (!h->notice_text[0] || age < 0 || age >= NOTICE_BOTTOM_SECONDS) return;
    // There is no fade in here: the value starts above 1 and is capped, then falls over the last
    // 0.4 s.
    float a = (float)((NOTICE_BOTTOM_SECONDS - age) / NOTICE_FADE_OUT);
    if (a > 1) a = 1;
    Renderer* r = app->renderer;
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    char text[220];
    fit_text(semi, 22, h->notice_text, 1500, text, sizeof text);
    float w = measure_text(semi, 22, text) + 48;
    float x = CANVAS_W / 2 - w / 2, y = 920 - 25;
    set_opacity(r, a);
    draw_panel(r, x, y, w, 50, 25, 0xff221814u, COLOUR_PILL_EDGE);
    draw_text(semi, 22, x + 24, y + 12, COLOUR_STRONG, text);
    set_opacity(r, 1);
}

// ---- dimming ---------------------------------------------------------------------------------------

double dim_after_seconds(const char* text) {
    // No text at all means five minutes, while text that isn't a usable number ends as 0, which
    // dims almost at once; "120" gives 120.
    if (!text) return 300.0;
    double v = strtod(text, nullptr);  // 0 when the text does not start with a number
    // Written as a negated test because NaN fails every comparison and would slip through v < 0.
    if (!(v >= 0) || v > 1e9) v = 0;   // NaN and negatives dim at once; no overflow to infinity
    return v;
}

bool dim_wanted(bool setting_on, double since_input, double dim_after, bool launching, bool scanning) {
    return setting_on && since_input > dim_after && !launching && !scanning;
}

float dim_step(float level, bool wanted, double dt) {
    float target = wanted ? 1.0f : 0.0f;
    // Darkening is slow and waking is fast: the rate is 0.7 toward dark and 9 back.
    float k = ease_factor(wanted ? 0.7f : 9.0f, dt);
    float next = level + (target - level) * k;
    // Easing only approaches zero, so the tail is cut off to let the level really reach it.
    if (!wanted && next < 0.001f) next = 0;
    return next;
}

// The text's centre swings between 400 and 1520 across, and y between 200 and 800. One swing takes
// about 571 s and the other about 370 s, so the path keeps changing and the clock doesn't rest on
// the same pixels.
void idle_clock_place(double t, float w, float* x, float* y) {
    *x = (float)(960.0 + 560.0 * sin(0.011 * t)) - w / 2;
    *y = (float)(500.0 + 300.0 * sin(0.017 * t + 1.3));
}

void dim_draw(FrameState* app, const FrameClock* clock) {
    float level = app->home.dim_level;
    if (level <= 0.004f) return;
    Renderer* r = app->renderer;
    // Even at full level the black is 0.92 opaque, so the screen behind stays faintly visible.
    set_opacity(r, 0.92f * level);
    fill_rect(r, 0, 0, CANVAS_W, CANVAS_H, 0xff000000u);
    const char* text = clock->clock_text ? clock->clock_text : "";
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    float x, y;
    idle_clock_place(clock->now, measure_text(semi, 72, text), &x, &y);
    set_opacity(r, 0.5f * level);
    draw_text(semi, 72, x, y, COLOUR_STRONG, text);
    set_opacity(r, 1);
}

// ---- the "Surprise me" roll ------------------------------------------------------------------------

void start_roll(FrameState* app, int total, int step, double first_at) {
    HomeState* h = &app->home;
    // Both begin equal so that roll_next_wait measures progress from 0. Starting during a roll
    // replaces it.
    h->roll_remaining = h->roll_total = total;
    h->roll_step = step;
    h->roll_next_at = first_at;
}

bool roll_running(const FrameState* app) { return app->home.roll_remaining > 0; }

// The focus stays on whichever game the roll had reached.
void stop_roll(FrameState* app) { app->home.roll_remaining = 0; }

// The wait grows with the cube of the progress: of 16 steps, 0.05 s near the start, 0.08 s with 8
// left and 0.29 s at 0 left, so the roll spins fast and slows sharply at the end.
double roll_next_wait(int remaining, int total) {
    double x = 1.0 - (double)remaining / (double)(total > 0 ? total : 1);
    return 0.05 + 0.24 * x * x * x;
}

void roll_update(FrameState* app, double now) {
    HomeState* h = &app->home;
    if (h->roll_remaining <= 0) return;
    ShelfState* s = &app->shelves;
    // The shelves may have changed since the roll began, so the index is checked before it is
    // used, and the roll is dropped if it no longer fits.
    if (s->shelf_count <= 0 || s->current_shelf < 0 || s->current_shelf >= s->shelf_count) {
        h->roll_remaining = 0;
        return;
    }
    h->last_activity_at = now;  // no rest while it spins
    // One call makes at most one step, and the next time counts from now, so a slow frame delays
    // the roll instead of making it skip.
    if (now < h->roll_next_at) return;
    Shelf* shelf = &s->shelves[s->current_shelf];
    int f = shelf->focus + h->roll_step;
    if (f < 0) f = 0;
    if (f > shelf->item_count - 1) f = shelf->item_count - 1;
    // At the end of the shelf the focus can't move, but the step still counts below, so the roll
    // comes to an end.
    if (f != shelf->focus) {
        HomeMotion* m = &h->motion;
        // Keeps the times of the last three moves, oldest first; the badge test below compares now
        // with the move two before this one.
        m->move_times[0] = m->move_times[1];
        m->move_times[1] = m->move_times[2];
        m->move_times[2] = now;
        m->move_at = now;
        m->move_direction = h->roll_step;
        shelf->focus = f;
        s->last_focus_move = now;
        // The letter badge shows while the roll runs fast.
        if (h->roll_remaining - 1 > 4 || now - m->move_times[0] < FAST_SCROLL_WINDOW) m->fast_scroll_at = now;
    }
    // Counted down before the wait and the sound are chosen, so the last step sees 0 and plays the
    // select sound.
    h->roll_remaining--;
    h->roll_next_at = now + roll_next_wait(h->roll_remaining, h->roll_total);
    play_sound_if_on(app->settings.sounds, h->roll_remaining == 0 ? SOUND_SELECT : SOUND_MOVE);
    if (h->roll_remaining == 0 && app->options.bench) log_line("surprise: landed on %d", f);
}
