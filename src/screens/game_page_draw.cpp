// The game page's drawing (title, facts grid, About with its paging, screenshots, the Play button,
// hints) and the launch message over every screen. The rules and texts are game_page.cpp's.
#include "screens/game_page.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "draw/font.h"
#include "draw/pictures.h"
#include "draw/renderer.h"
#include "draw/shapes.h"
#include "library/game.h"
#include "screens/frame.h"
#include "screens/game_texts.h"
#include "screens/home.h"
#include "screens/theme.h"
#include "screens/widgets.h"

// Paints the page from back to front: background, backdrop, left column, right column, then the
// hints. The facts are drawn before the About text because their number decides where it starts.
// Pictures are asked for by path on each frame and fade in by the time since they loaded, with
// something plain in their place until then. Opacity and transform are renderer state, so a helper
// that changes them puts them back for the next one. The launch message is drawn separately, from
// app->launch, and borrows only the page's fetched cover.
static const float PAGE_RIGHT_X = 920.0f;
static const float SHOT_Y = 90.0f, SHOT_W = 904.0f, SHOT_H = 508.0f;
// The height is 214 x 9 / 16. Four thumbnails at this step span 3 x 230 + 214 = 904, the width of
// the large screenshot.
static const float THUMB_Y = 620.0f, THUMB_W = 214.0f, THUMB_H = 120.375f, THUMB_STEP = 230.0f;
static const float PLAY_Y = 784.375f, PLAY_W = 260.0f, PLAY_H = 64.0f;
static const float ABOUT_WIDTH = 760.0f;
static const float ABOUT_BOTTOM = 960.0f;

// The page's opacity: in over 0.25 s, out over 0.2 s.
static float page_opacity(const GamePageState* p, double now) {
    // opened_at is the start of whichever fade is running. Both are cubic: halfway in, at 0.125 s,
    // the page is at 0.875; halfway out, at 0.1 s, it is at 0.125.
    double t = now - p->opened_at;
    if (t < 0) t = 0;
    if (p->open) {
        double u = 1.0 - 4.0 * t;
        if (u < 0) u = 0;
        return (float)(1.0 - u * u * u);
    }
    if (t >= 0.2) return 0;
    double u = 1.0 - t / 0.2;
    return (float)(u * u * u);
}

bool game_page_covers(const FrameState* app, double now) {
    // 0.25 s is when the fade-in reaches 1; before that the screens below still show through.
    // Without a game the page paints nothing, so they have to draw then as well.
    return app->page.open && now - app->page.opened_at >= 0.25 && home_game_at(app, app->page.game);
}

// ---- pictures ----------------------------------------------------------------------------------------

static float clamp_unit(double v) { return v < 0 ? 0.0f : v > 1 ? 1.0f : (float)v; }

// A pool's picture for path and how far it has faded in (over `fade` seconds of its loading).
static const AtlasRegion* pool_picture(FrameState* app, int pool, const char* path, double now, double fade,
                                       float* shown) {
    *shown = 0;
    // With no picture the caller gets null and a fade of 0, which it can multiply by without a
    // test of its own.
    if (!app->pictures || !path || !path[0]) return nullptr;
    double secs = 0;
    const AtlasRegion* region = pool_get(&app->pictures->pools[pool], path, now, &secs);
    if (region) *shown = clamp_unit(secs / fade);
    return region;
}

// The game's own picture file when the library gave one, else the one the art cache fetched.
static const char* picture_file(const char* own, const char* fetched) { return own[0] ? own : fetched; }

// ---- the left column ------------------------------------------------------------------------------

