// The file browser's screen: opening it for a caller, its input (walking, paging, choosing and
// adding), adding a folder of games or one game to the settings with the scan that follows, and
// its drawing. Which entries show is browser_list.cpp's.
#include "screens/browser.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "core/sound.h"
#include "draw/font.h"
#include "draw/renderer.h"
#include "input/input.h"
#include "platform/text.h"
#include "screens/frame.h"
#include "screens/home_logo.h"
#include "screens/keyboard.h"
#include "screens/notices.h"
#include "screens/theme.h"
#include "draw/shapes.h"
#include "screens/widgets.h"

// Shows one folder's entries as a scrolling list and turns presses and pointer hits into walking,
// opening or choosing. browser_open fills app->browser, the state the other functions share.
// browser_input and browser_pointer move the selection in its list or hand it to confirm_selected,
// and browser_draw scrolls to that selection and registers the rows the pointer can hit. A
// successful choice goes through finish, which closes the browser and then calls the opener's
// callback; backing out closes it without the callback.
enum { BROWSER_ROWS = 9 };
static const float ROW_Y0 = 256.0f;
static const float ROW_GAP = 78.0f;

struct ModeTexts {
    const char* title;
    const char* file_word;
    const char* confirm_hint;
    const char* empty;
    const char* help;
};

// Looked up by the mode's number, so the rows must stay in the order of the mode values. A fifth
// mode also needs the limit of 4 raised in texts and browser_open.
static const ModeTexts MODE_TEXTS[4] = {
    {"Choose a folder of games", "", "", "No folders in here.",
     "Put the light on the folder your games are in and add it. Every folder inside it is looked through too, so "
     "the one that holds them all is enough."},
    {"Choose a game", "Add", "Add this game", "No folders or games (.exe) in here.",
     "Open the folder the game is in, then choose its .exe. For a game kept on its own; whole folders of games are "
     "added with \"Add folders of games\"."},
    {"Choose a picture for its cover", "Use", "Use this picture", "No folders or pictures (PNG, JPG) in here.",
     "Open the folder the picture is in, then choose it. A PNG or a JPG, any size: it's made to fit the cover, and a "
     "backdrop is made from it too."},
    {"Choose the emulator's program", "Use", "Use this program", "No folders or programs (.exe) in here.",
     "Open the folder the emulator is in, then choose its program (.exe). One Sofabay knows is set up as it comes "
     "(Dolphin.exe, retroarch.exe...); for any other you choose the systems it plays next."},
};

static HomeLogo g_logo;

// Bench runs log each listing shown, so that scripted presses can be checked from the log.
static void log_place(const FrameState* app) {
    if (!app->options.bench) return;
    const FileBrowser* b = &app->browser.list;
    // Filled only at This PC: the loop's condition also asks for an empty path, so inside a folder
    // it adds no names.
    char first[4 * 8] = "";
    Appender a = appender(first, sizeof first);
    for (int i = 0; i < b->entry_count && i < 6 && !b->path[0]; i++) append_format(&a, "%s ", b->entries[i].entry_name);
    log_line("browser: at \"%s\", %d listed, %d more%s%s%s", b->path[0] ? b->path : "This PC", b->entry_count, b->more,
             b->cannot_open ? ", can't be opened" : "", first[0] ? ": " : "", first);
}

static const ModeTexts* texts(const FileBrowser* b) {
    return &MODE_TEXTS[b->mode >= 0 && b->mode < 4 ? b->mode : 0];
}

// ---- opening and closing --------------------------------------------------------------------------

