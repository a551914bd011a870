// The watch of a launched game: its decisions on a clock the test drives, the window it would
// choose, and whole sessions from a real launch to the credited time and the shelves.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/log.h"
#include "platform/platform.h"
#include "play/launch.h"
#include "play/watch.h"
#include "screens/game_texts.h"
#include "state/marks.h"
#include "support/test_support.h"

#ifndef SOFA_WRITE_ARGS
#error "the build passes the stand-in game's path as SOFA_WRITE_ARGS"
#endif

// ---- decisions --------------------------------------------------------------------------------

struct Probe {
    // Seconds on the watch's own clock, which run_turns starts at 0.
    double at;
    int running;  // a WatchRun: false, true, or ENDED (ran and ended before it was seen)
};
static const int ENDED = WATCH_RUN_ENDED;

// Reads the answer through the pointer at every call, so run_turns can change what the watch sees
// by setting one int between turns.
static WatchRun scripted(const GameWatch*, void* context) { return (WatchRun) * (const int*)context; }

static const char* event_name(WatchEventKind k) {
    switch (k) {
        case WATCH_PLAYING: return "playing";
        case WATCH_NOT_SEEN: return "not_seen";
        case WATCH_STEP_ASIDE: return "aside";
        case WATCH_HANDED_OFF: return "handed_off";
        case WATCH_ENDED: return "ended";
        default: return "";
    }
}

// Runs the turns of a watch started at time 0 and names its events, "ended:15@16" and so on.
static std::string run_turns(const char* store, bool step_aside, const std::vector<Probe>& turns,
                             double give_up = WATCH_GIVE_UP_AFTER) {
    GameWatch w;
    memset(&w, 0, sizeof w);
    w.active = true;
    w.step_aside = step_aside;
    snprintf(w.store, sizeof w.store, "%s", store);
    // A negative start marks a watch that has not had its first step. The advance at 0.0 below
    // sets the start, so every later time in the turns counts from 0.
    w.started = -1;
    int running = 0;
    watch_advance(&w, 0.0, give_up, scripted, &running);
    std::string out;
    for (const Probe& p : turns) {
        running = p.running;
        WatchEvent e = watch_advance(&w, p.at, give_up, scripted, &running);
        // Turns without an event leave no trace in the text, so an expected string also proves
        // that nothing else happened in between.
        if (e.kind == WATCH_NOTHING) continue;
        char one[64];
        // Only these two events are printed with their length, the whole seconds the game ran; the
        // time after the @ is the turn that reported them.
        if (e.kind == WATCH_HANDED_OFF || e.kind == WATCH_ENDED)
            snprintf(one, sizeof one, "%s:%d@%g", event_name(e.kind), e.seconds, p.at);
        else
            snprintf(one, sizeof one, "%s@%g", event_name(e.kind), p.at);
        out += out.empty() ? "" : " ";
        out += one;
        // These three events finish a watch, so any turns left in the list are not run.
        if (e.kind == WATCH_HANDED_OFF || e.kind == WATCH_ENDED || e.kind == WATCH_NOT_SEEN) break;
    }
    return out;
}

