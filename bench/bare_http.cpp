// The floor for http_fetch: a bare WinHTTP program that fetches one URL into a file the way the
// launcher does (one session, one request, written as it arrives), in two read patterns:
//   "bounded": read only what WinHTTP says is there (the launcher's pattern: no read can outlast
//              the fetch's deadline, because nothing waits for bytes that have not come);
//   "filled":  ask for 64 KiB a read (Wine's WinHTTP then waits to fill the buffer, so a server
//              that drips a byte now and then holds one read for as long as it likes).
// Usage: bare_http URL DEST bounded|filled [runs]. Prints "bare_http PATTERN: ... median N ms".
#if defined(_WIN32)
#include <windows.h>
#include <winhttp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

static double seconds_now() {
    LARGE_INTEGER now, freq;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    return (double)now.QuadPart / (double)freq.QuadPart;
}

int main(int argc, char** argv) {
    if (argc < 4 || (strcmp(argv[3], "bounded") && strcmp(argv[3], "filled"))) {
        fprintf(stderr, "usage: bare_http URL DEST bounded|filled [runs]\n");
        return 2;
    }
    bool bounded = !strcmp(argv[3], "bounded");
    int runs = argc > 4 ? atoi(argv[4]) : 10;
    wchar_t url[2048], host[256], path[1024];
    MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, url, 2048);
    URL_COMPONENTS parts;
    memset(&parts, 0, sizeof parts);
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 1024;
    if (!WinHttpCrackUrl(url, 0, 0, &parts)) return 1;
    HINTERNET session = WinHttpOpen(L"bare_http", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    static char buffer[65536];
    std::vector<double> times;
    long long total = 0;
    for (int r = 0; r < runs; r++) {
        double t0 = seconds_now();
        HINTERNET connection = WinHttpConnect(session, host, parts.nPort, 0);
        HINTERNET request = WinHttpOpenRequest(connection, L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                               WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
        if (!request || !WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
            !WinHttpReceiveResponse(request, nullptr)) {
            fprintf(stderr, "bare_http: the request failed (%lu)\n", GetLastError());
            return 1;
        }
        FILE* f = fopen(argv[2], "wb");
        if (!f) return 1;
        total = 0;
        for (;;) {
            DWORD want = sizeof buffer, got = 0;
            if (bounded) {
                DWORD available = 0;
                if (!WinHttpQueryDataAvailable(request, &available) || !available) break;
                if (available < want) want = available;
            }
            if (!WinHttpReadData(request, buffer, want, &got) || !got) break;
            fwrite(buffer, 1, got, f);
            total += got;
        }
        fclose(f);
        WinHttpCloseHandle(request);
        WinHttpCloseHandle(connection);
        times.push_back(seconds_now() - t0);
    }
    std::sort(times.begin(), times.end());
    printf("bare_http %s: %lld bytes, %d runs, median %.1f ms, best %.1f ms\n", argv[3], total, runs,
           times[times.size() / 2] * 1e3, times[0] * 1e3);
    return 0;
}
#else
#include <stdio.h>
int main() {
    fprintf(stderr, "bare_http: a Windows program (run the Windows build under Wine)\n");
    return 2;
}
#endif
