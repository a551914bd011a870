// The saved files as editors and other programs leave them: a byte-order mark, CRLF, lines too
// long, repeated marks, and a file that is there but can't be read.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/log.h"
#include "library/game.h"
#include "platform/platform.h"
#include "state/marks.h"
#include "state/settings.h"
#include "support/test_support.h"

namespace {

struct LogCapture {
    std::string path;
    explicit LogCapture(const std::string& dir) : path(dir + "/launcher.log") { log_open(path.c_str()); }
    ~LogCapture() { log_close(); }
    std::string text() const { return read_test_file(path); }
};

}  // namespace

TEST(SavedFiles, MarksLinesAsEditorsLeaveThem) {
    struct Case {
        const char* file;
        const char* kept;  // "kind store id text" of each mark kept, one per line
        const char* why;
    } cases[] = {
        {"\xEF\xBB\xBF" "f\tSteam\t10\tAlpha\n", "f Steam 10 Alpha\n", "a BOM hides nothing"},
        {"f\tSteam\t10\tAlpha\r\nh\tGOG\t20\tBeta\r\n", "f Steam 10 Alpha\nh GOG 20 Beta\n", "CRLF"},
        {"f\tSteam\t10\tFirst\nf\tSteam\t10\tSecond\nh\tSteam\t10\tHidden\n",
         "f Steam 10 First\nh Steam 10 Hidden\n", "a repeated mark: the first wins"},
        {"LONG\nf\tSteam\t11\tAfter\n", "f Steam 11 After\n", "a line too long is skipped whole"},
        {"f\tSteam\t10\tA@B\nf\tSteam\t11\tNext", "f Steam 10 A\nf Steam 11 Next\n", "a NUL byte ends its text only"},
    };
    for (const Case& c : cases) {
        std::string dir = scratch_folder("saved_marks_shapes");
        LogCapture log(dir);
        std::string file = c.file;
        // The tail of the long line would be a whole mark of its own if it were read as a line.
        size_t at = file.find("LONG");
        if (at != std::string::npos) file.replace(at, 4, std::string(500, 'x') + "f\tSteam\t66\tTail");
        size_t nul = file.find('@');
        if (nul != std::string::npos) file[nul] = 0;
        ASSERT_TRUE(write_test_file(dir + "/marks.txt", file));
        std::unique_ptr<Marks> m(new Marks());
        load_marks(m.get(), dir.c_str());
        std::string kept;
        for (int i = 0; i < m->count; i++)
            kept += std::string(1, m->marks[i].kind) + " " + m->marks[i].store + " " + m->marks[i].id + " " +
                    m->marks[i].text + "\n";
        EXPECT_EQ(kept, c.kept) << c.why;
        EXPECT_FALSE(m->left_alone) << c.why;
        if (at != std::string::npos) {
            EXPECT_NE(log.text().find("marks.txt: line 1 is longer than 399 bytes and is passed over"),
                      std::string::npos);
        }
    }
}

// One press of X on a game marked twice said "Taken out of Favourites" and left it a favourite.
TEST(SavedFiles, ARepeatedFavouriteGoesAtTheNextSave) {
    std::string dir = scratch_folder("saved_marks_repeated");
    write_test_file(dir + "/marks.txt", "f\tSteam\t10\tA\nf\tSteam\t10\tA\n");
    std::unique_ptr<Marks> m(new Marks());
    load_marks(m.get(), dir.c_str());
    Game g = make_game("Steam", "10", "A");
    ASSERT_TRUE(toggle_mark(m.get(), 'f', &g, false));
    EXPECT_EQ(find_mark(m.get(), 'f', "Steam", "10"), -1);
    EXPECT_EQ(read_test_file(dir + "/marks.txt"), "");
}

