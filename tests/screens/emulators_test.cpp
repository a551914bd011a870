// The emulator setup screens through update_frame over the settings: the pages and going back,
// each page's rows, adding from a program with its notices and the page it opens, renaming through
// the text entry with its refusals, turning off, removing with its second press, and the
// per-system cycle. settings.txt is checked on disk; a running scan stands in for the library's
// (so that asking for one only notes it).
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "../draw/test_font.h"
#include "core/app.h"
#include "draw/font.h"
#include "draw/renderer.h"
#include "emulation/rom_scan.h"
#include "emulation/systems.h"
#include "input/input.h"
#include "screens/emulators.h"
#include "screens/settings_screen.h"
#include "screens/shelves.h"
#include "support/test_support.h"
#include "screen_rig.h"

namespace {

struct EmulatorsFixture : ScreenFixture {
    std::string dir;

    void SetUp() override {
        wall = 1800000000.0;
        start(true);
        dir = test_folder();
        snprintf(app->paths.data_dir, sizeof app->paths.data_dir, "%s", dir.c_str());
        app->settings.sounds = false;
        app->settings.folder_count = 1;  // the settings' row asks for no first search
        snprintf(app->settings.folders[0], sizeof app->settings.folders[0], "%s/games", dir.c_str());
        app->scan.scanning = true;
        found(nullptr, "");  // nothing left from another test's scan
        build_shelves(app, "", "", true);
    }
    // The settings, then their "Emulators" row.
    void open_screens() {
        frame({});
        settings_open(app, now);
        frame({});
        settings_action(app, {ROW_EMULATORS, 0}, now);
        frame({});
        ASSERT_TRUE(app->emulators.open);
    }
    std::string program(const std::string& relative) {
        std::string p = dir + "/" + relative;
        EXPECT_TRUE(write_test_file(p, "MZ stand-in"));
        return p;
    }
    // The search's findings the screens read: this emulator's program (none: nothing found).
    void found(const char* name, const std::string& path) {
        static EmulatorDetection detection;
        memset(&detection, 0, sizeof detection);
        for (int r = 0; name && r < CATALOGUE_COUNT; r++)
            if (strcmp(CATALOGUE[r].name, name) == 0) snprintf(detection.slots[r], sizeof detection.slots[r], "%s", path.c_str());
        set_emulator_detection(&detection);
    }
    // An emulator of the catalogue with a program chosen by the user (counts as one here).
    void chosen(const char* name, const std::string& path) {
        EmulatorEntry* e = find_emulator_entry(&app->settings, name, true);
        ASSERT_NE(e, nullptr);
        snprintf(e->program, sizeof e->program, "%s", path.c_str());
    }
    std::string labels() {
        EmulatorsRow rows[EMU_PAGE_ROWS_MAX];
        int n = emulators_page_rows(app, rows, EMU_PAGE_ROWS_MAX);
        std::string out;
        for (int i = 0; i < n; i++) {
            char text[600], right[200], help[1400];
            int mark;
            emulators_row_texts(app, rows[i], now, text, sizeof text, right, sizeof right, &mark, help, sizeof help);
            out += text;
            if (mark >= 0) out += mark ? " [on]" : " [off]";
            else if (right[0]) out += std::string(" = ") + right;
            out += "|";
        }
        return out;
    }
    std::string row_text(int kind, std::string* right = nullptr) {
        EmulatorsRow rows[EMU_PAGE_ROWS_MAX];
        int n = emulators_page_rows(app, rows, EMU_PAGE_ROWS_MAX);
        for (int i = 0; i < n; i++)
            if (rows[i].kind == kind) {
                char text[600], r[200], help[1400];
                int mark;
                emulators_row_texts(app, rows[i], now, text, sizeof text, r, sizeof r, &mark, help, sizeof help);
                if (right) *right = r;
                return text;
            }
        return "(none)";
    }
    // Moves the focus to the first row of this kind (and value, when given).
    void go_to(int kind, int value = -1) {
        EmulatorsRow rows[EMU_PAGE_ROWS_MAX];
        int n = emulators_page_rows(app, rows, EMU_PAGE_ROWS_MAX);
        int want = -1;
        for (int i = 0; i < n && want < 0; i++)
            if (rows[i].kind == kind && (value < 0 || rows[i].value == value)) want = i;
        ASSERT_GE(want, 0) << "no row of kind " << kind;
        EmulatorsScreen* es = &app->emulators;
        for (int i = 0; i < n + 2 && es->row[es->page] != want; i++) pad(es->row[es->page] < want ? "D" : "U");
        ASSERT_EQ(es->row[es->page], want);
    }
    // The text entry answered from the keyboard: the old text erased, the new typed, Enter.
    void type_and_save(const std::string& text) {
        ASSERT_TRUE(app->text_entry.open);
        InputFrame in = {};
        in.device = 'k';
        in.erase = 1;
        for (int i = 0; i < 48 && app->text_entry.keyboard.text[0]; i++) frame(in);
        for (size_t at = 0; at < text.size(); at += 10) {
            InputFrame t = {};
            t.device = 'k';
            snprintf(t.typed, sizeof t.typed, "%s", text.substr(at, 10).c_str());
            frame(t);
        }
        InputFrame enter = {};
        enter.device = 'k';
        enter.confirm = 1;
        frame(enter);
        EXPECT_FALSE(app->text_entry.open);
    }
    std::string notice() { return app->home.notice_text; }
    std::string settings_file() { return read_test_file(dir + "/settings.txt"); }
    int page() { return app->emulators.page; }
};

}  // namespace

