// The menu, the settings screen, the notices, dimming and the "Surprise me" roll: their rules as
// tables driven by a clock the tests hold, and their behaviour through update_frame with a
// renderer without OpenGL.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/app.h"
#include "draw/renderer.h"
#include "input/input.h"
#include "library/game_folders.h"
#include "platform/platform.h"
#include "screens/menu.h"
#include "screens/notices.h"
#include "screens/settings_screen.h"
#include "screens/shelves.h"
#include "support/test_support.h"
#include "screen_rig.h"

// ---- rules as tables -------------------------------------------------------------------------------

TEST(MenuArming, SecondPressTimings) {
    struct Step {
        int item;
        double at;
        MenuPress expect;
    };
    // Sleep: armed, a bounce ignored, run 1 s after the first; a stale arm is armed afresh;
    // a move disarms (item 4 in between); items without a question run at once.
    const Step steps[] = {
        {MENU_SLEEP, 10.0, MENU_PRESS_ARMED},   {MENU_SLEEP, 10.3, MENU_PRESS_IGNORED},
        {MENU_SLEEP, 11.0, MENU_PRESS_RUN},     {MENU_RESTART, 20.0, MENU_PRESS_ARMED},
        {MENU_RESTART, 23.0, MENU_PRESS_ARMED}, {MENU_RESTART, 25.9, MENU_PRESS_RUN},
        {MENU_SHUT_DOWN, 30.0, MENU_PRESS_ARMED}, {MENU_SLEEP, 30.7, MENU_PRESS_ARMED},
        {MENU_SHUT_DOWN, 31.0, MENU_PRESS_ARMED}, {MENU_SHUT_DOWN, 31.5, MENU_PRESS_RUN},
        {MENU_SETTINGS, 40.0, MENU_PRESS_RUN},  {MENU_EXIT, 40.1, MENU_PRESS_RUN},
    };
    // Both variables carry over from row to row, so the table is one story and its order matters.
    // -1 means nothing is armed.
    int armed = -1;
    double armed_at = -9;
    for (const Step& s : steps) {
        // Times count from the arming press. Restart at 23.0 is exactly 3 s after 20.0 and already
        // too late, while 25.9 is 2.9 s after the new arming and runs. A gap of 0.3 s is a bounce,
        // but 0.5 s (31.0 to 31.5) is a real second press.
        EXPECT_EQ(menu_press(s.item, &armed, &armed_at, s.at), s.expect) << "item " << s.item << " at " << s.at;
        // A run must clear the arm, or the next press of the same item could run without asking.
        if (s.expect == MENU_PRESS_RUN) EXPECT_EQ(armed, -1);
    }
}

TEST(SurprisePlan, PicksAndRollPathsStayOnTheShelf) {
    struct Case {
        int n, focus;
        uint32_t r1, r2;
        RollPlan expect;
    };
    // The expected columns are target, steps, direction and start. The first draw picks the target
    // and the longest roll is 16 steps: target 30 starts at 14 and moves right, while target 3 has
    // no 16 places to its left and starts at 19, moving left.
    const Case cases[] = {
        {2, 0, 0, 7, {1, 1, 1, 0}},     // the focus drawn: the other game instead
        {40, 0, 30, 0, {30, 16, 1, 14}},
        {40, 5, 3, 0, {3, 16, -1, 19}},  // too close to the start: rolls in from the right
        {10, 0, 4, 0, {4, 5, -1, 9}},    // no room either way, left half: from the end
        {10, 0, 6, 0, {6, 6, 1, 0}},     // right half: from the start
    };
    for (const Case& c : cases) {
        RollPlan p = surprise_plan(c.n, c.focus, c.r1, c.r2);
        EXPECT_EQ(p.target, c.expect.target) << c.n << "/" << c.r1;
        EXPECT_EQ(p.steps, c.expect.steps) << c.n << "/" << c.r1;
        EXPECT_EQ(p.direction, c.expect.direction) << c.n << "/" << c.r1;
    }
    // Every shelf size, focus and draw: never the focus, and every step inside the shelf.
    for (int n = 2; n <= 40; n++)
        for (int focus = 0; focus < n; focus++)
            for (uint32_t r = 0; r < 45; r++) {
                // The first draw runs to 44, past the largest shelf, so each position gets drawn
                // and draws beyond the count are covered too. The second draw is spread by a
                // multiplication so that it does not simply follow the first.
                RollPlan p = surprise_plan(n, focus, r, r * 7919u + 3);
                // ASSERT rather than EXPECT: the loops make over 36,000 plans, and one broken rule
                // would otherwise print thousands of failures.
                ASSERT_NE(p.target, focus);
                ASSERT_GE(p.steps, 1);
                ASSERT_LE(p.steps, 16);
                ASSERT_GE(p.start, 0);
                ASSERT_LT(p.start, n);
                // Ties the fields together: 14 + 16 * 1 = 30 from the left, 19 + 16 * -1 = 3 from
                // the right. A roll that ended elsewhere would focus a game other than the one
                // picked.
                ASSERT_EQ(p.start + p.steps * p.direction, p.target);
            }
}

