// The emulator setup screens: the four pages (the list, an emulator, its systems, each system's
// emulator), their rows and texts, the focus, and the drawing in the settings' look. Each change
// goes through emulation/emulator_setup (saved at once), then a scan and a rebuilt list follow.
#include "screens/emulators.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "core/sound.h"
#include "draw/font.h"
#include "draw/renderer.h"
#include "draw/shapes.h"
#include "emulation/rom_scan.h"
#include "emulation/systems.h"
#include "input/input.h"
#include "library/scan.h"
#include "platform/text.h"
#include "screens/browser.h"
#include "screens/frame.h"
#include "screens/home.h"
#include "screens/notices.h"
#include "screens/settings_screen.h"
#include "screens/text_entry.h"
#include "screens/theme.h"
#include "screens/widgets.h"

// One EmulatorsScreen holds the page, the focused row of each page and a snapshot of the
// emulators. emulators_page_rows turns the current page into a list of kind and value pairs;
// input, pointer and drawing each build that list anew, so a row number means something only for
// the page and snapshot it came from. action sends a row to another page, to the browser or text
// entry (which answer through the done callbacks), or to a setup call between begin_change and
// apply. follow_scan refreshes the snapshot when a scan ends. The static buffers assume a single
// thread.
static const float ROW_STEP_Y = 78, ROWS_TOP = 220;
// Only the words on the Remove row use this. setup_remove is handed the armed time and decides for
// itself whether a press counts, so the two have to agree.
static const double REMOVE_SECONDS = 3.0;

// Printed through %s after both versions of the launch options help, so a percent sign in it would
// show as it is.
static const char* const PLACEHOLDER_HELP =
    "Playnite's words are filled in for each game:\n{ImagePath}  the game's file\n{ImageName}  its name, with its "
    "kind\n{ImageNameNoExt}  without\n{ImageDir}  the folder it is in\n{EmulatorDir}  the emulator's folder\n{Name}  "
    "the game's name\n{Platform}  its system\n{Core}  RetroArch's core for it";

// ---- the list -------------------------------------------------------------------------------------

void emulators_rebuild(FrameState* app) {
    EmulatorsScreen* es = &app->emulators;
    // The copy is taken first because the rows, the choices and later setup calls all read it, and
    // not the live detection.
    copy_emulator_detection(&es->detection);
    es->row_count = emulator_rows(&es->detection, &app->settings, es->rows, EMULATOR_ROWS_MAX);
    static EmulatorChoice list[MAX_EMULATOR_CHOICES];  // main thread only
    int count = available_emulators(&es->detection, &app->settings, list, MAX_EMULATOR_CHOICES);
    es->system_count = 0;
    for (int i = 0; i < system_count() && es->system_count < EMU_SYSTEMS_MAX; i++) {
        // The slot is filled before it is known to be wanted. With no way to play the system,
        // system_count stays and the next system overwrites it: if system 1 of 0, 1 and 2 has
        // none, slots 0 and 1 hold systems 0 and 2. So an index into systems is not a system's
        // number; w->system is.
        SystemWays* w = &es->systems[es->system_count];
        w->count = emulator_choices_for_system(list, count, system_id(i), w->choices);
        if (w->count <= 0) continue;
        w->system = i;
        es->system_count++;
    }
    // The scan's counter and flag are kept beside the rows so that emulators_in_use_now can tell
    // whether they are still current.
    es->rows_valid = true;
    es->rows_scans = app->scan.scans_started;
    es->rows_scanning = app->scan.scanning;
}

// The emulator whose page is shown; null when it is gone from the list.
static const EmulatorRow* shown_emulator(const FrameState* app) {
    // Matched by name with ASCII case ignored, not by index, because a rebuild may move the rows.
    // The pointer returned leads into es->rows and is good only until the next rebuild.
    const EmulatorsScreen* es = &app->emulators;
    for (int i = 0; i < es->row_count; i++)
        if (same_ascii_nocase(es->rows[i].name, es->emulator)) return &es->rows[i];
    return nullptr;
}

// An added emulator stays listed without its program, so its page can still be reached to choose
// another or remove it. A built-in one without a program is hidden.
static bool listed_on_the_list(const EmulatorRow* row) { return row->program[0] || row->added; }

// Counts the rows that have a program and are not turned off; each test adds 0 or 1.
static int in_use(const EmulatorsScreen* es) {
    int n = 0;
    for (int i = 0; i < es->row_count; i++) n += es->rows[i].program[0] && !es->rows[i].off;
    return n;
}

// Can be asked without opening the screen. Both marks are compared because they catch different
// moments: the counter tells of a scan started since, the flag of one that has ended since.
int emulators_in_use_now(FrameState* app) {
    EmulatorsScreen* es = &app->emulators;
    if (!es->rows_valid || es->rows_scans != app->scan.scans_started || es->rows_scanning != app->scan.scanning)
        emulators_rebuild(app);
    return in_use(es);
}

// built_in is tested first, so the defaults are not read for an added emulator. Launch options
// must match byte for byte, case included; one different letter brings the Reset row.
static bool differs_from_catalogue(const EmulatorRow* row) {
    return row->built_in && (strcmp(row->launch_options, row->default_options) != 0 ||
                             !same_system_set(row->systems, row->default_systems));
}

