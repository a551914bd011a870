// Launching: the command line, a program run in its folder with its arguments inside a job,
// store links only and only to a registered handler, and the launch status each game leaves.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "library/game.h"
#include "platform/platform.h"
#include "play/launch.h"
#include "screens/home_nav.h"
#include "support/test_support.h"

#ifndef SOFA_WRITE_ARGS
#error "the build passes the stand-in game's path as SOFA_WRITE_ARGS"
#endif

namespace {

struct LogCapture {
    std::string path;
    explicit LogCapture(const char* name) : path(scratch_folder(name) + "/launcher.log") { log_open(path.c_str()); }
    ~LogCapture() { log_close(); }
    // The file is read afresh on each call while the log is still open, so a line can be checked
    // as soon as it has been written.
    std::string text() const { return read_test_file(path); }
    // Waits (bounded) for a line written by another thread or process.
    bool wait_for(const std::string& needle) const {
        // 400 tries with 50 ms between them give up after about 20 seconds.
        for (int i = 0; i < 400; ++i) {
            if (text().find(needle) != std::string::npos) return true;
            sleep_ms(50);
        }
        return false;
    }
};

// Waits up to about 20 seconds for another process to write the file. An empty file counts as not
// written yet, and the empty string returned at the end means it never came.
std::string wait_for_file(const std::string& path) {
    for (int i = 0; i < 400; ++i) {
        std::string s = read_test_file(path);
        if (!s.empty()) return s;
        sleep_ms(50);
    }
    return "";
}


// These two stand for a catalogue that doesn't know the system's emulator and one that does;
// start_game has to cope with a null name.
const char* no_catalogue_name(const char*) { return nullptr; }
const char* catalogue_name(const char*) { return "RetroArch"; }

}  // namespace

TEST(LaunchCommandLine, QuotesTheProgramAndRefusesWhatCantBeQuotedOrWouldBeCut) {
    char out[64];
    // Without arguments the line ends at the closing quote, with no space after it.
    EXPECT_TRUE(build_command_line("C:/Games/A B/game.exe", "", out, sizeof out));
    EXPECT_STREQ(out, "\"C:/Games/A B/game.exe\"");
    // Arguments are appended as they are, so their own quotes reach the program unchanged.
    EXPECT_TRUE(build_command_line("C:/g.exe", "-x \"y z\"", out, sizeof out));
    EXPECT_STREQ(out, "\"C:/g.exe\" -x \"y z\"");
    // A quote inside the path would end the quoted program early and run another one.
    EXPECT_FALSE(build_command_line("C:/a\" b.exe", "", out, sizeof out));
    // The quoted path takes 10 characters, the space 1 and the arguments 60: 71 in all, which does
    // not fit in 64. The output is then emptied, so a cut command line can't be run by mistake.
    std::string args(60, 'a');
    EXPECT_FALSE(build_command_line("C:/g.exe", args.c_str(), out, sizeof out));
    EXPECT_STREQ(out, "");
}

