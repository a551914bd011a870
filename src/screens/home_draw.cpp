// The home screen's drawing: the backdrops and shades, the top bar, the hero, the shelf tabs, the
// row of covers with the focus ring, the hints, the escape pill and the start-up logo's flight.
// It records the focused cover's rectangle and the pointer regions of what it drew.
#include "screens/home.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/build_settings.h"
#include "core/pc.h"
#include "draw/font.h"
#include "draw/pictures.h"
#include "draw/renderer.h"
#include "draw/shapes.h"
#include "library/scan.h"
#include "platform/platform.h"
#include "screens/frame.h"
#include "screens/game_page.h"
#include "screens/game_texts.h"
#include "screens/home_logo.h"
#include "screens/menu.h"
#include "screens/shelves.h"
#include "screens/shelves_screen.h"
#include "screens/theme.h"
#include "screens/widgets.h"

static const float PI_F = 3.14159265f;
static const char* const DOT = "  \xc2\xb7  ";  // "  Â·  "

// Both home_load_logo and home_draw fill this one logo, and draw_logo_at draws nothing until its
// loaded flag is set.
static HomeLogo g_logo;

// ---- pieces ---------------------------------------------------------------------------------------

static float bump_offset(const HomeMotion* m, double now, bool vertical) {
    // A bump belongs to one direction. draw_row asks for the horizontal one and shifts just the
    // covers; home_draw asks for the vertical one and shakes the whole screen.
    if (m->bump_vertical != vertical) return 0;
    double t = now - m->bump_at;
    // By 0.6 s the swing has decayed to less than 0.1 px, so cutting it off here can't be seen.
    if (t < 0 || t > 0.6) return 0;
    // A sine that changes sign every 0.16 s under a fast decay. At 0.08 s the offset is 14 *
    // exp(-0.72), about 6.8 px, in the bump's direction.
    return (float)(14.0 * m->bump_direction * exp(-9.0 * t) * sin(t * PI_F / 0.16));
}

static PicturePool* picture_pool(FrameState* app, int id) {
    // Without pictures the pool is null, and the callers then fall back to the game's placeholder
    // colour or drawn cover.
    return app->pictures ? &app->pictures->pools[id] : nullptr;
}

static float clamp_unit(double v) { return v < 0 ? 0.0f : v > 1 ? 1.0f : (float)v; }

// How far the game's backdrop picture has come in (0 while there is none), and its region.
static const AtlasRegion* backdrop_region(FrameState* app, const Game* g, double now, float* shown) {
    *shown = 0;
    PicturePool* pool = picture_pool(app, POOL_HERO);
    // Leaving here keeps shown at 0, so draw_backdrop paints the colour wash at full strength for
    // a game without a backdrop.
    if (!pool || !g->backdrop_path[0]) return nullptr;
    double secs = 0;
    const AtlasRegion* region = pool_get(pool, g->backdrop_path, now, &secs);
    // The picture fades in over 0.25 s of its time in the pool: 0.1 s gives 0.4.
    if (region) *shown = clamp_unit(secs / 0.25);
    return region;
}

// A backdrop picture, slowly drifting, over the wash of the game's colour until it is in.
static float draw_backdrop(FrameState* app, const Game* g, double now, float alpha) {
    Renderer* r = app->renderer;
    float shown;
    const AtlasRegion* region = backdrop_region(app, g, now, &shown);
    // Wash and picture trade places: with shown at 0.4 the wash has 60% of alpha and the picture
    // 40%. Once the picture is fully in, the wash is no longer drawn.
    if (shown < 1.0f) {
        set_opacity(r, alpha * (1.0f - shown));
        fill_gradient_v(r, 0, 0, 1920, 620, with_alpha(placeholder_colour(g->id), 110),
                        with_alpha(placeholder_colour(g->id), 0));
    }
    if (region && shown > 0) {
        float t = (float)now;
        // The size breathes between 1 and 1.035 times, once in about 24 s.
        float m = 1.0f + 0.035f * (0.5f - 0.5f * cosf(0.26f * t));
        // The picture is 1950 wide for a 1920 screen, and the drift uses up the spare 30 px. Of
        // the width gained by growing, 65% goes to the left, so the left edge stays at or below 0
        // and the right edge at or beyond 1920. Changing the width, the drift or the 0.65 alone
        // can uncover an edge.
        float x = -30.0f * (0.5f + 0.5f * sinf(0.07f * t)) - (1950.0f * m - 1950.0f) * 0.65f;
        float y = -(630.0f * m - 630.0f) * 0.6f;
        set_opacity(r, alpha * shown);
        draw_region(r, region, x, y, 1950.0f * m, 630.0f * m);
    }
    return shown;
}

static float draw_backdrops(FrameState* app, double now) {
    HomeState* h = &app->home;
    Renderer* r = app->renderer;
    float in = ease_out_cubic((now - h->focus_changed_at) / 0.5);
    const Game* prev = home_game_at(app, h->previous_focused_game);
    const Game* cur = home_game_at(app, h->focused_game);
    float shown = 0;
    // The previous game is drawn first and fades out as the current one comes in over it.
    if (prev && in < 1.0f) draw_backdrop(app, prev, now, 1.0f - in);
    // The result tells draw_shades how much of the current picture is visible: a picture loaded to
    // 0.5 under a focus fade of 0.8 gives 0.4. The outgoing picture isn't counted.
    if (cur) shown = draw_backdrop(app, cur, now, in) * in;
    set_opacity(r, 1);
    // The previous game is forgotten once its fade is over. home_game_at then returns null for -1
    // and its backdrop isn't asked for again.
    if (in >= 1.0f && now - h->focus_changed_at > 0.6) h->previous_focused_game = -1;
    return shown;
}

static void draw_shades(FrameState* app, float backdrop_shown) {
    Renderer* r = app->renderer;
    // Both ends of each gradient share one colour and differ only in the top byte, the alpha, so
    // the shade fades out without changing its tint.
    fill_gradient_h(r, 0, 0, 1320, 640, 0xf50d0705u, 0x000d0705u);
    // This shade is fully opaque at y = 642. The drifting backdrop ends between 630 and about 639,
    // so its lower edge is lost in the dark.
    fill_gradient_v(r, 0, 300, 1920, 342, 0x000d0705u, 0xff0d0705u);
    fill_gradient_v(r, 0, 0, 1920, 150, 0xaa0d0705u, 0x000d0705u);
    if (backdrop_shown > 0) {
        // Behind the title, so the text stays readable over a bright picture.
        set_opacity(r, backdrop_shown);
        draw_glow(r, -424, 112, 1520, 600, 0xd70d0705u);
        set_opacity(r, 1);
    }
}

