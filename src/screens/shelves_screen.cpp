// The Shelves screen: its input, its list of shelves in one or two columns with the gliding
// selection, and the fan of the selected shelf's covers. The list's rules live in home_nav.cpp;
// the shelves themselves in shelves.cpp.
#include "screens/shelves_screen.h"

#include <math.h>
#include <stdio.h>

#include "core/sound.h"
#include "draw/font.h"
#include "draw/renderer.h"
#include "draw/shapes.h"
#include "input/input.h"
#include "screens/frame.h"
#include "screens/home.h"
#include "screens/shelves.h"
#include "screens/theme.h"
#include "screens/widgets.h"

// Runs the overlay that lists the shelves and jumps to the chosen one. Opening and closing only
// set a flag and a time stamp; the opening fraction is worked out from those stamps, so drawing
// goes on for a moment after the screen has closed. Input moves the selection, an index into the
// shelves, and drawing makes the selection box glide after it and registers the rows for the
// pointer. The shelves can be made again in between, so input and drawing each bring the selection
// back into range.
void shelves_screen_init(ShelvesScreen* s) {
    s->open = false;
    s->selection = 0;
    // Stamps well in the past make every animation count as finished, so a clock starting near 0
    // shows no fade-out of a screen that was never open.
    s->opened_at = -9;
    s->closed_at = -9;
    s->moved_at = -9;
    s->box_valid = false;
}

void shelves_screen_open(FrameState* app, double now) {
    ShelvesScreen* s = &app->home.shelves_screen;
    if (s->open || app->shelves.shelf_count < 2) return;
    s->open = true;
    s->selection = app->shelves.current_shelf;
    s->opened_at = now;
    // The next draw then puts the box straight on the selected row instead of gliding it from
    // where it was last time.
    s->box_valid = false;
    play_sound_if_on(app->settings.sounds, SOUND_SELECT);
}

void shelves_screen_close(FrameState* app, double now) {
    ShelvesScreen* s = &app->home.shelves_screen;
    if (!s->open) return;
    s->open = false;
    s->closed_at = now;
}

bool shelves_screen_is_open(const FrameState* app) { return app->home.shelves_screen.open; }

void shelves_screen_input(FrameState* app, const InputFrame* in, double now) {
    ShelvesScreen* s = &app->home.shelves_screen;
    int n = app->shelves.shelf_count;
    // The order matters with no shelves: n = 0 gives -1 here, and the next line lifts it to 0.
    if (s->selection >= n) s->selection = n - 1;
    if (s->selection < 0) s->selection = 0;
    ShelvesKeys keys = {in->up != 0,        in->down != 0,       in->left != 0,
                        in->right != 0,     in->page_left != 0,  in->page_right != 0,
                        in->confirm != 0,
                        in->back || in->trigger || in->menu || in->escape};
    bool moved = false;
    ShelvesVerdict v = shelves_input(keys, n, &s->selection, &moved);
    if (moved) {
        s->moved_at = now;
        play_sound_if_on(app->settings.sounds, SOUND_MOVE);
    }
    if (v == SHELVES_GO) {
        // Closing leaves the selection alone, so it can still be read below. It plays no sound
        // either; each way out picks its own.
        shelves_screen_close(app, now);
        // go_to_shelf refuses the current shelf and stays silent, so this case needs its own
        // sound.
        if (s->selection == app->shelves.current_shelf) {
            play_sound_if_on(app->settings.sounds, SOUND_SELECT);
        } else if (go_to_shelf(app, s->selection, now)) {
            app->home.motion.move_at = -9;  // go_to_shelf plays "shelf" itself
        }
    } else if (v == SHELVES_CLOSE) {
        shelves_screen_close(app, now);
        play_sound_if_on(app->settings.sounds, SOUND_BACK);
    }
}

float shelves_screen_opening(const FrameState* app, double now) {
    const ShelvesScreen* s = &app->home.shelves_screen;
    if (s->open) {
        // Eases out over 0.28 s: halfway, at 0.14 s, it is already 1 - 0.5 cubed = 0.875 open.
        double t = (now - s->opened_at) / 0.28;
        return t >= 1 ? 1.0f : t <= 0 ? 0.0f : (float)(1.0 - pow(1.0 - t, 3));
    }
    // Closing is linear and takes 0.2 s: 0.05 s after the close, 0.75 is left.
    double t = (now - s->closed_at) / 0.2;
    if (t >= 1 || t < 0) return 0.0f;
    return (float)(1.0 - t);
}

