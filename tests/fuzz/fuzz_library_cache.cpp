// library.cache as any bytes: read at start-up, it must be ignored or repaired, never trusted.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "core/app.h"
#include "library/cache.h"
#include "library/game.h"
#include "platform/platform.h"

// Writes each input to library.cache in a folder of its own and has read_library_cache load it
// into one AppState. That state is built on the first call and kept, so what one input leaves
// there is still present when the next is read.
static AppState* app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!app) {
        app = new AppState();
        // The process id keeps fuzzers running side by side from overwriting each other's cache.
        snprintf(app->paths.data_dir, sizeof app->paths.data_dir, "/tmp/sofa-fuzz-cache-%d", (int)getpid());
        make_folders(app->paths.data_dir);
        app->library.games = (Game*)calloc(MAX_GAMES, sizeof(Game));
        app->library.folder_games = (Game*)calloc(MAX_GAMES, sizeof(Game));
    }
    char path[400];
    snprintf(path, sizeof path, "%s/library.cache", app->paths.data_dir);
    FILE* f = fopen(path, "wb");
    fwrite(data, 1, size, f);
    fclose(f);
    if (read_library_cache(app)) {
        Library& lib = app->library;
        // The counts come first because the loop below indexes games, allocated for MAX_GAMES
        // entries, by count.
        if (lib.count < 0 || lib.count > MAX_GAMES || lib.store_count > lib.count) abort();
        for (int i = 0; i < lib.count; i++)
            if (strlen(lib.games[i].name) >= sizeof lib.games[i].name ||
                strlen(lib.games[i].emulator_name) >= sizeof lib.games[i].emulator_name)
                abort();
    }
    return 0;
}
