// A sound file as any bytes: load_sounds reads it at start-up from the assets folder, and must keep
// it (a WAV whose samples lie inside the file) or leave the sound silent, never read past its end.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "core/sound.h"
#include "platform/platform.h"

static char assets[200];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!assets[0]) {
        snprintf(assets, sizeof assets, "/tmp/sofa-fuzz-wav-%d", (int)getpid());
        char sounds[260];
        snprintf(sounds, sizeof sounds, "%s/sounds", assets);
        make_folders(sounds);
    }
    char path[300];
    snprintf(path, sizeof path, "%s/sounds/move.wav", assets);
    FILE* f = fopen(path, "wb");
    if (!f) abort();
    fwrite(data, 1, size, f);
    fclose(f);
    load_sounds(assets, true);
    size_t got = 0;
    const unsigned char* kept = sound_data(SOUND_MOVE, &got);
    // What is kept is the file itself, whole; nothing else is loaded.
    if (kept && (got != size || memcmp(kept, data, size) != 0)) abort();
    if (sound_data(SOUND_SHELF, &got)) abort();
    return 0;
}
