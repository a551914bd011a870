// PC games in the user's folders: which folder is a game and which program starts it, from small
// trees of stand-in programs (their sizes stand for the real ones), and single games.
#include <gtest/gtest.h>

#include <string.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "library/pc_games.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Sizes count because the choice of a program weighs them, but only their relation matters: 300
// against 30 stands for a game beside its launcher.
struct File {
    const char* path;  // below the case's folder; a path ending in '/' is an empty folder
    size_t size;
};

// Both ids are the same, which marks a base game. The exe text goes into the JSON as it is, so a
// caller doubles its backslashes.
static std::string gog_info(const char* id, const char* name, const char* exe) {
    return std::string("{\r\n\t\"gameId\": \"") + id + "\",\r\n\t\"rootGameId\": \"" + id + "\",\r\n\t\"name\": \"" +
           name + "\",\r\n\t\"playTasks\": [{\"isPrimary\": true, \"path\": \"" + exe + "\"}]\r\n}\r\n";
}

// A scratch folder with the settings and results of one scan. A test lays the files, adds user
// folders to settings and, if needed, store games to stores, then calls run and reads found, count
// or too_big. A second run replaces the results of the first.
struct Tree {
    std::string root;
    std::unique_ptr<Settings> settings{new Settings()};
    std::vector<Game> stores;
    // Has room for the default max of run. A larger max would let the scan write past the end.
    std::vector<Game> games = std::vector<Game>(64);
    bool too_big = false;
    int count = 0;

    explicit Tree(const std::string& name) : root(scratch_folder(name.c_str())) {}
    // Returns nothing because the ASSERT macros require it. A failed one leaves only this
    // function, and the test that called it goes on.
    void lay(const std::vector<File>& files) {
        for (const File& f : files) {
            std::string path = root + "/" + f.path;
            if (path.back() == '/') {
                make_folders(path.c_str());
                ASSERT_TRUE(folder_exists(path.c_str())) << path;
                continue;
            }
            std::string bytes(f.size, 'x');
            // An info file gets real JSON whatever its listed size, which is why the tables give
            // it a size of 0.
            if (strstr(f.path, "goggame-")) bytes = gog_info("1431", "Gog Quest", "bin\\\\quest.exe");
            ASSERT_TRUE(write_test_file(path, bytes)) << path;
        }
    }
    // With already_visited at zero this is the normal scan of every user folder. Any other value
    // starts the folder counter there, so a test reaches the limit without making thousands of
    // folders. That path walks only the first user folder, which must therefore exist in settings.
    void run(int max = 64, int already_visited = 0) {
        FolderCandidates c;
        ASSERT_TRUE(candidates_start(&c, games.data(), max, stores.data(), (int)stores.size(), settings.get()));
        c.folders_visited = already_visited;
        if (already_visited) {
            char folder[PROGRAM_PATH_WIDTH], name[256];
            // Prepares the folder and name buffers that scan_pc_folder takes for the top level, at
            // depth 0.
            pc_walk_start(settings->folders[0], folder, sizeof folder, name, sizeof name);
            scan_pc_folder(&c, folder, 0, name, folder);
        } else {
            scan_pc_games(&c);
        }
        // The results are copied out before candidates_end is called on c. The games themselves
        // are in the Tree's own vector and outlast it.
        too_big = c.too_big;
        count = c.count;
        candidates_end(&c);
    }
    // Cuts the scratch folder off the front, so expected texts do not depend on where it lies. A
    // path outside it is returned whole and then stands out in the failure message.
    std::string relative(const char* path) const {
        std::string p = path;
        return p.compare(0, root.size() + 1, root + "/") == 0 ? p.substr(root.size() + 1) : p;
    }
    // "store:name=program" for each game found, sorted (folders list in no set order), ";" between.
    std::string found() const {
        // Goes by count and not by the vector's size, since slots past count are empty or hold
        // games of an earlier run.
        std::vector<std::string> lines;
        for (int i = 0; i < count; i++)
            lines.push_back(std::string(games[i].store) + ":" + games[i].name + "=" + relative(games[i].program_path));
        // Sorting is by byte value, and expected texts must follow it: the first byte of "Ōkami"
        // is above all ASCII letters, so it comes after "Hollow Knight".
        std::sort(lines.begin(), lines.end());
        std::string s;
        for (const std::string& line : lines) s += (s.empty() ? "" : ";") + line;
        return s;
    }
};