static void draw_logo_at(FrameState* app, float x, float y, float height) {
    if (!g_logo.loaded) return;
    // The bar's 44 px logo uses the small picture and the start-up logo, 135 to 150 px, the large
    // one. On the flight between them the picture changes as the height falls to 70.
    const AtlasRegion* reg = height > 70 ? &g_logo.large : &g_logo.small;
    draw_region(app->renderer, reg, x, y, height * g_logo.aspect, height);
}

void home_draw_logo(FrameState* app, float x, float y, float height) { draw_logo_at(app, x, y, height); }

void home_load_logo(FrameState* app) { home_logo_load(&g_logo, app->renderer, app->paths.assets_dir); }

// The battery is asked again this often (GetSystemPowerStatus is cheap, but not every frame).
static const double BATTERY_READ_SECONDS = 10.0;

static void draw_top_bar(FrameState* app, double now, const char* clock_text, bool logo_in_bar) {
    HomeState* h = &app->home;
    Renderer* r = app->renderer;
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    Font* regular = screen_font(app, FONT_REGULAR);
    Font* bold = screen_font(app, FONT_BOLD);
    // The bar is laid out from right to left: each text returns its width, and that places the
    // next piece. A null clock text is drawn as an empty one.
    float clock_w = draw_text_right(semi, 28, 1824, 52, COLOUR_STRONG, clock_text ? clock_text : "");
    float clock_left = 1824 - clock_w;
    float count_right = clock_left - 28;

    // The second test reads the battery again if now has gone back behind the last reading;
    // otherwise the old value could stay for a long time.
    if (now - h->battery_read_at >= BATTERY_READ_SECONDS || now < h->battery_read_at) {
        Battery b = battery(app->options.battery_override);
        h->battery_percent = b.percent;
        h->battery_charging = b.on_mains;
        h->battery_read_at = now;
    }
    int pct = h->battery_percent;
    // A negative percentage means no battery: the symbol and its text are left out and the game
    // count moves up beside the clock.
    if (pct >= 0) {
        if (pct > 100) pct = 100;
        float bx = clock_left - 70;
        stroke_round_rect(r, bx, 59, 36, 20, 6, 2, 0x96fbf6f3u);
        fill_round_rect(r, bx + 36, 65, 3, 8, 1, 0x96fbf6f3u);
        float fw = 28.0f * (float)pct / 100.0f;
        // Charging wins over low, so a battery at 10% on the mains shows the accent colour and not
        // red.
        uint32_t fill = h->battery_charging ? COLOUR_ACCENT : pct <= 15 ? COLOUR_RED : COLOUR_STRONG;
        // The fill is 28 px wide at 100%. At 10% it would be 2.8 px and is left out; at 11% it is
        // 3.08 px and is drawn.
        if (fw >= 3) fill_round_rect(r, bx + 4, 63, fw, 12, 3, fill);
        char text[16];
        snprintf(text, sizeof text, "%d%%", pct);
        float pw = draw_text_right(regular, 22, bx - 10, 58, COLOUR_MUTED, text);
        // The 80 is the symbol's 70 px offset from the clock plus the 10 px between it and the
        // percentage; 28 is the gap before the count.
        count_right = clock_left - 28 - 80 - pw;
    }
    char count[32];
    int visible = app->shelves.visible_count;
    snprintf(count, sizeof count, "%d game%s", visible, visible == 1 ? "" : "s");
    float cw = draw_text_right(regular, 22, count_right, 58, COLOUR_MUTED, count);
    float next_right = count_right - cw - 36;
    // Scans shorter than 1.2 s show nothing here, which avoids a flash of text. scan_started is on
    // the tick_ms clock in milliseconds, not on the frame's now.
    if (app->scan.scanning && tick_ms() - app->scan.scan_started > 1200) {
        set_opacity(r, 0.55f + 0.45f * (float)sin(3.0 * now));
        // next_right moves left by the text's width plus a 36 px gap, so the update line below
        // lands beside the scan text instead of over it.
        next_right -= draw_text_right(regular, 22, next_right, 58, COLOUR_ACCENT, "Looking for games...") + 36;
        set_opacity(r, 1);
    }
    // The update check writes the version before it sets found, so found is read first.
    if (app->update.found.load(std::memory_order_acquire)) {
        char text[96];
        snprintf(text, sizeof text, "%s is out  \xC2\xB7  %s", app->update.version, SOFA_UPDATE_SITE_NAME);
        draw_text_right(semi, 22, next_right, 58, COLOUR_ACCENT, text);
    }

    float name_x = 96;
    if (g_logo.loaded) {
        if (logo_in_bar) draw_logo_at(app, 96, 46, 44);
        // The name leaves room for the logo as soon as it is loaded, even while it is still flying
        // in, so the name doesn't jump when the logo lands.
        name_x = 96 + 44 * g_logo.aspect + 18;
    }
    draw_text(bold, 28, name_x, 52, COLOUR_STRONG, "Sofabay");
}

