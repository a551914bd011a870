// http_fetch on posix: there is no HTTP layer in the native build yet, and it says so.
#include <stdio.h>

#include "platform/platform.h"

static int g_deadline_seconds = HTTP_DEADLINE_SECONDS;

bool http_fetch(const char* url, const char* dest_path, uint32_t* status, char* error, size_t error_width) {
    if (status) *status = 0;
    const char* reason = env_exists("SOFA_OFFLINE") ? "offline, as asked" : "no HTTP (not supported here)";
    if (error && error_width) snprintf(error, error_width, "%s", reason);
    return false;
}

void http_set_deadline_for_tests(int seconds) { g_deadline_seconds = seconds; }
int http_sessions_opened() { return 0; }
