#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "art/http.h"
#include "platform/platform.h"
#include "support/test_support.h"

// Offline (even set to the empty string) asks nothing and logs nothing, on every platform; a
// platform without HTTP says so instead of pretending.
TEST(HttpFetch, OfflineAndNotSupported) {
    std::string dir = scratch_folder("http_contract");
    std::string log = dir + "/launcher.log";
    ASSERT_TRUE(write_test_file(dir + "/dest.json", "old"));
    log_open(log.c_str());
    env_set("SOFA_OFFLINE", "");
    uint32_t status = 99;
    char error[160] = "";
    EXPECT_FALSE(http_fetch("http://127.0.0.1:9/x.json", (dir + "/dest.json").c_str(), &status, error, sizeof error));
    EXPECT_EQ(status, 0u);
    EXPECT_STREQ(error, "offline, as asked");
    env_set("SOFA_OFFLINE", nullptr);
#if !defined(SOFA_WIN32)
    status = 99;
    EXPECT_FALSE(http_fetch("http://127.0.0.1:9/x.json", (dir + "/dest.json").c_str(), &status, error, sizeof error));
    EXPECT_EQ(status, 0u);
    EXPECT_STREQ(error, "no HTTP (not supported here)");
#endif
    log_close();
    EXPECT_EQ(read_test_file(log), "");
    EXPECT_EQ(read_test_file(dir + "/dest.json"), "old");
}