TEST(WatchDecisions, RunningEndingHandingOffAndSteppingAside) {
    struct Case {
        const char* what;
        const char* store;
        bool step_aside;
        std::vector<Probe> turns;
        const char* events;
    } cases[] = {
        {"seen running at its first check", "PC", false, {{1, true}}, "playing@1"},
        {"a program gone 14.9 s after it was seen is a hand-off", "PC", true, {{1, true}, {15.9, false}},
         "playing@1 handed_off:14@15.9"},
        {"15.0 s is a session", "PC", true, {{1, true}, {16, false}}, "playing@1 ended:15@16"},
        {"a program that exits at once is handed off after 0 s", "PC", true, {{1, true}, {2, false}},
         "playing@1 handed_off:1@2"},
        {"Steam games are never handed off; aside after more than 2 s", "Steam", true,
         {{1, true}, {3, true}, {4, true}, {6, false}}, "playing@1 aside@4 ended:5@6"},
        {"own programs step aside after more than 15 s", "PC", true,
         {{1, true}, {16, true}, {17, true}, {30, false}}, "playing@1 aside@17 ended:29@30"},
        {"with the setting off nothing is hidden", "Steam", false, {{1, true}, {10, true}, {20, false}},
         "playing@1 ended:19@20"},
        {"checks come at most once a second", "PC", true,
         {{0.5, true}, {1.25, false}, {2, true}, {2.5, true}, {17, true}, {17.25, false}, {18, false}},
         "playing@2.5 ended:15@18"},
        {"not seen within 180 s: given up", "PC", true, {{1, false}, {100, false}, {180, false}, {181, false}},
         "not_seen@181"},
        {"seen at 179 s still counts", "PC", true, {{179, true}}, "playing@179"},
        {"a program gone before its first check is handed off from the start", "PC", true, {{1.5, ENDED}},
         "handed_off:1@1.5"},
        {"gone unseen after 20 s ran 20 s: a session", "PC", true, {{20, ENDED}}, "ended:20@20"},
        {"Steam has no such answer: still waiting", "Steam", true, {{1, ENDED}, {181, false}}, "not_seen@181"},
    };
    // The default limit applies here: a game unseen at exactly 180 s is still waited for, and the
    // turn at 181 gives up.
    for (const Case& c : cases) EXPECT_EQ(run_turns(c.store, c.step_aside, c.turns), c.events) << c.what;
    EXPECT_EQ(run_turns("PC", true, {{1, false}, {3, false}}, 2.0), "not_seen@3") << "a shorter bench limit";
}

// The limits have to be applied before the conversion, since turning a double that does not fit
// into an int is undefined in C++. A clock that went back, 5 to 4, counts as 0 and not as -1.
TEST(WatchDecisions, SecondsAreCutTowardsZeroAndStayWithinAnInt) {
    struct Case {
        double seen, now;
        int seconds;
    } cases[] = {{1, 15.99, 14}, {1, 16, 15}, {5, 4, 0}, {0, 1e12, INT_MAX}, {0, 2147483647.5, INT_MAX}};
    for (const Case& c : cases) EXPECT_EQ(watch_seconds(c.seen, c.now), c.seconds) << c.seen << " to " << c.now;
}

// Both time limits include their edge: a try at exactly 40 s is still due, and so is one exactly
// 0.25 s after the last. From 10 to 10.2 is only 0.2 s, so that one waits.
TEST(WatchDecisions, BringingTheWindowForwardOnlyInTheFirst40Seconds) {
    struct Case {
        const char* what;
        double now;
        // Time of the last attempt, or WATCH_FRONT_DONE once the window has been placed, which
        // rules out further tries however early it is.
        double last_try;
        bool steam, process, known_window, not_started;
        bool due;
    } cases[] = {
        {"at the start", 0.25, 0, false, true, false, false, true},
        {"40.0 s after the start", 40, 39, false, true, false, false, true},
        {"a window first shown after 41 s", 41, 39, false, true, false, false, false},
        {"less than a quarter second since the last try", 10.2, 10, false, true, false, false, false},
        {"after the window was placed", 10, WATCH_FRONT_DONE, false, true, false, false, false},
        {"a Steam game", 5, 0, true, false, false, false, false},
        {"nothing to follow", 5, 0, false, false, false, false, false},
        {"its window already known", 5, 0, false, true, true, false, false},
        {"before the first step", 5, 0, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        GameWatch w;
        memset(&w, 0, sizeof w);
        w.active = true;
        w.started = c.not_started ? -1 : 0;
        w.last_front_try = c.last_try;
        w.steam_app_id = c.steam ? 440 : 0;
        // Here and for game_window the address of w merely serves as a handle that is not null; no
        // real process or window stands behind it.
        w.process.handle = c.process ? (void*)&w : nullptr;
        w.game_window.handle = c.known_window ? (void*)&w : nullptr;
        EXPECT_EQ(bring_forward_due(&w, c.now), c.due) << c.what;
    }
}

// The base facts describe a window that passes, and each row changes one thing about it, so a
// refusal can be put down to that change. The rows at 64 and 63 fix the smallest accepted size,
// which holds for width and height separately.
TEST(WatchDecisions, TheGameWindowIsNeverAConsoleAToolOrAHungWindow) {
    WindowFacts base;
    memset(&base, 0, sizeof base);
    base.visible = true;
    base.width = 640;
    base.height = 480;
    snprintf(base.class_name, sizeof base.class_name, "UnityWndClass");
    struct Case {
        const char* what;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*change)(WindowFacts*);
        bool chosen;
    } cases[] = {
        {"a plain game window", [](WindowFacts*) {}, true},
        {"64 by 64", [](WindowFacts* f) { f->width = f->height = 64; }, true},
        {"63 wide", [](WindowFacts* f) { f->width = 63; }, false},
        {"63 high", [](WindowFacts* f) { f->height = 63; }, false},
        {"hidden", [](WindowFacts* f) { f->visible = false; }, false},
        {"owned by another window", [](WindowFacts* f) { f->owned = true; }, false},
        {"a tool window", [](WindowFacts* f) { f->tool_window = true; }, false},
        {"hung", [](WindowFacts* f) { f->hung = true; }, false},
        {"a console", [](WindowFacts* f) { snprintf(f->class_name, 32, "ConsoleWindowClass"); }, false},
        {"Windows Terminal", [](WindowFacts* f) { snprintf(f->class_name, 32, "CASCADIA_HOSTING_WINDOW_CLASS"); },
         false},
        {"Wine's console", [](WindowFacts* f) { snprintf(f->class_name, 32, "WineConsoleClass"); }, false},
        {"minimised stays a candidate", [](WindowFacts* f) { f->minimised = true; }, true},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, so that one row's change does not reach the next.
        WindowFacts f = base;
        c.change(&f);
        EXPECT_EQ(game_window_candidate(&f), c.chosen) << c.what;
    }
}

