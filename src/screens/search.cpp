// The search screen: the results ranked as the text changes, the input of both keyboards and the
// controller (keyboard or results in focus), the choice handed to the home screen, and the
// drawing of the query, the results column and the on-screen keyboard.
#include "screens/search.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "core/log.h"
#include "core/sound.h"
#include "draw/font.h"
#include "draw/pictures.h"
#include "draw/renderer.h"
#include "input/input.h"
#include "platform/text.h"
#include "screens/frame.h"
#include "screens/game_page.h"
#include "screens/game_texts.h"
#include "screens/home.h"
#include "screens/search_match.h"
#include "screens/shelves.h"
#include "screens/theme.h"
#include "draw/shapes.h"
#include "screens/widgets.h"

// Text reaches one keyboard buffer from real keys, the controller or the pointer, and a change to
// it leads to search_refresh, which turns the names into a sorted list of game indices. The
// selection is kept twice: as a row number for moving and drawing, and as store and id, because an
// index can mean another game once the games change. search_input and search_pointer move or
// confirm it, and choose carries it to the home screen or the game's page. search_draw also
// changes state: it scrolls the list to the selection, eases the highlight box and records the
// regions whose values come back through search_pointer.
static const float ROW_Y0 = 256.0f;
static const float ROW_GAP = 112.0f;

// Any device value other than these two counts as the keyboard. It is read afresh on each call, so
// picking up another device while the search is open changes its input rules, layout and hints
// from then on.
static bool controller(const FrameState* app) { return app->home.device == 'x' || app->home.device == 'p'; }
static bool keyboard_last(const FrameState* app) { return !controller(app); }

// ---- results -----------------------------------------------------------------------------------------

struct Ranked {
    int32_t game;
    // From 1 for the loosest match to 4 for a name that starts with the query; a game scoring 0
    // gets no entry.
    int32_t score;
};

// Clearing the pointers makes a second call harmless and makes the next make_forms allocate and
// fill everything again.
void search_free(FrameState* app) {
    SearchState* s = &app->search;
    free(s->forms);
    free(s->name_rank);
    s->forms = nullptr;
    s->name_rank = nullptr;
    s->forms_games = nullptr;
    s->forms_count = 0;
}

// The names' forms and name order, made once per change of the games rather than per keystroke.
static bool make_forms(FrameState* app, int count) {
    SearchState* s = &app->search;
    const Game* games = app->library.games;
    // The generation is compared as well because the games can change in place, leaving the
    // array's address and the count as they were.
    if (s->forms && s->forms_games == games && s->forms_count == count && s->forms_generation == app->games_generation)
        return true;
    // Both arrays have room for MAX_GAMES from the start, so a changed count never needs a larger
    // block; count must therefore not exceed MAX_GAMES, which search_refresh ensures. If either
    // allocation fails both are released, and the search goes on without them, only slower.
    if (!s->forms) s->forms = (NameForms*)malloc(sizeof(NameForms) * MAX_GAMES);
    if (!s->name_rank) s->name_rank = (int32_t*)malloc(sizeof(int32_t) * MAX_GAMES);
    if (!s->forms || !s->name_rank) {
        search_free(app);
        return false;
    }
    static int32_t order[MAX_GAMES];
    for (int i = 0; i < count; i++) {
        name_forms(games[i].name, &s->forms[i]);
        order[i] = i;
    }
    std::sort(order, order + count, [games](int32_t a, int32_t b) {
        int c = compare_by_name(games[a].name, games[b].name);
        // Equal names fall back to the index, since std::sort doesn't keep the order of equal
        // elements by itself.
        return c != 0 ? c < 0 : a < b;
    });
    // This turns the sorted list inside out: if order[0] is 7, game 7 comes first by name and
    // name_rank[7] becomes 0. Later sorts can then compare two numbers instead of two names.
    for (int i = 0; i < count; i++) s->name_rank[order[i]] = i;
    s->forms_games = games;
    s->forms_count = count;
    s->forms_generation = app->games_generation;
    return true;
}