TEST(PcGames, ProgramChoiceAndFolderRules) {
    // Several rows set one rule against another. Celeste.exe wins with 5 bytes against 500 because
    // it has its folder's name, and Ark64.exe wins with 100 against 300 because of the 64. In the
    // Witcher row both programs carry the folder's name, and size decides. Underscores become
    // spaces in the name shown, so Space_Game is listed as "Space Game".
    const struct {
        const char* what;
        std::vector<File> files;
        const char* found;
    } cases[] = {
        {"two games: one program at the top, one in bin/x64",
         {{"Games/Alpha/Alpha.exe", 40}, {"Games/Beta/bin/x64/Beta.exe", 40}, {"Games/Beta/bin/x64/readme.txt", 9}},
         "PC:Alpha=Games/Alpha/Alpha.exe;PC:Beta=Games/Beta/bin/x64/Beta.exe"},
        {"installers, uninstallers, crash reporters and redistributables are never the game",
         {{"Games/Quest/setup.exe", 1800},
          {"Games/Quest/unins000.exe", 900},
          {"Games/Quest/UnityCrashHandler64.exe", 900},
          {"Games/Quest/VC_redist.x64.exe", 900},
          {"Games/Quest/Run.EXE", 200},
          {"Games/Quest/saves/"}},
         "PC:Quest=Games/Quest/Run.EXE"},
        {"a program named as its folder beats a larger one",
         {{"Games/Celeste/Celeste.exe", 5}, {"Games/Celeste/Mono.exe", 500}},
         "PC:Celeste=Games/Celeste/Celeste.exe"},
        {"the launcher is smaller than the game whose name it also carries",
         {{"Games/Witcher/WitcherLauncher.exe", 30}, {"Games/Witcher/witcher.exe", 300}},
         "PC:Witcher=Games/Witcher/witcher.exe"},
        {"a 64-bit build in x64 beats the same program beside it",
         {{"Games/Foo/Foo.exe", 100}, {"Games/Foo/x64/Foo.exe", 100}},
         "PC:Foo=Games/Foo/x64/Foo.exe"},
        {"a name holding 64 beats a larger 32-bit one",
         {{"Games/Ark/Ark.exe", 300}, {"Games/Ark/Ark64.exe", 100}},
         "PC:Ark=Games/Ark/Ark64.exe"},
        {"Unreal Engine: no program at the top; the shipping build under the project's Binaries/Win64",
         {{"Games/Space_Game/Engine/Binaries/Win64/CrashReportClient.exe", 900},
          {"Games/Space_Game/Engine/Binaries/Win64/UnrealCEFSubProcess.exe", 900},
          {"Games/Space_Game/SpaceGame/Binaries/Win64/SpaceGame-Win64-Shipping.exe", 400},
          {"Games/Space_Game/SpaceGame/Content/Paks/"}},
         "PC:Space Game=Games/Space_Game/SpaceGame/Binaries/Win64/SpaceGame-Win64-Shipping.exe"},
        {"an unmatched program with a sub-folder that gives nothing is still the game",
         {{"Games/Retro/start.exe", 10}, {"Games/Retro/Music/track.ogg", 10}},
         "PC:Retro=Games/Retro/start.exe"},
        {"a folder of games with a program of its own: the games inside are games of their own",
         {{"Games/Collection/menu.exe", 10}, {"Games/Collection/Doom/doom.exe", 10}},
         "PC:Doom=Games/Collection/Doom/doom.exe"},
        {"folders never entered, hidden and system ones, and emulators' programs",
         {{"Games/Steam/steamapps/common/X/X.exe", 10},
          {"Games/$RECYCLE.BIN/Y/Y.exe", 10},
          {"Games/.cache/Z/Z.exe", 10},
          {"Games/_old/W/W.exe", 10},
          {"Games/Program Files (x86)/V/V.exe", 10},
          {"Games/Emulators/PCSX2/pcsx2-qt.exe", 10},
          {"Games/Emulators/RetroArch/retroarch.exe", 10}},
         ""},
        {"names as people write them: non-ASCII letters and underscores",
         {{"Games/Ōkami HD/okami.exe", 10}, {"Games/Hollow_Knight/hollow_knight.exe", 10}},
         "PC:Hollow Knight=Games/Hollow_Knight/hollow_knight.exe;PC:Ōkami HD=Games/Ōkami HD/okami.exe"},
        {"empty folders and folders without programs give nothing",
         {{"Games/Empty/"}, {"Games/Docs/manual.pdf", 10}, {"Games/Deep/a/b/c/"}},
         ""},
        {"a GOG install is taken from its info file, the folder's programs aside",
         {{"Games/Gog Quest/goggame-1431.info", 0}, {"Games/Gog Quest/bin/quest.exe", 10}, {"Games/Gog Quest/big.exe", 90}},
         "GOG:Gog Quest=Games/Gog Quest/bin/quest.exe"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The number gives each row a folder of its own, so no row sees the files of the one
        // before.
        Tree t("pc-games-" + std::to_string(n++));
        t.lay(c.files);
        // The folder is added with a trailing backslash, yet the paths found must have single
        // forward slashes.
        add_folder(t.settings.get(), (t.root + "/Games\\").c_str());
        t.run();
        EXPECT_EQ(t.found(), c.found);
        for (int i = 0; i < t.count; i++) {
            // A game from an info file has GOG's own id, so the rules below hold only for "PC"
            // records.
            if (strcmp(t.games[i].store, "PC") != 0) continue;
            char id[18];
            // The id depends on nothing but the program's path, so it stays the same from scan to
            // scan as long as the program does not move.
            path_id('x', t.games[i].program_path, id);
            EXPECT_STREQ(t.games[i].id, id);
            std::string dir = t.games[i].program_path;
            // The install folder is the one that directly holds the program: for Beta it is
            // Games/Beta/bin/x64, not Games/Beta.
            EXPECT_EQ(t.games[i].install_dir, dir.substr(0, dir.rfind('/')));
        }
    }
}

// Three games are left out for three different reasons: Owned lies in a Steam game's install
// folder, together with Extra below it; Gog Quest has the id of a known GOG game; and MyEmu.exe is
// the program of an emulator the user added. Only Free remains.
TEST(PcGames, StoreGamesAndUserEmulatorsAreNotFolderGames) {
    Tree t("pc-games-stores");
    t.lay({{"Games/Owned/Owned.exe", 10},
           {"Games/Owned/Extra/Extra.exe", 10},
           {"Games/Gog Quest/goggame-1431.info", 0},
           {"Games/Gog Quest/bin/quest.exe", 10},
           {"Games/My Emu/MyEmu.exe", 10},
           {"Games/Free/Free.exe", 10}});
    add_folder(t.settings.get(), (t.root + "/Games").c_str());
    Game steam = make_game("Steam", "70", "Owned");
    // Different capitals and a trailing slash make this a match only if the paths are compared
    // with same_path's folding, not character by character.
    COPY_FIELD(steam.install_dir, (t.root + "/GAMES/Owned/").c_str());
    t.stores = {steam, make_game("GOG", "1431", "Gog Quest")};
    EmulatorEntry* e = find_emulator_entry(t.settings.get(), "My Emu", true);
    COPY_FIELD(e->program, (t.root + "\\Games\\My Emu\\MyEmu.exe").c_str());
    // Rewrites the path in place, so settings hold it with forward slashes, the form in which
    // found programs are recorded.
    for (char* p = e->program; *p; p++)
        if (*p == '\\') *p = '/';
    e->added_by_user = true;
    t.run();
    EXPECT_EQ(t.found(), "PC:Free=Games/Free/Free.exe");
}

TEST(PcGames, SingleGames) {
    std::string root = scratch_folder("pc-single");
    // "MZ" is how Windows programs begin. The name must come from Great Game, since bin and Win64
    // are passed over on the way up.
    ASSERT_TRUE(write_test_file(root + "/Stuff/Great Game/bin/Win64/great.exe", "MZ"));
    ASSERT_TRUE(write_test_file(root + "/Tools/Tool_Box.exe", "MZ"));
    // The info file names quest.exe, which is not created here. The result must still be a GOG
    // record, with the chosen other.exe as its program.
    ASSERT_TRUE(write_test_file(root + "/Gog/goggame-1431.info", gog_info("1431", "Gog Quest", "quest.exe")));
    ASSERT_TRUE(write_test_file(root + "/Gog/other.exe", "MZ"));
    std::string win = root + "/Stuff/Great Game/bin/Win64/great.exe";
    for (char& ch : win)
        if (ch == '/') ch = '\\';
    // A single game is named after its folder, so Tool_Box.exe in Tools becomes "Tools". A program
    // that does not exist is refused, and so is a bare file name without a folder.
    const struct {
        std::string path;
        bool made;
        const char* name;
        const char* store;
    } cases[] = {
        {win, true, "Great Game", "PC"},  // backslashes, and bin/Win64 climbed over
        {root + "/Tools/Tool_Box.exe", true, "Tools", "PC"},
        {root + "/Gog/other.exe", true, "Gog Quest", "GOG"},  // the info file's record, the user's program
        {root + "/Tools/Gone.exe", false, nullptr, nullptr},
        {"game.exe", false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Game g;
        ASSERT_EQ(single_game(c.path.c_str(), &g), c.made);
        // Rows that must fail have no name, and the record is not looked at for them, as nothing
        // is known about its contents.
        if (!c.name) continue;
        EXPECT_STREQ(g.name, c.name);
        EXPECT_STREQ(g.store, c.store);
        std::string forward = c.path;
        for (char& ch : forward)
            if (ch == '\\') ch = '/';
        EXPECT_EQ(g.program_path, forward);
    }
}

// Alpha is reached twice, by the folder walk and as a single game, and must be listed once: found
// would show a second record as a second entry. The single game whose program is gone adds nothing
// and does not disturb the rest.
TEST(PcGames, ASingleGameInsideAUserFolderReplacesItsFolderGame) {
    Tree t("pc-games-single-wins");
    t.lay({{"Games/Alpha/Alpha.exe", 10}, {"Games/Beta/Beta.exe", 10}});
    add_folder(t.settings.get(), (t.root + "/Games").c_str());
    add_single_game(t.settings.get(), (t.root + "/Games/Alpha/Alpha.exe").c_str());
    add_single_game(t.settings.get(), (t.root + "/Elsewhere/Gone.exe").c_str());
    t.run();
    EXPECT_EQ(t.found(), "PC:Alpha=Games/Alpha/Alpha.exe;PC:Beta=Games/Beta/Beta.exe");
}

TEST(PcGames, WalkLimits) {
    Tree t("pc-games-limits");
    t.lay({{"Games/A/A.exe", 10}, {"Games/B/B.exe", 10}, {"Games/C/C.exe", 10}});
    add_folder(t.settings.get(), (t.root + "/Games").c_str());
    t.run(64, PC_WALK_FOLDERS_MAX - 2);  // room for the top folder and one game folder
    EXPECT_TRUE(t.too_big);
    // Only the number is checked, because which of A, B and C is reached first depends on the
    // order in which the system lists them.
    EXPECT_EQ(t.count, 1);

    // The same tree is scanned again with room for two of its three games. Running out of slots is
    // not the folder limit, so too_big must be false this time.
    t.run(2);  // a full list stops the walk
    EXPECT_FALSE(t.too_big);
    EXPECT_EQ(t.count, 2);

    // Eleven levels of folders that are part of a game: the program at the bottom is too deep.
    Tree deep("pc-games-deep");
    std::string path = "Games/Deep";
    for (int i = 0; i < 10; i++) path += "/bin";
    // The joined path is a temporary that lives until this whole statement ends, so the pointer in
    // File holds while lay runs. Keeping the list in a variable for later use would leave it
    // dangling. Near, only three levels down, shows that folders named bin are otherwise entered.
    deep.lay({{(path + "/Deep.exe").c_str(), 10}, {"Games/Near/bin/bin/Near.exe", 10}});
    add_folder(deep.settings.get(), (deep.root + "/Games").c_str());
    deep.run();
    EXPECT_EQ(deep.found(), "PC:Near=Games/Near/bin/bin/Near.exe");

    Tree missing("pc-games-missing");
    // A user folder that no longer exists gives an empty result and does not stop the run.
    add_folder(missing.settings.get(), (missing.root + "/Not there").c_str());
    missing.run();
    EXPECT_EQ(missing.count, 0);
}

// A user folder with more than 6,000 folders once stopped the walk of every user folder after it.
TEST(PcGames, AFolderTooBigStopsOnlyItsOwnWalk) {
    Tree t("pc-games-too-big");
    // One folder more than the limit is enough to stop the walk. It is an ASSERT because with
    // fewer folders the test would prove nothing.
    ASSERT_TRUE(make_many_folders(t.root + "/Huge", PC_WALK_FOLDERS_MAX + 1));
    t.lay({{"Next/Quest/Quest.exe", 10}});
    // The oversized folder must come first, since the point is that the walk of the next one still
    // takes place.
    add_folder(t.settings.get(), (t.root + "/Huge").c_str());
    add_folder(t.settings.get(), (t.root + "/Next").c_str());
    t.run();
    // The flag covers the whole run: it stays set although the walk of Next, which came later, was
    // complete.
    EXPECT_TRUE(t.too_big);
    EXPECT_EQ(t.found(), "PC:Quest=Next/Quest/Quest.exe");
}

#if !defined(_WIN32)
TEST(PcGames, FolderLinksAreNotFollowed) {
    Tree t("pc-games-links");
    t.lay({{"Games/Alpha/Alpha.exe", 10}, {"Games/Loop/"}});
    // The link leads back to a folder above itself. Following it would find Alpha again as
    // Games/Loop/back/Alpha and go round until a limit stopped it.
    ASSERT_EQ(symlink((t.root + "/Games").c_str(), (t.root + "/Games/Loop/back").c_str()), 0);
    add_folder(t.settings.get(), (t.root + "/Games").c_str());
    t.run();
    EXPECT_EQ(t.found(), "PC:Alpha=Games/Alpha/Alpha.exe");
}
#endif

}  // namespace
