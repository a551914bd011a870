// Times build_shelves and merge_library over a library of 3,000 games (the most the launcher
// shows), with marks, play time and details, as the main thread meets them once per change.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "core/app.h"
#include "library/scan.h"
#include "platform/platform.h"
#include "screens/shelves.h"
#include "state/marks.h"

// Measures two costs in turn on one generated library: building the shelves alone, then a whole
// library change. fill makes each game from its index, so every run has the same names and ids,
// with dates counted back from the current time. Marks and play times are written as text files
// and read back through load_marks and load_play_times, so the timed calls work on data in its
// loaded form. The scan lists are filled only after the first measurement.
static const char* const GENRES[] = {"Action", "Adventure", "Indie", "RPG", "Strategy", "Puzzle", "Racing", "Casual"};

// Answers are computed from the name's length and the id's fourth character, so a game gets the
// same facts on every call without a table to look up.
static bool bench_facts(void*, const Game* game, ShelfFacts* out) {
    unsigned h = (unsigned)strlen(game->name) * 2654435761u ^ (unsigned)game->id[3];
    snprintf(out->genres, sizeof out->genres, "%s, %s", GENRES[h % 8], GENRES[(h / 8) % 8]);
    snprintf(out->controller_support, sizeof out->controller_support, "%s", h % 3 ? "full" : "partial");
    out->metacritic = (int)(h % 100);
    return true;
}
static int bench_found(void*) { return 3000; }

// Games with the same index are alike apart from what the caller changes afterwards. The memset
// leaves fields not set here empty, such as program_path for two games in three.
static void fill(Game* g, int i, int64_t now) {
    memset(g, 0, sizeof *g);
    int kinds = 0;
    const char* const* list = store_kinds(&kinds);
    // 7919 shares no factor with 3000, so indexes 0 to 2999 give each number once, out of order: 1
    // gives 1919 and 2 gives 838. Sorting by name therefore has real work to do.
    snprintf(g->name, sizeof g->name, "%sGame number %d of the bench", i % 7 == 0 ? "The " : "", (i * 7919) % 3000);
    // Only the first 12 stores are used, so store_kinds must keep at least that many.
    snprintf(g->store, sizeof g->store, "%s", list[i % 12]);
    snprintf(g->id, sizeof g->id, "%d", 100000 + i);
    snprintf(g->cover_path, sizeof g->cover_path, "C:/covers/%d.jpg", i);
    if (i % 3 == 0) snprintf(g->program_path, sizeof g->program_path, "D:/Games/%d/game.exe", i);
    // Every fourth game has been played, at most 88 days ago: game 100 was last played 10 days
    // ago, for 100 minutes in all.
    g->last_played = i % 4 == 0 ? now - (int64_t)(i % 90) * 86400 : 0;
    g->minutes_played = i % 4 == 0 ? (i * 37) % 900 : 0;
    g->added = now - (int64_t)(i % 60) * 86400;
}

