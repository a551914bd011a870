// The game page's state, its input, following its game through library changes, and the texts
// and paging rules it draws with. Its drawing and the launch message are game_page_draw.cpp.
#include "screens/game_page.h"

#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "core/sound.h"
#include "emulation/emulators.h"
#include "input/input.h"
#include "library/game.h"
#include "play/launch.h"
#include "screens/frame.h"
#include "screens/game_texts.h"
#include "screens/home.h"

// Holds the page's state in app->page, changes it from input and works out the texts and numbers
// that the drawing uses. Opening stores an index together with the game's (store, id); after a
// library change, game_page_follow must run before the index is used again, because the pair is
// what finds the game's new place. Input trusts the details last read for the number of
// screenshots and lets the scroll run past the end, since only the drawing knows how many lines
// the text wraps to.
ManageOpen game_page_manage_open = manage_open;

static DetailsSource g_details_source = art_details;

void game_page_set_details_source_for_tests(DetailsSource source) {
    g_details_source = source ? source : art_details;
}

// ---- state ---------------------------------------------------------------------------------------

void game_page_init(GamePageState* page) {
    // Zero is a real game index and a real time, so those fields get other values after the wipe.
    // With -9 as the opening time, a closed page is past its 0.2 s fade-out even when the clock
    // starts at 0.
    memset(page, 0, sizeof *page);
    page->game = -1;
    page->opened_at = -9;
    page->previous_shot = -1;
    page->shot_at = -9;
}

static const Game* page_game(const FrameState* app) {
    return home_game_at(app, app->page.game);
}

// Once a frame (and at opening): the game's details as the art cache has them now.
void game_page_read_details(FrameState* app) {
    GamePageState* p = &app->page;
    const Game* g = page_game(app);
    if (!g) return;
    g_details_source(g, &p->details);
    p->details_read = true;
}

void open_game_page(FrameState* app, int index, double now) {
    const Game* g = home_game_at(app, index);
    if (!g) return;
    GamePageState* p = &app->page;
    play_sound_if_on(app->settings.sounds, SOUND_SELECT);
    p->open = true;
    p->game = index;
    // The pair is copied because an index may point to another game once the library changes.
    COPY_FIELD(p->store, g->store);
    COPY_FIELD(p->id, g->id);
    p->scroll = 0;
    p->shot = 0;
    p->previous_shot = -1;
    p->opened_at = p->shot_at = now;
    // Wiped before the read, so that nothing of the last game's details can stay behind.
    memset(&p->details, 0, sizeof p->details);
    p->details_read = false;
    game_page_read_details(app);
    log_line("game page: \"%s\"", g->name);
}

void game_page_open(FrameState* app, double now) { open_game_page(app, app->home.focused_game, now); }

void game_page_close(FrameState* app, double now) {
    GamePageState* p = &app->page;
    if (!p->open) return;
    // The game and details are kept, because the fade-out still draws them. opened_at now holds
    // the closing time; the return above stops a second close from restarting the fade.
    p->open = false;
    p->opened_at = now;
    log_line("game page closed");
}

bool game_page_is_open(const FrameState* app) { return app->page.open; }

int game_page_wanted(const FrameState* app) { return app->page.open ? app->page.game : -1; }

void game_page_follow(FrameState* app, double now) {
    GamePageState* p = &app->page;
    // A closed page that still has a game is followed too: it may be fading out, and the launch
    // message compares its index with the launched game's.
    if (!p->open && p->game < 0) return;
    const Library* lib = &app->library;
    const Game* g = home_game_at(app, p->game);
    if (g && strcmp(g->id, p->id) == 0 && strcmp(g->store, p->store) == 0) return;
    for (int i = 0; i < lib->count; i++)
        if (strcmp(lib->games[i].id, p->id) == 0 && strcmp(lib->games[i].store, p->store) == 0) {
            p->game = i;
            return;
        }
    // With the page closed and -1 here, later calls return at the first test instead of searching
    // again.
    p->game = -1;
    if (p->open) {
        log_line("game page: its game is gone");
        game_page_close(app, now);
    }
}

// ---- input ---------------------------------------------------------------------------------------

void game_page_input(FrameState* app, const InputFrame* in, double now) {
    GamePageState* p = &app->page;
    bool sounds = app->settings.sounds;
    // Leaving is tested first and returns, so a frame that also carries another press only closes
    // the page.
    if (in->back || in->button_y || in->escape) {
        game_page_close(app, now);
        play_sound_if_on(sounds, SOUND_BACK);
        return;
    }
    if (in->button_x) {
        if (game_page_manage_open) {
            game_page_manage_open(app, now);
        } else {
            const Game* g = page_game(app);
            play_sound_if_on(sounds, SOUND_SELECT);
            log_line("manage: \"%s\" (the Manage menu is not built in)", g ? g->name : "");
        }
        return;
    }
    // Only screenshots already fetched can be chosen, and the choice does not wrap round: with 3
    // of them, shot 2 fails 2 < 2 and stays. With none, the limit is -1 and right does nothing.
    int on_disk = p->details.shots_done;
    if (in->right && p->shot < on_disk - 1) {
        p->previous_shot = p->shot;
        p->shot++;
        p->shot_at = now;
        play_sound_if_on(sounds, SOUND_MOVE);
    } else if (in->left && p->shot > 0) {
        p->previous_shot = p->shot;
        p->shot--;
        p->shot_at = now;
        play_sound_if_on(sounds, SOUND_MOVE);
    }
    // No upper limit here: draw_about holds the value within the wrapped text and writes it back.
    if (in->down) p->scroll++;
    if (in->up && p->scroll > 0) p->scroll--;
    if (in->confirm && !home_launch_showing(app, now) && page_game(app)) {
        // draw_play times the button's pulse from this moment.
        app->home.play_pressed_at = now;
        LaunchChoices choices = {app->settings.sounds, app->settings.step_aside, catalogue_name_of_program};
        start_game(&app->launch, app->library.games, app->library.count, p->game, now, nullptr, &choices);
    }
}

