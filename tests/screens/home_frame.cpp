// The home screen through update_frame, as the loop calls it: navigation, the Shelves screen,
// the double Escape, the pointer's regions, starting a game, and rest. A renderer without
// OpenGL stands in for the window.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/app.h"
#include "draw/renderer.h"
#include "input/input.h"
#include "platform/platform.h"
#include "screens/home.h"
#include "screens/notices.h"
#include "screens/shelves.h"
#include "state/marks.h"
#include "support/test_support.h"
#include "screen_rig.h"

struct HomeFixture : ScreenFixture {
    std::string marks_dir;

    void make(int games, int played) {
        start(false);
        for (int i = 0; i < games; i++) {
            Game* g = &app->library.games[i];
            snprintf(g->name, sizeof g->name, "Game %03d", i);
            COPY_FIELD(g->store, "Steam");
            snprintf(g->id, sizeof g->id, "%d", 1000 + i);
            snprintf(g->launch_url, sizeof g->launch_url, "steam://rungameid/%d", 1000 + i);
            if (i < played) g->last_played = 1700000000 + i;
        }
        app->library.count = games;
        marks_dir = test_folder();
        load_marks(&app->marks, marks_dir.c_str());
        build_shelves(app, "", "", true);
        frame({});  // the first frame sets the screen up
    }
    void click(float x, float y) {
        InputFrame in = {};
        in.pointer_moved = in.click = 1;
        in.pointer_x = x;
        in.pointer_y = y;
        frame(in);
    }
    const Shelf& shelf() { return app->shelves.shelves[app->shelves.current_shelf]; }
};

TEST_F(HomeFixture, RightAndDownChangeTheFocusedGameAndShelf) {
    make(12, 3);
    ASSERT_GE(app->shelves.shelf_count, 2);
    EXPECT_STREQ(shelf().title, "Continue playing");
    int first = app->home.focused_game;
    press("R");
    EXPECT_EQ(shelf().focus, 1);
    EXPECT_NE(app->home.focused_game, first);
    press("D");
    EXPECT_EQ(app->shelves.current_shelf, 1);
    EXPECT_EQ(shelf().focus, 0);
    EXPECT_EQ(app->home.focused_game, shelf().items[0]);
}

TEST_F(HomeFixture, XAndYInOneFrameOnlyOpenThePageAndDoNotNavigate) {
    make(12, 0);
    int game = app->home.focused_game;
    press("XYR");
    EXPECT_EQ(shelf().focus, 0);
    EXPECT_EQ(app->shelves.is_favourite[game], 0);
}

TEST_F(HomeFixture, EscapeTwiceQuitsButNotWhenTheSecondComesLate) {
    make(12, 0);
    press("E");
    EXPECT_FALSE(home_quit_requested(app));
    press("E", 1.6);  // too late: the pill shows again, nothing quits
    EXPECT_FALSE(home_quit_requested(app));
    press("E", 1.4);
    EXPECT_TRUE(home_quit_requested(app));
}

TEST_F(HomeFixture, OneShelfHasNoShelvesScreenAndBumpsUpAndDown) {
    make(1, 0);
    ASSERT_EQ(app->shelves.shelf_count, 1);
    press("H");
    EXPECT_FALSE(app->home.shelves_screen.open);
    press("D");
    EXPECT_TRUE(app->home.motion.bump_vertical);
    EXPECT_EQ(app->home.motion.bump_direction, 1);
    EXPECT_EQ(app->home.motion.bump_at, now);
}

TEST_F(HomeFixture, ShelvesScreenJumpsToTheChosenShelf) {
    make(12, 3);
    press("H");
    ASSERT_TRUE(app->home.shelves_screen.open);
    press("R");  // covers do not move while the list has the input
    EXPECT_EQ(shelf().focus, 0);
    press("D");
    press("A");
    EXPECT_FALSE(app->home.shelves_screen.open);
    EXPECT_EQ(app->shelves.current_shelf, 1);
    press("H");
    press("B");
    EXPECT_FALSE(app->home.shelves_screen.open);
    EXPECT_EQ(app->shelves.current_shelf, 1);
}

TEST_F(HomeFixture, EscapeOnTheShelvesScreenClosesItWithoutCountingTowardQuit) {
    make(12, 3);
    press("H");
    press("E");
    EXPECT_FALSE(app->home.shelves_screen.open);
    press("E", 0.2);
    EXPECT_FALSE(home_quit_requested(app));
}