static void draw_title(FrameState* app, const Game* g, const GameDetails* d, double now) {
    Renderer* r = app->renderer;
    FullPictureView logo = {};
    const char* logo_file = picture_file(g->logo_path, d->logo_file);
    // The name is drawn as text until the logo has been placed. The size tests also protect the
    // divisions by its width and height below.
    bool has_logo = app->pictures && logo_file[0] && full_picture(app->pictures, logo_file, true, now, &logo) &&
                    logo.state == FULL_PLACED && logo.region.width > 0 && logo.region.height > 0;
    if (has_logo) {
        // Fitted into 620 x 104 and centred in that band: the store line under it starts at 204.
        float lw = (float)logo.region.width, lh = (float)logo.region.height;
        // The smaller ratio wins, so both sides fit: a 1240 x 400 logo gets min(0.5, 0.26) = 0.26
        // and is drawn 322.4 x 104, starting at x = 244.8.
        float k = 620.0f / lw < 104.0f / lh ? 620.0f / lw : 104.0f / lh;
        // The page may be fading, so the logo's own fade is multiplied into the current opacity,
        // which is then restored.
        float base = effective_opacity(r);
        set_opacity(r, base * clamp_unit((now - logo.placed_at) / 0.3));
        draw_region(r, &logo.region, 96 + (620 - lw * k) / 2, 92 + (104 - lh * k) / 2, lw * k, lh * k);
        set_opacity(r, base);
    } else {
        Font* xbold = screen_font(app, FONT_EXTRABOLD);
        char name[FIT_TEXT_BUFFER];
        fit_text(xbold, 60, g->name, 760, name, sizeof name);
        draw_text(xbold, 60, 96, 120, COLOUR_STRONG, name);
    }

    // Under the title, where the game comes from and whether it is a favourite, known without details.
    char line[64];
    snprintf(line, sizeof line, "%s", store_label(g->store));
    for (char* c = line; *c; c++)
        if (*c >= 'a' && *c <= 'z') *c = (char)(*c - 'a' + 'A');
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    // The width of the drawn label is added to x, so the heart follows a store name of any length.
    float x = 96 + draw_text_spaced(semi, 17, 2.6f, 96, 204, COLOUR_ACCENT, line);
    int game = app->page.game;
    // The index can be -1 when the game has left the library, so it is checked before it reaches
    // the array.
    if (game >= 0 && game < MAX_GAMES && app->shelves.is_favourite[game]) {
        x += 22;
        draw_heart(app->renderer, x + 9, 215, 18, COLOUR_RED);
        draw_text_spaced(semi, 17, 2.6f, x + 28, 204, COLOUR_SOFT, "FAVOURITE");
    }
}

// The facts grid; returns the number of fields shown.
static int draw_facts(FrameState* app, const Game* g, const GameDetails* d, int64_t wall, double since_open) {
    Renderer* r = app->renderer;
    PageFact facts[PAGE_MAX_FACTS];
    int n = page_facts(g, d, wall, facts);
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    float base = effective_opacity(r);
    for (int i = 0; i < n; i++) {
        // Facts fill the grid two to a row, left then right: fact 5 lands in row 2, at x = 476 and
        // y = 408.
        int row = i / 2;
        // Each row starts 0.035 s after the one above and rises 18 pixels. On closing, since_open
        // counts from zero again, so the entrance is switched off or it would replay during the
        // fade-out.
        float in = app->page.open ? ease_out_cubic((since_open - 0.035 * row) / 0.3) : 1.0f;
        float x = i % 2 == 0 ? 96.0f : 476.0f;
        float y = 268.0f + 70.0f * (float)row + 18.0f * (1.0f - in);
        set_opacity(r, base * in);
        draw_text_spaced(semi, 15, 2.4f, x, y, COLOUR_MUTED, facts[i].label);
        char value[FIT_TEXT_BUFFER];
        // The columns are 380 apart, so cutting values at 350 keeps the left one clear of the
        // right.
        fit_text(semi, 23, facts[i].value, 350, value, sizeof value);
        draw_text(semi, 23, x, y + 24, COLOUR_STRONG, value);
    }
    set_opacity(r, base);
    return n;
}