// The spaces on both sides make it a whole-word search: an id "gb" would not be found inside " gba
// ". The list must therefore start and end with a space too. An id of up to 21 bytes fits with its
// spaces and the terminator.
static bool system_marked(const char* systems, int index) {
    char word[24];
    snprintf(word, sizeof word, " %s ", system_id(index));
    return strstr(systems, word) != nullptr;
}

// Returns how many rows were written; those past max are dropped. The meaning of value goes with
// the kind: an index into es->rows for EMU_ROW_EMULATOR, a system's number for EMU_ROW_SYSTEM, an
// index into es->systems for EMU_ROW_CHOICE, and 0 elsewhere.
int emulators_page_rows(const FrameState* app, EmulatorsRow* out, int max) {
    const EmulatorsScreen* es = &app->emulators;
    int n = 0;
    auto add = [&](int kind, int value) {
        if (n < max) out[n++] = {kind, value};
    };
    switch (es->page) {
        case EMU_PAGE_LIST:
            add(EMU_ROW_ADD, 0);
            add(EMU_ROW_LOOK_AGAIN, 0);
            // The limit of 128 counts the emulators shown, not those passed over. The value stays
            // the index into es->rows, hidden ones included, so it can be looked up directly.
            for (int i = 0, shown = 0; i < es->row_count && shown < 128; i++)
                if (listed_on_the_list(&es->rows[i])) {
                    add(EMU_ROW_EMULATOR, i);
                    shown++;
                }
            if (es->system_count > 0) add(EMU_ROW_EACH_SYSTEM, 0);
            break;
        case EMU_PAGE_EMULATOR: {
            const EmulatorRow* e = shown_emulator(app);
            // With its emulator gone the page has no rows. emulators_input then stops early, and
            // follow_scan returns to the list.
            if (!e) break;
            add(EMU_ROW_PROGRAM, 0);
            // Only a built-in emulator whose program was chosen by hand has a found one to go back
            // to.
            if (e->built_in && e->program_chosen) add(EMU_ROW_USE_FOUND, 0);
            add(EMU_ROW_OPTIONS, 0);
            if (differs_from_catalogue(e)) add(EMU_ROW_RESET, 0);
            add(EMU_ROW_PLAYS, 0);
            // What a built-in emulator can open and what it is called are not offered for change;
            // these rows and Remove are for added ones.
            if (e->added) {
                add(EMU_ROW_ZIP, 0);
                add(EMU_ROW_M3U, 0);
                add(EMU_ROW_NAME, 0);
            }
            add(EMU_ROW_USE_IT, 0);
            if (e->added) add(EMU_ROW_REMOVE, 0);
            break;
        }
        case EMU_PAGE_SYSTEMS:
            // Every system is offered here, playable or not, while the choices page below lists
            // only those that emulators_rebuild found a way to play.
            for (int i = 0; i < system_count(); i++) add(EMU_ROW_SYSTEM, i);
            break;
        case EMU_PAGE_CHOICES:
            for (int i = 0; i < es->system_count; i++) add(EMU_ROW_CHOICE, i);
            break;
        default: break;
    }
    return n;
}

// ---- texts ----------------------------------------------------------------------------------------

// The value of a system's row on the per-system page.
static void choice_value(const FrameState* app, const SystemWays* w, char* out, size_t width) {
    const char* now = system_choice(&app->settings, system_id(w->system));
    char shown[CHOICE_WIDTH + 8];
    // No saved choice means automatic, which is the first way in the list. choices[0] is filled
    // because emulators_rebuild keeps only systems with at least one.
    if (!now[0]) {
        format_choice(w->choices[0], shown, sizeof shown);
        snprintf(out, width, "Automatic: %s", shown);
        return;
    }
    format_choice(now, shown, sizeof shown);
    // A saved choice that is not among the present ways is still shown, marked "(not here)", so
    // the page does not pass it off as automatic.
    bool here = false;
    for (int i = 0; i < w->count; i++) here |= same_ascii_nocase(w->choices[i], now);
    if (here) snprintf(out, width, "%s", shown);
    else snprintf(out, width, "%s (not here)", shown);
}