// ---- whole sessions ---------------------------------------------------------------------------

struct ProbeScript {
    // The tests flip this between steps; the watch sees the change at its next check.
    bool running;
};

// Answers yes or no and never WATCH_RUN_ENDED, so sessions built on it have to be seen running
// before they can end.
static WatchRun probe_script(const GameWatch*, void* context) {
    return ((ProbeScript*)context)->running ? WATCH_RUN_YES : WATCH_RUN_NO;
}

// Kept outside the fixture because closed_text is a plain function without a context pointer;
// SetUp empties both, so a test does not read what an earlier one left.
static std::string g_closed_store, g_closed_id;
static bool closed_text(const Model*, const char* store, const char* id, char* out, size_t width) {
    g_closed_store = store;
    g_closed_id = id;
    snprintf(out, width, "Its emulator closed right away. Open it on its own once to see what it wants.");
    return true;
}

class WatchSessions : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        env_set("SOFA_STEAM", (dir + "/no-steam").c_str());
        ASSERT_TRUE(log_open((dir + "/launcher.log").c_str()));
        app.reset(new AppState());
        COPY_FIELD(app->paths.data_dir, dir.c_str());
        ASSERT_TRUE(frame_start_library(app.get()));
        // The first scan must be over before a test adds its games, since a scan's result would
        // replace the list they are on.
        wait_for_scan();
        watch_set_probe(probe_script, &probe);
        watch_set_closed_right_away(closed_text);
        g_closed_store.clear();
        g_closed_id.clear();
    }
    // The probe hook holds a pointer into this fixture, which is gone after the test, so it has to
    // be taken out here. The watch is cleared first, while its hooks are still in place.
    void TearDown() override {
        watch_clear();
        watch_set_probe(nullptr, nullptr);
        watch_set_closed_right_away(nullptr);
        frame_stop_library(app.get());
        log_close();
        env_set("SOFA_STEAM", nullptr);
    }
    void wait_for_scan() {
        for (int i = 0; i < 2000 && app->scan.scanning; i++) {
            frame_poll_library(app.get());
            sleep_ms(2);
        }
        // The loop does not poll at all when no scan is marked as running, so this makes sure of
        // at least one poll.
        frame_poll_library(app.get());
    }
    // A game of its own program (the stand-in) on the shown list, and its launch.
    int own_game(const char* id, const char* name) {
        Game g = make_game("PC", id, name);
        COPY_FIELD(g.program_path, SOFA_WRITE_ARGS);
        COPY_FIELD(g.install_dir, dir.c_str());
        // Added straight to the list without a scan. The index handed back is what launch needs,
        // and it holds until the library is made again.
        app->library.games[app->library.count++] = g;
        return app->library.count - 1;
    }
    // The time is the test's own clock and must be the one passed to step, since the watch
    // compares the two.
    bool launch(int index, double now) {
        LaunchChoices choices = {false, true, nullptr};
        return start_game(&app->launch, app->library.games, app->library.count, index, now, nullptr, &choices);
    }
    // One turn of the watch as a frame would make it. Returns the notice for the player, which may
    // be empty.
    std::string step(double now) {
        char notice[200];
        watch_step(app.get(), &app->launch, app->window, now, notice, sizeof notice);
        return notice;
    }
    std::string log() { return read_test_file(dir + "/launcher.log"); }

    std::string dir;
    std::unique_ptr<AppState> app;
    ProbeScript probe = {false};
};