TEST(LaunchProgram, RunsInItsFolderWithItsArgumentsInsideAJob) {
    LogCapture log("launch-run-log");
    std::string folder = scratch_folder("launch-run");
    char message[LAUNCH_MESSAGE_WIDTH] = "";
    // The quotes keep "two words" together, so the program should see three arguments after its
    // own name.
    ASSERT_TRUE(run_program(SOFA_WRITE_ARGS, "one \"two words\" --linger", folder.c_str(), message, sizeof message))
        << message;
    ProcessHandle process = {nullptr};
    JobHandle job = {nullptr};
    // Taking the pending pair hands both handles to the caller, who then has to close them; a
    // second take finds nothing.
    ASSERT_TRUE(take_pending(&process, &job));
    EXPECT_FALSE(take_pending(&process, &job));  // taken once

    // The program runs on its own, so its file may not exist yet when run_program returns.
    std::string args = wait_for_file(folder + "/args.txt");
    ASSERT_FALSE(args.empty());
    // The 4 skips "cwd=" itself; the value runs to the end of that line.
    size_t cwd_at = args.find("cwd=") + 4;
    std::string cwd = args.substr(cwd_at, args.find('\n', cwd_at) - cwd_at);
    // Compared as paths and not as text, because the system may report the same folder with other
    // separators.
    EXPECT_TRUE(same_path(cwd.c_str(), folder.c_str())) << cwd << " vs " << folder;
    // argc is 4 because the program's own name is counted along with the three arguments.
    EXPECT_NE(args.find("argc=4\narg=one\narg=two words\narg=--linger\n"), std::string::npos) << args;
#if defined(SOFA_WIN32)
    EXPECT_NE(args.find("in_job=1"), std::string::npos) << args;
    ASSERT_NE(job.handle, nullptr);
    EXPECT_GE(job_active_processes(job, nullptr), 1);  // it lingers after writing
#else
    // Jobs belong to Windows; elsewhere the handle is null and asking for its count gives -1, not
    // 0, so "unknown" is not read as "ended".
    EXPECT_EQ(job.handle, nullptr);
    EXPECT_EQ(job_active_processes(job, nullptr), -1);
#endif
    // Starts at 99 so that the 0 below must be the exit code the wait delivered.
    uint32_t code = 99;
    EXPECT_TRUE(process_wait(process, 30000, &code));
    EXPECT_EQ(code, 0u);
#if defined(SOFA_WIN32)
    EXPECT_EQ(job_active_processes(job, nullptr), 0);
#endif
    process_close(&process);
    job_close(&job);
    // The line break right after the path shows that the arguments are not part of this log line.
    EXPECT_NE(log.text().find(std::string("run ") + SOFA_WRITE_ARGS + "\n"), std::string::npos) << log.text();
}

TEST(LaunchProgram, FailuresSayWhyAndStartNothing) {
    LogCapture log("launch-fail-log");
    std::string folder = scratch_folder("launch-fail");
    std::string missing = folder + "/gone/game.exe";
    // 1300 characters are more than the command line buffer takes, so this case is refused before
    // anything is started.
    std::string long_args(1300, 'x');
    struct Case {
        std::string program, arguments, message, logged;
    } cases[] = {
        {missing, "", "Windows couldn't start it (error 2).", "run " + missing + ": failed 2"},
        // Sofabay's own refusals give their own reason, not a borrowed system error number.
        {"C:/x\" C:/evil.exe", "", "Sofabay won't start a program whose path holds a double quote.",
         "run C:/x\" C:/evil.exe: refused, its path holds a double quote"},
        {SOFA_WRITE_ARGS, long_args, "Sofabay won't start it: its command line or folder is too long.",
         std::string("run ") + SOFA_WRITE_ARGS + ": refused, it is too long"},
    };
    // Each case checks the user's message and the log line separately, since their wording
    // differs, and that the failure left no handles pending.
    for (const Case& c : cases) {
        char message[LAUNCH_MESSAGE_WIDTH] = "";
        EXPECT_FALSE(run_program(c.program.c_str(), c.arguments.c_str(), folder.c_str(), message, sizeof message));
        EXPECT_STREQ(message, c.message.c_str());
        EXPECT_NE(log.text().find(c.logged + "\n"), std::string::npos) << log.text();
        ProcessHandle p;
        JobHandle j;
        EXPECT_FALSE(take_pending(&p, &j));
    }
    // The last case names a program that really exists, so the absence of its output shows that it
    // was refused and not merely started with cut arguments.
    EXPECT_TRUE(read_test_file(folder + "/args.txt").empty());
}

