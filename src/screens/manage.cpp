// The Manage menu: its items made afresh each frame from the game's marks and choices, the action
// of each (marks and settings written whole at once, the custom pictures made and replaced), and
// its drawing. The text entry and the file browser are their own screens; this only answers them.
#include "screens/manage.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "art/art.h"
#include "core/log.h"
#include "core/sound.h"
#include "draw/font.h"
#include "draw/pictures.h"
#include "draw/renderer.h"
#include "draw/shapes.h"
#include "emulation/emulator_setup.h"
#include "emulation/launch_command.h"
#include "emulation/rom_scan.h"
#include "emulation/systems.h"
#include "input/input.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "screens/frame.h"
#include "screens/home_nav.h"
#include "screens/notices.h"
#include "screens/settings_screen.h"
#include "screens/shelves.h"
#include "screens/theme.h"
#include "screens/widgets.h"

// Runs the menu of one game, the one that the game page names by store and id. Drawing, input and
// actions each look the game up again and build its items anew, so a row is just a position in the
// current list and what it does comes from the item's kind. Rename and cover close the menu and
// open another screen, which answers through rename_saved or cover_chosen. A new name or cover is
// written to the marks before the game in memory changes, so a refused mark leaves the game as it
// was; pictures, notices and shelves follow.
static const char* const MARKS_FULL = "That's as many changes as it keeps.";

// ---- pure parts -----------------------------------------------------------------------------------

void tidy_rename(char* text) {
    // Control characters become spaces first, so that those at the ends are trimmed with the rest.
    for (char* c = text; *c; c++)
        if ((unsigned char)*c < 0x20 || *c == 0x7f) *c = ' ';
    size_t start = 0;
    while (text[start] == ' ') start++;
    // The two ranges overlap, hence memmove; the extra byte carries the terminator. A text of
    // nothing but spaces becomes empty, which save_rename takes as a wish for the game's own name.
    memmove(text, text + start, strlen(text + start) + 1);
    size_t len = strlen(text);
    if (len > MANAGE_NAME_BYTES - 1) {
        len = MANAGE_NAME_BYTES - 1;
        while (len > 0 && ((unsigned char)text[len] & 0xc0) == 0x80) len--;  // not inside a character
        text[len] = 0;
    }
    while (len > 0 && text[len - 1] == ' ') text[--len] = 0;
}

// One capital A to Z anywhere leaves the whole text as it is. Otherwise a letter after a space,
// hyphen or colon is raised, and the first letter too since before starts as a space: "spider-man:
// no way home" becomes "Spider-Man: No Way Home". Letters outside ASCII are left alone.
bool capitalise_words(char* text) {
    for (const char* c = text; *c; c++)
        if (*c >= 'A' && *c <= 'Z') return false;
    bool changed = false;
    char before = ' ';
    for (char* c = text; *c; c++) {
        if ((before == ' ' || before == '-' || before == ':') && *c >= 'a' && *c <= 'z') {
            *c = (char)(*c - 'a' + 'A');
            changed = true;
        }
        before = *c;
    }
    return changed;
}

uint32_t custom_cover_hash(const char* store, const char* id) { return key_hash(store, id); }

// Hash 1a2b, second 5000 and count 3 give "00001a2b-5000-3.jpg". The count keeps two covers made
// in the same second apart. At its longest the name has 8 + 1 + 20 + 1 + 10 + 4 = 44 characters,
// well within 64.
void custom_cover_name(const char* store, const char* id, int64_t seconds, uint32_t count, char out[64]) {
    snprintf(out, 64, "%08x-%lld-%u.jpg", (unsigned)custom_cover_hash(store, id), (long long)seconds, (unsigned)count);
}

// The backdrop's name follows from the cover's, so the mark needs to hold just one:
// "00001a2b-5000-3.jpg" gives "00001a2b-5000-3-wide.jpg". A name without a dot is used whole.
void custom_backdrop_name(const char* cover_name, char out[80]) {
    const char* dot = strrchr(cover_name, '.');
    int stem = dot ? (int)(dot - cover_name) : (int)strlen(cover_name);
    snprintf(out, 80, "%.*s-wide.jpg", stem, cover_name);
}

HidePress hide_press(double armed_at, double now) {
    double age = now - armed_at;
    if (age >= 3.0 || age < 0) return HIDE_PRESS_ARM;
    if (age < 0.5) return HIDE_PRESS_IGNORE;
    return HIDE_PRESS_RUN;
}

