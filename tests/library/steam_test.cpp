/*
 * Checks how Steam's text files become a list of games, from reading one quoted value up to a
 * whole scan of a Steam folder. The plain tests hand text straight to the parsing functions; the
 * SteamScan tests lay out a Steam folder with a second library, change files in it and scan again.
 * Cases are mostly tables of odd but possible input, with the text or the reason printed on
 * failure. Where two ways of reading must agree, the expected result is worked out with the
 * simpler one.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "library/steam.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text isn't replaced again. The searched text must not be empty: it would be found at every
    // place and the loop would not end.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

// A path as Steam writes it in a .vdf: backslashes, each doubled.
std::string vdf_escaped(std::string path) { return replaced(path, "/", "\\\\"); }

std::string upper(std::string s) {
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char.
    for (char& c : s) c = (char)toupper((unsigned char)c);
    return s;
}

}  // namespace

// The search looks at quoted words, not at structure. In \"a\" \"name\" \"name\" \"v\" the first
// \"name\" is really a value, but it matches the key and the next quoted word is its result.
TEST(VdfValue, FirstQuotedValueWins) {
    struct Case {
        const char* text;
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"\"name\"\t\t\"Alpha\"", "name", true, "Alpha"},
        {"\"name\" {\n} \"name\"  \"Second\"", "name", true, "Second"},  // a block is passed over
        {"\"a\" \"name\" \"name\" \"v\"", "name", true, "name"},         // a value equal to the key matches
        {"\"path\"\t\"C:\\\\Games\\\\Steam\"", "path", true, "C:\\Games\\Steam"},
        {"\"q\" \"say \\\"hi\\\"\"", "q", true, "say \"hi\""},
        {"\"q\" \"tail\\", "q", true, "tail\\"},  // a backslash at the very end is kept
        {"\"q\" \"unterminated", "q", true, "unterminated"},
        {"\"Name\" \"x\"", "name", true, "x"},      // keys in any letter case, as Steam reads them
        {"\"APPID\" \"7\" \"appid\" \"8\"", "appid", true, "7"},  // the first match still wins
        {"\"named\" \"x\"", "name", false, ""},    // a longer key is another key
        {"\"name\"\n\"x\"", "name", false, ""},    // a line end is not a value
        {"", "name", false, ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that a search without result leaves the buffer alone. The
        // manifest test below counts on that for its default values.
        char out[64] = "unchanged";
        EXPECT_EQ(vdf_value(c.text, c.key, out, sizeof out), c.found) << c.text;
        EXPECT_STREQ(out, c.found ? c.value : "unchanged") << c.text;
    }
    // Four bytes hold three characters and the end mark, so abcdef is cut to abc, and the call
    // still reports the key as found.
    char small[4];
    ASSERT_TRUE(vdf_value("\"k\" \"abcdef\"", "k", small, sizeof small));
    EXPECT_STREQ(small, "abc");
}

// The manifest reader takes its seven keys in one pass; each must come out exactly as a search
// with vdf_value would give it, in the shapes where the first match is not the obvious one.
TEST(SteamManifest, OnePassReadsEachKeyAsItsOwnSearchWould) {
    // In the second text appid is followed by \"name\", which becomes the id; that same word, read
    // as a key, gives the name Taken. The id has no digits, so the game is refused, but its fields
    // must still match.
    const char* texts[] = {
        "\"AppState\"\n{\n\t\"appid\"\t\t\"42\"\n\t\"name\"\t\t\"Plain\"\n\t\"StateFlags\"\t\t\"4\"\n"
        "\t\"installdir\"\t\t\"Plain\"\n\t\"LastUpdated\"\t\t\"1765000000\"\n\t\"SizeOnDisk\"\t\t\"99\"\n"
        "\t\"LastPlayed\"\t\t\"1765000001\"\n}\n",
        // a value that equals a key is a key; a key followed by a block or a line end is passed over
        "\"appid\" \"name\" \"Taken\" \"name\" {\n} \"name\"\n\"x\" \"StateFlags\" \"6\" \"appid\" \"43\"",
        // keys in other letter case, the first of two wins, escapes and a cut value
        "\"APPID\" \"44\" \"appid\" \"45\" \"Name\" \"Say \\\"hi\\\"\" \"stateflags\" \"1030\" \"INSTALLDIR\" "
        "\"C:\\\\Games\" \"sizeondisk\" \"-5\" \"lastplayed\" \"x\" \"LastUpdated\" \"7",
        // the closing quote of one value opens a key: "a"name" "v"
        "\"a\"name\" \"Glued\" \"appid\" \"46\" \"StateFlags\" \"4\"",
        "\"appid\" \"47\" \"name\" \"No flags\"",
        "",
        "\"name",
    };
    for (const char* text : texts) {
        // Left without values on purpose of the checks below: they read the fields for refused
        // manifests too, so steam_manifest_game has to fill them in either case.
        Game g;
        char installdir[260];
        bool kept = steam_manifest_game(text, &g, installdir, sizeof installdir);
        // A missing key leaves these as they are, so the number fields start as 0 and the texts
        // empty.
        char id[96] = "", name[128] = "", dir[260] = "", state[32] = "", size[64] = "0", played[64] = "0",
             updated[64] = "0";
        vdf_value(text, "appid", id, sizeof id);
        vdf_value(text, "name", name, sizeof name);
        vdf_value(text, "installdir", dir, sizeof dir);
        vdf_value(text, "StateFlags", state, sizeof state);
        vdf_value(text, "SizeOnDisk", size, sizeof size);
        vdf_value(text, "LastPlayed", played, sizeof played);
        vdf_value(text, "LastUpdated", updated, sizeof updated);
        // The rule for a game: an id of digits only, a name, and the bit of value 4 in StateFlags.
        // Without StateFlags the text is empty, atoll gives 0 and the game is refused, as with id
        // 47.
        bool want = id[0] && strspn(id, "0123456789") == strlen(id) && name[0] && (atoll(state) & 4);
        EXPECT_EQ(kept, want) << text;
        EXPECT_STREQ(g.id, id) << text;
        EXPECT_STREQ(g.name, name) << text;
        EXPECT_STREQ(installdir, dir) << text;
        EXPECT_EQ(g.size_bytes, atoll(size)) << text;
        EXPECT_EQ(g.last_played, atoll(played)) << text;
        EXPECT_EQ(g.last_updated, atoll(updated)) << text;
    }
}

// Lays out a fresh Steam folder for each test and points SOFA_STEAM at it. Tests may change files
// between calls of scan(), which reads everything anew.
class SteamScan : public ::testing::Test {
  protected:
    void SetUp() override {
        root = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        steam = lay_steam_fixture(root);
        env_set("SOFA_STEAM", steam.c_str());
    }
    void TearDown() override { env_set("SOFA_STEAM", nullptr); }
    int scan() {
        // Assigning new games ends the old ones, so references and by_id pointers from an earlier
        // scan() must not be used after this.
        games.assign(MAX_GAMES, Game{});
        int n = scan_steam(games.data(), MAX_GAMES, summary, sizeof summary);
        by_id.clear();
        // Asking by_id with [] for an id that wasn't found adds a null pointer under it. Use
        // count() first where a game may be missing.
        for (int i = 0; i < n; i++) by_id[games[i].id] = &games[i];
        return n;
    }
    std::string root, steam;
    std::vector<Game> games;
    std::map<std::string, Game*> by_id;
    char summary[1000];
};

TEST_F(SteamScan, ReadsBothLibrariesAndLeavesOutToolsAndBrokenManifests) {
    ASSERT_EQ(scan(), 12) << summary;
    // The comparison stops before the time the scan took, which differs from run to run.
    EXPECT_EQ(strncmp(summary, ("Steam (" + steam + "): 12 game(s) in 2 library folder(s), read in ").c_str(),
                      steam.size() + 50),
              0)
        << summary;
    EXPECT_TRUE(strstr(summary, " ms and their hours in ")) << summary;
    for (const char* left_out : {"2001", "228980", "2002", "2003", "3001", "3002", "3003", "3004", "30x4"})
        EXPECT_EQ(by_id.count(left_out), 0u) << left_out;
    for (const char* kept : {"1001", "1002", "1006", "1007", "1012"}) EXPECT_EQ(by_id.count(kept), 1u) << kept;

    const Game& g = *by_id["1001"];
    EXPECT_STREQ(g.store, "Steam");
    EXPECT_STREQ(g.name, "Lanternfall");
    EXPECT_STREQ(g.launch_url, "steam://rungameid/1001");
    EXPECT_EQ(g.install_dir, steam + "/steamapps/common/Lanternfall") << "the first library's copy wins";
    // Exactly 12 GiB, more than 32 bits can hold, so a size cut to an int would show here.
    EXPECT_EQ(g.size_bytes, 12884901888ll);
    EXPECT_EQ(g.last_updated, 1765000000);
    EXPECT_NE(g.added, 0);
    EXPECT_EQ(by_id["1007"]->install_dir, root + "/SteamLibrary2/steamapps/common/SunkenLibrary")
        << "the doubled backslashes of the second library are read as one, then made '/'";
    // 1030 is 1024 + 4 + 2, so the bit of value 4 is set among others. A comparison with 4 alone
    // would lose this game.
    EXPECT_STREQ(by_id["1002"]->name, "Copper Tides") << "StateFlags 1030 has the installed bit";
}

TEST_F(SteamScan, PicturesComeFromTheAppFolderAndItsHashedSubFolder) {
    scan();
    std::string cache = steam + "/appcache/librarycache/";
    EXPECT_EQ(by_id["1001"]->cover_path, cache + "1001/library_600x900.jpg");
    EXPECT_EQ(by_id["1001"]->backdrop_path, cache + "1001/library_hero.jpg");
    EXPECT_EQ(by_id["1001"]->logo_path, cache + "1001/logo.png");
    EXPECT_EQ(by_id["1001"]->header_path, cache + "1001/header.jpg");
    // The tall cover beats the capsule whichever is listed first.
    EXPECT_EQ(by_id["1002"]->cover_path, cache + "1002/3f9a1c0b7e/library_600x900.jpg");
    EXPECT_EQ(by_id["1002"]->backdrop_path, cache + "1002/3f9a1c0b7e/library_hero.jpg");
    // With no tall cover in its folder, the capsule is taken as the cover.
    EXPECT_EQ(by_id["1007"]->cover_path, cache + "1007/library_capsule.jpg");
    // A game without pictures keeps an empty path.
    EXPECT_STREQ(by_id["1003"]->cover_path, "");
}

TEST_F(SteamScan, PlayTimeComesFromTheNewestAccount) {
    scan();
    // 1001's first block has no play time: a later block of the same app is used.
    EXPECT_EQ(by_id["1001"]->minutes_played, 1234);
    EXPECT_EQ(by_id["1001"]->last_played, 1766100000);
    EXPECT_EQ(by_id["1002"]->minutes_played, 754);
    EXPECT_EQ(by_id["1002"]->last_played, 1765900000);
    EXPECT_EQ(by_id["1006"]->minutes_played, 61);
    EXPECT_EQ(by_id["1006"]->last_played, 1766000000) << "an older account time never lowers it";
    EXPECT_EQ(by_id["1003"]->minutes_played, 0);

    // Make the other account the newest: its figures win.
    file_set_modified((steam + "/userdata/111/config/localconfig.vdf").c_str(), wall_seconds());
    scan();
    EXPECT_EQ(by_id["1001"]->minutes_played, 9999);
    // Falls from 754 to 0, which shows that the figures come from one account and are not mixed
    // from both.
    EXPECT_EQ(by_id["1002"]->minutes_played, 0);
}

TEST_F(SteamScan, DamagedAndOversizedManifestsAreSkipped) {
    std::string apps = steam + "/steamapps/";
    std::string big = "\"AppState\" { \"appid\" \"5001\" \"name\" \"Huge\" \"StateFlags\" \"4\" ";
    // Padded with spaces to 9 MiB and closed properly below, so the size alone is the reason to
    // leave it out; its keys are all in the first few words.
    big.resize(9 * 1024 * 1024, ' ');
    ASSERT_TRUE(write_test_file(apps + "appmanifest_5001.acf", big + "}"));
    ASSERT_TRUE(write_test_file(apps + "appmanifest_5002.acf",
                                "\"appid\" \"5002\" \"name\" \"Small\" \"StateFlags\" \"4\""));
    // The fixture's 12 games and the small one. The oversized file doesn't stop the reading of the
    // others.
    EXPECT_EQ(scan(), 13);
    EXPECT_EQ(by_id.count("5001"), 0u) << "a file over 8 MiB counts as missing";
    EXPECT_EQ(by_id.count("5002"), 1u);
}

// An install folder's date comes from one listing of "common"; a name the listing lacks (no
// folder, or the folder in other letter case, which Windows still finds) is asked for on its own.
TEST_F(SteamScan, AddedIsTheInstallFolderOrElseTheManifestCreated) {
    std::string apps = steam + "/steamapps/";
    sleep_ms(1100);  // so that the manifests written now are younger than the fixture's folders
    const char* shape = "\"appid\" \"%s\" \"name\" \"G%s\" \"StateFlags\" \"4\" \"installdir\" \"%s\"";
    char text[300];
    snprintf(text, sizeof text, shape, "6001", "6001", "NoSuchFolder");
    ASSERT_TRUE(write_test_file(apps + "appmanifest_6001.acf", text));
    // The fixture's folder for this game is written in other letter case. Where the file system
    // tells case apart, file_info finds no folder and the manifest's date is expected instead, so
    // the test holds on both.
    snprintf(text, sizeof text, shape, "6002", "6002", "coppertides");
    ASSERT_TRUE(write_test_file(apps + "appmanifest_6002.acf", text));
    scan();
    ASSERT_EQ(by_id.count("6001"), 1u) << summary;
    ASSERT_EQ(by_id.count("6002"), 1u) << summary;
    for (const char* id : {"1001", "1002", "1006", "1007", "6001", "6002"}) {
        const Game& g = *by_id[id];
        FileInfo folder = file_info(g.install_dir);
        // Asks for each folder on its own, the slow way, to check the dates that the scan took
        // from its listing. A folder without a creation date counts like a missing one.
        int64_t want = folder.exists && folder.created ? folder.created
                                                       : file_info((apps + "appmanifest_" + id + ".acf").c_str()).created;
        EXPECT_NE(want, 0) << id;
        EXPECT_EQ(g.added, want) << id;
    }
    // The pause above is longer than a second, so the order holds even for times kept in whole
    // seconds.
    EXPECT_GT(by_id["6001"]->added, by_id["1001"]->added) << "the folder-less app took its young manifest's date";
}

// Dates and pictures are filled on a second thread while the manifests are read: with many games
// over both libraries, each must still get its own folder's date and its own pictures.
TEST_F(SteamScan, ManyGamesOverTwoLibrariesKeepTheirOwnDatesAndPictures) {
    std::string libraries[2] = {steam + "/steamapps/", root + "/SteamLibrary2/steamapps/"};
    std::string cache = steam + "/appcache/librarycache/";
    for (int i = 0; i < 75; i++) {
        // Even numbers go to the first library and odd ones to the second, so games of both are
        // under way together.
        std::string id = std::to_string(8000 + i), apps = libraries[i % 2];
        make_folders((apps + "common/Dir" + id).c_str());
        ASSERT_TRUE(write_test_file(apps + "appmanifest_" + id + ".acf",
                                    "\"appid\" \"" + id + "\" \"name\" \"G" + id +
                                        "\" \"StateFlags\" \"4\" \"installdir\" \"Dir" + id + "\""));
        // Every third game gets a cover and every fifth a logo in a sub-folder: 8015 has both,
        // 8001 neither. Neighbours differ, so pictures given to the wrong game are noticed.
        if (i % 3 == 0) ASSERT_TRUE(write_test_file(cache + id + "/library_600x900.jpg", "x"));
        if (i % 5 == 0) ASSERT_TRUE(write_test_file(cache + id + "/ab12/logo.png", "x"));
    }
    ASSERT_EQ(scan(), 12 + 75) << summary;
    for (int i = 0; i < 75; i++) {
        std::string id = std::to_string(8000 + i);
        ASSERT_EQ(by_id.count(id), 1u) << id;
        const Game& g = *by_id[id];
        EXPECT_EQ(g.install_dir, libraries[i % 2] + "common/Dir" + id);
        EXPECT_EQ(g.added, file_info(g.install_dir).created) << id;
        // Games without a picture are checked for an empty path as well, since a stray picture is
        // as wrong as a missing one.
        EXPECT_EQ(g.cover_path, i % 3 == 0 ? cache + id + "/library_600x900.jpg" : std::string()) << id;
        EXPECT_EQ(g.logo_path, i % 5 == 0 ? cache + id + "/ab12/logo.png" : std::string()) << id;
    }
    EXPECT_EQ(by_id["1001"]->cover_path, cache + "1001/library_600x900.jpg") << "the fixture's own games too";
}

TEST_F(SteamScan, WithoutLibraryListTheSteamFolderItselfIsRead) {
    // Without the list the second library is unknown, which leaves 6 of the 12 games.
    delete_file((steam + "/steamapps/libraryfolders.vdf").c_str());
    EXPECT_EQ(scan(), 6) << summary;
    EXPECT_TRUE(strstr(summary, "6 game(s) in 1 library folder(s)")) << summary;
}

TEST_F(SteamScan, AFolderWithoutSteamappsIsNotSteam) {
    // This folder holds both libraries but has no steamapps of its own, and the scan doesn't
    // search below it.
    env_set("SOFA_STEAM", root.c_str());
    EXPECT_EQ(scan(), 0);
    EXPECT_STREQ(summary, "Steam isn't installed");
}

TEST_F(SteamScan, TheListNeverGrowsPastItsRoom) {
    // Room for 5 where the fixture has 12. This calls scan_steam directly because scan() would
    // make the list MAX_GAMES long again.
    games.assign(5, Game{});
    EXPECT_EQ(scan_steam(games.data(), 5, summary, sizeof summary), 5);
}

TEST_F(SteamScan, InstalledFlagAndToolNamesDecideWhatIsAGame) {
    // Two things decide: the installed bit and whether the game is a tool. Tools are known by how
    // their name begins, so My Steam Audio Story stays, and 228980 is left out whatever it is
    // called. Of the flags, 1026 is 1024 + 2 and lacks the bit of value 4.
    struct Case {
        const char* id;
        const char* name;
        const char* state;
        bool kept;
    } cases[] = {
        {"6001", "Flag Four", "4", true},
        {"6002", "Flag 1030", "1030", true},
        {"6003", "Flag 1026", "1026", false},  // updating, not fully installed
        {"6004", "Flag Missing", nullptr, false},
        {"6005", "Protonix", "4", false},      // a prefix match, whole word or not
        {"6006", "Proton Experimental", "4", false},
        {"6007", "SteamVR", "4", false},
        {"6008", "Steam Audio Plugins", "4", false},
        {"6009", "Steamworks Common Redistributables", "4", false},
        {"6010", "proton lowercase", "4", true},  // the comparison is case-sensitive
        {"6011", "My Steam Audio Story", "4", true},
        {"228980", "Any Name", "4", false},
    };
    std::string apps = steam + "/steamapps/";
    for (const Case& c : cases) {
        std::string m = std::string("\"AppState\" { \"appid\" \"") + c.id + "\" \"name\" \"" + c.name + "\"";
        // A null state leaves the key out altogether, which is another case than a value of 0.
        if (c.state) m += std::string(" \"StateFlags\" \"") + c.state + "\"";
        ASSERT_TRUE(write_test_file(apps + "appmanifest_" + c.id + ".acf", m + " }"));
    }
    scan();
    for (const Case& c : cases) EXPECT_EQ(by_id.count(c.id), c.kept ? 1u : 0u) << c.name;
}

TEST_F(SteamScan, EveryShapeOfTheLibraryListReadsEachLibraryOnce) {
    struct Case {
        const char* fixture;
        const char* why;
    } cases[] = {
        {"libraryfolders_oldest.vdf", "numbered keys holding the path, CRLF"},
        {"libraryfolders_from_one.vdf", "numbered from 1 without the Steam folder, a BOM"},
        {"libraryfolders_twice.vdf", "listed twice: trailing separator, other letter case, PATH"},
    };
    std::string library2 = root + "/SteamLibrary2";
    for (const Case& c : cases) {
        std::string vdf = read_test_file(fixture_path("steam_shapes") + "/" + c.fixture);
        // The fixtures hold marks in place of paths, because the scratch folder is known only when
        // the test runs. The paths are escaped before they go in, as the reader undoes the
        // doubling.
        vdf = replaced(vdf, "@LIBRARY2_ESCAPED_UPPER@", vdf_escaped(upper(library2)));
        vdf = replaced(vdf, "@LIBRARY2_ESCAPED@", vdf_escaped(library2));
        vdf = replaced(vdf, "@STEAM_ESCAPED@", vdf_escaped(steam));
        ASSERT_TRUE(write_test_file(steam + "/steamapps/libraryfolders.vdf", vdf));
        // The same 12 games for each shape. A library read twice would give 3 folders in the
        // summary, and one that was missed would lose its games.
        EXPECT_EQ(scan(), 12) << c.why << ": " << summary;
        EXPECT_TRUE(strstr(summary, "12 game(s) in 2 library folder(s)")) << c.why << ": " << summary;
        EXPECT_EQ(by_id["1007"]->install_dir, library2 + "/steamapps/common/SunkenLibrary") << c.why;
    }
}

TEST(SteamLibraryFolders, PathsAreTakenFromTheirKeysOnly) {
    // Paths that differ only in letter case or trailing separators are one folder, and the first
    // spelling is kept: d:/l followed by D:/L// gives d:/l alone.
    struct Case {
        const char* text;
        std::vector<std::string> paths;
    } cases[] = {
        // Numbered keys count only at the top level: the app sizes of "apps" are not folders.
        {"\"libraryfolders\" { \"0\" { \"path\" \"C:\\\\S\" \"apps\" { \"10\" \"20\" } } }", {"C:/S"}},
        {"\"LibraryFolders\" { \"1\" \"D:\\\\L\" \"2\" \"E:/M/\" }", {"D:/L", "E:/M"}},
        {"\"libraryfolders\" { \"1\" { \"Path\" \"d:/l\" } \"2\" { \"path\" \"D:/L//\" } }", {"d:/l"}},
        {"\"path\"\n\"X:/not/a/value\" \"path\" {", {}},
        {"} } } \"1\" \"X:/depth/zero\" {{ \"path\" \"", {""}},  // unclosed: nothing usable
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so that count and the paths start empty and nothing is left from
        // the case before.
        SteamLibraries libraries = {};
        steam_library_folders(c.text, strlen(c.text), &libraries);
        std::vector<std::string> got;
        for (int i = 0; i < libraries.count; i++) got.push_back(libraries.paths[i]);
        std::vector<std::string> want;
        for (const std::string& p : c.paths)
            if (!p.empty()) want.push_back(p);
        EXPECT_EQ(got, want) << c.text;
    }
}

TEST_F(SteamScan, KeysInAnyLetterCaseAreRead) {
    std::string shapes = fixture_path("steam_shapes") + "/";
    ASSERT_TRUE(write_test_file(steam + "/steamapps/appmanifest_1013.acf",
                                read_test_file(shapes + "appmanifest_1013.acf")));
    ASSERT_TRUE(write_test_file(steam + "/userdata/222/config/localconfig.vdf",
                                read_test_file(shapes + "localconfig_lower_case.vdf")));
    // Made the newest account, because the play time is taken from that one; otherwise the
    // replaced file might not be read at all.
    file_set_modified((steam + "/userdata/222/config/localconfig.vdf").c_str(), wall_seconds());
    scan();
    ASSERT_EQ(by_id.count("1013"), 1u) << summary;
    const Game& g = *by_id["1013"];
    EXPECT_STREQ(g.name, "Mixed Case Keys");
    EXPECT_EQ(g.install_dir, steam + "/steamapps/common/MixedCase");
    EXPECT_EQ(g.last_updated, 1765000013);
    EXPECT_EQ(g.size_bytes, 1300000000);
    EXPECT_EQ(g.minutes_played, 321) << "\"playtime\" as recent clients write it";
    // Found although the file writes its keys in lower case, so the search for the app's block and
    // its values ignores case as well.
    EXPECT_EQ(g.last_played, 1766200000);
}

// The numbers come from a file others write. Too large a play time becomes INT32_MAX and a
// negative one 0, and a value of 0 minutes still lets LastPlayed through, as the 50 shows.
TEST(SteamPlayTime, BlocksAndNumbersFromOutsideAreBounded) {
    struct Case {
        const char* text;
        int32_t minutes;
        int64_t last_played;
    } cases[] = {
        {"\"7\" { \"Playtime\" \"99999999999\" }", INT32_MAX, 0},  // kept within int32
        {"\"7\" { \"Playtime\" \"-5\" \"LastPlayed\" \"50\" }", 0, 50},
        {"\"7\" { \"a\" { } } \"Playtime\" \"3\"", 0, 0},  // outside the app's block
        {"\"7\" { \"Playtime\" \"4\"", 4, 0},                 // a block that never closes
        {"\"7\" { \"x\" \"1\" } \"7\" { \"playtime\" \"6\" }", 6, 0},  // a later block has it
        {"\"7\" { \"Playtime\" }", 0, 0},
    };
    for (const Case& c : cases) {
        // A new game for each case, since play time and last-played time from one case would
        // otherwise carry over into the next.
        Game g = make_game("Steam", "7", "Seven");
        steam_apply_play_time(c.text, strlen(c.text), &g, 1);
        EXPECT_EQ(g.minutes_played, c.minutes) << c.text;
        EXPECT_EQ(g.last_played, c.last_played) << c.text;
    }
}

// Nested blocks of one app id that never close, none with a play time, made the reader copy
// each block to the end of the file: hours for a 1 MB file, the scan never reporting.
TEST(SteamPlayTime, NestedUnclosedBlocksWithoutPlayTime) {
    Game g = make_game("Steam", "7", "Seven");
    std::string text;
    // Each turn adds 20 characters, 2000000 in all. Copying each of the 100000 blocks to the end
    // would move about 100 GB, so a return to that shows as a test that doesn't finish; no time is
    // measured.
    for (int i = 0; i < 100000; i++) text += "\"7\"{\"LastPlayed\" \"1\"";
    steam_apply_play_time(text.data(), text.size(), &g, 1);
    EXPECT_EQ(g.minutes_played, 0);
    EXPECT_EQ(g.last_played, 0) << "a last-played time counts only beside a play time";
}

TEST(SteamPlayTime, EachGameTakesTheFirstBlockOfItsIdHoldingAPlayTime) {
    const char* text =
        "\"apps\" { \"20\" { \"Playtime\" \"5\" \"LastPlayed\" \"900\" } \"7\" { \"LastPlayed\" \"800\" }"
        " \"7\" { \"Playtime\" \"6\" \"LastPlayed\" \"100\" } \"7\" { \"Playtime\" \"9\" } \"2\" { \"Playtime\" \"1\" } }";
    // Out of order, with one id twice and one the text lacks, so the result can't depend on sorted
    // or unique ids.
    Game games[4] = {make_game("Steam", "7", "Seven"), make_game("Steam", "20", "Twenty"),
                     make_game("Steam", "7", "Seven again"), make_game("Steam", "200", "Two hundred")};
    // Later than the 100 in the account's block. Times are merged by taking the later one, while
    // the minutes are taken from the block.
    games[0].last_played = 500;
    steam_apply_play_time(text, strlen(text), games, 4);
    // The first block of 7 has no play time and is passed over with its 800. The second gives 6,
    // and the third, with 9, is no longer looked at.
    EXPECT_EQ(games[0].minutes_played, 6);
    EXPECT_EQ(games[0].last_played, 500) << "an earlier account time never lowers it";
    EXPECT_EQ(games[1].minutes_played, 5);
    EXPECT_EQ(games[1].last_played, 900);
    EXPECT_EQ(games[2].minutes_played, 6) << "a game given twice finds the same block";
    EXPECT_EQ(games[3].minutes_played, 0) << "\"2\" and \"20\" are other apps";
}
