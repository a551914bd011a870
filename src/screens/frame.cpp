// The frame: the screen stack (the topmost open screen takes the input, every screen draws bottom
// first), the pointer's regions turned into presses, and the model's changes shown in one place
// (shelves, focus, launch status). The screens keep their own state in FrameState.
#include "screens/frame.h"

#include <stdio.h>
#include <string.h>

#include "core/build_settings.h"
#include "core/log.h"
#include "core/sound.h"
#include "draw/font.h"
#include "draw/icons.h"
#include "draw/pictures.h"
#include "input/input.h"
#include "library/game_folders.h"
#include "library/scan.h"
#include "screens/notices.h"
#include "screens/shelves_screen.h"
#include "screens/widgets.h"

// ---- the screen stack ----------------------------------------------------------------------------

// One screen: whether it is open (the topmost open one takes the frame's input), its input, and
// its drawing (every screen is asked, bottom first; a closed one may still be fading out). A
// screen's draw returns false when it has the whole screen to itself this frame.
struct Screen {
    bool (*open)(const FrameState* app);
    void (*input)(FrameState* app, const InputFrame* in, double now);
    bool (*draw)(FrameState* app, const FrameClock* clock);
};

// Bottom first. A new screen is one line here and its own file pair.
static const Screen SCREENS[] = {
    {home_open, home_input, home_draw},
    {shelves_screen_is_open, shelves_screen_input, shelves_screen_draw},
    {game_page_is_open, game_page_input, game_page_draw},
    {manage_is_open, manage_input, manage_draw},
    {menu_is_open, menu_input, menu_draw},
    {search_is_open, search_input, search_draw},
    {settings_is_open, settings_input, settings_draw},
    {emulators_is_open, emulators_input, emulators_draw},
    {browser_is_open, browser_input, browser_draw},
    {text_entry_is_open, text_entry_input, text_entry_draw},
};
enum { SCREEN_COUNT = sizeof SCREENS / sizeof SCREENS[0] };

static int top_screen(const FrameState* app) {
    for (int i = SCREEN_COUNT - 1; i > 0; i--)
        if (SCREENS[i].open(app)) return i;
    return 0;
}

static void draw_screens(FrameState* app, const FrameClock* clock) {
    if (!app->renderer) return;
    for (int i = 0; i < SCREEN_COUNT; i++)
        if (!SCREENS[i].draw(app, clock)) return;
    // The settings and the file browser cover the top notice and show it at their bottom.
    if (browser_is_open(app)) notices_draw_bottom(app, clock->now);
    else if (!settings_is_open(app)) notices_draw(app, clock->now);
    launch_message_draw(app, clock->now);
    dim_draw(app, clock);
}

// ---- the pointer -----------------------------------------------------------------------------------

static void press_button(InputFrame* in, int kind) {
    switch (kind) {
        case HINT_CONFIRM: in->confirm = 1; break;
        case HINT_BACK: in->back = 1; break;
        case HINT_Y: in->button_y = 1; break;
        case HINT_X: in->button_x = 1; break;
        case HINT_MENU: in->menu = 1; break;
        default: break;
    }
}

// Turns this frame's pointer use into button presses, from the regions drawn last frame.
static void pointer_to_buttons(FrameState* app, InputFrame* in, double now) {
    HomeState* h = &app->home;
    ShelvesScreen* ss = &h->shelves_screen;
    if (in->pointer_moved || in->click) {
        h->pointer_x = in->pointer_x;
        h->pointer_y = in->pointer_y;
        h->pointer_known = true;
        h->pointer_seen_at = now;
    }
    if (in->right_click) in->back = 1;
    if (in->wheel) {
        bool vertical = (ss->open || app->page.open || settings_is_open(app) || app->search.open ||
                         app->browser.open || app->text_entry.open || app->manage.open) && !menu_is_open(app);
        if (vertical) {
            if (in->wheel < 0) in->up = 1; else in->down = 1;
        } else {
            if (in->wheel < 0) in->left = 1; else in->right = 1;
        }
    }
    if (!(in->pointer_moved || in->click)) return;
    const HitRegion* hit = hit_list_find(&h->hits, in->pointer_x, in->pointer_y);
    if (!hit) return;
    // The list screens over the home screen take their own regions.
    if (text_entry_pointer(app, hit->action, hit->value, in->click, now) ||
        browser_pointer(app, hit->action, hit->value, in->click, now) ||
        search_pointer(app, hit->action, hit->value, in->click, now) ||
        emulators_pointer(app, hit->action, hit->value, in->click, now) ||
        manage_pointer(app, hit->action, hit->value, in->click, now))
        return;
    // A list's row under the pointer is selected; a click on the selected one chooses it.
    if (hit->action == HIT_MENU_TILE && menu_is_open(app)) {
        if (menu_point_at(app, hit->value, now) && in->click) in->confirm = 1;
        return;
    }
    if (hit->action == HIT_SETTINGS_ROW && settings_is_open(app)) {
        if (settings_point_at(app, hit->value, now) && in->click) in->confirm = 1;
        return;
    }
    if (hit->action == HIT_SHELVES_ROW && ss->open) {
        if (ss->selection != hit->value) {
            ss->selection = hit->value;
            ss->moved_at = now;
            play_sound_if_on(app->settings.sounds, SOUND_MOVE);
        } else if (in->click) {
            in->confirm = 1;
        }
        return;
    }
    if (!in->click) return;
    if (hit->action == HIT_PAGE_SHOT && app->page.open) {
        GamePageState* p = &app->page;
        if (hit->value != p->shot) {
            p->previous_shot = p->shot;
            p->shot = hit->value;
            p->shot_at = now;
            play_sound_if_on(app->settings.sounds, SOUND_MOVE);
        }
        return;
    }
    Shelf* shelf = home_current_shelf(app);
    switch (hit->action) {
        case HIT_BUTTON: press_button(in, hit->value); break;
        case HIT_COVER:
            if (shelf && !ss->open && !app->page.open && hit->value >= 0 && hit->value < shelf->item_count) {
                if (hit->value == shelf->focus) {
                    in->confirm = 1;
                } else {
                    shelf->focus = hit->value;
                    play_sound_if_on(app->settings.sounds, SOUND_MOVE);
                }
            }
            break;
        case HIT_SHELF_TAB:
            if (!ss->open) home_go_to(app, hit->value, now);
            break;
        case HIT_SHELF_COUNTER:
            if (!ss->open) shelves_screen_open(app, now);
            break;
        default: break;
    }
}

