// Downloads on posix: there is no HTTP layer in the native build yet, and it says so.
#include "platform/platform.h"

HttpResult http_download(const char* url, const char* dest_path, int deadline_seconds) {
    return {HTTP_UNSUPPORTED, 0, 0, PLAT_NOT_SUPPORTED};
}

int http_sessions_opened() { return 0; }
