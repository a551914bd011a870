// The art worker against a table of store answers: priorities, the back-off ladder in the log,
// small covers, renames during a lookup, another Steam app found by name, the full table.
#include <gtest/gtest.h>
#include <string.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/steam_store.h"
#include "core/log.h"
#include "library/game.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// A scripted reply of the store. The part is matched as plain text, so it needs an end mark where
// ids share a beginning: "appids=1&" fits app 1 but not app 11.
struct Answer {
    std::string part;  // the first answer whose part is in the address is given
    uint32_t status;
    std::string body;
};

// The test fills answers and gate, and the worker's fetches add to asked, all under the lock. One
// condition variable serves both directions, a new address and an opened gate, so each waiter
// tests its own condition on waking.
struct FakeStore {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Answer> answers;
    std::vector<std::string> asked;
    std::string gate;  // a request holding this part waits until the gate is cleared
};
FakeStore g_store;

bool fake_fetch(const char* url, const char* dest, uint32_t* status) {
    std::unique_lock<std::mutex> hold(g_store.lock);
    // Recorded before the wait at the gate, so wait_asked can return while this very request is
    // still held.
    g_store.asked.push_back(url);
    g_store.changed.notify_all();
    // The wait gives up the lock, so the test can read and change the table meanwhile. The answers
    // are searched afterwards: a held request gets what the table says once the gate opens.
    g_store.changed.wait(hold, [url] { return g_store.gate.empty() || !strstr(url, g_store.gate.c_str()); });
    for (const Answer& a : g_store.answers) {
        if (!strstr(url, a.part.c_str())) continue;
        *status = a.status;
        if (a.status != 200) return false;
        return write_test_file(dest, a.body);
    }
    *status = 404;
    // An address without an answer counts as missing, so a test lists just the replies it needs.
    return false;
}

// The genre tells a test whose details were kept, the tags in the description show whether markup
// is removed, and the screenshot addresses carry the app id: 620 gives 620_0.jpg and 620_1.jpg.
std::string details_json(const char* appid, const char* genre) {
    return std::string("{\"") + appid + "\":{\"success\":true,\"data\":{\"type\":\"game\",\"name\":\"x\",\"genres\":[{\"id\":\"1\","
           "\"description\":\"" + genre + "\"}],\"controller_support\":\"full\",\"short_description\":\"<b>Short</b>\","
           "\"screenshots\":[{\"id\":0,\"path_full\":\"https://shots.example/" + appid + "_0.jpg\"},{\"id\":1,"
           "\"path_full\":\"https://shots.example/" + appid + "_1.jpg\"}]}}}";
}

// Each test gets a scratch folder named after itself, an empty table and a worker reset to that
// folder's cache. The lookup runs on another thread, so a test waits for idle before it reads
// results or files.
class ArtWorker : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        log_open((dir + "/launcher.log").c_str());
        {
            std::lock_guard<std::mutex> hold(g_store.lock);
            g_store.answers.clear();
            g_store.asked.clear();
            g_store.gate.clear();
        }
        art_set_fetch_for_tests(fake_fetch);
        art_set_time_scale(0);
        ASSERT_TRUE(art_start((dir + "/cache").c_str()));
        art_reset_for_tests((dir + "/cache").c_str());
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT may leave its gate closed, and the worker would
        // then stay inside fake_fetch for the whole idle wait. The log closes last, after the
        // worker's final lines.
        open_gate();
        art_wait_idle_for_tests(20000);
        log_close();
    }
    void answer(const std::string& part, uint32_t status, const std::string& body) {
        std::lock_guard<std::mutex> hold(g_store.lock);
        g_store.answers.push_back({part, status, body});
    }
    void close_gate(const std::string& part) {
        std::lock_guard<std::mutex> hold(g_store.lock);
        g_store.gate = part;
    }
    void open_gate() {
        std::lock_guard<std::mutex> hold(g_store.lock);
        g_store.gate.clear();
        g_store.changed.notify_all();
    }
    // Searches the whole list, so it returns at once when the address went by earlier. After 20
    // seconds it gives up silently, and the test's later checks have to show the failure.
    void wait_asked(const std::string& part) {
        std::unique_lock<std::mutex> hold(g_store.lock);
        g_store.changed.wait_for(hold, std::chrono::seconds(20), [&] {
            for (auto& a : g_store.asked)
                if (a.find(part) != std::string::npos) return true;
            return false;
        });
    }
    std::vector<std::string> asked() {
        std::lock_guard<std::mutex> hold(g_store.lock);
        return g_store.asked;
    }
    std::string dir;
};