TEST_F(EmulatorsFixture, PagesOpenAndGoBackEachToItsOwn) {
    chosen("mGBA", program("mgba/mgba.exe"));
    open_screens();
    EXPECT_EQ(labels(), "Add an emulator = Choose its program|Look for emulators again = Now|Emulator: mGBA = GBA, GBC, "
                        "Game Boy|Which emulator plays each system = 3 systems|");
    struct Step {
        const char* keys;
        int kind;  // the row gone to first, -1 none
        int page;
        int focus_kind;  // the focused row's kind afterwards, -1 not checked
    } steps[] = {
        {"A", EMU_ROW_EMULATOR, EMU_PAGE_EMULATOR, EMU_ROW_PROGRAM},
        {"A", EMU_ROW_PLAYS, EMU_PAGE_SYSTEMS, EMU_ROW_SYSTEM},
        {"B", -1, EMU_PAGE_EMULATOR, EMU_ROW_PLAYS},  // back on "Plays"
        {"B", -1, EMU_PAGE_LIST, -1},
        {"A", EMU_ROW_EACH_SYSTEM, EMU_PAGE_CHOICES, EMU_ROW_CHOICE},
        {"B", -1, EMU_PAGE_LIST, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.page);
        if (s.kind >= 0) go_to(s.kind);
        pad(s.keys);
        EXPECT_EQ(page(), s.page);
        if (s.focus_kind >= 0) {
            EmulatorsRow rows[EMU_PAGE_ROWS_MAX];
            emulators_page_rows(app, rows, EMU_PAGE_ROWS_MAX);
            EXPECT_EQ(rows[app->emulators.row[page()]].kind, s.focus_kind);
        }
    }
    pad("B");
    EXPECT_FALSE(app->emulators.open);
    EXPECT_TRUE(app->settings_screen.open);  // the settings are under them
}

