// The game page: its facts grid and notes as tables, the About paging, and the page through
// update_frame as the loop drives it (Y opens it, B keeps the home's focus, A starts the game, the
// launch message ends after its time). Details come from a table instead of the art cache.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "../draw/test_font.h"
#include "core/app.h"
#include "draw/font.h"
#include "draw/renderer.h"
#include "input/input.h"
#include "screens/game_page.h"
#include "screens/shelves.h"
#include "state/marks.h"
#include "support/test_support.h"
#include "screen_rig.h"

// ---- the texts ------------------------------------------------------------------------------------

static std::string facts_of(const Game& g, const GameDetails& d, int64_t wall) {
    // The array has room for PAGE_MAX_FACTS entries, and only the first n that page_facts reports
    // are read. Joining them as "LABEL=value;" lets one string comparison check the labels, the
    // values, their order and that no other fact slipped in.
    PageFact facts[PAGE_MAX_FACTS];
    int n = page_facts(&g, &d, wall, facts);
    std::string out;
    for (int i = 0; i < n; i++) out += std::string(facts[i].label) + "=" + facts[i].value + ";";
    return out;
}

// Details with every field the grid can take from a store filled in. A test that wants less starts
// from an empty GameDetails or changes the state of this one.
static GameDetails found_details() {
    GameDetails d = {};
    d.state = ART_FOUND;
    snprintf(d.developers, sizeof d.developers, "Valve");
    snprintf(d.publishers, sizeof d.publishers, "Valve");
    snprintf(d.release_date, sizeof d.release_date, "10 Oct, 2007");
    snprintf(d.genres, sizeof d.genres, "Action, Puzzle");
    snprintf(d.controller_support, sizeof d.controller_support, "full");
    d.metacritic = 95;
    return d;
}

// The clock is passed in as a fixed number, so the "ago" texts do not depend on when the test
// runs. Each case is a game paired with details, since the grid draws on both.
TEST(GamePageTexts, FactsGrid) {
    const int64_t now = 1800000000;
    Game steam = make_game("Steam", "400", "Portal");
    // Sizes are shown in decimal units: 12345678901 bytes come out as 12.3 GB. The 150 minutes
    // below become 2.5 hours, and 7200 seconds become 2 hours ago.
    steam.size_bytes = 12345678901ll;
    steam.last_played = now - 7200;
    steam.minutes_played = 150;
    GameDetails full = found_details();
    GameDetails partial = {};
    partial.state = ART_FOUND;
    snprintf(partial.controller_support, sizeof partial.controller_support, "partial");
    GameDetails looking = found_details();
    looking.state = ART_LOOKING;  // fields of a lookup not finished are not shown

    // Zero is treated differently by each field: no size and no play time drop their facts, while
    // a last_played of 0 still gives one, reading "Not yet".
    Game never = steam;
    never.last_played = 0;
    never.size_bytes = 0;
    never.minutes_played = 0;
    Game old = steam;
    // One second short of 48 hours, the far edge of what must still read "Yesterday".
    old.last_played = now - 172799;

    Game rom = make_game("SNES", "snes-1", "Chrono Trigger");
    snprintf(rom.game_file, sizeof rom.game_file, "C:/Roms/SNES/Chrono Trigger.sfc");
    snprintf(rom.program_path, sizeof rom.program_path, "C:/Emulators/RetroArch/retroarch.exe");
    // 4194304 bytes is about 4.19 decimal MB and is expected as 5 MB, so a part of a megabyte
    // counts as a whole one. For this game the developer and publisher give way to the system and
    // the emulator, although the details hold both.
    rom.size_bytes = 4194304;
    rom.last_played = now - 10;

    struct {
        const char* what;
        const Game* game;
        const GameDetails* details;
        const char* want;
    } cases[] = {
        {"every field, in order", &steam, &full,
         "DEVELOPER=Valve;PUBLISHER=Valve;RELEASED=10 Oct, 2007;GENRE=Action, Puzzle;"
         "CONTROLLER=Full support;SIZE=12.3 GB;LAST PLAYED=2 hours ago;METACRITIC=95;"},
        {"no score: the play time in its place", &steam, &partial,
         "CONTROLLER=Partial support;SIZE=12.3 GB;LAST PLAYED=2 hours ago;PLAYED=2.5 hours;"},
        {"no score and no play time: neither", &never, &partial, "CONTROLLER=Partial support;LAST PLAYED=Not yet;"},
        {"details still being looked up", &old, &looking,
         "SIZE=12.3 GB;LAST PLAYED=Yesterday;PLAYED=2.5 hours;"},
        {"a game for an emulator: system and emulator first", &rom, &full,
         "SYSTEM=Super Nintendo;PLAYS IN=RetroArch;RELEASED=10 Oct, 2007;GENRE=Action, Puzzle;"
         "CONTROLLER=Full support;SIZE=5 MB;LAST PLAYED=Just now;METACRITIC=95;"},
    };
    for (const auto& c : cases) EXPECT_EQ(facts_of(*c.game, *c.details, now), c.want) << c.what;
}

