#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/log.h"
#include "support/test_support.h"

// A store name with a line break wrote a line of its own into launcher.log.
TEST(Log, OutsideTextCannotForgeALine) {
    std::string path = scratch_folder("log_controls") + "/launcher.log";
    ASSERT_TRUE(log_open(path.c_str()));
    log_line("game found: %s", "Evil\nSteam (C:/x): 99 game(s)\r\tand\x01\x7f");
    log_text("plain\nsecond");
    log_close();
    EXPECT_EQ(read_test_file(path),
              "game found: Evil\\nSteam (C:/x): 99 game(s)\\r\\tand\\x01\\x7f\n"
              "plain\\nsecond\n");
}

// Start-up work done on a thread beside the window: its lines are held and written in one piece
// after the lines the main thread wrote meanwhile, escaped as any other line.
TEST(Log, HeldLinesComeOutInOnePieceWhenWritten) {
    std::string path = scratch_folder("log_hold") + "/launcher.log";
    ASSERT_TRUE(log_open(path.c_str()));
    log_text("first");
    LogHold held;
    std::thread worker([&held] {
        log_hold_begin(&held);
        log_line("sounds: %d of %d loaded", 7, 7);
        log_text("library\nline");
        log_hold_end();
        log_text("after the hold");
    });
    worker.join();
    log_text("GL");
    log_hold_write(&held);
    log_text("last");
    log_hold_write(&held);  // written once only
    log_close();
    EXPECT_EQ(read_test_file(path), "first\nafter the hold\nGL\nsounds: 7 of 7 loaded\nlibrary\\nline\nlast\n");
}