void browser_open(FrameState* app, const BrowserRequest* req, double now) {
    BrowserState* s = &app->browser;
    // A null request or a mode outside 0 to 3 opens the browser for a folder of games.
    int mode = req && req->mode >= 0 && req->mode < 4 ? req->mode : BROWSE_GAME_FOLDER;
    browser_start(&s->list, mode);
    const char* start = req ? req->start_folder : nullptr;
    // A start folder too long for the path is ignored, not cut, since a cut path would name a
    // different folder.
    if (start && start[0] && strlen(start) < BROWSER_PATH_MAX) {
        char* p = s->list.path;
        snprintf(p, BROWSER_PATH_MAX, "%s", start);
        // The rest of this screen splits paths at "/", so backslashes are turned before listing.
        for (char* c = p; *c; c++)
            if (*c == '\\') *c = '/';
        browser_list(&s->list);
        if (s->list.cannot_open) {  // a start folder that is gone: This PC instead
            p[0] = 0;
            browser_list(&s->list);
        }
    }
    // The title is copied, so the request's text may go away after this call. ctx is kept as a
    // bare pointer and must stay valid until done has run.
    snprintf(s->title, sizeof s->title, "%s", req && req->title ? req->title : texts(&s->list)->title);
    s->done = req ? req->done : nullptr;
    s->ctx = req ? req->ctx : nullptr;
    s->open = true;
    s->opened_at = now;
    s->box_y = -1;
    log_line("browser: opened (mode %d)", mode);
    log_place(app);
}

void browser_close(FrameState* app, double now) {
    BrowserState* s = &app->browser;
    // Closing twice must not move closed_at, or the fade-out would start again. The listing and
    // title are left in place because browser_draw still shows them while fading.
    if (!s->open) return;
    s->open = false;
    s->closed_at = now;
}

void browser_free(FrameState* app) { browser_free_entries(&app->browser.list); }

bool browser_is_open(const FrameState* app) { return app->browser.open; }

// ---- choosing -------------------------------------------------------------------------------------

static bool save_user_settings(FrameState* app) { return settings_save(app); }

static void finish(FrameState* app, const char* path, double now) {
    BrowserState* s = &app->browser;
    // The callback and its context are copied and the browser closed first, so that done may open
    // the browser again, which overwrites both fields. For the same reason path must not point
    // into the browser's own state; the callers pass a local buffer.
    void (*done)(FrameState*, const char*, void*) = s->done;
    void* ctx = s->ctx;
    browser_close(app, now);
    if (done) done(app, path, ctx);
}

static void add_game_folder(FrameState* app, double now) {
    FileBrowser* b = &app->browser.list;
    Settings* st = &app->settings;
    // Comes before the checks below, so that they test the list of folders as it now stands.
    settings_take_outside_changes(app);  // a settings.txt changed by hand is not overwritten
    // At This PC the entries are drives, and adding a whole drive is refused. As with each refusal
    // here, the browser stays open for another choice.
    if (!b->path[0]) {
        show_notice(app, "Open the drive and choose the folder your games are in, not the whole drive.", now);
        return;
    }
    char path[BROWSER_PATH_MAX];
    // The length must stay below the settings' width, which leaves a place for the terminating
    // zero.
    if (!browser_selected_path(b, path, sizeof path) || strlen(path) >= SETTINGS_PATH_WIDTH) {
        show_notice(app, "That folder is too deep to add.", now);
        return;
    }
    for (int i = 0; i < st->folder_count; i++)
        if (same_path(st->folders[i], path)) {
            show_notice(app, "That folder is in the list already.", now);
            return;
        }
    if (st->folder_count >= MAX_FOLDERS || !add_folder(st, path)) {
        show_notice(app, "That's as many folders as it keeps. Take one out first.", now);
        return;
    }
    save_user_settings(app);
    start_scan(app);
    log_line("browser: folder of games added: %s", path);
    // The notice line holds less than a path may: a long one shows from a later "/" on.
    const char* shown = path;
    // The words around a shortened path take 32 characters ("Added ", the dots and the closing
    // phrase), so the 40 held back cover them and the terminator.
    size_t room = sizeof app->home.notice_text - 40;
    // Cuts one leading part per turn: "D:/Games/Old/Big" becomes "/Games/Old/Big", then
    // "/Old/Big". It stops at the last "/" even if that part is still too long.
    for (const char* p = strchr(path + 1, '/'); p && strlen(shown) > room; p = strchr(p + 1, '/')) shown = p;
    char text[sizeof app->home.notice_text + BROWSER_PATH_MAX];
    snprintf(text, sizeof text, "Added %s%s. Looking through it...", shown == path ? "" : "...", shown);
    show_notice(app, text, now);
    play_sound_if_on(st->sounds, SOUND_TOGGLE);
    // Last, because it closes the browser and runs the caller's code.
    finish(app, path, now);
}

