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
    // The one-pass reader takes each key exactly as its own search would.
    char id[96] = "", name[128] = "", dir[260] = "";
    vdf_value(text, "appid", id, sizeof id);
    vdf_value(text, "name", name, sizeof name);
    vdf_value(text, "installdir", dir, sizeof dir);
    assert(strcmp(g.id, id) == 0 && strcmp(g.name, name) == 0 && strcmp(installdir, dir) == 0);
    char number[64] = "0";
    vdf_value(text, "SizeOnDisk", number, sizeof number);
    assert(g.size_bytes == strtoll(number, nullptr, 10));
    free(text);
    return 0;
}