TEST_F(EmulatorsFixture, AnEmulatorsPageShowsItsRowsAndTheListLineCounts) {
    std::string pcsx2 = program("PCSX2/pcsx2-qt.exe");
    chosen("PCSX2", pcsx2);
    std::string searched = program("found/pcsx2-qt.exe");
    found("PCSX2", searched);
    open_screens();
    char title[120], line[200];
    emulators_page_titles(app, title, sizeof title, line, sizeof line);
    EXPECT_STREQ(line, "1 in use. Games for emulators are found in your folders of games.");
    go_to(EMU_ROW_EMULATOR);
    pad("A");
    emulators_page_titles(app, title, sizeof title, line, sizeof line);
    EXPECT_STREQ(title, "PCSX2");
    EXPECT_STREQ(line, "Its program chosen by you");
    EXPECT_EQ(labels(), "Program: " + pcsx2 + " = Change|Use the one found on its own = Now|Launch options: "
                        "-batch -fullscreen -- \"{ImagePath}\" = Change|Plays: PS2 = Choose|Use it [on]|");

    // Every system turned off: it plays nothing, and "as they came" is offered.
    go_to(EMU_ROW_PLAYS);
    pad("A");
    go_to(EMU_ROW_SYSTEM, system_index_of_id("ps2"));
    pad("A");
    pad("B");
    EXPECT_EQ(row_text(EMU_ROW_PLAYS), "Plays: No systems yet");
    EXPECT_EQ(row_text(EMU_ROW_RESET), "Launch options and systems as they came");
    EXPECT_NE(settings_file().find("PCSX2"), std::string::npos);
    go_to(EMU_ROW_RESET);
    pad("A");
    EXPECT_EQ(notice(), "Its launch options and systems as they came.");
    EXPECT_EQ(row_text(EMU_ROW_PLAYS), "Plays: PS2");
    EXPECT_EQ(row_text(EMU_ROW_RESET), "(none)");

    // Off: the notice, the switch, "Off" on the list and nothing in use.
    go_to(EMU_ROW_USE_IT);
    pad("A");
    EXPECT_EQ(notice(), "Turned off: its games go to another emulator, or wait for one.");
    pad("B");
    std::string right;
    row_text(EMU_ROW_EMULATOR, &right);
    EXPECT_EQ(right, "Off");
    emulators_page_titles(app, title, sizeof title, line, sizeof line);
    EXPECT_STREQ(line, "0 in use. Games for emulators are found in your folders of games.");

    // The chosen program forgotten: the one the search found is used.
    go_to(EMU_ROW_EMULATOR);
    pad("A");
    go_to(EMU_ROW_USE_FOUND);
    pad("A");
    EXPECT_EQ(notice(), "The one it found on its own.");
    emulators_page_titles(app, title, sizeof title, line, sizeof line);
    EXPECT_STREQ(line, "Found on its own");
    EXPECT_EQ(row_text(EMU_ROW_PROGRAM), "Program: " + searched);
    EXPECT_EQ(row_text(EMU_ROW_USE_FOUND), "(none)");
}

