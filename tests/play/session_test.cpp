// A finished session: play time credited to the games Sofabay starts itself, then the library
// read again.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "core/app.h"
#include "platform/platform.h"
#include "play/session.h"
#include "state/marks.h"
#include "support/test_support.h"

// Checks how record_session turns the seconds of a finished session into whole minutes, both in
// app->play_times and in playtime.txt. Each test first puts a made-up game on the list, because
// the session names its game by store and id, and the way that game starts decides whether time is
// credited. The library has to be started and its first scan over before that, and the tests wait
// for scanning to end again before they look at the results.
class Sessions : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        env_set("SOFA_STEAM", (dir + "/no-steam").c_str());
        app.reset(new AppState());
        COPY_FIELD(app->paths.data_dir, dir.c_str());
        ASSERT_TRUE(frame_start_library(app.get()));
        wait_for_scan();
    }
    void TearDown() override {
        frame_stop_library(app.get());
        env_set("SOFA_STEAM", nullptr);
    }
    // Returns without a failure after 2,000 turns of 2 ms, so a scan that hangs costs about 4 s
    // and not the whole run.
    void wait_for_scan() {
        for (int i = 0; i < 2000 && app->scan.scanning; i++) {
            frame_poll_library(app.get());
            sleep_ms(2);
        }
    }
    void show(const Game& g) {
        app->library.games[app->library.count++] = g;
        app->library.store_count = app->library.count;
    }
    std::string dir;
    std::unique_ptr<AppState> app;
};

TEST_F(Sessions, SessionsAreRoundedToWholeMinutesForGamesSofabayStarts) {
    struct Case {
        int64_t seconds[2];
        int minutes;
    } cases[] = {{{29, 29}, 0}, {{30, 0}, 1}, {{89, 0}, 1}, {{90, 0}, 2}};
    int n = 0;
    for (const Case& c : cases) {
        std::string id = "x" + std::to_string(n++);
        Game g = make_game("GOG", id.c_str(), "Own Program");
        COPY_FIELD(g.program_path, "D:/Games/own.exe");
        show(g);
        // Each session is rounded by itself: 29 s and 29 s give 0 and 0 minutes, where their sum
        // of 58 s would give 1. A session of 0 s adds nothing.
        for (int64_t s : c.seconds) record_session(app.get(), &app->launch, "GOG", id.c_str(), s);
        wait_for_scan();
        int p = find_play_time(&app->play_times, id.c_str(), false);
        ASSERT_GE(p, 0);
        EXPECT_EQ(app->play_times.entries[p].minutes, c.minutes) << c.seconds[0] << "+" << c.seconds[1];
        EXPECT_GT(app->play_times.entries[p].last_played, 0);
    }
    std::string saved = read_test_file(dir + "/playtime.txt");
    EXPECT_NE(saved.find("x3 2 "), std::string::npos) << saved;
}

TEST_F(Sessions, AStoreLinkGameLeavesPlaytimeAlone) {
    Game g = make_game("Steam", "10", "Steam Game");
    COPY_FIELD(g.launch_url, "steam://rungameid/10");
    show(g);
    record_session(app.get(), &app->launch, "Steam", "10", 600);
    wait_for_scan();
    // With false the call only looks, so -1 means no entry was made; with true, as in the next
    // test, a missing entry is added.
    EXPECT_EQ(find_play_time(&app->play_times, "10", false), -1);
    EXPECT_FALSE(path_exists((dir + "/playtime.txt").c_str()));
}

TEST_F(Sessions, PlayTimeAtItsLimitStaysThere) {
    Game g = make_game("GOG", "x1", "Own Program");
    COPY_FIELD(g.program_path, "D:/Games/own.exe");
    show(g);
    int p = find_play_time(&app->play_times, "x1", true);
    ASSERT_GE(p, 0);
    app->play_times.entries[p].minutes = INT32_MAX;
    record_session(app.get(), &app->launch, "GOG", "x1", 600);
    wait_for_scan();
    EXPECT_EQ(app->play_times.entries[p].minutes, INT32_MAX);
    // The largest count of seconds tests the rounding too: adding half a minute to it before
    // dividing would overflow.
    record_session(app.get(), &app->launch, "GOG", "x1", INT64_MAX);
    wait_for_scan();
    EXPECT_EQ(app->play_times.entries[p].minutes, INT32_MAX);
}