int main() {
    AppState* app = new AppState();
    Library* lib = &app->library;
    lib->games = (Game*)calloc(MAX_GAMES, sizeof(Game));
    lib->folder_games = (Game*)calloc(MAX_GAMES, sizeof(Game));
    lib->store_scan = (Game*)calloc(MAX_GAMES, sizeof(Game));
    lib->folder_scan = (Game*)calloc(MAX_GAMES, sizeof(Game));
    if (!lib->games || !lib->folder_games || !lib->store_scan || !lib->folder_scan || !shelves_init(&app->shelves))
        return 1;
    ShelfDetails details = {bench_facts, bench_found, nullptr};
    set_shelf_details(&details);

    int64_t now = wall_seconds();
    for (int i = 0; i < MAX_GAMES; i++) fill(&lib->games[i], i, now);
    lib->count = lib->store_count = MAX_GAMES;
    // The most marks the file holds, and play time for every game that starts its own program.
    char data[300];
    if (env_get("TMPDIR", data, sizeof data) <= 0) snprintf(data, sizeof data, "/tmp");
    snprintf(data + strlen(data), sizeof data - strlen(data), "/sofa-bench-library");
    make_folders(data);
    std::string marks, times;
    // Every second game is marked, so MAX_MARKS must be no more than half of MAX_GAMES. Mark 3
    // goes to game 6 with kind c, the one kind whose last field is a picture's file name.
    for (int i = 0; i < MAX_MARKS; i++) {
        const Game* g = &lib->games[i * 2];
        char kind = "fhnc"[i % 4];
        marks += std::string(1, kind) + "\t" + g->store + "\t" + g->id + "\t" + (kind == 'c' ? "custom.jpg" : "Marked") + "\n";
    }
    // The step of 3 matches the games to which fill gives a program_path; change both together.
    // Game 3's line is "100003 120 1765000000".
    for (int i = 0; i < MAX_GAMES; i += 3) times += lib->games[i].id + std::string(" 120 1765000000\n");
    uint32_t error = 0;
    write_file_whole((std::string(data) + "/marks.txt").c_str(), marks.data(), marks.size(), &error);
    write_file_whole((std::string(data) + "/playtime.txt").c_str(), times.data(), times.size(), &error);
    load_marks(&app->marks, data);
    load_play_times(&app->play_times, data);

    // The machine may be shared: the fastest call is the figure least disturbed by others.
    const int rounds = 50;
    double best = 1e9, total = 0;
    clock_t cpu = clock();
    for (int r = 0; r < rounds; r++) {
        double t0 = hires_seconds();
        // The last argument alternates, so the mean blends both cases while the fastest time comes
        // from whichever is cheaper.
        build_shelves(app, "", "", r % 2 == 0);
        double t = hires_seconds() - t0;
        total += t;
        if (t < best) best = t;
    }
    double cpu_ms = (double)(clock() - cpu) * 1000.0 / CLOCKS_PER_SEC / rounds;
    printf("build_shelves, 3000 games, %d marks, %d play times, details: fastest %.3f ms, mean %.3f ms, "
           "processor %.3f ms a call (%d shelves)\n",
           app->marks.count, app->play_times.count, best * 1000.0, total * 1000.0 / rounds, cpu_ms,
           app->shelves.shelf_count);

    // The shift by 17 puts games 17 to 2916 here, so no game sits at the index it has in the
    // library, and 100 of the library's games are absent from this list.
    for (int i = 0; i < 2900; i++) {
        fill(&lib->store_scan[i], (i + 17) % MAX_GAMES, now);
        lib->store_scan[i].cover_path[0] = 0;  // pictures come from the table
    }
    lib->store_scan_count = 2900;
    for (int i = 0; i < 200; i++) {
        // These repeat the names and ids of games 0 to 199, so from 17 on the same name and id
        // also stand in store_scan.
        fill(&lib->folder_scan[i], i, now);
        snprintf(lib->folder_scan[i].store, sizeof lib->folder_scan[i].store, "PC");
    }
    lib->folder_scan_count = 200;
    // The figures still hold the build_shelves results and must start afresh.
    best = 1e9;
    total = 0;
    cpu = clock();
    for (int r = 0; r < rounds; r++) {
        double t0 = hires_seconds();
        // The three calls are timed as one library change. The scan lists are not refilled between
        // rounds, so the rounds compare only while these calls leave them intact.
        frame_hold_places(app);
        merge_library(app, true, r % 2 == 0);
        frame_take_library(app);
        double t = hires_seconds() - t0;
        total += t;
        if (t < best) best = t;
    }
    cpu_ms = (double)(clock() - cpu) * 1000.0 / CLOCKS_PER_SEC / rounds;
    printf("merge_library, 2900 store + 200 folder games (3000 shown), shelves included: fastest %.3f ms, "
           "mean %.3f ms, processor %.3f ms a call\n",
           best * 1000.0, total * 1000.0 / rounds, cpu_ms);
    return 0;
}
