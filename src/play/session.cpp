// The end of a game's session: play time for the games Sofabay starts itself, then a fresh read of
// the library. Showing the change is the frame's, through the model's counters.
#include "play/session.h"

#include <string.h>

#include "library/model.h"
#include "library/scan.h"
#include "platform/platform.h"
#include "play/launch.h"
#include "state/marks.h"

void record_session(Model* model, LaunchState* launch, const char* store, const char* id, int64_t seconds) {
    Library* lib = &model->library;
    for (int i = 0; i < lib->count; i++) {
        const Game* g = &lib->games[i];
        if (strcmp(g->store, store) != 0 || strcmp(g->id, id) != 0) continue;
        if (!g->program_path[0]) break;  // store-link games keep their time in their store
        int p = find_play_time(&model->play_times, id, true);
        if (p >= 0) {
            PlayTime* entry = &model->play_times.entries[p];
            // Kept within int32 so that a damaged file or a wild clock can't overflow the minutes.
            int64_t minutes = entry->minutes;
            if (seconds > 0) minutes += (seconds > INT32_MAX ? INT32_MAX : seconds + 30) / 60;
            entry->minutes = minutes > INT32_MAX ? INT32_MAX : (int32_t)minutes;
            entry->last_played = wall_seconds();
            save_play_times(&model->play_times);
        }
        break;
    }
    launch->launch_game = -1;
    apply_play_time(model);
    note_games_changed(model, false);
    start_scan(model);
}