// Index of the first address holding the part, or -1. The list is in the order of asking, so
// comparing positions compares times.
int position(const std::vector<std::string>& list, const std::string& part) {
    for (size_t i = 0; i < list.size(); i++)
        if (list[i].find(part) != std::string::npos) return (int)i;
    return -1;
}

// The worker is held in one fetch while four games are queued with priorities 5, 4, 4 and 10, so
// all are in the table before it can choose. It must then serve C, A, B, D. With no answers set
// every address gives 404, and just the order counts.
TEST_F(ArtWorker, TheGameLookedAtLastIsServedFirst) {
    Game gate = make_game("Steam", "1", "Gate");
    close_gate("appids=1&");
    art_request(&gate, 100, false);
    wait_asked("appids=1&");
    Game a = make_game("Steam", "11", "A"), b = make_game("Steam", "12", "B"), c = make_game("Steam", "13", "C"),
         d = make_game("Steam", "14", "D");
    art_request(&a, 5, false);
    art_request(&a, 3, false);  // stays 5
    art_request(&b, 4, false);
    art_request(&d, 4, false);  // equal to B: the earlier in the table first
    art_request(&c, 10, false);
    open_gate();
    ASSERT_TRUE(art_wait_idle_for_tests(20000));
    auto list = asked();
    int pc = position(list, "appids=13&"), pa = position(list, "appids=11&"), pb = position(list, "appids=12&"),
        pd = position(list, "appids=14&");
    // A game never asked for has position -1, which breaks the rising chain, so together with pc
    // >= 0 this one condition also proves that all four were asked for.
    EXPECT_TRUE(pc >= 0 && pc < pa && pa < pb && pb < pd) << pc << " " << pa << " " << pb << " " << pd;
}

TEST_F(ArtWorker, ASteamGameGetsItsDetailsPicturesAndWantedShotsOnce) {
    answer("appids=620&", 200, details_json("620", "Puzzle"));
    std::string picture(3000, 'p');
    answer("library_hero.jpg", 200, picture);
    answer("library_600x900.jpg", 200, picture);
    answer("logo.png", 200, picture);
    answer("620_0.jpg", 200, picture);
    answer("620_1.jpg", 200, picture);
    Game g = make_game("Steam", "620", "Portal 2");
    art_request(&g, 1, true);
    ASSERT_TRUE(art_wait_idle_for_tests(20000));
    GameDetails d;
    art_details(&g, &d);
    EXPECT_EQ(d.state, ART_FOUND);
    EXPECT_STREQ(d.summary, "Short");
    EXPECT_EQ(d.shots_done, 2);
    EXPECT_EQ(d.shots_available, 2);
    EXPECT_NE(std::string(d.cover_file).find("/steam/620/library_600x900.jpg"), std::string::npos);
    EXPECT_NE(std::string(d.logo_file).find("/steam/620/logo.png"), std::string::npos);
    EXPECT_NE(std::string(d.shot_files[1]).find("/steam/620/shot1.jpg"), std::string::npos);
    char genres[96], pad[16];
    int32_t meta;
    EXPECT_TRUE(art_facts(&g, genres, pad, &meta));
    EXPECT_STREQ(genres, "Puzzle");
    EXPECT_EQ(art_found_total(), 1);
    ArtPictures pics;
    art_pictures(&g, &pics);
    EXPECT_EQ(pics.state, ART_FOUND);
    EXPECT_STREQ(pics.cover_file, d.cover_file);
    EXPECT_STREQ(pics.backdrop_file, d.backdrop_file);
    EXPECT_STREQ(pics.shot_files[1], d.shot_files[1]);
    uint32_t changes = art_changes();
    EXPECT_GE(changes, 6u) << "the details, three pictures and two screenshots each count";
    size_t first_run = asked().size();
    // One details request, three pictures and two screenshots make six, so nothing was asked for
    // twice. The reset below does not clear this list, which lets the second round be compared
    // with the same number.
    EXPECT_EQ(first_run, 6u);

    // The next start finds everything on disk and asks nothing.
    art_reset_for_tests((dir + "/cache").c_str());
    art_request(&g, 1, true);
    ASSERT_TRUE(art_wait_idle_for_tests(20000));
    art_details(&g, &d);
    EXPECT_EQ(d.state, ART_FOUND);
    EXPECT_EQ(d.shots_done, 2);
    EXPECT_EQ(asked().size(), first_run);
}