TEST_F(HomeFixture, ClickingACoverFocusesItAndClickingItAgainStartsIt) {
    make(12, 0);
    frame({});
    // The third cover of the row: x = 96 + 2 x 214, y 666.
    click(96 + 2 * 214 + 90, 666 + 140);
    EXPECT_EQ(shelf().focus, 2);
    frame({});
    frame({}, 0.5);  // let the row settle
    click(96 + 2 * 214 + 90, 666 + 140);
    EXPECT_EQ(app->launch.launch_game, shelf().items[2]);
}

TEST_F(HomeFixture, ConfirmStartsTheFocusedGameAndTheLaunchMessageHoldsInput) {
    make(12, 0);
    press("R");
    int game = app->home.focused_game;
    press("A");
    EXPECT_EQ(app->launch.launch_game, game);
    press("R");  // the launch message shows: the home takes no input
    EXPECT_EQ(shelf().focus, 1);
    press("B");  // back dismisses it
    press("R");
    EXPECT_EQ(shelf().focus, 2);
}

TEST_F(HomeFixture, RestsAfterSixQuietSeconds) {
    make(12, 0);
    press("R");
    EXPECT_FALSE(at_rest(app, now + 1));
    for (int i = 0; i < 70; i++) frame({});
    EXPECT_TRUE(at_rest(app, now));
}

TEST_F(HomeFixture, EmptyLibraryNeverNavigates) {
    make(0, 0);
    EXPECT_EQ(app->shelves.shelf_count, 0);
    press("RDA");
    EXPECT_EQ(app->home.focused_game, -1);
    EXPECT_EQ(app->launch.launch_game, -1);
}

TEST_F(HomeFixture, PageRightOnAllGamesShowsTheLetterBadge) {
    make(12, 3);
    press("D");
    ASSERT_STREQ(shelf().title, "All games");
    ASSERT_TRUE(shelf().by_name);
    press("]");
    EXPECT_EQ(shelf().focus, 6);
    EXPECT_GT(letter_badge_alpha(&app->home.motion, shelf().by_name != 0, now + 0.1), 0.0f);
}

TEST_F(HomeFixture, XTogglesTheFocusedGamesFavouriteMark) {
    make(12, 0);
    int game = app->home.focused_game;
    press("X");
    EXPECT_EQ(app->shelves.is_favourite[game], 1);
    EXPECT_STREQ(app->home.notice_text, "Added to Favourites");
    EXPECT_EQ(app->home.focused_game, game);  // the shelf shown keeps its place
    press("X");
    EXPECT_EQ(app->shelves.is_favourite[game], 0);
    EXPECT_STREQ(app->home.notice_text, "Taken out of Favourites");
}

TEST_F(HomeFixture, AFavouriteThatCouldNotBeSavedIsShownAsAFailure) {
    make(12, 0);
    int game = app->home.focused_game;
    make_folders((marks_dir + "/marks.txt.part/").c_str());  // a folder in the way of the part file
    press("X");
    EXPECT_EQ(app->shelves.is_favourite[game], 0);
    EXPECT_STREQ(app->home.notice_text, "Favourites couldn't be saved.");
    EXPECT_EQ(app->marks.count, 0);
}

TEST_F(HomeFixture, AWheelStepMovesSidewaysOnTheHomeAndUpOrDownOnTheShelvesScreen) {
    make(12, 3);
    InputFrame in = {};
    in.wheel = 1;
    frame(in);
    EXPECT_EQ(shelf().focus, 1);
    in.wheel = -1;
    frame(in);
    EXPECT_EQ(shelf().focus, 0);
    press("H");
    in.wheel = 1;
    frame(in);
    EXPECT_EQ(app->home.shelves_screen.selection, 1);
}

TEST_F(HomeFixture, ClickingAShelfTabGoesToThatShelf) {
    make(12, 3);
    frame({});
    // The regions of the last frame: find the second tab's and click in it.
    const HitRegion* tab = nullptr;
    for (int i = 0; i < app->home.hits.count; i++)
        if (app->home.hits.regions[i].action == HIT_SHELF_TAB && app->home.hits.regions[i].value == 1)
            tab = &app->home.hits.regions[i];
    ASSERT_NE(tab, nullptr);
    click(tab->x + 5, tab->y + 5);
    EXPECT_EQ(app->shelves.current_shelf, 1);
}

