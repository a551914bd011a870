/*
 * Runs the launcher's library through start, background scan, poll and stop, in a scratch folder
 * with its own copy of a small Steam tree. Fake store, Epic and folder scanners are put in through
 * setters, so the tests decide what a scan finds. A second start() in one test reuses the data
 * folder and therefore the cache of the first, but gets a new AppState and a new log. Results are
 * read from AppState, the log text and the bytes of library.cache. Two merge tests fill the scan
 * lists by hand once the real scan has ended, which tries the merge without depending on a thread.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <string>

#include "core/app.h"
#include "core/log.h"
#include "library/cache.h"
#include "library/scan.h"
#include "platform/platform.h"
#include "state/marks.h"
#include "support/test_support.h"

namespace {

// Both texts must match the log word for word. Many tests check that they are absent, which would
// also pass after a change of wording; the tests that expect one of them to be present guard
// against that.
const char* const STORES_DIFFER = "the stores' games as read differ from the ones shown: the shelves made again";
const char* const FOLDERS_DIFFER = "the folders' games as read differ from the ones shown: the shelves made again";


// A store that Sofabay starts by its own program, with play time kept in playtime.txt.
int own_program_store(Game* list, int count, int max) {
    // A store scanner gets the number of games already in the list and returns the new total, not
    // the number it added. A full list therefore comes back with its count unchanged.
    if (count >= max) return count;
    Game g = make_game("GOG", "g1", "Gilded Gate");
    COPY_FIELD(g.program_path, "D:/GOG/gate.exe");
    list[count] = g;
    return count + 1;
}

// Atomic because the scanner runs on the scan's thread while the test reads and sets these on its
// own. They outlive a test, so the test that uses them resets both first.
std::atomic<int> g_entered{0};
std::atomic<bool> g_release{false};
int blocking_store(Game* list, int count, int max) {
    g_entered++;
    // The wait is bounded at 5000 turns of 2 ms, about ten seconds, so the scanner still ends if a
    // test fails before it sets g_release.
    for (int i = 0; i < 5000 && !g_release; i++) sleep_ms(2);
    return count;
}

int one_epic_game(Game* list, int count, int max) {
    if (count >= max) return count;
    list[count] = make_game("Epic", "Fennel", "Fennel Fields");
    return count + 1;
}

// Finding nothing means returning count as it came: a 0 would disown the games that earlier stores
// put in the list.
int no_games(Game* list, int count, int max) { return count; }

// Leaves room for exactly 100 folder games in a list of MAX_GAMES, which the test on room relies
// on. Change 2900 and the expected last game changes with it.
int many_store_games(Game* list, int count, int max) {
    for (int i = 0; i < 2900 && count < max; i++) {
        std::string id = std::to_string(100000 + i);
        list[count++] = make_game("GOG", id.c_str(), ("Store " + std::to_string(i)).c_str());
    }
    return count;
}

// Unlike a store scanner, this one fills its own list from place 0, returns its own number of
// games and writes its own part of the status text.
int many_folder_games(const Settings* settings, const char* discs, const Game* stores, int store_count, Game* out,
                      int max, char* summary, size_t width) {
    int n = 0;
    for (; n < 200 && n < max; n++) {
        char id[18];
        std::string program = "D:/f" + std::to_string(n) + ".exe";
        // The id is made from the program's path, so a repeated scan gives the same ids and can be
        // found equal to the cached list.
        path_id('x', program.c_str(), id);
        out[n] = make_game("PC", id, ("Folder " + std::to_string(n)).c_str());
        COPY_FIELD(out[n].program_path, program.c_str());
    }
    snprintf(summary, width, "your folders: %d game(s) in %d folder(s)", n, settings->folder_count);
    return n;
}

// One scratch folder per test, named after it. The order is SetUp, start(), wait(), then checks; a
// further start() ends the run before it by itself.
class Scan : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        data = dir + "/data";
        make_folders(data.c_str());
        steam = dir + "/Steam";
        // A copy, so that a test can add manifests without changing the fixture the others read.
        ASSERT_TRUE(copy_tree(fixture_path("steam_cache"), steam));
        env_set("SOFA_STEAM", steam.c_str());
    }
    void TearDown() override {
        // The scan is stopped before the scanners and SOFA_STEAM are reset, so that none is
        // running while they change. They are process-wide and would otherwise reach the next
        // test.
        stop();
        set_store_scanners(nullptr, 0);
        set_epic_scanner(nullptr);
        set_folder_scan(nullptr);
        env_set("SOFA_STEAM", nullptr);
    }
    // One start of the launcher's library, with a log of its own.
    void start() {
        stop();
        // Counted up before log_path() is used, so this start gets a new file and a check that a
        // line is absent speaks of this run alone.
        runs++;
        log_open(log_path().c_str());
        app.reset(new AppState());
        COPY_FIELD(app->paths.data_dir, data.c_str());
        // The cached list is put up first and the scan started after it, which lets tests look at
        // the cached state before any poll. A failed ASSERT here leaves start(), not the test that
        // called it.
        ASSERT_TRUE(frame_start_library(app.get()));
        start_scan(app.get());
    }
    void stop() {
        // Without a running library this does nothing, so start() and TearDown can both call it
        // freely. The library is stopped while AppState still exists, and the log is closed last
        // so that it can take lines written during the stop.
        if (!app) return;
        frame_stop_library(app.get());
        app.reset();
        log_close();
    }
    void wait() {
        // Plays the part of the frame loop. After 5000 turns of at least 1 ms the assertion below
        // fails instead of the test hanging. If a further scan was asked for, scanning stays true
        // until that one is done too.
        for (int i = 0; i < 5000 && app->scan.scanning; i++) {
            frame_poll_library(app.get());
            sleep_ms(1);
        }
        ASSERT_FALSE(app->scan.scanning);
    }
    // A merge as the frame sees it: places held before, the change shown after.
    void merge(bool stores, bool folders) {
        frame_hold_places(app.get());
        // The flags name the parts to take from store_scan and folder_scan; a part whose flag is
        // false keeps the games it already shows.
        merge_library(app.get(), stores, folders);
        frame_take_library(app.get());
    }
    std::string log_path() const { return dir + "/launcher-" + std::to_string(runs) + ".log"; }
    std::string log() const { return read_test_file(log_path()); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    std::string cache() const { return read_test_file(data + "/library.cache"); }
    // Reads a count from the cache header, low byte first: stores at byte 8, folders at byte 12.
    // For 2900 the bytes are 84 and 11, and 84 + 11 * 256 = 2900. A file shorter than the 24-byte
    // header gives -1, which no real count equals.
    int cached_count(size_t at) const {
        std::string b = cache();
        return b.size() < 24 ? -1 : (int)((unsigned char)b[at] | (unsigned char)b[at + 1] << 8);
    }

    std::string dir, data, steam;
    int runs = 0;
    std::unique_ptr<AppState> app;
};

}  // namespace

TEST_F(Scan, ASecondStartWithNothingChangedWritesNoCacheAndLogsNoDiffer) {
    // Static, because TearDown stops the scan after the test body's locals are gone; the table
    // must still be there if it is read until then.
    static const StoreScannerEntry table[] = {{"GOG", own_program_store}};
    set_store_scanners(table, 1);
    write_test_file(data + "/playtime.txt", "g1 300 1765000000\n");

    start();
    EXPECT_EQ(app->library.count, 0);  // nothing cached yet
    wait();
    // Two games from the Steam fixture and one from the table.
    EXPECT_EQ(app->library.count, 3);
    EXPECT_TRUE(logged("library.cache written: 3 store game(s), 0 folder game(s)"));
    EXPECT_TRUE(logged("; GOG: 1 game(s); your folders: none chosen (read in "));
    std::string first_cache = cache();

    start();
    // Shown at once from the cache, with play time, before any scan result.
    ASSERT_EQ(app->library.count, 3);
    EXPECT_GT(app->shelves.shelf_count, 0);
    EXPECT_STREQ(app->scan.status_text, "3 game(s) as last read, being read again");
    wait();
    EXPECT_FALSE(logged(STORES_DIFFER)) << log();
    EXPECT_FALSE(logged(FOLDERS_DIFFER));
    EXPECT_FALSE(logged("library.cache written"));
    // Compared byte for byte, so a rewrite that slipped past the log check would still show if it
    // changed anything.
    EXPECT_EQ(cache(), first_cache);
    // Steam's two games come first and the table's stores after them, hence place 2.
    const Game* gate = &app->library.games[2];
    EXPECT_STREQ(gate->id, "g1");
    EXPECT_EQ(gate->minutes_played, 300);
    EXPECT_NE(strstr(app->scan.status_text, "; GOG: 1 game(s); your folders: none chosen"), nullptr)
        << app->scan.status_text;
}

TEST_F(Scan, ANewSteamGameShowsTheCacheFirstThenTheShelvesAgain) {
    start();
    wait();
    ASSERT_EQ(app->library.count, 2);
    write_test_file(steam + "/steamapps/appmanifest_12.acf",
                    "\"AppState\"\n{\n\t\"appid\"\t\t\"12\"\n\t\"name\"\t\t\"Cedar Falls\"\n\t\"StateFlags\"\t\t\"4\"\n"
                    "\t\"installdir\"\t\t\"CedarFalls\"\n}\n");

    start();
    EXPECT_EQ(app->library.count, 2);  // the cached list, at once
    // No poll has run since start(), so a scan that is already finished still can't have changed
    // the list.
    EXPECT_FALSE(logged(STORES_DIFFER));
    wait();
    EXPECT_EQ(app->library.count, 3);
    EXPECT_TRUE(logged(STORES_DIFFER));
    EXPECT_TRUE(logged("library.cache written: 3 store game(s)"));
    EXPECT_EQ(cached_count(8), 3);
    bool on_a_shelf = false;
    const Shelf* all = nullptr;
    // The shelf is looked up by title because its position isn't fixed here. Its items are indexes
    // into library.games, not games.
    for (int i = 0; i < app->shelves.shelf_count; i++)
        if (strcmp(app->shelves.shelves[i].title, "All games") == 0) all = &app->shelves.shelves[i];
    ASSERT_NE(all, nullptr);
    for (int i = 0; i < all->item_count; i++)
        on_a_shelf = on_a_shelf || strcmp(app->library.games[all->items[i]].name, "Cedar Falls") == 0;
    EXPECT_TRUE(on_a_shelf);
}

TEST_F(Scan, ADamagedCacheIsIgnoredAndTheLauncherStillStarts) {
    // The text starts with the right four bytes and, at 31 bytes, is longer than the header, so
    // neither check alone would turn it away.
    write_test_file(data + "/library.cache", "SBC2 this is not a cache at all");
    start();
    EXPECT_EQ(app->library.count, 0);
    EXPECT_TRUE(logged("library.cache ignored"));
    wait();
    EXPECT_EQ(app->library.count, 2);
    EXPECT_EQ(cache().substr(0, 4), "SBC2");
    EXPECT_EQ(cached_count(8), 2);
}

TEST_F(Scan, AScanAskedForWhileOneRunsStartsExactlyOneMoreAndNeverBlocksTheMainThread) {
    static const StoreScannerEntry table[] = {{"Slow", blocking_store}};
    set_store_scanners(table, 1);
    g_entered = 0;
    g_release = false;
    start();
    ASSERT_TRUE(app->scan.scanning);
    // Waits until the scanner is really inside its work; only then do the requests below fall
    // within a running scan.
    for (int i = 0; i < 200 && g_entered == 0; i++) sleep_ms(2);
    ASSERT_EQ(g_entered, 1);
    // Three requests during one scan are folded into one: the scanner is entered twice in all, not
    // four times.
    for (int i = 0; i < 3; i++) start_scan(app.get());
    // The scanner is held: every poll returns at once with nothing taken.
    for (int i = 0; i < 20; i++) {
        frame_poll_library(app.get());
        EXPECT_TRUE(app->scan.scanning);
    }
    EXPECT_EQ(app->library.count, 0);
    // Stays true, so the follow-up scan passes the scanner without waiting.
    g_release = true;
    wait();
    EXPECT_EQ(g_entered, 2);
    EXPECT_EQ(app->scan.scans_started, 2);
    EXPECT_EQ(app->library.count, 2);
}

TEST_F(Scan, FolderGamesBeyondRoomAreCachedButNotShown) {
    // A folder that doesn't exist takes Steam's games out, so the counts below come from the fakes
    // alone.
    env_set("SOFA_STEAM", (dir + "/no-steam").c_str());
    static const StoreScannerEntry table[] = {{"GOG", many_store_games}};
    set_store_scanners(table, 1);
    set_folder_scan(many_folder_games);
    write_test_file(data + "/settings.txt", "folder=D:/Games\n");
    start();
    app->scan.report_new = true;
    app->scan.count_before = 0;
    wait();
    // 2900 store games and 200 folder games make 3100, but MAX_GAMES is 3000. The stores go in
    // first, so the last game shown is folder game 99, while folder_games keeps all 200.
    EXPECT_EQ(app->library.count, MAX_GAMES);
    EXPECT_EQ(app->library.store_count, 2900);
    EXPECT_EQ(app->library.folder_count, 200);
    EXPECT_STREQ(app->library.games[MAX_GAMES - 1].name, "Folder 99");
    EXPECT_STREQ(app->library.folder_games[199].name, "Folder 199");
    EXPECT_EQ(cached_count(8), 2900);
    EXPECT_EQ(cached_count(12), 200);
    // A 24-byte header and 3100 records of 4088 bytes, so 12672824 bytes. A change to the stored
    // record's size has to change this figure too.
    EXPECT_EQ(cache().size(), 24u + 3100u * 4088u);
    EXPECT_TRUE(logged(FOLDERS_DIFFER));
    EXPECT_TRUE(logged("  PC: Folder 39 (D:/f39.exe)"));
    EXPECT_FALSE(logged("  PC: Folder 40 "));  // forty lines at most
    // The figure is the 200 folder games found, not the 3000 games shown.
    EXPECT_STREQ(app->scan.pending_notice, "200 new games found.");
    EXPECT_STREQ(app->scan.status_text, "Steam isn't installed; Epic: 0 game(s); GOG: 2900 game(s); your folders: 200 game(s) in 1 folder(s)");

    start();
    EXPECT_EQ(app->library.count, MAX_GAMES);
    EXPECT_EQ(app->library.folder_count, 200);
    wait();
    // The scan must be compared with all 200 cached folder games. Against the 100 that are shown
    // it would differ at every start.
    EXPECT_FALSE(logged(FOLDERS_DIFFER));
    EXPECT_FALSE(logged("library.cache written"));
}

// The scan's lists are handed back after each take-over: a second scan in the same run must still
// see its stores and folders as the ones shown, and change nothing.
TEST_F(Scan, ASecondScanInTheSameRunWithNothingChangedChangesNothing) {
    static const StoreScannerEntry table[] = {{"GOG", own_program_store}};
    set_store_scanners(table, 1);
    set_folder_scan(many_folder_games);
    write_test_file(data + "/settings.txt", "folder=D:/Games\n");
    start();
    wait();
    ASSERT_EQ(app->library.count, 203);
    ASSERT_EQ(app->library.folder_count, 200);
    // Both later scans write to the same log, so what they add is found by cutting off the length
    // kept here.
    std::string first_log = log(), first_cache = cache();

    // Two rounds, because a list handed back wrongly after one scan may show only in the scan
    // after it.
    for (int round = 0; round < 2; round++) {
        start_scan(app.get());
        ASSERT_TRUE(app->scan.scanning);
        wait();
        EXPECT_EQ(app->library.count, 203);
        EXPECT_EQ(app->library.store_count, 3);
        EXPECT_EQ(app->library.folder_count, 200);
        EXPECT_STREQ(app->library.games[202].name, "Folder 199");
        EXPECT_STREQ(app->library.folder_games[0].program_path, "D:/f0.exe");
        std::string later = log().substr(first_log.size());
        EXPECT_EQ(later.find(STORES_DIFFER), std::string::npos) << later;
        EXPECT_EQ(later.find(FOLDERS_DIFFER), std::string::npos) << later;
        EXPECT_EQ(later.find("library.cache written"), std::string::npos) << later;
        EXPECT_NE(later.find("your folders: 200 game(s) in 1 folder(s) (read in "), std::string::npos) << later;
    }
    EXPECT_EQ(cache(), first_cache);
}

TEST_F(Scan, MergeCarriesPicturesOverAndKeepsTheFocus) {
    env_set("SOFA_STEAM", (dir + "/no-steam").c_str());
    start();
    wait();
    Library* lib = &app->library;
    // The scan has ended, so the test can write its result lists itself.
    lib->store_scan[0] = make_game("Steam", "10", "Amber Road");
    lib->store_scan[1] = make_game("Steam", "11", "Birch Hollow");
    COPY_FIELD(lib->store_scan[1].cover_path, "C:/steam/cover.jpg");
    // Shares its id with Amber Road, to show that a game is known by store and id together.
    lib->store_scan[2] = make_game("GOG", "10", "Same id, other store");
    lib->store_scan_count = 3;
    merge(true, false);
    ASSERT_EQ(lib->count, 3);
    COPY_FIELD(lib->games[0].cover_path, "C:/cache/fetched_cover.jpg");  // fetched from the web since
    COPY_FIELD(lib->games[0].logo_path, "C:/cache/fetched_logo.png");

    // Focus Amber Road on "All games".
    ShelfState* s = &app->shelves;
    for (int i = 0; i < s->shelf_count; i++)
        if (strcmp(s->shelves[i].title, "All games") == 0) s->current_shelf = i;
    s->shelves[s->current_shelf].focus = 0;
    ASSERT_STREQ(lib->games[s->shelves[s->current_shelf].items[0]].name, "Amber Road");

    // launch_game is an index into the list, so a merge that reorders the games has to move it.
    for (int i = 0; i < lib->count; i++)
        if (strcmp(lib->games[i].name, "Birch Hollow") == 0) app->launch.launch_game = i;

    // The next scan finds the games in another order, with a new one first and no pictures.
    lib->store_scan[0] = make_game("Steam", "9", "Aardvark");
    lib->store_scan[1] = make_game("GOG", "10", "Same id, other store");
    lib->store_scan[2] = make_game("Steam", "11", "Birch Hollow");
    lib->store_scan[3] = make_game("Steam", "10", "Amber Road");
    lib->store_scan_count = 4;
    merge(true, false);
    ASSERT_EQ(lib->count, 4);
    // Amber Road went from place 0 to 3 and Birch Hollow from 1 to 2. Pictures copied by place
    // instead of by game would land on the wrong ones.
    EXPECT_STREQ(lib->games[3].cover_path, "C:/cache/fetched_cover.jpg");
    EXPECT_STREQ(lib->games[3].logo_path, "C:/cache/fetched_logo.png");
    EXPECT_STREQ(lib->games[2].cover_path, "C:/steam/cover.jpg");
    EXPECT_STREQ(lib->games[1].cover_path, "");  // same id in another store is another game
    EXPECT_EQ(app->launch.launch_game, 2);  // the launch message follows its game
    int focus = shelf_focused_game(app.get());
    ASSERT_GE(focus, 0);
    EXPECT_STREQ(lib->games[focus].name, "Amber Road");
}

TEST_F(Scan, MergesOfEitherPartCarryThePicturesOfBothParts) {
    env_set("SOFA_STEAM", (dir + "/no-steam").c_str());
    start();
    wait();
    Library* lib = &app->library;
    // Three characters and the field's size less 4 make size - 1, the longest text that fits with
    // its end mark. A carry-over that cuts one character too many fails the comparisons below.
    const std::string long_cover = "C:/" + std::string(sizeof(Game::cover_path) - 4, 'c');  // the full width
    lib->store_scan[0] = make_game("Steam", "1", "Alder Pass");
    COPY_FIELD(lib->store_scan[0].cover_path, "C:/steam/alder.jpg");
    lib->store_scan_count = 1;
    merge(true, false);
    lib->folder_scan[0] = make_game("PC", "x1", "Folder One");
    lib->folder_scan_count = 1;
    merge(false, true);
    ASSERT_EQ(lib->count, 2);
    // Written straight into the shown list, as pictures found after a scan would be; the scan
    // lists know nothing of them.
    COPY_FIELD(lib->games[0].backdrop_path, "C:/cache/alder_hero.jpg");
    COPY_FIELD(lib->games[1].cover_path, long_cover.c_str());
    COPY_FIELD(lib->games[1].logo_path, "C:/cache/one_logo.png");

    // The folders read again: a new game first, the known one without its pictures.
    lib->folder_scan[0] = make_game("PC", "x2", "Folder Two");
    // The known folder game moves from the first to the second place of its part, and so from 1 to
    // 2 in the whole list.
    lib->folder_scan[1] = make_game("PC", "x1", "Folder One");
    lib->folder_scan_count = 2;
    merge(false, true);
    ASSERT_EQ(lib->count, 3);
    EXPECT_STREQ(lib->games[0].backdrop_path, "C:/cache/alder_hero.jpg");
    EXPECT_STREQ(lib->games[0].cover_path, "C:/steam/alder.jpg");
    EXPECT_STREQ(lib->games[1].cover_path, "");
    EXPECT_EQ(lib->games[2].cover_path, long_cover);
    EXPECT_STREQ(lib->games[2].logo_path, "C:/cache/one_logo.png");

    // Then the stores, read again without any picture: both parts keep theirs.
    lib->store_scan[0] = make_game("Steam", "1", "Alder Pass");
    lib->store_scan_count = 1;
    merge(true, false);
    ASSERT_EQ(lib->count, 3);
    EXPECT_STREQ(lib->games[0].backdrop_path, "C:/cache/alder_hero.jpg");
    EXPECT_STREQ(lib->games[0].cover_path, "C:/steam/alder.jpg");
    // A picture the game didn't have stays empty; it isn't borrowed from a neighbour.
    EXPECT_STREQ(lib->games[0].logo_path, "");
    EXPECT_STREQ(lib->games[1].name, "Folder Two");
    EXPECT_EQ(lib->games[2].cover_path, long_cover);
    EXPECT_STREQ(lib->games[2].logo_path, "C:/cache/one_logo.png");
}

TEST_F(Scan, AScanStoppedAtOnceEndsWithItsThreadAndLosesNothing) {
    // No wait() here: the stop may meet the scan at any point of its work.
    start();
    ASSERT_TRUE(app->scan.scanning);
    stop_scan(app.get());  // as the launcher does when it quits right after starting
    EXPECT_FALSE(app->scan.scanning);
    frame_poll_library(app.get());  // nothing half-taken is left to take
    EXPECT_FALSE(app->scan.scanning);
    stop();
    start();  // the next start reads the stores again
    wait();
    EXPECT_EQ(app->library.count, 2);
}

TEST_F(Scan, TheStoresSummaryNamesEpicEvenWithNoEpicGames) {
    env_set("SOFA_STEAM", (dir + "/no-steam").c_str());
    static const StoreScannerEntry table[] = {{"Xbox", no_games}, {"GOG", own_program_store}};
    set_store_scanners(table, 2);
    std::unique_ptr<Game[]> list(new Game[4]);
    char summary[STORES_TEXT_WIDTH];
    // Called directly, without a library or thread. Xbox found nothing and is left out of the
    // summary, while Epic is named even with 0 games.
    EXPECT_EQ(scan_stores(list.get(), 4, summary, sizeof summary), 1);
    EXPECT_STREQ(summary, "Steam isn't installed; Epic: 0 game(s); GOG: 1 game(s)");

    set_epic_scanner(one_epic_game);
    EXPECT_EQ(scan_stores(list.get(), 4, summary, sizeof summary), 2);
    EXPECT_STREQ(summary, "Steam isn't installed; Epic: 1 game(s); GOG: 1 game(s)");
    // Epic's games come before those of the table, in the same order as the summary names them.
    EXPECT_STREQ(list[0].store, "Epic");
    EXPECT_STREQ(list[1].store, "GOG");
}

TEST_F(Scan, AnEmptyLibraryFromTheCacheIsShownAndNotMadeAgain) {
    env_set("SOFA_STEAM", (dir + "/no-steam").c_str());
    start();
    wait();
    EXPECT_EQ(cached_count(8), 0);
    EXPECT_EQ(cached_count(12), 0);

    start();
    // A cache with no games still counts as a cache: the empty library is shown at once, and the
    // scan that again finds nothing leaves it alone.
    EXPECT_TRUE(app->scan.shown_once);
    EXPECT_STREQ(app->scan.status_text, "0 game(s) as last read, being read again");
    wait();
    EXPECT_FALSE(logged(STORES_DIFFER)) << log();
    EXPECT_FALSE(logged(FOLDERS_DIFFER));
    EXPECT_FALSE(logged("library.cache written"));
}