TEST(SettingsRules, FirstShownRowAndCounter) {
    struct Case {
        int count, selected, first;
    };
    // Ten rows fit. The list stays at the top until the selection passes the sixth row, then keeps
    // five rows above it (150 - 5 = 145), and stops at count - 10 so that no empty rows show at
    // the end (300 - 10 = 290).
    const Case cases[] = {{9, 8, 0}, {12, 4, 0}, {12, 5, 0}, {12, 6, 1}, {12, 11, 2}, {300, 150, 145}, {300, 299, 290}};
    for (const Case& c : cases) EXPECT_EQ(settings_first_shown(c.count, c.selected), c.first) << c.count << "/" << c.selected;
}

TEST(SettingsRules, GameInFolder) {
    struct Case {
        const char* program;
        const char* folder;
        bool in;
    };
    // Letter case, the kind of slash and a slash at the folder's end make no difference. The match
    // must end at a path separator with something after it, so the folder itself is not inside
    // itself, and an empty path on either side matches nothing.
    const Case cases[] = {
        {"D:/Games/Foo/foo.exe", "D:/Games", true},
        {"d:\\games\\Foo\\foo.exe", "D:/Games", true},
        {"D:/Games/foo.exe", "D:/Games/", true},
        {"D:/Games2/foo.exe", "D:/Games", false},  // a longer name is another folder
        {"D:/Gam", "D:/Games", false},
        {"D:/Games", "D:/Games", false},
        {"", "D:/Games", false},
        {"D:/Games/x.exe", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(game_in_folder(c.program, c.folder), c.in) << c.program << " in " << c.folder;
}

TEST(SettingsRules, RemovalNeedsTwoPressesWithinThreeSeconds) {
    // The same kind of arm state as the menu's, held by the caller: the armed row's number, or -1,
    // and the time of arming.
    int armed = -1;
    double at = -9;
    EXPECT_FALSE(remove_press(800, &armed, &at, 10.0));
    EXPECT_FALSE(remove_press(801, &armed, &at, 10.5));  // another row: armed instead
    EXPECT_TRUE(remove_press(801, &armed, &at, 11.0));
    EXPECT_EQ(armed, -1);
    EXPECT_FALSE(remove_press(900, &armed, &at, 20.0));
    EXPECT_FALSE(remove_press(900, &armed, &at, 23.5));  // too late: armed again
    // Counts from the new arming at 23.5, not from the first press at 20.0, so 0.5 s has passed
    // and the row goes.
    EXPECT_TRUE(remove_press(900, &armed, &at, 24.0));
}

TEST(Dimming, DelayFromTheEnvironmentAndTheDecision) {
    // An unset variable gives five minutes. Otherwise the leading number counts and text after it
    // is ignored; no number, NaN and negative values all come out as 0.
    EXPECT_EQ(dim_after_seconds(nullptr), 300.0);
    EXPECT_EQ(dim_after_seconds("10"), 10.0);
    EXPECT_EQ(dim_after_seconds("2.5s"), 2.5);
    EXPECT_EQ(dim_after_seconds("soon"), 0.0);
    EXPECT_EQ(dim_after_seconds(""), 0.0);
    EXPECT_EQ(dim_after_seconds("nan"), 0.0);
    EXPECT_EQ(dim_after_seconds("-5"), 0.0);

    struct Case {
        bool setting;
        double since;
        bool launching, scanning, dim;
    };
    // The delay is held at 10 s, so 10.5 and 9.9 fall on either side of it. In the other rows 999
    // s is far past the delay, which leaves the switch, the launch or the scan as the one thing
    // that prevents dimming.
    const Case cases[] = {
        {true, 10.5, false, false, true}, {true, 9.9, false, false, false}, {false, 999, false, false, false},
        {true, 999, true, false, false},  {true, 999, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dim_wanted(c.setting, c.since, 10.0, c.launching, c.scanning), c.dim) << c.since;

    // It darkens over a few seconds and brightens within a fraction of one.
    float level = 0;
    // Ten steps of 0.1 s make one second and reach about half; sixty more bring it close to full.
    // The three steps back are 0.3 s. Ranges instead of exact values leave the shape of the curve
    // free.
    for (int i = 0; i < 10; i++) level = dim_step(level, true, 0.1);
    EXPECT_GT(level, 0.4f);
    EXPECT_LT(level, 0.6f);
    for (int i = 0; i < 60; i++) level = dim_step(level, true, 0.1);
    EXPECT_GT(level, 0.98f);
    for (int i = 0; i < 3; i++) level = dim_step(level, false, 0.1);
    EXPECT_LT(level, 0.1f);
}

TEST(Dimming, ClockWandersOverTheMiddleAndNeverStays) {
    float x0, y0, x, y;
    // 200 is the clock's width and x its left edge, which is why the right-hand check below adds
    // 200. Two places a minute apart must differ.
    idle_clock_place(0, 200, &x0, &y0);
    idle_clock_place(60, 200, &x, &y);
    EXPECT_NE(x0, x);
    // Steps of 37 s give 109 samples over more than an hour. The bounds are centred on 960, the
    // middle of a 1920-wide screen, and the 0.01 allows for float rounding.
    for (double t = 0; t < 4000; t += 37) {
        idle_clock_place(t, 200, &x, &y);
        EXPECT_GE(x, 960 - 560 - 100 - 0.01f);
        EXPECT_LE(x + 200, 960 + 560 + 100 + 0.01f);
        EXPECT_GE(y, 200 - 0.01f);
        EXPECT_LE(y, 800 + 0.01f);
    }
}

TEST(Notices, TopPillSlidesInAndFades) {
    float slide;
    EXPECT_EQ(notice_top_alpha(0, &slide), 0.0f);
    EXPECT_FLOAT_EQ(slide, 12.0f);
    EXPECT_EQ(notice_top_alpha(1.0, &slide), 1.0f);
    EXPECT_EQ(slide, 0.0f);
    // Half gone at 3.3 s and fully gone at 3.5 s. A tolerance is needed because 3.3 has no exact
    // binary value.
    EXPECT_NEAR(notice_top_alpha(3.3, &slide), 0.5f, 1e-4);
    EXPECT_EQ(notice_top_alpha(3.5, &slide), 0.0f);
}

TEST(Roll, StartsFastAndSlowsTowardItsEnd) {
    // The arguments are the steps remaining and the total, so 16 of 16 is the start of the roll
    // and 0 of 16 its end.
    EXPECT_DOUBLE_EQ(roll_next_wait(16, 16), 0.05);
    EXPECT_DOUBLE_EQ(roll_next_wait(0, 16), 0.29);
    EXPECT_DOUBLE_EQ(roll_next_wait(0, 0), 0.29);  // no total: taken as 1
    // Adds up a full 16-step roll. If the wait grew in a straight line from 0.05 to 0.29, this sum
    // would be 2.85 s, so the upper bound also demands that most of the slowing comes late.
    double total = 0.3;
    for (int remaining = 15; remaining >= 1; remaining--) total += roll_next_wait(remaining, 16);
    EXPECT_GT(total, 1.3);
    EXPECT_LT(total, 2.5);
}

// ---- through update_frame --------------------------------------------------------------------------

struct MenuFixture : ScreenFixture {
    // The test's own folder, set by make(); settings and marks are read and written there.
    std::string dir;

    // Builds a launcher with the given number of games, without a font, so frames update but draw
    // nothing. start() must come first because it allocates the app and the game array. Ids run
    // from 1000, so game 1 has id 1001, which the hidden-games test relies on.
    void make(int games) {
        start(false);
        for (int i = 0; i < games; i++) {
            Game* g = &app->library.games[i];
            snprintf(g->name, sizeof g->name, "Game %03d", i);
            COPY_FIELD(g->store, "Steam");
            snprintf(g->id, sizeof g->id, "%d", 1000 + i);
            snprintf(g->program_path, sizeof g->program_path, "D:/Games/g%d/g.exe", i);
        }
        app->library.count = games;
        dir = test_folder();
        // Set before anything is loaded or saved, so that the tests' files stay in this folder.
        COPY_FIELD(app->paths.data_dir, dir.c_str());
        load_settings(&app->settings, (dir + "/settings.txt").c_str());
        load_marks(&app->marks, dir.c_str());
        build_shelves(app, "", "", true);
        // One frame without input, so that each test starts from a home screen that has already
        // been updated once.
        frame({});
    }
    std::string settings_file() { return read_test_file(dir + "/settings.txt"); }
    // Gives the first row of a kind, or -1 if there is none. It asks settings_rows for the current
    // list, because folders and hidden games change the row numbers.
    int row_of(int kind) {
        SettingsRow rows[MAX_SETTINGS_ROWS];
        int n = settings_rows(app, rows, MAX_SETTINGS_ROWS);
        for (int i = 0; i < n; i++)
            if (rows[i].kind == kind) return i;
        return -1;
    }
    // Moves down only, with real presses. The row must exist, or the loop would not end; for -1 or
    // a row above the selection nothing happens.
    void go_to_row(int row) {
        while (app->settings_screen.row < row) press("D");
    }
    // Looks the shelf up on each call, because a roll can switch to another shelf in the middle of
    // a test.
    const Shelf& shelf() { return app->shelves.shelves[app->shelves.current_shelf]; }
};

TEST_F(MenuFixture, MenuOpensMovesClosesAndKeepsTheHomeStill) {
    make(12);
    press("S");
    ASSERT_TRUE(app->menu.open);
    EXPECT_EQ(app->menu.item, 0);
    // Left on the first item stays there; the menu does not wrap round to the last.
    press("L");
    EXPECT_EQ(app->menu.item, 0);
    // More presses than there are items, to show that the selection stops at the last one.
    for (int i = 0; i < 9; i++) press("R");
    EXPECT_EQ(app->menu.item, MENU_EXIT);
    EXPECT_EQ(shelf().focus, 0);  // the shelf did not move under the menu
    press("B");
    EXPECT_FALSE(app->menu.open);
    press("S");
    press("E");
    EXPECT_FALSE(app->menu.open);
    EXPECT_FALSE(home_quit_requested(app));  // Escape closed the menu, it was no first quit press
}

TEST_F(MenuFixture, PowerItemArmsThenRunsAndMovingDisarms) {
    make(12);
    press("S");
    // The item's number is also the count of presses to the right that reach it from item 0.
    for (int i = 0; i < MENU_SLEEP; i++) press("R");
    press("A");
    EXPECT_EQ(app->menu.armed_item, MENU_SLEEP);
    // Away and back: the selection is on Sleep again, but the move has dropped the arm, so the
    // next A asks afresh.
    press("R");
    press("L");
    EXPECT_EQ(app->menu.armed_item, -1);
    press("A");
    EXPECT_EQ(app->menu.armed_item, MENU_SLEEP);
    press("A", 0.2);  // a bounce
    EXPECT_TRUE(app->menu.open);
    // Must be set before the press that runs the item. That press comes 0.2 + 0.8 = 1.0 s after
    // the arming, past the bounce and within the 3 s.
    app->options.bench = true;  // the power call only logs
    press("A", 0.8);
    EXPECT_FALSE(app->menu.open);
}

TEST_F(MenuFixture, ExitToDesktopQuits) {
    make(3);
    press("S");
    for (int i = 0; i < MENU_EXIT; i++) press("R");
    // Exit asks no question, so a single press is enough.
    press("A");
    EXPECT_TRUE(home_quit_requested(app));
}

TEST_F(MenuFixture, SurpriseMeRollsToAnotherGameAndAPressStopsIt) {
    make(30);
    // Finds the shelf by its title, since its position depends on which shelves were built.
    int all = -1;
    for (int i = 0; i < app->shelves.shelf_count; i++)
        if (strcmp(app->shelves.shelves[i].title, "All games") == 0) all = i;
    ASSERT_GE(all, 0);
    // The draw differs from round to round, so several rounds are played, each starting from where
    // the last one landed.
    for (int round = 0; round < 8; round++) {
        // Compares games, not shelf positions: the first roll may change shelves, and the same
        // position there can hold another game.
        int focused = app->home.focused_game;
        press("S");
        press("R");
        press("A");
        EXPECT_EQ(app->shelves.current_shelf, all);
        EXPECT_TRUE(roll_running(app));
        // Longer than the longest roll, which the Roll test above keeps under 2.5 s up to its last
        // step.
        idle(4.0);
        EXPECT_FALSE(roll_running(app));
        EXPECT_NE(app->home.focused_game, focused) << "round " << round;
    }
    press("S");
    press("R");
    press("A");
    idle(0.5);
    ASSERT_TRUE(roll_running(app));
    int at = shelf().focus;
    press("R");  // stops it where it got to, and does not move
    EXPECT_FALSE(roll_running(app));
    EXPECT_EQ(shelf().focus, at);
    press("R");
    // The roll may have been stopped on the last game, where a move to the right has nowhere to
    // go.
    EXPECT_EQ(shelf().focus, at + 1 < shelf().item_count ? at + 1 : at);
}

TEST_F(MenuFixture, SurpriseMeWithOneGameOnlyTellsSo) {
    make(1);
    // A roll needs a game other than the focused one, so with a single game no plan is made and a
    // notice explains why.
    press("S");
    press("R");
    press("A");
    EXPECT_FALSE(roll_running(app));
    EXPECT_STREQ(app->home.notice_text, "There aren't enough games to pick from yet.");
}

TEST_F(MenuFixture, DimsAfterTheDelayAndTheFirstPressOnlyWakes) {
    make(12);
    app->home.dim_after = 3;
    // Any press restarts the count, even one that moves nothing, so the 3 s run from here.
    press("L");
    idle(2.5);
    EXPECT_EQ(app->home.dim_level, 0.0f);
    // Now 7.5 s since the press, 4.5 s past the delay and long enough to be more than half dark.
    idle(5);
    ASSERT_GT(app->home.dim_level, 0.5f);
    press("R");
    EXPECT_EQ(shelf().focus, 0);  // swallowed
    idle(0.5);
    EXPECT_LT(app->home.dim_level, 0.1f);
    press("R");
    EXPECT_EQ(shelf().focus, 1);

    // Eight seconds would be plenty to darken with the 3 s delay, so a level of exactly 0 shows
    // that the switch, and then the scan, holds it off.
    app->settings.dim = false;
    idle(8);
    EXPECT_EQ(app->home.dim_level, 0.0f);
    app->settings.dim = true;
    app->scan.scanning = true;  // the library being read
    idle(8);
    EXPECT_EQ(app->home.dim_level, 0.0f);
    app->scan.scanning = false;
}

TEST_F(MenuFixture, NoticeWaitsBehindTheEscapePill) {
    make(3);
    // The first Escape brings up the quit pill, which takes the notice's place on screen for a
    // while.
    press("E");
    show_notice(app, "Added to Favourites", now);
    // Both are checked by what is drawn: the pill's time first, then the notice's remainder.
    EXPECT_TRUE(notice_active(app, now + 2.0));
    char long_text[400];
    memset(long_text, 'a', sizeof long_text);
    memcpy(long_text + 198, "\xc3\xa9", 2);  // a 2-byte character across the 199-byte cut
    long_text[399] = 0;
    show_notice(app, long_text, now);
    // The notice keeps at most 199 bytes. Cutting there would leave half of the character at bytes
    // 198 and 199, so the whole character goes and 198 bytes remain.
    EXPECT_EQ(strlen(app->home.notice_text), 198u);
}

TEST_F(MenuFixture, SoundsAndSwitchesAreSavedAtOnce) {
    make(3);
    press("S");
    press("R");
    press("R");
    press("A");
    ASSERT_TRUE(app->settings_screen.open);
    EXPECT_FALSE(app->menu.open);
    // Sounds is the first row, so no move is needed. The file is read right after the press, with
    // no frames in between, which proves the save happens in the same frame.
    press("A");
    EXPECT_FALSE(app->settings.sounds);
    EXPECT_NE(settings_file().find("sounds=0\n"), std::string::npos) << settings_file();
    press("A");
    EXPECT_NE(settings_file().find("sounds=1\n"), std::string::npos);
    go_to_row(row_of(ROW_DIM));
    press("A");
    EXPECT_NE(settings_file().find("dim=0\n"), std::string::npos);
    press("B");
    EXPECT_FALSE(app->settings_screen.open);
}

#ifndef SOFA_WIN32
// Natively there is no Run key: the refusal path, as when Windows refuses.
TEST_F(MenuFixture, RefusedStartWithWindowsLeavesTheSwitch) {
    make(3);
    // Opened directly instead of through the menu, with the fixture's clock so that its times
    // agree with the frames that follow.
    settings_open(app, now);
    go_to_row(row_of(ROW_START_WITH_WINDOWS));
    press("A");
    // The switch may change only after the system has agreed; otherwise it would show a state that
    // isn't real.
    EXPECT_FALSE(app->settings.autostart);
    EXPECT_STREQ(app->home.notice_text, "The computer didn't let that change.");
}
#endif

TEST_F(MenuFixture, HandEditedSettingsAreNotClobbered) {
    make(3);
    settings_open(app, now);
    press("A");  // sounds off: written
    ASSERT_NE(settings_file().find("sounds=0\n"), std::string::npos);
    // The user adds a folder by hand while it runs (a later time, as an editor's save gives).
    std::string path = dir + "/settings.txt";
    ASSERT_TRUE(write_test_file(path, "sounds=1\nautostart=0\nhide=1\ndim=1\nfolder=D:/Games\n"));
    // Two writes this close together could get the same file time, and the edit would then look
    // like the launcher's own save. Five seconds ahead makes it clearly newer.
    file_set_modified(path.c_str(), wall_seconds() + 5);
    go_to_row(row_of(ROW_DIM));
    press("A");
    std::string text = settings_file();
    // The press has to read the edited file first and then change dim alone. Sounds is off in
    // memory but on in the file, and the file wins; writing memory straight out would lose both
    // that and the folder.
    EXPECT_NE(text.find("folder=D:/Games\n"), std::string::npos) << text;
    EXPECT_NE(text.find("sounds=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("dim=0\n"), std::string::npos) << text;
    EXPECT_EQ(app->settings.folder_count, 1);
}

TEST_F(MenuFixture, FolderRowRemovesOnASecondPressWithinThreeSeconds) {
    make(5);
    add_folder(&app->settings, "D:/Games");
    add_folder(&app->settings, "E:/More");
    settings_open(app, now);
    int row = row_of(ROW_FOLDER);
    go_to_row(row);
    press("A");
    // The armed number is the row's kind times 100 plus the folder's index, so two folders never
    // share an arm.
    EXPECT_EQ(app->settings_screen.remove_armed, ROW_FOLDER * 100 + 0);
    idle(3.2);
    press("A");  // too late: armed again
    EXPECT_EQ(app->settings.folder_count, 2);
    // One second after the second arming. The remaining folder then moves up to index 0, so code
    // that keeps a folder index must look it up again.
    press("A", 1.0);
    EXPECT_EQ(app->settings.folder_count, 1);
    EXPECT_STREQ(app->settings.folders[0], "E:/More");
    EXPECT_STREQ(app->home.notice_text, "Removed.");
    EXPECT_EQ(settings_file().find("D:/Games"), std::string::npos);
}

TEST_F(MenuFixture, HiddenRowsCappedAndBroughtBack) {
    make(3);
    // These 250 marks belong to games the library does not hold; the one added after them belongs
    // to game 1, making 251 in all.
    for (int i = 0; i < 250; i++) {
        Game g = make_game("Steam", std::to_string(5000 + i).c_str(), "Hidden one");
        ASSERT_TRUE(toggle_mark(&app->marks, 'h', &g, true));
    }
    Game g = make_game("Steam", "1001", "Game 001");
    ASSERT_TRUE(toggle_mark(&app->marks, 'h', &g, true));
    build_shelves(app, "", "", false);
    SettingsRow rows[MAX_SETTINGS_ROWS];
    int n = settings_rows(app, rows, MAX_SETTINGS_ROWS);
    int hidden = 0;
    for (int i = 0; i < n; i++) hidden += rows[i].kind == ROW_HIDDEN;
    EXPECT_EQ(hidden, 200);
    // The cap applies to the hidden rows alone, so the row that follows them is still there at the
    // end.
    EXPECT_EQ(rows[n - 1].kind, ROW_LOOK_AGAIN);

    settings_open(app, now);
    int row = row_of(ROW_HIDDEN);
    go_to_row(row);
    int before = app->marks.count;
    // A single press is enough here, since bringing a game back loses nothing, unlike removing a
    // folder.
    press("A");
    EXPECT_EQ(app->marks.count, before - 1);
    EXPECT_STREQ(app->home.notice_text, "Back in the library.");
    // Twelve-row counter: with the last of 12 rows selected, rows 3 to 12 show.
    EXPECT_EQ(settings_first_shown(12, 11), 2);
}

TEST(FindGameFolders, AddsTheUsualFoldersOnceEach) {
    std::string home = scratch_folder("FindGameFoldersHome");
    ASSERT_TRUE(write_test_file(home + "/Documents/ROMs/a.gba", "x"));
    ASSERT_TRUE(write_test_file(home + "/Desktop/Emulator Games/b.iso", "x"));
    ASSERT_TRUE(write_test_file(home + "/Downloads/Roms.txt", "not a folder"));
    // Each of these could lead the search to real folders on the machine running the test, so all
    // are saved and cleared. The checks that can end the test early stand before this point, so
    // the variables are always put back.
    const char* vars[] = {"USERPROFILE", "LOCALAPPDATA", "OneDrive", "ProgramFiles", "ProgramFiles(x86)", "SOFA_FIXED_DRIVES"};
    std::string saved[6];
    bool had[6];
    for (int i = 0; i < 6; i++) {
        char v[1024];
        // A negative result means unset, which is remembered apart from the value so that an empty
        // variable is not mistaken for a missing one.
        had[i] = env_get(vars[i], v, sizeof v) >= 0;
        if (had[i]) saved[i] = v;
        env_set(vars[i], nullptr);
    }
    // Must follow the loop, which clears these two names as well.
    env_set("USERPROFILE", home.c_str());
    env_set("SOFA_FIXED_DRIVES", "-");

    Settings* s = (Settings*)calloc(1, sizeof(Settings));
    char text[GAME_FOLDERS_TEXT_BYTES];
    // Returns how many folders were added and lists them in the text, separated by commas,
    // Documents before Desktop. Roms.txt has a fitting name but is a file, so it does not count.
    EXPECT_EQ(find_game_folders(s, text, sizeof text), 2);
    EXPECT_EQ(std::string(text), home + "/Documents/ROMs, " + home + "/Desktop/Emulator Games");
    EXPECT_EQ(find_game_folders(s, text, sizeof text), 0);  // already there
    EXPECT_STREQ(text, "");
    // A full list takes no more.
    Settings* full = (Settings*)calloc(1, sizeof(Settings));
    // Filled with made-up folders, so the two real ones are still new to this list and only its
    // size keeps them out.
    for (int i = 0; i < MAX_FOLDERS; i++) add_folder(full, ("Z:/f" + std::to_string(i)).c_str());
    EXPECT_EQ(find_game_folders(full, text, sizeof text), 0);
    free(full);
    free(s);
    // Later tests share this process, so each variable gets its old value back or is unset again.
    for (int i = 0; i < 6; i++) env_set(vars[i], had[i] ? saved[i].c_str() : nullptr);
}