TEST_F(EmulatorsFixture, AddingFromAProgramSaysSoAndOpensItsPage) {
    open_screens();
    go_to(EMU_ROW_ADD);
    pad("A");
    ASSERT_TRUE(app->browser.open);
    EXPECT_EQ(app->browser.list.mode, BROWSE_EMULATOR);
    pad("B");  // closed at This PC: the answers below come as the browser's would
    EXPECT_FALSE(app->browser.open);
    EXPECT_TRUE(app->emulators.open);

    struct Case {
        std::string path;
        const char* notice;
        int page;
        const char* shown;
        bool changed;
    } cases[] = {
        {program("Emulators/PCSX2/pcsx2-qt.exe"), "PCSX2 is in. It plays PS2 games.", EMU_PAGE_EMULATOR, "PCSX2", true},
        {program("a/MyEmu.exe"), "MyEmu added. Choose the systems it plays.", EMU_PAGE_SYSTEMS, "MyEmu", true},
        {dir + "/a/MyEmu.exe", "That one is in the list already.", EMU_PAGE_EMULATOR, "MyEmu", false},
        {program("b/MyEmu.exe"), "MyEmu 2 added. Choose the systems it plays.", EMU_PAGE_SYSTEMS, "MyEmu 2", true},
        {dir + "/" + std::string(400, 'x') + ".exe", "That program is too deep in its folders.", EMU_PAGE_SYSTEMS,
         "MyEmu 2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        app->emulators.program_for[0] = 0;  // as from "Add an emulator"
        app->scan.scan_again = false;
        emulators_program_chosen(app, c.path.c_str(), now);
        frame({});
        EXPECT_EQ(notice(), c.notice);
        EXPECT_EQ(page(), c.page);
        EXPECT_STREQ(app->emulators.emulator, c.shown);
        EXPECT_EQ(app->scan.scan_again, c.changed);  // a change is followed by a scan
    }
    // The new one's systems page: back goes to its page on "Plays".
    pad("B");
    EXPECT_EQ(page(), EMU_PAGE_EMULATOR);
    EmulatorsRow rows[EMU_PAGE_ROWS_MAX];
    emulators_page_rows(app, rows, EMU_PAGE_ROWS_MAX);
    EXPECT_EQ(rows[app->emulators.row[EMU_PAGE_EMULATOR]].kind, EMU_ROW_PLAYS);
    std::string saved = settings_file();
    EXPECT_NE(saved.find("pcsx2-qt.exe"), std::string::npos);
    EXPECT_NE(saved.find("MyEmu 2"), std::string::npos);
    pad("B");
    // Added ones first, in their order, then the built-in ones with a program.
    EXPECT_EQ(labels(), "Add an emulator = Choose its program|Look for emulators again = Now|Emulator: MyEmu = No "
                        "systems yet|Emulator: MyEmu 2 = No systems yet|Emulator: PCSX2 = PS2|Which emulator plays "
                        "each system = 1 system|");
}

TEST_F(EmulatorsFixture, RenamingThroughTheTextEntryRefusesColonsAndTakenNames) {
    chosen("mGBA", program("mgba/mgba.exe"));
    open_screens();
    app->emulators.program_for[0] = 0;
    emulators_program_chosen(app, program("x/MyEmu.exe").c_str(), now);
    pad("B");
    go_to(EMU_ROW_NAME);
    struct Case {
        const char* typed;
        const char* notice;
        const char* title;
    } cases[] = {
        {"My:Emu", "A name can't have \":\" in it.", "MyEmu"},
        {"MGBA", "Another emulator has that name.", "MyEmu"},
        {"Dolphin", "Another emulator has that name.", "MyEmu"},  // built in, though not on this PC
        {"  ", "", "MyEmu"},
        {"Pocket Box", "Renamed.", "Pocket Box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        app->home.notice_text[0] = 0;
        pad("A");
        ASSERT_TRUE(app->text_entry.open);
        EXPECT_STREQ(app->text_entry.keyboard.text, app->emulators.emulator);
        type_and_save(c.typed);
        EXPECT_EQ(notice(), c.notice);
        EXPECT_STREQ(app->emulators.emulator, c.title);
        EXPECT_EQ(page(), EMU_PAGE_EMULATOR);
    }
    EXPECT_EQ(row_text(EMU_ROW_NAME), "Name: Pocket Box");
    EXPECT_NE(settings_file().find("Pocket Box"), std::string::npos);

    // Launch options through the same entry; empty brings them back as they came.
    go_to(EMU_ROW_OPTIONS);
    pad("A");
    EXPECT_STREQ(app->text_entry.keyboard.text, "\"{ImagePath}\"");
    type_and_save("-f \"{imagepath}\"");
    EXPECT_EQ(notice(), "Launch options changed. Its games start with them now.");
    EXPECT_EQ(row_text(EMU_ROW_OPTIONS), "Launch options: -f \"{imagepath}\"");
    pad("A");
    type_and_save("");
    EXPECT_EQ(notice(), "Its launch options as they came.");
}

TEST_F(EmulatorsFixture, RemoveTakesASecondPressAndGoesBackToTheList) {
    open_screens();
    app->emulators.program_for[0] = 0;
    emulators_program_chosen(app, program("x/MyEmu.exe").c_str(), now);
    pad("B");
    go_to(EMU_ROW_REMOVE);
    std::string right;
    pad("A");
    row_text(EMU_ROW_REMOVE, &right);
    EXPECT_EQ(right, "Press again to remove");
    pad("A", 0.1);  // one press read twice
    EXPECT_EQ(page(), EMU_PAGE_EMULATOR);
    pad("U");
    pad("D");  // moved away and back: armed afresh by the next press
    pad("A");
    pad("A", 3.5);  // too late: armed again
    EXPECT_EQ(page(), EMU_PAGE_EMULATOR);
    pad("A", 1.0);
    EXPECT_EQ(page(), EMU_PAGE_LIST);
    EXPECT_EQ(notice(), "Removed. Its program stays on the PC.");
    EXPECT_EQ(settings_file().find("MyEmu"), std::string::npos);
    EXPECT_EQ(labels().find("MyEmu"), std::string::npos);
}

TEST_F(EmulatorsFixture, EachSystemsChoiceCyclesBothWaysAndSaysWhenItIsNotHere) {
    chosen("mGBA", program("mgba/mgba.exe"));
    chosen("RetroArch", program("ra/retroarch.exe"));
    program("ra/cores/mgba_libretro.dll");
    program("ra/cores/gpsp_libretro.dll");
    open_screens();
    go_to(EMU_ROW_EACH_SYSTEM);
    pad("A");
    ASSERT_EQ(page(), EMU_PAGE_CHOICES);
    int gba = -1;
    for (int i = 0; i < app->emulators.system_count; i++)
        if (strcmp(system_id(app->emulators.systems[i].system), "gba") == 0) gba = i;
    ASSERT_GE(gba, 0);
    go_to(EMU_ROW_CHOICE, gba);
    auto value = [&] {
        EmulatorsRow row = {EMU_ROW_CHOICE, gba};
        char text[600], right[200], help[1400];
        int mark;
        emulators_row_texts(app, row, now, text, sizeof text, right, sizeof right, &mark, help, sizeof help);
        return std::string(right);
    };
    struct Step {
        const char* key;
        const char* value;
    } steps[] = {
        {"", "Automatic: mGBA"},     {"A", "mGBA"},           {"R", "RetroArch (mgba)"},
        {"A", "RetroArch (gpsp)"},   {"A", "Automatic: mGBA"}, {"L", "RetroArch (gpsp)"},
        {"L", "RetroArch (mgba)"},
    };
    for (const Step& s : steps) {
        pad(s.key);
        EXPECT_EQ(value(), s.value) << s.key;
    }
    EXPECT_NE(settings_file().find("RetroArch:mgba"), std::string::npos);

    ASSERT_TRUE(set_system_choice(&app->settings, "gba", "Gone"));
    EXPECT_EQ(value(), "Gone (not here)");
}

TEST_F(EmulatorsFixture, ThePointerChoosesALookAgainThatSaysWhatItFoundWhenTheScanEnds) {
    open_screens();
    InputFrame over = {};
    over.pointer_moved = 1;
    over.pointer_x = 400;
    over.pointer_y = 220 + 78 + 30;  // the second row
    frame(over);
    EXPECT_EQ(app->emulators.row[EMU_PAGE_LIST], 1);
    over.click = 1;
    frame(over);
    EXPECT_EQ(notice(), "Looking for emulators...");
    EXPECT_EQ(app->settings.emulator_searches, 1);
    std::string right;
    row_text(EMU_ROW_LOOK_AGAIN, &right);
    EXPECT_EQ(right, "Looking...");

    // The scan asked for waits behind the running one; once both ended having found mGBA: the
    // count notice, and mGBA on the list.
    EXPECT_TRUE(app->scan.scan_again);
    found("mGBA", program("found/mgba.exe"));
    app->scan.scanning = false;
    frame({});
    EXPECT_EQ(notice(), "Looking for emulators...");
    app->scan.scan_again = false;
    frame({});
    EXPECT_EQ(notice(), "1 emulator found.");
    row_text(EMU_ROW_LOOK_AGAIN, &right);
    EXPECT_EQ(right, "Now");
    EXPECT_EQ(row_text(EMU_ROW_EMULATOR), "Emulator: mGBA");
}

TEST_F(EmulatorsFixture, SettingsRowCountedOnlyChosenProgramsNotThoseTheSearchFound) {
    found("mGBA", program("found/mgba.exe"));
    frame({});
    EXPECT_EQ(emulators_in_use(app), 1);
    chosen("PCSX2", program("PCSX2/pcsx2-qt.exe"));
    app->scan.scans_started++;  // the list is made again when a scan starts or ends
    EXPECT_EQ(emulators_in_use(app), 2);
}