TEST(SavedFiles, SettingsLinesAsEditorsLeaveThem) {
    std::string dir = scratch_folder("saved_settings_shapes");
    std::string path = dir + "/settings.txt";
    // A line longer than the reader's room once had its tail read as "folder=D:/X".
    std::string file = "\xEF\xBB\xBFsounds=0\r\ngame=" + std::string(1900, 'y') + "folder=D:/X\r\nfolder=E:/Games\r\n";
    ASSERT_TRUE(write_test_file(path, file));
    std::unique_ptr<Settings> s(new Settings());
    EXPECT_TRUE(load_settings(s.get(), path.c_str()));
    EXPECT_FALSE(s->sounds) << "the first line, behind a BOM";
    ASSERT_EQ(s->folder_count, 1);
    EXPECT_STREQ(s->folders[0], "E:/Games");
    EXPECT_EQ(s->single_game_count, 0);
}

// A file that is there but can't be read (here a folder stands in for another program's lock,
// which the end-to-end run shows on Windows) is never taken for an empty one and overwritten.
TEST(SavedFiles, AnUnreadableFileIsLeftAloneAndChangesStayInMemory) {
    std::string dir = scratch_folder("saved_unreadable");
    LogCapture log(dir);
    for (const char* name : {"marks.txt", "playtime.txt", "settings.txt"}) make_folders((dir + "/" + name).c_str());
    Game g = make_game("PC", "p1", "Own Game");

    std::unique_ptr<Marks> m(new Marks());
    load_marks(m.get(), dir.c_str());
    EXPECT_TRUE(m->left_alone);
    EXPECT_TRUE(toggle_mark(m.get(), 'f', &g, true)) << "the change is kept in memory";
    EXPECT_GE(find_mark(m.get(), 'f', "PC", "p1"), 0);
    EXPECT_TRUE(m->save_refused);

    std::unique_ptr<PlayTimes> t(new PlayTimes());
    load_play_times(t.get(), dir.c_str());
    EXPECT_TRUE(t->left_alone);
    EXPECT_GE(find_play_time(t.get(), "p1", true), 0);
    EXPECT_FALSE(save_play_times(t.get()));
    EXPECT_TRUE(t->save_refused);

    std::unique_ptr<Settings> s(new Settings());
    EXPECT_TRUE(load_settings(s.get(), (dir + "/settings.txt").c_str())) << "not a first run";
    EXPECT_TRUE(s->left_alone);
    EXPECT_FALSE(save_settings(s.get(), (dir + "/settings.txt").c_str()));
    EXPECT_TRUE(s->save_refused);

    for (const char* name : {"marks.txt", "playtime.txt", "settings.txt"}) {
        EXPECT_TRUE(folder_exists((dir + "/" + name).c_str())) << name;
        EXPECT_FALSE(path_exists((dir + "/" + name + ".part").c_str())) << name;
    }
    std::string text = log.text();
    for (const char* line : {"marks.txt can't be read", "playtime.txt can't be read", "settings.txt can't be read",
                             "marks not written to ", "play time not written to ", "settings not written to "})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    // The next start tries again: a readable file is read and saved as usual.
    remove_folder((dir + "/marks.txt").c_str());
    write_test_file(dir + "/marks.txt", "h\tPC\tp2\tOld\n");
    std::unique_ptr<Marks> again(new Marks());
    load_marks(again.get(), dir.c_str());
    EXPECT_FALSE(again->left_alone);
    EXPECT_TRUE(toggle_mark(again.get(), 'f', &g, true));
    EXPECT_EQ(read_test_file(dir + "/marks.txt"), "h\tPC\tp2\tOld\nf\tPC\tp1\tOwn Game\n");
}

TEST(SavedFiles, PlayTimeLinesWithNumbersOutOfRangeArePassedOver) {
    std::string dir = scratch_folder("saved_play_times");
    write_test_file(dir + "/playtime.txt",
                    "\xEF\xBB\xBFp1 5 100\r\np2 99999999999999999999 1\np3 -1 1\np4 7\np1 9 9\np5 2147483647 3\n");
    std::unique_ptr<PlayTimes> t(new PlayTimes());
    load_play_times(t.get(), dir.c_str());
    ASSERT_EQ(t->count, 2);
    EXPECT_STREQ(t->entries[0].id, "p1");
    EXPECT_EQ(t->entries[0].minutes, 5) << "the first entry of an id wins";
    EXPECT_STREQ(t->entries[1].id, "p5");
    EXPECT_EQ(t->entries[1].minutes, INT32_MAX);
}