// Steps through the list and then through "none", returned as -1: with three choices the round is
// none, 0, 1, 2, none. An empty list gives -1, and a null or empty current starts at the first.
int next_emulator_choice(const char (*choices)[48], int count, const char* current) {
    int at = -1;
    for (int i = 0; current && current[0] && i < count; i++)
        if (strcmp(choices[i], current) == 0) at = i;
    // A choice no longer in the list counts as none.
    return at + 1 < count ? at + 1 : -1;
}

// ---- the game --------------------------------------------------------------------------------------

static Game* manage_game(FrameState* app) {
    // The stored index is a short cut, trusted only while the game at that place still has the
    // page's store and id; otherwise the whole library is searched. The result points into the
    // library's own array and is null when the game has gone, which callers must handle.
    const GamePageState* p = &app->page;
    Library* lib = &app->library;
    if (p->game >= 0 && p->game < lib->count && strcmp(lib->games[p->game].store, p->store) == 0 &&
        strcmp(lib->games[p->game].id, p->id) == 0)
        return &lib->games[p->game];
    for (int i = 0; i < lib->count; i++)
        if (strcmp(lib->games[i].store, p->store) == 0 && strcmp(lib->games[i].id, p->id) == 0) return &lib->games[i];
    return nullptr;
}

// These games take their art from their store. Renaming one leaves its pictures alone, and giving
// up a custom cover starts a scan where other games get a new art search.
static bool store_art_game(const Game* g) { return strcmp(g->store, "Steam") == 0 || strcmp(g->store, "Epic") == 0; }
static bool emulator_game(const Game* g) { return g->game_file[0] != 0; }

static bool ends_with_zip(const char* path) {
    size_t n = strlen(path);
    // The length is tested first, since a shorter path would put the pointer before its start.
    return n >= 4 && same_ascii_nocase(path + n - 4, ".zip");
}

// The emulators here that play the game's system, with a zip only those that open one.
static int emulators_for(const FrameState* app, const Game* g, char (*out)[CHOICE_WIDTH]) {
    const char* system = system_id_of(g->store);
    if (!system || !system[0]) return 0;
    static EmulatorDetection detection;  // large; main thread only
    static EmulatorChoice list[MAX_EMULATOR_CHOICES];
    copy_emulator_detection(&detection);
    int count = available_emulators(&detection, &app->settings, list, MAX_EMULATOR_CHOICES);
    char all[CHOICES_FOR_SYSTEM_MAX][CHOICE_WIDTH];
    int n = emulator_choices_for_system(list, count, system, all);
    // Without a zip each choice for the system stands. The caller's array must have room for
    // CHOICES_FOR_SYSTEM_MAX rows, as no size is passed.
    if (!ends_with_zip(g->game_file)) {
        memcpy(out, all, sizeof all[0] * (size_t)n);
        return n;
    }
    int kept = 0;
    for (int i = 0; i < n; i++) {
        // A choice may carry more after a colon, while the list holds bare emulator names, so a
        // cut copy is compared and the whole choice is kept.
        char name[CHOICE_WIDTH];
        snprintf(name, sizeof name, "%s", all[i]);
        if (char* colon = strchr(name, ':')) *colon = 0;
        for (int e = 0; e < count; e++)
            if (strcmp(list[e].name, name) == 0 && (list[e].abilities & OPENS_ZIP)) {
                memcpy(out[kept++], all[i], CHOICE_WIDTH);
                // One match is enough; going on could add the same choice twice.
                break;
            }
    }
    return kept;
}

// ---- the items --------------------------------------------------------------------------------------

