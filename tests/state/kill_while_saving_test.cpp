// A process killed at random moments while it changes marks.txt and settings.txt: after each
// kill every file is the last one saved or the one before, whole, and the next start reads it
// and saves again. Native only: it forks and kills with SIGKILL.
#include <gtest/gtest.h>

#if !defined(SOFA_WIN32)

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>

#include "library/game.h"
#include "platform/platform.h"
#include "state/marks.h"
#include "state/settings.h"
#include "support/test_support.h"

namespace {

enum { FILLER_MARKS = 300, FILLER_FOLDERS = 60, FILLER_EMULATORS = 20, RUNS = 40 };

Game numbered_game(const char* store, int i) {
    char id[32];
    snprintf(id, sizeof id, "g%d", i);
    return make_game(store, id, "Filler game with a name long enough to make the file take a while");
}

// The first state, written before any kill.
void lay_first_state(const std::string& dir) {
    std::unique_ptr<Marks> marks(new Marks);
    load_marks(marks.get(), dir.c_str());
    for (int i = 0; i < FILLER_MARKS; i++) {
        Game g = numbered_game("GOG", i);
        ASSERT_TRUE(set_mark(marks.get(), 'n', &g, "Own name", "Filler game"));
    }
    Game counter = numbered_game("Steam", 0);
    ASSERT_TRUE(set_mark(marks.get(), 'n', &counter, "v0", ""));
    std::unique_ptr<Settings> s(new Settings);
    std::string path = dir + "/settings.txt";
    load_settings(s.get(), path.c_str());
    char folder[SETTINGS_PATH_WIDTH];
    for (int i = 0; i < FILLER_FOLDERS; i++) {
        snprintf(folder, sizeof folder, "C:/Games/Filler folder %03d with a long enough name to take room", i);
        ASSERT_TRUE(add_folder(s.get(), folder));
    }
    for (int i = 0; i < FILLER_EMULATORS; i++) {
        char name[48];
        snprintf(name, sizeof name, "Emu %d", i);
        EmulatorEntry* e = find_emulator_entry(s.get(), name, true);
        ASSERT_NE(e, nullptr);
        e->added_by_user = true;
        snprintf(e->program, sizeof e->program, "C:/Emulators/%d/emu.exe", i);
        snprintf(e->launch_options, sizeof e->launch_options, "-f \"{ImagePath}\" --name \"{Name}\"");
        COPY_FIELD(e->systems, " gba snes ");
    }
    ASSERT_TRUE(set_system_choice(s.get(), "gba", "v0"));
    ASSERT_TRUE(save_settings(s.get(), path.c_str()));
}

// The child: version k changes the counter mark, then the favourite (there for odd k), then the
// settings' gba choice, and only then logs k. Never returns.
[[noreturn]] void keep_changing(const std::string& dir, int log_fd) {
    Marks* marks = new Marks;
    Settings* s = new Settings;
    std::string path = dir + "/settings.txt";
    load_marks(marks, dir.c_str());
    load_settings(s, path.c_str());
    Game counter = numbered_game("Steam", 0);
    Game favourite = numbered_game("Steam", 1);
    for (int k = 1; k < 1000000; k++) {
        char text[16];
        snprintf(text, sizeof text, "v%d", k);
        set_mark(marks, 'n', &counter, text, "");
        toggle_mark(marks, 'f', &favourite, k % 2 == 1);
        set_system_choice(s, "gba", text);
        save_settings(s, path.c_str());
        char line[16];
        int n = snprintf(line, sizeof line, "%d\n", k);
        if (write(log_fd, line, (size_t)n) != n) break;
    }
    _exit(0);
}

int last_logged(const std::string& log) {
    size_t end = log.size();
    if (end == 0) return 0;
    size_t start = log.rfind('\n', end - 2);
    return atoi(log.c_str() + (start == std::string::npos ? 0 : start + 1));
}

int version_of(const char* text) { return text[0] == 'v' ? atoi(text + 1) : -1; }

TEST(KillWhileSaving, EveryFileIsOldOrNewAndWholeAndTheNextStartReadsIt) {
    std::string dir = scratch_folder("kill_while_saving");
    lay_first_state(dir);
    std::mt19937 rng(20261216);
    std::unique_ptr<Marks> marks(new Marks);
    std::unique_ptr<Settings> s(new Settings);
    std::string settings_path = dir + "/settings.txt", log_path = dir + "/versions.log";
    int seen_progress = 0;
    for (int run = 0; run < RUNS; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        int log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        ASSERT_GE(log_fd, 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) keep_changing(dir, log_fd);
        close(log_fd);
        // Every other run waits for a first whole change before its random moment, so that a slow
        // machine (each save taking longer than the longest wait) still kills after some.
        if (run % 2)
            for (int waited = 0; waited < 5000 && last_logged(read_test_file(log_path)) == 0; waited++) usleep(1000);
        usleep(1000 + rng() % 40000);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        int logged = last_logged(read_test_file(log_path));
        seen_progress += logged > 0;
        // Every run starts from version 0: the files hold the last version logged or the next.
        load_marks(marks.get(), dir.c_str());
        ASSERT_FALSE(marks->left_alone);
        ASSERT_EQ(marks->count, FILLER_MARKS + 1 + (find_mark(marks.get(), 'f', "Steam", "g1") >= 0));
        for (int i = 0; i < FILLER_MARKS; i++) {
            char id[32];
            snprintf(id, sizeof id, "g%d", i);
            int m = find_mark(marks.get(), 'n', "GOG", id);
            ASSERT_GE(m, 0) << id;
            ASSERT_STREQ(marks->marks[m].text, "Own name");
            ASSERT_STREQ(marks->marks[m].text2, "Filler game");
        }
        int c = find_mark(marks.get(), 'n', "Steam", "g0");
        ASSERT_GE(c, 0);
        int marks_version = version_of(marks->marks[c].text);
        bool favourite = find_mark(marks.get(), 'f', "Steam", "g1") >= 0;

        load_settings(s.get(), settings_path.c_str());
        ASSERT_FALSE(s->left_alone);
        ASSERT_EQ(s->folder_count, FILLER_FOLDERS);
        ASSERT_EQ(s->emulator_count, FILLER_EMULATORS);
        for (int i = 0; i < FILLER_EMULATORS; i++)
            ASSERT_STREQ(s->emulators[i].launch_options, "-f \"{ImagePath}\" --name \"{Name}\"");
        int settings_version = version_of(system_choice(s.get(), "gba"));

        if (logged > 0) {
            EXPECT_TRUE(marks_version == logged || marks_version == logged + 1) << marks_version << " " << logged;
            EXPECT_TRUE(settings_version == logged || settings_version == logged + 1) << settings_version;
            if (marks_version == logged) EXPECT_EQ(favourite, logged % 2 == 1);
            if (settings_version == logged + 1) EXPECT_EQ(favourite, (logged + 1) % 2 == 1);
        } else {
            EXPECT_TRUE(marks_version == 0 || marks_version == 1) << marks_version;
            EXPECT_TRUE(settings_version == 0 || settings_version == 1) << settings_version;
        }

        // The next start saves over whatever part file the kill left.
        Game counter = numbered_game("Steam", 0);
        ASSERT_TRUE(set_mark(marks.get(), 'n', &counter, "v0", ""));
        ASSERT_TRUE(set_system_choice(s.get(), "gba", "v0"));
        ASSERT_TRUE(save_settings(s.get(), settings_path.c_str()));
        Game favourite_game = numbered_game("Steam", 1);
        ASSERT_TRUE(toggle_mark(marks.get(), 'f', &favourite_game, false));
    }
    EXPECT_GT(seen_progress, 0);  // at least some kills came after whole changes
}

}  // namespace

#endif
