// A controller's input reports as any bytes (a PlayStation pad over USB or Bluetooth, or an
// XInput state record): decoded into the held buttons or ignored, never read past their length.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "input/input.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    int kind = data[0] & 1 ? HID_PAD_DUALSENSE : HID_PAD_DUALSHOCK4;
    bool bluetooth = (data[0] & 2) != 0;
    int length = (int)(size - 1);
    uint8_t* report = (uint8_t*)malloc(size);  // exactly the report's bytes
    memcpy(report, data + 1, size - 1);
    uint32_t state = 0;
    if (ps_report_decode(kind, bluetooth, report, length, &state)) ps_held(state);
    XInputState x;
    if (xinput_state_from_bytes(report, length, &x)) xinput_held(&x);
    free(report);
    return 0;
}