// Fills every output for one row. mark is -1 for a row with words on its right, and 0 or 1 for one
// with a switch; emulators_draw picks between the two by its sign.
void emulators_row_texts(const FrameState* app, EmulatorsRow row, double now, char* text, size_t tw, char* right,
                         size_t rw, int* mark, char* help, size_t hw) {
    const EmulatorsScreen* es = &app->emulators;
    const EmulatorRow* e = es->page == EMU_PAGE_LIST ? nullptr : shown_emulator(app);
    // An all-zero row stands in for a missing emulator, so the cases below can read its fields
    // without testing for null each time.
    static const EmulatorRow none = {};
    if (!e) e = &none;
    *mark = -1;
    text[0] = right[0] = help[0] = 0;
    char summary[200];
    switch (row.kind) {
        case EMU_ROW_ADD:
            snprintf(text, tw, "Add an emulator");
            snprintf(right, rw, "Choose its program");
            snprintf(help, hw, "For an emulator Sofabay doesn't find on its own, or one it doesn't know: choose its "
                               "program (.exe). One it knows is set up as it comes; any other, you choose the systems "
                               "it plays and how it opens a game.");
            break;
        case EMU_ROW_LOOK_AGAIN:
            snprintf(text, tw, "Look for emulators again");
            // looking is set when this row is pressed and cleared by follow_scan, so the words
            // change back once the search has ended.
            snprintf(right, rw, "%s", es->looking ? "Looking..." : "Now");
            snprintf(help, hw,
                     "Looks where programs are kept (Program Files, Documents, the Desktop, each drive's Emulators "
                     "folder) and in your folders of games. It knows %d emulators, from Playnite's list: mGBA, Dolphin, "
                     "PCSX2, DuckStation, PPSSPP, Cemu, Xenia, melonDS, Azahar, Ryujinx, Eden, Flycast, xemu, RetroArch "
                     "and more.",
                     (int)CATALOGUE_COUNT);
            break;
        case EMU_ROW_EMULATOR: {
            // The index is checked because the row may come from a list built before the last
            // rebuild; one out of range reads the empty row instead.
            const EmulatorRow* r = row.value >= 0 && row.value < es->row_count ? &es->rows[row.value] : &none;
            snprintf(text, tw, "Emulator: %s", r->name);
            // Off is tested before the missing program, so an emulator that is both reads "Off".
            if (r->off) {
                snprintf(right, rw, "Off");
            } else if (!r->program[0]) {
                snprintf(right, rw, "Its program is missing");
            } else {
                systems_summary(r->systems, 4, summary, sizeof summary);
                snprintf(right, rw, "%s", summary);
            }
            snprintf(help, hw, "Its program, its launch options, the systems it plays.\n%s",
                     r->program[0] ? r->program : "Its program is missing.");
            break;
        }
        case EMU_ROW_EACH_SYSTEM:
            snprintf(text, tw, "Which emulator plays each system");
            snprintf(right, rw, "%d system%s", es->system_count, es->system_count == 1 ? "" : "s");
            snprintf(help, hw, "For each system that can be played here, the emulator its games start in "
                               "(RetroArch: which of its cores).");
            break;
        case EMU_ROW_PROGRAM:
            snprintf(text, tw, "Program: %s", e->program[0] ? e->program : "missing");
            snprintf(right, rw, "Change");
            snprintf(help, hw, "The program its games start with. Choose another (.exe) when it's kept somewhere "
                               "else, or for another build of it.");
            break;
        case EMU_ROW_USE_FOUND:
            snprintf(text, tw, "Use the one found on its own");
            snprintf(right, rw, "Now");
            snprintf(help, hw, "Forget the program you chose: the one found on its own is used again.");
            break;
        case EMU_ROW_OPTIONS:
            snprintf(text, tw, "Launch options: %s", e->launch_options);
            snprintf(right, rw, "Change");
            // Only a built-in emulator has default options to print, so an added one gets a help
            // text without them.
            if (e->built_in) snprintf(help, hw, "As they came: %s\n\n%s", e->default_options, PLACEHOLDER_HELP);
            else snprintf(help, hw, "What opens a game in it.\n\n%s", PLACEHOLDER_HELP);
            break;
        case EMU_ROW_RESET:
            snprintf(text, tw, "Launch options and systems as they came");
            snprintf(right, rw, "Reset");
            snprintf(help, hw, "As they came: %s\n\nThe systems it plays, as it came, too.",
                     e->default_options ? e->default_options : "");
            break;
        case EMU_ROW_PLAYS:
            systems_summary(e->systems, 6, summary, sizeof summary);
            snprintf(text, tw, "Plays: %s", summary);
            snprintf(right, rw, "Choose");
            snprintf(help, hw, "The systems whose games it plays. Their games are found by their files, or by the "
                               "folders they're in (\"PS2\", \"Dreamcast\").");
            break;
        case EMU_ROW_ZIP:
            snprintf(text, tw, "Opens a game kept in a .zip");
            *mark = (e->abilities & OPENS_ZIP) != 0;
            snprintf(help, hw, "A cartridge's copy kept in a .zip (a Game Boy's, a SNES's...) opens in it as it is, "
                               "when it can open one.");
            break;
        case EMU_ROW_M3U:
            snprintf(text, tw, "Plays a list of a game's discs (.m3u)");
            *mark = (e->abilities & PLAYS_M3U) != 0;
            snprintf(help, hw, "A game on more than one disc is one game. An emulator that plays a list of them "
                               "(.m3u) gets the list, and swaps the discs itself; any other gets the first disc.");
            break;
        case EMU_ROW_NAME:
            snprintf(text, tw, "Name: %s", e->name);
            snprintf(right, rw, "Rename");
            snprintf(help, hw, "The name it shows by, here and on its games' pages.");
            break;
        case EMU_ROW_USE_IT:
            snprintf(text, tw, "Use it");
            *mark = !e->off;
            snprintf(help, hw, "Turned off, it plays nothing: its games go to the next emulator that plays them, or "
                               "wait for one.");
            break;
        case EMU_ROW_REMOVE: {
            // 0 means not armed. Armed at 100.0, the row asks for the second press at 102.5 and is
            // back to "Take it out" at 103.5. A time before the arming does not count either.
            double since = now - es->remove_armed_at;
            bool armed = es->remove_armed_at > 0 && since >= 0 && since <= REMOVE_SECONDS;
            snprintf(text, tw, "Remove");
            snprintf(right, rw, "%s", armed ? "Press again to remove" : "Take it out");
            snprintf(help, hw, "Out of the list. Its program stays on the PC.");
            break;
        }
        case EMU_ROW_SYSTEM:
            snprintf(text, tw, "%s", system_full_name(row.value));
            *mark = system_marked(e->systems, row.value);
            snprintf(help, hw, "Press to have it play %s games, or not.", system_full_name(row.value));
            break;
        case EMU_ROW_CHOICE: {
            // This value indexes es->systems, which a rebuild may shorten, so it is checked; the
            // system's own number is then taken from the slot.
            if (row.value < 0 || row.value >= es->system_count) break;
            const SystemWays* w = &es->systems[row.value];
            snprintf(text, tw, "%s", system_full_name(w->system));
            choice_value(app, w, right, rw);
            snprintf(help, hw, "%s games: %d way%s to play them here. Press for the next (Left and Right go either way).",
                     system_full_name(w->system), w->count, w->count == 1 ? "" : "s");
            break;
        }
        default: break;
    }
}