TEST_F(HomeFixture, EscapeWithAnEarlierActionButtonDoesNotCountTowardQuit) {
    make(12, 3);
    int game = app->home.focused_game;
    press("XE");  // X comes first among the action buttons: only it acts
    EXPECT_EQ(app->shelves.is_favourite[game], 1);
    EXPECT_EQ(app->home.escape_at, 0.0);
    press("HE");  // so does the trigger
    EXPECT_TRUE(app->home.shelves_screen.open);
    press("B");
    press("E", 0.2);
    EXPECT_FALSE(home_quit_requested(app));
}

TEST_F(HomeFixture, CoverFocusFadesForCoversOffScreen) {
    make(30, 30);
    ASSERT_STREQ(shelf().title, "Continue playing");
    int game = app->home.focused_game;
    for (int i = 0; i < 10; i++) frame({});
    EXPECT_GT(app->shelves.cover_focus[game], 0.9f);
    press("D");  // on "All games" the game stands last, far off screen
    ASSERT_STREQ(shelf().title, "All games");
    ASSERT_EQ(shelf().items[29], game);
    for (int i = 0; i < 10; i++) frame({});
    EXPECT_LT(app->shelves.cover_focus[game], 0.05f);
}

TEST_F(HomeFixture, NewerVersionIsNoticedOnceAndTheBatteryIsRead) {
    make(3, 0);
    frame({});
    EXPECT_STREQ(app->home.notice_text, "");
    snprintf(app->update.version, sizeof app->update.version, "0.2.0");
    app->update.found = true;
    frame({});
    EXPECT_STREQ(app->home.notice_text, "Sofabay 0.2.0 is out. Get it from " SOFA_UPDATE_SITE_NAME ".");
    show_notice(app, "", now);
    for (int i = 0; i < 5; i++) frame({});
    EXPECT_STREQ(app->home.notice_text, "");  // once a run

    app->options.battery_override = 55;
    frame({}, 11.0);  // the battery is read again every ten seconds
    EXPECT_EQ(app->home.battery_percent, 55);
    EXPECT_FALSE(app->home.battery_charging);
}

// The art cache as the test's: each game's fetched files, and the count that grows with them.
struct FakeArt {
    std::map<std::string, std::string> covers;  // id -> file
    uint32_t changes = 0;
};

TEST_F(HomeFixture, FetchedPicturesFillEmptyPathsRoundTheListAndNeverReplaceTheGamesOwn) {
    static FakeArt art;
    art = FakeArt{};
    ShelfDetails source = {};
    source.pictures = [](void*, const Game* g, ArtPictures* out) {
        memset(out, 0, sizeof *out);
        auto it = art.covers.find(g->id);
        if (it == art.covers.end()) return;
        snprintf(out->cover_file, sizeof out->cover_file, "%s", it->second.c_str());
        snprintf(out->backdrop_file, sizeof out->backdrop_file, "%s-hero", it->second.c_str());
    };
    source.changes = [](void*) { return art.changes; };
    set_shelf_details(&source);
    make(60, 0);
    COPY_FIELD(app->library.games[7].cover_path, "own/cover.jpg");
    for (int i = 0; i < 10; i++) frame({});  // the first round finds nothing

    art.covers["1007"] = "cache/1007/cover.jpg";
    art.covers["1050"] = "cache/1050/cover.jpg";
    art.changes++;
    for (int i = 0; i < 8; i++) frame({});  // 60 games at 8 a frame
    EXPECT_STREQ(app->library.games[50].cover_path, "cache/1050/cover.jpg");
    EXPECT_STREQ(app->library.games[50].backdrop_path, "cache/1050/cover.jpg-hero");
    EXPECT_STREQ(app->library.games[7].cover_path, "own/cover.jpg") << "the game's own cover stays";
    EXPECT_STREQ(app->library.games[7].backdrop_path, "cache/1007/cover.jpg-hero") << "only the empty path is filled";

    // Nothing changed: no new round, so a file that appears unannounced is not picked up...
    art.covers["1030"] = "cache/1030/cover.jpg";
    for (int i = 0; i < 10; i++) frame({});
    EXPECT_STREQ(app->library.games[30].cover_path, "");
    // ...except for the focused game, which is looked at every frame.
    int focused = app->home.focused_game;
    ASSERT_GE(focused, 0);
    art.covers[app->library.games[focused].id] = "cache/focused.jpg";
    frame({});
    EXPECT_STREQ(app->library.games[focused].cover_path, "cache/focused.jpg");
    set_shelf_details(nullptr);
}
