/*
 * Puts the marks and the play times through their files in a scratch folder: the tests load,
 * change the list, then compare the file's exact bytes or load it into a second object. Loading
 * comes first because it also fixes the folder, which the later calls don't take. A change through
 * toggle_mark or set_mark reaches marks.txt before the call returns, while play times change in
 * memory until save_play_times is called. A list position is the place of the line among those
 * kept.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "core/log.h"
#include "library/game.h"
#include "platform/platform.h"
#include "state/marks.h"
#include "support/test_support.h"

namespace {


}  // namespace

TEST(Marks, RoundTripWithTabsAndLineBreaksInTexts) {
    std::string dir = scratch_folder("marks_round_trip");
    std::unique_ptr<Marks> m(new Marks());
    load_marks(m.get(), dir.c_str());
    EXPECT_EQ(m->count, 0);
    Game a = make_game("Steam", "10", "Tab\tand\nbreak");
    Game b = make_game("GOG", "20", "Second");
    ASSERT_TRUE(toggle_mark(m.get(), 'f', &a, true));
    ASSERT_TRUE(toggle_mark(m.get(), 'f', &a, true));  // already there: nothing changes
    ASSERT_TRUE(toggle_mark(m.get(), 'h', &b, true));
    ASSERT_TRUE(set_mark(m.get(), 'n', &b, "My\tName", "Second"));
    ASSERT_TRUE(set_mark(m.get(), 'c', &a, "0badf00d-1-1.jpg", nullptr));
    // Lines stand in the order the marks were added, and the repeated toggle left one 'f' line. A
    // tab or line break inside a text is written as a space, because a raw one would split the
    // field or the line. A null second text leaves out its field together with the tab before it.
    EXPECT_EQ(read_test_file(dir + "/marks.txt"),
              "f\tSteam\t10\tTab and break\n"
              "h\tGOG\t20\tSecond\n"
              "n\tGOG\t20\tMy Name\tSecond\n"
              "c\tSteam\t10\t0badf00d-1-1.jpg\n");

    std::unique_ptr<Marks> back(new Marks());
    load_marks(back.get(), dir.c_str());
    ASSERT_EQ(back->count, 4);
    // The 'h' mark at position 1 has the same store and id, so the kind has to be part of the
    // comparison to arrive at 2.
    EXPECT_EQ(find_mark(back.get(), 'n', "GOG", "20"), 2);
    EXPECT_STREQ(back->marks[2].text, "My Name");
    EXPECT_STREQ(back->marks[2].text2, "Second");
    // Id 20 exists under GOG, so an id without its store is not a match.
    EXPECT_EQ(find_mark(back.get(), 'f', "Steam", "20"), -1);
    EXPECT_EQ(find_mark(back.get(), 'f', "steam", "10"), -1);  // exact comparison

    // Clearing takes the lines out and keeps the order of the rest.
    ASSERT_TRUE(set_mark(back.get(), 'n', &b, "", nullptr));
    ASSERT_TRUE(toggle_mark(back.get(), 'f', &a, false));
    EXPECT_EQ(read_test_file(dir + "/marks.txt"), "h\tGOG\t20\tSecond\nc\tSteam\t10\t0badf00d-1-1.jpg\n");
    // Taking out positions 0 and 2 moved the cover mark from 3 to 1: a position found before a
    // removal can't be used after it.
    EXPECT_EQ(find_mark(back.get(), 'c', "Steam", "10"), 1);
}

// The store has 11 bytes, the id 95, the text 71 and the second text 127. With the kind, four tabs
// and the line break, one line comes to 310 bytes, and a smaller buffer on the way out or in would
// cut it. The second mark shows that a full line also keeps its line break.
TEST(Marks, MarksWithEveryFieldFullAreSavedWhole) {
    std::string dir = scratch_folder("marks_full_fields");
    std::unique_ptr<Marks> m(new Marks());
    load_marks(m.get(), dir.c_str());
    std::string store(11, 'S'), text(71, 't'), text2(127, 'u');
    std::string expected;
    // Different ids make the second set_mark add a mark instead of replacing the first.
    for (char c : {'a', 'b'}) {
        std::string id(95, c);
        Game g = make_game(store.c_str(), id.c_str(), "G");
        ASSERT_TRUE(set_mark(m.get(), 'n', &g, text.c_str(), text2.c_str()));
        expected += "n\t" + store + "\t" + id + "\t" + text + "\t" + text2 + "\n";
    }
    EXPECT_EQ(read_test_file(dir + "/marks.txt"), expected);
    std::unique_ptr<Marks> back(new Marks());
    load_marks(back.get(), dir.c_str());
    ASSERT_EQ(back->count, 2);
    EXPECT_EQ(std::string(back->marks[1].text2), text2);
}

TEST(Marks, DamagedLinesArePassedOverWithoutLosingTheRest) {
    std::string dir = scratch_folder("marks_damaged");
    write_test_file(dir + "/marks.txt",
                    "f\tSteam\t1\tOne\n"
                    "x\tSteam\t2\tBad kind\n"
                    "ff\tSteam\t3\tTwo-letter kind\n"
                    "h\tSteam\n"                       // no second tab
                    "h\t\t4\tEmpty store\n"
                    "h\tSteam\t\tEmpty id\n"
                    "h\tTwelveBytes!\t5\tStore too long\n" +
                        std::string("h\tSteam\t") + std::string(96, '9') + "\tId too long\n" +
                        "n\tEpic\tabc\tShown\tOwn\r\n"
                        "h\tSteam\t6\n"  // no text at all
                        "\n");
    std::unique_ptr<Marks> m(new Marks());
    load_marks(m.get(), dir.c_str());
    // Of the eleven lines, the ones for ids 1, abc and 6 are kept. Passed-over lines leave no
    // gaps, so these stand at 0, 1 and 2. Store and id must both be there and fit, while the text
    // may be missing.
    ASSERT_EQ(m->count, 3);
    EXPECT_EQ(find_mark(m.get(), 'f', "Steam", "1"), 0);
    EXPECT_EQ(find_mark(m.get(), 'n', "Epic", "abc"), 1);
    // This line ends in CRLF, and the carriage return must not become part of the last field.
    EXPECT_STREQ(m->marks[1].text2, "Own");
    EXPECT_EQ(find_mark(m.get(), 'h', "Steam", "6"), 2);
}

TEST(Marks, The1025thMarkAndIdsThatWouldSplitALineAreRefused) {
    std::string dir = scratch_folder("marks_full");
    std::unique_ptr<Marks> m(new Marks());
    load_marks(m.get(), dir.c_str());
    // Texts get a space in place of a tab, but ids are compared exactly, so a changed id would no
    // longer match its game. The mark is refused instead.
    Game bad = make_game("Steam", "a\tb", "Tabbed id");
    EXPECT_FALSE(toggle_mark(m.get(), 'f', &bad, true));
    EXPECT_FALSE(set_mark(m.get(), 'n', &bad, "Name", nullptr));
    // Game i lands at position i, which the check for id 1023 at the end relies on. Each toggle
    // also saves, so the file grows to the full list.
    for (int i = 0; i < MAX_MARKS; i++) {
        Game g = make_game("Steam", std::to_string(i).c_str(), "G");
        ASSERT_TRUE(toggle_mark(m.get(), 'f', &g, true)) << i;
    }
    Game extra = make_game("Steam", "extra", "G");
    // Both ways of adding must check for room; these are new marks for a game that has none.
    EXPECT_FALSE(toggle_mark(m.get(), 'h', &extra, true));
    EXPECT_FALSE(set_mark(m.get(), 'c', &extra, "x.jpg", nullptr));
    Game first = make_game("Steam", "0", "G");
    EXPECT_TRUE(toggle_mark(m.get(), 'f', &first, true));  // an existing mark still answers true

    std::unique_ptr<Marks> back(new Marks());
    load_marks(back.get(), dir.c_str());
    EXPECT_EQ(back->count, MAX_MARKS);
    EXPECT_EQ(find_mark(back.get(), 'f', "Steam", "1023"), 1023);
}

TEST(Marks, AToggleThatCouldNotBeSavedIsUndoneAndSaysWhy) {
    std::string dir = scratch_folder("marks_unsaved");
    std::unique_ptr<Marks> m(new Marks());
    load_marks(m.get(), dir.c_str());
    Game a = make_game("Steam", "1", "A"), b = make_game("Steam", "2", "B");
    ASSERT_TRUE(toggle_mark(m.get(), 'f', &a, true));
    ASSERT_TRUE(toggle_mark(m.get(), 'f', &b, true));
    make_folders((dir + "/marks.txt.part/").c_str());  // a folder in the way of the part file
    Result saved = result_ok();
    Game c = make_game("Steam", "3", "C");
    // The save fails on the part file before marks.txt is touched, so the new mark has to leave
    // memory again, or the list would show something the file lacks.
    EXPECT_FALSE(toggle_mark(m.get(), 'f', &c, true, &saved));
    EXPECT_EQ(saved.kind, RESULT_SOFA);
    EXPECT_EQ(saved.reason, SOFA_PART_NOT_MADE);
    EXPECT_EQ(find_mark(m.get(), 'f', "Steam", "3"), -1);
    // Undoing a removal is harder than undoing an addition: the mark must return to position 0,
    // not to the end, or the next good save would change the order of the lines.
    EXPECT_FALSE(toggle_mark(m.get(), 'f', &a, false, &saved));
    EXPECT_EQ(find_mark(m.get(), 'f', "Steam", "1"), 0);  // back in its place
    EXPECT_EQ(find_mark(m.get(), 'f', "Steam", "2"), 1);
    EXPECT_EQ(read_test_file(dir + "/marks.txt"), "f\tSteam\t1\tA\nf\tSteam\t2\tB\n");
    // A refusal is not a failed save.
    Game bad = make_game("Steam", "a\tb", "Tabbed id");
    EXPECT_FALSE(toggle_mark(m.get(), 'f', &bad, true, &saved));
    // The variable still held the failure of the call before, so this also shows that a refusal
    // sets it back to ok.
    EXPECT_TRUE(saved);
}

TEST(Marks, ApplyMarksPutsNameAndCoverIntoTheRecord) {
    std::string dir = scratch_folder("marks_apply");
    std::unique_ptr<Marks> m(new Marks());
    load_marks(m.get(), dir.c_str());
    Game steam = make_game("Steam", "10", "Store Name");
    COPY_FIELD(steam.backdrop_path, "D:/hero.jpg");
    Game rom = make_game("GBA", "r1", "Rom");
    COPY_FIELD(rom.game_file, "D:/roms/a.gba");
    COPY_FIELD(rom.backdrop_path, "D:/rom_hero.jpg");
    set_mark(m.get(), 'n', &steam, "My Name", "Store Name");
    set_mark(m.get(), 'c', &steam, "abc-1-1.jpg", nullptr);
    // No image is written to the custom folder, so the paths are built from the mark's text
    // without the files being there.
    set_mark(m.get(), 'c', &rom, "def-2-2.cover.jpg", nullptr);

    apply_marks(m.get(), &steam);
    EXPECT_STREQ(steam.name, "My Name");
    EXPECT_EQ(std::string(steam.cover_path), dir + "/custom/abc-1-1.jpg");
    EXPECT_STREQ(steam.backdrop_path, "D:/hero.jpg");  // its own backdrop stays
    apply_marks(m.get(), &rom);
    EXPECT_STREQ(rom.name, "Rom");
    // The rom's backdrop is replaced as well: "-wide" goes in before the extension, so
    // def-2-2.cover.jpg gives def-2-2.cover-wide.jpg.
    EXPECT_EQ(std::string(rom.backdrop_path), dir + "/custom/def-2-2.cover-wide.jpg");
}

TEST(PlayTimes, RoundTripAndDamagedLines) {
    std::string dir = scratch_folder("playtime_lines");
    write_test_file(dir + "/playtime.txt",
                    "x0000000000000001 125 1765400000\n"
                    "broken line\n"
                    "x2 -5 1765400000\n"
                    "x3 10\n" +
                        std::string(96, 'i') + " 1 2\n" +
                        "x4 7 1765000000\r\n");
    std::unique_ptr<PlayTimes> t(new PlayTimes());
    load_play_times(t.get(), dir.c_str());
    // A line is id, minutes and time last played, parted by spaces. Passed over are the line
    // without numbers, the negative minutes, the missing time and the id of 96 bytes, which leaves
    // the first line and x4.
    ASSERT_EQ(t->count, 2);
    EXPECT_EQ(find_play_time(t.get(), "x4", false), 1);
    EXPECT_EQ(t->entries[0].minutes, 125);
    EXPECT_EQ(t->entries[1].last_played, 1765000000);
    EXPECT_EQ(find_play_time(t.get(), "x5", false), -1);
    // A space would end the id early when the line is read back, so such an id is refused even
    // when asked to add it.
    EXPECT_EQ(find_play_time(t.get(), "has space", true), -1);
    // With true, a missing id is added at the end with zero values, which is why x5 is saved with
    // a last time of 0.
    int made = find_play_time(t.get(), "x5", true);
    ASSERT_EQ(made, 2);
    t->entries[made].minutes = 3;
    // Nothing has been written up to here. The save rebuilds the file from the list, so the
    // damaged lines are gone from it afterwards.
    ASSERT_TRUE(save_play_times(t.get()));
    EXPECT_EQ(read_test_file(dir + "/playtime.txt"),
              "x0000000000000001 125 1765400000\nx4 7 1765000000\nx5 3 0\n");
}
