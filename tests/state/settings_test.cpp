/*
 * Checks how settings.txt is read over the defaults, changed in memory and written back. Loading
 * and saving both take the path, and the calls in between change the lists in memory until
 * save_settings writes the whole file anew through a part file. Folder, emulator and system names
 * are matched by loose rules, such as any letter case, so several tests give one thing in two
 * spellings. The lists have fixed room, and a call that finds none says so by its return value.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>

#include "core/log.h"
#include "platform/platform.h"
#include "library/game.h"
#include "state/settings.h"
#include "support/test_support.h"

namespace {

// Replaces settings.txt with the text and loads it into a new object that the caller owns. Nothing
// carries over from an earlier call with the same folder, so a table of cases can share one.
std::unique_ptr<Settings> load_text(const std::string& dir, const std::string& text) {
    std::string path = dir + "/settings.txt";
    write_test_file(path, text);
    std::unique_ptr<Settings> s(new Settings());
    EXPECT_TRUE(load_settings(s.get(), path.c_str()));
    return s;
}

}  // namespace

TEST(Settings, MissingFileGivesDefaultsAndFirstRun) {
    std::string dir = scratch_folder("settings_missing");
    Settings s;
    // False means that there was no file, which marks a first run. It is not a failure: the
    // defaults are in place and can be used.
    EXPECT_FALSE(load_settings(&s, (dir + "/settings.txt").c_str()));
    EXPECT_TRUE(s.sounds);
    EXPECT_FALSE(s.autostart);
    EXPECT_TRUE(s.step_aside);
    EXPECT_TRUE(s.dim);
    EXPECT_EQ(s.folder_count, 0);
}

TEST(Settings, RoundTripKeepsEveryListAndTurnsTabsInFieldsIntoSpaces) {
    std::string dir = scratch_folder("settings_round_trip");
    std::string path = dir + "/settings.txt";
    std::unique_ptr<Settings> s(new Settings());
    load_settings(s.get(), path.c_str());
    s->sounds = false;
    s->dim = false;
    ASSERT_TRUE(add_folder(s.get(), "D:/Games"));
    ASSERT_TRUE(add_folder(s.get(), "E:/Roms\twith tab"));  // a folder path is written as it is
    ASSERT_TRUE(add_single_game(s.get(), "C:/Tools/Game.exe"));
    // The name is one field among several on a tab-separated line, so its tab becomes a space and
    // the emulator reads back as "My Emu".
    EmulatorEntry* e = find_emulator_entry(s.get(), "My\tEmu", true);
    ASSERT_NE(e, nullptr);
    e->added_by_user = true;
    e->plays_m3u = true;
    COPY_FIELD(e->program, "C:/Emu/emu.exe");
    COPY_FIELD(e->systems, " gba nes ");
    COPY_FIELD(e->launch_options, "-f\n\"{file}\"");
    ASSERT_TRUE(set_system_choice(s.get(), "gba", "mGBA"));
    ASSERT_TRUE(set_game_choice(s.get(), "r0123456789abcdef", "RetroArch:mgba"));
    ASSERT_TRUE(save_settings(s.get(), path.c_str()));

    // step_aside is written under the key hide. The emulator's flags are gathered as letters after
    // a dash, here -am for added_by_user and plays_m3u. The systems keep their outer spaces, and
    // the line break in the launch options becomes a space, while quotes are written as they are.
    EXPECT_EQ(read_test_file(path),
              "sounds=0\nautostart=0\nhide=1\ndim=0\n"
              "folder=D:/Games\nfolder=E:/Roms\twith tab\n"
              "game=C:/Tools/Game.exe\n"
              "emulator=-am\tMy Emu\tC:/Emu/emu.exe\t gba nes \t-f \"{file}\"\n"
              "system=gba\tmGBA\n"
              "play_with=r0123456789abcdef\tRetroArch:mgba\n");
    // A good save leaves no part file behind.
    EXPECT_FALSE(path_exists((path + ".part").c_str()));

    std::unique_ptr<Settings> back(new Settings());
    ASSERT_TRUE(load_settings(back.get(), path.c_str()));
    EXPECT_FALSE(back->sounds);
    EXPECT_FALSE(back->dim);
    EXPECT_TRUE(back->step_aside);
    ASSERT_EQ(back->folder_count, 2);
    // A folder is the whole rest of its line, so a tab in it does no harm and comes back
    // unchanged.
    EXPECT_STREQ(back->folders[1], "E:/Roms\twith tab");
    ASSERT_EQ(back->emulator_count, 1);
    EXPECT_STREQ(back->emulators[0].name, "My Emu");
    EXPECT_TRUE(back->emulators[0].added_by_user);
    EXPECT_TRUE(back->emulators[0].plays_m3u);
    EXPECT_FALSE(back->emulators[0].turned_off);
    EXPECT_STREQ(back->emulators[0].launch_options, "-f \"{file}\"");
    EXPECT_STREQ(system_choice(back.get(), "gba"), "mGBA");
    EXPECT_STREQ(game_choice(back.get(), "r0123456789abcdef"), "RetroArch:mgba");
}

TEST(Settings, LinesAreReadByTheirRulesAndDamagedOnesArePassedOver) {
    std::string dir = scratch_folder("settings_lines");
    struct Case {
        const char* what;
        const char* text;
        bool sounds, step_aside, dim;
        int folders;
        int system_choices;
    } cases[] = {
        {"only sounds=0", "sounds=0\n", false, true, true, 0, 0},
        {"hide with a word", "hide=yes\n", true, false, true, 0, 0},
        {"CRLF endings", "dim=0\r\nfolder=D:/A\r\n", true, true, false, 1, 0},
        {"one folder two spellings", "folder=D:\\Games\\PC\nfolder=d:/games/pc/\n", true, true, true, 1, 0},
        {"no '=' and unknown keys", "garbage line\nunknown=1\nSOUNDS=0\nsounds=1\n", true, true, true, 0, 0},
        {"system without tab, tab first, nothing after",
         "system=gba\nsystem=\tmGBA\nsystem=gba\t\nsystem=nes\tMesen\n", true, true, true, 0, 1},
        {"system id too long", "system=abcdefghijkl\tX\n", true, true, true, 0, 0},
        {"damaged lines keep the rest", "sounds=0\n\x01\x02=\n=\nfolder=\ndim=0\nfolder=D:/Ok\n", false, true, false, 1,
         0},
    };
    // Keys are matched in exact case, so SOUNDS=0 changes nothing. A switch given a word, as in
    // hide=yes, is off. The two spellings of D:/Games/PC count as one folder. Of the four system
    // lines just nes has both an id and a choice, and an id of 12 letters is too long.
    for (const Case& c : cases) {
        auto s = load_text(dir, c.text);
        EXPECT_EQ(s->sounds, c.sounds) << c.what;
        EXPECT_EQ(s->step_aside, c.step_aside) << c.what;
        EXPECT_EQ(s->dim, c.dim) << c.what;
        EXPECT_FALSE(s->autostart) << c.what;
        EXPECT_EQ(s->folder_count, c.folders) << c.what;
        EXPECT_EQ(s->system_choice_count, c.system_choices) << c.what;
    }
    auto e = load_text(dir, "emulator=-o\tOnly\tthree\tfields\nemulator=-az\tFull\tp\t s \tlo\nemulator=\t\tp\ts\tl\n");
    // An emulator line needs five fields and a name: the first line has four fields and the last
    // has an empty name, so the middle one is kept. Its flag z stands for opens_zip.
    ASSERT_EQ(e->emulator_count, 1);
    EXPECT_STREQ(e->emulators[0].name, "Full");
    EXPECT_TRUE(e->emulators[0].opens_zip);
}

TEST(Settings, CapacitiesAreKept) {
    std::string dir = scratch_folder("settings_caps");
    std::string text;
    for (int i = 0; i < 65; i++) text += "folder=D:/Games/" + std::to_string(i) + "\n";
    text += "folder=" + std::string(400, 'x') + "\n";
    auto s = load_text(dir, text);
    // Folders 0 to 63 fill the list; number 64 and the long path after it are dropped without
    // failing the load.
    EXPECT_EQ(s->folder_count, 64);
    EXPECT_STREQ(s->folders[63], "D:/Games/63");
    EXPECT_FALSE(add_folder(s.get(), "D:/Another"));
    // Removing the first folder moves the rest down by one and frees a place, which the next two
    // calls need.
    settings_remove_folder(s.get(), 0);
    EXPECT_STREQ(s->folders[0], "D:/Games/1");
    // There is room again with 63 folders, so this refusal comes from the comparison: letter case,
    // the direction of slashes and a slash at the end don't make a new folder.
    EXPECT_FALSE(add_folder(s.get(), "d:\\games\\1\\"));  // already there
    EXPECT_TRUE(add_folder(s.get(), "D:/Another"));

    for (int i = 0; i < MAX_EMULATOR_ENTRIES; i++)
        ASSERT_NE(find_emulator_entry(s.get(), ("Emu" + std::to_string(i)).c_str(), true), nullptr);
    // A full list gives null even when asked to add, so callers have to check the pointer before
    // they fill in the entry.
    EXPECT_EQ(find_emulator_entry(s.get(), "One more", true), nullptr);
    EXPECT_NE(find_emulator_entry(s.get(), "EMU3", false), nullptr);  // any letter case
    // The id has 12 bytes, one more than fits.
    EXPECT_FALSE(set_system_choice(s.get(), "twelve_bytes", "X"));
    // An empty choice means clearing, so it must not take up an entry of its own.
    EXPECT_TRUE(set_system_choice(s.get(), "gba", ""));  // nothing to clear is fine
    EXPECT_EQ(s->system_choice_count, 0);
}

TEST(Settings, RenamingOrRemovingAnEmulatorFollowsItsChoices) {
    std::unique_ptr<Settings> s(new Settings());
    // Zeroed memory stands for empty lists here, as this test loads no file.
    memset(s.get(), 0, sizeof *s);
    EmulatorEntry* e = find_emulator_entry(s.get(), "MyArch", true);
    e->added_by_user = true;
    // A choice is an emulator's name, with a core after a colon where there is one. The four
    // choices cover a name with a core, the bare name in another letter case, a longer name that
    // starts the same way, and a choice for a single game.
    set_system_choice(s.get(), "gba", "MyArch:mgba_libretro");
    set_system_choice(s.get(), "nes", "myarch");
    set_system_choice(s.get(), "snes", "MyArchitect");
    set_game_choice(s.get(), "r1", "MyArch:core");

    EXPECT_FALSE(rename_emulator_entry(s.get(), "Nope", "X"));
    ASSERT_TRUE(rename_emulator_entry(s.get(), "MyArch", "NewArch"));
    // Renaming puts the new name in place of the whole choice, so the core after the colon is
    // dropped: MyArch:mgba_libretro becomes NewArch.
    EXPECT_STREQ(system_choice(s.get(), "gba"), "NewArch");
    EXPECT_STREQ(system_choice(s.get(), "nes"), "NewArch");
    // The match has to end at the colon or at the end of the text; comparing just the first
    // letters would rename MyArchitect too.
    EXPECT_STREQ(system_choice(s.get(), "snes"), "MyArchitect");
    EXPECT_STREQ(game_choice(s.get(), "r1"), "NewArch");

    remove_emulator_entry(s.get(), "newarch");
    EXPECT_EQ(s->emulator_count, 0);
    // A system without a choice gives an empty text, not null.
    EXPECT_STREQ(system_choice(s.get(), "gba"), "");
    EXPECT_STREQ(system_choice(s.get(), "snes"), "MyArchitect");
    // The game's choice is taken out of the list, not left there blank.
    EXPECT_EQ(s->play_with_count, 0);

    EmulatorEntry* b = find_emulator_entry(s.get(), "mGBA", true);
    b->opens_zip = true;  // does not keep an entry alive
    // Asking for an entry with true adds it even if nothing is ever filled in; this call takes
    // such an entry out again, in any letter case.
    drop_emulator_entry_if_empty(s.get(), "MGBA");
    EXPECT_EQ(s->emulator_count, 0);
}

TEST(Settings, AFailedSaveLeavesTheOldFileAndSaysSo) {
    std::string dir = scratch_folder("settings_failed_save");
    std::string path = dir + "/settings.txt";
    write_test_file(path, "sounds=0\n");
    make_folders((path + ".part").c_str());  // the part file cannot be made
    // The log has to be open before the save, since the reason for the failure is looked for
    // there.
    log_open((dir + "/launcher.log").c_str());
    std::unique_ptr<Settings> s(new Settings());
    load_settings(s.get(), path.c_str());
    // Memory now differs from the file, so a save that touched settings.txt in spite of the
    // failure would show in the comparison below.
    s->sounds = true;
    EXPECT_FALSE(save_settings(s.get(), path.c_str()));
    log_close();
    EXPECT_EQ(read_test_file(path), "sounds=0\n");
    EXPECT_NE(read_test_file(dir + "/launcher.log").find("settings not written to " + path), std::string::npos);
}
