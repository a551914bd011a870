/*
 * Checks what the launcher asks of the PC and of its own web addresses: version numbers, update
 * waits, redirected hosts, power, battery and starting with Windows. The address tests work
 * through environment variables, which belong to the whole process, so they are set and cleared
 * inside the test that uses them. The tests that look at the log open one in a scratch folder and
 * compare its full text, so an extra line fails them too. On Windows the start-up test changes the
 * user's real registry entry.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "art/services.h"
#include "core/log.h"
#include "core/pc.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Opens a log for one test and closes it at the end of the scope, also when an assertion leaves
// the test early.
struct LogScope {
    std::string path;
    explicit LogScope(const char* name) : path(scratch_folder(name) + "/launcher.log") { log_open(path.c_str()); }
    // Closes the log before reading, so it belongs after the last action under test. The
    // destructor then closes once more.
    std::string text() {
        log_close();
        return read_test_file(path);
    }
    ~LogScope() { log_close(); }
};

}  // namespace

// Three parts pack into one number as major * 1,000,000 + minor * 1000 + patch, so 1.2 is
// 1,002,000 and missing parts are 0. A patch above 999 is held at 999, or it would spill into the
// minor part: 0.1.1000 gives 1999. Digits are decimal even after zeros. Zero means unusable, so
// 0.0.0 can't be told from malformed text.
TEST(UpdateVersion, NumbersAndMalformedForms) {
    struct Case {
        const char* text;
        uint32_t number;  // 0: not used
    } cases[] = {
        {"0.1.0", 1000},        {"0.1.1", 1001},        {"0.2", 2000},         {"0.2.0", 2000},
        {"0.1", 1000},          {"0.0.9", 9},           {"1", 1000000},     {"1.2", 1002000},
        {"0.1.1000", 1999},     {"0.1.999", 1999},      {"007.08.9", 7008009}, {"999.999.9999999", 999999999},
        {"0", 0},               {"0.0.0", 0},           {"1.2.3.4", 0},        {"1.2.", 0},
        {"1.", 0},              {".1", 0},              {"1..2", 0},           {"v1.2", 0},
        {"0.2.0-beta", 0},      {"1.2-rc1", 0},         {"", 0},               {" 1.2", 0},
        {"1.2 ", 0},            {"+1.2", 0},            {"-1.2", 0},           {"1,2", 0},
        {"1.2.3\n", 0},         {"0.1.0000000000001", 0},  // 17 characters
        {"\xEF\xBC\x91.2", 0},  // a full-width digit
    };
    for (const Case& c : cases) EXPECT_EQ(version_number(c.text), c.number) << "'" << c.text << "'";
    EXPECT_EQ(version_number(nullptr), 0u);
}

// Eight seconds, a minute, ten minutes, then twelve hours for each later attempt.
TEST(UpdateVersion, WaitsBeforeEachAttempt) {
    const int expected[] = {8, 60, 600, 43200, 43200, 43200};
    for (int i = 0; i < 6; i++) EXPECT_EQ(update_wait_seconds(i), expected[i]) << i;
}

TEST(UpdateVersion, AddressFromLatestOrTheSite) {
    UpdateCheck check;
    // Cleared first, since a value already in the environment would change the addresses expected
    // below.
    env_set("SOFA_HOSTS", nullptr);
    env_set("SOFA_LATEST", "http://127.0.0.1:1/v.json");
    ASSERT_TRUE(update_check_prepare(&check, "C:/data"));
    EXPECT_STREQ(check.url, "http://127.0.0.1:1/v.json");
    EXPECT_STREQ(check.copy_path, "C:/data/latest.json");
    EXPECT_FALSE(check.found);
    env_set("SOFA_LATEST", nullptr);
    ASSERT_TRUE(update_check_prepare(&check, "C:/data"));
    EXPECT_STREQ(check.url, "https://sofabay.github.io/latest.json");
    // With SOFA_LATEST unset, the built-in address goes through the same host redirect as the
    // other services.
    env_set("SOFA_HOSTS", "http://127.0.0.1:8123/");
    ASSERT_TRUE(update_check_prepare(&check, "C:/data"));
    EXPECT_STREQ(check.url, "http://127.0.0.1:8123/sofabay.github.io/latest.json");
    env_set("SOFA_HOSTS", nullptr);
    // A data folder this long is refused, not cut to a wrong path.
    EXPECT_FALSE(update_check_prepare(&check, std::string(400, 'd').c_str()));
}

// The scheme is dropped and the rest of the address is put behind the given host, with one slash
// between them however many the setting ends in. Port, query and spaces pass through unchanged. An
// unset or empty setting leaves the address as it is.
TEST(ServiceUrl, HostsRedirectEveryBuiltInAddress) {
    struct Case {
        const char* hosts;  // null: unset
        const char* address;
        const char* url;
    } cases[] = {
        {nullptr, "https://store.steampowered.com/api/appdetails?appids=10",
         "https://store.steampowered.com/api/appdetails?appids=10"},
        {"", "https://api.gog.com/products/1", "https://api.gog.com/products/1"},
        {"http://127.0.0.1:8123", "https://store.steampowered.com/api/appdetails?appids=10&l=english",
         "http://127.0.0.1:8123/store.steampowered.com/api/appdetails?appids=10&l=english"},
        {"http://127.0.0.1:8123//", "https://raw.githubusercontent.com/a b/x.png",
         "http://127.0.0.1:8123/raw.githubusercontent.com/a b/x.png"},
        {"http://127.0.0.1:8123", "http://example.com:8080/p", "http://127.0.0.1:8123/example.com:8080/p"},
    };
    for (const Case& c : cases) {
        env_set("SOFA_HOSTS", c.hosts);
        char out[300];
        ASSERT_TRUE(service_url(out, sizeof out, "%s", c.address)) << c.address;
        EXPECT_STREQ(out, c.url);
    }
    env_set("SOFA_HOSTS", "http://127.0.0.1:8123");
    char small[40];
    // Unredirected, the address is 36 characters and would fit; behind the local host it is 50 and
    // does not. The result must then be empty, not a cut address.
    EXPECT_FALSE(service_url(small, sizeof small, "https://%s/%d", "store.steampowered.com", 12345));
    EXPECT_STREQ(small, "");
    env_set("SOFA_HOSTS", nullptr);
}

TEST(PcActions, BenchPowerActionsOnlyLog) {
    LogScope log("pc_power_bench");
    power_action(POWER_SLEEP, true, Window{});
    power_action(POWER_RESTART, true, Window{});
    power_action(POWER_SHUT_DOWN, true, Window{});
    // No power action has this number, so it adds no line to the log.
    power_action(7, true, Window{});
    EXPECT_EQ(log.text(),
              "power: sleep (a bench: not done)\npower: restart (a bench: not done)\n"
              "power: shut down (a bench: not done)\n");
}

// An override from 0 up is a percentage, with 0 a real reading; -1 stands for no battery and -2
// asks the PC itself.
TEST(PcActions, BatteryOverride) {
    Battery b = battery(55);
    EXPECT_EQ(b.percent, 55);
    EXPECT_FALSE(b.on_mains);
    EXPECT_EQ(battery(-1).percent, -1);
    EXPECT_EQ(battery(0).percent, 0);
    b = battery(-2);  // the PC's own: a percentage, or none (Wine and posix have none)
    EXPECT_TRUE(b.percent == -1 || (b.percent >= 0 && b.percent <= 100));
#if !defined(SOFA_WIN32)
    EXPECT_EQ(b.percent, -1);
#endif
}

TEST(PcActions, StartWithWindows) {
    LogScope log("pc_start_with_windows");
#if defined(SOFA_WIN32)
    // Turned off first, so the test starts from a known state whatever the user's entry was; it is
    // left off at the end.
    ASSERT_TRUE(set_start_with_windows(false));
    EXPECT_FALSE(starts_with_windows());
    EXPECT_TRUE(set_start_with_windows(false));  // not there: counts as deleted
    EXPECT_TRUE(set_start_with_windows(true));
    EXPECT_TRUE(starts_with_windows());
    char value[300];
    ASSERT_TRUE(reg_get_string(REG_ROOT_HKCU, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Sofabay", value,
                               sizeof value));
    // The path stands in quotes so that Windows takes it as one program even with spaces in it.
    EXPECT_EQ(value[0], '"');
    EXPECT_NE(strstr(value, ".exe\""), nullptr) << value;
    EXPECT_TRUE(set_start_with_windows(false));
    EXPECT_FALSE(starts_with_windows());
    // One line for each of the four changes; asking for the state writes none.
    EXPECT_EQ(log.text(),
              "start with Windows off: 0\nstart with Windows off: 0\nstart with Windows on: 0\n"
              "start with Windows off: 0\n");
#else
    EXPECT_FALSE(set_start_with_windows(true));
    EXPECT_FALSE(starts_with_windows());
    EXPECT_EQ(log.text(), "");
#endif
}