static void draw_about(FrameState* app, const Game* g, const GameDetails* d, float y) {
    GamePageState* p = &app->page;
    Font* bold = screen_font(app, FONT_BOLD);
    Font* regular = screen_font(app, FONT_REGULAR);
    const char* text = d->description[0] ? d->description : d->summary;
    if (d->state == ART_FOUND && text[0]) {
        draw_text(bold, 24, 96, y, COLOUR_STRONG, "About");
        int fit = about_lines_fit(y);
        // This first pass only counts the lines; the second draws them. The scroll has to be held
        // in between, since its limit depends on the count.
        int lines = wrap_text(regular, 22, 33, text, 96, y + 46, ABOUT_WIDTH, 0, 0, COLOUR_SOFT, false);
        // Written back to the page, so presses past the end do not pile up and one press up moves
        // the text at once.
        p->scroll = about_hold_scroll(p->scroll, lines, fit);
        wrap_text(regular, 22, 33, text, 96, y + 46, ABOUT_WIDTH, p->scroll, fit, COLOUR_SOFT, true);
        if (lines > fit) {
            char counter[32];
            // The counter names the last line in view: scroll 5 with 10 lines fitting in 40 gives
            // "15 / 40".
            int last = p->scroll + fit < lines ? p->scroll + fit : lines;
            snprintf(counter, sizeof counter, "%d / %d", last, lines);
            draw_text_right(regular, 18, 96 + ABOUT_WIDTH, y + 5, COLOUR_MUTED, counter);
        }
        return;
    }
    // Without text, presses of down are discarded, so a description that arrives later starts at
    // its first line.
    p->scroll = 0;
    if (g->game_file[0]) {
        draw_text(bold, 24, 96, y, COLOUR_STRONG, "Its file");
        // Only the part after the last slash is shown, or the whole path when it has none.
        const char* slash = strrchr(g->game_file, '/');
        char name[FIT_TEXT_BUFFER];
        fit_text(regular, 22, slash ? slash + 1 : g->game_file, ABOUT_WIDTH, name, sizeof name);
        draw_text(regular, 22, 96, y + 46, COLOUR_SOFT, name);
        if (d->state == ART_FOUND && !d->cover_file[0])
            draw_text(regular, 22, 96, y + 79, COLOUR_MUTED, "No box art is kept under this file's name.");
        return;
    }
    draw_text(regular, 24, 96, y, COLOUR_MUTED, page_about_note(g, d, art_store_paused()));
}

// ---- the right column -----------------------------------------------------------------------------

// No screenshot to show: the empty box, with a word on why.
static void draw_shots_empty(FrameState* app, const GameDetails* d, float x) {
    Renderer* r = app->renderer;
    draw_shadow(r, x, SHOT_Y, SHOT_W, SHOT_H, 22, 36, 0xa0000000u);
    fill_round_rect(r, x, SHOT_Y, SHOT_W, SHOT_H, 16, 0xff140d0au);
    draw_panel(r, x, SHOT_Y, SHOT_W, SHOT_H, 16, 0x16ffffffu, 0x28ffffffu);
    const char* note = page_shots_note(d, art_store_paused());
    if (note) draw_text_centred(screen_font(app, FONT_REGULAR), 22, x + SHOT_W / 2, 332 - 11, COLOUR_MUTED, note);
}