TEST(LaunchLink, RefusesAnythingButAStoreLink) {
    LogCapture log("launch-refuse-log");
    // The list covers plain paths, web and system schemes, text without a scheme and an empty
    // string; they all get the same message, while the log keeps the link itself.
    const char* links[] = {
        "C:/Windows/notepad.exe", "file:///C:/Windows/notepad.exe", "http://example.com/x",
        "ms-settings:display",    "shell:Startup",                  "not a link",
        "",
    };
    for (const char* link : links) {
        char message[LAUNCH_MESSAGE_WIDTH] = "";
        EXPECT_FALSE(open_link(link, message, sizeof message)) << link;
        EXPECT_STREQ(message, "Sofabay only opens the stores' links, not this one.");
        EXPECT_NE(log.text().find(std::string("open ") + link + ": not a store link\n"), std::string::npos) << link;
    }
    // A quote or line break could step out of the handler's quoted "%1".
    char message[LAUNCH_MESSAGE_WIDTH] = "";
    // Both links begin with a store's scheme, so they pass that test and are refused for the
    // characters they hold.
    EXPECT_FALSE(open_link("steam://rungameid/440\" --evil", message, sizeof message));
    EXPECT_FALSE(open_link("uplay://launch/1\n/0", message, sizeof message));
    // The line break is logged as "?", which keeps one link on one log line.
    EXPECT_NE(log.text().find("open uplay://launch/1?/0: refused, it holds a quote or a control character"),
              std::string::npos) << log.text();
}

TEST(LaunchLink, AStoreSchemeWithNoHandlerFailsAtOnceNamingTheScheme) {
    LogCapture log("launch-nohandler-log");
    char message[LAUNCH_MESSAGE_WIDTH] = "";
    // This relies on a machine where no program is registered for uplay: links.
    EXPECT_FALSE(open_link("uplay://launch/5/0", message, sizeof message));
    EXPECT_STREQ(message, "Nothing on this PC opens uplay: links. Is the store installed?");
    EXPECT_NE(log.text().find("open uplay://launch/5/0: no handler\n"), std::string::npos) << log.text();
}