TEST(GamePageTexts, AboutPaging) {
    // 4 rows of facts put About at y 566: ten lines fit above the band.
    EXPECT_EQ(about_lines_fit(4 * 70 + 286), 10);
    // With one row of facts About starts at y 356 instead of 566, which leaves room for six more
    // lines.
    EXPECT_EQ(about_lines_fit(1 * 70 + 286), 16);
    EXPECT_EQ(about_lines_fit(950), 1);  // never less than one line
    struct {
        int scroll, lines, fit, want;
    } cases[] = {
        {0, 30, 10, 0}, {5, 30, 10, 5}, {20, 30, 10, 20}, {21, 30, 10, 20},  // stops at its last page
        {99, 30, 10, 20}, {-1, 30, 10, 0}, {3, 8, 10, 0},                    // all of it fits
    };
    // The highest scroll is lines minus fit: 30 lines with 10 showing stop at 20, so 21 and 99
    // both come back as 20. When all the text fits, as 8 lines in 10, the result is 0 whatever was
    // asked.
    for (const auto& c : cases)
        EXPECT_EQ(about_hold_scroll(c.scroll, c.lines, c.fit), c.want) << c.scroll << " of " << c.lines;
}

TEST(GamePageTexts, NotesInPlaceOfAboutAndScreenshots) {
    // Three stores, because the note names Steam or GOG but speaks of stores in general for Epic.
    // The last argument matters only while the lookup is unfinished: it turns "Asking" into
    // "Couldn't reach", and leaves a settled "not found" as it is.
    Game steam = make_game("Steam", "1", "A"), gog = make_game("GOG", "2", "B"), epic = make_game("Epic", "3", "C");
    GameDetails looking = {}, missing = {}, found = {};
    looking.state = ART_QUEUED;
    missing.state = ART_NOT_FOUND;
    found.state = ART_FOUND;
    EXPECT_STREQ(page_about_note(&steam, &missing, false), "Steam has no store page for this one.");
    EXPECT_STREQ(page_about_note(&epic, &missing, true), "No store has a page for this one.");
    EXPECT_STREQ(page_about_note(&steam, &looking, true), "Couldn't reach the store. Trying again in a few minutes.");
    EXPECT_STREQ(page_about_note(&gog, &looking, false), "Asking GOG about it...");
    EXPECT_STREQ(page_about_note(&epic, &found, false), "Asking the stores about it...");  // found, without text

    EXPECT_EQ(page_shots_note(&looking, false), nullptr);
    EXPECT_STREQ(page_shots_note(&found, false), "No screenshots");
    // The same details now promise three screenshots with none on disk, which moves the note from
    // "No screenshots" to one of waiting or of failing to reach them.
    found.shots_available = 3;
    EXPECT_STREQ(page_shots_note(&found, false), "Screenshots on their way");
    EXPECT_STREQ(page_shots_note(&found, true), "Couldn't reach them yet");
}

// ---- the page through the frame ------------------------------------------------------------------

