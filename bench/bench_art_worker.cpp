// The art worker's CPU time: asleep with nothing to do, looking games up and fetching their
// pictures from the loopback server (bench/art_worker.sh starts it and names it in SOFA_HOSTS),
// asleep again, and waiting out a store pause after a refusal. The main thread only sleeps, so
// the process's CPU time is the worker's (plus the HTTP stack's threads).
//   bench_art_worker CACHE_DIR GAMES REFUSING_HOSTS
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "art/art.h"
#include "core/log.h"
#include "library/game.h"
#include "platform/platform.h"

static double seconds() { return (double)hires_counter() / (double)hires_frequency(); }

static void report(const char* what, double wall, double cpu, int games) {
    printf("%-44s wall %7.2f s  cpu %7.3f s  (%5.2f%% of one core)", what, wall, cpu, wall > 0 ? 100 * cpu / wall : 0);
    if (games > 0) printf("  %.1f ms cpu per game", 1000 * cpu / games);
    printf("\n");
}

static void idle(const char* what, int ms) {
    double w = seconds(), c = process_cpu_seconds();
    sleep_ms(ms);
    report(what, seconds() - w, process_cpu_seconds() - c, 0);
}

static void ask(int first, int count) {
    for (int i = 0; i < count; i++) {
        Game g = {};
        COPY_FIELD(g.store, "Steam");
        snprintf(g.id, sizeof g.id, "%d", first + i);
        snprintf(g.name, sizeof g.name, "Game %d", first + i);
        art_request(&g, 0, false);
    }
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: bench_art_worker CACHE_DIR GAMES REFUSING_HOSTS (bench/art_worker.sh runs it)\n");
        return 2;
    }
    const char* cache = argv[1];
    int games = atoi(argv[2]);
    char log_path[600];
    snprintf(log_path, sizeof log_path, "%s.log", cache);
    log_open(log_path);
    if (!art_start(cache)) {
        fprintf(stderr, "the art cache could not start\n");
        return 1;
    }
    idle("asleep, nothing asked (10 s)", 10000);

    double w = seconds(), c = process_cpu_seconds();
    ask(1001, games);
    sleep_ms(50);
    if (!art_wait_idle_for_tests(30 * 60 * 1000)) fprintf(stderr, "the worker did not finish\n");
    report("looking up and fetching (real spacing)", seconds() - w, process_cpu_seconds() - c, games);

    idle("asleep again, everything done (10 s)", 10000);

    // The same games from the cache on disk: the lookups' own work without the network.
    art_reset_for_tests(cache);
    w = seconds(), c = process_cpu_seconds();
    ask(1001, games);
    sleep_ms(50);
    art_wait_idle_for_tests(30 * 60 * 1000);
    report("the same games from the cache", seconds() - w, process_cpu_seconds() - c, games);

    env_set("SOFA_HOSTS", argv[3]);
    char refused_cache[600];
    snprintf(refused_cache, sizeof refused_cache, "%s-refused", cache);
    art_reset_for_tests(refused_cache);
    ask(1001, games);
    sleep_ms(2000);  // the first request, refused: the store pause begins
    printf("store paused after a refusal: %s\n", art_store_paused() ? "yes" : "no");
    idle("store pause, worker waking every 3 s (20 s)", 20000);
    log_close();
    return 0;
}
