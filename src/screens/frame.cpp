// The frame: the model's changes shown in one place (shelves, focus, launch status). The screens
// themselves keep their own state; the frame decides which one sees the input and draws.
#include "screens/frame.h"

#include <string.h>

#include "core/log.h"
#include "library/scan.h"

// ---- the model's changes -------------------------------------------------------------------------

bool frame_start_library(FrameState* f) {
    bool have_library = library_startup(f);
    if (have_library && !shelves_init(&f->shelves))
        log_line("no room for the games' details: no genre or controller shelves");
    frame_hold_places(f);
    frame_take_library(f);
    return have_library;
}

void frame_stop_library(FrameState* f) {
    library_shutdown(f);
    shelves_free(&f->shelves);
}

void frame_hold_places(FrameState* f) {
    HeldPlaces* h = &f->held;
    h->focus_store[0] = h->focus_id[0] = 0;
    h->launch_store[0] = h->launch_id[0] = 0;
    const Library* lib = &f->library;
    int focus = shelf_focused_game(f);
    if (focus >= 0) {
        COPY_FIELD(h->focus_store, lib->games[focus].store);
        COPY_FIELD(h->focus_id, lib->games[focus].id);
    }
    int launch = f->launch.launch_game;
    if (launch >= 0 && launch < lib->count) {
        COPY_FIELD(h->launch_store, lib->games[launch].store);
        COPY_FIELD(h->launch_id, lib->games[launch].id);
    }
}

void frame_take_library(FrameState* f) {
    HeldPlaces* h = &f->held;
    if (h->seen_games == f->games_generation && h->seen_list == f->list_generation) return;
    bool replaced = h->seen_list != f->list_generation;
    h->seen_games = f->games_generation;
    h->seen_list = f->list_generation;
    Library* lib = &f->library;
    if (!replaced) {
        if (lib->count > 0) build_shelves(f, "", "", false);
        return;
    }
    build_shelves(f, h->focus_store, h->focus_id, true);
    if (!h->launch_id[0]) return;
    f->launch.launch_game = -1;
    for (int i = 0; i < lib->count; i++)
        if (strcmp(lib->games[i].id, h->launch_id) == 0 && strcmp(lib->games[i].store, h->launch_store) == 0) {
            f->launch.launch_game = i;
            break;
        }
}

void frame_poll_library(FrameState* f) {
    frame_hold_places(f);
    poll_scan(f);
    frame_take_library(f);
}