TEST_F(ArtWorker, RefusalsClimbTheBackOffLadderAndASuccessStartsItAgain) {
    art_set_time_scale(0.0005);  // five minutes become 150 ms
    int64_t step = 0;
    // From 0 the step starts at five minutes and doubles up to 40, then stays at 60 instead of
    // going to 80. Steps are in milliseconds, so five minutes are 300000.
    const int64_t minutes[] = {5, 10, 20, 40, 60, 60};
    for (int64_t m : minutes) {
        step = art_next_pause_step(step);
        EXPECT_EQ(step, m * 60000);
    }
    for (uint32_t s : {0u, 403u, 429u, 500u, 503u}) EXPECT_TRUE(art_status_refused(s)) << s;
    for (uint32_t s : {404u, 200u, 400u}) EXPECT_FALSE(art_status_refused(s)) << s;

    answer("appids=70&", 429, "");
    Game g = make_game("Steam", "70", "Refused");
    art_request(&g, 1, false);
    wait_asked("appids=70&");
    auto refused = [&] {
        int k = 0;
        for (auto& a : asked()) k += a.find("appids=70&") != std::string::npos;
        return k;
    };
    // The first pauses last 150, 300, 600 and 1200 ms here. The fourth request is recorded and
    // answered 429 under one lock, so its refusal is certain once it shows, and the 1200 ms leave
    // time to change the answers.
    for (int waited = 0; refused() < 4 && waited < 20000; waited += 5) sleep_ms(5);
    {
        std::lock_guard<std::mutex> hold(g_store.lock);
        // The old entry has to go, because the first match wins and a 200 added behind the 429
        // would never be reached.
        g_store.answers.clear();
        g_store.answers.push_back({"appids=70&", 200, details_json("70", "Action")});
        // Refuses the backdrop after the details succeeded. The next pause is then a first one
        // again, five minutes, and the game must still settle without a backdrop although this
        // address keeps failing.
        g_store.answers.push_back({"library_hero", 500, ""});
    }
    ASSERT_TRUE(art_wait_idle_for_tests(30000));
    log_close();
    std::string log = read_test_file(dir + "/launcher.log");
    std::vector<std::string> pauses;
    // The phrase is 25 characters long, so the number begins at at + 25 and runs to the next
    // space: "pause for 10 " yields "10". Stepping at by one leaves the match just found behind.
    for (size_t at = 0; (at = log.find("store requests pause for ", at)) != std::string::npos; at++)
        pauses.push_back(log.substr(at + 25, log.find(' ', at + 25) - at - 25));
    ASSERT_GE(pauses.size(), 5u) << log;
    EXPECT_EQ(pauses[0], "5");
    EXPECT_EQ(pauses[1], "10");
    EXPECT_EQ(pauses[2], "20");
    EXPECT_EQ(pauses[3], "40");
    EXPECT_EQ(pauses[4], "5") << "the success in between starts the ladder again";
    GameDetails d;
    art_details(&g, &d);
    EXPECT_EQ(d.state, ART_FOUND);
    EXPECT_STREQ(d.backdrop_file, "");
}