// Rebuilds the results from the keyboard's text and leaves a valid selection, or none when nothing
// matches. It must run after a change to the text or the games, because the other functions use
// results as indices without checking them against the library.
void search_refresh(FrameState* app, bool keep_selection) {
    SearchState* s = &app->search;
    char query[MATCH_QUERY_MAX];
    // Punctuation and capitals disappear here just as they do in the names. Text made only of
    // punctuation, such as "!!", becomes an empty query, which scores 1 for every name and so
    // lists all visible games.
    normalise(s->keyboard.text, query, sizeof query);
    const Game* games = app->library.games;
    int count = app->library.count < MAX_GAMES ? app->library.count : MAX_GAMES;
    if (!games) count = 0;
    static Ranked ranked[MAX_GAMES];
    int n = 0;
    bool forms = make_forms(app, count);
    MatchQuery prepared;
    prepare_query(query, &prepared);
    for (int i = 0; i < count; i++) {
        if (app->shelves.is_hidden[i]) continue;
        // Both ways give the same score; without the cached forms, match_score works out the
        // name's and the query's forms again for each game.
        int score = forms ? query_match_score(&s->forms[i], &prepared) : match_score(&games[i], query);
        if (score > 0) ranked[n++] = {i, score};
    }
    const int32_t* rank = forms ? s->name_rank : nullptr;
    // Better scores come first, then the game played last, then name order. With an empty query
    // all scores are equal, so the list starts with the latest played. The rank already includes
    // the tie-break by index, so both name branches give the same order.
    std::sort(ranked, ranked + n, [games, rank](const Ranked& a, const Ranked& b) {
        if (a.score != b.score) return a.score > b.score;
        if (games[a.game].last_played != games[b.game].last_played)
            return games[a.game].last_played > games[b.game].last_played;
        if (rank) return rank[a.game] < rank[b.game];
        int c = compare_by_name(games[a.game].name, games[b.game].name);
        return c != 0 ? c < 0 : a.game < b.game;
    });
    // The cut comes after the sort, so that the weakest matches are the ones dropped when there
    // are more than results can hold.
    if (n > SEARCH_RESULTS_MAX) n = SEARCH_RESULTS_MAX;
    for (int i = 0; i < n; i++) s->results[i] = ranked[i].game;
    s->result_count = n;

    int old_top = s->result_top;
    s->result_selected = 0;
    s->result_top = 0;
    if (keep_selection && s->selected_id[0]) {
        for (int i = 0; i < n; i++) {
            const Game* g = &games[s->results[i]];
            // Both parts must match, as an id alone might occur in two stores. If the game is no
            // longer among the results, the selection stays on the first row.
            if (strcmp(g->id, s->selected_id) == 0 && strcmp(g->store, s->selected_store) == 0) {
                s->result_selected = i;
                break;
            }
        }
        s->result_top = old_top;
        // Only the upper limit is applied here; search_draw moves the top down when the selection
        // lies below the last visible row.
        if (s->result_top > s->result_selected) s->result_top = s->result_selected;
    }
    if (n > 0) {
        const Game* g = &games[s->results[s->result_selected]];
        COPY_FIELD(s->selected_store, g->store);
        COPY_FIELD(s->selected_id, g->id);
    } else {
        s->selected_store[0] = s->selected_id[0] = 0;
        // With no rows to stand on, the controller's focus has to return to the keyboard, or the
        // keyboard would be drawn without its focus and the hints would be those of the results.
        s->results_focused = false;
    }
    if (app->options.bench) log_line("search: \"%s\", %d result(s)", s->keyboard.text, n);
}

// ---- opening and closing -------------------------------------------------------------------------------

void search_open_typed(FrameState* app, const char* typed, double now) {
    SearchState* s = &app->search;
    const HomeState* h = &app->home;
    s->open = true;
    s->results_focused = false;
    s->opened_at = now;
    s->pointer_mode = h->pointer_known && now - h->pointer_seen_at < 4.0;
    // Makes the highlight box appear straight at its row instead of gliding from where it was when
    // the search was last used.
    s->box_valid = false;
    s->result_top = 0;
    s->selected_store[0] = s->selected_id[0] = 0;
    keyboard_reset(&s->keyboard, false, KEYBOARD_DEFAULT_CAPACITY);
    // The reset has to come before this loop, which adds to the buffer. A null typed counts as no
    // text.
    for (const char* c = typed ? typed : ""; *c; c++) keyboard_type(&s->keyboard, ascii_lower(*c));
    search_refresh(app, false);
    play_sound_if_on(app->settings.sounds, SOUND_SELECT);
}