void emulators_page_titles(const FrameState* app, char* title, size_t tw, char* line, size_t lw) {
    const EmulatorsScreen* es = &app->emulators;
    const EmulatorRow* e = shown_emulator(app);
    switch (es->page) {
        case EMU_PAGE_EMULATOR:
            snprintf(title, tw, "%s", es->emulator);
            // The order of the tests decides the words: added wins over a chosen program, and a
            // chosen program over one that was found. The title above needs no row, since it comes
            // from the name kept in es->emulator.
            if (!e) snprintf(line, lw, "%s", "");
            else if (e->added) snprintf(line, lw, "Added by you");
            else if (e->program_chosen) snprintf(line, lw, "Its program chosen by you");
            else if (e->program[0]) snprintf(line, lw, "Found on its own");
            else snprintf(line, lw, "Not found on this PC");
            break;
        case EMU_PAGE_SYSTEMS:
            snprintf(title, tw, "Systems %s plays", es->emulator);
            snprintf(line, lw, "Its games are looked for in your folders of games.");
            break;
        case EMU_PAGE_CHOICES:
            snprintf(title, tw, "Which emulator plays each system");
            snprintf(line, lw, "Automatic: the first that plays them here. A game can have another of its own (its "
                               "page, Manage).");
            break;
        default:
            snprintf(title, tw, "Emulators");
            if (es->looking) snprintf(line, lw, "Looking for emulators...");
            else snprintf(line, lw, "%d in use. Games for emulators are found in your folders of games.", in_use(es));
            break;
    }
}

// ---- pages ----------------------------------------------------------------------------------------

static void go_to_page(FrameState* app, int page, double now) {
    // The focused row of each page is left alone, so going back finds the old place; a caller that
    // wants the top row sets it. The box's old position and an armed Remove belong to the page
    // being left, so both are dropped.
    EmulatorsScreen* es = &app->emulators;
    es->page = page;
    es->page_at = now;
    es->box_valid = false;
    es->remove_armed_at = 0;
    // The titles below are built only for the log line, so nothing more is done outside a bench
    // run.
    if (!app->options.bench) return;
    char title[120], line[200];
    emulators_page_titles(app, title, sizeof title, line, sizeof line);
    log_line("emulators: page \"%s\"", title);
}

// Searches the rows of the page in es->page, so the page must be switched before this is called. A
// kind that is not on the page gives row 0.
static int row_index_of(FrameState* app, int kind) {
    static EmulatorsRow rows[EMU_PAGE_ROWS_MAX];  // main thread only
    int n = emulators_page_rows(app, rows, EMU_PAGE_ROWS_MAX);
    for (int i = 0; i < n; i++)
        if (rows[i].kind == kind) return i;
    return 0;
}

static void open_emulator_page(FrameState* app, const char* name, double now) {
    EmulatorsScreen* es = &app->emulators;
    // The name may point into es->rows, so the screen keeps its own copy, which outlasts a
    // rebuild.
    COPY_FIELD(es->emulator, name);
    es->row[EMU_PAGE_EMULATOR] = 0;
    go_to_page(app, EMU_PAGE_EMULATOR, now);
}

static void go_back(FrameState* app, double now) {
    EmulatorsScreen* es = &app->emulators;
    play_sound_if_on(app->settings.sounds, SOUND_BACK);
    switch (es->page) {
        case EMU_PAGE_SYSTEMS:
            // The page changes first because row_index_of looks through the current page's rows.
            // The focus then lands on "Plays", the row that led to the systems page.
            go_to_page(app, EMU_PAGE_EMULATOR, now);
            es->row[EMU_PAGE_EMULATOR] = row_index_of(app, EMU_ROW_PLAYS);
            break;
        case EMU_PAGE_EMULATOR:
        case EMU_PAGE_CHOICES: go_to_page(app, EMU_PAGE_LIST, now); break;
        // From the list there is no page further back, so the whole screen closes.
        default: emulators_close(app, now); break;
    }
}

// ---- changes --------------------------------------------------------------------------------------

struct Change {
    // begin_change makes this point at the path field of the same struct, so a Change has to stay
    // where it was filled: a copy would still point into the first one.
    EmulatorSetup setup;
    // The separator and "settings.txt" take 13 bytes, and the terminator is already counted in
    // data_dir's size, so 16 more is enough.
    char path[sizeof(AppPaths::data_dir) + 16];
};