// ---- texts ---------------------------------------------------------------------------------------

static void add_fact(PageFact* out, int* n, const char* label, const char* value) {
    // An empty value takes no slot, so the grid has no holes, and a full array drops what follows.
    if (!value || !value[0] || *n >= PAGE_MAX_FACTS) return;
    snprintf(out[*n].label, sizeof out[*n].label, "%s", label);
    snprintf(out[*n].value, sizeof out[*n].value, "%s", value);
    (*n)++;
}

int page_facts(const Game* g, const GameDetails* d, int64_t wall, PageFact out[PAGE_MAX_FACTS]) {
    static const GameDetails none = {};
    // Unless found, the details are replaced by a zeroed record: its empty strings and zero score
    // make those facts drop out, while the ones from the library record stay.
    if (!d || d->state != ART_FOUND) d = &none;
    int n = 0;
    if (g->game_file[0]) {
        add_fact(out, &n, "SYSTEM", store_label(g->store));
        add_fact(out, &n, "PLAYS IN",
                 g->emulator_name[0] ? g->emulator_name : catalogue_name_of_program(g->program_path));
    } else {
        add_fact(out, &n, "DEVELOPER", d->developers);
        add_fact(out, &n, "PUBLISHER", d->publishers);
    }
    add_fact(out, &n, "RELEASED", d->release_date);
    add_fact(out, &n, "GENRE", d->genres);
    const char* support = strcmp(d->controller_support, "full") == 0      ? "Full support"
                          : strcmp(d->controller_support, "partial") == 0 ? "Partial support"
                                                                          : nullptr;
    add_fact(out, &n, "CONTROLLER", support);
    char text[80];
    size_text(g->size_bytes, text, sizeof text);
    add_fact(out, &n, "SIZE", text);
    if (g->last_played == 0) {
        add_fact(out, &n, "LAST PLAYED", "Not yet");
    } else {
        last_played_text(g->last_played, wall, text, sizeof text);
        // "Played an hour ago" becomes "An hour ago"; a text that starts with a digit or a month
        // is left as it is.
        char* value = strncmp(text, "Played ", 7) == 0 ? text + 7 : text;
        if (*value >= 'a' && *value <= 'z') *value = (char)(*value - 'a' + 'A');
        add_fact(out, &n, "LAST PLAYED", value);
    }
    // Score and play time share the last slot, so either path offers at most eight facts, the size
    // of the array.
    if (d->metacritic != 0) {
        snprintf(text, sizeof text, "%d", (int)d->metacritic);
        add_fact(out, &n, "METACRITIC", text);
    } else {
        play_time_text(g->minutes_played, text, sizeof text);
        if (char* cut = strstr(text, " played")) *cut = 0;
        add_fact(out, &n, "PLAYED", text);
    }
    return n;
}

int about_lines_fit(float about_y) {
    // With four rows of facts the block starts at 566: (960 - 566 - 46) / 33 = 10.5, so 10 whole
    // lines fit.
    int fit = (int)((960.0f - about_y - 46.0f) / 33.0f);
    return fit < 1 ? 1 : fit;
}

int about_hold_scroll(int scroll, int lines, int lines_fit) {
    // For 40 lines with 10 fitting, a scroll of 35 comes back as 30. When the text is shorter than
    // the space, most is negative, so the test against 0 has to come last.
    int most = lines - lines_fit;
    if (scroll > most) scroll = most;
    if (scroll < 0) scroll = 0;
    return scroll;
}

const char* page_about_note(const Game* g, const GameDetails* d, bool store_paused) {
    if (d->state == ART_NOT_FOUND)
        return strcmp(g->store, "Steam") == 0 ? "Steam has no store page for this one."
                                              : "No store has a page for this one.";
    if (store_paused) return "Couldn't reach the store. Trying again in a few minutes.";
    return strcmp(g->store, "GOG") == 0 ? "Asking GOG about it..." : "Asking the stores about it...";
}

const char* page_shots_note(const GameDetails* d, bool store_paused) {
    if (d->state != ART_FOUND) return nullptr;
    if (d->shots_available <= 0) return "No screenshots";
    return store_paused ? "Couldn't reach them yet" : "Screenshots on their way";
}

float launch_message_opacity(double t) {
    if (t < 0 || t >= 4.2) return 0;
    // Eases in over 0.35 s, holds, then falls from 3.4 s to 4.2 s: 0.875 at 0.175 s and 0.125 at
    // 3.8 s.
    if (t > 3.4) {
        double f = 1.0 - (t - 3.4) / 0.8;
        return (float)(f * f * f);
    }
    double u = t / 0.35;
    if (u >= 1) return 1;
    return (float)(1.0 - (1.0 - u) * (1.0 - u) * (1.0 - u));
}

void launch_message_update(FrameState* app, double now) {
    LaunchState* l = &app->launch;
    if (l->launch_game >= 0 && now - l->launch_at >= 4.2) l->launch_game = -1;
}

float launch_shelf_cover_alpha(const FrameState* app, int game, double now) {
    const LaunchState* l = &app->launch;
    // The second test matters when both are -1, which would otherwise count as a match.
    if (game != l->launch_game || l->launch_game < 0) return 1;
    double t = now - l->launch_at;
    if (t < 0 || t >= 4.2) return 1;
    if (t < 3.4) return 0;
    // Rises evenly while the message fades, so at 3.8 s the shelf's cover is at 0.5.
    return (float)((t - 3.4) / 0.8);
}
