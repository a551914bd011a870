// The folder walk: names, disc sets, playlists, walk limits, the summary, from small trees.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "emulation/rom_scan.h"
#include "platform/platform.h"
#include "rom_fixtures.h"
#include "support/test_support.h"

using namespace fixtures;

namespace {

// The row number doubles as the index of the emulator's slot in the detection. A name must be
// spelled as in the catalogue, because callers use the result as an index directly.
int row_of(const char* name) {
    for (int i = 0; i < CATALOGUE_COUNT; i++)
        if (strcmp(CATALOGUE[i].name, name) == 0) return i;
    return -1;
}

// Stand-in emulator programs: small files under the names the catalogue knows.
struct Scan {
    // One scratch tree with its own settings, detection and results. A test first adds emulators,
    // files and folders, then calls run, then reads count, counts and games; what is added after
    // run is seen by the next run.
    std::string root;
    std::unique_ptr<Settings> settings{new Settings()};
    std::unique_ptr<EmulatorDetection> detection{new EmulatorDetection()};
    // Room for 64 games, which is also the highest limit run may be given.
    std::vector<Game> games = std::vector<Game>(64);
    RomScanCounts counts = {};
    int count = 0;

    explicit Scan(const char* name) : root(scratch_folder(name)) {}
    // Puts the program on disk and enters its path as already detected. Both are done here because
    // the scan is handed this detection and does not search the emu folder unless a test lists it.
    void emulator(const char* catalogue_name, const char* relative) {
        std::string path = root + "/emu/" + relative;
        // A failed ASSERT leaves just this helper, not the test that called it, though the test is
        // still marked as failed.
        ASSERT_TRUE(write_test_file(path, "MZ stand-in"));
        COPY_FIELD(detection->slots[row_of(catalogue_name)], path.c_str());
    }
    void file(const std::string& relative, const std::string& bytes = "x") {
        ASSERT_TRUE(write_test_file(root + "/" + relative, bytes));
    }
    // Adds the folder to the settings for the scan to walk. Writing files alone does not make a
    // folder part of the scan.
    void folder(const std::string& relative) { add_folder(settings.get(), (root + "/" + relative).c_str()); }
    void run(int max = 64) {
        // Every record is cleared first, so nothing from an earlier run can pass for a result of
        // this one.
        games.assign(64, Game{});
        // The 0 means the list holds no games yet, so emulator games start at the first slot.
        count = scan_rom_folders(settings.get(), (root + "/data/discs").c_str(), detection.get(), games.data(), 0, max,
                                 &counts);
    }
    // Gives the first game with exactly this name, or null. The pointer leads into games, so
    // another run changes what it points at.
    const Game* named(const char* name) const {
        for (int i = 0; i < count; i++)
            if (strcmp(games[i].name, name) == 0) return &games[i];
        return nullptr;
    }
    // Each name is followed by a bar, so comparing the whole text checks the names, their order
    // and that there are no others.
    std::string names() const {
        std::string s;
        for (int i = 0; i < count; i++) s += std::string(games[i].name) + "|";
        return s;
    }
};

// With one_file set the disc part stays, as it tells this file from its siblings; without it the
// name stands for a whole set and the part goes. Other bracketed tags are cut either way. An
// article after a comma moves to the front even when a subtitle follows, but "There" is not taken
// for "The".
TEST(RomScan, CleaningNames) {
    const struct {
        const char* file;
        bool one_file;
        const char* name;
    } cases[] = {
        {"Legend of Zelda, The - Link's Awakening (USA).gbc", true, "The Legend of Zelda - Link's Awakening"},
        {"Simpsons, The (USA).nes", true, "The Simpsons"},
        {"Game (USA) (Disc 2).chd", true, "Game (Disc 2)"},
        {"Game (USA) (Disc 1).chd", false, "Game"},
        {"Game (Disc 2 of 3) [b].chd", true, "Game (Disc 2 of 3)"},
        {"Super Mario World (USA) [!].sfc", true, "Super Mario World"},
        {"Tetris [T+Fre].gb", true, "Tetris"},
        {"(USA).gba", true, "(USA)"},  // a cut at the very start keeps the text
        {".gba", true, ".gba"},
        {"Théâtre, The.md", true, "The Théâtre"},
        {"Weather, There (USA).gba", true, "Weather, There"},
    };
    for (const auto& c : cases) {
        char out[128];
        clean_rom_name(c.file, c.one_file, out);
        EXPECT_STREQ(out, c.name) << c.file;
    }
    // A long multi-byte name is cut at a character boundary.
    std::string long_name;
    // Each é is two bytes in UTF-8, so the name has 200 bytes and must be cut to fit 127 and the
    // ending zero. A cut at 127 would split a letter; an even length shows that whole letters were
    // kept.
    for (int i = 0; i < 100; i++) long_name += "é";
    char out[128];
    clean_rom_name((long_name + ".gba").c_str(), true, out);
    EXPECT_EQ(strlen(out) % 2, 0u);
    EXPECT_LE(strlen(out), 127u);
}

// Seventeen or so files must come out as seven games: Game, Lonely, Other, Late, Two, Zelda and
// Simpsons. Discs that belong together, by name or through a playlist, must not appear a second
// time on their own.
TEST(RomScan, DiscSetsPlaylistsAndOneFileGames) {
    Scan s("romscan-discs");
    s.emulator("DuckStation", "DuckStation/duckstation-qt-x64-ReleaseLTCG.exe");
    s.emulator("PCSX2", "PCSX2/pcsx2-qt.exe");
    s.emulator("mGBA", "mGBA/mgba.exe");
    s.emulator("Mesen", "Mesen/Mesen.exe");
    s.file("Games/PS1/Game (USA) (Disc 1).chd");
    s.file("Games/PS1/Game (USA) (Disc 2).chd");
    // A single disc without its siblings is not a set, so it keeps "(Disc 2)" in its name.
    s.file("Games/PS1/Lonely (USA) (Disc 2).chd");
    s.file("Games/PS1/Listed/Other (USA) (Disc 1).chd");
    s.file("Games/PS1/Listed/Other (USA) (Disc 2).chd");
    // The playlist starts with a byte order mark and has a comment line, Windows line ends and
    // spaces around one entry, none of which may end up in a disc's path.
    s.file("Games/PS1/Listed/Other (USA).m3u", "\xEF\xBB\xBF#EXTM3U\r\nOther (USA) (Disc 1).chd\r\n  Other (USA) (Disc 2).chd  \r\n");
    // Discs walked before the playlist (in a parent folder) that lists them.
    s.file("Games/PS1/Sub/Late (Disc 1).chd");
    s.file("Games/PS1/Sub/Late (Disc 2).chd");
    // One entry uses a forward slash and the other a backslash; both must lead to the discs in the
    // sub-folder.
    s.file("Games/PS1/Late.m3u", "Sub/Late (Disc 1).chd\nSub\\Late (Disc 2).chd\n");
    s.file("Games/PS2/Two (Disc 1).chd");
    s.file("Games/PS2/Two (Disc 2).chd");
    s.file("Games/GBC/Legend of Zelda, The - Link's Awakening (USA).gbc");
    s.file("Games/NES/Simpsons, The (USA).nes");
    s.folder("Games");
    s.run();

    EXPECT_EQ(s.count, 7) << s.names();
    const Game* game = s.named("Game");
    ASSERT_NE(game, nullptr) << s.names();
    EXPECT_STREQ(game->store, "PS1");
    EXPECT_STREQ(game->emulator_name, "DuckStation");
    // DuckStation plays disc lists: one is written in the discs folder, named without the disc part.
    std::string args = game->arguments;
    ASSERT_NE(args.find("\\discs\\ps1\\"), std::string::npos) << args;
    ASSERT_NE(args.find("\\Game (USA).m3u\""), std::string::npos) << args;
    // The list's path is cut out of the arguments: the 4 skips the two dashes, the space and the
    // opening quote, and the closing quote is dropped after it.
    std::string list_path = args.substr(args.find("-- \"") + 4);
    list_path.pop_back();
    for (char& c : list_path)
        if (c == '\\') c = '/';
    std::string disc1 = s.root + "/Games/PS1/Game (USA) (Disc 1).chd", disc2 = s.root + "/Games/PS1/Game (USA) (Disc 2).chd";
    // The list holds its discs with Windows slashes, so the expected paths are converted before
    // the comparison.
    for (std::string* d : {&disc1, &disc2})
        for (char& c : *d)
            if (c == '/') c = '\\';
    EXPECT_EQ(read_test_file(list_path), disc1 + "\n" + disc2 + "\n");
    // The game's own file is the first disc, not the list that was written for the emulator.
    EXPECT_NE(std::string(game->game_file).find("(Disc 1).chd"), std::string::npos);

    ASSERT_NE(s.named("Lonely (Disc 2)"), nullptr) << s.names();
    const Game* other = s.named("Other");
    ASSERT_NE(other, nullptr) << s.names();
    EXPECT_NE(std::string(other->arguments).find("Other (USA).m3u\""), std::string::npos) << other->arguments;
    EXPECT_NE(s.named("Late"), nullptr) << s.names();
    // A set is still one game when its emulator takes no lists; it is started with the first disc.
    const Game* two = s.named("Two");
    ASSERT_NE(two, nullptr) << s.names();
    EXPECT_NE(std::string(two->arguments).find("Two (Disc 1).chd\""), std::string::npos) << two->arguments;  // no lists for PCSX2
    EXPECT_NE(s.named("The Legend of Zelda - Link's Awakening"), nullptr) << s.names();
    EXPECT_NE(s.named("The Simpsons"), nullptr) << s.names();
    EXPECT_EQ(s.counts.emulator_games, 7);

    // The same scan again rewrites nothing and makes the same games.
    std::vector<Game> first(s.games.begin(), s.games.begin() + s.count);
    s.run();
    ASSERT_EQ(s.count, (int)first.size());
    // Whole records are compared byte by byte, so a change in any field shows, including ids and
    // arguments.
    for (int i = 0; i < s.count; i++) EXPECT_EQ(memcmp(&first[i], &s.games[i], sizeof(Game)), 0) << i;
}

// A playlist counts only if it leads to a disc that exists in the walked folders. Lists naming
// themselves or each other, a missing file, a network path, a file elsewhere or plain junk must
// neither add a game nor stop the scan.
TEST(RomScan, BadPlaylistsArePassedOver) {
    Scan s("romscan-playlists");
    s.emulator("DuckStation", "DuckStation/duckstation-qt.exe");
    s.file("PS1/A (Disc 1).chd");
    s.file("PS1/Self.m3u", "Self.m3u\n");
    s.file("PS1/Ping.m3u", "Pong.m3u\n");
    s.file("PS1/Pong.m3u", "Ping.m3u\n");
    s.file("PS1/Missing.m3u", "Nowhere (Disc 1).chd\n");
    s.file("PS1/Unc.m3u", "\\\\server\\share\\A (Disc 1).chd\n");
    s.file("PS1/Absolute.m3u", "C:/Windows/win.ini\n");
    // The length is given because the text starts with a zero byte, which would otherwise end the
    // string before it began.
    s.file("PS1/Junk.m3u", std::string("\x00\xff\xfe\x01\x02", 5) + zeros(3000));
    std::string many;
    // 10000 comment lines of 15 bytes put the one disc after 150000 bytes, so the list must be
    // read to its end to find it.
    for (int i = 0; i < 10000; i++) many += "# comment line\n";
    many += "A (Disc 1).chd\n";
    s.file("PS1/Many.m3u", many);
    s.folder("PS1");
    s.run();
    // Only the long playlist names a disc; the disc itself is then played through it.
    EXPECT_EQ(s.names(), "Many|");
}

// Roms itself is depth 0. Level8 lies eight folders down and is found; Level9 lies nine down and
// is not. Folders that start with a dot and the recycle bin are not entered.
TEST(RomScan, WalkLimitsAndFoldersListedTwice) {
    Scan s("romscan-limits");
    s.emulator("mGBA", "mGBA/mgba.exe");
    std::string deep = "Roms";
    for (int i = 0; i < 8; i++) deep += "/d";
    s.file(deep + "/Level8.gba");
    s.file(deep + "/d/Level9.gba");
    s.file("Roms/.hidden/Hidden.gba");
    s.file("Roms/$RECYCLE.BIN/Deleted.gba");
    s.file("Roms/Top.gba");
    s.folder("Roms");
    // Counted from here Level9 would be eight folders down and would be found, so its absence
    // shows that the depth is counted from the outer folder.
    s.folder("Roms/d");   // inside the first: not walked on its own
    // The different case and the slash at the end must not make this a second folder, or Top would
    // be listed twice.
    s.folder("ROMS/");    // the same folder again
    s.run();
    EXPECT_EQ(s.names(), "Level8|Top|");
}

// Three scans, each for a different reason why games are missing from the list: no emulator, a
// command line too long, and a full list.
TEST(RomScan, SummaryCountsGamesWithoutEmulatorsAndOverlongLines) {
    Scan s("romscan-summary");
    s.file("GBA/A.gba");
    s.file("GBA/B.gba");
    s.file("GBA/C.gba");
    s.folder("GBA");
    // No emulator was added, so the files are counted under their system but make no games.
    s.run();
    EXPECT_EQ(s.count, 0);
    char text[SUMMARY_WIDTH];
    folder_scan_summary(&s.counts, s.count, text, sizeof text);
    EXPECT_STREQ(text, "your folders: 0 game(s); 3 Game Boy Advance game(s) with no emulator found");

    // A path that fills the command line past 639 characters leaves the game out.
    Scan t("romscan-long");
    t.emulator("PCSX2", "pcsx2-qt.exe");
    // The options are changed in the user's settings, not in the catalogue, and take the place of
    // the emulator's usual ones.
    EmulatorEntry* entry = find_emulator_entry(t.settings.get(), "pcsx2", true);
    ASSERT_NE(entry, nullptr);
    // The loop stops after 47 pieces of 8 characters, which is 376. With the two quotes and the
    // 259 characters from "/PS2/" to ".chd" that makes 637 before the scratch folder's own path is
    // added, so the long name goes past 639, while Short has plenty of room.
    std::string options;
    while (options.size() < 370) options += "-option ";
    COPY_FIELD(entry->launch_options, (options + "\"{ImagePath}\"").c_str());
    t.file("PS2/" + std::string(250, 'n') + ".chd");
    t.file("PS2/Short.chd");
    t.folder("PS2");
    t.run();
    EXPECT_EQ(t.names(), "Short|");
    folder_scan_summary(&t.counts, t.count, text, sizeof text);
    EXPECT_STREQ(text, "your folders: 1 game(s), 1 of them for emulators; 1 game(s) left out: their emulator's launch options with their file's path too long");

    // A full list says so.
    Scan u("romscan-full");
    u.emulator("mGBA", "mgba.exe");
    for (const char* n : {"A", "B", "C"}) u.file(std::string("GBA/") + n + ".gba");
    u.folder("GBA");
    // The limit of 2 is below the three files, so the last one is dropped and the summary has to
    // say that the list is full.
    u.run(2);
    EXPECT_EQ(u.count, 2);
    folder_scan_summary(&u.counts, u.count, text, sizeof text);
    EXPECT_STREQ(text, "your folders: 2 game(s) (the first ones only: the list is full), 2 of them for emulators");
}

// The choice for one game beats the choice for its system, and a choice that can't be met falls
// back to the automatic one instead of leaving the game out.
TEST(RomScan, ChoicesPerGameThenPerSystemThenAutomatic) {
    Scan s("romscan-choices");
    s.emulator("mGBA", "mGBA/mgba.exe");
    s.emulator("RetroArch", "RetroArch/retroarch.exe");
    s.file("emu/RetroArch/cores/mgba_libretro.dll", "MZ");
    s.file("GBA/A.gba");
    s.file("GBA/B.gba");
    s.folder("GBA");
    set_system_choice(s.settings.get(), "gba", "RetroArch:gpsp");  // no such core: automatic
    char id[18];
    // The id is made from the file's full path, in the same way as the scan makes it; only then
    // does the choice stored under it reach B. The id is compared again below.
    path_id('r', (s.root + "/GBA/B.gba").c_str(), id);
    // The name is matched whatever its case, and since no core is given the first one present is
    // used, here mgba.
    set_game_choice(s.settings.get(), id, "retroarch");
    s.run();
    ASSERT_EQ(s.count, 2) << s.names();
    const Game* a = s.named("A");
    const Game* b = s.named("B");
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(a->emulator_name, "mGBA");
    EXPECT_STREQ(b->emulator_name, "RetroArch");
    EXPECT_STREQ(b->id, id);
    std::string core = s.root + "/emu/RetroArch/cores/mgba_libretro.dll";
    for (char& c : core)
        if (c == '/') c = '\\';
    EXPECT_EQ(std::string(b->arguments).find("-f -L \"" + core + "\" \""), 0u) << b->arguments;
}

// The detection is left empty, so the emulator can come only from the program lying inside the
// walked folder. It is put to use in that same scan and is not listed as a game itself.
TEST(RomScan, AnEmulatorMetInTheWalkPlaysWhatFollows) {
    Scan s("romscan-found");
    s.file("Roms/Emulators/mGBA/mgba.exe", "MZ");
    s.file("Roms/Game.gba");
    s.folder("Roms");
    s.run();
    ASSERT_EQ(s.count, 1);
    EXPECT_STREQ(s.games[0].emulator_name, "mGBA");
    EXPECT_NE(std::string(s.games[0].program_path).find("Emulators/mGBA/mgba.exe"), std::string::npos);
    // The install folder of an emulator game is the emulator's folder, not the one holding the
    // game file.
    EXPECT_NE(std::string(s.games[0].install_dir).find("Emulators/mGBA"), std::string::npos);
}

}  // namespace