TEST_F(WatchSessions, AnEndedGameIsCreditedAndLeadsContinuePlaying) {
    own_game("a1", "Alpha Quest");
    int b = own_game("b2", "Beta Run");
    ASSERT_TRUE(launch(b, 0));
    // start_game only asks for a watch; the next step is what begins it.
    EXPECT_TRUE(app->launch.watch.wanted);
    step(0);
    // Waiting means begun but not yet seen running, so it ends at the step that finds the game.
    EXPECT_TRUE(watch_waiting());
    probe.running = true;
    step(1);
    EXPECT_FALSE(watch_waiting());
    step(50);
    probe.running = false;
    step(101);  // 100 s: (100 + 30) / 60 = 2 minutes
    EXPECT_FALSE(watch_current()->active);
    // With the session over, no game counts as being launched any more.
    EXPECT_EQ(app->launch.launch_game, -1);
    // The shelves as the frame makes them again; the scan it started would drop these made-up games.
    frame_take_library(app.get());

    std::string text = log();
    EXPECT_NE(text.find("playing PC b2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ended PC b2 after 100 s\n"), std::string::npos) << text;
    std::string saved = read_test_file(dir + "/playtime.txt");
    // A result of 0 from rfind with position 0 means the file starts with this text, so Alpha
    // Quest, which was never launched, has no line before it.
    EXPECT_EQ(saved.rfind("b2 2 ", 0), 0u) << saved;

    // Looked up by id, because the index from before the library was made again may now belong to
    // another game.
    int shown = -1;
    for (int i = 0; i < app->library.count; i++)
        if (strcmp(app->library.games[i].id, "b2") == 0) shown = i;
    ASSERT_GE(shown, 0);
    const Game& g = app->library.games[shown];
    EXPECT_EQ(g.minutes_played, 2);
    char played[64];
    last_played_text(g.last_played, wall_seconds(), played, sizeof played);
    EXPECT_STREQ(played, "Played just now");
    ASSERT_GT(app->shelves.shelf_count, 0);
    const Shelf& first = app->shelves.shelves[0];
    EXPECT_STREQ(first.title, "Continue playing");
    // One item only: Alpha Quest is in the library too, but without a session it has no place on
    // this shelf.
    ASSERT_EQ(first.item_count, 1);
    EXPECT_STREQ(app->library.games[first.items[0]].id, "b2");
}

TEST_F(WatchSessions, AHandOffCreditsNothingAndAsksForTheEmulatorsMessage) {
    int a = own_game("a1", "Alpha Quest");
    ASSERT_TRUE(launch(a, 0));
    step(0);
    probe.running = true;
    step(1);
    probe.running = false;
    // Seen at 1 and gone at 3 is 2 s, below the 15 s of a session, so this is a hand-off and the
    // notice comes from closed_text.
    std::string notice = step(3);
    EXPECT_NE(log().find("handed off: PC a1 after 2 s\n"), std::string::npos) << log();
    // The hook is given the store and id of the game that closed, not of whatever is selected.
    EXPECT_EQ(g_closed_store + " " + g_closed_id, "PC a1");
    EXPECT_FALSE(notice.empty());
    EXPECT_FALSE(path_exists((dir + "/playtime.txt").c_str()));
    EXPECT_FALSE(watch_current()->active);
}