// ---- the frame -------------------------------------------------------------------------------------

static bool any_input(const InputFrame* in) {
    return in->up || in->down || in->left || in->right || in->confirm || in->back || in->button_y ||
           in->menu || in->button_x || in->page_left || in->page_right || in->view || in->trigger ||
           in->erase || in->click || in->right_click || in->wheel || in->typed[0] || in->escape;
}

// The first start without settings.txt: the usual folders of games are looked for and the
// settings written, so that the next start is not a first one.
static void first_run_step(FrameState* app, double now) {
    app->first_run = false;
    char text[GAME_FOLDERS_TEXT_BYTES];
    int added = find_game_folders(&app->settings, text, sizeof text);
    settings_save(app);
    if (added <= 0) return;
    start_scan(app);
    char notice[GAME_FOLDERS_TEXT_BYTES + 32];
    snprintf(notice, sizeof notice, "Found your games in %s", text);
    show_notice(app, notice, now);
}

// Fetched pictures fill the games' empty picture paths: the focused game each frame, and a round
// of the whole list, 8 games a frame, whenever the art cache or the games changed since the last one.
static void fill_picture_paths(FrameState* app) {
    HomeState* h = &app->home;
    Library* lib = &app->library;
    uint32_t changes = art_change_count();
    if (changes != h->art_seen || h->art_games_seen != app->games_generation || h->art_list_seen != app->list_generation) {
        h->art_seen = changes;
        h->art_games_seen = app->games_generation;
        h->art_list_seen = app->list_generation;
        h->art_round_left = lib->count;
    }
    if (h->focused_game >= 0 && h->focused_game < lib->count) fill_pictures_from_art(&lib->games[h->focused_game]);
    for (int n = 0; n < 8 && h->art_round_left > 0 && lib->count > 0; n++, h->art_round_left--) {
        if (h->art_cursor < 0 || h->art_cursor >= lib->count) h->art_cursor = 0;
        fill_pictures_from_art(&lib->games[h->art_cursor++]);
    }
}