static void draw_shots(FrameState* app, const GameDetails* d, float x, double now) {
    Renderer* r = app->renderer;
    GamePageState* p = &app->page;
    // The count is capped because it limits the indexes into shot_files below.
    int on_disk = d->shots_done < ART_MAX_SHOTS ? d->shots_done : ART_MAX_SHOTS;
    float base = effective_opacity(r);

    // The chosen screenshot fades in over 0.3 s over the one before it.
    float chosen_in = 0, previous_in = 0;
    // Both choices are checked against the count again, since the details are read anew on each
    // frame while the page is open.
    const AtlasRegion* chosen =
        p->shot >= 0 && p->shot < on_disk ? pool_picture(app, POOL_SCREENSHOT, d->shot_files[p->shot], now, 0.3, &chosen_in)
                                          : nullptr;
    const AtlasRegion* previous = p->previous_shot >= 0 && p->previous_shot < on_disk
                                      ? pool_picture(app, POOL_SCREENSHOT, d->shot_files[p->previous_shot], now, 0.3,
                                                     &previous_in)
                                      : nullptr;
    // Time since the choice changed, apart from the time since the picture loaded. Their product
    // drives the crossfade: a picture loaded long ago is at 1 x 0.5 = 0.5 after 0.15 s, and one
    // that loads late still fades in.
    float change_in = clamp_unit((now - p->shot_at) / 0.3);
    if (chosen || previous) {
        draw_shadow(r, x, SHOT_Y, SHOT_W, SHOT_H, 22, 36, 0xa0000000u);
        fill_round_rect(r, x, SHOT_Y, SHOT_W, SHOT_H, 16, 0xff140d0au);
        // The earlier screenshot goes underneath, and is left out once the chosen one covers it
        // completely.
        if (previous && (!chosen || chosen_in * change_in < 1.0f)) draw_region(r, previous, x, SHOT_Y, SHOT_W, SHOT_H);
        if (chosen) {
            set_opacity(r, base * (previous ? chosen_in * change_in : chosen_in));
            draw_region(r, chosen, x, SHOT_Y, SHOT_W, SHOT_H);
            set_opacity(r, base);
        }
        stroke_round_rect(r, x, SHOT_Y, SHOT_W, SHOT_H, 16, 1.5f, 0x28ffffffu);
    } else {
        draw_shots_empty(app, d, x);
    }
    if (!chosen && p->previous_shot >= 0 && change_in >= 1.0f) p->previous_shot = -1;

    for (int i = 0; i < on_disk; i++) {
        float tx = x + THUMB_STEP * (float)i;
        float in = 0;
        const AtlasRegion* thumb = pool_picture(app, POOL_THUMBNAILS, d->shot_files[i], now, 0.3, &in);
        // The plate is drawn first, so each slot keeps its place while its thumbnail loads.
        fill_round_rect(r, tx, THUMB_Y, THUMB_W, THUMB_H, 10, 0x16ffffffu);
        if (thumb) {
            // Thumbnails that are not chosen are dimmed to 70 %, on top of the loading fade and
            // the page's own.
            set_opacity(r, base * in * (i == p->shot ? 1.0f : 0.7f));
            draw_region(r, thumb, tx, THUMB_Y, THUMB_W, THUMB_H);
            set_opacity(r, base);
        }
        if (i == p->shot) {
            stroke_round_rect(r, tx - 5, THUMB_Y - 5, THUMB_W + 10, THUMB_H + 10, 14, 3, COLOUR_ACCENT);
        } else if (pointer_hovered(app, tx, THUMB_Y, THUMB_W, THUMB_H)) {
            stroke_round_rect(r, tx - 2, THUMB_Y - 2, THUMB_W + 4, THUMB_H + 4, 12, 1.5f, 0x96fbf6f3u);
        }
        // The region carries the screenshot's index. None is added during the fade-out, so a
        // closing page takes no clicks.
        if (p->open) hit_list_add(&app->home.hits, tx, THUMB_Y, THUMB_W, THUMB_H, HIT_PAGE_SHOT, i);
    }
}

static void draw_play(FrameState* app, const Game* g, float x, double now) {
    Renderer* r = app->renderer;
    float pulse = 1.0f;
    double since = now - app->home.play_pressed_at;
    // Half a sine wave: the button shrinks to 0.93 of its size at 0.15 s, about 242 pixels wide
    // instead of 260, and is back at full size by 0.3 s.
    if (since >= 0 && since < 0.3) pulse = 1.0f - 0.07f * (float)sin(since / 0.3 * 3.14159265);
    Transform saved = get_transform(r);
    if (pulse != 1.0f) push_zoom(r, pulse, x + PLAY_W / 2, PLAY_Y + PLAY_H / 2, 0, 0);
    draw_shadow(r, x, PLAY_Y + 6, PLAY_W, PLAY_H, 32, 20, 0x8c000000u);
    fill_round_rect(r, x, PLAY_Y, PLAY_W, PLAY_H, 32, COLOUR_STRONG);
    if (pointer_hovered(app, x, PLAY_Y, PLAY_W, PLAY_H))
        stroke_round_rect(r, x - 4, PLAY_Y - 4, PLAY_W + 8, PLAY_H + 8, 36, 3, COLOUR_ACCENT);
    draw_text_centred(screen_font(app, FONT_BOLD), 28, x + PLAY_W / 2, PLAY_Y + 16, COLOUR_BACKGROUND, "Play");
    // Restored before the text beside the button is drawn, so only the button pulses.
    set_transform(r, saved);
    if (app->page.open) hit_list_add(&app->home.hits, x, PLAY_Y, PLAY_W, PLAY_H, HIT_BUTTON, HINT_CONFIRM);
    char starts[64];
    starts_text(g, starts, sizeof starts);
    draw_text(screen_font(app, FONT_REGULAR), 22, x + 290, PLAY_Y + 20, COLOUR_MUTED, starts);
}

static void draw_page_hints(FrameState* app, const GameDetails* d) {
    Renderer* r = app->renderer;
    fill_rect(r, 0, 988, CANVAS_W, CANVAS_H - 988, 0xfa0d0705u);
    float x = MARGIN_LEFT, y = HINTS_Y;
    x = draw_hint(app, x, y, HINT_CONFIRM, "Play");
    // With one screenshot left and right do nothing, so their hint is left out.
    if (d->shots_done > 1) x = draw_hint(app, x, y, HINT_LEFT_RIGHT, "Screenshots");
    x = draw_hint(app, x, y, HINT_UP_DOWN, "Read");
    x = draw_hint(app, x, y, HINT_X, "Manage");
    draw_hint(app, x, y, HINT_BACK, "Back");
}