TEST_F(WatchSessions, ANewLaunchReplacesTheWatchWithoutCreditingTheOldOne) {
    int a = own_game("a1", "Alpha Quest");
    int b = own_game("b2", "Beta Run");
    ASSERT_TRUE(launch(a, 0));
    step(0);
    probe.running = true;
    step(1);
    // Alpha has now run 29 s since it was seen, enough for a session if it ended here, so its
    // absence from the log and the file below is due to the new launch.
    step(30);
    ASSERT_TRUE(launch(b, 31));
    step(31);
    EXPECT_STREQ(watch_current()->id, "b2");
    // The probe still answers yes, left over from Alpha, yet Beta is waiting: the step that begins
    // a watch does not count as a sighting.
    EXPECT_TRUE(watch_waiting());
    step(32);
    probe.running = false;
    // Beta was seen at 32, so 28 s have passed.
    step(60);
    std::string text = log();
    EXPECT_EQ(text.find("ended PC a1"), std::string::npos) << text;
    EXPECT_NE(text.find("ended PC b2 after 28 s"), std::string::npos) << text;
    std::string saved = read_test_file(dir + "/playtime.txt");
    EXPECT_EQ(saved.find("a1 "), std::string::npos) << saved;
}

TEST_F(WatchSessions, AStoreLinkGameWithoutAProgramIsNotWatched) {
    // No game was launched, so the watch has neither a program nor a Steam id to follow and does
    // not become active.
    watch_start("Epic", "fn", true);
    EXPECT_FALSE(watch_current()->active);
    EXPECT_FALSE(watch_waiting());
    watch_start("Steam", "not-a-number", true);
    EXPECT_TRUE(watch_waiting()) << "followed, but its id can never match Steam's running one";
}

TEST_F(WatchSessions, TheBenchLimitGivesUpOnAGameNeverSeen) {
    int a = own_game("a1", "Alpha Quest");
    watch_set_give_up(5);
    ASSERT_TRUE(launch(a, 0));
    step(0);
    step(5);
    // Exactly 5 s is still within the limit; the step at 6 is the first one past it.
    EXPECT_TRUE(watch_waiting());
    step(6);
    // TearDown does not touch the limit, so the test puts it back itself; left at 5 it would carry
    // over to later tests in the same process.
    watch_set_give_up(0);
    EXPECT_FALSE(watch_waiting());
    EXPECT_NE(log().find("not seen running: PC a1\n"), std::string::npos) << log();
}

#if defined(_WIN32)
// A launcher that starts the real game and exits first: the job still holds the game.
TEST_F(WatchSessions, AParentExitingFirstKeepsTheWatchUntilItsChildEnds) {
    // Takes the scripted probe out, so the watch asks about the real processes.
    watch_set_probe(nullptr, nullptr);
    Game g = make_game("PC", "p1", "Launcher Game");
    COPY_FIELD(g.program_path, SOFA_WRITE_ARGS);
    COPY_FIELD(g.arguments, "--child --run 3");
    COPY_FIELD(g.install_dir, dir.c_str());
    app->library.games[app->library.count++] = g;
    ASSERT_TRUE(launch(app->library.count - 1, 0));
    double start = hires_seconds();
    bool parent_gone_while_watched = false;
    while (hires_seconds() - start < 20) {
        double t = hires_seconds() - start;
        step(t);
        const GameWatch* w = watch_current();
        // The handle in w->process is the parent's alone. Finding it ended while the watch is
        // still active shows that something else, the child, keeps the session open.
        if (w->active && w->seen_running && !process_running(w->process, nullptr)) parent_gone_while_watched = true;
        // A watch that has begun and is no longer active is over, which normally leaves the loop
        // long before its 20 s.
        if (w->started >= 0 && !w->active) break;
        sleep_ms(50);
    }
    EXPECT_TRUE(parent_gone_while_watched);
    std::string text = log();
    EXPECT_NE(text.find("playing PC p1\n"), std::string::npos) << text;
    size_t at = text.find("handed off: PC p1 after ");
    ASSERT_NE(at, std::string::npos) << text;
    // The child gets 3 s, but it is first seen at a check some time after the start and the length
    // is cut to whole seconds, so 2 is accepted. Being under 15 s it is logged as a hand-off.
    EXPECT_GE(atoi(text.c_str() + at + strlen("handed off: PC p1 after ")), 2) << text;
}
#endif