static GameDetails g_answer;
// Gives the same answer for every game, copied from g_answer at each call. A test can therefore
// change g_answer while the page is open and run a frame to have the page see it.
static void answer_details(const Game*, GameDetails* out) { *out = g_answer; }

static int g_manage_calls;
static void count_manage(FrameState*, double) { g_manage_calls++; }

// Six Steam games on the shelves, with details that hold a text of several pages and one
// screenshot on disk out of four. The details source is replaced before the first frame, so no
// frame here asks the real one.
struct PageFixture : ScreenFixture {
    void SetUp() override {
        start(true);
        for (int i = 0; i < 6; i++) {
            Game* g = &app->library.games[i];
            *g = make_game("Steam", std::to_string(1000 + i).c_str(), ("Game " + std::to_string(i)).c_str());
            snprintf(g->launch_url, sizeof g->launch_url, "steam://rungameid/%d", 1000 + i);
        }
        app->library.count = 6;
        load_marks(&app->marks, test_folder().c_str());
        build_shelves(app, "", "", true);
        g_answer = {};
        g_answer.state = ART_FOUND;
        std::string text;
        // Long enough to need scrolling; snprintf cuts it at the size of the description field if
        // it is longer.
        for (int i = 0; i < 60; i++) text += "Sentence number " + std::to_string(i) + " of a long store text. ";
        snprintf(g_answer.description, sizeof g_answer.description, "%s", text.c_str());
        g_answer.shots_done = 1;
        g_answer.shots_available = 4;
        game_page_set_details_source_for_tests(answer_details);
        frame({});
    }
    void TearDown() override {
        // The details source and the Manage hook outlive the fixture, so both are put back here,
        // or the next test would run with this one's.
        game_page_set_details_source_for_tests(nullptr);
        game_page_manage_open = manage_open;
        ScreenFixture::TearDown();
    }
    const Shelf& shelf() { return app->shelves.shelves[app->shelves.current_shelf]; }
};

TEST_F(PageFixture, YOpensTheFocusedGameAndBackKeepsTheHomeFocus) {
    press("R");
    press("R");
    int game = app->home.focused_game;
    press("Y");
    ASSERT_TRUE(app->page.open);
    EXPECT_EQ(app->page.game, game);
    press("R");  // the page takes the input: the shelf does not move
    press("D");
    // Still 2, from the two presses made before the page opened.
    EXPECT_EQ(shelf().focus, 2);
    press("B");
    EXPECT_FALSE(app->page.open);
    EXPECT_EQ(app->home.focused_game, game);
    // Y and E close the page as B does. Each round ends with it closed, so the Y that starts the
    // next one opens it again.
    for (const char* close : {"Y", "E"}) {
        press("Y");
        ASSERT_TRUE(app->page.open);
        press(close);
        EXPECT_FALSE(app->page.open) << close;
    }
    press("R");  // the home has its input back
    EXPECT_EQ(shelf().focus, 3);
}

TEST_F(PageFixture, DownPastTheEndStopsAtTheLastPageAndUpComesBackLineByLine) {
    press("Y");
    frame({});
    // -1 is no valid scroll, so the first comparison can't end the loop. It ends at the first
    // press that leaves the scroll where it was, and 200 only bounds a page that would never stop.
    int most = -1;
    for (int i = 0; i < 200; i++) {
        press("D", 0.02);
        if (app->page.scroll == most) break;
        most = app->page.scroll;
    }
    ASSERT_GT(most, 0) << "the long text had a single page";
    // Presses past the end must not be stored up: after twenty of them a single Up has to move the
    // text at once, to most - 1.
    for (int i = 0; i < 20; i++) press("D", 0.02);
    EXPECT_EQ(app->page.scroll, most);
    press("U");
    EXPECT_EQ(app->page.scroll, most - 1);
    press("U");
    EXPECT_EQ(app->page.scroll, most - 2);
    press("B");
    press("Y");
    EXPECT_EQ(app->page.scroll, 0);  // opens at the top again
}