// ---- the page -------------------------------------------------------------------------------------

bool game_page_draw(FrameState* app, const FrameClock* clock) {
    GamePageState* p = &app->page;
    double now = clock->now;
    float opacity = page_opacity(p, now);
    if (opacity <= 0.0f) return true;
    const Game* g = home_game_at(app, p->game);
    if (!g) return true;
    Renderer* r = app->renderer;
    // While the page closes, the details stay as last read, so its contents do not change during
    // the fade-out.
    if (p->open) game_page_read_details(app);
    const GameDetails* d = &p->details;

    // Regions of the screens below do not reach through the page.
    if (p->open) hit_list_add(&app->home.hits, 0, 0, CANVAS_W, CANVAS_H, HIT_NONE, 0);

    set_opacity(r, opacity);
    fill_rect(r, 0, 0, CANVAS_W, CANVAS_H, COLOUR_BACKGROUND);
    // The backdrop, drifting as on the home screen, at 30 % of the page; the game's own colour
    // washes the top until it is in.
    float shown = 0;
    const AtlasRegion* backdrop =
        pool_picture(app, POOL_HERO, picture_file(g->backdrop_path, d->backdrop_file), now, 0.25, &shown);
    uint32_t colour = placeholder_colour(g->id);
    // The wash gives way as the backdrop arrives, so their strengths add up to 0.3: at shown =
    // 0.25 they are 0.225 and 0.075.
    if (shown < 1.0f) {
        set_opacity(r, opacity * 0.3f * (1.0f - shown));
        fill_gradient_v(r, 0, 0, CANVAS_W, 620, with_alpha(colour, 200), with_alpha(colour, 0));
        draw_glow(r, -520, -300, 2200, 900, with_alpha(colour, 0x60));
    }
    if (backdrop && shown > 0) {
        float t = (float)now;
        // The scale swings between 1 and 1.035 about every 24 s, and the sideways drift takes
        // about 90 s. The offsets take back part of the growth, so the left edge stays at or
        // before 0 and the right edge at or beyond 1920, and no gap opens at the sides.
        float m = 1.0f + 0.035f * (0.5f - 0.5f * cosf(0.26f * t));
        float bx = -30.0f * (0.5f + 0.5f * sinf(0.07f * t)) - (1950.0f * m - 1950.0f) * 0.65f;
        float by = -(630.0f * m - 630.0f) * 0.6f;
        set_opacity(r, opacity * 0.3f * shown);
        draw_region(r, backdrop, bx, by, 1950.0f * m, 630.0f * m);
    }
    set_opacity(r, opacity);
    // The backdrop sinks into the background between 300 and 660, and the solid fill below takes
    // over exactly where the gradient ends.
    fill_gradient_v(r, 0, 300, CANVAS_W, 360, 0x000d0705u, COLOUR_BACKGROUND);
    fill_rect(r, 0, 660, CANVAS_W, CANVAS_H - 660, COLOUR_BACKGROUND);

    Transform saved = get_transform(r);
    // The contents rise 24 pixels as the page fades in and sink again as it fades out. The
    // background is drawn before this and the hints after it is undone, so both stay still.
    push_zoom(r, 1.0f, 0, 0, 0, 24.0f * (1.0f - opacity));
    double since_open = now - p->opened_at;
    draw_title(app, g, d, now);
    int fields = draw_facts(app, g, d, clock->wall, since_open);
    // An odd count still takes a whole row: 7 facts make 4 rows, so the text starts at 4 x 70 +
    // 286 = 566. Each further row takes 70 pixels from it.
    draw_about(app, g, d, (float)((fields + 1) / 2) * 70.0f + 286.0f);

    // The right column slides in from 80 pixels away over 0.42 s. Its click regions use the same
    // x, so they move with it.
    float slide = p->open ? 80.0f * (1.0f - ease_out_cubic(since_open / 0.42)) : 0.0f;
    draw_shots(app, d, PAGE_RIGHT_X + slide, now);
    draw_play(app, g, PAGE_RIGHT_X + slide, now);
    set_transform(r, saved);

    draw_page_hints(app, d);
    // Opacity outlives this call, so it goes back to full for whatever is drawn next.
    set_opacity(r, 1);
    return true;
}

