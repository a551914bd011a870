// The loop's pure parts: the clock text, the refresh rate, when a turn is slow, and the frame
// statistics with their late-frame and held-here lines, read back from the log.
#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "core/loop.h"
#include "support/test_support.h"

namespace {

// Counts the lines that begin with the given text; a match in the middle of a line doesn't count.
// A last line without a line break is still looked at.
int count_lines(const std::string& text, const std::string& start) {
    int n = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, start.size(), start) == 0) n++;
        at = end + 1;
    }
    return n;
}

// Each test gets its own log file and a fresh loop state at 60 Hz, where a frame lasts 16.67 ms.
struct LoopLog : ::testing::Test {
    std::string path;
    LoopState* loop = new LoopState();
    void SetUp() override {
        path = scratch_folder("loop_log") + "/launcher.log";
        ASSERT_TRUE(log_open(path.c_str()));
        loop->refresh_rate = 60;
    }
    void TearDown() override {
        log_close();
        delete loop;
    }
    // The log is closed before it is read so that its lines are in the file. A second log is then
    // opened, so whatever is written later, up to the close in TearDown, goes there and not into
    // the text being checked.
    std::string logged() {
        log_close();
        std::string text = read_test_file(path);
        log_open((path + ".more").c_str());
        return text;
    }
};

}  // namespace

// Hours 0 and 12 both show as 12, which a plain remainder by 12 would show as 0.
TEST(ClockText, TwelveHourDial) {
    struct Case {
        int hour, minute;
        const char* want;
    } cases[] = {{0, 5, "12:05 AM"}, {9, 30, "9:30 AM"}, {11, 59, "11:59 AM"},
                 {12, 0, "12:00 PM"}, {13, 7, "1:07 PM"}, {23, 45, "11:45 PM"}};
    for (const Case& c : cases) {
        char out[16];
        clock_text(c.hour, c.minute, out, sizeof out);
        EXPECT_STREQ(out, c.want);
    }
}

// 24 and 1000 are still accepted as they are; 23 and 1200 fall back to 60.
TEST(RefreshRate, UnknownOrAbsurdRatesAreSixty) {
    EXPECT_EQ(sane_refresh_rate(0), 60);
    EXPECT_EQ(sane_refresh_rate(1200), 60);
    EXPECT_EQ(sane_refresh_rate(23), 60);
    EXPECT_EQ(sane_refresh_rate(24), 24);
    EXPECT_EQ(sane_refresh_rate(144), 144);
    EXPECT_EQ(sane_refresh_rate(1000), 1000);
}

// The arguments are, in order: in front, a launch waiting, the window showing, and covered by a
// full-screen window.
TEST(TurnKind, SlowOnlyInTheBackgroundUnlessALaunchIsWaitingInTheOpen) {
    EXPECT_FALSE(loop_turn_is_slow(true, false, true, false));
    EXPECT_TRUE(loop_turn_is_slow(false, false, true, false));   // nothing launched
    EXPECT_FALSE(loop_turn_is_slow(false, true, true, false));   // a launch waits: full rate
    EXPECT_TRUE(loop_turn_is_slow(false, true, true, true));     // ...unless covered by a full-screen window
    EXPECT_TRUE(loop_turn_is_slow(false, true, false, false));   // ...or hidden
}

// The average is (13 * 40 + 16) / 14 = 38.29 ms. The 16 ms frame is under the 25 ms limit, so 13
// of the 14 are late.
TEST_F(LoopLog, TheThirteenthLateFrameIsCountedNotLoggedUntilTheNextSummary) {
    for (int i = 0; i < 13; i++) loop_count_frame(loop, 0.040, i);  // 40 ms > 1.5 x 16.7 ms
    loop_count_frame(loop, 0.016, 13);
    char line[300];
    ASSERT_TRUE(loop_summary_text(loop, "two minutes", line, sizeof line));
    EXPECT_STREQ(line,
                 "frames (two minutes): 14 at 38.29 ms on average (60 Hz is 16.67), worst 40.0 ms, 13 late; 0 more "
                 "drawn at rest");
    // The reset also renews the allowance of logged late frames, so the next one gets its own line
    // again.
    loop_reset_counters(loop);
    loop_count_frame(loop, 0.050, 20);
    std::string text = logged();
    // Twelve from the first run and the one at 20 s; the thirteenth shows only in the summary's
    // count.
    EXPECT_EQ(count_lines(text, "late frame at "), 13);
    EXPECT_NE(text.find("late frame at 20.00 s: 50.0 ms (input 0.0,"), std::string::npos);
}

// Sixty fast frames with a normal one in the middle are not enough, because the run starts again
// from zero. The next fast frame is the 31st in a row and switches holding on.
TEST_F(LoopLog, ThirtyOneFastFramesInARowMeanTheLoopHoldsFramesItself) {
    for (int i = 0; i < 30; i++) loop_count_frame(loop, 0.002, i);
    loop_count_frame(loop, 0.016, 30);  // a normal frame breaks the run
    for (int i = 0; i < 30; i++) loop_count_frame(loop, 0.002, i);
    EXPECT_FALSE(loop->held_here);
    loop_count_frame(loop, 0.002, 99);
    EXPECT_TRUE(loop->held_here);
    std::string text = logged();
    EXPECT_EQ(count_lines(text, "the driver isn't holding frames to the screen: held here, 60 a second"), 1);
}

TEST(Summary, NothingCountedNothingSaid) {
    LoopState* loop = new LoopState();
    loop->refresh_rate = 60;
    // Frames drawn at rest don't make a summary by themselves.
    loop->counters.rest = 40;
    char line[300];
    EXPECT_FALSE(loop_summary_text(loop, "at the end", line, sizeof line));
    delete loop;
}