void search_open(FrameState* app, double now) { search_open_typed(app, "", now); }

void search_close(FrameState* app, double now) {
    SearchState* s = &app->search;
    // Closing twice keeps the first closed_at, so the fade-out doesn't start again.
    if (!s->open) return;
    s->open = false;
    s->closed_at = now;
}

bool search_is_open(const FrameState* app) { return app->search.open; }

// ---- input ---------------------------------------------------------------------------------------------

// The selected game on "All games": focused there, that shelf current, the search closed.
static int pick_result(FrameState* app, double now) {
    SearchState* s = &app->search;
    // A result of -1, here or when no "All games" shelf holds the game, leaves the search open and
    // the shelves untouched.
    if (s->result_selected < 0 || s->result_selected >= s->result_count) return -1;
    int game = s->results[s->result_selected];
    ShelfState* st = &app->shelves;
    for (int i = 0; i < st->shelf_count; i++) {
        Shelf* shelf = &st->shelves[i];
        if (strcmp(shelf->title, "All games") != 0) continue;
        for (int k = 0; k < shelf->item_count; k++) {
            if (shelf->items[k] != game) continue;
            if (st->current_shelf != i) {
                // The old shelf must be noted before current_shelf is overwritten; none of the
                // three is touched when "All games" is already current.
                st->previous_shelf = st->current_shelf;
                st->shelf_switched_at = now;
                st->current_shelf = i;
            }
            shelf->focus = k;
            shelf->scroll = (float)k;
            st->last_focus_move = -9;
            search_close(app, now);
            log_line("search: chose \"%s\"", app->library.games[game].name);
            return game;
        }
    }
    return -1;
}

// The index must be within result_count; both callers check this. Store and id are copied along
// with it so that search_refresh can find the same game again.
static void select_result(FrameState* app, int index) {
    SearchState* s = &app->search;
    s->result_selected = index;
    const Game* g = &app->library.games[s->results[index]];
    COPY_FIELD(s->selected_store, g->store);
    COPY_FIELD(s->selected_id, g->id);
}

static void choose(FrameState* app, bool details, double now) {
    int game = pick_result(app, now);
    if (game < 0) return;
    // This comes after pick_result because only then do the shelves have the chosen game in focus.
    home_note_focus(app, now);
    if (!details) {
        home_start_game(app, game, now);
    } else {
        // The page sits below the search on the stack: the search closes to show it.
        search_close(app, now);
        open_game_page(app, game, now);
    }
}

void search_input(FrameState* app, const InputFrame* in, double now) {
    SearchState* s = &app->search;
    OnScreenKeyboard* kb = &s->keyboard;
    bool sounds = app->settings.sounds;
    bool pad = controller(app);
    bool changed = false;

    for (const char* c = in->typed; *c; c++)
        if (keyboard_type(kb, ascii_lower(*c))) changed = true;

    // On a keyboard, back deletes a character while there is text and closes the search once there
    // is none; erase on empty text does nothing. A controller's back skips this and closes at
    // once.
    if (!pad && (in->back || in->erase)) {
        if (keyboard_delete(kb)) {
            changed = true;
        } else if (in->back) {
            search_close(app, now);
            play_sound_if_on(sounds, SOUND_BACK);
            return;
        }
    }
    if (in->escape || in->view || (pad && (in->back || in->menu))) {
        search_close(app, now);
        play_sound_if_on(sounds, SOUND_BACK);
        return;
    }
    // With a keyboard the results take the arrows at any time, since letters go straight into the
    // text. A controller has to move its focus here first, as the same directions also move over
    // the on-screen keys.
    if ((!pad || s->results_focused) && s->result_count > 0) {
        int sel = s->result_selected;
        // The selection stops at both ends instead of wrapping, and up and down pressed together
        // cancel out.
        if (in->down && sel + 1 < s->result_count) sel++;
        if (in->up && sel > 0) sel--;
        if (sel != s->result_selected) {
            select_result(app, sel);
            play_sound_if_on(sounds, SOUND_MOVE);
        }
        if (pad && (in->left || in->page_left)) {
            s->results_focused = false;
            play_sound_if_on(sounds, SOUND_MOVE);
        } else if (in->confirm || (pad ? in->button_y : in->menu)) {
            // Confirm wins if the details button is pressed in the same frame: details is then
            // false and the game starts.
            choose(app, !in->confirm, now);
            return;
        }
    } else if (pad) {
        KeyboardInput k = {in->left != 0, in->right != 0, in->up != 0, in->down != 0,
                           in->confirm != 0, in->button_x != 0, in->button_y != 0};
        KeyboardNavigation nav = keyboard_navigate(kb, &k);
        if (nav.changed) changed = true;
        if (nav.moved) play_sound_if_on(sounds, SOUND_MOVE);
        // Moving right off the keyboard's edge, or page right from any key, enters the results,
        // but only if there are some to select.
        if ((nav.right_edge || in->page_right) && s->result_count > 0) {
            s->results_focused = true;
            play_sound_if_on(sounds, SOUND_MOVE);
        }
    }
    if (changed) {
        // Passing false puts the selection back on the best match, because the old choice may rank
        // far down for the new text.
        search_refresh(app, false);
        play_sound_if_on(sounds, SOUND_TOGGLE);
    }
}