static void draw_empty_home(FrameState* app, double now) {
    Renderer* r = app->renderer;
    Font* xbold = screen_font(app, FONT_EXTRABOLD);
    Font* regular = screen_font(app, FONT_REGULAR);
    Font* bold = screen_font(app, FONT_BOLD);
    // home_draw comes here with no games or with no shelves. Having games but no shelf is the case
    // where all of them are hidden, and adding a folder wouldn't help.
    if (app->library.count > 0) {
        draw_text_centred(xbold, 64, 960, 380, COLOUR_STRONG, "Every game is hidden");
        draw_text_centred(regular, 28, 960, 480, COLOUR_SOFT, "Bring them back in Settings (in the menu).");
        return;
    }
    // While scanning there is no button and no pointer region, matching home_input, which ignores
    // the confirm press until the scan is over.
    if (app->scan.scanning) {
        set_opacity(r, 0.6f + 0.4f * (float)sin(3.0 * now));
        draw_text_centred(xbold, 56, 960, 440, COLOUR_STRONG, "Looking for your games...");
        set_opacity(r, 1);
        return;
    }
    draw_glow(r, 960 - 760, 470 - 380, 1520, 760, 0x26f0c94cu);
    draw_text_centred(xbold, 64, 960, 380, COLOUR_STRONG, "No games found yet");
    const char* line = "Games from Steam, Xbox, Epic, GOG and the other stores show up here on their own. "
                       "For any others, show it the folder they are in.";
    // The sentence is measured because its width depends on the font; above 1700 px it is split
    // into two lines placed around the same height.
    if (measure_text(regular, 28, line) <= 1700) {
        draw_text_centred(regular, 28, 960, 484, COLOUR_SOFT, line);
    } else {
        draw_text_centred(regular, 28, 960, 470, COLOUR_SOFT,
                          "Games from Steam, Xbox, Epic, GOG and the other stores show up here on their own.");
        draw_text_centred(regular, 28, 960, 508, COLOUR_SOFT, "For any others, show it the folder they are in.");
    }
    const char* label = "Add a folder of games";
    float lw = measure_text(bold, 26, label);
    // The button is the label plus 36 px on each side, centred on x = 960 and y = 590. The pulsing
    // ring lies 8 px outside it.
    float bw = lw + 72, bx = 960 - bw / 2, by = 590 - 29;
    float ring = 0.75f + 0.25f * (float)sin(3.2 * now);
    set_opacity(r, ring);
    stroke_round_rect(r, bx - 8, by - 8, bw + 16, 58 + 16, 37, 3, COLOUR_ACCENT);
    set_opacity(r, 1);
    draw_shadow(r, bx, by + 6, bw, 58, 29, 18, 0x80000000u);
    fill_round_rect(r, bx, by, bw, 58, 29, COLOUR_STRONG);
    draw_text_centred(bold, 26, 960, by + 16, COLOUR_BACKGROUND, label);
    // The region is the button without its ring, and carries the confirm hint, the press that
    // home_input answers by opening the folder browser.
    hit_list_add(&app->home.hits, bx, by, bw, 58, HIT_BUTTON, HINT_CONFIRM);
}

static void draw_wash(FrameState* app, double now) {
    HomeState* h = &app->home;
    Renderer* r = app->renderer;
    const Game* g = home_game_at(app, h->focused_game);
    // The wash takes the cover's accent once the cover is in, cross-fading from the game's colour.
    uint32_t accent_colour = 0;
    uint8_t accent[4];
    float luminance;
    PicturePool* covers = picture_pool(app, POOL_COVERS);
    // accent_colour stays 0 while the cover has no colour yet. A colour that was found always has
    // the top byte set, so even black can't be mistaken for "unknown".
    if (g && covers && g->cover_path[0] && pool_colour(covers, g->cover_path, accent, &luminance))
        accent_colour = 0xff000000u | (uint32_t)accent[2] << 16 | (uint32_t)accent[1] << 8 | accent[0];
    // True when the focused game already has a layer but its cover's accent has since become
    // known. The comparison with the newest layer stops the same colour from being added again on
    // each frame.
    bool better = g && h->wash_game == h->focused_game && accent_colour && h->wash_count > 0 &&
                  h->wash[h->wash_count - 1].colour != accent_colour;
    // Without a focused game nothing is added and the last wash stays as it is.
    if (g && (h->wash_game != h->focused_game || better)) {
        h->wash_game = h->focused_game;
        uint32_t colour = accent_colour ? accent_colour : placeholder_colour(g->id);
        // The array runs from oldest to newest. When it is full the oldest is dropped and the
        // others move down, so the write below always lands at index 0 to 2.
        if (h->wash_count == 3) {
            h->wash[0] = h->wash[1];
            h->wash[1] = h->wash[2];
            h->wash_count = 2;
        }
        h->wash[h->wash_count++] = {colour, now};
    }
    // Each newer colour fades in over the older ones; a fully shown colour hides those below.
    int first = 0;
    // Searching from the newest, the first colour at least 0.45 s old becomes the base. With ages
    // of 0.9, 0.5 and 0.1 s that is index 1: index 0 is skipped and index 2 blends over it.
    for (int i = h->wash_count - 1; i >= 0; i--)
        if (now - h->wash[i].at >= 0.45) {
            first = i;
            break;
        }
    // The colours cross-fading while games go by are blended into one mesh: one layer to fill.
    SoftLayer layers[3];
    int count = 0;
    for (int i = first; i < h->wash_count && count < 3; i++) {
        uint32_t c = h->wash[i].colour;
        // The base layer is drawn at full strength even if it is still young, as there is nothing
        // below for it to blend with. The very first wash therefore appears at once.
        layers[count++] = {i == first ? 1.0f : ease_out_cubic((now - h->wash[i].at) / 0.45),
                           -520, 430, 2200, 900, with_alpha(c, 0x40),
                           0, 640, 1920, 440, with_alpha(c, 0x00), with_alpha(c, 0x22)};
    }
    set_opacity(r, 1);
    draw_soft_layers(r, layers, count);
}

