// Steam's key-value files as an attacker might write them: every key the scanner reads.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "library/steam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* text = (char*)malloc(size + 1);
    memcpy(text, data, size);
    text[size] = 0;
    static const char* const KEYS[] = {"appid", "installdir", "name", "StateFlags", "SizeOnDisk",
                                       "path", "Playtime", "LastPlayed", ""};
    char out[64];
    for (const char* key : KEYS) vdf_value(text, key, out, sizeof out);
    char tiny[1];
    vdf_value(text, "name", tiny, sizeof tiny);
    free(text);
    return 0;
}