int manage_items(const FrameState* app, const Game* g, double now, ManageItem out[MANAGE_MAX_ITEMS]) {
    // The list has four to six items: the art and emulator rows come and go, so the same row
    // number can mean different actions for different games.
    int n = 0;
    const Marks* marks = &app->marks;
    int name_mark = find_mark(marks, 'n', g->store, g->id);
    bool cover_mark = find_mark(marks, 'c', g->store, g->id) >= 0;
    bool store_art = store_art_game(g);

    ManageItem* it = &out[n++];
    *it = {MANAGE_RENAME, "Rename", ""};
    // In a name mark text2 is the name the game had before it was first renamed.
    if (name_mark >= 0 && marks->marks[name_mark].text2[0])
        snprintf(it->description, sizeof it->description, "Its own name: %s", marks->marks[name_mark].text2);
    else
        snprintf(it->description, sizeof it->description, "%s",
                 store_art ? "The name it shows by, on every shelf." : "Its art and details are looked for by the new name.");

    out[n++] = {MANAGE_COVER, "Cover from a picture", "Any picture on this PC (PNG or JPG), made to fit."};

    // A store's game without a custom cover gets neither row, as there is nothing to set aside or
    // look for.
    if (cover_mark)
        out[n++] = {MANAGE_ART, "Its own cover again", "The picture you chose is set aside."};
    else if (!store_art)
        out[n++] = {MANAGE_ART, "Look for its art again", "By its name as it is now: wrong art goes."};

    if (emulator_game(g)) {
        it = &out[n++];
        it->kind = MANAGE_EMULATOR;
        // An empty choice means that the game follows its system, and then the emulator it has now
        // is named.
        const char* choice = game_choice(&app->settings, g->id);
        char shown[CHOICE_WIDTH + CORE_NAME_WIDTH + 4];
        format_choice(choice[0] ? choice : g->emulator_name, shown, sizeof shown);
        snprintf(it->label, sizeof it->label, "Play it with %s", shown);
        snprintf(it->description, sizeof it->description, "%s",
                 choice[0] ? "Chosen for this game. Press for another, or for its system's."
                           : "As its system's games are (Settings, Emulators). Press for another.");
    }

    bool favourite = find_mark(marks, 'f', g->store, g->id) >= 0;
    out[n++] = {MANAGE_FAVOURITE, "", ""};
    snprintf(out[n - 1].label, sizeof out[n - 1].label, "%s", favourite ? "Take out of Favourites" : "Add to Favourites");
    snprintf(out[n - 1].description, sizeof out[n - 1].description, "%s",
             favourite ? "Off the Favourites shelf." : "On the Favourites shelf, at the top.");

    // Uses the same three seconds as hide_press, so the label goes back to "Hide" by itself when a
    // press would no longer hide. A closed menu shows it unarmed while it fades.
    bool armed = app->manage.open && now - app->manage.hide_armed_at < 3.0 && now >= app->manage.hide_armed_at;
    out[n++] = {MANAGE_HIDE, "", "Off every shelf. Settings can bring it back."};
    snprintf(out[n - 1].label, sizeof out[n - 1].label, "%s", armed ? "Press again to hide it" : "Hide");
    return n;
}

// ---- open and close -----------------------------------------------------------------------------

void manage_open(FrameState* app, double now) {
    ManageState* m = &app->manage;
    if (!manage_game(app)) return;
    m->open = true;
    m->opened_at = now;
    m->row = 0;
    // Far enough in the past that, for any time from 0 on, hide_press sees more than three seconds
    // and asks for a first press.
    m->hide_armed_at = -9;
    // Makes the next draw put the box on the first row at once instead of gliding from where it
    // was last.
    m->box_valid = false;
    play_sound_if_on(app->settings.sounds, SOUND_SELECT);
}

void manage_close(FrameState* app, double now) {
    ManageState* m = &app->manage;
    // Closing twice must not restart the fade: opened_at also serves as the moment of closing, and
    // opening measures from it.
    if (!m->open) return;
    m->open = false;
    m->opened_at = now;
}

bool manage_is_open(const FrameState* app) { return app->manage.open; }

// ---- pictures ---------------------------------------------------------------------------------------

static void pools_forget(FrameState* app, const char* path, int first_pool, int last_pool) {
    // Does nothing without a picture store or with an empty path. Both pool numbers are inclusive,
    // and the full picture goes whatever the range.
    if (!app->pictures || !path[0]) return;
    for (int p = first_pool; p <= last_pool; p++) pool_forget(&app->pictures->pools[p], path);
    full_picture_forget(app->pictures, path);
}

void forget_pictures(FrameState* app, Game* g) {
    ArtPictures art = {};
    art_pictures(g, &art);
    // Here and below, pictures are forgotten before a path is emptied, because the path is what
    // finds them in the pools.
    for (int i = 0; i < ART_MAX_SHOTS; i++) pools_forget(app, art.shot_files[i], POOL_SCREENSHOT, POOL_THUMBNAILS);
    if (app->page.open && strcmp(app->page.store, g->store) == 0 && strcmp(app->page.id, g->id) == 0) {
        // The shots just forgotten may be on the open page, so it goes back to the first with no
        // earlier one to fade from.
        app->page.shot = 0;
        app->page.previous_shot = -1;
    }
    // A cover the user chose is not found art: while its mark stands, the cover's path and picture
    // stay.
    bool cover_mark = find_mark(&app->marks, 'c', g->store, g->id) >= 0;
    if (!cover_mark) {
        pools_forget(app, g->cover_path, POOL_COVERS, POOL_LARGE_COVER);
        g->cover_path[0] = 0;
    }
    pools_forget(app, g->logo_path, POOL_COVERS, POOL_COUNT - 1);
    // For an emulator's game the backdrop may be the one made with the custom cover, so it stays
    // too and only the logo goes.
    if (cover_mark && emulator_game(g)) {
        g->logo_path[0] = 0;
        return;
    }
    pools_forget(app, g->backdrop_path, POOL_HERO, POOL_HERO);
    g->backdrop_path[0] = 0;
    g->logo_path[0] = 0;
}