static void draw_hero(FrameState* app, double now, int64_t wall) {
    HomeState* h = &app->home;
    Renderer* r = app->renderer;
    const Game* g = home_game_at(app, h->focused_game);
    if (!g) return;
    // The texts and the button fade in and rise by 18 px over 0.35 s, restarting whenever
    // home_note_focus sets focus_changed_at.
    float t = ease_out_cubic((now - h->focus_changed_at) / 0.35);
    float rise = 18.0f * (1.0f - t);
    set_opacity(r, t);

    char played[80], time_played[48], facts[260];
    last_played_text(g->last_played, wall, played, sizeof played);
    play_time_text(g->minutes_played, time_played, sizeof time_played);
    // The second separator is printed only when there is a play time, so a game never played
    // doesn't end in a dangling dot.
    snprintf(facts, sizeof facts, "%s%s%s%s%s", g->game_file[0] ? store_label(g->store) : g->store, DOT, played,
             time_played[0] ? DOT : "", time_played);
    // Only the ASCII letters a to z are raised. The bytes of longer UTF-8 characters, the
    // separator's dot among them, fall outside that range and stay intact.
    for (char* c = facts; *c; c++)
        if (*c >= 'a' && *c <= 'z') *c = (char)(*c - 'a' + 'A');
    draw_text_spaced(screen_font(app, FONT_SEMIBOLD), 19, 3, 96, 158 + rise, COLOUR_ACCENT, facts);

    // The title: the game's logo picture once it is in (asked for after the focus rests 0.2 s),
    // else its name.
    FullPictureView logo = {};
    // Until the logo picture is placed this is false and the name stands in its place. The checks
    // on width and height also protect the divisions below.
    bool has_logo = app->pictures && g->logo_path[0] &&
                    full_picture(app->pictures, g->logo_path, now - h->focus_changed_at >= 0.2, now, &logo) &&
                    logo.state == FULL_PLACED && logo.region.width > 0 && logo.region.height > 0;
    if (has_logo) {
        float lw = (float)logo.region.width, lh = (float)logo.region.height;
        // The smaller factor makes the logo fit a box of 760 by 180 px. One of 1520 by 180 gets
        // 0.5 from its width and is drawn 760 by 90; a small one of 380 by 60 is enlarged twice.
        float k = 760.0f / lw < 180.0f / lh ? 760.0f / lw : 180.0f / lh;
        // The logo has its own 0.3 s fade from the moment it was placed, on top of the hero's, so
        // it doesn't pop in when it loads late. The hero's opacity is set back for the texts
        // below.
        set_opacity(r, t * clamp_unit((now - logo.placed_at) / 0.3));
        draw_region(r, &logo.region, 96, 194 + (180 - lh * k) / 2 + rise, lw * k, lh * k);
        set_opacity(r, t);
    } else {
        Font* xbold = screen_font(app, FONT_EXTRABOLD);
        // The name shrinks in steps of 4 from 84 until it fits 1060 px, but not below 52; a name
        // still too long at that size is left to fit_text.
        float size = 84;
        while (size > 52 && measure_text(xbold, size, g->name) > 1060) size -= 4;
        char name[300];
        fit_text(xbold, size, g->name, 1060, name, sizeof name);
        // The name is centred in the same 180 px band as a logo would be: size 84 starts at y =
        // 242 and size 52 at y = 258, before the rise.
        draw_text(xbold, size, 93, 194 + (180 - size) / 2 + rise, COLOUR_STRONG, name);
    }

    char size_line[32], starts[64], line[200];
    size_text(g->size_bytes, size_line, sizeof size_line);
    starts_text(g, starts, sizeof starts);
    // An unknown size leaves size_line empty, and the separator is dropped with it, so the line
    // begins with how the game starts.
    snprintf(line, sizeof line, "%s%s%s", size_line, size_line[0] ? DOT : "", starts);
    char cut[200];
    fit_text(screen_font(app, FONT_REGULAR), 24, line, 1000, cut, sizeof cut);
    draw_text(screen_font(app, FONT_REGULAR), 24, 96, 388 + rise, COLOUR_SOFT, cut);

    // The Play button, pulsing for a moment after a start.
    float pulse = 1.0f;
    double since = now - h->play_pressed_at;
    // Half a sine wave over 0.3 s: the button shrinks to 0.93 of its size at 0.15 s and is back at
    // full size at the end.
    if (since >= 0 && since < 0.3) pulse = 1.0f - 0.07f * (float)sin(since / 0.3 * PI_F);
    float by = 506 + rise;
    Transform saved = get_transform(r);
    // The zoom is about the button's centre and applies until the transform is restored, so
    // shadow, face, hover outline and label shrink together.
    if (pulse != 1.0f) push_zoom(r, pulse, 96 + 105, by + 27, 0, 0);
    draw_shadow(r, 96, by + 6, 210, 54, 27, 20, 0x8c000000u);
    fill_round_rect(r, 96, by, 210, 54, 27, COLOUR_STRONG);
    if (pointer_hovered(app, 96, 506, 210, 54)) stroke_round_rect(r, 92, by - 4, 218, 62, 31, 3, COLOUR_ACCENT);
    draw_text_centred(screen_font(app, FONT_BOLD), 26, 96 + 105, by + 14, COLOUR_BACKGROUND, "Play");
    set_transform(r, saved);
    // The region, like the hover test above, uses the resting y of 506 and not by, so the target
    // stays put while the hero rises.
    hit_list_add(&h->hits, 96, 506, 210, 54, HIT_BUTTON, HINT_CONFIRM);
    set_opacity(r, 1);
}