bool search_pointer(FrameState* app, int action, int value, bool click, double now) {
    SearchState* s = &app->search;
    if (!s->open) return false;
    if (action == HIT_KEY) {
        // A click on a new key skips the move sound, so it isn't heard together with the press
        // sound below.
        if (keyboard_point_at(&s->keyboard, value) && !click) play_sound_if_on(app->settings.sounds, SOUND_MOVE);
        if (click) {
            if (keyboard_press(&s->keyboard)) search_refresh(app, false);
            play_sound_if_on(app->settings.sounds, SOUND_TOGGLE);
        }
        return true;
    }
    if (action == HIT_SEARCH_ROW) {
        // The regions date from the last drawn frame and the results may have shrunk since; a
        // stale row is taken but does nothing.
        if (value < 0 || value >= s->result_count) return true;
        // A row has to be selected before a click can start it. With row 0 selected, a click on
        // row 2 only selects it, and the next click there plays the game.
        if (value != s->result_selected) {
            select_result(app, value);
            play_sound_if_on(app->settings.sounds, SOUND_MOVE);
        } else if (click) {
            choose(app, false, now);
        }
        return true;
    }
    return false;
}

// ---- drawing -------------------------------------------------------------------------------------------

static float opacity(const SearchState* s, double now) {
    if (s->open) {
        double t = (now - s->opened_at) / 0.25;
        return t >= 1 ? 1.0f : t <= 0 ? 0.0f : (float)t;
    }
    // The fade-out is a little shorter than the fade-in: 0.05 s after closing, t is 0.25 and the
    // opacity 0.75.
    double t = (now - s->closed_at) / 0.2;
    return t >= 1 || t < 0 ? 0.0f : (float)(1.0 - t);
}

// The stand-in for a cover not loaded yet: one of six colours picked by the id's FNV-1a hash.
static uint32_t result_tile_colour(const char* id) {
    static const uint32_t colours[6] = {0xff3028c4u, 0xffff863au, 0xfff0c94cu, 0xff5aa046u, 0xffdc5a96u, 0xff288ce6u};
    uint32_t h = 0x811c9dc5u;
    for (const unsigned char* p = (const unsigned char*)id; *p; p++) h = (h ^ *p) * 0x01000193u;
    uint32_t c = colours[h % 6];
    // Halves each channel to darken the colour. The mask removes the bit that the shift pushes in
    // from the channel above: 0xff3028c4 becomes 0xff181462.
    return 0xff000000u | ((c >> 1) & 0x007f7f7fu);
}

// The game's cover over its tile, fading in over 0.3 s once the covers' pool has it.
static void draw_result_cover(FrameState* app, const Game* g, float x, float y, double now) {
    if (!app->pictures || !g->cover_path[0]) return;
    double secs = 0;
    const AtlasRegion* region = pool_get(&app->pictures->pools[POOL_COVERS], g->cover_path, now, &secs);
    if (!region) return;
    Renderer* r = app->renderer;
    set_opacity(r, secs >= 0.3 ? 1.0f : secs > 0 ? (float)(secs / 0.3) : 0.0f);
    draw_region(r, region, x, y, 60, 90);
    set_opacity(r, 1);
}