TEST(LaunchGame, EachKindOfGameLeavesItsLaunchStatus) {
    LogCapture log("launch-games-log");
    std::string folder = scratch_folder("launch-games");
    std::string missing = folder + "/deleted.exe";
    std::vector<Game> games;
    games.push_back(make_game("PC", "x0123456789abcdef", "Folder game"));
    COPY_FIELD(games.back().program_path, SOFA_WRITE_ARGS);
    COPY_FIELD(games.back().install_dir, folder.c_str());
    games.push_back(make_game("PC", "x1", "Deleted game"));
    COPY_FIELD(games.back().program_path, missing.c_str());
    games.push_back(make_game("GBA", "r1", "Cartridge"));  // no emulator_name: the catalogue's
    COPY_FIELD(games.back().program_path, SOFA_WRITE_ARGS);
    COPY_FIELD(games.back().install_dir, folder.c_str());
    COPY_FIELD(games.back().game_file, "C:/roms/a.gba");
    games.push_back(make_game("GBA", "r2", "Cartridge 2"));
    COPY_FIELD(games.back().program_path, SOFA_WRITE_ARGS);
    COPY_FIELD(games.back().install_dir, folder.c_str());
    COPY_FIELD(games.back().game_file, "C:/roms/b.gba");
    COPY_FIELD(games.back().emulator_name, "mGBA");
    games.push_back(make_game("Riot", "valorant", "Riot game"));
    COPY_FIELD(games.back().program_path, SOFA_WRITE_ARGS);
    COPY_FIELD(games.back().install_dir, folder.c_str());
    // With this flag the program that is run belongs to the store: the text names the store, and
    // the launch is neither watched nor left pending.
    games.back().via_store_program = 1;
    games.push_back(make_game("Xbox", "9NBLGGH4R315", "Xbox game"));
    COPY_FIELD(games.back().launch_url, "shell:AppsFolder\\Microsoft.Game_8wekyb3d8bbwe!App");
    games.push_back(make_game("Epic", "Fortnite", "Epic game"));
    COPY_FIELD(games.back().launch_url, "com.epicgames.launcher://apps/a%3Ab%3AFortnite?action=launch&silent=true");
    games.push_back(make_game("GOG", "1207658924", "Bad link game"));
    COPY_FIELD(games.back().launch_url, "C:/Windows/notepad.exe");

    // A case names its game by index, so one game can appear twice: game 2 is launched once with a
    // catalogue that knows the emulator and once with one that doesn't. Game 3 has its own
    // emulator name, which wins over the catalogue's.
    struct Case {
        int index;
        EmulatorNameOf catalogue;
        bool started;
        const char* text;
        bool watched;
    } cases[] = {
        {0, nullptr, true, "Starting it", true},
        {1, nullptr, false, "Windows couldn't start it (error 2).", false},
        {2, catalogue_name, true, "RetroArch is opening it", true},
        {2, no_catalogue_name, true, "Starting it", true},
        {3, catalogue_name, true, "mGBA is opening it", true},
        {4, nullptr, true, "Riot Games is opening it", false},
        {5, nullptr, true, "Starting it", true},
        {6, nullptr, false, "Nothing on this PC opens com.epicgames.launcher: links. Is the store installed?", false},
        {7, nullptr, false, "Sofabay only opens the stores' links, not this one.", false},
    };
    // One state serves all the cases, so each launch must overwrite what the last one left, such
    // as the failure flag set by the second case.
    LaunchState launch;
    launch_reset(&launch);
    for (const Case& c : cases) {
        LaunchChoices choices = {true, true, c.catalogue};
        SCOPED_TRACE(games[c.index].name);
        EXPECT_EQ(start_game(&launch, games.data(), (int)games.size(), c.index, 12.5, nullptr, &choices), c.started);
        EXPECT_EQ(launch.launch_failed, !c.started);
        EXPECT_STREQ(launch.launch_text, c.text);
        // The game and the time are recorded for a failed launch too, so the message can be shown
        // for the right game.
        EXPECT_EQ(launch.launch_game, c.index);
        EXPECT_EQ(launch.launch_at, 12.5);
        EXPECT_FALSE(launch.launch_from_shelf);
        EXPECT_EQ(launch.watch.wanted, c.watched);
        if (c.watched) {
            EXPECT_STREQ(launch.watch.store, games[c.index].store);
            EXPECT_STREQ(launch.watch.id, games[c.index].id);
            EXPECT_TRUE(launch.watch.step_aside);
        }
        ProcessHandle p;
        JobHandle j;
        // A run program waits for the watch unless the store keeps its own sessions.
        bool pending = take_pending(&p, &j);
        // All three conditions matter: the Riot game runs a program but is not watched, and the
        // Xbox game is watched but has a link and no program, so neither leaves handles.
        EXPECT_EQ(pending, c.started && games[c.index].program_path[0] && c.watched);
        if (pending) {
            // Waiting lets this program finish before the next case starts one in the same folder.
            process_wait(p, 30000, nullptr);
            process_close(&p);
            job_close(&j);
        }
    }
    // The Xbox link was handed over on its own thread, which logs what the shell said.
    EXPECT_TRUE(log.wait_for("open shell:AppsFolder\\Microsoft.Game_8wekyb3d8bbwe!App: ")) << log.text();
}

TEST(LaunchGame, FromTheFocusedCoverTheOverlayStartsWhereTheCoverIs) {
    LogCapture log("launch-shelf-log");
    std::string folder = scratch_folder("launch-shelf");
    std::vector<Game> games(1, make_game("PC", "x2", "Shelf game"));
    COPY_FIELD(games[0].program_path, SOFA_WRITE_ARGS);
    COPY_FIELD(games[0].install_dir, folder.c_str());
    LaunchState launch;
    launch_reset(&launch);
    LaunchChoices choices = {false, false, nullptr};
    // Index 3, scrolled by 100, at full focus: the expected rectangle below is worked out from the
    // same three values.
    LaunchRect spot = row_cover_rect(3, 100.0f, 1.0f);  // the home screen's focused cover
    ASSERT_TRUE(start_game(&launch, games.data(), 1, 0, 2.0, &spot, &choices));
    EXPECT_TRUE(launch.launch_from_shelf);
    // The cover of 188 by 282 grows by 1.07 to 201.16 by 301.74. Half of the growth goes to each
    // side, so x is 638 - 6.58 = 631.42, and y is 666 - 9.87 - 8 = 648.13, the 8 being a lift
    // upwards.
    EXPECT_NEAR(launch.launch_from.width, 188 * 1.07, 1e-3);
    EXPECT_NEAR(launch.launch_from.height, 282 * 1.07, 1e-3);
    EXPECT_NEAR(launch.launch_from.x, 3 * 214 + 96 - 100 - (188 * 1.07 - 188) / 2, 1e-3);
    EXPECT_NEAR(launch.launch_from.y, 666 - (282 * 1.07 - 282) / 2 - 8, 1e-3);
    // The next launch from elsewhere does not keep the old rectangle.
    ASSERT_TRUE(start_game(&launch, games.data(), 1, 0, 3.0, nullptr, &choices));
    EXPECT_FALSE(launch.launch_from_shelf);
    // Nothing here takes the handles of the started programs, so they are dropped before another
    // test looks for pending ones.
    drop_pending();
}