static void draw_tabs(FrameState* app, double now, double dt) {
    HomeState* h = &app->home;
    ShelfState* s = &app->shelves;
    Renderer* r = app->renderer;
    Font* bold = screen_font(app, FONT_BOLD);
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    float strip_end = 1824;
    // With a single shelf there is nothing to step through, so the counter is left out and the
    // tabs get the full width. Otherwise strip_end stops them 56 px before the hint.
    if (s->shelf_count >= 2) {
        char counter[32];
        snprintf(counter, sizeof counter, "%d of %d", s->current_shelf + 1, s->shelf_count);
        float cw = measure_text(semi, 22, counter);
        float cx = 1824 - cw;
        draw_text(semi, 22, cx, 587, COLOUR_MUTED, counter);
        // The up/down hint before it: a small D-pad, or the keys on the keyboard.
        float hx = cx - 34;
        draw_dpad(r, hx + 13, 598, 26, HINT_UP_DOWN);
        float region_x = hx - 8;
        if (pointer_hovered(app, region_x, 578, 1824 - region_x + 8, 42))
            fill_round_rect(r, region_x, 578, 1824 - region_x + 8, 42, 12, 0x1affffffu);
        hit_list_add(&h->hits, region_x, 578, 1824 - region_x + 8, 42, HIT_SHELF_COUNTER, 0);
        strip_end = hx - 56;
    }
    // Where each tab starts, unscrolled.
    float x = 0, target = 0;
    // These are only working space: the entries up to shelf_count are written again on each call
    // before they are read, so nothing carries over. They rely on shelf_count not going above
    // MAX_SHELVES.
    static float starts[MAX_SHELVES], title_w[MAX_SHELVES], count_w[MAX_SHELVES];
    char counts[MAX_SHELVES][16];
    for (int i = 0; i < s->shelf_count; i++) {
        snprintf(counts[i], sizeof counts[i], "%d", s->shelves[i].item_count);
        starts[i] = x;
        title_w[i] = measure_text(bold, 30, s->shelves[i].title);
        count_w[i] = measure_text(semi, 22, counts[i]);
        if (i == s->current_shelf) target = x;
        // A tab takes its title, 12 px, its count and a gap of 64 px. With a title of 120 and a
        // count of 24 the next tab starts 220 px further on.
        x += title_w[i] + 12 + count_w[i] + 64;
    }
    // The first time the strip starts at the current tab instead of gliding there from the left
    // end.
    if (!h->tabs_valid) {
        h->tabs_scroll = target;
        h->tabs_valid = true;
    }
    h->tabs_scroll += (target - h->tabs_scroll) * ease_factor(14, dt);
    for (int i = 0; i < s->shelf_count; i++) {
        // Once the scroll has settled, the current tab stands at x = 96 and the tabs before it lie
        // to the left.
        float tx = 96 + starts[i] - h->tabs_scroll;
        float tw = title_w[i] + 12 + count_w[i];
        // Tabs that ended more than 140 px left of the margin or begin after the strip are skipped
        // before any drawing.
        if (tx + tw < 96 - 140 || tx > strip_end) continue;
        float a = 1.0f;
        // Left of the margin a tab fades by how far its start has gone: at x = 26, 70 px out, it
        // has half its strength.
        if (tx < 96) a = 1.0f - (96 - tx) / 140.0f;
        if (tx + tw > strip_end - 240) {
            // On the right the tab's end counts, over the last 240 px of the strip. With strip_end
            // at 1700, a tab ending at 1580 gets 0.5. If both edges apply, the fainter value wins.
            float fade = 1.0f - (tx + tw - (strip_end - 240)) / 240.0f;
            if (fade < a) a = fade;
        }
        if (a <= 0.01f) continue;
        set_opacity(r, a);
        bool current = i == s->current_shelf;
        draw_text(bold, 30, tx, 584, current ? COLOUR_STRONG : COLOUR_MUTED, s->shelves[i].title);
        draw_text(semi, 22, tx + title_w[i] + 12, 591, current ? COLOUR_SOFT : 0x96aa968au, counts[i]);
        if (current)
            fill_round_rect(r, tx, 626, title_w[i], 4, 2, COLOUR_ACCENT);
        else if (pointer_hovered(app, tx, 578, tw, 54))
            fill_round_rect(r, tx, 626, title_w[i], 4, 2, 0x6efbf6f3u);
        // A tab can be clicked only while it is more than half visible. The value registered is
        // the shelf's index, not its place on screen.
        if (a > 0.5f) hit_list_add(&h->hits, tx, 578, tw, 54, HIT_SHELF_TAB, i);
    }
    set_opacity(r, 1);
    (void)now;
}

// How far the cover picture has come in (it fades in over 0.3 s of its loading), and its region.
static const AtlasRegion* cover_picture(FrameState* app, const Game* g, double now, float* in) {
    PicturePool* pool = picture_pool(app, POOL_COVERS);
    double secs = 0;
    // A missing path, pool or picture ends as a null region and an in of 0, which makes draw_cover
    // show the drawn cover whole.
    const AtlasRegion* region = pool && g->cover_path[0] ? pool_get(pool, g->cover_path, now, &secs) : nullptr;
    *in = region ? clamp_unit(secs / 0.3) : 0.0f;
    return region;
}

// The cover picture fades in over the drawn cover. Layer 0 draws the drawn cover's plain part
// when it is opaque (plain_first), layer 1 the shadows and the rest of the drawn cover, layer 2
// the picture: the row draws each layer for every cover in turn, so the plain colours, the
// shapes' page and the pictures' page alternate a few times, not per cover.
static void draw_cover(FrameState* app, const Game* g, const AtlasRegion* region, float in, float x, float y,
                       float alpha, int layer, bool plain_first) {
    Renderer* r = app->renderer;
    if (layer == 0 && plain_first) draw_cover_placeholder_parts(app, g, x, y, ROW_COVER_W, ROW_COVER_H, 26, TILE_PLAIN);
    // The drawn cover is dropped once the picture is fully in. If its plain part already went down
    // in layer 0, just the corners follow here; otherwise the whole of it does.
    if (layer == 1 && in < 1.0f)
        draw_cover_placeholder_parts(app, g, x, y, ROW_COVER_W, ROW_COVER_H, 26, plain_first ? TILE_CORNERS : TILE_WHOLE);
    if (layer == 2 && region) {
        // The fade applies to the picture alone. The cover's own opacity is set back afterwards
        // because the caller goes on drawing with it.
        set_opacity(r, alpha * in);
        draw_region(r, region, x, y, ROW_COVER_W, ROW_COVER_H);
        set_opacity(r, alpha);
    }
}

// A cover's shadow; an opaque drawn cover's plain part, drawn before it, is left out of it.
static void draw_cover_shadow(Renderer* r, float rx, float ry, float dy, float blur, uint32_t colour,
                              bool plain_first) {
    // The shadow is moved down by dy, but the area left out stays at the cover's own place and has
    // the tile's rounding and soft edge, so it matches the plain part already drawn.
    if (plain_first)
        draw_shadow_under_tile(r, rx, ry + dy, ROW_COVER_W, ROW_COVER_H, 18, blur, colour, rx, ry, ROW_COVER_W,
                               ROW_COVER_H, COVER_TILE_RADIUS, COVER_TILE_FADE);
    else
        draw_shadow(r, rx, ry + dy, ROW_COVER_W, ROW_COVER_H, 18, blur, colour);
}

