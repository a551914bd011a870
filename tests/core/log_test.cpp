#include <gtest/gtest.h>

#include <string>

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
