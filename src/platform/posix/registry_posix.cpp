// There is no registry here: the stores it lists are answered "not supported", not "none".
#include <stddef.h>

#include "platform/platform.h"

int reg_subkeys(const char*, RegName*, int, uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return 0;
}

bool reg_string(const char*, const char*, char* out, size_t width, uint32_t* os_error) {
    if (width) out[0] = 0;
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}

bool reg_strings(const char*, RegValueRead* reads, int count, uint32_t* os_error) {
    for (int i = 0; i < count; i++) {
        reads[i].found = false;
        if (reads[i].width) reads[i].out[0] = 0;
    }
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}