namespace {

// Here the library's own entry point is called, which takes no detection from the caller. What it
// found is checked in three places: the games, the summary and the line in the log.
TEST(RomScan, TheLibrarysFolderScanWritesItsSummaryAndTheEmulatorsLine) {
    std::string root = scratch_folder("user-folders");
    std::string log_path = root + "/launcher.log";
    // The log has to be open before the scan, as the emulators line is written during it, and is
    // closed again before the file is read.
    ASSERT_TRUE(log_open(log_path.c_str()));
    ASSERT_TRUE(write_test_file(root + "/Games/Emulators/mGBA/mgba.exe", "MZ stand-in"));
    ASSERT_TRUE(write_test_file(root + "/Games/GBA/Metroid Fusion (USA).gba", "g"));
    ASSERT_TRUE(write_test_file(root + "/Games/N64/Other (USA).z64", "z"));
    std::unique_ptr<Settings> settings(new Settings());
    add_folder(settings.get(), (root + "/Games").c_str());
    std::vector<Game> games(8);
    char summary[SUMMARY_WIDTH];
    // The variable is set just around the scan and cleared right after, because the environment
    // belongs to the whole process and later tests would see it too.
    env_set("SOFA_FIXED_DRIVES", "-");
    int n = scan_user_folders(settings.get(), (root + "/discs").c_str(), nullptr, 0, games.data(), 8, summary,
                              sizeof summary);
    env_set("SOFA_FIXED_DRIVES", nullptr);
    log_close();
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(games[0].name, "Metroid Fusion");
    EXPECT_STREQ(games[0].store, "GBA");
    EXPECT_STREQ(summary, "your folders: 1 game(s), 1 of them for emulators; 1 Nintendo 64 game(s) with no emulator found");
    std::string log = read_test_file(log_path);
    EXPECT_NE(log.find("emulators: mGBA (" + root + "/Games/Emulators/mGBA/mgba.exe);"), std::string::npos) << log;
    // The scan leaves its detection behind for others to copy. Slot 0 is checked, so mGBA has to
    // be the catalogue's first row.
    std::unique_ptr<EmulatorDetection> copy(new EmulatorDetection());
    copy_emulator_detection(copy.get());
    EXPECT_EQ(std::string(copy->slots[0]), root + "/Games/Emulators/mGBA/mgba.exe");
}

}  // namespace