static void add_one_game(FrameState* app, const char* path, double now) {
    Settings* st = &app->settings;
    settings_take_outside_changes(app);  // a settings.txt changed by hand is not overwritten
    if (strlen(path) >= SETTINGS_PATH_WIDTH) {
        show_notice(app, "That game is too deep in its folders to add.", now);
        return;
    }
    // Noted beforehand because add_single_game answers false for a full list and for a repeated
    // game alike; this picks which message is shown.
    bool full = st->single_game_count >= MAX_SINGLE_GAMES;
    if (!add_single_game(st, path)) {
        show_notice(app, full ? "That's as many single games as it keeps. Take one out first."
                              : "That one is in the list already.", now);
        return;
    }
    save_user_settings(app);
    start_scan(app);
    log_line("browser: game added: %s", path);
    show_notice(app, "Added.", now);
    play_sound_if_on(st->sounds, SOUND_TOGGLE);
    finish(app, path, now);
}

static void confirm_selected(FrameState* app, double now) {
    FileBrowser* b = &app->browser.list;
    // Covers an empty listing, where no entry may be read.
    if (b->selected < 0 || b->selected >= b->entry_count) return;
    if (b->entries[b->selected].is_folder) {
        if (browser_open_selected(b)) {
            log_place(app);
            app->home.notice_at = -9;
            // The rows are new, so the highlight is placed at once instead of gliding from its old
            // place.
            app->browser.box_y = -1;
            play_sound_if_on(app->settings.sounds, SOUND_SELECT);
        } else {
            show_notice(app, "That folder is too deep to open.", now);
        }
        return;
    }
    char path[BROWSER_PATH_MAX];
    if (!browser_selected_path(b, path, sizeof path)) {
        show_notice(app, b->mode == BROWSE_ONE_GAME ? "That game is too deep in its folders to add."
                                                    : "That one is too deep in its folders to use.", now);
        return;
    }
    // In the mode for a folder of games a file does nothing here; folders are added with the X
    // button in browser_input.
    if (b->mode == BROWSE_ONE_GAME) {
        add_one_game(app, path, now);
    } else if (b->mode == BROWSE_PICTURE || b->mode == BROWSE_EMULATOR) {
        log_line("browser: chose %s", path);
        play_sound_if_on(app->settings.sounds, SOUND_SELECT);
        finish(app, path, now);
    }
}

// ---- input ------------------------------------------------------------------------------------------

static void set_selected(FrameState* app, int index) {
    FileBrowser* b = &app->browser.list;
    // Nothing moves and no sound plays when the selection stays, as when down is held on the last
    // row.
    if (index == b->selected) return;
    b->selected = index;
    play_sound_if_on(app->settings.sounds, SOUND_MOVE);
}

void browser_input(FrameState* app, const InputFrame* in, double now) {
    BrowserState* s = &app->browser;
    FileBrowser* b = &s->list;
    // Leaves from any depth, whereas back climbs one folder at a time and closes only when there
    // is nothing above.
    if (in->escape || in->menu) {
        browser_close(app, now);
        play_sound_if_on(app->settings.sounds, SOUND_BACK);
        return;
    }
    if (in->back) {
        app->home.notice_at = -9;
        if (!browser_up(b)) {
            browser_close(app, now);
        } else {
            s->box_y = -1;
            log_place(app);
        }
        play_sound_if_on(app->settings.sounds, SOUND_BACK);
        return;
    }
    int last = b->entry_count - 1;
    int sel = b->selected;
    if (in->down && sel < last) sel++;
    if (in->up && sel > 0) sel--;
    // Moves 8 of the 9 visible rows, so a row from the last page can stay in view. With 20
    // entries, row 15 goes to 19, since 23 is past the end.
    if (in->page_right) sel = sel + 8 > last ? last : sel + 8;
    if (in->page_left) sel = sel < 9 ? 0 : sel - 8;
    // In an empty listing last is -1, and a page to the right would leave the selection at -1.
    if (sel < 0) sel = 0;
    if (b->entry_count > 0) set_selected(app, sel);
    // Comes after the move, so a confirm in the same frame acts on the newly selected row.
    if (in->confirm) {
        confirm_selected(app, now);
        return;
    }
    // Adds the highlighted folder, not the one whose entries are listed.
    if (in->button_x && b->mode == BROWSE_GAME_FOLDER && b->selected < b->entry_count &&
        b->entries[b->selected].is_folder)
        add_game_folder(app, now);
}

