// The notice line over every screen: what it says, how long it shows, its fade, and the pill it is
// drawn in (widgets.cpp). The screens and the frame call show_notice; nothing else draws it.
#include "screens/notices.h"

#include <stdio.h>

#include "core/log.h"
#include "draw/font.h"
#include "screens/frame.h"
#include "screens/home_nav.h"
#include "screens/widgets.h"

static const double NOTICE_SECONDS = 3.5;
static const double NOTICE_FADE_IN = 0.2;
static const double NOTICE_FADE_OUT = 0.3;
static const float NOTICE_WIDTH = 640.0f;

void show_notice(FrameState* app, const char* text, double now) {
    if (app->options.bench) log_line("notice: %s", text);  // what the user was told, for bench runs
    snprintf(app->home.notice_text, sizeof app->home.notice_text, "%s", text);
    app->home.notice_at = now;
}

void notices_take_pending(FrameState* app, double now) {
    HomeState* h = &app->home;
    // A saved file left alone: told once, after the notice of the change itself has had its time.
    bool unsaved = app->marks.save_refused || app->play_times.save_refused || app->settings.save_refused;
    if (unsaved && !h->told_unsaved && now - h->notice_at >= NOTICE_SECONDS) {
        show_notice(app, "Your changes can't be saved: a file of Sofabay's is in use", now);
        h->told_unsaved = true;
    }
    if (!app->scan.pending_notice[0]) return;
    show_notice(app, app->scan.pending_notice, now);
    app->scan.pending_notice[0] = 0;
}

bool notice_active(const FrameState* app, double now) {
    return app->home.notice_text[0] && now - app->home.notice_at < 4.0;
}

void notices_draw(FrameState* app, double now) {
    HomeState* h = &app->home;
    if (!h->notice_text[0] || now - h->notice_at >= NOTICE_SECONDS || escape_pill_alpha(h->escape_at, now) > 0) return;
    char text[220];
    fit_text(screen_font(app, FONT_SEMIBOLD), PILL_TEXT_SIZE, h->notice_text, NOTICE_WIDTH, text, sizeof text);
    double age = now - h->notice_at;
    float a = age < NOTICE_FADE_IN                     ? (float)(age / NOTICE_FADE_IN)
              : age > NOTICE_SECONDS - NOTICE_FADE_OUT ? (float)((NOTICE_SECONDS - age) / NOTICE_FADE_OUT)
                                                       : 1.0f;
    draw_pill(app, text, a);
}