TEST(LaunchGame, BattleNetWithItsClientClosedAsksAgainOnlyWithinAMinute) {
    LogCapture log("launch-bnet-log");
    std::string folder = scratch_folder("launch-bnet");
    std::vector<Game> games(1, make_game("Battle.net", "wow", "Battle.net game"));
    COPY_FIELD(games[0].program_path, SOFA_WRITE_ARGS);
    COPY_FIELD(games[0].install_dir, folder.c_str());
    COPY_FIELD(games[0].arguments, "--exec=\"launch wow\"");
    games[0].via_store_program = 1;
    LaunchState launch;
    launch_reset(&launch);
    LaunchChoices choices = {false, false, nullptr};
    ASSERT_TRUE(start_game(&launch, games.data(), 1, 0, 100.0, nullptr, &choices));
    EXPECT_STREQ(launch.launch_text, "Battle.net is opening it");
    EXPECT_FALSE(launch.watch.wanted);
    // The retry remembers the game's index and its id. -1 in first_seen_up means the client has
    // not been seen yet; the first check is due one second after the launch at 100 and the last
    // chance is at 160.
    ASSERT_EQ(launch.battle_net.game, 0);
    EXPECT_STREQ(launch.battle_net.id, "wow");
    EXPECT_EQ(launch.battle_net.first_seen_up, -1);
    EXPECT_EQ(launch.battle_net.next_check, 101.0);
    EXPECT_EQ(launch.battle_net.deadline, 160.0);

    // No client processes show up here: it keeps checking once a second, then gives up.
    battle_net_retry_update(&launch, games.data(), 1, 100.5);
    EXPECT_EQ(launch.battle_net.next_check, 101.0);
    battle_net_retry_update(&launch, games.data(), 1, 101.0);
    EXPECT_EQ(launch.battle_net.next_check, 102.0);
    EXPECT_EQ(launch.battle_net.first_seen_up, -1);
    // Past the deadline the retry is given up, which an index of -1 stands for.
    battle_net_retry_update(&launch, games.data(), 1, 160.5);
    EXPECT_EQ(launch.battle_net.game, -1);
    // A new launch cancels a retry that is still set.
    ASSERT_TRUE(start_game(&launch, games.data(), 1, 0, 200.0, nullptr, &choices));
    // Changing the store's name means the second launch sets no retry of its own, so the -1 below
    // shows that the earlier one was cancelled.
    games[0].store[0] = 'X';
    ASSERT_TRUE(start_game(&launch, games.data(), 1, 0, 201.0, nullptr, &choices));
    EXPECT_EQ(launch.battle_net.game, -1);
}

