// An account's localconfig.vdf as any bytes: play time for a few app ids, in one pass however
// the blocks nest or fail to close (run with -timeout to catch a slow reader).
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "library/steam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* text = (char*)malloc(size ? size : 1);  // exactly the file: no terminator to lean on
    if (size) memcpy(text, data, size);
    static const char* const IDS[] = {"7", "10", "440", "1001", "228980"};
    Game games[5];
    for (int i = 0; i < 5; i++) {
        memset(&games[i], 0, sizeof games[i]);
        COPY_FIELD(games[i].id, IDS[i]);
        COPY_FIELD(games[i].store, "Steam");
    }
    steam_apply_play_time(text, size, games, 5);
    for (const Game& g : games) assert(g.minutes_played >= 0);
    free(text);
    return 0;
}
