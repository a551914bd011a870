// The art worker through real WinHTTP against the loopback server: a store that refuses (429,
// 500, 503) or does not answer climbs the back-off ladder, one request per pause and none while
// a pause runs, and a success afterwards finds the game. Pauses are scaled down a thousandfold.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "art/art.h"
#include "core/log.h"
#include "library/game.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

std::string env(const char* name) {
    char v[600];
    return env_get(name, v, sizeof v) > 0 ? std::string(v) : std::string();
}

int lines_with(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) n++;
    return n;
}

TEST(ArtAgainstServer, RefusalsClimbTheLadderOneRequestPerPauseAndASuccessEndsIt) {
    std::string server = env("SOFA_TEST_SERVER");
    ASSERT_FALSE(server.empty()) << "run through tests/server/with_server.sh";
    std::string dir = scratch_folder("ArtAgainstServer");
    std::string log_path = dir + "/launcher.log";
    ASSERT_TRUE(log_open(log_path.c_str()));
    std::string details_file = env("SOFA_TEST_SERVER_ROOT") + "/store.steampowered.com/api/appdetails";
    ASSERT_TRUE(write_test_file(details_file,
                                R"({"70":{"success":true,"data":{"name":"Refused","genres":[{"id":"1","description":"Action"}]}}})"));

    // Each refusal moves the store's address on to the next way of refusing.
    const std::string ways[] = {server + "/status/429", server + "/status/429", server + "/status/500",
                                "http://127.0.0.1:9", server + "/status/503", server};
    env_set("SOFA_HOSTS", ways[0].c_str());
    art_set_time_scale_for_tests(0.001);
    ASSERT_TRUE(art_start((dir + "/cache").c_str()));
    Game g = make_game("Steam", "70", "Refused");
    art_request(&g, 1, false);
    const char* const PAUSE = "store requests pause for ";
    for (int k = 1; k < 6; k++) {
        std::string log;
        for (int waited = 0; waited < 30000; waited += 2) {
            log = read_test_file(log_path);
            if (lines_with(log, PAUSE) >= k) break;
            sleep_ms(2);
        }
        ASSERT_GE(lines_with(log, PAUSE), k) << log;
        env_set("SOFA_HOSTS", ways[k].c_str());
    }
    GameDetails d = {};
    for (int waited = 0; waited < 30000 && d.state != ART_FOUND; waited += 20) {
        sleep_ms(20);
        art_details(&g, &d);
    }
    EXPECT_EQ(d.state, ART_FOUND);
    EXPECT_STREQ(d.genres, "Action");
    ASSERT_TRUE(art_wait_idle_for_tests(20000));
    log_close();
    env_set("SOFA_HOSTS", nullptr);

    std::string log = read_test_file(log_path);
    std::vector<std::string> got;
    for (size_t at = 0; (at = log.find("art: the store ", at)) != std::string::npos; at++)
        got.push_back(log.substr(at, log.find('\n', at) - at));
    const char* const want[] = {
        "art: the store refused (HTTP 429); store requests pause for 5 minutes",
        "art: the store refused (HTTP 429); store requests pause for 10 minutes",
        "art: the store refused (HTTP 500); store requests pause for 20 minutes",
        "art: the store did not answer; store requests pause for 40 minutes",
        "art: the store refused (HTTP 503); store requests pause for 60 minutes",
    };
    ASSERT_GE(got.size(), 5u) << log;
    for (int i = 0; i < 5; i++) EXPECT_EQ(got[i], want[i]);
    // One request per refusal and none while a pause ran: four refusals came from the server,
    // then the answer.
    std::string requests = read_test_file(env("SOFA_TEST_SERVER_LOG"));
    EXPECT_EQ(lines_with(requests, "/store.steampowered.com/api/appdetails?appids=70&l=english"), 5) << requests;
    EXPECT_EQ(lines_with(requests, "GET /store.steampowered.com/api/appdetails?appids=70&l=english 200"), 1)
        << requests;
}

}  // namespace