// A settings.txt changed by hand since it was last read is taken in first, so that this change
// does not undo it.
static void begin_change(FrameState* app, Change* c) {
    settings_take_outside_changes(app);
    c->path[0] = 0;
    if (app->paths.data_dir[0]) path_join(c->path, sizeof c->path, app->paths.data_dir, "settings.txt");
    // Filled after outside changes were taken in, and pointing at the live settings and the
    // screen's snapshot of the detection. Without a data folder the path is null, not an empty
    // string.
    c->setup = {&app->settings, &app->emulators.detection, c->path[0] ? c->path : nullptr};
}

// What a change did: the scan, the rebuilt list, the notice and the page it opens.
static void apply(FrameState* app, const SetupResult* r, double now) {
    EmulatorsScreen* es = &app->emulators;
    // The file just written is noted before anything else, so that the next begin_change does not
    // take this save for a change made by hand.
    if (r->saved) settings_note_file(app);
    if (r->changed) {
        // The scan starts before the rebuild because emulators_rebuild stores the scan's counter
        // and flag. Stored earlier, they would make the new rows look out of date to
        // emulators_in_use_now.
        start_scan(app);
        emulators_rebuild(app);
    }
    if (r->notice[0]) {
        show_notice(app, r->notice, now);
        if (app->options.bench) log_line("emulators: %s", r->notice);
    }
    if (r->open_page[0]) {
        // Its page, or over it its systems page with "Plays" focused on the page for going back.
        COPY_FIELD(es->emulator, r->open_page);
        // Set directly because row_index_of reads the current page. go_to_page below then moves on
        // to the systems page if that was asked for, with "Plays" already focused underneath.
        es->page = EMU_PAGE_EMULATOR;
        es->row[EMU_PAGE_EMULATOR] = r->open_systems ? row_index_of(app, EMU_ROW_PLAYS) : 0;
        es->row[EMU_PAGE_SYSTEMS] = 0;
        go_to_page(app, r->open_systems ? EMU_PAGE_SYSTEMS : EMU_PAGE_EMULATOR, now);
    }
    // A result that changed nothing and opens no page gets the back sound, so a refused press can
    // be heard as one.
    play_sound_if_on(app->settings.sounds, r->changed || r->open_page[0] ? SOUND_TOGGLE : SOUND_BACK);
}

void emulators_program_chosen(FrameState* app, const char* path, double now) {
    EmulatorsScreen* es = &app->emulators;
    Change c;
    begin_change(app, &c);
    SetupResult r;
    // program_for was stored by choose_program when the browser opened. It is empty when a new
    // emulator is being added.
    setup_choose_program(&c.setup, es->program_for, path, &r);
    if (app->options.bench) log_line("emulators: program chosen: %s", path);
    apply(app, &r, now);
}

void emulators_name_typed(FrameState* app, const char* text, double now) {
    Change c;
    begin_change(app, &c);
    SetupResult r;
    setup_rename(&c.setup, app->emulators.emulator, text, &r);
    // The new name is copied before apply rebuilds the rows; under the old one follow_scan would
    // find no emulator and fall back to the list. Clearing open_page keeps apply from reopening
    // the page and moving the focus to the top.
    if (r.open_page[0]) {  // the page follows the new name
        COPY_FIELD(app->emulators.emulator, r.open_page);
        r.open_page[0] = 0;
    }
    apply(app, &r, now);
}

void emulators_options_typed(FrameState* app, const char* text, double now) {
    Change c;
    begin_change(app, &c);
    SetupResult r;
    // The text entry brings back only the text, so the emulator is the one still named in
    // es->emulator.
    setup_launch_options(&c.setup, app->emulators.emulator, text, &r);
    apply(app, &r, now);
}

// The done callbacks are given no time of their own, so all three use the time of the home
// screen's last pointer frame as now.
static void browser_done(FrameState* app, const char* path, void*) {
    emulators_program_chosen(app, path, app->home.last_pointer_frame);
}
static void name_done(FrameState* app, const char* text, void*) {
    emulators_name_typed(app, text, app->home.last_pointer_frame);
}
static void options_done(FrameState* app, const char* text, void*) {
    emulators_options_typed(app, text, app->home.last_pointer_frame);
}

static void choose_program(FrameState* app, const char* for_emulator, const char* program, double now) {
    EmulatorsScreen* es = &app->emulators;
    // The browser's answer carries only a path, so the emulator it is meant for is kept here until
    // emulators_program_chosen reads it.
    COPY_FIELD(es->program_for, for_emulator);
    // The browser starts in the folder of the program in use, when there is one.
    char folder[BROWSER_PATH_MAX] = "";
    // A path too long for the buffer is left out whole, not cut, and the browser gets an empty
    // start folder.
    if (program && program[0] && strlen(program) < sizeof folder) {
        COPY_FIELD(folder, program);
        char* cut = nullptr;
        // Either kind of slash counts and the last one wins: "C:/Emu/mgba.exe" becomes "C:/Emu". A
        // program without a slash names no folder, so the text is emptied.
        for (char* p = folder; *p; p++)
            if (*p == '/' || *p == '\\') cut = p;
        if (cut) *cut = 0;
        else folder[0] = 0;
    }
    BrowserRequest req = {};
    req.mode = BROWSE_EMULATOR;
    req.start_folder = folder;
    req.done = browser_done;
    play_sound_if_on(app->settings.sounds, SOUND_SELECT);
    browser_open(app, &req, now);
}