static void draw_row(FrameState* app, double now, double dt) {
    HomeState* h = &app->home;
    ShelfState* s = &app->shelves;
    Renderer* r = app->renderer;
    Shelf* shelf = home_current_shelf(app);
    if (!shelf || shelf->item_count <= 0) return;
    int n = shelf->item_count;
    float target = row_scroll_target(n, shelf->focus);
    shelf->scroll += (target - shelf->scroll) * ease_factor(12, dt);
    // Easing alone only creeps toward its target; the snap ends the movement once less than 0.05
    // px is left.
    if (fabsf(target - shelf->scroll) < 0.05f) shelf->scroll = target;
    float row_shift = bump_offset(&h->motion, now, false);

    int first, end;
    row_visible_range(n, shelf->scroll, &first, &end);
    float k = ease_factor(16, dt);
    // Every cover of the row eases, not only those on screen, so none comes back into view enlarged.
    for (int i = 0; i < n; i++) {
        int g = shelf->items[i];
        // cover_focus has one entry per game, not per place in the row, so the index is checked
        // against MAX_GAMES before it is written.
        if (g < 0 || g >= MAX_GAMES) continue;
        float want = i == shelf->focus ? 1.0f : 0.0f;
        s->cover_focus[g] += (want - s->cover_focus[g]) * k;
    }
    double since_switch = now - s->shelf_switched_at;
    // The switch lasts 0.57 s: each cover takes 0.3 s, and the last of ten staggered places starts
    // 0.27 s after the first.
    bool switching = since_switch < 0.3 + 0.03 * 9 && s->previous_shelf != s->current_shelf;
    // Going to a later shelf brings the covers up from 40 px below; going to an earlier one brings
    // them down from above.
    float from_y = s->current_shelf > s->previous_shelf ? 40.0f : -40.0f;

    // The focused cover is drawn last so that it stands above its neighbours; each group is drawn
    // in four layers (drawn covers' plain parts, shadows and the rest of drawn covers, pictures, what
    // lies over them).
    float ring_x = 0, ring_y = 0, ring_w = 0, ring_h = 0;
    // Passes 0 to 3 draw the covers without focus and 4 to 7 the focused one, each in layers 0 to
    // 3. Pass 6, for example, is the focused cover's picture. Positions are worked out again in
    // each pass from the same inputs, so the layers line up.
    for (int pass = 0; pass < 8; pass++) {
        int layer = pass % 4;
        for (int i = first; i < end; i++) {
            bool focused = i == shelf->focus;
            if (focused != (pass >= 4)) continue;
            int gi = shelf->items[i];
            const Game* g = home_game_at(app, gi);
            if (!g) continue;
            float cf = s->cover_focus[gi];
            float scale = 1.0f + ROW_FOCUS_GROWTH * cf;
            float w = ROW_COVER_W * scale, hgt = ROW_COVER_H * scale;
            float rx = row_cover_x(i, shelf->scroll) + row_shift;
            float ry = ROW_TOP - ROW_FOCUS_LIFT * cf;
            if (focused) {
                double mt = now - h->motion.move_at;
                // A short decaying nudge in the direction of the move, at most about 5.7 px,
                // reached after some 0.075 s.
                if (mt >= 0 && mt < 0.5) rx += (float)(12.0 * h->motion.move_direction * exp(-8 * mt) * sin(14 * mt));
            }
            // The launch message's copy of this cover flies meanwhile; it comes back as the message ends.
            float alpha = launch_shelf_cover_alpha(app, gi, now);
            if (switching) {
                int pos = i - first;
                if (pos > 9) pos = 9;
                // Each place starts 0.03 s after the one before it: the fourth visible cover
                // begins at 0.09 s and arrives at 0.39 s. Places past the tenth share its delay,
                // so a wide row doesn't take longer.
                float p = ease_out_cubic((since_switch - 0.03 * pos) / 0.3);
                alpha *= p;
                ry += from_y * (1.0f - p);
            }
            // A cover that isn't visible is skipped entirely, so it gets no pointer region, title
            // or ring target either.
            if (alpha <= 0.0f) continue;
            // x, y, w and hgt describe the enlarged cover on screen, while rx and ry are the
            // resting rectangle used under the transform. Region, ring and title need the former.
            float x = rx - (w - ROW_COVER_W) / 2, y = ry - (hgt - ROW_COVER_H) / 2;
            set_opacity(r, alpha);
            // The cover is drawn at its resting size and grown by the transform about its centre.
            Transform saved = get_transform(r);
            if (scale != 1.0f) push_zoom(r, scale, rx + ROW_COVER_W / 2, ry + ROW_COVER_H / 2, 0, 0);
            // An opaque drawn cover hides what lies under its plain part: that part goes first,
            // and the shadows leave it out.
            float in;
            const AtlasRegion* picture = cover_picture(app, g, now, &in);
            // Leaving the shadow out under the plain part works only if that part is fully opaque;
            // during a fade the gap would show through. The test must follow set_opacity above, as
            // it includes this cover's alpha.
            bool plain_first = in < 1.0f && effective_opacity(r) >= 1.0f;
            if (layer == 1) {
                draw_cover_shadow(r, rx, ry, 10, 30, 0xb4000000u, plain_first);
                // A second, larger shadow comes in with the focus: at a cover_focus of 0.5 it has
                // half the cover's opacity.
                if (cf > 0.02f) {
                    set_opacity(r, alpha * cf);
                    draw_cover_shadow(r, rx, ry, 18, 54, 0x78000000u, plain_first);
                    set_opacity(r, alpha);
                }
            }
            draw_cover(app, g, picture, in, rx, ry, alpha, layer, plain_first);
            // Layers 0 to 2 end here, with the transform put back for the next cover. What follows
            // belongs to layer 3 alone, so each cover registers one region and one title per
            // frame.
            if (layer < 3) {
                set_transform(r, saved);
                continue;
            }

            // The shine sweeps once across a cover soon after the focus arrives on it.
            if (focused) {
                // The sweep runs from 0.12 s to 0.82 s after the focus changed.
                double st = now - h->focus_changed_at - 0.12;
                if (st > 0 && st < 0.7) {
                    ShineSpan spans[2];
                    shine_spans(rx, ROW_COVER_W, smooth_step(st / 0.7), spans);
                    // A span that ends where it starts or before it has no width and is skipped.
                    for (const ShineSpan& sp : spans)
                        if (sp.x1 > sp.x0)
                            fill_gradient_h_span(r, sp.x0, ry + 4, sp.x1 - sp.x0, ROW_COVER_H - 8, 0x00ffffffu,
                                                    0x3affffffu, sp.a0, sp.a1);
                }
            }
            // The favourite badge, popping in or shrinking away after a toggle.
            bool fav = s->is_favourite[gi] != 0;
            float badge = fav ? 1.0f : 0.0f;
            if (h->favourite_anim_game == gi) {
                double at = now - h->favourite_anim_at;
                // A straight climb with half a sine wave added: at half of the 0.45 s the badge is
                // already at 0.75 of its size, and it reaches 1 without going past it.
                if (fav && at < 0.45) badge = (float)(at / 0.45 + 0.25 * sin(at / 0.45 * PI_F));
                // The game is no longer a favourite by now, so without this the badge would vanish
                // at once. It shrinks over 0.18 s, to half its size after 0.09 s.
                if (!fav && at < 0.18) badge = 1.0f - (float)(at / 0.18);
            }
            if (badge > 0.01f) {
                float bcx = rx + ROW_COVER_W - 30, bcy = ry + 30;
                Transform inner = get_transform(r);
                if (badge != 1.0f) push_zoom(r, badge, bcx, bcy, 0, 0);
                draw_disc(r, bcx, bcy, 23, 0xe40d0705u);
                stroke_round_rect(r, bcx - 23, bcy - 23, 46, 46, 23, 1.5f, 0x22ffffffu);
                draw_heart(r, bcx, bcy + 2, 26, 0xff271effu);
                set_transform(r, inner);
            }
            // From here on drawing is in the coordinates outside the cover's zoom, so what follows
            // uses the enlarged rectangle instead of rx and ry.
            set_transform(r, saved);
            if (pointer_hovered(app, x, y, w, hgt) && !focused) stroke_round_rect(r, x - 3, y - 3, w + 6, hgt + 6, 21, 2, 0x96fbf6f3u);
            // The value registered is the place on the shelf, not the game's index.
            hit_list_add(&h->hits, x, y, w, hgt, HIT_COVER, i);

            char title[200];
            if (focused) {
                fit_text(screen_font(app, FONT_SEMIBOLD), 22, g->name, w + 13, title, sizeof title);
                draw_text(screen_font(app, FONT_SEMIBOLD), 22, x, ROW_TITLE_Y + 6 * cf, COLOUR_STRONG, title);
                // The ring's target lies 7 px outside the enlarged cover. If the focused cover
                // wasn't drawn in this frame, ring_w stays 0 and no ring is drawn.
                ring_x = x - 7;
                ring_y = y - 7;
                ring_w = w + 14;
                ring_h = hgt + 14;
            } else {
                fit_text(screen_font(app, FONT_REGULAR), 20, g->name, ROW_COVER_W, title, sizeof title);
                draw_text(screen_font(app, FONT_REGULAR), 20, x, ROW_TITLE_Y + 6 * cf, COLOUR_MUTED, title);
            }
        }
    }
    set_opacity(r, 1);

    // The focus ring glides to the focused cover, or jumps after a shelf switch or a long way.
    if (ring_w > 0) {
        float dx = ring_x - h->ring[0], dy = ring_y - h->ring[1];
        // The ring also jumps when it has no earlier position to glide from, and when the way is
        // longer than 642 px.
        if (!h->ring_valid || h->ring_shelf != s->current_shelf || sqrtf(dx * dx + dy * dy) > 642) {
            h->ring[0] = ring_x;
            h->ring[1] = ring_y;
            h->ring[2] = ring_w;
            h->ring[3] = ring_h;
            h->ring_valid = true;
            h->ring_shelf = s->current_shelf;
        } else {
            // Position and size ease at different rates, so the ring's size settles a little
            // sooner than its place.
            float kp = ease_factor(24, dt), ks = ease_factor(30, dt);
            h->ring[0] += (ring_x - h->ring[0]) * kp;
            h->ring[1] += (ring_y - h->ring[1]) * kp;
            h->ring[2] += (ring_w - h->ring[2]) * ks;
            h->ring[3] += (ring_h - h->ring[3]) * ks;
        }
        float alpha = 0.75f + 0.25f * (float)sin(3.2 * now);
        // After a switch the ring has jumped to the new shelf, so it fades in with the covers over
        // 0.3 s.
        if (switching) alpha *= ease_out_cubic(since_switch / 0.3);
        set_opacity(r, alpha);
        stroke_round_rect(r, h->ring[0], h->ring[1], h->ring[2], h->ring[3], 24, 4, COLOUR_ACCENT);
        set_opacity(r, 1);
    }

    // The scroll bar of a long shelf.
    if (n > 12) {
        // The content is one step per cover, less 26 px at the end, as no gap follows the last
        // one.
        float content = (float)n * ROW_STEP - 26;
        fill_rect(r, 96, 642, 1728, 2, 0x10ffffffu);
        // The thumb covers the same share of the bar as the window does of the content: 3456 px of
        // covers give a thumb of 864 px, half the bar. The minimum of 48 keeps it visible on very
        // long shelves.
        float thumb = 1728.0f * 1728.0f / content;
        if (thumb < 48) thumb = 48;
        // The distance that can be scrolled. The lower limit of 1 keeps the division below valid,
        // and p is held to 0 to 1 so the thumb can't leave the bar.
        float span = content - 1728;
        if (span < 1) span = 1;
        float p = shelf->scroll / span;
        if (p > 1) p = 1;
        if (p < 0) p = 0;
        // The thumb stays bright for 0.4 s after the focus moved and then dims until 1.4 s. At 0.9
        // s c is 0.5 and the alpha 125, between the resting 70 and the full 180.
        float c = (float)(1.4 - (now - s->last_focus_move));
        if (c < 0) c = 0;
        if (c > 1) c = 1;
        fill_round_rect(r, 96 + (1728 - thumb) * p, 641, thumb, 4, 2, with_alpha(0xffffffffu, (int)(70 + 110 * c)));
    }

    // The letter badge while scrolling fast through a shelf sorted by name.
    float la = letter_badge_alpha(&h->motion, shelf->by_name != 0, now);
    // The focus is checked against the shelf and the game against the library, so an index that
    // doesn't fit gives no badge.
    const Game* fg = shelf->focus >= 0 && shelf->focus < n ? home_game_at(app, shelf->items[shelf->focus]) : nullptr;
    if (la > 0 && fg) {
        char letter[5];
        letter_badge_text(fg->name, letter);
        set_opacity(r, la);
        draw_shadow(r, 1656, 362, 168, 168, 30, 30, 0x96000000u);
        draw_panel(r, 1656, 352, 168, 168, 30, 0xeb1e1410u, 0x6effffffu);
        draw_text_centred(screen_font(app, FONT_EXTRABOLD), 104, 1656 + 84, 370, COLOUR_STRONG, letter);
        set_opacity(r, 1);
    }
}