// Run by tests/e2e/launch_links.sh, which registers the stand-in game as the steam: handler; the
// plain test programs leave it out by filter, so that a run without the handler fails here.
TEST(LaunchLinks, SteamGameGoesToTheRegisteredHandler) {
    char out[600];
    // Asking for more than 0 rejects a variable that is absent, too long or empty. The order
    // matters: the second call overwrites out, which then holds the path that wait_for_file reads
    // further down.
    ASSERT_TRUE(env_get("SOFA_TEST_STEAM_HANDLER", out, sizeof out) > 0 && env_get("SOFA_ARGS_OUT", out, sizeof out) > 0)
        << "needs a steam: handler registered by tests/e2e/launch_links.sh";
    LogCapture log("launch-steam-log");
    std::vector<Game> games(1, make_game("Steam", "440", "Steam game"));
    COPY_FIELD(games[0].launch_url, "steam://rungameid/440");
    LaunchState launch;
    launch_reset(&launch);
    LaunchChoices choices = {true, false, nullptr};
    ASSERT_TRUE(start_game(&launch, games.data(), 1, 0, 5.0, nullptr, &choices)) << launch.launch_text;
    EXPECT_STREQ(launch.launch_text, "Steam is opening it");
    EXPECT_TRUE(launch.watch.wanted);
    EXPECT_STREQ(launch.watch.id, "440");
    // The link is opened on another thread, so its log line may come after start_game has
    // returned.
    ASSERT_TRUE(log.wait_for("open steam://rungameid/440: ")) << log.text();
    std::string text = log.text();
    // 28 is the length of the text searched for, so the number is read from just after it. The
    // shell's open call reports success with a value above 32.
    int result = atoi(text.c_str() + text.find("open steam://rungameid/440: ") + 28);
    EXPECT_GT(result, 32) << text;
    std::string args = wait_for_file(out);
    EXPECT_NE(args.find("arg=steam://rungameid/440\n"), std::string::npos) << args;
}

// A damaged library.cache once handed "shell:AppsFolder\\..\\x.exe" to the shell, which ran it:
// only the link a store makes from the record's id is opened.
TEST(LaunchRecord, OnlyTheLinkItsStoreMakesIsOpened) {
    // The rows change one thing at a time. A matching id is not enough: "44x" stands in both the
    // record and the link and is refused because a Steam id is made of digits. Anything added
    // after the id is refused as well.
    struct Case {
        const char* store;
        const char* id;
        const char* link;
        bool fits;
    } cases[] = {
        {"Steam", "440", "steam://rungameid/440", true},
        {"Steam", "440", "steam://rungameid/441", false},
        {"Steam", "44x", "steam://rungameid/44x", false},
        {"Steam", "440", "steam://rungameid/440 -console", false},
        {"Steam", "440", "steam://install/440", false},
        {"Xbox", "9NBLGGH4R315", "shell:AppsFolder\\Microsoft.Game_8wekyb3d8bbwe!App", true},
        {"Xbox", "Microsoft.Game_8wekyb3d8bbwe", "shell:AppsFolder\\Microsoft.Game_8wekyb3d8bbwe!Game.App1", true},
        {"Xbox", "9NBLGGH4R315", "shell:AppsFolder\\..\\x.exe", false},
        {"Xbox", "9NBLGGH4R315", "shell:AppsFolder\\..\\x_8wekyb3d8bbwe!App", false},
        {"Xbox", "9NBLGGH4R315", "shell:AppsFolder\\Microsoft.Game_8wekyb3d8bbwe!App\\..\\x.exe", false},
        {"Xbox", "9NBLGGH4R315", "shell:AppsFolder\\Microsoft.Game_short!App", false},
        {"Xbox", "9NBLGGH4R315", "shell:AppsFolder\\Microsoft.Game_8wekyb3d8bbwe!1App", false},
        {"Epic", "Fortnite", "com.epicgames.launcher://apps/fn%3A4fe7%3AFortnite?action=launch&silent=true", true},
        {"Epic", "Fortnite", "com.epicgames.launcher://apps/fn%3A4fe7%3AOther?action=launch&silent=true", false},
        {"Epic", "Fortnite", "com.epicgames.launcher://apps/f&n%3A4fe7%3AFortnite?action=launch&silent=true", false},
        {"Ubisoft", "635", "uplay://launch/635/0", true},
        {"Ubisoft", "635", "uplay://launch/635/0&x", false},
        {"Amazon", "amzn1.adg.product.0ac3-5b", "amazon-games://play/amzn1.adg.product.0ac3-5b", true},
        {"Amazon", "a b", "amazon-games://play/a b", false},
        {"EA", "Origin.OFR.50.0002694", "origin2://game/launch?offerIds=Origin.OFR.50.0002694,DR:2253", true},
        {"EA", "Origin.OFR.50.0002694", "origin2://game/launch?offerIds=Origin.OFR.50.0002694&x=1", false},
        {"EA", "Origin.OFR.50.0002694", "origin2://game/launch?offerIds=Origin.OFR.50.0002694,", false},
        {"GOG", "1207658924", "goggalaxy://openGameView/1207658924", false},  // GOG starts programs
        {"PC", "x1", "", false},
    };
    for (const Case& c : cases) {
        Game g = make_game(c.store, c.id, "Game");
        COPY_FIELD(g.launch_url, c.link);
        // The Xbox id 9NBLGGH4R315 does not occur in its link, so there the link is judged by its
        // form: "_short" fails where "_8wekyb3d8bbwe" passes, and an app name may not begin with a
        // digit. Stores that start programs have no link that fits, and neither does an empty one.
        EXPECT_EQ(link_fits_record(&g), c.fits) << c.store << " " << c.link;
    }
}