// The download succeeds with 200, so only the size speaks against the file. The game still counts
// as found because its details are there, but the cover's path stays empty.
TEST_F(ArtWorker, ACoverOfTwelveHundredBytesIsDeleted) {
    answer("appids=5&", 200, details_json("5", "Action"));
    answer("library_600x900.jpg", 200, std::string(1200, 'c'));
    Game g = make_game("Steam", "5", "Tiny Cover");
    art_request(&g, 1, false);
    ASSERT_TRUE(art_wait_idle_for_tests(20000));
    GameDetails d;
    art_details(&g, &d);
    EXPECT_EQ(d.state, ART_FOUND);
    EXPECT_STREQ(d.cover_file, "");
    EXPECT_FALSE(path_exists((dir + "/cache/steam/5/library_600x900.jpg").c_str()));
}

// The usual address gives 404, so the worker asks for the app's assets and puts the named file
// into the format: b7e1/library_hero.jpg gives steam/apps/9/b7e1/library_hero.jpg?t=1700000000.
// The picture is stored under the usual name all the same.
TEST_F(ArtWorker, ABackdropMissingAtTheUsualAddressIsFetchedFromTheAssetName) {
    answer("appids=9&", 200, details_json("9", "Action"));
    // The store's format carries a version query after the file name.
    answer("GetItems", 200,
           R"({"response":{"store_items":[{"item_type":0,"id":9,"assets":{"asset_url_format":)"
           R"("steam/apps/9/${FILENAME}?t=1700000000","library_capsule":"library_600x900.jpg",)"
           R"("library_hero":"b7e1/library_hero.jpg"}}]}})");
    answer("/apps/9/b7e1/library_hero.jpg?t=1700000000", 200, std::string(5000, 'h'));
    Game g = make_game("Steam", "9", "Moved Hero");
    art_request(&g, 1, false);
    ASSERT_TRUE(art_wait_idle_for_tests(20000));
    GameDetails d;
    art_details(&g, &d);
    EXPECT_NE(std::string(d.backdrop_file).find("/steam/9/library_hero.jpg"), std::string::npos);
    EXPECT_EQ(read_test_file(dir + "/cache/steam/9/library_hero.jpg"), std::string(5000, 'h'));
    EXPECT_TRUE(path_exists((dir + "/cache/steam/9.assets.json").c_str()));
    // The logo has no asset query: its 404 is final.
    EXPECT_EQ(position(asked(), "GetItems"), position(asked(), "library_hero.jpg") + 1);
    EXPECT_STREQ(d.logo_file, "");
}

const char* const SEARCH_OLD = R"({"total":1,"items":[{"type":"app","name":"Old Name","id":111,"price":{"final":999}}]})";
const char* const SEARCH_NEW = R"({"total":1,"items":[{"type":"app","name":"New Name","id":222,"tiny_image":"x"}]})";
const char* const SEARCH_OLD_GAME = R"({"total":1,"items":[{"type":"app","name":"Old Game","id":999}]})";

// The old name's search is held while the game is renamed, so its reply, app 111, arrives too late
// and has to be dropped. Details for 111 are in the table on purpose: following the stale reply
// would give the genre "Old".
TEST_F(ArtWorker, ARenameDuringTheLookupDropsItAndLooksUpTheNewName) {
    answer("term=Old%20Name", 200, SEARCH_OLD);
    answer("term=New%20Name", 200, SEARCH_NEW);
    answer("appids=111&", 200, details_json("111", "Old"));
    answer("appids=222&", 200, details_json("222", "New"));
    Game g = make_game("Epic", "abc", "Old Name");
    close_gate("term=Old%20Name");
    art_request(&g, 1, false);
    wait_asked("term=Old%20Name");
    art_rename(&g, "New Name", true);
    open_gate();
    ASSERT_TRUE(art_wait_idle_for_tests(20000));
    GameDetails d;
    art_details(&g, &d);
    EXPECT_EQ(d.state, ART_FOUND);
    EXPECT_STREQ(d.genres, "New");
    std::string folder = dir + "/cache/pc/abc/";
    EXPECT_EQ(read_test_file(folder + "looked.txt"), "New Name\n");
    EXPECT_EQ(read_test_file(folder + "store.txt"), "222");
}

