// The PC's power, the start-up entry and the battery on posix: not offered yet, and said so.
#include "platform/platform.h"

bool pc_sleep(uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}

bool pc_shutdown(bool restart, uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}

void window_display_off(Window window) {}

bool run_value_set(const char* name, bool on, long* result) {
    *result = -1;
    return false;
}

bool run_value_exists(const char* name) { return false; }

bool power_status(int* percent, bool* on_mains) { return false; }
