// http_fetch through real WinHTTP against the tests' loopback server (tests/server), which
// with_server.sh starts around this program, and the art worker's back-off against it (last, in
// this file, so that it never makes the process's first fetch). The first test must stay first:
// it needs the process's first fetch.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "art/art.h"
#include "art/json.h"
#include "core/log.h"
#include "core/pc.h"
#include "library/game.h"
#include "art/http.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

std::string env(const char* name) {
    char v[600];
    return env_get(name, v, sizeof v) > 0 ? std::string(v) : std::string();
}

std::string server() { return env("SOFA_TEST_SERVER"); }

int server_requests() {
    std::string log = read_test_file(env("SOFA_TEST_SERVER_LOG"));
    int n = 0;
    for (char c : log) n += c == '\n';
    return n;
}

// The server writes a request's line after its answer has gone, so a count taken just after a
// fetch may still miss that fetch: this one waits until the count has held for 200 ms.
int settled_requests() {
    int n = server_requests();
    for (int held = 0, waited = 0; held < 200 && waited < 3000; waited += 20) {
        sleep_ms(20);
        int now = server_requests();
        held = now == n ? held + 20 : 0;
        n = now;
    }
    return n;
}

const char* const UNTOUCHED = "untouched";
const uint32_t ANY_FAILURE = 0xFFFFFFFFu;
const std::string OLD = "the old file\n";

struct Fetched {
    bool ok;
    uint32_t status;
    std::string error;
    std::string log;
};

class Http : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(server().empty()) << "run through tests/server/with_server.sh";
        dir = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { log_close(); }
    Fetched fetch(const std::string& url, const std::string& dest) {
        std::string log_path = dir + "/launcher.log";
        log_close();
        log_open(log_path.c_str());
        Fetched f;
        char error[160];
        strcpy(error, UNTOUCHED);
        f.status = 12345;
        f.ok = http_fetch(url.c_str(), dest.c_str(), &f.status, error, sizeof error);
        f.error = error;
        log_close();
        f.log = read_test_file(log_path);
        return f;
    }
    std::string dir;
};

std::string served(const char* name, const std::string& bytes) {
    EXPECT_TRUE(write_test_file(env("SOFA_TEST_SERVER_ROOT") + "/" + name, bytes));
    return std::string("/") + name;
}

}  // namespace

