// Cost of the input side of one loop turn: input_frame with the platform's pads (no pad present,
// so XInput is searched once a second), and the reader's decoding of one HID report.
#include <stdio.h>
#include <string.h>

#include "core/app.h"
#include "input/input.h"
#include "platform/platform.h"

int main() {
    static InputState state;
    input_init(&state, nullptr);
    PressEvent script[2] = {{0.5, 'D', 0, 0}, {1.0, 'a', 0, 0}};
    InputFrame frame;

    // The first turn loads xinput1_4.dll and enumerates HID devices; later turns search XInput's
    // four slots about once a second and otherwise only take the window's input.
    const int turns = 20000;
    double first = 0, search_total = 0, search_worst = 0, other_total = 0, other_worst = 0;
    int searches = 0;
    for (int i = 0; i < turns; i++) {
        double before = hires_seconds();
        WindowEvent key = {WINDOW_KEY_DOWN, KEY_DOWN, (i & 1) != 0, 0, 0};
        input_window_event(&state, &key, nullptr);
        input_frame(&state, i / 60.0, true, script, 2, &frame);
        double took = hires_seconds() - before;
        if (i == 0) {
            first = took;
        } else if (i % 61 == 0) {  // loop time passes one second since the last search every 61 turns
            searches++;
            search_total += took;
            if (took > search_worst) search_worst = took;
        } else {
            other_total += took;
            if (took > other_worst) other_worst = took;
        }
    }
    int others = turns - 1 - searches;
    printf("input_frame, platform pads, none present: first turn %.1f ms; %d search turns %.1f us on average (worst %.1f us); "
           "%d other turns %.2f us on average (worst %.1f us)\n",
           first * 1e3, searches, search_total * 1e6 / searches, search_worst * 1e6, others, other_total * 1e6 / others,
           other_worst * 1e6);

    uint8_t report[78] = {0x31, 0x21, 0x80, 0x80, 0x80, 0x80, 0, 0, 0x5b, 0x28, 0x00};
    const int reports = 5000000;
    uint32_t word = 0, sum = 0;
    double start = hires_seconds();
    for (int i = 0; i < reports; i++) {
        report[9] = (uint8_t)(i & 0xff);
        if (ps_report_decode(HID_PAD_DUALSENSE, true, report, sizeof report, &word)) sum += ps_held(word);
    }
    double total = hires_seconds() - start;
    printf("ps_report_decode + ps_held: %.1f ns a report (%d reports, check %u)\n", total * 1e9 / reports, reports, sum);
    input_shutdown(&state);
    return 0;
}