bool search_draw(FrameState* app, const FrameClock* clock) {
    SearchState* s = &app->search;
    double now = clock->now;
    float a = opacity(s, now);
    // A closed search is still drawn until its fade-out ends, so this tests the opacity and not
    // open.
    if (a <= 0.0f) return true;
    Renderer* r = app->renderer;
    if (s->open) app->home.hits.count = 0;  // nothing under it can be pointed at
    set_screen_opacity(r, a);
    // The contents start 24 px above their place and settle as the screen fades in: at half
    // opacity they are 12 px high. The background stays still.
    float rise = 24.0f * (1.0f - a);
    const Game* games = app->library.games;
    bool have = s->result_count > 0 && s->result_selected < s->result_count;
    const Game* sel = have ? &games[s->results[s->result_selected]] : nullptr;

    fill_rect(r, 0, 0, CANVAS_W, CANVAS_H, COLOUR_BACKGROUND);
    if (sel) {
        uint32_t c = placeholder_colour(sel->id);
        fill_gradient_v(r, 0, 0, CANVAS_W, 660, with_alpha(c, 120), with_alpha(c, 40));
    }
    // Starts fully transparent and reaches the background colour at 660, where the solid fill
    // begins, so the game's tint ends without an edge.
    fill_gradient_v(r, 0, 240, CANVAS_W, 420, 0x000d0705u, COLOUR_BACKGROUND);
    fill_rect(r, 0, 660, CANVAS_W, CANVAS_H - 660, COLOUR_BACKGROUND);

    Font* xbold = screen_font(app, FONT_EXTRABOLD);
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    Font* regular = screen_font(app, FONT_REGULAR);
    const char* text = s->keyboard.text;
    float caret_x = 96;
    if (text[0]) {
        char shown[KEYBOARD_TEXT_MAX];
        fit_text(xbold, 64, text, 1640, shown, sizeof shown);
        caret_x = 96 + draw_text(xbold, 64, 96, 92 - rise, COLOUR_STRONG, shown) + 10;
    } else {
        draw_text(xbold, 64, 118, 92 - rise, 0x96aa968au, "Search your games");
    }
    // Pulses the caret between 0.1 and 1 about once every 1.1 s. The opacity has to be set back
    // afterwards, or the rest of the screen would pulse too.
    set_opacity(r, (float)(0.55 + 0.45 * sin(5.5 * now)));
    fill_rect(r, caret_x, 102 - rise, 4, 62, COLOUR_ACCENT);
    set_opacity(r, 1);

    bool pad = controller(app);
    bool show_keyboard = pad || s->pointer_mode;
    // Without the on-screen keyboard the results move to the left edge and get a wider column.
    float col_x = show_keyboard ? 1022.0f : 96.0f;
    float col_r = show_keyboard ? 1824.0f : 1276.0f;
    if (show_keyboard) keyboard_draw(app, &s->keyboard, 96, 256 - rise, pad && !s->results_focused, clock->dt);

    char line[64];
    const char* head;
    if (s->result_count == 0) {
        bool any_visible = false;
        for (int i = 0; i < app->library.count && !any_visible; i++) any_visible = !app->shelves.is_hidden[i];
        head = app->library.count == 0 ? "No games to look through yet."
               : !any_visible          ? "Every game is hidden. Settings can bring them back."
                                       : "No game has that in its name.";
    } else if (!text[0]) {
        head = "Your games, the latest played first";
    } else {
        snprintf(line, sizeof line, "%d game%s", s->result_count, s->result_count == 1 ? "" : "s");
        head = line;
    }
    draw_text(regular, 22, col_x, 206 - rise, COLOUR_MUTED, head);
    if (s->result_count > SEARCH_ROWS) {
        char of[32];
        snprintf(of, sizeof of, "%d of %d", s->result_selected + 1, s->result_count);
        draw_text_right(regular, 20, col_r, 208 - rise, COLOUR_MUTED, of);
    }

    if (s->result_top > s->result_selected) s->result_top = s->result_selected;
    // Scrolls just far enough to show the selection: with six rows, top 0 and row 7 selected, the
    // top becomes 2 and row 7 is the last one visible.
    if (s->result_top < s->result_selected - (SEARCH_ROWS - 1)) s->result_top = s->result_selected - (SEARCH_ROWS - 1);
    if (s->result_top < 0) s->result_top = 0;
    bool results_have_focus = have && (!pad || s->results_focused);
    if (results_have_focus) {
        float target = ROW_Y0 + (s->result_selected - s->result_top) * ROW_GAP - 4;
        // Up to three rows, 3 x 112 = 336 px, the box glides; over a longer distance it jumps.
        if (!s->box_valid || fabsf(target - s->box_y) > 336) {
            s->box_y = target;
            s->box_valid = true;
        } else {
            // Covers a share of the remaining distance that depends on the frame's length, about
            // 31% at 1/60 s, so the glide takes the same time at any frame rate.
            s->box_y += (target - s->box_y) * (float)(1.0 - exp(-22.0 * clock->dt));
        }
        float bx = col_x - 18, bw = col_r - col_x + 36;
        fill_round_rect(r, bx, s->box_y - rise, bw, 104, 18, 0x1affffffu);
        stroke_round_rect(r, bx - 4, s->box_y - 4 - rise, bw + 8, 112, 22, 3, COLOUR_ACCENT);
    }
    for (int row = 0; row < SEARCH_ROWS; row++) {
        int i = s->result_top + row;
        if (i >= s->result_count) break;
        const Game* g = &games[s->results[i]];
        float y = ROW_Y0 + row * ROW_GAP - rise;
        fill_round_rect(r, col_x, y + 7, 60, 90, 5, result_tile_colour(g->id));
        draw_result_cover(app, g, col_x, y + 7, now);
        bool selected = i == s->result_selected;
        bool favourite = app->shelves.is_favourite[s->results[i]] != 0;
        char name[200];
        Font* face = selected ? semi : regular;
        // A favourite's name gets 44 px less, which keeps it clear of the heart at the right edge.
        fit_text(face, 28, g->name, col_r - col_x - (favourite ? 144 : 100), name, sizeof name);
        draw_text(face, 28, col_x + 84, y + 18, selected ? COLOUR_STRONG : COLOUR_SOFT, name);
        char played[64], facts[120];
        last_played_text(g->last_played, clock->wall, played, sizeof played);
        snprintf(facts, sizeof facts, "%s  \xc2\xb7  %s", store_label(g->store), played);
        draw_text(regular, 20, col_x + 84, y + 60, COLOUR_MUTED, facts);
        if (favourite) draw_heart(r, col_r - 44 + 15, y + 37 + 15, 30, COLOUR_RED);
        // The value is the index into results, not the visible row, so it stays right when the
        // list is scrolled. The region is 104 px high in a 112 px step, so the 8 px between rows
        // belong to none.
        hit_list_add(&app->home.hits, col_x - 18, y, col_r - col_x + 36, 104, HIT_SEARCH_ROW, i);
    }

    fill_rect(r, 0, 988, CANVAS_W, CANVAS_H - 988, 0xfa0d0705u);
    float x = 96;
    if (keyboard_last(app)) {
        if (s->result_count > 0) {
            x = draw_hint(app, x, HINTS_Y, HINT_CONFIRM, "Play");
            x = draw_hint(app, x, HINTS_Y, HINT_UP_DOWN, "Choose");
            x = draw_hint(app, x, HINTS_Y, HINT_MENU, "Details");
        }
        x = draw_hint(app, x, HINTS_Y, HINT_BACK, "Delete");
        draw_key_hint(app, x, HINTS_Y, "Esc", "Close", HIT_NONE, 0);
    } else if (!s->results_focused) {
        x = draw_hint(app, x, HINTS_Y, HINT_CONFIRM, "Type");
        x = draw_hint(app, x, HINTS_Y, HINT_X, "Delete");
        x = draw_hint(app, x, HINTS_Y, HINT_Y, "Space");
        draw_hint(app, x, HINTS_Y, HINT_BACK, "Close");
    } else {
        x = draw_hint(app, x, HINTS_Y, HINT_CONFIRM, "Play");
        x = draw_hint(app, x, HINTS_Y, HINT_Y, "Details");
        draw_hint(app, x, HINTS_Y, HINT_BACK, "Close");
    }
    // The opacity belongs to the shared renderer, so what is drawn after the search would
    // otherwise fade with it.
    set_screen_opacity(r, 1);
    return true;
}
