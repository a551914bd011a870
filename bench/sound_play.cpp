// Measures what a sound costs the caller: load_sounds at start-up, then the time each
// play_sound call takes to return (the player runs in the background).
//   sound_play <assets-dir>
#include <stdio.h>

#include "core/sound.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: sound_play <assets-dir>\n");
        return 2;
    }
    double t0 = hires_seconds();
    int loaded = load_sounds(argv[1], false);
    double t1 = hires_seconds();
    printf("load_sounds: %d of %d in %.3f ms\n", loaded, (int)SOUND_COUNT, (t1 - t0) * 1000);
    static const char* const results[] = {"playing", "muted", "setting off", "no data", "OS failed"};
    double worst = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < SOUND_COUNT; ++i) {
            double a = hires_seconds();
            SoundResult r = play_sound(i);
            double ms = (hires_seconds() - a) * 1000;
            worst = ms > worst ? ms : worst;
            if (round == 0) printf("play_sound(%s): %s, returned in %.3f ms\n", sound_name(i), results[r], ms);
            sleep_ms(60);
        }
    }
    printf("slowest play_sound return over 21 calls: %.3f ms\n", worst);
    return 0;
}