TEST_F(Http, TwoFirstFetchesAtOnceOpenOneSession) {
    ASSERT_EQ(http_sessions_opened(), 0) << "this test needs the process's first fetch";
    std::string path = served("first.json", "{\"version\": \"0.1.0\"}");
    std::atomic<int> ready{0};
    bool ok[2] = {false, false};
    auto worker = [&](int i) {
        ready++;
        while (ready < 2) cpu_pause();
        std::string dest = dir + "/first" + std::to_string(i) + ".json";
        uint32_t status = 0;
        char error[160] = "";
        ok[i] = http_fetch((server() + path).c_str(), dest.c_str(), &status, error, sizeof error);
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    EXPECT_TRUE(ok[0] && ok[1]);
    EXPECT_EQ(http_sessions_opened(), 1);
}

// Every outcome and hostile answer: the result, the status, the error text, the log line, and
// the destination before and after (the old file, or the whole new body), never a ".part" left.
TEST_F(Http, OutcomesTable) {
    const std::string body = "{\"version\": \"0.2.0\"}\n";
    std::string json_path = served("latest.json", body);
    struct Case {
        const char* name;
        std::string path;    // on the server
        bool old_file;       // a destination exists before the call
        bool ok;
        uint32_t status;     // ANY_FAILURE: whatever status, so long as it is not 200
        const char* error;   // UNTOUCHED on success; null: "HTTP %lu" with the status
        long long lo, hi;    // the logged count of body bytes lies in lo..hi
        long long new_size;  // the destination's size after success
    } cases[] = {
        {"a file", json_path, true, true, 200, UNTOUCHED, 21, 21, 21},
        {"a file, no old one", json_path, false, true, 200, UNTOUCHED, 21, 21, 21},
        {"404", "/status/404", true, false, 404, "HTTP 404", 0, 0, 0},
        {"missing file", "/nothing-here.json", true, false, 404, "HTTP 404", 0, 0, 0},
        {"403", "/status/403", true, false, 403, "HTTP 403", 0, 0, 0},
        {"429", "/status/429", true, false, 429, "HTTP 429", 0, 0, 0},
        {"500", "/status/500", true, false, 500, "HTTP 500", 0, 0, 0},
        {"empty 200", "/empty", true, false, 200, "HTTP 200", 0, 0, 0},
        {"empty 200, no old one", "/empty", false, false, 200, "HTTP 200", 0, 0, 0},
        {"exactly 20 MiB", "/bytes/20971520", true, true, 200, UNTOUCHED, 20971520, 20971520, 20971520},
        {"20 MiB + 1", "/bytes/20971521", true, false, 200, "HTTP 200", 20971521, 20971521 + 65536, 0},
        {"cut in the body", "/cut?bytes=100000&sent=50000", true, false, 200, "HTTP 200", 0, 50000, 0},
        {"redirect to a path", "/redirect?to=" + json_path, true, true, 200, UNTOUCHED, 21, 21, 21},
        // Windows refuses the redirect (status 0); Wine asks this server for the path (404).
        {"redirect to a file: address", "/redirect-file", true, false, ANY_FAILURE, nullptr, 0, 0, 0},
        {"wrong content type", "/wrong-type", true, true, 200, UNTOUCHED, 308, 308, 308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dest = dir + "/dest.bin";
        delete_file(dest.c_str());
        if (c.old_file) ASSERT_TRUE(write_test_file(dest, OLD));
        // A leftover of an interrupted run is overwritten by the next fetch that reaches a body.
        if (c.status == 200) ASSERT_TRUE(write_test_file(dest + ".part", "a leftover of an earlier run"));
        std::string url = server() + c.path;
        Fetched f = fetch(url, dest);
        EXPECT_EQ(f.ok, c.ok);
        if (c.status == ANY_FAILURE) EXPECT_NE(f.status, 200u);
        else EXPECT_EQ(f.status, c.status);
        std::string error = c.error ? c.error : "HTTP " + std::to_string(f.status);
        EXPECT_EQ(f.error, error);
        std::string reason = c.ok ? "ok" : error;
        std::string head = "fetch " + url + ": " + reason + " (";
        long long logged = -1;
        if (f.log.compare(0, head.size(), head) == 0) logged = atoll(f.log.c_str() + head.size());
        EXPECT_TRUE(logged >= c.lo && logged <= c.hi) << f.log;
        EXPECT_EQ(f.log, head + std::to_string(logged) + " bytes)\n");
        EXPECT_FALSE(path_exists((dest + ".part").c_str()));
        FileInfo after = file_info(dest.c_str());
        if (c.ok) {
            EXPECT_EQ(after.size, c.new_size);
        } else if (c.old_file) {
            EXPECT_EQ(read_test_file(dest), OLD);
        } else {
            EXPECT_FALSE(after.exists);
        }
    }
    // What was stored is the body as sent: the redirect's target, and the mislabelled bytes,
    // which the JSON reader then refuses.
    EXPECT_EQ(read_test_file(dir + "/dest.bin").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(json_parse_file((dir + "/dest.bin").c_str()), nullptr);
    Fetched f = fetch(server() + "/redirect?to=" + json_path, dir + "/again.json");
    EXPECT_EQ(read_test_file(dir + "/again.json"), body);
}

// Failures before any request: no log line and (for offline) nothing asked of the server.
TEST_F(Http, RefusedBeforeAsking) {
    std::string host300(300, 'h');
    std::string base = server() + "/";
    std::string url1199 = base + std::string(1199 - base.size(), 'a');
    std::string url1200 = url1199 + "a";
    struct Case {
        const char* name;
        std::string url;
        const char* error;
    } cases[] = {
        {"no scheme", "127.0.0.1/latest.json", "not an address"},
        {"ftp", "ftp://127.0.0.1/latest.json", "not an address"},
        {"file", "file:///C:/windows/win.ini", "not an address"},
        {"host of 300 characters", "http://" + host300 + "/x", "not an address"},
        {"1,200 characters", url1200, "address too long"},
        {"invalid UTF-8", base + "\xFF\xFE", "not an address"},
    };
    std::string dest = dir + "/dest.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_test_file(dest, OLD));
        int before = settled_requests();
        Fetched f = fetch(c.url, dest);
        EXPECT_FALSE(f.ok);
        EXPECT_EQ(f.status, 0u);
        EXPECT_EQ(f.error, c.error);
        EXPECT_EQ(f.log, "");
        EXPECT_EQ(server_requests(), before);
        EXPECT_EQ(read_test_file(dest), OLD);
    }
    // 1,199 characters pass the length test and reach the server (which has no such file).
    Fetched f = fetch(url1199, dest);
    EXPECT_EQ(f.status, 404u);

    int before = settled_requests();
    env_set("SOFA_OFFLINE", "");
    f = fetch(server() + "/latest.json", dest);
    env_set("SOFA_OFFLINE", nullptr);
    EXPECT_FALSE(f.ok);
    EXPECT_EQ(f.status, 0u);
    EXPECT_EQ(f.error, "offline, as asked");
    EXPECT_EQ(f.log, "");
    EXPECT_EQ(server_requests(), before);
}

TEST_F(Http, NoAnswerAndNoFolder) {
    std::string json_path = served("there.json", "{}");
    // A port that nobody listens on (the server's own, plus one, is free often enough to be
    // checked: a refused connection gives status 0).
    Fetched f = fetch("http://127.0.0.1:9/x.json", dir + "/dest.bin");
    EXPECT_FALSE(f.ok);
    EXPECT_EQ(f.status, 0u);
    EXPECT_EQ(f.error, "HTTP 0");
    EXPECT_EQ(f.log, "fetch http://127.0.0.1:9/x.json: HTTP 0 (0 bytes)\n");

    std::string dest = dir + "/no/such/folder/x.json";
    f = fetch(server() + json_path, dest);
    EXPECT_FALSE(f.ok);
    EXPECT_EQ(f.status, 200u);
    EXPECT_EQ(f.error, "HTTP 200");
    EXPECT_EQ(f.log, "fetch " + server() + json_path + ": HTTP 200 (0 bytes)\n");
}

// A server that sends a byte every 20 seconds never trips the 30-second step timeout; only the
// overall deadline ends the fetch (shortened here to 15 seconds).
TEST_F(Http, DrippingServerMeetsTheDeadline) {
    std::string dest = dir + "/dest.bin";
    ASSERT_TRUE(write_test_file(dest, OLD));
    http_set_deadline_for_tests(15);
    Fetched f = fetch(server() + "/drip?every=20&bytes=6", dest);
    http_set_deadline_for_tests(HTTP_DEADLINE_SECONDS);
    EXPECT_FALSE(f.ok);
    EXPECT_EQ(f.status, 200u);
    EXPECT_EQ(f.error, "too slow (over 15 s)");
    EXPECT_TRUE(f.log.find(": too slow (over 15 s) (") != std::string::npos) << f.log;
    EXPECT_EQ(read_test_file(dest), OLD);
    EXPECT_FALSE(path_exists((dest + ".part").c_str()));
}

// The update check's one attempt against announced versions: only a well-formed, newer one is
// taken; the copy is kept in the data folder either way.
TEST_F(Http, UpdateCheckReadsTheAnnouncedVersion) {
    struct Case {
        const char* body;
        bool found;
        const char* version;
    } cases[] = {
        {"{\"version\": \"0.2.0\"}", true, "0.2.0"},
        {"\xEF\xBB\xBF{\"notes\": \"x\", \"version\": \"0.1.1\"}\r\n", true, "0.1.1"},
        {"{\"version\": \"0.1.1000\"}", true, "0.1.1000"},  // counts as 0.1.999
        {"{\"version\": \"0.1.0\"}", false, ""},
        {"{\"version\": \"0.2.0-beta\"}", false, ""},
        {"{\"version\": \"0.2.0.1\"}", false, ""},
        {"{\"version\": \"v0.2.0\"}", false, ""},
        {"{\"version\": \"0.2.\"}", false, ""},
        {"{\"version\": 0.2}", false, ""},
        {"{\"Version\": \"0.2.0\"}", false, ""},
        {"[\"0.2.0\"]", false, ""},
        {"{\"version\": \"0.2.0\"", false, ""},
        {"<html>0.2.0</html>", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string path = served("latest.json", c.body);
        env_set("SOFA_LATEST", (server() + path).c_str());
        UpdateCheck check;
        ASSERT_TRUE(update_check_prepare(&check, dir.c_str()));
        EXPECT_TRUE(update_check_attempt(&check));
        EXPECT_EQ(check.found.load(), c.found);
        EXPECT_STREQ(check.version, c.version);
        EXPECT_EQ(read_test_file(dir + "/latest.json"), c.body);
    }
    env_set("SOFA_LATEST", (server() + "/status/503").c_str());
    UpdateCheck check;
    ASSERT_TRUE(update_check_prepare(&check, dir.c_str()));
    EXPECT_FALSE(update_check_attempt(&check));  // tried again later
    EXPECT_FALSE(check.found);
    env_set("SOFA_LATEST", nullptr);

    // The built-in address goes to the loopback server through SOFA_HOSTS.
    served("sofabay.github.io/latest.json", "{\"version\": \"1.0\"}");
    env_set("SOFA_HOSTS", server().c_str());
    ASSERT_TRUE(update_check_prepare(&check, dir.c_str()));
    EXPECT_TRUE(update_check_attempt(&check));
    env_set("SOFA_HOSTS", nullptr);
    EXPECT_TRUE(check.found);
    EXPECT_STREQ(check.version, "1.0");
}

// ---- the art worker: a store that refuses (429, 500, 503) or does not answer climbs the back-off
// ladder, one request per pause and none while a pause runs, and a success afterwards finds the
// game. Pauses are scaled down a thousandfold.

namespace {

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
    art_set_time_scale(0.001);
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
