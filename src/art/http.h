// http_fetch: one URL into one file, with the offline switch, the outcome's short English reason
// and its log line. Called from background threads only; the transfer is the platform's.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    HTTP_ERROR_BYTES = 160,        // what every caller gives for the reason
    HTTP_DEADLINE_SECONDS = 180,   // a whole fetch, so that a dripping server can't hold a worker
};

// True when the whole body (status 200, at least one byte, at most 20 MiB) replaced dest_path.
// status gets the HTTP status (0 when none came); on failure a short reason goes into error
// (left untouched on success). Logs "fetch %s: %s (%lld bytes)" once a request was made. With
// SOFA_OFFLINE set (even empty) nothing is asked and nothing logged.
bool http_fetch(const char* url, const char* dest_path, uint32_t* status, char* error, size_t error_width);
// Test hook: the overall deadline of each later fetch.
void http_set_deadline_for_tests(int seconds);