TEST_F(PageFixture, LeftAndRightMoveAmongScreenshotsOnDiskOnly) {
    press("Y");
    press("R");  // one screenshot on disk: nothing to move to
    EXPECT_EQ(app->page.shot, 0);
    EXPECT_EQ(app->page.previous_shot, -1);
    // Two more screenshots arrive while the page is open, and the frame lets it read the new
    // count.
    g_answer.shots_done = 3;
    frame({});
    press("R");
    press("R");
    // The third press finds no fourth screenshot on disk, though four are available. It changes
    // neither shot nor previous_shot, which stays 1 from the move before.
    press("R");
    EXPECT_EQ(app->page.shot, 2);
    EXPECT_EQ(app->page.previous_shot, 1);
    press("L");
    EXPECT_EQ(app->page.shot, 1);
}

TEST_F(PageFixture, ConfirmStartsThePagesGameOnceWhileTheMessageShowsAndTheMessageEnds) {
    press("R");
    int game = app->home.focused_game;
    press("Y");
    press("A");
    EXPECT_EQ(app->launch.launch_game, game);
    EXPECT_FALSE(app->launch.launch_from_shelf);  // from the page, not from a cover on the shelf
    double started = app->launch.launch_at;
    press("A", 1.0);  // the message shows: a second confirm does nothing
    EXPECT_EQ(app->launch.launch_at, started);
    EXPECT_TRUE(app->page.open);
    // Runs until launch_game is back at -1, meaning no launch; 40 frames is the limit if the
    // message never ended.
    for (int i = 0; i < 40 && app->launch.launch_game >= 0; i++) frame({});
    EXPECT_EQ(app->launch.launch_game, -1);
    // The time counts from the first confirm. The upper bound leaves room for the frame that first
    // notices the end, and would catch a second confirm that had started the time over.
    EXPECT_GE(now - started, 4.2);
    EXPECT_LT(now - started, 4.4);
}

TEST_F(PageFixture, XCallsTheManageHookAndLeavesThePageOpen) {
    game_page_manage_open = nullptr;
    press("Y");
    press("X");  // no Manage menu: a log line, nothing else
    EXPECT_TRUE(app->page.open);
    // The counter is static and keeps its value between tests, so it starts from zero here.
    g_manage_calls = 0;
    game_page_manage_open = count_manage;
    press("X");
    EXPECT_EQ(g_manage_calls, 1);
}

TEST_F(PageFixture, ThePageFollowsItsGameThroughAChangeAndClosesWhenItIsGone) {
    press("R");
    press("Y");
    char id[96];
    // The id is copied because page.game is only an index, and the games behind the indexes are
    // about to change.
    snprintf(id, sizeof id, "%s", app->library.games[app->page.game].id);
    // The list is replaced with the games in another order.
    Game first = app->library.games[0];
    app->library.games[0] = app->library.games[5];
    app->library.games[5] = first;
    frame({});
    ASSERT_TRUE(app->page.open);
    EXPECT_STREQ(app->library.games[app->page.game].id, id);
    // And without it.
    app->library.games[app->page.game] = app->library.games[app->library.count - 1];
    app->library.count--;
    frame({});
    EXPECT_FALSE(app->page.open);
}

TEST_F(PageFixture, WheelScrollsTheAboutTextAndClicksDoNotReachTheShelfBelow) {
    press("Y");
    frame({});
    InputFrame wheel = {};
    wheel.wheel = 1;
    frame(wheel);
    EXPECT_EQ(app->page.scroll, 1);
    EXPECT_EQ(shelf().focus, 0);
    InputFrame click = {};
    // Move and click come in the same frame, at (400, 806). A click that got through would show as
    // a moved focus or as a started game, and both are checked.
    click.pointer_moved = click.click = 1;
    click.pointer_x = 96 + 214 + 90;  // where the second cover is on the home screen
    click.pointer_y = 666 + 140;
    frame(click);
    EXPECT_EQ(shelf().focus, 0);
    EXPECT_EQ(app->launch.launch_game, -1);
}
