// The menu overlay: its seven items, the arming of the power actions, running an item ("Surprise
// me" picks its target and starts the roll of screens/notices), and its drawing over the zoomed
// home. The settings screen, search and the PC's power calls belong to their own modules.
#include "screens/menu.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "core/pc.h"
#include "core/sound.h"
#include "draw/font.h"
#include "draw/icons.h"
#include "draw/renderer.h"
#include "input/input.h"
#include "platform/platform.h"
#include "screens/frame.h"
#include "screens/home.h"
#include "screens/notices.h"
#include "screens/search.h"
#include "screens/settings_screen.h"
#include "screens/shelves.h"
#include "screens/theme.h"
#include "draw/shapes.h"
#include "screens/widgets.h"

// ---- the items ------------------------------------------------------------------------------------

struct MenuText {
    const char* name;
    const char* description;
    // A non-null question is what makes an item need two presses: menu_press tests this field, so
    // adding a question to an entry is enough to make that item arm first.
    const char* question;
};

// Indexed by MenuItem, so the entries must keep the order of that enum; run_item switches on the
// same numbers.
static const MenuText ITEMS[MENU_ITEMS] = {
    {"Search", "Find a game by its name.", nullptr},
    {"Surprise me", "Can't decide? It picks a game from your library.", nullptr},
    {"Settings", "Sounds, your folders of games, hidden games.", nullptr},
    {"Sleep", "Puts the PC to sleep. It wakes up where you left it.", "Press again to put the PC to sleep"},
    {"Restart", "Restarts the PC.", "Press again to restart the PC"},
    {"Shut down", "Turns the PC off.", "Press again to turn the PC off"},
    {"Exit to desktop", "Closes Sofabay.", nullptr},
};

const char* menu_item_name(int i) { return i >= 0 && i < MENU_ITEMS ? ITEMS[i].name : ""; }
const char* menu_item_description(int i) { return i >= 0 && i < MENU_ITEMS ? ITEMS[i].description : ""; }
// An index out of range gives null, which menu_press reads as an item that runs at once.
const char* menu_item_question(int i) { return i >= 0 && i < MENU_ITEMS ? ITEMS[i].question : nullptr; }

// The caller owns the armed state, and this changes it in place. With Sleep armed at 10.0, a press
// at 10.3 is ignored and leaves armed_at at 10.0, one at 10.6 runs, and one at 13.0 arms again.
MenuPress menu_press(int item, int* armed_item, double* armed_at, double now) {
    if (menu_item_question(item)) {
        double age = now - *armed_at;
        // A negative age, from a time earlier than the arming, counts as expired, so it can't run
        // a power action.
        if (*armed_item != item || age >= MENU_ARM_SECONDS || age < 0) {
            *armed_item = item;
            *armed_at = now;
            return MENU_PRESS_ARMED;
        }
        if (age < MENU_ARM_DEAF) return MENU_PRESS_IGNORED;
    }
    *armed_item = -1;
    return MENU_PRESS_RUN;
}

// With n = 10, focus = 3, random1 = 13 and random2 = 8, the first pick is 3, the focus itself, so
// the second gives (8 + 3 + 1) % 10 = 2. From there the roll has 7 steps in direction -1 and
// starts at 9.
RollPlan surprise_plan(int n, int focus, uint32_t random1, uint32_t random2) {
    RollPlan p = {0, 0, 1, 0};
    // With fewer than two games there is no other target, and the modulo by n - 1 below would
    // divide by zero when n is 1.
    if (n < 2) return p;
    int r = (int)(random1 % (uint32_t)n);
    // The offset added to r lies between 1 and n - 1, so the wrapped result can't come back to the
    // focus.
    if (r == focus) r = (int)((random2 % (uint32_t)(n - 1) + (uint32_t)r + 1) % (uint32_t)n);
    // At most 16 steps, and no more than the shelf has room for. By default the roll runs forward,
    // from r - 16 up to r on a long shelf.
    int l = n - 1 < 16 ? n - 1 : 16, m = 1;
    // Every step of the roll stays on the shelf: it comes from whichever side has room.
    if (r - l < 0) {
        // Too little room before the target, so the roll comes from after it: with n = 100 and r =
        // 5 it starts at 21 and counts down.
        m = -1;
        if (r + l > n - 1) {
            if (r < n / 2) {
                // Neither side has room for all the steps, so the longer side is used and the roll
                // starts at the very end of the shelf: the last game here, game 0 in the other
                // branch.
                l = n - 1 - r;
            } else {
                m = 1;
                l = r;
            }
        }
    }
    p.target = r;
    p.steps = l;
    p.direction = m;
    // Stepping p.steps times by p.direction from here ends exactly on the target; roll_update
    // depends on that, as it isn't told the target.
    p.start = r - l * m;
    return p;
}