// False when either join doesn't fit, and then out must not be used.
static bool custom_path(const FrameState* app, const char* name, char* out, size_t width) {
    char folder[400];
    return path_join(folder, sizeof folder, app->paths.data_dir, "custom") && path_join(out, width, folder, name);
}

// Deletes the custom cover and backdrop named by a cover mark's file name.
static void delete_custom_pair(FrameState* app, const char* cover_name) {
    // The pair must lie directly in the custom folder: a name with a slash of either kind could
    // lead to a file elsewhere, so nothing is deleted for it.
    if (!cover_name[0] || strchr(cover_name, '/') || strchr(cover_name, '\\')) return;
    char wide[80], path[420];
    custom_backdrop_name(cover_name, wide);
    if (custom_path(app, cover_name, path, sizeof path)) {
        pools_forget(app, path, POOL_COVERS, POOL_COUNT - 1);
        delete_file(path);
    }
    if (custom_path(app, wide, path, sizeof path)) {
        pools_forget(app, path, POOL_COVERS, POOL_COUNT - 1);
        delete_file(path);
    }
}

// The shared ending of each outcome of make_custom_cover. The browser is tested first because the
// cover can also be made with none open.
static void close_browser_with(FrameState* app, const char* notice, int sound, double now) {
    if (app->browser.open) browser_close(app, now);
    show_notice(app, notice, now);
    play_sound_if_on(app->settings.sounds, sound);
}

void make_custom_cover(FrameState* app, const char* picture_path, double now) {
    Game* g = manage_game(app);
    if (!g) {
        close_browser_with(app, "That game isn't on this PC any more.", SOUND_BACK, now);
        return;
    }
    char folder[400];
    if (!path_join(folder, sizeof folder, app->paths.data_dir, "custom")) {
        log_line("manage: the custom folder's path is too long");
        close_browser_with(app, "That picture couldn't be read. Try a PNG or JPG.", SOUND_BACK, now);
        return;
    }
    make_folders(folder);
    char name[64], wide[80], cover_path[420], backdrop_path[420];
    custom_cover_name(g->store, g->id, wall_seconds(), ++app->manage.covers_made, name);
    custom_backdrop_name(name, wide);
    // Both paths are measured against the game's own fields before any picture is made, so that a
    // path too long to keep whole leaves no files behind.
    if (!custom_path(app, name, cover_path, sizeof cover_path) || !custom_path(app, wide, backdrop_path, sizeof backdrop_path) ||
        strlen(cover_path) >= sizeof g->cover_path || strlen(backdrop_path) >= sizeof g->backdrop_path) {
        log_line("manage: the custom cover's path is too long");
        close_browser_with(app, "That picture couldn't be read. Try a PNG or JPG.", SOUND_BACK, now);
        return;
    }
    if (!make_cover(picture_path, cover_path)) {
        log_line("manage: no cover from \"%s\"", picture_path);
        close_browser_with(app, "That picture couldn't be read. Try a PNG or JPG.", SOUND_BACK, now);
        return;
    }
    // Without its wide picture the cover still stands: the backdrop is the store's or none.
    bool have_wide = make_backdrop(picture_path, backdrop_path);
    if (!have_wide) log_line("manage: no backdrop from \"%s\"", picture_path);
    int old = find_mark(&app->marks, 'c', g->store, g->id);
    // Copied out now, because set_mark below replaces the mark that holds it.
    char old_name[72] = "";
    if (old >= 0) snprintf(old_name, sizeof old_name, "%s", app->marks.marks[old].text);
    if (!set_mark(&app->marks, 'c', g, name, nullptr)) {
        // With no mark to name them the new files would stay in the folder unused, so both go.
        delete_file(cover_path);
        delete_file(backdrop_path);
        close_browser_with(app, MARKS_FULL, SOUND_BACK, now);
        return;
    }
    // The old pair goes only once the new mark is written: a failed change keeps what was there.
    if (old_name[0] && strcmp(old_name, name) != 0) delete_custom_pair(app, old_name);
    pools_forget(app, g->cover_path, POOL_COVERS, POOL_LARGE_COVER);
    COPY_FIELD(g->cover_path, cover_path);
    // Only a store's game that already has a backdrop and no game file keeps the one it has;
    // others take the new wide picture.
    if (have_wide && (emulator_game(g) || !g->backdrop_path[0] || !store_art_game(g))) {
        pools_forget(app, g->backdrop_path, POOL_HERO, POOL_HERO);
        COPY_FIELD(g->backdrop_path, backdrop_path);
    }
    log_line("manage: \"%s\" has its own cover %s", g->name, name);
    note_games_changed(app, false);
    close_browser_with(app, "Cover changed.", SOUND_TOGGLE, now);
}

