// Built-in service addresses and their redirection by SOFA_HOSTS, in one place for every caller.
#include "art/services.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "platform/platform.h"

// Formats an address and, when SOFA_HOSTS is set, rebases it with the host kept as the first path
// segment; the caller gets a whole address or an empty string, never a cut one.
enum { HOSTS_BASE_BYTES = 256, ADDRESS_BYTES = 2048 };

bool service_url(char* out, size_t width, const char* format, ...) {
    if (!out || width == 0) return false;
    out[0] = 0;
    char address[ADDRESS_BYTES];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(address, sizeof address, format, args);
    va_end(args);
    // vsnprintf returns the length it needed, so 2048 or more means a cut address.
    if (n < 0 || n >= (int)sizeof address) return false;

    char base[HOSTS_BASE_BYTES];
    const char* rest = strstr(address, "://");
    if (env_get("SOFA_HOSTS", base, sizeof base) > 0 && rest) {
        // Trailing slashes go, as the join below adds its own.
        size_t b = strlen(base);
        while (b > 0 && base[b - 1] == '/') base[--b] = 0;
        n = snprintf(out, width, "%s/%s", base, rest + 3);
    } else {
        n = snprintf(out, width, "%s", address);
    }
    if (n < 0 || n >= (int)width) {
        out[0] = 0;
        return false;
    }
    return true;
}