namespace {

// Alpha is a PC game found by the walk. Owned lies in the install folder of a game the store
// already lists, so it is not listed again: two games remain, and one of them is for an emulator.
TEST(RomScan, PcGamesComeFirstAndCountInTheSummary) {
    std::string root = scratch_folder("user-folders-pc");
    ASSERT_TRUE(write_test_file(root + "/Games/Emulators/mGBA/mgba.exe", "MZ stand-in"));
    ASSERT_TRUE(write_test_file(root + "/Games/GBA/Metroid Fusion (USA).gba", "g"));
    ASSERT_TRUE(write_test_file(root + "/Games/PC/Alpha/Alpha.exe", "MZ stand-in"));
    ASSERT_TRUE(write_test_file(root + "/Games/PC/Owned/Owned.exe", "MZ stand-in"));
    std::unique_ptr<Settings> settings(new Settings());
    add_folder(settings.get(), (root + "/Games").c_str());
    Game store = make_game("Steam", "9", "Owned");
    // The install folder is what links the store's game to the files on disk; without it Owned
    // would be a third game.
    COPY_FIELD(store.install_dir, (root + "/Games/PC/Owned").c_str());
    std::vector<Game> games(8);
    char summary[SUMMARY_WIDTH];
    env_set("SOFA_FIXED_DRIVES", "-");
    int n = scan_user_folders(settings.get(), (root + "/discs").c_str(), &store, 1, games.data(), 8, summary,
                              sizeof summary);
    env_set("SOFA_FIXED_DRIVES", nullptr);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(games[0].store, "PC");
    EXPECT_STREQ(games[0].name, "Alpha");
    EXPECT_STREQ(games[1].store, "GBA");
    EXPECT_STREQ(summary, "your folders: 2 game(s), 1 of them for emulators");
}

}  // namespace

