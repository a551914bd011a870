// An appmanifest_*.acf as any bytes: the record the manifest visitor makes, or none.
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "library/steam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* text = (char*)malloc(size + 1);
    memcpy(text, data, size);
    text[size] = 0;
    Game g;
    char installdir[260];
    if (steam_manifest_game(text, &g, installdir, sizeof installdir)) {
        assert(g.id[0] && strspn(g.id, "0123456789") == strlen(g.id));
        assert(g.name[0] && strcmp(g.store, "Steam") == 0);
        assert(strlen(g.launch_url) == strlen("steam://rungameid/") + strlen(g.id));
    }
    free(text);
    return 0;
}