#if defined(_WIN32)
// The game's window is found among the top-level windows when Sofabay is in front, passing over
// the console the game opened first.
TEST_F(WatchSessions, TheGamesWindowNotItsConsoleIsBroughtForward) {
    WindowDesc desc = {"SofabayWatchTest", "Sofabay", true, 320, 200, nullptr, nullptr};
    Window own = window_create(&desc, nullptr);
    ASSERT_NE(own.handle, nullptr);
    window_show(own, true);
    // Windows largely reserves changing the foreground window to the process already in front, so
    // without this the rest of the test would prove nothing.
    ASSERT_TRUE(window_is_foreground(own));
    Game g = make_game("PC", "w1", "Window Game");
    COPY_FIELD(g.program_path, SOFA_WRITE_ARGS);
    COPY_FIELD(g.arguments, "--console --window-after 1 --no-front --run 8");
    COPY_FIELD(g.install_dir, dir.c_str());
    app->library.games[app->library.count++] = g;
    ASSERT_TRUE(launch(app->library.count - 1, 0));
    // The scripted probe says the game runs, while the search for its window works on the real
    // process.
    probe.running = true;
    double start = hires_seconds();
    while (hires_seconds() - start < 7 && log().find("brought the game's window") == std::string::npos) {
        double t = hires_seconds() - start;
        // Our own window needs its messages handled, or Windows soon treats it as not responding.
        window_pump();
        bring_game_forward(own, t);
        step(t);
        sleep_ms(20);
    }
    EXPECT_NE(log().find("brought the game's window in front (after "), std::string::npos) << log();
    WindowFacts facts;
    ASSERT_TRUE(window_facts(watch_current()->game_window, &facts, nullptr));
    EXPECT_STREQ(facts.class_name, "SofabayStandInGame");
    EXPECT_TRUE(window_of_game(watch_current()->game_window));
    EXPECT_FALSE(window_of_game(own));
    watch_clear();
    window_hide(own);
}
#endif

#if defined(_WIN32)
// A real game of its own program: in front with its window, Sofabay steps aside after 15 s, and
// when it ends Sofabay is shown again in front and the session is on playtime.txt.
TEST_F(WatchSessions, AnOwnProgramIsSteppedAsideForAndCreditedWhenItEnds) {
    WindowDesc desc = {"SofabayWatchTest", "Sofabay", true, 320, 200, nullptr, nullptr};
    Window own = window_create(&desc, nullptr);
    ASSERT_NE(own.handle, nullptr);
    window_show(own, true);
    // watch_step is given app->window, so this is the window it hides and shows again.
    app->window = own;
    watch_set_probe(nullptr, nullptr);
    Game g = make_game("PC", "r1", "Real Game");
    COPY_FIELD(g.program_path, SOFA_WRITE_ARGS);
    // 18 s is chosen between two limits: more than 15 s, so that Sofabay steps aside and the run
    // counts as a session, and less than 30 s, so that it rounds to 0 minutes, as (18 + 30) / 60
    // is 0.
    COPY_FIELD(g.arguments, "--window-after 0 --run 18");
    COPY_FIELD(g.install_dir, dir.c_str());
    app->library.games[app->library.count++] = g;
    ASSERT_TRUE(launch(app->library.count - 1, 0));
    double start = hires_seconds();
    bool hidden_while_running = false;
    while (hires_seconds() - start < 60) {
        double t = hires_seconds() - start;
        window_pump();
        bring_game_forward(own, t);
        step(t);
        const GameWatch* w = watch_current();
        // Noted during the loop, because by the time the game has ended the window is visible
        // again.
        if (w->active && w->seen_running && !window_is_visible(own)) hidden_while_running = true;
        if (w->started >= 0 && !w->active) break;
        sleep_ms(50);
    }
    // Handles the messages that showing the window has just caused, before its state is checked.
    window_pump();
    EXPECT_TRUE(hidden_while_running);
    EXPECT_TRUE(window_is_visible(own));
    EXPECT_TRUE(window_is_foreground(own));
    std::string text = log();
    EXPECT_NE(text.find("playing PC r1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ended PC r1 after "), std::string::npos) << text;
    std::string saved = read_test_file(dir + "/playtime.txt");
    EXPECT_EQ(saved.rfind("r1 0 ", 0), 0u) << "a session under half a minute: no minutes, but last played\n"
                                             << saved;
    window_hide(own);
    // Drops the app's copy of the handle before TearDown goes on working with app.
    app->window = Window{nullptr};
}
#endif
