// HID input reports as a pad (or a device that claims to be one) might send them: the first byte
// picks the pad and the link, the rest is the report, read in a buffer of exactly its length.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "input/input.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > HID_PAD_REPORT_MAX + 1) return 0;
    int kind = data[0] & 1 ? HID_PAD_DUALSENSE : HID_PAD_DUALSHOCK4;
    bool bluetooth = (data[0] & 2) != 0;
    int length = (int)size - 1;
    uint8_t* report = (uint8_t*)malloc(length ? (size_t)length : 1);
    memcpy(report, data + 1, (size_t)length);
    uint32_t state = PS_STATE_IDLE;
    if (ps_report_decode(kind, bluetooth, report, length, &state)) ps_held(state);
    // An unknown kind is ignored whatever the bytes.
    if (ps_report_decode(HID_PAD_NONE, bluetooth, report, length, &state)) abort();
    XInputState x;
    if (xinput_state_from_bytes(report, length, &x)) xinput_held(&x);
    free(report);
    return 0;
}
