// The hero's facts texts: last played, time played and size, at their boundaries.
#include <gtest/gtest.h>

#include "library/game.h"
#include "screens/game_texts.h"

TEST(HomeTexts, LastPlayed) {
    const int64_t now = 1800000000;
    // The ages sit mostly in pairs one second either side of a step, so a comparison that is off
    // by one shows at once. Units are cut, not rounded: 3599 s gives 59 minutes and 2591999 s
    // gives 29 days. A time in the future (-50) reads as just now.
    struct {
        int64_t ago;
        const char* want;
    } cases[] = {
        {-50, "Played just now"},      {119, "Played just now"},        {120, "Played 2 minutes ago"},
        {3599, "Played 59 minutes ago"}, {3600, "Played an hour ago"},  {7199, "Played an hour ago"},
        {7200, "Played 2 hours ago"},
        {86399, "Played 23 hours ago"}, {86400, "Played yesterday"},   {172799, "Played yesterday"},   {172800, "Played 2 days ago"},
        {2591999, "Played 29 days ago"},
    };
    for (const auto& c : cases) {
        char out[80];
        last_played_text(now - c.ago, now, out, sizeof out);
        EXPECT_STREQ(out, c.want) << c.ago;
    }
    char out[80];
    // A stored time of 0 means never played, not a date in 1970.
    last_played_text(0, now, out, sizeof out);
    EXPECT_STREQ(out, "Not played yet");
    // Exactly 30 days is the first age shown as a date. The day can shift with the local time
    // zone, so only the start and the year are checked.
    last_played_text(now - 2592000, now, out, sizeof out);
    EXPECT_EQ(strncmp(out, "Played ", 7), 0);
    EXPECT_NE(strstr(out, ", 2026"), nullptr) << out;  // "Played Dec 16, 2026" in local time
}

TEST(HomeTexts, PlayTimeAndSize) {
    // From 60 minutes the text has one decimal, so 599 / 60 = 9.98 shows as 10.0. From 600 it
    // rounds to whole hours: 629 gives 10 and 630 gives 11. The largest int shows that rounding
    // must not overflow.
    struct {
        int minutes;
        const char* want;
    } times[] = {{0, ""}, {1, "1 minute played"}, {59, "59 minutes played"}, {90, "1.5 hours played"},
                 {599, "10.0 hours played"}, {600, "10 hours played"}, {629, "10 hours played"}, {630, "11 hours played"},
                 {2147483647, "35791394 hours played"}};  // an outside "Playtime" at its largest
    for (const auto& c : times) {
        char out[48];
        play_time_text(c.minutes, out, sizeof out);
        EXPECT_STREQ(out, c.want) << c.minutes;
    }
    // Megabytes are decimal and go up by one at each full million: 999999 bytes is 1 MB, 1000000
    // is 2 MB. Gigabytes start at 1000000000 with one decimal. Size 0 gives an empty text.
    struct {
        int64_t bytes;
        const char* want;
    } sizes[] = {{0, ""}, {1, "1 MB"}, {999999, "1 MB"}, {1000000, "2 MB"}, {999999999, "1000 MB"},
                 {1000000000, "1.0 GB"}, {12345678901ll, "12.3 GB"}};
    for (const auto& c : sizes) {
        char out[32];
        size_text(c.bytes, out, sizeof out);
        EXPECT_STREQ(out, c.want) << c.bytes;
    }
}

TEST(HomeTexts, HowAGameStarts) {
    Game g = {};
    char out[64];
    COPY_FIELD(g.store, "Steam");
    COPY_FIELD(g.launch_url, "steam://rungameid/1");
    starts_text(&g, out, sizeof out);
    EXPECT_STREQ(out, "Opens in Steam");
    // The Steam address is still in launch_url, so the changed text comes from the store alone.
    COPY_FIELD(g.store, "Xbox");
    starts_text(&g, out, sizeof out);
    EXPECT_STREQ(out, "Starts through Windows");
    Game pc = {};
    COPY_FIELD(pc.store, "PC");
    COPY_FIELD(pc.program_path, "C:/Games/x.exe");
    starts_text(&pc, out, sizeof out);
    EXPECT_STREQ(out, "Starts on its own");
    // A game for an emulator: its own emulator name, else the catalogue's name for its program.
    Game rom = {};
    COPY_FIELD(rom.store, "SNES");
    COPY_FIELD(rom.game_file, "C:/Roms/a.sfc");
    COPY_FIELD(rom.program_path, "C:/Emulators/RetroArch/retroarch.exe");
    starts_text(&rom, out, sizeof out);
    EXPECT_STREQ(out, "Opens in RetroArch");
    COPY_FIELD(rom.emulator_name, "My Snes");
    starts_text(&rom, out, sizeof out);
    EXPECT_STREQ(out, "Opens in My Snes");
    // With no name of its own and a program the catalogue doesn't know, the general wording is
    // left.
    rom.emulator_name[0] = 0;
    COPY_FIELD(rom.program_path, "C:/Tools/unknown.exe");
    starts_text(&rom, out, sizeof out);
    EXPECT_STREQ(out, "Opens in its emulator");
}
