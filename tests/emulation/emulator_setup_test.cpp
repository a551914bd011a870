// The emulator setup rules: adding from a program with its notices and numbering, renaming,
// launch options, systems, the per-system choice cycle, the list's order and limit, and every
// change found again in settings.txt.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "emulation/emulator_setup.h"
#include "support/test_support.h"

namespace {

// Drives the emulator setup calls the way a settings page would, each test in its own scratch
// folder, and compares the notice in the shared result, the settings in memory and a fresh load of
// settings.txt. SetUp ties the settings, an empty detection and the file's path into one setup,
// which the calls then work on. Helpers put small program files on disk or mark a catalogue
// emulator as found. The steps inside a test build on each other, because settings, detection and
// result last until TearDown, so their order matters.
class EmulatorSetupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder takes the running test's name, so tests do not share a settings.txt.
        dir = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        path = dir + "/settings.txt";
        settings = new Settings;
        detection = new EmulatorDetection;
        // Plain new can leave the slots with leftover bytes. Zeros make each slot an empty string,
        // which counts as not found until found() fills it.
        memset(detection, 0, sizeof *detection);
        load_settings(settings, path.c_str());
        // The setup is given the two pointers and the path's characters, so path must not change
        // after this and the objects are freed only in TearDown.
        setup = {settings, detection, path.c_str()};
    }
    void TearDown() override {
        delete settings;
        delete detection;
    }
    std::string program(const std::string& relative) {
        std::string p = dir + "/" + relative;
        EXPECT_TRUE(write_test_file(p, "MZ"));
        return p;
    }
    void found(const char* emulator, const std::string& p) {
        // A slot has the same index as its catalogue row. A name that is not spelled exactly as in
        // the catalogue fills nothing and raises no failure here.
        for (int r = 0; r < CATALOGUE_COUNT; r++)
            if (strcmp(CATALOGUE[r].name, emulator) == 0) COPY_FIELD(detection->slots[r], p.c_str());
    }
    Settings reloaded() {
        // Loads into a new object rather than the test's own, so a change made in memory but not
        // saved shows up as a difference.
        Settings* s = new Settings;
        load_settings(s, path.c_str());
        Settings copy = *s;
        delete s;
        return copy;
    }
    std::string dir, path;
    Settings* settings;
    EmulatorDetection* detection;
    EmulatorSetup setup;
    SetupResult r;
};