static void cover_chosen(FrameState* app, const char* path, void*) {
    // The browser's answer carries no time, so the home screen's last frame time serves as now.
    double now = app->home.last_pointer_frame;
    make_custom_cover(app, path, now);
}

// ---- rename ------------------------------------------------------------------------------------------

static void rename_saved(FrameState* app, const char* text, void*) { save_rename(app, text, app->home.last_pointer_frame); }

static void cut_at_character(char* text, size_t most) {
    size_t len = strlen(text);
    if (len <= most) return;
    // text[len] is the first byte to go; while it is a continuation byte the cut falls inside a
    // character and moves back. "abcé" cut to 4 bytes lands inside the é and becomes "abc".
    len = most;
    while (len > 0 && ((unsigned char)text[len] & 0xc0) == 0x80) len--;
    text[len] = 0;
}

static void open_rename(FrameState* app, Game* g, double now) {
    ManageState* m = &app->manage;
    manage_close(app, now);
    m->rename_open = true;
    m->rename_opened_at = now;
    char start[sizeof g->name];
    COPY_FIELD(start, g->name);
    // One byte is left for the terminator, the same limit that the entry and tidy_rename keep.
    cut_at_character(start, MANAGE_NAME_BYTES - 1);
    COPY_FIELD(m->rename_start_text, start);
    TextEntryRequest req = {};
    req.title = "Rename";
    req.initial = start;
    req.byte_limit = MANAGE_NAME_BYTES;
    req.done = rename_saved;
    req.kind = TEXT_ENTRY_RENAME;
    text_entry_open(app, &req, now);
    // The entry keeps its text as the keyboard allows it; compare against what it really holds.
    COPY_FIELD(m->rename_start_text, app->text_entry.keyboard.text);
}

void save_rename(FrameState* app, const char* typed, double now) {
    ManageState* m = &app->manage;
    m->rename_open = false;
    m->rename_opened_at = now;
    // Compared before any tidying, so that saving an untouched name changes nothing; otherwise a
    // game called "doom" would come back as "Doom".
    if (strcmp(typed, m->rename_start_text) == 0) return;
    Game* g = manage_game(app);
    if (!g) {
        show_notice(app, "That game isn't on this PC any more.", now);
        return;
    }
    char text[KEYBOARD_TEXT_MAX];
    snprintf(text, sizeof text, "%s", typed);
    tidy_rename(text);
    const HomeState* h = &app->home;
    // A pointer seen in the last four seconds counts like a controller. Text from elsewhere keeps
    // its case as typed.
    bool by_controller = h->device == 'x' || h->device == 'p' || (h->pointer_known && now - h->pointer_seen_at < 4.0);
    if (by_controller) capitalise_words(text);
    int mark = find_mark(&app->marks, 'n', g->store, g->id);
    bool store_art = store_art_game(g);
    // Copies, so that build_shelves at the end is not handed strings inside the library it works
    // from.
    char store[sizeof g->store], id[sizeof g->id];
    snprintf(store, sizeof store, "%s", g->store);
    snprintf(id, sizeof id, "%s", g->id);
    if (text[0]) {
        if (strcmp(text, g->name) == 0) return;
        char own[128];
        // A second rename keeps the first name: for A renamed to B and then to C, own comes from
        // the mark and is still A, so an empty text later brings back A and not B.
        snprintf(own, sizeof own, "%s", mark >= 0 ? app->marks.marks[mark].text2 : g->name);
        if (!set_mark(&app->marks, 'n', g, text, own)) {
            show_notice(app, MARKS_FULL, now);
            play_sound_if_on(app->settings.sounds, SOUND_BACK);
            return;
        }
        COPY_FIELD(g->name, text);
        log_line("manage: renamed \"%s\" to \"%s\"", own, text);
        if (!store_art) {
            forget_pictures(app, g);
            art_rename(g, g->name, true);
        }
        show_notice(app, store_art ? "Renamed." : "Renamed. Its art is looked for by the new name.", now);
    } else {
        // Emptying the text of a game that was never renamed has nothing to undo.
        if (mark < 0) return;
        char own[128];
        // Taken before the mark is emptied on the next line, as the mark is where this name is
        // kept.
        snprintf(own, sizeof own, "%s", app->marks.marks[mark].text2);
        set_mark(&app->marks, 'n', g, "", nullptr);
        // A mark without the old name can't give it back, so a scan is started instead.
        if (own[0]) snprintf(g->name, sizeof g->name, "%s", own);
        else start_scan(app);
        log_line("manage: \"%s\" has its own name again", g->name);
        if (!store_art) {
            forget_pictures(app, g);
            art_rename(g, nullptr, true);
        }
        show_notice(app, "Its own name again.", now);
    }
    play_sound_if_on(app->settings.sounds, SOUND_TOGGLE);
    note_games_changed(app, false);
    build_shelves(app, store, id, false);
}

