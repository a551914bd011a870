// The search's ranking as the user types: 3,000 made-up names, a query typed one letter at a time,
// and for each keystroke the whole ranking the screen does (score every game, sort); the names'
// forms are made on the first keystroke and kept, as on the screen.
//   bench_search [rounds]   prints the median and the worst per keystroke
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "core/app.h"
#include "platform/platform.h"
#include "screens/search.h"
#include "screens/shelves.h"

static const char* const WORDS[] = {"the", "legend", "of", "dark", "star", "wars", "knight", "hollow", "souls",
                                    "grand", "theft", "auto", "final", "fantasy", "mass", "effect", "half-life",
                                    "assassin's", "creed", "red", "dead", "redemption", "call", "duty", "forza",
                                    "horizon", "zelda", "mario", "kart", "super", "metroid", "prime", "sonic"};

int main(int argc, char** argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : 20;
    if (rounds < 1) rounds = 1;
    AppState* app = new AppState();
    app->library.games = (Game*)calloc(MAX_GAMES, sizeof(Game));
    unsigned seed = 12345;
    int nwords = (int)(sizeof WORDS / sizeof WORDS[0]);
    for (int i = 0; i < MAX_GAMES; i++) {
        Game* g = &app->library.games[i];
        char name[128] = "";
        int words = 2 + (int)((seed = seed * 1103515245u + 12345u) >> 16) % 4;
        for (int w = 0; w < words; w++) {
            seed = seed * 1103515245u + 12345u;
            strcat(name, w ? " " : "");
            strcat(name, WORDS[(seed >> 16) % nwords]);
        }
        snprintf(g->name, sizeof g->name, "%s %d", name, i);
        snprintf(g->store, sizeof g->store, "Steam");
        snprintf(g->id, sizeof g->id, "%d", i);
        g->last_played = (i * 7919) % 1000;
    }
    app->library.count = MAX_GAMES;
    const char* typed = "star wars knight";
    std::vector<double> per_key;
    // The first keystroke makes the names' forms once; it is timed on its own.
    snprintf(app->search.keyboard.text, sizeof app->search.keyboard.text, "s");
    int64_t f0 = hires_counter();
    search_refresh(app, false);
    int64_t f1 = hires_counter();
    printf("names' forms made once: %.3f ms\n", (double)(f1 - f0) * 1000.0 / (double)hires_frequency());
    clock_t cpu0 = clock();
    for (int r = 0; r < rounds; r++) {
        for (size_t n = 1; n <= strlen(typed); n++) {
            memcpy(app->search.keyboard.text, typed, n);
            app->search.keyboard.text[n] = 0;
            int64_t a = hires_counter();
            search_refresh(app, false);
            int64_t b = hires_counter();
            per_key.push_back((double)(b - a) * 1000.0 / (double)hires_frequency());
        }
    }
    double cpu_ms = (double)(clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC / (double)per_key.size();
    std::sort(per_key.begin(), per_key.end());
    printf("search ranking over %d names, %zu keystrokes: median %.3f ms, 90th %.3f ms, worst %.3f ms; "
           "processor time %.3f ms a keystroke\n", MAX_GAMES, per_key.size(), per_key[per_key.size() / 2],
           per_key[per_key.size() * 9 / 10], per_key.back(), cpu_ms);
    search_free(app);
    free(app->library.games);
    delete app;
    return 0;
}
