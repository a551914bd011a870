// libraryfolders.vdf as any bytes: every shape is walked once, linearly, and each path kept is
// '/' separated without a trailing slash and listed once.
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "library/game.h"
#include "library/steam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* text = (char*)malloc(size ? size : 1);  // exactly the file: no terminator to lean on
    if (size) memcpy(text, data, size);
    static SteamLibraries libraries;
    libraries.count = 0;
    steam_add_library(&libraries, "C:/Program Files (x86)/Steam");
    steam_library_folders(text, size, &libraries);
    for (int i = 0; i < libraries.count; i++) {
        size_t n = strlen(libraries.paths[i]);
        assert(n > 0 && n < STEAM_LIBRARY_PATH && !strchr(libraries.paths[i], '\\'));
        for (int k = 0; k < i; k++) assert(!same_path(libraries.paths[k], libraries.paths[i]));
    }
    free(text);
    return 0;
}