// Works in three stages: rows that need no emulator, then those that only open a page, the browser
// or the text entry, then those that change the setup and end in apply. step matters only to
// EMU_ROW_CHOICE, where -1 goes back and 1 goes on.
static void action(FrameState* app, EmulatorsRow row, int step, double now) {
    EmulatorsScreen* es = &app->emulators;
    const EmulatorRow* e = shown_emulator(app);
    Change c;
    SetupResult r;
    switch (row.kind) {
        case EMU_ROW_ADD: choose_program(app, "", nullptr, now); return;
        case EMU_ROW_LOOK_AGAIN:
            begin_change(app, &c);
            setup_look_again(&c.setup, &r);
            // follow_scan clears this once the scan has ended, and then shows how many emulators
            // the search found.
            es->looking = true;
            apply(app, &r, now);
            return;
        case EMU_ROW_EMULATOR:
            if (row.value < 0 || row.value >= es->row_count) return;
            play_sound_if_on(app->settings.sounds, SOUND_SELECT);
            open_emulator_page(app, es->rows[row.value].name, now);
            return;
        case EMU_ROW_EACH_SYSTEM:
            play_sound_if_on(app->settings.sounds, SOUND_SELECT);
            es->row[EMU_PAGE_CHOICES] = 0;
            go_to_page(app, EMU_PAGE_CHOICES, now);
            return;
        case EMU_ROW_CHOICE:
            if (row.value < 0 || row.value >= es->system_count) return;
            begin_change(app, &c);
            setup_cycle_choice(&c.setup, system_id(es->systems[row.value].system), step, &r);
            // The log reads the system's slot before apply, whose rebuild may put another system
            // there. An empty choice is the automatic one.
            if (app->options.bench && r.changed) {
                const char* id = system_id(es->systems[row.value].system);
                const char* choice = system_choice(&app->settings, id);
                log_line("emulators: %s plays with %s", id, choice[0] ? choice : "the first that plays it");
            }
            apply(app, &r, now);
            return;
        default: break;
    }
    if (!e) return;
    char name[48];
    // e points into es->rows, which apply rebuilds. The name is copied out so that the setup calls
    // and the log line do not depend on that row.
    COPY_FIELD(name, e->name);
    switch (row.kind) {
        case EMU_ROW_PROGRAM: choose_program(app, name, e->program, now); return;
        case EMU_ROW_OPTIONS:
        case EMU_ROW_NAME: {
            // Both rows open the same text entry and differ in title, starting text, length limit,
            // callback and kind.
            bool options = row.kind == EMU_ROW_OPTIONS;
            TextEntryRequest req = {};
            req.title = options ? "Launch options" : "Name";
            req.initial = options ? e->launch_options : e->name;
            req.byte_limit = options ? LAUNCH_OPTIONS_MAX + 1 : EMULATOR_NAME_MAX + 1;
            req.done = options ? options_done : name_done;
            req.kind = options ? TEXT_ENTRY_LAUNCH_OPTIONS : TEXT_ENTRY_EMULATOR_NAME;
            text_entry_open(app, &req, now);
            return;
        }
        case EMU_ROW_PLAYS:
            play_sound_if_on(app->settings.sounds, SOUND_SELECT);
            es->row[EMU_PAGE_SYSTEMS] = 0;
            go_to_page(app, EMU_PAGE_SYSTEMS, now);
            return;
        default: break;
    }
    begin_change(app, &c);
    switch (row.kind) {
        case EMU_ROW_USE_FOUND: setup_use_found(&c.setup, name, &r); break;
        case EMU_ROW_RESET: setup_reset(&c.setup, name, &r); break;
        case EMU_ROW_ZIP: setup_toggle_ability(&c.setup, name, OPENS_ZIP, &r); break;
        case EMU_ROW_M3U: setup_toggle_ability(&c.setup, name, PLAYS_M3U, &r); break;
        case EMU_ROW_USE_IT: setup_toggle_off(&c.setup, name, &r); break;
        // Here the value is a system's number, and the emulator is the one whose systems page is
        // open.
        case EMU_ROW_SYSTEM: setup_toggle_system(&c.setup, name, system_id(row.value), &r); break;
        case EMU_ROW_REMOVE:
            setup_remove(&c.setup, name, now, &es->remove_armed_at, &r);
            // Returning before apply also leaves out the sound for a press that changed nothing.
            if (!r.changed) return;  // armed, or a press read twice
            if (app->options.bench) log_line("emulators: removed %s", name);
            // The list is shown before apply rebuilds the rows, since the page being left has lost
            // its emulator.
            go_to_page(app, EMU_PAGE_LIST, now);
            break;
        default: return;
    }
    apply(app, &r, now);
}

// ---- open and close -------------------------------------------------------------------------------

void emulators_screen_init(FrameState* app) {
    EmulatorsScreen* es = &app->emulators;
    es->open = false;
    // Puts the last closing well in the past: at time 0, 9 seconds over a fade of 0.2 is far
    // beyond 1, so screen_opacity gives 0 and nothing is drawn at the start.
    es->opened_at = es->closed_at = -9;
    es->page = EMU_PAGE_LIST;
    es->looking = false;
    es->remove_armed_at = 0;
    settings_emulators_hook = emulators_open;
}

