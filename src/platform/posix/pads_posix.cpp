// Controllers on posix: neither XInput nor the Windows HID stack exists here, so every call
// answers "not supported" and the program runs with the keyboard and mouse alone.
#include "platform/platform.h"

bool xinput_prepare(uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}

uint32_t xinput_get_state(int index, uint8_t* state, int width) {
    return PLAT_NOT_SUPPORTED;
}

bool hid_prepare(uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}

bool hid_pad_find(HidPad* out, uint32_t* os_error) {
    *out = HidPad{};
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}

int hid_pad_read(HidPad* pad, uint8_t* buffer, int width, uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return -1;
}

void hid_pad_cancel(HidPad* pad) {}

void hid_pad_close(HidPad* pad) {
    if (pad) pad->handle = nullptr;
}