// A .bat or .cmd runs through cmd.exe: an unquoted "Mario & echo X > f" ran the injected command
// and a quoted %PATH% was still expanded.
TEST(LaunchProgram, BatchProgramsNeverGetArgumentsThatCmdWouldActOn) {
    // The refusals cover an operator outside quotes, a percent sign even inside them, parentheses,
    // exclamation marks and a quote left open. The program's own path is checked too, so
    // "C:/100%/run.bat" is refused without any arguments.
    struct Case {
        const char* program;
        const char* arguments;
        bool refused;
    } cases[] = {
        {"C:/Games/run.bat", "Mario & echo X > f", true},
        {"C:/Games/run.cmd", "\"%PATH%\"", true},
        {"C:/Games/RUN.BAT. ", "a | b", true},  // Windows drops trailing dots and spaces
        {"C:/Games/run.bat", "\"Mario & Luigi\" -full", false},  // inside quotes & is a letter
        {"C:/Games/run.bat", "\"open", true},
        {"C:/Games/run.bat", "a\\\" & calc", true},  // cmd.exe has no backslash escape
        {"C:/Games/run.bat", "-rom \"D:/roms/Mario (USA).sfc\"", false},
        {"C:/Games/run.bat", "(x)", true},
        {"C:/Games/run.bat", "!x!", true},
        {"C:/100%/run.bat", "", true},
        {"C:/Games/game.exe", "Mario & echo X > f %PATH%", false},  // no cmd.exe in the way
    };
    // This checks the decision alone, without starting anything; the rest of the test shows that
    // run_program obeys it.
    for (const Case& c : cases) EXPECT_EQ(cmd_would_act_on(c.program, c.arguments), c.refused) << c.program << " " << c.arguments;

    LogCapture log("launch-batch-log");
    std::string folder = scratch_folder("launch-batch");
    std::string batch = folder + "/start.bat";
    // If this batch file ran, %* would put the arguments into its echo line and "& echo X > f"
    // would become a command of its own.
    write_test_file(batch, "@echo off\r\necho %* > args.txt\r\n");
    char message[LAUNCH_MESSAGE_WIDTH] = "";
    EXPECT_FALSE(run_program(batch.c_str(), "Mario & echo X > f", folder.c_str(), message, sizeof message));
    EXPECT_STREQ(message, "Sofabay won't start it: cmd.exe would act on its arguments.");
    EXPECT_NE(log.text().find("run " + batch + ": refused, cmd.exe would act on its arguments\n"), std::string::npos);
    ProcessHandle p;
    JobHandle j;
    // A refused batch file must leave no handles, just like the other failures.
    EXPECT_FALSE(take_pending(&p, &j));
    // The file f would appear in the working folder if cmd.exe had acted on the arguments, so its
    // absence shows that the refusal came before the start.
    EXPECT_FALSE(path_exists((folder + "/f").c_str()));
}