bool browser_pointer(FrameState* app, int action, int value, bool click, double now) {
    FileBrowser* b = &app->browser.list;
    if (!app->browser.open || action != HIT_BROWSER_ROW) return false;
    // A row number that no longer fits the listing is still taken as handled, without acting on
    // it.
    if (value < 0 || value >= b->entry_count) return true;
    // Pointing at a row selects it, and a click acts only on a row already selected. A click that
    // lands first on another row therefore just moves the selection.
    if (value != b->selected) set_selected(app, value);
    else if (click) confirm_selected(app, now);
    return true;
}

// ---- drawing ----------------------------------------------------------------------------------------

static float opacity(const BrowserState* s, double now) {
    if (s->open) {
        // Fades in over a quarter second: 0.1 s after opening gives 0.4.
        double t = (now - s->opened_at) / 0.25;
        return t >= 1 ? 1.0f : t <= 0 ? 0.0f : (float)t;
    }
    // Fades out a little faster: 0.05 s after closing gives 0.75, and from 0.2 s on nothing is
    // drawn.
    double t = (now - s->closed_at) / 0.2;
    return t >= 1 || t < 0 ? 0.0f : (float)(1.0 - t);
}

// The place line: the path, or "...<later part>" dropping leading parts until it fits.
static void place_text(Font* font, const char* path, char* out, size_t width) {
    if (!path[0]) {
        snprintf(out, width, "This PC");
        return;
    }
    snprintf(out, width, "%s", path);
    if (measure_text(font, 24, out) <= 860) return;
    // "D:/Games/Old" is tried as ".../Games/Old", then ".../Old". If even the last part is too
    // wide, it stays in out as the shortest form.
    for (const char* p = strchr(path + 1, '/'); p; p = strchr(p + 1, '/')) {
        snprintf(out, width, "...%s", p);
        if (measure_text(font, 24, out) <= 860) return;
    }
}

