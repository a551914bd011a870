// Downloads over WinHTTP: the one process-wide session handle (opened once, whatever thread asks
// first), and one blocking request per call written through "%s.part". The offline switch, the
// error texts and the log line are art/http's; what is fetched and retries are its callers'.
#include <windows.h>
#include <winhttp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "platform/platform.h"

enum {
    HOST_UNITS = 256,
    PATH_UNITS = 1200,
    EXTRA_UNITS = 1200,
    TARGET_UNITS = 2399,
    PART_PATH_BYTES = 324,
    READ_BUFFER_BYTES = 65536,
};

static struct {
    INIT_ONCE once;
    HINTERNET session;
    DWORD open_error;
    std::atomic<int> opened;
} g_http = {INIT_ONCE_STATIC_INIT, nullptr, 0, {0}};

static BOOL CALLBACK open_session(PINIT_ONCE, PVOID, PVOID*) {
    HINTERNET h = WinHttpOpen(L"Sofabay/0.1", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
    // Automatic proxy discovery is Windows 8.1 and later; older systems know only the default.
    if (!h)
        h = WinHttpOpen(L"Sofabay/0.1", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                        WINHTTP_NO_PROXY_BYPASS, 0);
    if (h) g_http.opened++;
    else g_http.open_error = GetLastError();
    g_http.session = h;
    return TRUE;  // done whatever the outcome: a failed open stays failed for the run
}

int http_sessions_opened() { return g_http.opened; }

HttpResult http_download(const char* url, const char* dest_path, int deadline_seconds) {
    HttpResult result = {HTTP_NOT_ADDRESS, 0, 0, 0};
    InitOnceExecuteOnce(&g_http.once, open_session, nullptr, nullptr);
    if (!g_http.session) {
        result.outcome = HTTP_NO_SESSION;
        result.os_error = g_http.open_error;
        return result;
    }
    if (!url || !dest_path) return result;

    wchar_t wide[HTTP_URL_UNITS];
    if (!MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, url, -1, wide, HTTP_URL_UNITS)) {
        if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) result.outcome = HTTP_TOO_LONG;
        return result;
    }
    wchar_t host[HOST_UNITS], path[PATH_UNITS], extra[EXTRA_UNITS];
    URL_COMPONENTS parts;
    memset(&parts, 0, sizeof parts);
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = HOST_UNITS;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = PATH_UNITS;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = EXTRA_UNITS;
    if (!WinHttpCrackUrl(wide, 0, 0, &parts) || !host[0] ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS))
        return result;
    wchar_t target[TARGET_UNITS + 1];
    _snwprintf(target, TARGET_UNITS, L"%ls%ls", path, extra);
    target[TARGET_UNITS] = 0;

    ULONGLONG started = GetTickCount64();
    ULONGLONG deadline_ms = (ULONGLONG)(deadline_seconds > 0 ? deadline_seconds : 1) * 1000;
    DWORD status = 0;
    long long received = 0;
    bool ok = false, too_slow = false;
    HINTERNET connection = WinHttpConnect(g_http.session, host, parts.nPort, 0);
    HINTERNET request = connection
        ? WinHttpOpenRequest(connection, L"GET", target, nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                             parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0)
        : nullptr;
    if (request) {
        WinHttpSetTimeouts(request, 10000, 10000, 15000, 30000);
        // The per-step timeouts restart with every byte; this bounds the headers as a whole.
        DWORD headers_ms = (DWORD)deadline_ms;
        WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headers_ms, sizeof headers_ms);
        DWORD size = sizeof status;
        if (WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
            WinHttpReceiveResponse(request, nullptr) &&
            !WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
            status = 0;
    }

    if (status == 200) {
        // The announced length, when there is one: a connection cut before it is a failure even
        // where the layer reports the body as complete.
        long long announced = -1;
        wchar_t length_text[32];
        DWORD length_size = sizeof length_text;
        if (WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, length_text,
                                &length_size, WINHTTP_NO_HEADER_INDEX))
            announced = _wtoi64(length_text);

        char part[PART_PATH_BYTES];
        bool named = snprintf(part, sizeof part, "%s.part", dest_path) < (int)sizeof part;
        char* buffer = (char*)malloc(READ_BUFFER_BYTES);
        FILE* f = named && buffer ? open_file(part, "wb") : nullptr;
        if (f) {
            bool complete = false;
            for (;;) {
                if (GetTickCount64() - started > deadline_ms) {
                    too_slow = true;
                    break;
                }
                DWORD available = 0;
                if (!WinHttpQueryDataAvailable(request, &available)) break;
                if (available == 0) {
                    complete = true;
                    break;
                }
                // Only what is there: Wine fills a larger read before it returns, which would let a
                // dripping server hold the call past the deadline.
                DWORD got = 0;
                DWORD want = available < READ_BUFFER_BYTES ? available : (DWORD)READ_BUFFER_BYTES;
                if (!WinHttpReadData(request, buffer, want, &got)) break;
                if (got == 0) {
                    complete = true;
                    break;
                }
                received += got;
                if (fwrite(buffer, 1, got, f) != got || received > HTTP_BODY_LIMIT) break;
            }
            if (complete && announced >= 0 && received != announced) complete = false;
            bool closed = fclose(f) == 0;
            ok = complete && closed && received > 0 && replace_file(part, dest_path, nullptr);
            if (!ok) delete_file(part);
        }
        free(buffer);
    }
    if (request) WinHttpCloseHandle(request);
    if (connection) WinHttpCloseHandle(connection);

    result.status = status;
    result.bytes = received;
    result.outcome = ok ? HTTP_STORED : too_slow ? HTTP_TOO_SLOW : HTTP_FAILED;
    return result;
}
