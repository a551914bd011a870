// settings.txt, marks.txt and playtime.txt as any bytes (the first byte picks the file): damaged
// lines are passed over, and whatever is read can be written back.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/platform.h"
#include "state/marks.h"
#include "state/settings.h"

// Turns each input into one of three saved files, loads it and at once saves the result again. The
// first byte modulo 3 chooses, so 4 gives marks.txt, and the remaining bytes become the file's
// contents.
static char dir[200];

static void put(const char* name, const uint8_t* data, size_t size) {
    char path[300];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    FILE* f = fopen(path, "wb");
    fwrite(data, 1, size, f);
    fclose(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!dir[0]) {
        snprintf(dir, sizeof dir, "/tmp/sofa-fuzz-saved-%d", (int)getpid());
        make_folders(dir);
    }
    // There must be a byte to choose by; a single byte is enough and gives an empty file.
    if (size == 0) return 0;
    static Settings settings;
    static Marks marks;
    static PlayTimes times;
    switch (data[0] % 3) {
        case 0: {
            put("settings.txt", data + 1, size - 1);
            char path[300];
            snprintf(path, sizeof path, "%s/settings.txt", dir);
            // The structs are static, so each is zeroed before its load to drop what an earlier
            // input left.
            memset(&settings, 0, sizeof settings);
            load_settings(&settings, path);
            save_settings(&settings, path);
            break;
        }
        case 1:
            put("marks.txt", data + 1, size - 1);
            memset(&marks, 0, sizeof marks);
            // Takes the folder, where load_settings takes the file's full path; save_marks gets
            // only the struct.
            load_marks(&marks, dir);
            save_marks(&marks);
            break;
        default:
            put("playtime.txt", data + 1, size - 1);
            memset(&times, 0, sizeof times);
            load_play_times(&times, dir);
            save_play_times(&times);
            break;
    }
    return 0;
}