TEST_F(EmulatorSetupTest, AddingFromAProgramKnownNewTwiceAndFromAnotherFolder) {
    // This program is never created on disk. Its file name is enough to match the catalogue, so
    // the entry is called PCSX2 and, as the reload shows, is not marked as added by the user.
    setup_choose_program(&setup, "", "C:/Emulators/PCSX2/pcsx2-qt.exe", &r);
    EXPECT_STREQ(r.notice, "PCSX2 is in. It plays PS2 games.");
    EXPECT_STREQ(r.open_page, "PCSX2");
    EXPECT_TRUE(r.changed && r.saved);

    // A file name the catalogue does not know becomes the emulator's name without its extension,
    // whatever the case of .EXE. Its systems are unknown, so the result asks for the systems page
    // to be opened.
    std::string mine = program("a/MyEmu.EXE");
    setup_choose_program(&setup, "", mine.c_str(), &r);
    EXPECT_STREQ(r.notice, "MyEmu added. Choose the systems it plays.");
    EXPECT_STREQ(r.open_page, "MyEmu");
    EXPECT_TRUE(r.open_systems);

    // The same path again adds nothing, but still gives the page of the entry that holds it.
    setup_choose_program(&setup, "", mine.c_str(), &r);
    EXPECT_STREQ(r.notice, "That one is in the list already.");
    EXPECT_STREQ(r.open_page, "MyEmu");
    EXPECT_FALSE(r.changed);

    // Another path with the same file name is another emulator, so it gets a number to keep names
    // unique.
    std::string other = program("b/MyEmu.exe");
    setup_choose_program(&setup, "", other.c_str(), &r);
    EXPECT_STREQ(r.notice, "MyEmu 2 added. Choose the systems it plays.");

    // The path is 3 + 400 + 4 = 407 bytes. It is refused whole, since a shortened path would point
    // at some other file.
    std::string deep(400, 'd');
    setup_choose_program(&setup, "", ("C:/" + deep + ".exe").c_str(), &r);
    EXPECT_STREQ(r.notice, "That program is too deep in its folders.");
    EXPECT_FALSE(r.changed);

    // The name is 30 + 5 * 2 + 10 = 50 bytes and is stored with 44, so six of the y's go. That is
    // three bytes under the longest name allowed, which leaves room for a number such as " 2".
    std::string long_name = program("c/" + std::string(30, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" +
                                    std::string(10, 'y') + ".exe");
    setup_choose_program(&setup, "", long_name.c_str(), &r);
    EXPECT_STREQ(r.open_page, (std::string(30, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9yyyy").c_str());

    Settings back = reloaded();
    // Six calls leave four entries: the repeated program and the one too deep in its folders added
    // none.
    ASSERT_EQ(back.emulator_count, 4);
    EXPECT_STREQ(back.emulators[0].name, "PCSX2");
    EXPECT_STREQ(back.emulators[0].program, "C:/Emulators/PCSX2/pcsx2-qt.exe");
    EXPECT_FALSE(back.emulators[0].added_by_user);
    EXPECT_STREQ(back.emulators[2].name, "MyEmu 2");
    EXPECT_TRUE(back.emulators[2].added_by_user);
    EXPECT_EQ(std::string(back.emulators[2].program), other);

    // With a name given, the call changes that entry's program instead of adding one. This program
    // already belongs to MyEmu and is still accepted, so the check for one in the list already
    // applies to adding.
    setup_choose_program(&setup, "MyEmu 2", mine.c_str(), &r);
    EXPECT_STREQ(r.notice, "Program changed.");
}

TEST_F(EmulatorSetupTest, RenamingRefusesColonsTakenAndBuiltInNamesInAnyCase) {
    std::string mine = program("MyEmu.exe"), other = program("o/Other.exe");
    setup_choose_program(&setup, "", mine.c_str(), &r);
    setup_choose_program(&setup, "", other.c_str(), &r);
    // Choices refer to an emulator by its name, with an optional core after a colon. That is why a
    // colon is refused in names, and why a rename has to rewrite these two as well.
    ASSERT_TRUE(set_system_choice(settings, "gba", "MyEmu:fast"));
    ASSERT_TRUE(set_game_choice(settings, "rom-1", "myemu"));
    struct Case {
        const char* text;
        const char* notice;
        const char* name_after;
    } cases[] = {
        {"   ", "", "MyEmu"},
        {" MyEmu ", "", "MyEmu"},
        {"My:Emu", "A name can't have \":\" in it.", "MyEmu"},
        {"MGBA", "Another emulator has that name.", "MyEmu"},
        {"retroarch", "Another emulator has that name.", "MyEmu"},
        {"dolphin", "Another emulator has that name.", "MyEmu"},  // built in, not found on this PC
        {"other", "Another emulator has that name.", "MyEmu"},
        {"Tab\there", "A name can't have a tab or a line break in it.", "MyEmu"},
        {"  Fancy One  ", "Renamed.", "Fancy One"},
    };
    // The rows share one entry and each call looks it up as MyEmu, so the row that succeeds has to
    // come last. Blank text and the entry's own name, once trimmed, change nothing and give no
    // notice.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setup_rename(&setup, "MyEmu", c.text, &r);
        EXPECT_STREQ(r.notice, c.notice);
        EXPECT_EQ(r.changed, strcmp(c.notice, "Renamed.") == 0);
        EXPECT_STREQ(settings->emulators[0].name, c.name_after);
    }
    Settings back = reloaded();
    EXPECT_STREQ(back.emulators[0].name, "Fancy One");
    // The stored "MyEmu:fast" becomes plain "Fancy One", so the part after the colon is dropped.
    // The game's "myemu" follows too, which shows that choices are matched in any letter case.
    EXPECT_STREQ(system_choice(&back, "gba"), "Fancy One");
    EXPECT_STREQ(game_choice(&back, "rom-1"), "Fancy One");

    // A name of 47 bytes at most, cut between characters.
    std::string wide;
    // Thirty two-byte characters make 60 bytes. The limit of 47 falls inside the 24th character,
    // so 23 are kept, which is 46 bytes.
    for (int i = 0; i < 30; i++) wide += "\xC3\xA9";
    setup_rename(&setup, "Fancy One", wide.c_str(), &r);
    EXPECT_STREQ(r.notice, "Renamed.");
    EXPECT_EQ(strlen(settings->emulators[0].name), 46u);
}

TEST_F(EmulatorSetupTest, LaunchOptionsKeepQuotesAndPlaceholdersInEveryCase) {
    found("mGBA", program("mgba/mgba.exe"));
    // An empty stored text stands for no entry at all. Spaces at the ends are trimmed and a tab
    // inside becomes a space, while quotes, doubled quotes and the letter case of placeholders are
    // kept as typed.
    struct Case {
        const char* text;
        const char* notice;
        const char* stored;
    } cases[] = {
        {"-f \"{ImagePath}\"", "", ""},  // the catalogue's own: nothing to change
        {"  --fs \"{imagepath}\" -n \"{NAME}\" {ImageDir}\\x  ", "Launch options changed. Its games start with them now.",
         "--fs \"{imagepath}\" -n \"{NAME}\" {ImageDir}\\x"},
        {"a\tb \"quoted \"\" twice\"", "Launch options changed. Its games start with them now.", "a b \"quoted \"\" twice\""},
        {"", "Its launch options as they came.", ""},
        {"", "", ""},
    };
    // The rows run in order on one emulator. The third leaves options behind, so the empty text of
    // the fourth takes them away and says so, while the fifth finds nothing to take away and stays
    // silent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setup_launch_options(&setup, "mGBA", c.text, &r);
        EXPECT_STREQ(r.notice, c.notice);
        Settings back = reloaded();
        // The false asks for a lookup that makes no entry, so null means the file holds none.
        const EmulatorEntry* e = find_emulator_entry(&back, "mGBA", false);
        if (c.stored[0]) {
            ASSERT_NE(e, nullptr);
            EXPECT_STREQ(e->launch_options, c.stored);
        } else {
            EXPECT_EQ(e, nullptr);  // nothing differs from the catalogue: no entry kept
        }
    }
}

TEST_F(EmulatorSetupTest, SystemsTurnedAllOffPlayNothingAndBackToTheDefaultsDropTheEntry) {
    found("mGBA", program("mgba/mgba.exe"));
    // These three are what the catalogue gives mGBA, so toggling each once turns them all off.
    for (const char* id : {"gba", "gbc", "gb"}) setup_toggle_system(&setup, "mGBA", id, &r);
    const EmulatorEntry* e = find_emulator_entry(settings, "mGBA", false);
    ASSERT_NE(e, nullptr);
    // One space, not an empty string, records that a built-in emulator plays nothing. An empty
    // field would look like no change from the catalogue. MyEmu further down has no catalogue
    // systems, so its field does end up empty.
    EXPECT_STREQ(e->systems, " ");
    EmulatorRow rows[EMULATOR_ROWS_MAX];
    int n = emulator_rows(detection, settings, rows, EMULATOR_ROWS_MAX);
    ASSERT_GT(n, 0);
    char summary[80];
    // mGBA is the first row because it is the only emulator here with a program.
    systems_summary(rows[0].systems, 4, summary, sizeof summary);
    EXPECT_STREQ(summary, "No systems yet");
    EmulatorChoice list[MAX_EMULATOR_CHOICES];
    int count = available_emulators(detection, settings, list, MAX_EMULATOR_CHOICES);
    char choices[CHOICES_FOR_SYSTEM_MAX][CHOICE_WIDTH];
    EXPECT_EQ(emulator_choices_for_system(list, count, "gba", choices), 0);
    Settings back = reloaded();
    ASSERT_NE(find_emulator_entry(&back, "mGBA", false), nullptr);
    EXPECT_STREQ(find_emulator_entry(&back, "mGBA", false)->systems, " ");

    // The order differs from the one used to turn them off, and the entry still goes: what counts
    // is which systems are on, not the order they were pressed in.
    for (const char* id : {"gb", "gba", "gbc"}) setup_toggle_system(&setup, "mGBA", id, &r);
    EXPECT_EQ(find_emulator_entry(settings, "mGBA", false), nullptr);

    std::string mine = program("MyEmu.exe");
    setup_choose_program(&setup, "", mine.c_str(), &r);
    setup_toggle_system(&setup, "MyEmu", "snes", &r);
    setup_toggle_system(&setup, "MyEmu", "nes", &r);
    // snes was turned on first, yet nes is stored first, because the field is written in table
    // order. With a space on both sides, a search for " nes " does not hit snes.
    EXPECT_STREQ(find_emulator_entry(settings, "MyEmu", false)->systems, " nes snes ");
    setup_toggle_system(&setup, "MyEmu", "nes", &r);
    setup_toggle_system(&setup, "MyEmu", "snes", &r);
    EXPECT_STREQ(find_emulator_entry(settings, "MyEmu", false)->systems, "");

    setup_toggle_off(&setup, "MyEmu", &r);
    EXPECT_STREQ(r.notice, "Turned off: its games go to another emulator, or wait for one.");
    setup_toggle_off(&setup, "MyEmu", &r);
    EXPECT_STREQ(r.notice, "Turned on.");

    struct Case {
        const char* systems;
        int most;
        const char* text;
    } cases[] = {
        {" gb gba ", 4, "GBA, Game Boy"},  // table order, not the text's
        {" ps2 gba gbc gb nes ", 4, "5 systems"},
        {" ps2 gba gbc gb nes ", 6, "GBA, GBC, Game Boy, PS2, NES"},
        {"", 4, "No systems yet"},
        {" nope ", 4, "No systems yet"},
    };
    // Up to the given number the systems are named, above it they are counted: the same five give
    // "5 systems" with a limit of 4 and their names with 6. Ids the table lacks are not counted.
    for (const Case& c : cases) {
        systems_summary(c.systems, c.most, summary, sizeof summary);
        EXPECT_STREQ(summary, c.text) << c.systems;
    }
}

TEST_F(EmulatorSetupTest, TheGameBoyAdvanceChoiceCyclesThroughMgbaAndRetroArchsCores) {
    found("mGBA", program("mgba/mgba.exe"));
    found("RetroArch", program("ra/retroarch.exe"));
    // RetroArch is offered once for each core file in its cores folder, so these two files give
    // RetroArch:mgba and RetroArch:gpsp. With no core files those stops would be missing from the
    // cycle.
    program("ra/cores/mgba_libretro.dll");
    program("ra/cores/gpsp_libretro.dll");
    // The cycle has four stops, and the empty string, no choice, is one of them. It starts there,
    // so the first press gives mGBA, the fourth is back at no choice and the fifth shows the wrap.
    // The presses to the left then start from mGBA.
    const char* right[] = {"mGBA", "RetroArch:mgba", "RetroArch:gpsp", "", "mGBA"};
    for (const char* want : right) {
        setup_cycle_choice(&setup, "gba", 1, &r);
        EXPECT_STREQ(system_choice(settings, "gba"), want);
    }
    const char* left[] = {"", "RetroArch:gpsp", "RetroArch:mgba"};
    for (const char* want : left) {
        setup_cycle_choice(&setup, "gba", -1, &r);
        EXPECT_STREQ(system_choice(settings, "gba"), want);
    }
    Settings back = reloaded();
    EXPECT_STREQ(system_choice(&back, "gba"), "RetroArch:mgba");
    char shown[64];
    format_choice("RetroArch:mgba", shown, sizeof shown);
    EXPECT_STREQ(shown, "RetroArch (mgba)");
    format_choice("mGBA", shown, sizeof shown);
    EXPECT_STREQ(shown, "mGBA");

    // A choice that is not possible now steps from the nearest end.
    ASSERT_TRUE(set_system_choice(settings, "gba", "Gone"));
    setup_cycle_choice(&setup, "gba", 1, &r);
    EXPECT_STREQ(system_choice(settings, "gba"), "mGBA");
}

TEST_F(EmulatorSetupTest, TwoHundredEntriesWithDuplicateNamesKeepTheListInOrderAndUnderEighty) {
    // The fields are flags, name, program, systems and launch options, split by tabs. In the
    // flags, o is turned off and a is added by the user. Four lines in a row share a name in two
    // spellings, so 200 lines hold 50 names; with the two built-in ones that is 52, more than the
    // 32 entries kept.
    std::string text = "sounds=1\nemulator=-\tMGBA\t\t \t\nemulator=-o\tPCSX2\t\t\t\n";
    for (int i = 0; i < 200; i++)
        text += "emulator=-a\t" + std::string(i % 2 ? "dup" : "Dup") + std::to_string(i / 4) + "\tC:/e/" +
                std::to_string(i) + ".exe\t gba \t\"{ImagePath}\"\n";
    ASSERT_TRUE(write_test_file(path, text));
    load_settings(settings, path.c_str());
    EXPECT_EQ(settings->emulator_count, MAX_EMULATOR_ENTRIES);
    found("DuckStation", program("duck/duckstation-qt-x64-ReleaseLTCG.exe"));
    EmulatorRow rows[EMULATOR_ROWS_MAX];
    int n = emulator_rows(detection, settings, rows, EMULATOR_ROWS_MAX);
    ASSERT_LE(n, EMULATOR_ROWS_MAX);
    // The MGBA and PCSX2 entries merge into their catalogue rows in any letter case, so they add
    // no rows. The other 30 entries, Dup0 to Dup29, come before the whole catalogue.
    ASSERT_EQ(n, MAX_EMULATOR_ENTRIES - 2 + CATALOGUE_COUNT);
    EXPECT_STREQ(rows[0].name, "Dup0");  // the first spelling names the entry
    EXPECT_TRUE(rows[0].added);
    EXPECT_STREQ(rows[29].name, "Dup29");
    EXPECT_STREQ(rows[30].name, "DuckStation");  // built in with a program first
    EXPECT_TRUE(rows[30].built_in);
    for (int i = 31; i < n; i++) EXPECT_STREQ(rows[i].program, "") << rows[i].name;
    bool saw_pcsx2_off = false;
    for (int i = 0; i < n; i++) saw_pcsx2_off |= strcmp(rows[i].name, "PCSX2") == 0 && rows[i].off;
    EXPECT_TRUE(saw_pcsx2_off);

    // At 32 entries a change that needs another is refused with its notice.
    setup_toggle_off(&setup, "Dolphin", &r);
    EXPECT_STREQ(r.notice, "That's as many emulators as it keeps.");
    EXPECT_FALSE(r.changed);
}

TEST_F(EmulatorSetupTest, RemovingTakesASecondPressWithinThreeSecondsAndTheChoicesGoToo) {
    std::string mine = program("MyEmu.exe");
    setup_choose_program(&setup, "", mine.c_str(), &r);
    ASSERT_TRUE(set_system_choice(settings, "nes", "MyEmu"));
    ASSERT_TRUE(set_game_choice(settings, "rom-9", "MyEmu:core"));
    // The caller keeps the arming time between presses, and 0 means not armed. The press at 13.5
    // comes more than three seconds after both earlier ones, so it only arms; 14.0 follows half a
    // second later and removes.
    double armed = 0;
    struct Press {
        double at;
        bool removed;
    } presses[] = {
        {10.0, false},  // arms
        {10.1, false},  // too soon: the same press
        {13.5, false},  // too late: arms again
        {14.0, true},
    };
    for (const Press& p : presses) {
        setup_remove(&setup, "MyEmu", p.at, &armed, &r);
        EXPECT_EQ(find_emulator_entry(settings, "MyEmu", false) == nullptr, p.removed) << p.at;
    }
    EXPECT_STREQ(r.notice, "Removed. Its program stays on the PC.");
    Settings back = reloaded();
    EXPECT_EQ(back.emulator_count, 0);
    // Both choices are cleared, also the one with a core, "MyEmu:core": the part before the colon
    // decides whose it is.
    EXPECT_STREQ(system_choice(&back, "nes"), "");
    EXPECT_STREQ(game_choice(&back, "rom-9"), "");

    // A built-in emulator's program and its reset.
    found("mGBA", program("mgba/mgba.exe"));
    // Another program for a built-in emulator needs an entry to hold it. Going back to the found
    // one leaves nothing that differs from the catalogue, so the entry goes.
    setup_choose_program(&setup, "mGBA", "C:/Other/mgba.exe", &r);
    setup_use_found(&setup, "mGBA", &r);
    EXPECT_STREQ(r.notice, "The one it found on its own.");
    EXPECT_EQ(find_emulator_entry(settings, "mGBA", false), nullptr);
    setup_toggle_system(&setup, "mGBA", "gb", &r);
    setup_launch_options(&setup, "mGBA", "{ImagePath}", &r);
    // Reset undoes both changes above. No program has been chosen since setup_use_found, so
    // nothing is left to keep and the entry is dropped.
    setup_reset(&setup, "mGBA", &r);
    EXPECT_STREQ(r.notice, "Its launch options and systems as they came.");
    EXPECT_EQ(find_emulator_entry(settings, "mGBA", false), nullptr);
}

}  // namespace
