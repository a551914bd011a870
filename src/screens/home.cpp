// The home screen: its state, its input (navigation along the shelves, favourites, the Shelves
// screen's trigger, the double Escape), starting the focused game and where the focus is. Its
// drawing is home_draw.cpp; the rules without drawing are home_nav.cpp; the shelves shelves.cpp.
#include "screens/home.h"

#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "core/sound.h"
#include "emulation/emulators.h"
#include "input/input.h"
#include "platform/platform.h"
#include "play/launch.h"
#include "screens/frame.h"
#include "screens/game_page.h"
#include "screens/menu.h"
#include "screens/notices.h"
#include "screens/shelves.h"
#include "screens/shelves_screen.h"
#include "state/marks.h"

// ---- shared by the home's files and the frame -----------------------------------------------------

bool home_launch_showing(const FrameState* app, double now) {
    // A negative launch_game means no launch. The message counts as showing for 3.4 s from
    // launch_at, and during that time home_input drops its input and at_rest stays false.
    return app->launch.launch_game >= 0 && now - app->launch.launch_at < 3.4;
}

Shelf* home_current_shelf(FrameState* app) {
    ShelfState* s = &app->shelves;
    // current_shelf is checked against shelf_count before it is used as an index, so callers get
    // null for an empty list as well as for an index that no longer fits.
    if (s->shelf_count <= 0 || s->current_shelf < 0 || s->current_shelf >= s->shelf_count) return nullptr;
    return &s->shelves[s->current_shelf];
}

const Game* home_game_at(const FrameState* app, int index) {
    if (index < 0 || index >= app->library.count) return nullptr;
    return &app->library.games[index];
}

// When go_to_shelf reports a change, move_at goes far into the past. draw_row nudges the focused
// cover for 0.5 s after move_at, so the new shelf's cover doesn't also wobble sideways while the
// row slides in.
void home_go_to(FrameState* app, int shelf, double now) {
    // go_to_shelf plays "shelf" itself.
    if (go_to_shelf(app, shelf, now)) app->home.motion.move_at = -9;
}

// ---- state --------------------------------------------------------------------------------------

void home_init(FrameState* app) {
    HomeState* h = &app->home;
    h->focused_game = -1;
    h->previous_focused_game = -1;
    // The -9 here and below puts a moment well before the first frame, so the animations timed
    // from it are already over when drawing starts.
    h->focus_changed_at = -9;
    h->last_input_at = 0;
    h->last_activity_at = 0;
    home_motion_reset(&h->motion);
    h->ring_valid = false;
    h->ring_shelf = -1;
    h->tabs_valid = false;
    h->favourite_anim_game = -1;
    h->favourite_anim_at = -9;
    h->escape_at = 0;
    h->quit_requested = false;
    h->battery_percent = -1;
    // With -99 the first draw_top_bar finds more than ten seconds gone and reads the battery at
    // once.
    h->battery_read_at = -99;
    h->dim_level = 0;
    char dim_text[64];
    // dim_text is filled only when env_get returns zero or more; otherwise null is passed on and
    // the unset buffer is never read.
    h->dim_after = dim_after_seconds(env_get("SOFA_DIM_AFTER", dim_text, sizeof dim_text) >= 0 ? dim_text : nullptr);
    h->roll_remaining = h->roll_total = 0;
    h->roll_step = 1;
    h->roll_next_at = 0;
    h->started_at = 0.6;
    h->device = 0;
    h->hits.count = 0;
    h->pointer_known = false;
    h->wash_count = 0;
    // -2 is no game's index and also differs from the -1 of "no focus", so the first focused game
    // always starts a wash.
    h->wash_game = -2;
    h->play_pressed_at = -9;
    h->logged_game = -1;
    h->logged_shelf = -1;
    h->notice_text[0] = 0;
    h->notice_at = -9;
    h->told_unsaved = false;
    shelves_screen_init(&h->shelves_screen);
    game_page_init(&app->page);
    menu_init(&app->menu);
    settings_screen_init(app);
    emulators_screen_init(app);
    launch_reset(&app->launch);
    h->initialised = true;
}

bool home_quit_requested(const FrameState* app) { return app->home.quit_requested; }

// The six seconds count from last_activity_at, which home_note_focus also sets, so a focus that
// changes without a press still keeps the loop drawing at full rate.
bool at_rest(const FrameState* app, double now) {
    const HomeState* h = &app->home;
    return now - h->last_activity_at > 6.0 && !app->scan.scanning && !home_launch_showing(app, now) &&
           !roll_running(app);
}

bool home_open(const FrameState*) { return true; }

// ---- input ----------------------------------------------------------------------------------------

void home_start_game(FrameState* app, int game, double now) {
    app->home.play_pressed_at = now;
    LaunchRect spot = {0, 0, 0, 0};
    const LaunchRect* from = nullptr;
    if (Shelf* shelf = home_current_shelf(app)) {
        // The start can concern a game other than the focused cover's. Then from stays null and
        // the launch has no rectangle to grow from.
        if (shelf->focus >= 0 && shelf->focus < shelf->item_count && shelf->items[shelf->focus] == game) {
            // The cover's rectangle as draw_row lays it out, so the overlay grows from the cover itself.
            spot = row_cover_rect(shelf->focus, shelf->scroll, app->shelves.cover_focus[game]);
            // from points at a local, so the rectangle lives only as long as this function runs.
            from = &spot;
        }
    }
    LaunchChoices choices = {app->settings.sounds, app->settings.step_aside, catalogue_name_of_program};
    start_game(&app->launch, app->library.games, app->library.count, game, now, from, &choices);
}