void update_frame(FrameState* app, double now, double dt, const InputFrame* input, double wall_seconds,
                  const char* clock_text) {
    HomeState* h = &app->home;
    if (!h->initialised) home_init(app);
    if (app->first_run) first_run_step(app, now);
    InputFrame in = {};
    if (input) in = *input;
    h->last_pointer_frame = now;

    // The pointer hits the regions drawn last frame; then the list starts afresh for this one.
    bool pointer_used = in.pointer_moved || in.click || in.wheel || in.right_click;
    if (pointer_used && h->dim_level <= 0.5f) pointer_to_buttons(app, &in, now);
    h->hits.count = 0;
    if (in.pointer_moved) h->last_input_at = h->last_activity_at = now;

    if (in.device) h->device = in.device;
    bool pressed = any_input(&in);
    if (pressed) {
        h->last_input_at = h->last_activity_at = now;
        if (h->started_at > now) h->started_at = now;
    }
    // A dim screen's first press only wakes it; any press stops a roll where it got to.
    if (pressed && (h->dim_level > 0.5f || roll_running(app))) {
        if (app->options.bench) log_line(roll_running(app) ? "surprise: stopped" : "dim: woken");
        stop_roll(app);
        char device = in.device;
        in = InputFrame{};
        in.device = device;
    }
    bool dim = dim_wanted(app->settings.dim, now - h->last_input_at, h->dim_after, home_launch_showing(app, now),
                          app->scan.scanning);
    float was_dim = h->dim_level;
    h->dim_level = dim_step(h->dim_level, dim, dt);
    if (app->options.bench && was_dim <= 0.5f && h->dim_level > 0.5f) log_line("dim: dimmed");
    if (in.connected || in.disconnected) h->last_activity_at = now;

    if (in.connected) {
        show_notice(app, in.connected == 'p' ? "PlayStation controller connected" : "Controller connected", now);
        play_sound_if_on(app->settings.sounds, SOUND_SELECT);
    } else if (in.disconnected) {
        show_notice(app, "Controller disconnected", now);
        play_sound_if_on(app->settings.sounds, SOUND_BACK);
    }

    // Only the topmost open screen gets the frame's input.
    SCREENS[top_screen(app)].input(app, &in, now);

    if (in.back && home_launch_showing(app, now)) app->launch.launch_at = -9;
    launch_message_update(app, now);

    if (app->launch.battle_net.game >= 0)
        battle_net_retry_update(&app->launch, app->library.games, app->library.count, now);

    roll_update(app, now);
    home_note_focus(app, now);

    frame_poll_library(app);
    game_page_follow(app, now);
    notices_take_pending(app, now);
    if (!h->update_noticed && app->update.found.load(std::memory_order_acquire)) {
        h->update_noticed = true;
        char text[120];
        snprintf(text, sizeof text, "Sofabay %s is out. Get it from %s.", app->update.version, SOFA_UPDATE_SITE_NAME);
        show_notice(app, text, now);
    }
    // Shelves are made again for new details only while the home is shown alone and untouched.
    bool quiet = top_screen(app) == 0 && !home_launch_showing(app, now);
    shelves_idle_refresh(app, quiet, now, h->last_input_at);
    home_note_focus(app, now);
    // The game looked at last is served first (its priority is the loop's clock): the page's game
    // with its screenshots while the page is open, else the focused one.
    if (const Game* g = home_game_at(app, game_page_wanted(app)))
        ask_for_details(g, now, true);
    else if (const Game* f = home_game_at(app, h->focused_game))
        ask_for_details(f, now, false);
    fill_picture_paths(app);
    if (app->options.bench) home_log_focus(app);
    if (h->last_shelf_count != app->shelves.shelf_count) {
        h->last_shelf_count = app->shelves.shelf_count;
        h->last_activity_at = now;
        if (h->shelves_screen.open && app->shelves.shelf_count < 2) shelves_screen_close(app, now);
    }

    // Picture work (a decoded picture placed, rows uploaded) keeps the loop from resting.
    if (app->pictures && pictures_step(app->pictures, now)) h->last_activity_at = now;
    if (app->renderer) icons_set_scale(app->renderer, display_scale());
    FrameClock clock = {now, dt, (int64_t)wall_seconds, clock_text};
    draw_screens(app, &clock);
    if (notice_active(app, now)) h->last_activity_at = now;
}


// ---- the model's changes -------------------------------------------------------------------------

bool frame_start_library(FrameState* f) {
    bool have_library = library_startup(f);
    if (have_library && !shelves_init(&f->shelves))
        log_line("no room for the games' details: no genre or controller shelves");
    frame_hold_places(f);
    frame_take_library(f);
    return have_library;
}

void frame_stop_library(FrameState* f) {
    library_shutdown(f);
    browser_free(f);
    search_free(f);
    shelves_free(&f->shelves);
}

void frame_hold_places(FrameState* f) {
    HeldPlaces* h = &f->held;
    h->focus_store[0] = h->focus_id[0] = 0;
    h->launch_store[0] = h->launch_id[0] = 0;
    const Library* lib = &f->library;
    int focus = shelf_focused_game(f);
    if (focus >= 0) {
        COPY_FIELD(h->focus_store, lib->games[focus].store);
        COPY_FIELD(h->focus_id, lib->games[focus].id);
    }
    int launch = f->launch.launch_game;
    if (launch >= 0 && launch < lib->count) {
        COPY_FIELD(h->launch_store, lib->games[launch].store);
        COPY_FIELD(h->launch_id, lib->games[launch].id);
    }
}

void frame_take_library(FrameState* f) {
    HeldPlaces* h = &f->held;
    if (h->seen_games == f->games_generation && h->seen_list == f->list_generation) return;
    bool replaced = h->seen_list != f->list_generation;
    stop_roll(f);  // the shelves are made again: the roll's steps no longer mean the same games
    h->seen_games = f->games_generation;
    h->seen_list = f->list_generation;
    Library* lib = &f->library;
    if (!replaced) {
        if (lib->count > 0) build_shelves(f, "", "", false);
        if (f->search.open) search_refresh(f, true);
        return;
    }
    build_shelves(f, h->focus_store, h->focus_id, true);
    if (f->search.open) search_refresh(f, true);
    if (!h->launch_id[0]) return;
    f->launch.launch_game = -1;
    for (int i = 0; i < lib->count; i++)
        if (strcmp(lib->games[i].id, h->launch_id) == 0 && strcmp(lib->games[i].store, h->launch_store) == 0) {
            f->launch.launch_game = i;
            break;
        }
}

void frame_poll_library(FrameState* f) {
    frame_hold_places(f);
    poll_scan(f);
    frame_take_library(f);
}
