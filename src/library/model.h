// The model's one record: the games, their scan, the user's settings, marks and play time, and
// the folders they live in. It reports changes by counters that the frame reads; it never calls
// into the screens, the drawing or the application record.
#pragma once

#include <stdint.h>

#include "library/game.h"
#include "library/scan.h"
#include "state/marks.h"
#include "state/settings.h"

struct AppPaths {
    char program_dir[260];
    char data_dir[292];
    char assets_dir[276];
    char cache_dir[308];
};

struct Model {
    AppPaths paths;
    bool first_run;  // no settings.txt was read at start-up
    Library library;
    LibraryScan scan;
    Settings settings;
    Marks marks;
    PlayTimes play_times;
    // Bumped whenever the games shown or what is shown of them changed (main thread only).
    uint32_t games_generation;
    // Bumped when the list was replaced: an index may now name another game.
    uint32_t list_generation;
};

// Tells whoever shows the games that they changed; list_replaced: their indices changed too.
inline void note_games_changed(Model* model, bool list_replaced) {
    model->games_generation++;
    if (list_replaced) model->list_generation++;
}