void home_input(FrameState* app, const InputFrame* in, double now) {
    HomeState* h = &app->home;
    ShelfState* s = &app->shelves;
    // Returning here drops every press while the launch message is up, including Escape and a
    // second confirm.
    if (home_launch_showing(app, now)) return;
    bool games = app->library.count > 0;

    // With an empty library the confirm press opens the folder browser, but not during a scan,
    // when draw_empty_home shows no button either.
    if (in->confirm && !games && !app->scan.scanning) {
        BrowserRequest request = {BROWSE_GAME_FOLDER, nullptr, nullptr, nullptr, nullptr};
        browser_open(app, &request, now);
        play_sound_if_on(app->settings.sounds, SOUND_SELECT);
        return;
    }

    // Spaces alone don't open the search, but they are kept once another character is there: "a b"
    // is passed on whole, while " " does nothing.
    bool typed = false;
    for (const char* c = in->typed; *c; c++)
        if (*c != ' ') typed = true;
    int focus_game = h->focused_game;
    // One action at most is taken per frame, in this order of precedence. A trigger with fewer
    // than two shelves falls through to the later branches.
    if (in->trigger && s->shelf_count >= 2) {
        shelves_screen_open(app, now);
    } else if (in->menu) {
        menu_open(app, now);
    } else if (in->view || typed) {
        search_open_typed(app, typed ? in->typed : "", now);
    } else if (in->button_y && focus_game >= 0) {
        game_page_open(app, now);
    } else if (in->button_x && focus_game >= 0) {
        const Game* g = home_game_at(app, focus_game);
        bool was = s->is_favourite[focus_game] != 0;
        Result saved = result_ok();
        if (g && !toggle_mark(&app->marks, 'f', g, !was, &saved) && !saved) {
            play_sound_if_on(app->settings.sounds, SOUND_EDGE);
            show_notice(app, "Favourites couldn't be saved.", now);
        } else if (g && saved) {
            h->favourite_anim_game = focus_game;
            h->favourite_anim_at = now;
            h->favourite_anim_added = !was;
            play_sound_if_on(app->settings.sounds, SOUND_TOGGLE);
            show_notice(app, was ? "Taken out of Favourites" : "Added to Favourites", now);
            // The rebuild comes after the mark has changed, so the shelves are built from the new
            // state. The values needed from the old one, was and focus_game, were read beforehand.
            build_shelves(app, "", "", false);
        }
    } else if (in->escape && home_escape(&h->escape_at, now)) {
        h->quit_requested = true;
        log_line("quit: Escape twice");
    }

    // These presses use up the frame even when their branch did nothing, such as the trigger with
    // a single shelf. Escape isn't among them, so navigation still runs beside it.
    if (in->menu || typed || in->view || in->button_y || in->button_x || in->trigger) return;
    Shelf* shelf = home_current_shelf(app);
    if (!games || !shelf) return;

    NavKeys keys = {in->up != 0, in->down != 0, in->left != 0, in->right != 0, in->page_left != 0,
                    in->page_right != 0};
    // home_navigate decides from the counts and returns what should happen; the sounds, the new
    // focus and the change of shelf are applied here.
    NavResult r = home_navigate(&h->motion, keys, shelf->focus, shelf->item_count, s->current_shelf,
                                s->shelf_count, now);
    if (r.play_edge) play_sound_if_on(app->settings.sounds, SOUND_EDGE);
    if (r.play_move) play_sound_if_on(app->settings.sounds, SOUND_MOVE);
    if (r.focus != shelf->focus) {
        shelf->focus = r.focus;
        // Set only on a real change of focus, since draw_row brightens the scroll bar's thumb from
        // this moment.
        s->last_focus_move = now;
    }
    if (r.go_to_shelf >= 0) home_go_to(app, r.go_to_shelf, now);
    if (in->confirm) {
        // The shelf is fetched again because home_go_to may just have switched it: a confirm in
        // the same frame starts the new shelf's game. That shelf can be empty, hence the bounds
        // check.
        Shelf* cur = home_current_shelf(app);
        if (cur && cur->item_count > 0 && cur->focus >= 0 && cur->focus < cur->item_count)
            home_start_game(app, cur->items[cur->focus], now);
    }
}

// ---- where the focus is ---------------------------------------------------------------------------

// Bench runs log where the focus is, so that scripted presses can be checked from the log.
void home_log_focus(FrameState* app) {
    HomeState* h = &app->home;
    const ShelfState* s = &app->shelves;
    const Shelf* shelf = home_current_shelf(app);
    int shelf_index = shelf ? s->current_shelf : -1;
    if (shelf && shelf_index != h->logged_shelf)
        log_line("shelf: \"%s\", %d of %d", shelf->title, shelf_index + 1, s->shelf_count);
    // Remembered even when there is no shelf (-1), so returning to the same shelf after that is
    // logged again.
    h->logged_shelf = shelf_index;
    const Game* g = home_game_at(app, h->focused_game);
    if (g && h->focused_game != h->logged_game && shelf) log_line("focus: \"%s\" on \"%s\"", g->name, shelf->title);
    h->logged_game = h->focused_game;
}

// The focused game follows the current shelf; a change restarts the hero's and backdrop's fades.
void home_note_focus(FrameState* app, double now) {
    HomeState* h = &app->home;
    int f = shelf_focused_game(app);
    // Without this return the fades would restart on every frame.
    if (f == h->focused_game) return;
    // Only one earlier game is kept. If the focus moves from A to B to C within the fade, B
    // becomes the one fading out and A disappears at once.
    h->previous_focused_game = h->focused_game;
    h->focused_game = f;
    h->focus_changed_at = now;
    h->last_activity_at = now;
}
