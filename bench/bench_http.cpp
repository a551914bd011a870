// Times http_fetch of one URL into a file (under Wine: real WinHTTP), to set against curl
// fetching the same file; bench/http_fetch.sh runs both against the loopback server.
// Usage: bench_http URL DEST [runs]
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "art/http.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: bench_http URL DEST [runs]\n");
        return 2;
    }
    int runs = argc > 3 ? atoi(argv[3]) : 10;
    std::vector<double> times;
    for (int r = 0; r < runs; r++) {
        uint32_t status = 0;
        char error[160] = "";
        double t0 = hires_seconds();
        bool ok = http_fetch(argv[1], argv[2], &status, error, sizeof error);
        double t1 = hires_seconds();
        if (!ok) {
            fprintf(stderr, "fetch failed: %s\n", error);
            return 1;
        }
        times.push_back(t1 - t0);
    }
    std::sort(times.begin(), times.end());
    printf("http_fetch: %lld bytes, %d runs, median %.1f ms, best %.1f ms\n", (long long)file_info(argv[2]).size, runs,
           times[times.size() / 2] * 1e3, times[0] * 1e3);
    return 0;
}
