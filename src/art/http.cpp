// http_fetch: the outcomes table (offline, no HTTP, address too long, not an address, HTTP %lu,
// too slow) over the platform's download, and the one log line of each request made.
#include "art/http.h"

#include <stdio.h>

#include <atomic>

#include "core/log.h"
#include "platform/platform.h"

// Runs one download and turns its outcome into a yes or a short reason. The offline switch is
// looked at on each call, before the platform is touched. The deadline is the only shared state,
// atomic so that it can be changed while other threads fetch.
static std::atomic<int> g_deadline_seconds{HTTP_DEADLINE_SECONDS};

void http_set_deadline_for_tests(int seconds) { g_deadline_seconds = seconds; }

bool http_fetch(const char* url, const char* dest_path, uint32_t* status, char* error, size_t error_width) {
    if (status) *status = 0;
    char reason[HTTP_ERROR_BYTES];
    if (env_exists("SOFA_OFFLINE")) {
        snprintf(reason, sizeof reason, "offline, as asked");
    } else {
        // Read once, so the limit applied and the one named in the reason agree.
        int deadline = g_deadline_seconds;
        HttpResult r = http_download(url, dest_path, deadline);
        // The outcomes for which a request really went out; for the others status stays 0 and no
        // line is logged.
        bool asked = r.outcome == HTTP_STORED || r.outcome == HTTP_FAILED || r.outcome == HTTP_TOO_SLOW;
        if (asked && status) *status = r.status;
        switch (r.outcome) {
            case HTTP_STORED: snprintf(reason, sizeof reason, "ok"); break;
            case HTTP_NO_SESSION: snprintf(reason, sizeof reason, "no HTTP (%lu)", (unsigned long)r.os_error); break;
            case HTTP_TOO_LONG: snprintf(reason, sizeof reason, "address too long"); break;
            case HTTP_NOT_ADDRESS: snprintf(reason, sizeof reason, "not an address"); break;
            case HTTP_FAILED: snprintf(reason, sizeof reason, "HTTP %lu", (unsigned long)r.status); break;
            case HTTP_TOO_SLOW: snprintf(reason, sizeof reason, "too slow (over %d s)", deadline); break;
            case HTTP_UNSUPPORTED: snprintf(reason, sizeof reason, "no HTTP (not supported here)"); break;
        }
        if (asked) log_line("fetch %s: %s (%lld bytes)", url ? url : "", reason, r.bytes);
        if (r.outcome == HTTP_STORED) return true;
    }
    // Reached by the offline case and by every outcome but HTTP_STORED.
    if (error && error_width) snprintf(error, error_width, "%s", reason);
    return false;
}
