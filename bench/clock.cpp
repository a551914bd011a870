// The platform's clocks against a sleep: how long sleep_ms(N) really takes as the high-resolution
// counter and the tick count see it, and the tick count's step (about 16 ms on Windows).
//   clock [ROUNDS]   (natively, or the Windows build under Wine)
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "platform/platform.h"

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char** argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : 20;
    if (rounds < 1) rounds = 1;
    printf("hires_frequency: %lld ticks a second\n", (long long)hires_frequency());
    static const int ASKED[] = {1, 16, 60};
    for (int ms : ASKED) {
        std::vector<double> hires, ticks;
        for (int i = 0; i < rounds; i++) {
            int64_t a = hires_counter();
            uint64_t ta = tick_ms();
            sleep_ms(ms);
            int64_t b = hires_counter();
            uint64_t tb = tick_ms();
            hires.push_back((double)(b - a) * 1000.0 / (double)hires_frequency());
            ticks.push_back((double)(tb - ta));
        }
        printf("sleep_ms(%d): %.2f ms by the counter (worst %.2f), %.0f ms by the tick count (median of %d)\n",
               ms, median(hires), *std::max_element(hires.begin(), hires.end()), median(ticks), rounds);
    }
    // The tick count's step: the smallest change seen while spinning.
    uint64_t smallest = UINT64_MAX, last = tick_ms();
    int64_t until = hires_counter() + hires_frequency() / 2;
    while (hires_counter() < until) {
        uint64_t now = tick_ms();
        if (now != last) {
            smallest = std::min(smallest, now - last);
            last = now;
        }
    }
    printf("tick_ms step: %llu ms\n", (unsigned long long)smallest);
    return 0;
}