// The cache starts out as app 111 left it, while the search now gives 222. Pictures of two apps
// must not mix in one folder, so the backdrop is replaced, and the old screenshot goes although
// this request asks for no shots.
TEST_F(ArtWorker, AnotherAppFoundByNameTakesTheOldAppsPicturesAway) {
    std::string folder = dir + "/cache/pc/game1/";
    ASSERT_TRUE(write_test_file(folder + "store.txt", "111"));
    ASSERT_TRUE(write_test_file(folder + "looked.txt", "New Name\n"));
    ASSERT_TRUE(write_test_file(folder + "library_hero.jpg", std::string(4000, 'o')));
    ASSERT_TRUE(write_test_file(folder + "shot0.jpg", std::string(4000, 'o')));
    answer("term=New%20Name", 200, SEARCH_NEW);
    answer("appids=222&", 200, details_json("222", "New"));
    answer("/apps/222/library_hero.jpg", 200, std::string(5000, 'n'));
    Game g = make_game("Heroic", "game1", "New Name");
    art_request(&g, 1, false);
    ASSERT_TRUE(art_wait_idle_for_tests(20000));
    EXPECT_EQ(read_test_file(folder + "store.txt"), "222");
    EXPECT_EQ(read_test_file(folder + "library_hero.jpg"), std::string(5000, 'n'));
    EXPECT_FALSE(path_exists((folder + "shot0.jpg").c_str()));
}

TEST_F(ArtWorker, UnsafeIdsStayInsideTheCacheAndTheTableHoldsThreeThousand) {
    answer("term=", 200, R"({"items":[]})");
    // Used as it stands, this id would turn cache/pc/../../escape into a path beside the cache.
    // The slashes become underscores and the dots stay, which gives the single folder name
    // .._.._escape.
    Game evil = make_game("Other", "../../escape", "Evil");
    art_request(&evil, 1, false);
    ASSERT_TRUE(art_wait_idle_for_tests(20000));
    EXPECT_FALSE(path_exists((dir + "/escape").c_str()));
    EXPECT_TRUE(path_exists((dir + "/cache/pc/.._.._escape/looked.txt").c_str()));

    // Takes the game above out of the table, so exactly ART_MAX_ITEMS places are free for the
    // loop.
    art_reset_for_tests((dir + "/cache").c_str());
    // A system with no art collection: each lookup settles at once, so the table fills quickly.
    Game g = make_game("Switch", "", "");
    COPY_FIELD(g.game_file, "/roms/x.nsp");
    // Runs once more than the table has places. The game numbered ART_MAX_ITEMS - 1 gets the last
    // one and settles as not found; the next gets none and stays at ART_NONE.
    for (int i = 0; i <= ART_MAX_ITEMS; i++) {
        snprintf(g.id, sizeof g.id, "r%d", i);
        art_request(&g, 0, false);
    }
    ASSERT_TRUE(art_wait_idle_for_tests(60000));
    GameDetails d;
    snprintf(g.id, sizeof g.id, "r%d", ART_MAX_ITEMS - 1);
    art_details(&g, &d);
    EXPECT_EQ(d.state, ART_NOT_FOUND);
    snprintf(g.id, sizeof g.id, "r%d", ART_MAX_ITEMS);
    art_details(&g, &d);
    EXPECT_EQ(d.state, ART_NONE);
}