// ---- state ----------------------------------------------------------------------------------------

void menu_init(MenuState* m) {
    memset(m, 0, sizeof *m);
    // Far enough in the past that the closing fade counts as over; zero could show a fade at
    // start-up if the clock begins near zero.
    m->opened_at = m->closed_at = m->moved_at = -9;
    m->armed_item = -1;
    m->armed_at = -9;
    m->previous_item = 0;
    // This value also marks the generator as not yet seeded; menu_open compares against it.
    m->random = 0x9e3779b9u;
}

void menu_open(FrameState* app, double now) {
    MenuState* m = &app->menu;
    m->open = true;
    m->item = 0;
    m->previous_item = 0;
    m->armed_item = -1;
    m->opened_at = m->moved_at = now;
    // Makes menu_draw put the selection box straight on the first tile instead of gliding from
    // where it was last time.
    m->box_valid = false;
    // Seeded from the clock once a run, so that each run surprises differently.
    if (m->random == 0x9e3779b9u) m->random ^= (uint32_t)hires_counter() | 1u;
    play_sound_if_on(app->settings.sounds, SOUND_SELECT);
}

void menu_close(FrameState* app, double now) {
    MenuState* m = &app->menu;
    // Without this check a second close would move closed_at and replay the fade.
    if (!m->open) return;
    m->open = false;
    m->closed_at = now;
    m->armed_item = -1;
}

bool menu_is_open(const FrameState* app) { return app->menu.open; }

static uint32_t next_random(MenuState* m) {
    uint32_t x = m->random;  // xorshift32: enough to pick a game
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Zero would stay zero under xorshift for good, so it is replaced by 1.
    m->random = x ? x : 1;
    return m->random;
}

// ---- running an item ------------------------------------------------------------------------------

static void surprise(FrameState* app, double now) {
    play_sound_if_on(app->settings.sounds, SOUND_SELECT);
    ShelfState* s = &app->shelves;
    // The shelf is found by its exact title; renaming it elsewhere would end in the notice below.
    int all = -1;
    for (int i = 0; i < s->shelf_count; i++)
        if (strcmp(s->shelves[i].title, "All games") == 0) all = i;
    if (all < 0 || s->shelves[all].item_count < 2) {
        show_notice(app, "There aren't enough games to pick from yet.", now);
        return;
    }
    // The roll moves the focus of the current shelf, so "All games" has to be current before it
    // starts.
    if (s->current_shelf != all) {
        s->previous_shelf = s->current_shelf;
        s->shelf_switched_at = now;
        s->current_shelf = all;
    }
    Shelf* shelf = &s->shelves[all];
    uint32_t r1 = next_random(&app->menu), r2 = next_random(&app->menu);
    RollPlan p = surprise_plan(shelf->item_count, shelf->focus, r1, r2);
    // The focus jumps to the start of the roll, not to the target; the steps of roll_update bring
    // it there.
    shelf->focus = p.start;
    s->last_focus_move = now;
    if (app->options.bench) log_line("surprise: from %d to %d in %d steps", p.start, p.target, p.steps);
    // The first step waits 0.3 s, by which time the menu's 0.22 s closing fade is over.
    start_roll(app, p.steps, p.direction, now + 0.3);
}

