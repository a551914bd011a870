#include <gtest/gtest.h>
#include <string.h>

#include "core/app.h"

struct ScriptCase {
    const char* script;
    int count;
    const char* letters;
};

TEST(PressScript, EntriesAreKeptUntilTheScriptEnds) {
    const ScriptCase cases[] = {
        {"1D,1.5A", 2, "DA"},
        {"1D,2", 1, "D"},        // an entry without a letter ends the script
        {"1D 2A", 1, "D"},       // a space ends it
        {"1D,", 1, "D"},
        {"D", 0, ""},            // no number
        {"0.5_,1.25a,3E", 3, "_aE"},
        {"2e,3e", 2, "ee"},      // a letter after the number is never an exponent
        {"", 0, ""},
        {"1@100:200,2%-5:7.5,3~", 3, "@%~"},
        {"1@100,2D", 0, ""},     // a pointer entry without its y is not kept
        {"3A,1D,2U,1L", 4, "DLUA"},  // put in time order; equal times keep the order given
    };
    for (const ScriptCase& c : cases) {
        PressEvent events[MAX_PRESS_EVENTS];
        int n = parse_press_script(c.script, events, MAX_PRESS_EVENTS);
        EXPECT_EQ(n, c.count) << c.script;
        for (int i = 0; i < n && i < (int)strlen(c.letters); i++) EXPECT_EQ(events[i].letter, c.letters[i]) << c.script;
    }
}

TEST(PressScript, PointerEntriesCarryTheirPosition) {
    PressEvent e[4];
    ASSERT_EQ(parse_press_script("1.5@100:200,2%-5:7.5", e, 4), 2);
    EXPECT_DOUBLE_EQ(e[0].time, 1.5);
    EXPECT_FLOAT_EQ(e[0].x, 100);
    EXPECT_FLOAT_EQ(e[0].y, 200);
    EXPECT_FLOAT_EQ(e[1].x, -5);
    EXPECT_FLOAT_EQ(e[1].y, 7.5f);
}

TEST(PressScript, A97thEntryIsIgnored) {
    std::string script;
    for (int i = 0; i < 97; i++) script += (i ? "," : "") + std::to_string(i) + "D";
    StartOptions o;
    parse_command_line(("--press " + script).c_str(), &o);
    EXPECT_EQ(o.press_count, 96);
    EXPECT_DOUBLE_EQ(o.press[95].time, 95);
}

TEST(CommandLine, OptionsAreFoundAnywhere) {
    StartOptions o;
    parse_command_line("--mute --battery 42 --window --bench 2.5", &o);
    EXPECT_TRUE(o.windowed);
    EXPECT_TRUE(o.mute);
    EXPECT_TRUE(o.bench);
    EXPECT_DOUBLE_EQ(o.bench_seconds, 2.5);
    EXPECT_EQ(o.battery_override, 42);

    parse_command_line("", &o);
    EXPECT_FALSE(o.windowed || o.mute || o.bench);
    EXPECT_EQ(o.battery_override, -2);

    parse_command_line("--battery -1 --press 1D", &o);
    EXPECT_EQ(o.battery_override, -1);
    EXPECT_TRUE(o.bench);  // a press script with an entry turns bench mode on
    EXPECT_DOUBLE_EQ(o.bench_seconds, 0);

    parse_command_line("--press x", &o);
    EXPECT_FALSE(o.bench);
}
