// Details and search answers as a hostile server might write them, through the readers that fill
// the game page's fields, checking every text ends inside its field.
#include <stdint.h>
#include <string.h>

#include "art/steam_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameDetails d;
    char shots[ART_MAX_SHOTS][ART_PATH_BYTES];
    int count = 0;
    steam_read_details(data, size, "620", &d, shots, &count);
    if (count < 0 || count > ART_MAX_SHOTS) __builtin_trap();
    if (strlen(d.description) >= sizeof d.description || strlen(d.genres) >= sizeof d.genres) __builtin_trap();
    char appid[32];
    bool parsed;
    steam_read_search(data, size, "Portal", appid, &parsed);
    if (strlen(appid) >= sizeof appid) __builtin_trap();
    return 0;
}