// ---- the actions -------------------------------------------------------------------------------------

static void own_cover_again(FrameState* app, Game* g, double now) {
    // The index is used unchecked: this may be called only for a game with a cover mark, which
    // manage_action tests just before.
    int mark = find_mark(&app->marks, 'c', g->store, g->id);
    char name[72];
    // The file name is copied before the mark is emptied, since delete_custom_pair still needs it.
    snprintf(name, sizeof name, "%s", app->marks.marks[mark].text);
    set_mark(&app->marks, 'c', g, "", nullptr);
    delete_custom_pair(app, name);
    // The custom files are gone, so the game must not go on pointing at them.
    g->cover_path[0] = g->backdrop_path[0] = 0;
    if (store_art_game(g)) {
        start_scan(app);
    } else {
        // A renamed game is searched for by the name it was given; for others null is passed.
        int name_mark = find_mark(&app->marks, 'n', g->store, g->id);
        art_rename(g, name_mark >= 0 ? g->name : nullptr, false);
    }
    log_line("manage: \"%s\" has its own cover again", g->name);
    note_games_changed(app, false);
    show_notice(app, "Its own cover again.", now);
    manage_close(app, now);
}

static void cycle_emulator(FrameState* app, Game* g, double now) {
    char choices[CHOICES_FOR_SYSTEM_MAX][CHOICE_WIDTH];
    int n = emulators_for(app, g, choices);
    if (n == 0) {
        show_notice(app, "No other emulator here plays it.", now);
        return;
    }
    // Each press takes the next choice and leaves the menu open, so repeated presses go round them
    // all and back to the system's emulator, stored as an empty choice.
    int next = next_emulator_choice(choices, n, game_choice(&app->settings, g->id));
    const char* choice = next >= 0 ? choices[next] : "";
    // When there is no room for the choice, nothing is saved and no scan starts.
    if (!set_game_choice(&app->settings, g->id, choice)) {
        show_notice(app, "That's as many games of their own as it keeps.", now);
        return;
    }
    settings_save(app);
    start_scan(app);
    log_line("manage: \"%s\" plays with \"%s\"", g->name, choice[0] ? choice : "its system's emulator");
    if (!choice[0]) {
        show_notice(app, "It plays as its system's games do.", now);
        return;
    }
    char shown[CHOICE_WIDTH + CORE_NAME_WIDTH + 4], text[160];
    format_choice(choice, shown, sizeof shown);
    snprintf(text, sizeof text, "It plays in %s now.", shown);
    show_notice(app, text, now);
}