void emulators_open(FrameState* app, double now) {
    EmulatorsScreen* es = &app->emulators;
    es->open = true;
    es->opened_at = now;
    es->page = EMU_PAGE_LIST;
    for (int i = 0; i < EMU_PAGE_COUNT; i++) es->row[i] = 0;
    es->emulator[0] = 0;
    es->remove_armed_at = 0;
    es->box_valid = false;
    // Taken from the present state so that only a scan ending from now on counts as ended. looking
    // is not reset here, so a search asked for before the screen was closed still reports when it
    // is opened again.
    es->was_scanning = app->scan.scanning;
    emulators_rebuild(app);
    log_line("emulators: opened, %d listed, %d in use", es->row_count, in_use(es));
}

void emulators_close(FrameState* app, double now) {
    EmulatorsScreen* es = &app->emulators;
    // A second close is ignored; it would otherwise restart the fade by moving closed_at.
    if (!es->open) return;
    es->open = false;
    es->closed_at = now;
}

bool emulators_is_open(const FrameState* app) { return app->emulators.open; }

// Once a frame while open: a scan that ended brings the list up to date, and the search asked
// for here says what it found.
static void follow_scan(FrameState* app, double now) {
    // Both input and drawing call this. The first call updates was_scanning and looking, so the
    // next one in the same frame does not report again.
    EmulatorsScreen* es = &app->emulators;
    bool scanning = app->scan.scanning;
    if (es->was_scanning && !scanning) emulators_rebuild(app);
    es->was_scanning = scanning;
    // With scan_again set another scan is still to come, so the result is held back until that one
    // is done too.
    if (es->looking && !scanning && !app->scan.scan_again) {
        es->looking = false;
        emulators_rebuild(app);
        char text[80];
        emulators_found_text(emulators_found_by_search(&es->detection, &app->settings), text, sizeof text);
        show_notice(app, text, now);
        log_line("emulators: %s", text);
    }
    // The emulator shown was removed or renamed elsewhere: back to the list.
    if ((es->page == EMU_PAGE_EMULATOR || es->page == EMU_PAGE_SYSTEMS) && !shown_emulator(app))
        go_to_page(app, EMU_PAGE_LIST, now);
}

// ---- input ----------------------------------------------------------------------------------------

static void select_row(FrameState* app, int row) {
    EmulatorsScreen* es = &app->emulators;
    int* at = &es->row[es->page];
    // emulators_input calls this each frame, moved or not. Without this return, Remove would be
    // disarmed before its second press and the move sound would not stop.
    if (row == *at) return;
    *at = row;
    es->remove_armed_at = 0;  // moving off "Remove" disarms it
    play_sound_if_on(app->settings.sounds, SOUND_MOVE);
}

void emulators_input(FrameState* app, const InputFrame* in, double now) {
    EmulatorsScreen* es = &app->emulators;
    follow_scan(app, now);
    // Handled before the rows are built, so a page without rows can still be left.
    if (in->back || in->escape || in->menu) {
        go_back(app, now);
        return;
    }
    static EmulatorsRow rows[EMU_PAGE_ROWS_MAX];  // main thread only
    int n = emulators_page_rows(app, rows, EMU_PAGE_ROWS_MAX);
    if (n == 0) return;
    int r = es->row[es->page];
    // The list may have become shorter since the last frame. The corrected row is stored before
    // the keys are read, so the correction alone plays no sound and disarms nothing.
    if (r >= n) r = n - 1;
    if (r < 0) r = 0;
    es->row[es->page] = r;
    if (in->down && r < n - 1) r++;
    if (in->up && r > 0) r--;
    // Jumps of five stop at the ends: with 12 rows, row 9 goes to 11, and row 3 goes back to 0.
    if (in->page_right) r = r + 5 > n - 1 ? n - 1 : r + 5;
    if (in->page_left) r = r - 5 < 0 ? 0 : r - 5;
    select_row(app, r);
    // Left and Right act only on a system's choice. Confirm also steps a choice, always forwards.
    if (rows[r].kind == EMU_ROW_CHOICE && (in->left || in->right)) {
        action(app, rows[r], in->right ? 1 : -1, now);
        return;
    }
    if (in->confirm) action(app, rows[r], 1, now);
}

bool emulators_pointer(FrameState* app, int hit_action, int value, bool click, double now) {
    EmulatorsScreen* es = &app->emulators;
    if (!es->open || hit_action != HIT_EMULATORS_ROW) return false;
    // A row that is not focused yet is only focused, even by a click; a click acts on the row that
    // already has the focus. True tells the caller that the hit was taken.
    if (value != es->row[es->page]) {
        select_row(app, value);
        return true;
    }
    if (click) {
        static EmulatorsRow rows[EMU_PAGE_ROWS_MAX];  // main thread only
        int n = emulators_page_rows(app, rows, EMU_PAGE_ROWS_MAX);
        // The value was stored when the row was drawn, and the list may have become shorter since,
        // so it is checked against the rows as they are now.
        if (value >= 0 && value < n) action(app, rows[value], 1, now);
    }
    return true;
}

// ---- drawing --------------------------------------------------------------------------------------

