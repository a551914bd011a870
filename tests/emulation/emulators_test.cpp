// The catalogue's program matching, the detection and its key, and the list a scan chooses from.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>

#include "emulation/emulators.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Follows a program from its path to the list a scan chooses from: the path is matched to a
// catalogue row, detection fills one slot per row from folders on disk, and the slots are merged
// with the user's entries. Slots are found by catalogue row, and row_of turns a name into that
// number, or -1 for an unknown one. The tests index with its result directly, so names must be
// spelled as in the catalogue. The detection test searches the same state again and again, and
// each answer depends on the searches before it.
int row_of(const char* name) {
    for (int i = 0; i < CATALOGUE_COUNT; i++)
        if (strcmp(CATALOGUE[i].name, name) == 0) return i;
    return -1;
}

TEST(Emulators, ProgramNamesPatternsAndPathHints) {
    // An empty name means no match. Letter case does not matter, and a version inside the name is
    // accepted, as in DeSmuME_0.9.13_x64.exe, but pcsx2.exe is not taken for PCSX2. Fusion.exe is
    // too general alone, so it counts in a Kega Fusion folder and not in Tools.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"D:/Emulators/PCSX2/pcsx2-qt-avx2.exe", "PCSX2"},
        {"D:/Emulators/PCSX2/pcsx2.exe", ""},
        {"D:/Tools/Fusion.exe", ""},
        {"D:/Emulators/Kega Fusion/Fusion.exe", "Kega Fusion"},
        {"Fusion.exe", ""},  // the hint needs a folder
        {"D:/DeSmuME/DeSmuME_0.9.13_x64.exe", "DeSmuME"},
        {"D:/RA/RETROARCH.EXE", "RetroArch"},
        {"D:/x/duckstation-qt-x64-ReleaseLTCG.exe", "DuckStation"},
        {"D:/x/snes9x.exe", "Snes9x"},
        {"D:/x/ryujinx.ava.exe", "Ryujinx"},
        {"D:/x/xenia.exe", "Xenia"},
        {"D:/x/notepad.exe", ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(catalogue_name_of_program(c.path), c.name) << c.path;
    EXPECT_TRUE(program_matches(row_of("gopher64"), "gopher64-windows-x86_64.exe", "D:/g/gopher64-windows-x86_64.exe"));
    // CATALOGUE_COUNT is one past the last row. It has to give false rather than read beyond the
    // table.
    EXPECT_FALSE(program_matches(CATALOGUE_COUNT, "mgba.exe", "D:/mgba.exe"));
}

// Keeps the settings and the detection between searches, so a test can change one thing and search
// again. The environment belongs to the whole process, so only one of these may be alive at a
// time; the destructor takes out the two values the constructor set.
struct Detect {
    std::string root;
    // The parentheses value-initialise both objects, so plain fields start at zero: no folders, no
    // searches asked for and empty slots.
    std::unique_ptr<Settings> settings{new Settings()};
    std::unique_ptr<EmulatorDetection> detection{new EmulatorDetection()};
    explicit Detect(const char* name) : root(scratch_folder(name)) {
        // The usual places point into the scratch tree, so the PC's own programs stay out.
        for (const char* v : {"LOCALAPPDATA", "USERPROFILE", "OneDrive", "ProgramFiles(x86)"}) env_set(v, nullptr);
        env_set("ProgramFiles", (root + "/Program Files").c_str());
        env_set("SOFA_FIXED_DRIVES", "-");
    }
    ~Detect() {
        env_set("ProgramFiles", nullptr);
        env_set("SOFA_FIXED_DRIVES", nullptr);
    }
    // True means a search was made. False means there was nothing to search for, or the last
    // search still holds.
    bool run() {
        return detect_emulators(settings->folders, settings->folder_count, settings->emulator_searches, detection.get());
    }
    std::string slot(const char* name) const { return detection->slots[row_of(name)]; }
};

TEST(Emulators, DetectionOrderKeyAndFindingAgain) {
    Detect d("detect-order");
    ASSERT_TRUE(write_test_file(d.root + "/Program Files/Dolphin/Dolphin.exe", "MZ"));
    ASSERT_TRUE(write_test_file(d.root + "/Program Files/PCSX2/pcsx2-qt-avx2.exe", "MZ"));
    ASSERT_TRUE(write_test_file(d.root + "/Mine/Tools/Dolphin-x64/dolphin.exe", "MZ"));
    ASSERT_TRUE(write_test_file(d.root + "/Mine/a/b/c/d/e/f/mgba.exe", "MZ"));  // below the user folder's depth
    // Only two folders below Mine, so depth does not hide it. Its slot stays empty because
    // node_modules is not searched.
    ASSERT_TRUE(write_test_file(d.root + "/Mine/node_modules/x/cemu.exe", "MZ"));
    ASSERT_TRUE(write_test_file(d.root + "/Mine/Empty/xemu.exe", ""));

    EXPECT_FALSE(d.run());  // nothing chosen and never asked: nothing to do
    add_folder(d.settings.get(), (d.root + "/Mine").c_str());
    EXPECT_TRUE(d.run());
    EXPECT_EQ(d.slot("Dolphin"), d.root + "/Mine/Tools/Dolphin-x64/dolphin.exe");  // the user's folders first
    EXPECT_EQ(d.slot("PCSX2"), d.root + "/Program Files/PCSX2/pcsx2-qt-avx2.exe");
    EXPECT_EQ(d.slot("mGBA"), "");
    EXPECT_EQ(d.slot("Cemu"), "");

    EXPECT_FALSE(d.run());  // same folders, nothing deleted: no search
    // With its program deleted the slot no longer holds, though the folders are the same. The next
    // search falls back to the copy in Program Files.
    EXPECT_TRUE(delete_file((d.root + "/Mine/Tools/Dolphin-x64/dolphin.exe").c_str()));
    EXPECT_TRUE(d.run());  // gone: emptied and searched for again
    EXPECT_EQ(d.slot("Dolphin"), d.root + "/Program Files/Dolphin/Dolphin.exe");

    // From Mine the program lies six folders down, from Mine/a/b only four, which is within reach.
    add_folder(d.settings.get(), (d.root + "/Mine/a/b").c_str());
    EXPECT_TRUE(d.run());  // a new folder changes the key
    EXPECT_EQ(d.slot("mGBA"), d.root + "/Mine/a/b/c/d/e/f/mgba.exe");

    d.settings->emulator_searches = 1;  // "look again" empties every slot first
    ASSERT_TRUE(write_test_file(d.root + "/Mine/Again/Dolphin.exe", "MZ"));
    EXPECT_TRUE(d.run());
    // The slot changes although the Program Files copy still exists: the search began with empty
    // slots, and the user's folders come before the usual places.
    EXPECT_EQ(d.slot("Dolphin"), d.root + "/Mine/Again/Dolphin.exe");
}

TEST(Emulators, AvailableListFromTheCatalogueAndTheUsersEntries) {
    std::string root = scratch_folder("available");
    std::unique_ptr<EmulatorDetection> det(new EmulatorDetection());
    std::unique_ptr<Settings> s(new Settings());
    for (const char* n : {"Dolphin", "mGBA", "RetroArch"}) {
        std::string p = root + "/" + n + ".exe";
        ASSERT_TRUE(write_test_file(p, "MZ"));
        COPY_FIELD(det->slots[row_of(n)], p.c_str());
    }
    std::string mine = root + "/mine.exe", moved = root + "/moved/mgba.exe";
    ASSERT_TRUE(write_test_file(mine, "MZ"));
    ASSERT_TRUE(write_test_file(moved, "MZ"));

    // The true makes the entry when there is none. These two names differ from the catalogue in
    // letter case and still have to apply to its rows; the list then shows the catalogue's
    // spelling.
    EmulatorEntry* off = find_emulator_entry(s.get(), "dolphin", true);
    off->turned_off = true;
    EmulatorEntry* changed = find_emulator_entry(s.get(), "MGBA", true);
    COPY_FIELD(changed->program, moved.c_str());
    COPY_FIELD(changed->systems, " gba ");
    EmulatorEntry* added = find_emulator_entry(s.get(), "My Emu", true);
    added->added_by_user = true;
    COPY_FIELD(added->program, mine.c_str());
    COPY_FIELD(added->systems, " nes ");
    added->opens_zip = true;
    // This one has a program that exists but no systems, and the next has systems but no program
    // on disk. Either gap keeps an emulator out of the list.
    EmulatorEntry* no_systems = find_emulator_entry(s.get(), "No Systems", true);
    no_systems->added_by_user = true;
    COPY_FIELD(no_systems->program, mine.c_str());
    EmulatorEntry* missing = find_emulator_entry(s.get(), "Missing", true);
    missing->added_by_user = true;
    COPY_FIELD(missing->program, (root + "/gone.exe").c_str());
    COPY_FIELD(missing->systems, " nes ");

    EmulatorChoice list[MAX_EMULATOR_CHOICES];
    int n = available_emulators(det.get(), s.get(), list, MAX_EMULATOR_CHOICES);
    // Three detected and three added make six. Dolphin is off, No Systems plays nothing and
    // Missing has no file, which leaves three, the user's own first.
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(list[0].name, "My Emu");
    // An added emulator with no launch options gets just the quoted game path, while mGBA below
    // keeps the catalogue's, since its entry changes only the program and the systems.
    EXPECT_STREQ(list[0].launch_options, "\"{ImagePath}\"");
    EXPECT_EQ(list[0].abilities, OPENS_ZIP);
    EXPECT_STREQ(list[1].name, "mGBA");
    EXPECT_EQ(std::string(list[1].program), moved);
    EXPECT_STREQ(list[1].systems, " gba ");
    EXPECT_STREQ(list[1].launch_options, "-f \"{ImagePath}\"");
    // The user's program replaced the detected one, so this does not count as found by the search,
    // here or in the count further down.
    EXPECT_FALSE(list[1].found_by_search);
    EXPECT_STREQ(list[2].name, "RetroArch");
    EXPECT_TRUE(list[2].is_retroarch);
    EXPECT_TRUE(list[2].found_by_search);

    char text[EMULATOR_LOG_WIDTH];
    emulators_log_text(det.get(), s.get(), text, sizeof text);
    // Unlike the list, the log also names the emulators that cannot be chosen, so it can explain
    // why one is absent: [off] for Dolphin, a missing program for Missing.
    EXPECT_EQ(std::string(text), "emulators: My Emu (" + mine + "); No Systems (" + mine +
                                     "); Missing (its program is missing); mGBA (" + moved + "); Dolphin [off] (" +
                                     root + "/Dolphin.exe); RetroArch (" + root + "/RetroArch.exe);");
    EXPECT_EQ(emulators_found_by_search(det.get(), s.get()), 2);  // Dolphin (off) and RetroArch; mGBA was chosen
    emulators_found_text(2, text, sizeof text);
    EXPECT_STREQ(text, "2 emulators found.");
    emulators_found_text(1, text, sizeof text);
    EXPECT_STREQ(text, "1 emulator found.");
    emulators_found_text(0, text, sizeof text);
    EXPECT_STREQ(text, "No emulators found. Add one by its program.");
    std::unique_ptr<Settings> none(new Settings());
    std::unique_ptr<EmulatorDetection> empty(new EmulatorDetection());
    // With no entries and every slot empty, the log has a sentence of its own instead of an empty
    // list.
    emulators_log_text(empty.get(), none.get(), text, sizeof text);
    EXPECT_STREQ(text, "emulators: none found");
}

}  // namespace