// ---- the launch message ---------------------------------------------------------------------------

void launch_message_draw(FrameState* app, double now) {
    const LaunchState* l = &app->launch;
    const Game* g = home_game_at(app, l->launch_game);
    if (!g || !app->renderer) return;
    double t = now - l->launch_at;
    float a = launch_message_opacity(t);
    if (a <= 0) return;
    Renderer* r = app->renderer;
    set_opacity(r, a);
    fill_gradient_v(r, 0, 0, CANVAS_W, 620, 0x960d0705u, 0xf60d0705u);
    fill_rect(r, 0, 620, CANVAS_W, CANVAS_H - 620, 0xf60d0705u);

    // The cover flies from the shelf (or from just inside its resting place) and overshoots a little.
    LaunchRect from = {835.92f, 261.38f, 248.16f, 372.24f};
    // The default start is the resting place at 88 % around the same centre: 282 x 0.88 = 248.16
    // wide, with x = 819 + 16.92. The shelf's rectangle replaces it only when the launch recorded
    // one.
    if (l->launch_from_shelf) from = l->launch_from;
    const LaunchRect to = {819, 236, 282, 423};
    double q = 1.0 - t / 0.55;
    if (q < 0) q = 0;
    // f runs from 0 to 1 and passes it on the way: it peaks near 1.045 about 0.36 s in and settles
    // at 0.55 s. q is held at 0 after that, or the cover would drift on.
    float f = (float)(1.0 - 2.1 * q * q * q + 1.1 * q * q);
    float x = from.x + (to.x - from.x) * f, y = from.y + (to.y - from.y) * f;
    float w = from.width + (to.width - from.width) * f, h = from.height + (to.height - from.height) * f;
    float glow = ease_out_cubic(t / 0.5);
    set_opacity(r, a * glow);
    draw_glow(r, x - 90, y - 90, w + 180, h + 180, 0x46f0c94cu);
    set_opacity(r, a);
    draw_shadow(r, x, y, w, h, 20, 44, 0xaa000000u);
    // The cover is laid out at its final size and scaled, so its name keeps one size while it flies.
    Transform saved = get_transform(r);
    // The scale comes from the width alone, so the starting rectangle needs the same 2:3 shape as
    // 282 x 423 for the cover to fill its frame.
    push_zoom(r, w / to.width, to.x, to.y, x - to.x, y - to.y);
    draw_cover_placeholder(app, g, to.x, to.y, to.width, to.height, 38);
    // The library's own cover comes first. The page's fetched one is used only when the page holds
    // the launched game, since it would otherwise show another game's cover; failing both, the
    // placeholder stays.
    const char* cover = g->cover_path[0] ? g->cover_path : app->page.game == l->launch_game ? app->page.details.cover_file : "";
    float cover_in = 0;
    if (const AtlasRegion* picture = pool_picture(app, POOL_LARGE_COVER, cover, now, 0.3, &cover_in)) {
        set_opacity(r, a * cover_in);
        draw_region(r, picture, to.x, to.y, to.width, to.height);
        set_opacity(r, a);
    }
    set_transform(r, saved);
    stroke_round_rect(r, x - 8, y - 8, w + 16, h + 16, 26, 4, l->launch_failed ? 0xff6b6bffu : COLOUR_ACCENT);

    // The title waits 0.3 s, until the cover is well on its way, then fades in while rising 14
    // pixels.
    float title_in = ease_out_cubic((t - 0.3) / 0.3);
    char title[400], cut[FIT_TEXT_BUFFER];
    snprintf(title, sizeof title, "%s %s", l->launch_failed ? "Couldn't start" : "Starting", g->name);
    Font* bold = screen_font(app, FONT_BOLD);
    fit_text(bold, 46, title, 1500, cut, sizeof cut);
    set_opacity(r, a * title_in);
    draw_text_centred(bold, 46, 960, 715 - 23 + 14 * (1 - title_in), COLOUR_STRONG, cut);
    set_opacity(r, a);
    draw_text_centred(screen_font(app, FONT_REGULAR), 26, 960, 781 - 13, COLOUR_SOFT, l->launch_text);
    set_opacity(r, 1);
}