// ---- GOG and the Microsoft Store ----------------------------------------------------------------

const char* const GOG_WITCHER = R"({"description":"<p>Monsters.</p>","overview":"Hunt.",
  "_links":{"backgroundImage":{"href":"https://images.gog-statics.com/bg.jpg"},
            "boxArtImage":{"href":"https://images.gog-statics.com/box.jpg"},
            "logo":{"href":"https://images.gog-statics.com/logo.png"}},
  "_embedded":{"product":{"globalReleaseDate":"2015-05-18T22:00:00+03:00"},"tags":[{"name":"RPG"}],
    "publisher":{"name":"CDPR"},
    "screenshots":[{"_links":{"self":{"href":"https://images.gog-statics.com/s0_{formatter}.jpg"}}}]}})";

// Five requests are enough: the product record, three pictures and one screenshot, whose
// {formatter} is filled in as ggvgl. The summary comes from the overview rather than the
// description.
TEST_F(ArtWorker, AGogGameGetsItsOwnStoresDetailsAndPicturesOnce) {
    std::string picture(3000, 'p');
    answer("api.gog.com/v2/games/1207664643?locale=en-US", 200, GOG_WITCHER);
    answer("bg.jpg", 200, picture);
    answer("box.jpg", 200, picture);
    answer("logo.png", 200, picture);
    answer("s0_ggvgl.jpg", 200, picture);
    Game g = make_game("GOG", "1207664643", "The Witcher 3");
    art_request(&g, 1, true);
    ASSERT_TRUE(art_wait_idle_for_tests(20000));
    GameDetails d;
    art_details(&g, &d);
    EXPECT_EQ(d.state, ART_FOUND);
    EXPECT_STREQ(d.genres, "RPG");
    EXPECT_STREQ(d.release_date, "May 18, 2015");
    EXPECT_STREQ(d.summary, "Hunt.");
    EXPECT_EQ(d.shots_done, 1);
    std::string folder = dir + "/cache/gog/1207664643/";
    EXPECT_EQ(std::string(d.cover_file), folder + "library_600x900.jpg");
    EXPECT_EQ(std::string(d.backdrop_file), folder + "library_hero.jpg");
    EXPECT_EQ(std::string(d.logo_file), folder + "logo.png");
    EXPECT_TRUE(path_exists((dir + "/cache/gog/1207664643.json").c_str()));
    EXPECT_EQ(position(asked(), "storesearch"), -1);
    size_t first_run = asked().size();
    EXPECT_EQ(first_run, 5u);

    art_reset_for_tests((dir + "/cache").c_str());
    art_request(&g, 1, true);
    ASSERT_TRUE(art_wait_idle_for_tests(20000));
    art_details(&g, &d);
    EXPECT_EQ(d.state, ART_FOUND);
    EXPECT_EQ(asked().size(), first_run);
}