static float screen_opacity(const EmulatorsScreen* es, double now) {
    // Opening takes 0.25 seconds and closing 0.2. Closed at 10.0, the screen at 10.05 is a quarter
    // through its fade and has an opacity of 0.75.
    if (es->open) {
        double t = (now - es->opened_at) / 0.25;
        return t >= 1 ? 1.0f : t <= 0 ? 0.0f : (float)t;
    }
    double t = (now - es->closed_at) / 0.2;
    if (t < 0 || t >= 1) return 0.0f;
    return (float)(1.0 - t);
}

bool emulators_draw(FrameState* app, const FrameClock* clock) {
    EmulatorsScreen* es = &app->emulators;
    double now = clock->now;
    // A closed screen is still drawn while it fades, but no longer follows scans or changes page.
    if (es->open) follow_scan(app, now);
    float a = screen_opacity(es, now);
    // Leaves before settings_page_begin, so there is no transform or opacity to put back.
    if (a <= 0.0f) return true;
    Renderer* r = app->renderer;
    Transform saved = settings_page_begin(app, a, es->open);

    Font* extra = screen_font(app, FONT_EXTRABOLD);
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    Font* regular = screen_font(app, FONT_REGULAR);
    char title[120], line[200], fitted[600];
    emulators_page_titles(app, title, sizeof title, line, sizeof line);
    fit_text(extra, 56, title, 1500, fitted, sizeof fitted);
    draw_text(extra, 56, 96, 116 - 4, COLOUR_STRONG, fitted);
    fit_text(regular, 22, line, 1728, fitted, sizeof fitted);
    draw_text(regular, 22, 96, 178, COLOUR_MUTED, fitted);

    static EmulatorsRow rows[EMU_PAGE_ROWS_MAX];  // main thread only
    int n = emulators_page_rows(app, rows, EMU_PAGE_ROWS_MAX);
    int* sel = &es->row[es->page];
    // The order matters for an empty page: n - 1 gives -1, and the next test brings it back to 0.
    if (*sel >= n) *sel = n - 1;
    if (*sel < 0) *sel = 0;
    int first = settings_first_shown(n, *sel);
    if (n > EMU_ROWS_SHOWN) {
        char counter[32];
        snprintf(counter, sizeof counter, "%d of %d", *sel + 1, n);
        draw_text_right(regular, 20, 1824, 140, COLOUR_MUTED, counter);
    }
    // The box is placed by the row's position on screen, not in the list: row 7 with row 3 shown
    // first is at 220 + 78 * 4 = 532.
    if (n > 0) settings_draw_box(r, &es->box_y, &es->box_valid, ROWS_TOP + ROW_STEP_Y * (float)(*sel - first), clock->dt);
    // help is overwritten by each row drawn, so the focused row's text is kept in the second
    // buffer until the loop is over.
    static char help[1400], shown_help[1400];  // main thread only
    shown_help[0] = 0;
    bool marked_row = false;
    for (int i = first; i < n && i < first + EMU_ROWS_SHOWN; i++) {
        float y = ROWS_TOP + ROW_STEP_Y * (float)(i - first);
        bool selected = i == *sel;
        char text[600], right[200];
        int mark = -1;
        emulators_row_texts(app, rows[i], now, text, sizeof text, right, sizeof right, &mark, help, sizeof help);
        fit_text(selected ? semi : regular, 26, text, 720, fitted, sizeof fitted);
        draw_text(selected ? semi : regular, 26, 96, y + 19, selected ? COLOUR_STRONG : COLOUR_SOFT, fitted);
        // A row with a switch has no words on its right.
        if (mark >= 0) {
            settings_draw_switch(r, 1100, y + 15, mark != 0);
        } else {
            // The left text starts at 96 and is at most 720 wide, so it ends by 816. The 340 left
            // here start at 836, which keeps 20 between the two.
            fit_text(semi, 22, right, 1176 - 96 - 740, fitted, sizeof fitted);
            draw_text_right(semi, 22, 1176, y + 22, selected ? COLOUR_ACCENT : COLOUR_MUTED, fitted);
        }
        if (selected) {
            COPY_FIELD(shown_help, help);
            marked_row = mark >= 0;
        }
        // Added only while open, so a page that is fading out cannot be pressed. The value is the
        // row's index in the whole list, not on screen, as emulators_pointer expects.
        if (es->open) hit_list_add(&app->home.hits, 76, y, 1120, 70, HIT_EMULATORS_ROW, i);
    }
    if (shown_help[0]) wrap_text(regular, 24, 36, shown_help, 1320, 236, 500, 0, 19, COLOUR_SOFT, true);

    const char* button = es->page == EMU_PAGE_CHOICES ? "Change" : marked_row ? "Turn on or off" : "Choose";
    float x = MARGIN_LEFT;
    // Each hint returns where the next one starts, so leaving out Left and Right on other pages
    // closes the gap.
    x = draw_hint(app, x, HINTS_Y, HINT_UP_DOWN, "Move");
    if (es->page == EMU_PAGE_CHOICES) x = draw_hint(app, x, HINTS_Y, HINT_LEFT_RIGHT, "Either way");
    x = draw_hint(app, x, HINTS_Y, HINT_CONFIRM, button);
    draw_hint(app, x, HINTS_Y, HINT_BACK, "Back");
    // The page's transform is undone before the notices are drawn, so they do not move with it.
    // The opacity is put back to 1 last, for whatever is drawn next.
    set_transform(r, saved);
    notices_draw_bottom(app, now);
    set_screen_opacity(r, 1);
    return true;
}