static void run_item(FrameState* app, int item, double now) {
    switch (item) {
        case MENU_SEARCH:
            search_open(app, now);
            break;
        case MENU_SURPRISE: surprise(app, now); break;
        case MENU_SETTINGS: settings_open(app, now); break;
        case MENU_SLEEP: power_action(POWER_SLEEP, app->options.bench, app->window); break;
        case MENU_RESTART: power_action(POWER_RESTART, app->options.bench, app->window); break;
        case MENU_SHUT_DOWN: power_action(POWER_SHUT_DOWN, app->options.bench, app->window); break;
        case MENU_EXIT:
            // Just raises a flag; nothing is torn down here.
            app->home.quit_requested = true;
            log_line("quit: Exit to desktop");
            break;
        default: break;
    }
}

static void select_item(FrameState* app, int item, double now) {
    MenuState* m = &app->menu;
    if (item == m->item || item < 0 || item >= MENU_ITEMS) return;
    m->previous_item = m->item;
    m->item = item;
    m->moved_at = now;
    // Moving away disarms, so coming back to a power action takes two presses again.
    m->armed_item = -1;
    play_sound_if_on(app->settings.sounds, SOUND_MOVE);
}

bool menu_point_at(FrameState* app, int item, double now) {
    if (item == app->menu.item) return true;
    select_item(app, item, now);
    return false;
}

void menu_input(FrameState* app, const InputFrame* in, double now) {
    MenuState* m = &app->menu;
    if (in->back || in->menu || in->escape) {
        menu_close(app, now);
        play_sound_if_on(app->settings.sounds, SOUND_BACK);
        return;
    }
    if (in->left && m->item > 0) select_item(app, m->item - 1, now);
    // Tested against the item as the left move may have changed it, so left and right in one frame
    // cancel out except on the first tile.
    if (in->right && m->item < MENU_ITEMS - 1) select_item(app, m->item + 1, now);
    if (!in->confirm) return;
    // A confirm in the same frame as a move applies to the newly selected tile; since the move
    // disarmed it, a power action can only arm here.
    MenuPress p = menu_press(m->item, &m->armed_item, &m->armed_at, now);
    if (p == MENU_PRESS_ARMED) play_sound_if_on(app->settings.sounds, SOUND_TOGGLE);
    if (p != MENU_PRESS_RUN) return;
    // Closed before the item runs, so whatever it opens finds the menu shut. menu_close leaves
    // m->item alone, which the next line needs.
    menu_close(app, now);
    run_item(app, m->item, now);
}

// ---- drawing --------------------------------------------------------------------------------------

float menu_opening(const FrameState* app, double now) {
    const MenuState* m = &app->menu;
    if (m->open) return ease_out_cubic((now - m->opened_at) / 0.3);
    // A menu that has never been opened has closed_at at -9, so t is past 1 and nothing is drawn.
    double t = (now - m->closed_at) / 0.22;
    if (t < 0 || t >= 1) return 0.0f;
    return 1.0f - ease_out_cubic(t);
}

// A pitch of 140 with 64 more before the power actions: tile 2 ends at 840 and tile 3 starts at
// 940. The whole row spans 456 to 1464, centred on 960.
static float tile_x(int i) { return 456.0f + 140.0f * (float)i + (i >= 3 ? 64.0f : 0.0f); }
static const float TILE_Y = 764, TILE = 104;

// The tile's icon, 60 px, 22 px inside it (centred in the 104 px tile).
static void draw_tile_picture(FrameState* app, int i, float x, float y) {
    // Relies on the icons from ICON_SEARCH onward being in the order of MenuItem.
    draw_icon(app->renderer, ICON_SEARCH + i, x + 22, y + 22, 60);
}