// Four replies that do not describe the game must all lead to the Steam search and app 999. A 404
// leaves 77.json.none and is not asked again; the three unusable replies with status 200 leave
// nothing, so the next start asks again.
TEST_F(ArtWorker, AGogAnswerThatIsNotTheGameFallsBackToTheSteamNameSearch) {
    struct Case {
        uint32_t status;
        const char* body;
        bool none_marker;  // a 404 is remembered; the answer file never stays
    } cases[] = {
        {404, "", true},
        {200, "<html>busy</html>", false},
        {200, "{\"error\":\"not_found\"}", false},
        {200, "", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A cache of its own for each case, cache0 to cache3, so that a marker or Steam answer
        // left by one case cannot settle the next.
        art_reset_for_tests((dir + "/cache" + std::to_string(n)).c_str());
        {
            std::lock_guard<std::mutex> hold(g_store.lock);
            g_store.answers.clear();
            g_store.asked.clear();
        }
        answer("/v2/games/77", c.status, c.body);
        answer("term=Old%20Game", 200, SEARCH_OLD_GAME);
        answer("appids=999&", 200, details_json("999", "Retro"));
        Game g = make_game("GOG", "77", "Old Game");
        art_request(&g, 1, false);
        ASSERT_TRUE(art_wait_idle_for_tests(20000));
        GameDetails d;
        art_details(&g, &d);
        EXPECT_EQ(d.state, ART_FOUND);
        EXPECT_STREQ(d.genres, "Retro");
        std::string cache = dir + "/cache" + std::to_string(n);
        EXPECT_EQ(path_exists((cache + "/gog/77.json.none").c_str()), c.none_marker);
        EXPECT_FALSE(path_exists((cache + "/gog/77.json").c_str()));
        EXPECT_GE(position(asked(), "term=Old%20Game"), 0);

        // Next start: a remembered 404 asks GOG nothing; the Steam answers are cached too.
        art_reset_for_tests(cache.c_str());
        size_t before = asked().size();
        art_request(&g, 1, false);
        ASSERT_TRUE(art_wait_idle_for_tests(20000));
        art_details(&g, &d);
        EXPECT_EQ(d.state, ART_FOUND);
        auto list = asked();
        bool asked_gog = false;
        for (size_t i = before; i < list.size(); i++) asked_gog |= list[i].find("/v2/games/77") != std::string::npos;
        EXPECT_EQ(asked_gog, !c.none_marker);
        n++;
    }
}

const char* const MS_PINE = R"({"Path":"/v9.0/products/9PINEPEAK001","Payload":{"ProductId":"9PINEPEAK001",
  "DeveloperName":"Pine Studio","Categories":["Platformer"],"ReleaseDateUtc":"2021-11-30T00:00:00.0000000Z",
  "Description":"Climb.","Images":[{"ImageType":"BoxArt","Url":"https://store-images.s-microsoft.com/box"},
  {"ImageType":"SuperHeroArt","Url":"https://store-images.s-microsoft.com/hero"}]}})";

// A product id goes into the product address, while a package family name is not sent anywhere and
// the title is searched for on Steam instead. The game found in its own store must cause no such
// search.
TEST_F(ArtWorker, AnXboxGameIsAskedOfTheMicrosoftStoreUnlessItHasOnlyAFamilyName) {
    std::string picture(3000, 'p');
    answer("storeedgefd.dsx.mp.microsoft.com/v9.0/products/9PINEPEAK001?market=US&locale=en-us&deviceFamily=Windows.Desktop",
           200, MS_PINE);
    // The picture addresses in the record carry no size; the worker adds 900 by 900 for the box
    // and a width of 1920 for the hero.
    answer("/box?w=900&h=900", 200, picture);
    answer("/hero?w=1920", 200, picture);
    answer("term=Family%20Only", 200, R"({"items":[]})");
    Game pine = make_game("Xbox", "9PINEPEAK001", "Pine Peak");
    Game family = make_game("Xbox", "Contoso.FamilyOnly_8wekyb3d8bbwe", "Family Only");
    art_request(&pine, 2, false);
    art_request(&family, 1, false);
    ASSERT_TRUE(art_wait_idle_for_tests(20000));
    GameDetails d;
    art_details(&pine, &d);
    EXPECT_EQ(d.state, ART_FOUND);
    EXPECT_STREQ(d.developers, "Pine Studio");
    EXPECT_STREQ(d.release_date, "Nov 30, 2021");
    EXPECT_EQ(std::string(d.cover_file), dir + "/cache/xbox/9PINEPEAK001/library_600x900.jpg");
    EXPECT_EQ(std::string(d.backdrop_file), dir + "/cache/xbox/9PINEPEAK001/library_hero.jpg");
    art_details(&family, &d);
    EXPECT_EQ(d.state, ART_NOT_FOUND);
    auto list = asked();
    EXPECT_EQ(position(list, "Contoso"), -1);
    EXPECT_GE(position(list, "term=Family%20Only"), 0);
    EXPECT_EQ(position(list, "term=Pine"), -1);
}

}  // namespace