static void draw_hints(FrameState* app) {
    HomeState* h = &app->home;
    ShelfState* s = &app->shelves;
    float x = 96, y = 1014;
    // The same condition that home_input needs for navigation; without it the hints for playing
    // and browsing would promise presses that do nothing.
    bool shelves = s->shelf_count > 0 && app->library.count > 0;
    if (shelves) {
        // Each hint returns where the next one starts, so a hint that is left out leaves no gap.
        x = draw_hint(app, x, y, HINT_CONFIRM, "Play");
        x = draw_hint(app, x, y, HINT_ARROWS, "Browse");
        x = draw_hint(app, x, y, HINT_Y, "Details");
    } else if (app->library.count == 0 && !app->scan.scanning) {
        x = draw_hint(app, x, y, HINT_CONFIRM, "Add a folder");
    }
    // The check has to come first: focused_game is -1 when there is none and is used as an index
    // right after.
    if (h->focused_game >= 0)
        x = draw_hint(app, x, y, HINT_X, s->is_favourite[h->focused_game] ? "Unfavourite" : "Favourite");
    x = draw_hint(app, x, y, HINT_MENU, "Menu");
    // Until a device has been named the hints are those of the keyboard.
    char device = h->device ? h->device : 'k';
    if (shelves && device == 'k') x = draw_key_hint(app, x, y, "A-Z", "Search", HIT_NONE, 0);
    // Two shelves are the least for which home_input opens the Shelves screen by the trigger, so
    // the hint keeps to the same limit.
    if (s->shelf_count >= 2)
        draw_key_hint(app, x, y, device == 'k' ? "F3" : device == 'p' ? "L2" : "LT", "Shelves", HIT_SHELF_COUNTER, 0);
}