bool browser_draw(FrameState* app, const FrameClock* clock) {
    BrowserState* s = &app->browser;
    FileBrowser* b = &s->list;
    double now = clock->now;
    float a = opacity(s, now);
    if (a <= 0.0f) return true;
    Renderer* r = app->renderer;
    // While open, targets gathered earlier in the frame are dropped, so the pointer reaches only
    // the rows added below. During the fade-out they are kept for the screen underneath.
    if (s->open) app->home.hits.count = 0;
    set_screen_opacity(r, a);
    // Subtracted from the heights below: the screen starts 24 units high and settles as it fades
    // in, then lifts again as it fades out.
    float rise = 24.0f * (1.0f - a);
    const ModeTexts* mt = texts(b);
    Font* xbold = screen_font(app, FONT_EXTRABOLD);
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    Font* regular = screen_font(app, FONT_REGULAR);

    fill_rect(r, 0, 0, CANVAS_W, CANVAS_H, COLOUR_BACKGROUND);
    if (home_logo_load(&g_logo, r, app->paths.assets_dir))
        draw_region(r, &g_logo.small, 96, 46 - rise, 44 * g_logo.aspect, 44);
    draw_text(xbold, 56, 96, 120 - rise, COLOUR_STRONG, s->title);
    char place[BROWSER_PATH_MAX + 8];
    place_text(regular, b->path, place, sizeof place);
    draw_text(regular, 24, 96, 196 - rise, COLOUR_ACCENT, place);
    if (b->entry_count > BROWSER_ROWS || b->more > 0) {
        char count[80];
        // The total includes entries the listing left out: 1000 listed and 200 more on row 5 reads
        // "5 of 1200 (the first 1000 shown)".
        if (b->more > 0)
            snprintf(count, sizeof count, "%d of %d (the first %d shown)", b->selected + 1, b->entry_count + b->more,
                     b->entry_count);
        else
            snprintf(count, sizeof count, "%d of %d", b->selected + 1, b->entry_count);
        draw_text_right(regular, 20, 1176, 200 - rise, COLOUR_MUTED, count);
    }

    // Scrolls only as far as needed to keep the selection in view. With top at 0, selecting row 12
    // moves top to 4, showing rows 4 to 12.
    if (b->top > b->selected) b->top = b->selected;
    if (b->top < b->selected - (BROWSER_ROWS - 1)) b->top = b->selected - (BROWSER_ROWS - 1);
    // Leaves no blank rows at the end: with 20 entries top goes no further than 11.
    if (b->entry_count > BROWSER_ROWS && b->top > b->entry_count - BROWSER_ROWS) b->top = b->entry_count - BROWSER_ROWS;
    if (b->top < 0) b->top = 0;
    if (b->entry_count > 0) {
        float target = ROW_Y0 + (b->selected - b->top) * ROW_GAP;
        // 234 is three row gaps; a longer jump places the highlight at once, as does the -1 set
        // for a new listing.
        if (s->box_y < 0 || fabsf(target - s->box_y) > 234) s->box_y = target;
        else s->box_y += (target - s->box_y) * (float)(1.0 - exp(-22.0 * clock->dt));
        fill_round_rect(r, 76, s->box_y - rise, 1120, 70, 18, 0x1affffffu);
        stroke_round_rect(r, 72, s->box_y - 4 - rise, 1128, 78, 22, 3, COLOUR_ACCENT);
    }
    for (int row = 0; row < BROWSER_ROWS; row++) {
        int i = b->top + row;
        if (i >= b->entry_count) break;
        const BrowserEntry* e = &b->entries[i];
        float y = ROW_Y0 + row * ROW_GAP - rise;
        bool selected = i == b->selected;
        Font* face = selected ? semi : regular;
        char name[BROWSER_NAME_MAX + 4];
        fit_text(face, 26, e->entry_name, 880, name, sizeof name);
        draw_text(face, 26, 96, y + 19, selected ? COLOUR_STRONG : COLOUR_SOFT, name);
        draw_text_right(semi, 22, 1176, y + 22, selected ? COLOUR_ACCENT : COLOUR_MUTED,
                        e->is_folder ? "Open" : mt->file_word);
        // Registers the index in the whole listing, not the row on screen, since browser_pointer
        // compares it with the selection.
        hit_list_add(&app->home.hits, 76, y, 1120, 70, HIT_BROWSER_ROW, i);
    }
    if (b->entry_count == 0) {
        const char* line = b->cannot_open ? "This folder can't be opened." : b->path[0] ? mt->empty : "No drives were found.";
        draw_text(regular, 26, 96, 275 - rise, COLOUR_MUTED, line);
    }
    // A drive can't be added in this mode, so at This PC the help says to open one first.
    const char* help = b->mode == BROWSE_GAME_FOLDER && !b->path[0] ? "Open the drive your games are on." : mt->help;
    wrap_text(regular, 24, 36, help, 1320, 272 - rise, 500, 0, 8, COLOUR_SOFT, true);

    // Each hint returns where the next one starts, so a hint left out leaves no gap.
    float x = draw_hint(app, 96, HINTS_Y, HINT_UP_DOWN, "Move");
    bool have = b->selected >= 0 && b->selected < b->entry_count;
    if (have) {
        bool folder = b->entries[b->selected].is_folder;
        x = draw_hint(app, x, HINTS_Y, HINT_CONFIRM, folder ? "Open" : mt->confirm_hint);
        // Offered only inside a drive, matching the refusal in add_game_folder.
        if (b->mode == BROWSE_GAME_FOLDER && b->path[0] && folder) x = draw_hint(app, x, HINTS_Y, HINT_X, "Add this folder");
    }
    draw_hint(app, x, HINTS_Y, HINT_BACK, b->path[0] ? "Up a folder" : "Back");
    // The opacity belongs to the renderer, so it is put back for whatever is drawn next.
    set_screen_opacity(r, 1);
    return true;
}