bool menu_draw(FrameState* app, const FrameClock* clock) {
    MenuState* m = &app->menu;
    double now = clock->now;
    float a = menu_opening(app, now);
    if (a <= 0.0f) return true;
    Renderer* r = app->renderer;
    // Has to come before the loop below, which adds the menu's own tiles to the same list.
    if (m->open) app->home.hits.count = 0;  // nothing under it can be clicked
    set_screen_opacity(r, a);
    fill_rect(r, 0, 0, CANVAS_W, CANVAS_H, 0xa00d0705u);
    fill_gradient_v(r, 0, 220, CANVAS_W, 330, 0x000d0705u, 0xf60d0705u);
    fill_rect(r, 0, 550, CANVAS_W, CANVAS_H - 550, 0xf60d0705u);

    float target = tile_x(m->item);
    if (!m->box_valid) {
        m->box_x = target;
        m->box_valid = true;
    }
    m->box_x += (target - m->box_x) * ease_factor(18, clock->dt);
    draw_glow(r, m->box_x + TILE / 2 - 112, TILE_Y + TILE / 2 - 112, 224, 224, 0x2cffffffu);

    // The divider between the two groups, in the middle of the gap from 840 to 940.
    fill_rect(r, 889, 788, 2, 56, 0x2effffffu);
    for (int i = 0; i < MENU_ITEMS; i++) {
        // Each tile starts 0.028 s after the one to its left, so the last begins at 0.168 s and
        // settles at 0.488 s. While closing, rise stays 1 and the tiles just fade in place.
        double t = (now - m->opened_at - 0.028 * i) / 0.32;
        float rise = m->open ? ease_out_cubic(t) : 1.0f;
        float x = tile_x(i), y = TILE_Y + 46 * (1 - rise);
        set_opacity(r, rise);
        fill_round_rect(r, x, y, TILE, TILE, 26, 0x16ffffffu);
        // Full highlight when the box is on the tile, none from 140 px away, so it passes from
        // tile to tile with the box: halfway between two neighbours each has 0.5.
        float near = 1.0f - fabsf(x - m->box_x) / 140.0f;
        if (near > 0) fill_round_rect(r, x, y, TILE, TILE, 26, colour_alpha(0x32ffffffu, near));
        stroke_round_rect(r, x, y, TILE, TILE, 26, 1.5f, 0x6effffffu);
        draw_tile_picture(app, i, x, y);
        set_opacity(r, 1);
        // Uses the resting position, not y, so the clickable area doesn't move while the tile
        // rises.
        hit_list_add(&app->home.hits, x, TILE_Y, TILE, TILE, HIT_MENU_TILE, i);
    }
    stroke_round_rect(r, m->box_x - 7, TILE_Y - 7, 118, 118, 59, 3, 0xebffffffu);

    // The name slides in from the side the selection came from.
    float slide = 1.0f - ease_out_cubic((now - m->moved_at) / 0.2);
    float dir = m->item > m->previous_item ? 1.0f : m->item < m->previous_item ? -1.0f : 0.0f;
    Font* extra = screen_font(app, FONT_EXTRABOLD);
    Font* regular = screen_font(app, FONT_REGULAR);
    set_opacity(r, 1.0f - 0.6f * slide);
    draw_text_centred(extra, 64, 960 + 28 * dir * slide, 566 - 40, COLOUR_STRONG, ITEMS[m->item].name);
    set_opacity(r, 1);
    // The time is checked as well because armed_item stays set after the 3 s run out; the
    // description returns just when menu_press would arm afresh.
    bool armed = m->armed_item == m->item && now - m->armed_at < MENU_ARM_SECONDS;
    if (armed)
        draw_text_centred(regular, 26, 960, 660 - 16, COLOUR_ACCENT, ITEMS[m->item].question);
    else
        draw_text_centred(regular, 26, 960, 660 - 16, COLOUR_SOFT, ITEMS[m->item].description);

    float x = MARGIN_LEFT;
    x = draw_hint(app, x, HINTS_Y, HINT_LEFT_RIGHT, "Move");
    x = draw_hint(app, x, HINTS_Y, HINT_CONFIRM, armed ? "Yes" : "Choose");
    draw_hint(app, x, HINTS_Y, HINT_BACK, "Back");
    set_screen_opacity(r, 1);
    return true;
}