static void draw_escape_pill(FrameState* app, double now) {
    // escape_at is the time that home_input hands to home_escape, so the pill follows the same
    // first press that a second one would complete.
    float a = escape_pill_alpha(app->home.escape_at, now);
    if (a <= 0) return;
    draw_pill(app, "Press Esc again to quit", a);
}

// ---- the screen -----------------------------------------------------------------------------------

bool home_draw(FrameState* app, const FrameClock* clock) {
    HomeState* h = &app->home;
    Renderer* r = app->renderer;
    double now = clock->now, dt = clock->dt;
    home_logo_load(&g_logo, r, app->paths.assets_dir);
    // Nothing is drawn and no pointer region is registered in this case, but the result is still
    // true, as false is kept for the start-up logo.
    if (game_page_covers(app, now)) return true;  // hidden whole under the page

    // The start-up moment: the logo alone, then the home fades in as the logo takes its place.
    bool logo = g_logo.loaded;
    // Without a logo there is nothing to wait for, so the start is pulled forward to this frame
    // and the home appears at once.
    if (!logo && h->started_at > now) h->started_at = now;
    if (logo && now < h->started_at) {
        float grow = ease_out_cubic(now / 0.35);
        // The logo grows from 135 to 150 px in the first 0.35 s. 150 is also the size at which the
        // flight below begins, so there is no jump between the two.
        float size = 135 + 15 * grow;
        draw_glow(r, 960 - size * 2.4f, 516 - size * 1.73f, size * 4.8f, size * 3.46f, 0x5a271effu);
        draw_logo_at(app, 960 - size * g_logo.aspect / 2, 540 - 24 - size / 2, size);
        return false;  // the logo has the screen to itself
    }
    // The home fades in over 0.45 s while the logo flies for 0.5 s, both counted from started_at.
    // At 0.225 s the home is at half strength.
    float home_in = logo ? (float)((now - h->started_at) / 0.45) : 1.0f;
    if (home_in > 1) home_in = 1;
    float flight = logo ? smooth_step((now - h->started_at) / 0.5) : 1.0f;

    Transform saved = get_transform(r);
    float opening = shelves_screen_opening(app, now), menu = menu_opening(app, now);
    // The home grows by up to 3.5% behind the Shelves screen or the menu, following whichever is
    // further open: 0.4 and 0 give a zoom of 1.014.
    float zoom = 1.0f + 0.035f * (opening > menu ? opening : menu);
    float shake = bump_offset(&h->motion, now, true);
    if (zoom != 1.0f || shake != 0.0f) push_zoom(r, zoom, 960, 540, 0, shake);
    set_screen_opacity(r, home_in);

    // No shelves counts as empty even with games in the library, which is how draw_empty_home gets
    // to its message about hidden games.
    bool empty = app->library.count == 0 || app->shelves.shelf_count == 0;
    // The order below is the stacking order: shades go over the backdrops so the texts stay
    // readable, and the wash goes under the tabs and covers.
    float backdrop_shown = empty ? 0.0f : draw_backdrops(app, now);
    draw_shades(app, backdrop_shown);
    // The bar leaves its logo out until the flight is over; otherwise two would be visible at
    // once.
    draw_top_bar(app, now, clock->clock_text, flight >= 1.0f);
    if (empty) {
        draw_empty_home(app, now);
    } else {
        draw_wash(app, now);
        draw_hero(app, now, clock->wall);
        draw_tabs(app, now, dt);
        draw_row(app, now, dt);
    }
    draw_hints(app);
    // Transform and screen opacity are put back before the escape pill, so it neither zooms,
    // shakes nor fades with the home.
    set_transform(r, saved);
    set_screen_opacity(r, 1);
    draw_escape_pill(app, now);

    if (logo && flight < 1.0f) {
        // The logo flies from the middle of the screen to its place in the top bar.
        float size = 150 + (44 - 150) * flight;
        // The centre goes from (960, 516), where the start-up logo stood, to the centre of the
        // bar's logo, which has its left edge at 96 and its top at 46. At the end size and place
        // equal those in draw_top_bar, so the handover can't be seen; those numbers must change
        // together.
        float cx0 = 960, cy0 = 540 - 24, cx1 = 96 + 44 * g_logo.aspect / 2, cy1 = 46 + 22;
        float cx = cx0 + (cx1 - cx0) * flight, cy = cy0 + (cy1 - cy0) * flight;
        // The glow fades out along the way, since the logo in the bar has none.
        set_opacity(r, 1.0f - flight);
        draw_glow(r, cx - size * 2.4f, cy - size * 1.73f, size * 4.8f, size * 3.46f, 0x5a271effu);
        set_opacity(r, 1);
        draw_logo_at(app, cx - size * g_logo.aspect / 2, cy - size / 2, size);
    }
    return true;
}
