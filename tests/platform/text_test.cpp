// The bounded text helpers: an appender that stops at the first piece that does not fit, a path
// join that fails rather than cut, ASCII folding that leaves UTF-8 alone, and the key hash.
#include <gtest/gtest.h>

#include <string.h>

#include "platform/text.h"

TEST(Text, TheAppenderKeepsWholePiecesAndSaysWhenOneDidNotFit) {
    char out[12];
    Appender a = appender(out, sizeof out);
    EXPECT_TRUE(append(&a, "abc"));
    EXPECT_TRUE(append_format(&a, "-%d", 42));
    EXPECT_STREQ(out, "abc-42");
    EXPECT_FALSE(append_format(&a, "%s", "too long"));  // 6 + 8 > 11: the piece is left out whole
    EXPECT_STREQ(out, "abc-42");
    EXPECT_TRUE(a.cut);
    EXPECT_FALSE(append(&a, "x"));  // nothing after a cut, even what would fit
    EXPECT_STREQ(out, "abc-42");

    Appender exact = appender(out, sizeof out);
    EXPECT_TRUE(append(&exact, "12345678901"));  // 11 bytes and the zero: exactly full
    EXPECT_FALSE(exact.cut);

    strcpy(out, "Steam");
    Appender after = appender_after(out, sizeof out);
    EXPECT_TRUE(append(&after, "; 2"));
    EXPECT_STREQ(out, "Steam; 2");
}

TEST(Text, PathJoinFailsOnTruncationInsteadOfNamingAnotherFile) {
    char out[20];
    EXPECT_TRUE(path_join(out, sizeof out, "C:/data", "marks.txt"));
    EXPECT_STREQ(out, "C:/data/marks.txt");
    EXPECT_FALSE(path_join(out, sizeof out, "C:/data", "settings.txt"));  // cut, it names another file
    EXPECT_STREQ(out, "");
}

TEST(Text, AsciiFoldingAndTheKeyHash) {
    EXPECT_TRUE(same_ascii_nocase("Steam", "sTEAM"));
    EXPECT_FALSE(same_ascii_nocase("Steam", "Steam2"));
    EXPECT_FALSE(same_ascii_nocase("\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9"));  // UTF-8 is not folded
    EXPECT_TRUE(starts_with_ascii_nocase("Shell:AppsFolder\\x", "shell:appsfolder\\"));
    EXPECT_FALSE(starts_with_ascii_nocase("shell", "shell:"));
    EXPECT_EQ(key_hash("", ""), 0x811C9DC5u);
    EXPECT_EQ(key_hash("", "a"), 0xE40C292Cu);  // FNV-1a 32 of "a"
    EXPECT_EQ(key_hash("St", "eam"), key_hash("Steam", ""));  // the store's bytes, then the id's
}