// A case that ends in break gets the toggle sound at the bottom; one that returns has its own
// sound or leaves it to the screen it opens.
void manage_action(FrameState* app, int kind, double now) {
    Game* g = manage_game(app);
    if (!g) {
        manage_close(app, now);
        return;
    }
    bool sounds = app->settings.sounds;
    ManageState* m = &app->manage;
    switch (kind) {
        case MANAGE_RENAME: open_rename(app, g, now); return;
        case MANAGE_COVER: {
            manage_close(app, now);
            BrowserRequest req = {};
            req.mode = BROWSE_PICTURE;
            req.done = cover_chosen;
            browser_open(app, &req, now);
            return;
        }
        case MANAGE_ART:
            if (find_mark(&app->marks, 'c', g->store, g->id) >= 0) {
                own_cover_again(app, g, now);
            } else {
                // The old pictures are dropped before the new search starts, so that wrong art is
                // not left standing.
                forget_pictures(app, g);
                int name_mark = find_mark(&app->marks, 'n', g->store, g->id);
                art_rename(g, name_mark >= 0 ? g->name : nullptr, true);
                note_games_changed(app, false);
                show_notice(app, "Looking for its art again...", now);
                manage_close(app, now);
            }
            break;
        case MANAGE_EMULATOR: cycle_emulator(app, g, now); break;
        case MANAGE_FAVOURITE: {
            // The direction comes from the mark as it is now, the same test that chose the item's
            // label.
            bool on = find_mark(&app->marks, 'f', g->store, g->id) < 0;
            char store[sizeof g->store], id[sizeof g->id];
            snprintf(store, sizeof store, "%s", g->store);
            snprintf(id, sizeof id, "%s", g->id);
            if (toggle_mark(&app->marks, 'f', g, on)) {
                show_notice(app, on ? "Added to Favourites." : "Taken out of Favourites.", now);
                build_shelves(app, store, id, false);
            } else {
                show_notice(app, MARKS_FULL, now);
            }
            manage_close(app, now);
            break;
        }
        case MANAGE_HIDE: {
            HidePress p = hide_press(m->hide_armed_at, now);
            if (p == HIDE_PRESS_ARM) {
                m->hide_armed_at = now;
                // The arming press counts as handled and sounds; one that comes too soon returns
                // silently and leaves the arming time as it was.
                break;
            }
            if (p == HIDE_PRESS_IGNORE) return;
            // Disarmed before the mark is tried, so after a refusal hiding takes two presses
            // again.
            m->hide_armed_at = -9;
            if (!toggle_mark(&app->marks, 'h', g, true)) {
                show_notice(app, MARKS_FULL, now);
                break;
            }
            log_line("manage: hid \"%s\"", g->name);
            manage_close(app, now);
            // The page under the menu shows the game just hidden, so it closes too, and the
            // shelves are rebuilt with no game to return to.
            game_page_close(app, now);
            play_sound_if_on(sounds, SOUND_BACK);
            show_notice(app, "Hidden. Settings can bring it back.", now);
            build_shelves(app, "", "", false);
            return;
        }
        default: return;
    }
    play_sound_if_on(sounds, SOUND_TOGGLE);
}

// ---- input -----------------------------------------------------------------------------------------

static void select_row(FrameState* app, int row, double now) {
    ManageState* m = &app->manage;
    (void)now;
    if (row == m->row) return;
    m->row = row;
    // Leaving the row disarms Hide, so coming back to it needs both presses again.
    m->hide_armed_at = -9;
    play_sound_if_on(app->settings.sounds, SOUND_MOVE);
}

void manage_input(FrameState* app, const InputFrame* in, double now) {
    ManageState* m = &app->manage;
    if (in->back || in->button_x || in->escape) {
        manage_close(app, now);
        play_sound_if_on(app->settings.sounds, SOUND_BACK);
        return;
    }
    Game* g = manage_game(app);
    if (!g) {
        manage_close(app, now);
        return;
    }
    ManageItem items[MANAGE_MAX_ITEMS];
    int n = manage_items(app, g, now, items);
    // The list can be shorter than when the row was chosen. It has at least four items, so the
    // last row exists.
    if (m->row >= n) m->row = n - 1;
    if (in->down && m->row < n - 1) select_row(app, m->row + 1, now);
    if (in->up && m->row > 0) select_row(app, m->row - 1, now);
    // Comes after the moves, so a direction and a confirm in one frame act on the row arrived at.
    if (in->confirm) manage_action(app, items[m->row].kind, now);
}

bool manage_pointer(FrameState* app, int action, int value, bool click, double now) {
    ManageState* m = &app->manage;
    if (!m->open || action != HIT_MANAGE_ROW) return false;
    // A row that is not yet selected is only selected, even by a click; a click acts once the row
    // already has the focus.
    if (value != m->row) {
        select_row(app, value, now);
        return true;
    }
    if (click) {
        Game* g = manage_game(app);
        ManageItem items[MANAGE_MAX_ITEMS];
        // The value comes from regions drawn earlier, so it is checked against the list as it is
        // now.
        if (g && value < manage_items(app, g, now, items)) manage_action(app, items[value].kind, now);
    }
    return true;
}

