/*
 * Checks how an installed GOG game becomes a Game record. The helper info builds the JSON of a
 * goggame-*.info file, and gog_info_game must choose the right file in a folder and the right play
 * task in that file. Where SOFA_WIN32 is defined, a second test lets scan_gog find the folders
 * through registry keys and fall back on the values there when a folder has no info file.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "library/stores.h"
#include "platform/platform.h"
#include "support/test_support.h"

// A goggame-*.info file as GOG Galaxy and the offline installers write it.
static std::string info(const char* id, const char* root_id, const char* name, const std::string& tasks) {
    // The arguments go into the JSON unescaped, so callers must pass quotes and backslashes
    // already escaped for JSON.
    std::string s = std::string("{\r\n\t\"buildId\": \"5\",\r\n\t\"gameId\": \"") + id + "\",\r\n";
    // A null root_id leaves the member out altogether, which is different from an empty one.
    if (root_id) s += std::string("\t\"rootGameId\": \"") + root_id + "\",\r\n";
    return s + "\t\"language\": \"English\",\r\n\t\"name\": \"" + name + "\",\r\n\t\"playTasks\": [" + tasks +
           "],\r\n\t\"version\": 1\r\n}\r\n";
}

// The backslashes are escaped twice, once for C++ and once for JSON: four in the source are two in
// the file and one in the path, giving bin\x64\witcher3.exe.
static const char MAIN_TASK[] =
    "{\"category\": \"game\", \"isPrimary\": true, \"name\": \"Witcher\", \"path\": \"bin\\\\x64\\\\witcher3.exe\","
    " \"arguments\": \"-skip-intro\", \"workingDir\": \"bin\\\\x64\", \"type\": \"FileTask\"}";

TEST(GogInfoGame, BaseGameFirstWhateverTheListingOrder) {
    // The primary task comes last, after a link and another program, so taking the first task or
    // the first one with a path would give the wrong answer.
    std::string tasks_two = std::string("{\"name\": \"Manual\", \"type\": \"URLTask\", \"link\": \"https://x\"},") +
                            "{\"name\": \"Launcher\", \"path\": \"launcher.exe\"}," + MAIN_TASK;
    // An add-on is known by a rootGameId that differs from its gameId, and it is used only when no
    // base game is there. In the "bad files" row each file has one defect, so accepting any of the
    // eleven would fail the row. There the nine megabytes of spaces are still valid JSON and are
    // refused for size, and "Goggame-15" is refused for its capital, although the extension may be
    // in capitals, as "goggame-5.INFO" shows.
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> files;
        const char* id;  // null: no game
        const char* program;
    } cases[] = {
        {"dlc listed first",
         {{"goggame-1000000001.info", info("1000000001", "1207664643", "Hearts of Stone", MAIN_TASK)},
          {"goggame-1207664643.info", info("1207664643", "1207664643", "The Witcher 3", tasks_two)}},
         "1207664643", "/bin/x64/witcher3.exe"},
        {"only dlc: one that reads",
         {{"goggame-1.info", "{ cut"},
          {"goggame-2.info", info("2", "9", "Blood and Wine", "{\"path\": \"b.exe\"}")}},
         "2", "/b.exe"},
        {"no rootGameId: a base game", {{"goggame-5.INFO", "\xEF\xBB\xBF" + info("5", nullptr, "Old", "{\"path\": \"old.exe\"}")}},
         "5", "/old.exe"},
        {"bad files",
         {{"goggame-6.info", ""},
          {"goggame-7.info", std::string("\x00\x01\xff", 3)},
          {"goggame-8.info", info("8a", nullptr, "Letters", "{\"path\": \"x.exe\"}")},
          {"goggame-9.info", info("9", nullptr, "", "{\"path\": \"x.exe\"}")},
          {"goggame-10.info", info("10", nullptr, "No task", "{\"name\": \"x\"}")},
          {"goggame-11.info", info("11", nullptr, "Quote", "{\"path\": \"x.exe\", \"arguments\": \"a\\\" & calc\"}")},
          {"goggame-12.info", info("12", nullptr, "Up", "{\"path\": \"..\\\\..\\\\evil.exe\"}")},
          {"goggame-13.info", info("13", nullptr, "Long", "{\"path\": \"" + std::string(420, 'p') + ".exe\"}")},
          {"goggame-14.info", info("14", nullptr, "Big", "{\"path\": \"x.exe\"}") + std::string(9 << 20, ' ')},
          {"Goggame-15.info", info("15", nullptr, "Case", "{\"path\": \"x.exe\"}")},
          {"goggame-16.json", info("16", nullptr, "Ext", "{\"path\": \"x.exe\"}")}},
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        std::string folder = scratch_folder("gog");
        for (const auto& f : c.files) ASSERT_TRUE(write_test_file(folder + "/" + f.first, f.second));
        make_folders((folder + "/goggame-99.info").c_str());  // a folder is not a file
        Game g;
        // Fills the record with a non-zero pattern, so a field that gog_info_game leaves unset is
        // noticed. The launch_url check below relies on this: an untouched field would begin with
        // 0x55, not with zero.
        memset(&g, 0x55, sizeof g);
        bool found = gog_info_game(folder.c_str(), &g);
        ASSERT_EQ(found, c.id != nullptr) << c.label;
        if (!found) continue;
        EXPECT_STREQ(g.id, c.id) << c.label;
        EXPECT_STREQ(g.store, "GOG");
        // The expected path has forward slashes throughout, although the task in the file uses
        // backslashes.
        EXPECT_STREQ(g.program_path, (folder + c.program).c_str()) << c.label;
        EXPECT_EQ(g.launch_url[0], 0);
    }

    std::string folder = scratch_folder("gog-main");
    write_test_file(folder + "/goggame-1207664643.info", info("1207664643", nullptr, "The Witcher 3", tasks_two));
    Game g;
    ASSERT_TRUE(gog_info_game(folder.c_str(), &g));
    EXPECT_STREQ(g.name, "The Witcher 3");
    EXPECT_STREQ(g.arguments, "-skip-intro");
    // The install folder is the task's workingDir joined to the game's folder, not the folder that
    // holds the info file.
    EXPECT_STREQ(g.install_dir, (folder + "/bin/x64").c_str());
}

#if defined(SOFA_WIN32)
// Of the four keys two give games. The first takes its name from the info file in its folder, not
// from gameName; the second has no info file and is built from path, gameName and exe. The other
// two lack exe or path and are dropped.
TEST(GogScan, InfoFilesElseTheRegistryValues) {
    std::string r = scratch_folder("gogscan");
    write_test_file(r + "/Witcher/goggame-1207664643.info", info("1207664643", nullptr, "The Witcher 3", MAIN_TASK));
    make_folders((r + "/Witcher/bin/x64").c_str());  // the play task's working folder
    make_folders((r + "/Old").c_str());
    make_folders((r + "/NoExe").c_str());
    // 64-bit Windows keeps the keys of 32-bit programs under WOW6432Node.
    const std::string key = "HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games\\";
    RegFixture reg("gog");
    reg.key(key + "1207664643").str("path", r + "\\Witcher\\").str("gameName", "Registry name");
    reg.key(key + "1440164514").str("path", r + "/Old").str("gameName", "Old Game").str("exe", r + "\\Old\\old.exe");
    reg.key(key + "1111").str("path", r + "/NoExe").str("gameName", "No exe");
    reg.key(key + "2222").str("gameName", "No path").str("exe", r + "\\Old\\old.exe");
    // The calls above only describe the keys; they must be imported before scan_gog can read them.
    ASSERT_TRUE(reg.import());
    std::vector<Game> games(8);
    int n = scan_gog(games.data(), 0, 8);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(games[0].name, "The Witcher 3");
    EXPECT_STREQ(games[0].id, "1207664643");
    EXPECT_STREQ(games[1].id, "1440164514");
    // Backslashes in the registry value come out as forward slashes in the record.
    EXPECT_STREQ(games[1].program_path, (r + "/Old/old.exe").c_str());
    EXPECT_STREQ(games[1].install_dir, (r + "/Old").c_str());
}
#endif