bool shelves_screen_draw(FrameState* app, const FrameClock* clock) {
    ShelvesScreen* s = &app->home.shelves_screen;
    double now = clock->now, dt = clock->dt;
    float a = shelves_screen_opening(app, now);
    if (a <= 0.0f) return true;
    Renderer* r = app->renderer;
    const ShelfState* st = &app->shelves;
    int n = st->shelf_count;
    if (n <= 0) return true;
    // A local clamp: drawing never changes the stored selection. n is at least 1 here, so the
    // index is valid.
    int sel = s->selection < n ? s->selection : n - 1;
    const Shelf* chosen = &st->shelves[sel];
    // Null for an empty shelf or an index past the library's end; the tint is then left out.
    const Game* first_game = chosen->item_count > 0 && chosen->items[0] < app->library.count
                                 ? &app->library.games[chosen->items[0]]
                                 : nullptr;

    // While open it takes every pointer region: nothing under it can be clicked.
    if (s->open) app->home.hits.count = 0;
    set_screen_opacity(r, a);
    fill_rect(r, 0, 0, 1920, 1080, 0xf60d0705u);
    // The selected shelf's first game tints the screen (its backdrop, once pictures come).
    if (first_game) {
        set_opacity(r, 0.22f);
        uint32_t c = placeholder_colour(first_game->id);
        fill_gradient_v(r, 0, 0, 1920, 1080, with_alpha(c, 0xff), with_alpha(c, 0x30));
        set_opacity(r, 1);
    }
    fill_gradient_h(r, 0, 0, 1180, 1080, 0xf00d0705u, 0x000d0705u);

    Font* bold = screen_font(app, FONT_BOLD);
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    Font* regular = screen_font(app, FONT_REGULAR);
    float hw = draw_text(bold, 28, 96, 52, COLOUR_STRONG, "Shelves");
    char count[16];
    snprintf(count, sizeof count, "%d", n);
    draw_text(regular, 22, 96 + hw + 14, 57, COLOUR_MUTED, count);

    int rows = shelves_rows_per_column(n);
    // Only decides where the fan stands. The rows get their columns from shelves_row_position, so
    // both must agree on when a second column starts.
    bool two_columns = n >= 16;
    float sx, sy;
    shelves_row_position(n, sel, &sx, &sy);
    float box_x = sx - 22, box_y = sy - 7;
    if (!s->box_valid) {
        s->box_x = box_x;
        s->box_y = box_y;
        s->box_valid = true;
    } else {
        // The exponential makes the glide independent of the frame rate: at 60 frames a second a
        // step covers about 28% of the way, and two steps cover 49%, the same as one step at 30.
        float k = (float)(1.0 - exp(-20.0 * dt));
        s->box_x += (box_x - s->box_x) * k;
        s->box_y += (box_y - s->box_y) * k;
    }
    draw_panel(r, s->box_x, s->box_y, 480, 46, 14, 0x1effffffu, 0x46ffffffu);
    fill_round_rect(r, s->box_x, s->box_y + 13, 4, 20, 2, COLOUR_ACCENT);

    // While fading out, 9 seconds puts every row past its entrance, so the list fades as a whole.
    double since_open = s->open ? now - s->opened_at : 9.0;
    for (int i = 0; i < n; i++) {
        float x, y;
        shelves_row_position(n, i, &x, &y);
        // Rows enter one after another, 0.018 s apart, and each column 0.06 s after the one
        // before: the fourth row of the second column waits 0.054 + 0.06 = 0.114 s.
        double delay = 0.018 * (i % rows) + 0.06 * (i / rows);
        double t = (since_open - delay) / 0.3;
        float p = t >= 1 ? 1.0f : t <= 0 ? 0.0f : (float)(1.0 - pow(1.0 - t, 3));
        // A row that has not begun to appear gets no pointer region either.
        if (p <= 0) continue;
        set_opacity(r, p);
        float dx = -24.0f * (1.0f - p);
        bool selected = i == sel, current = i == st->current_shelf;
        uint32_t title_colour = selected ? COLOUR_STRONG : current ? 0xffebded6u : COLOUR_MUTED;
        char title[200];
        fit_text(semi, 28, st->shelves[i].title, 360, title, sizeof title);
        draw_text(semi, 28, x + dx, y + 2, title_colour, title);
        char items[16];
        snprintf(items, sizeof items, "%d", st->shelves[i].item_count);
        draw_text_right(regular, 20, x + dx + 428, y + 9, selected ? COLOUR_SOFT : 0x96aa968au, items);
        // The selected row has the box's accent bar in this place, so the dimmer mark is for the
        // current shelf only while another is selected.
        if (current && !selected) fill_round_rect(r, x - 22 + dx, y - 7 + 18, 4, 10, 2, 0x78f0c94cu);
        // The region lies at the row's resting place, without the slide dx, and matches the
        // selection box in size. Its value is the shelf's index.
        hit_list_add(&app->home.hits, x - 22, y - 7, 480, 46, HIT_SHELVES_ROW, i);
    }
    set_opacity(r, 1);

    // The fan of the selected shelf's first covers, the first one on top.
    float fan_x = two_columns ? 1380.0f : 1240.0f;
    int m = chosen->item_count < 5 ? chosen->item_count : 5;
    for (int k = m - 1; k >= 0; k--) {
        // Offsets are centred on 0: five covers give -2 to 2, so in one column their centres run
        // from 1004 to 1476, and the outer ones hang 44 pixels lower than the middle one.
        float off = (float)k - (float)(m - 1) / 2.0f;
        float cx = fan_x + off * 118.0f;
        float top = 360.0f + fabsf(off) * 22.0f;
        int gi = chosen->items[k];
        if (gi < 0 || gi >= app->library.count) continue;
        draw_shadow(r, cx - 108, top + 12, 216, 324, 18, 36, 0xb4000000u);
        draw_cover_placeholder(app, &app->library.games[gi], cx - 108, top, 216, 324, 26);
    }
    char title[200];
    Font* xbold = screen_font(app, FONT_EXTRABOLD);
    fit_text(xbold, 56, chosen->title, 700, title, sizeof title);
    draw_text_centred(xbold, 56, fan_x, 730, COLOUR_STRONG, title);
    char games[32];
    snprintf(games, sizeof games, "%d game%s", chosen->item_count, chosen->item_count == 1 ? "" : "s");
    draw_text_centred(regular, 26, fan_x, 806, COLOUR_SOFT, games);

    float hx = draw_hint(app, 96, 1014, HINT_ARROWS, "Move");
    hx = draw_hint(app, hx, 1014, HINT_CONFIRM, "Go to it");
    draw_hint(app, hx, 1014, HINT_BACK, "Back");
    // The opacity is the renderer's, so it must be put back for the screens drawn after this one.
    set_screen_opacity(r, 1);
    return true;
}