// ---- drawing ----------------------------------------------------------------------------------------

static float opening(const ManageState* m, double now) {
    // Opening takes 0.22 s and closing 0.18 s from the same start time: 0.11 s after opening and
    // 0.09 s after closing both give 0.5.
    double t = (now - m->opened_at) / (m->open ? 0.22 : 0.18);
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    return m->open ? (float)t : 1.0f - (float)t;
}

bool manage_draw(FrameState* app, const FrameClock* clock) {
    ManageState* m = &app->manage;
    double now = clock->now;
    float a = opening(m, now);
    // A closed menu is still drawn until its fade reaches zero, so drawing can't simply test open.
    if (a <= 0.0f) return true;
    Game* g = manage_game(app);
    if (!g) return true;
    Renderer* r = app->renderer;
    if (m->open) app->home.hits.count = 0;  // nothing under it can be clicked
    set_screen_opacity(r, a);
    fill_rect(r, 0, 0, CANVAS_W, CANVAS_H, 0x780d0705u);
    fill_gradient_h(r, 700, 0, 1220, CANVAS_H, 0x000d0705u, 0xf50d0705u);
    fill_rect(r, 920, 0, 1000, CANVAS_H, 0xe10d0705u);
    float slide = 40.0f * (1.0f - a);

    Font* extra = screen_font(app, FONT_EXTRABOLD);
    Font* bold = screen_font(app, FONT_BOLD);
    Font* regular = screen_font(app, FONT_REGULAR);
    draw_text(extra, 48, 960 + slide, 108, COLOUR_STRONG, "Manage");
    char cut[200];
    fit_text(regular, 24, g->name, 860, cut, sizeof cut);
    draw_text(regular, 24, 960 + slide, 172, COLOUR_SOFT, cut);

    ManageItem items[MANAGE_MAX_ITEMS];
    int n = manage_items(app, g, now, items);
    // Rows stand 98 apart from 236, so row 2 is at 432. A row past the end of a shortened list is
    // drawn on the last one.
    float target = 236.0f + 98.0f * (float)(m->row < n ? m->row : n - 1);
    if (!m->box_valid) {
        m->box_y = target;
        m->box_valid = true;
    }
    m->box_y += (target - m->box_y) * ease_factor(22, clock->dt);
    fill_round_rect(r, 936 + slide, m->box_y, 908, 88, 18, 0x1affffffu);
    stroke_round_rect(r, 932 + slide, m->box_y - 4, 916, 96, 22, 3, COLOUR_ACCENT);
    for (int i = 0; i < n; i++) {
        // Each row starts 0.03 s after the one above: row 3 begins at 0.09 s and has settled at
        // 0.34 s. On closing the rows stay in place and fade with the whole menu.
        double t = (now - m->opened_at - 0.03 * i) / 0.25;
        float in = m->open ? ease_out_cubic(t) : 1.0f;
        float x = 960 + slide + 30 * (1 - in), y = 236.0f + 98.0f * (float)i;
        set_opacity(r, in);
        // The label tells whether Hide is armed, so the colour can't disagree with the words;
        // changing the plain label means changing it here too.
        bool warn = items[i].kind == MANAGE_HIDE && strcmp(items[i].label, "Hide") != 0;
        draw_text(bold, 30, x, y + 12, warn ? 0xff7878ffu : COLOUR_STRONG, items[i].label);
        fit_text(regular, 21, items[i].description, 850, cut, sizeof cut);
        draw_text(regular, 21, x, y + 52, COLOUR_MUTED, cut);
        set_opacity(r, 1);
        // Regions lie where the rows come to rest, without the slide, so they don't move under the
        // pointer. A menu that is fading out adds none.
        if (m->open) hit_list_add(&app->home.hits, 936, y, 908, 88, HIT_MANAGE_ROW, i);
    }
    fill_rect(r, 0, 988, CANVAS_W, CANVAS_H - 988, 0xfa0d0705u);
    float x = MARGIN_LEFT;
    x = draw_hint(app, x, HINTS_Y, HINT_UP_DOWN, "Choose");
    x = draw_hint(app, x, HINTS_Y, HINT_CONFIRM, "Select");
    draw_hint(app, x, HINTS_Y, HINT_BACK, "Back");
    // Put back to full, or whatever is drawn next would take on the menu's fade.
    set_screen_opacity(r, 1);
    return true;
}