namespace {

TEST(RomScan, AFolderTooBigToWalkWholeIsSaidInTheSummary) {
    std::string root = scratch_folder("user-folders-too-big");
    // One folder more than the walk may visit, so it must stop early. All of them are empty, which
    // leaves the note in the summary as the sole sign that something was not looked at.
    ASSERT_TRUE(make_many_folders(root + "/Huge", WALK_FOLDERS_MAX + 1));
    std::unique_ptr<Settings> settings(new Settings());
    add_folder(settings.get(), (root + "/Huge").c_str());
    std::vector<Game> games(4);
    char summary[SUMMARY_WIDTH];
    env_set("SOFA_FIXED_DRIVES", "-");
    scan_user_folders(settings.get(), (root + "/discs").c_str(), nullptr, 0, games.data(), 4, summary, sizeof summary);
    env_set("SOFA_FIXED_DRIVES", nullptr);
    EXPECT_STREQ(summary,
                 "your folders: 0 game(s) (a folder too big to look through whole: choose the folder your games are in)");
}

}  // namespace

namespace {

// The folder scan walks once for both rule sets; each set walking alone must find the same games in
// the same order: a tree where the two sets disagree on which folders to enter (PC game folders,
// "_" and never-entered folders, 64-bit sub-folders, an Unreal layout, a store's install, depths
// past 8, a folder listed twice and one inside another).
TEST(RomScan, OneWalkFindsWhatEachRuleSetFindsAlone) {
    std::string root = scratch_folder("one-walk");
    std::string big(5000, 'M');
    // The two sets have different limits: Eight is eight folders below Games and is found, Nine is
    // one deeper and is not, yet the program Ninth is found deeper still. The folders _Hidden and
    // Owned give no PC game, but the emulator rules do find the files inside them.
    const struct {
        const char* path;
        std::string bytes;
    } files[] = {
        {"Emu/mGBA/mgba.exe", "MZ stand-in"},
        {"Emu/DuckStation/duckstation-qt-x64-ReleaseLTCG.exe", "MZ stand-in"},
        {"Games/PC/Alpha/Alpha.exe", big},
        {"Games/PC/Alpha/Extras/Bonus (USA).gba", "g"},  // below a game folder: only the emulator rules go there
        {"Games/PC/Beta/game.exe", "MZ"},
        {"Games/PC/Beta/x64/game.exe", "MZ"},
        {"Games/PC/Beta/Data/PS1/Disc (USA) (Disc 1).cue", "FILE \"Disc (USA) (Disc 1).bin\" BINARY\n"},
        {"Games/PC/Gamma/bin/x64/Gamma.exe", big},
        {"Games/PC/Delta/Engine/Binaries/Win64/CrashReportClient.exe", "MZ"},
        {"Games/PC/Delta/Delta/Binaries/Win64/Delta-Win64-Shipping.exe", big},
        {"Games/PC/Owned/Owned.exe", "MZ"},
        {"Games/PC/Owned/Roms/Owned Bonus (USA).gba", "g"},
        {"Games/_Hidden/Under Score (USA).gba", "g"},
        {"Games/_Hidden/Tool/Tool.exe", "MZ"},
        {"Games/saves/Saved (USA).gba", "g"},
        {"Games/GBA/Metroid Fusion (USA).gba", "g"},
        {"Games/GBA/Zelda, The (USA).gba", "g"},
        {"Games/PS1/Game (USA) (Disc 1).chd", "c"},
        {"Games/PS1/Game (USA) (Disc 2).chd", "c"},
        {"Games/PS1/Other (USA).m3u", "Other (USA) (Disc 1).chd\nOther (USA) (Disc 2).chd\n"},
        {"Games/PS1/Other (USA) (Disc 1).chd", "c"},
        {"Games/PS1/Other (USA) (Disc 2).chd", "c"},
        {"Games/Deep/1/2/3/4/5/6/7/Eight (USA).gba", "g"},
        {"Games/Deep/1/2/3/4/5/6/7/8/Nine (USA).gba", "g"},
        {"Games/Deep/1/2/3/4/5/6/7/8/Ninth/Ninth.exe", "MZ"},
        {"More/Epsilon/Epsilon.exe", "MZ"},
        {"More/Epsilon/Epsilon (USA).gba", "g"},
    };
    for (const auto& f : files) ASSERT_TRUE(write_test_file(root + "/" + f.path, f.bytes)) << f.path;
    std::unique_ptr<Settings> settings(new Settings());
    // Four entries but two trees: the third lies inside the first, and the last is the first again
    // with another case and a slash.
    for (const char* folder : {"Games", "More", "Games/PC", "games/"}) add_folder(settings.get(), (root + "/" + folder).c_str());
    Game store = make_game("Steam", "9", "Owned");
    COPY_FIELD(store.install_dir, (root + "/Games/PC/Owned").c_str());
    std::unique_ptr<EmulatorDetection> detection(new EmulatorDetection());
    COPY_FIELD(detection->slots[row_of("mGBA")], (root + "/Emu/mGBA/mgba.exe").c_str());
    COPY_FIELD(detection->slots[row_of("DuckStation")], (root + "/Emu/DuckStation/duckstation-qt-x64-ReleaseLTCG.exe").c_str());
    std::string discs = root + "/data/discs";

    // The tree holds 17 games, 6 of them for PC, and those come first. So 64 cuts nothing, 12 and
    // 9 cut among the emulator games, and 5 and 1 are used up by PC games.
    for (int max : {64, 12, 9, 5, 1}) {
        std::vector<Game> apart(64), shared(64);
        FolderCandidates c;
        // The separate way comes first: the PC rules fill the front of the list, then the emulator
        // scan appends behind them.
        ASSERT_TRUE(candidates_start(&c, apart.data(), max, &store, 1, settings.get()));
        scan_pc_games(&c);
        // The count is read before the candidates are ended, because the next scan needs it as its
        // starting position.
        int pc_count = c.count;
        candidates_end(&c);
        RomScanCounts apart_counts;
        int apart_count = scan_rom_folders(settings.get(), discs.c_str(), detection.get(), apart.data(), pc_count, max,
                                           &apart_counts);

        // The same candidates are started afresh on the second list, with the same limit, store
        // game and settings, so that the way of walking is the one difference.
        ASSERT_TRUE(candidates_start(&c, shared.data(), max, &store, 1, settings.get()));
        RomScanCounts shared_counts;
        int shared_count = scan_all_folders(&c, discs.c_str(), detection.get(), max, &shared_counts);
        candidates_end(&c);

        // The names are compared as text before the bytes are, since a failure then shows which
        // game is missing or out of place.
        std::string a, b;
        for (int i = 0; i < apart_count; i++) a += std::string(apart[i].store) + ":" + apart[i].name + "|";
        for (int i = 0; i < shared_count; i++) b += std::string(shared[i].store) + ":" + shared[i].name + "|";
        EXPECT_EQ(b, a) << "max " << max;
        // The counts must agree before the loop below, which reads both lists by the same index.
        ASSERT_EQ(shared_count, apart_count) << "max " << max;
        for (int i = 0; i < shared_count; i++)
            EXPECT_EQ(memcmp(&shared[i], &apart[i], sizeof(Game)), 0) << "max " << max << ", game " << i;
        char sa[SUMMARY_WIDTH], sb[SUMMARY_WIDTH];
        folder_scan_summary(&apart_counts, apart_count, sa, sizeof sa);
        folder_scan_summary(&shared_counts, shared_count, sb, sizeof sb);
        // Only the largest limit leaves room for the whole tree, so the complete set of names is
        // checked there alone.
        if (max == 64) {
            EXPECT_STREQ(sb, sa);
            std::vector<std::string> found;
            for (int i = 0; i < shared_count; i++) found.push_back(std::string(shared[i].store) + ":" + shared[i].name);
            std::sort(found.begin(), found.end());
            std::string sorted;
            for (const std::string& f : found) sorted += f + "|";
            // Listing order is the file system's: the set, then, not the order.
            EXPECT_EQ(sorted, "GBA:Bonus|GBA:Eight|GBA:Epsilon|GBA:Metroid Fusion|GBA:Owned Bonus|GBA:Saved|"
                              "GBA:The Zelda|GBA:Under Score|PC:Alpha|PC:Beta|PC:Delta|PC:Epsilon|PC:Gamma|PC:Ninth|"
                              "PS1:Disc (Disc 1)|PS1:Game|PS1:Other|");
        }
    }
}

}  // namespace
