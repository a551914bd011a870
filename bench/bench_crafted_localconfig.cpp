// Times the Steam play-time reader on crafted localconfig.vdf files of 100 KB, 300 KB and 1 MB:
// blocks of one app id nested and never closed, none holding a play time (the shape that made
// the reader copy each block to the end of the file). Usage: bench_crafted_localconfig [runs]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "library/steam.h"
#include "platform/platform.h"

static std::string crafted(size_t bytes) {
    std::string text = "\"UserLocalConfigStore\"\n{\n";
    while (text.size() < bytes) text += "\"440\"\n{\n\"LastPlayed\"\t\"1\"\n";
    return text;
}

int main(int argc, char** argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 5;
    if (runs < 1) runs = 1;
    for (size_t kb : {100, 300, 1000}) {
        std::string text = crafted(kb * 1000);
        double best = 1e9;
        for (int r = 0; r < runs; r++) {
            Game g;
            memset(&g, 0, sizeof g);
            COPY_FIELD(g.id, "440");
            double t0 = hires_seconds();
            steam_apply_play_time(text.data(), text.size(), &g, 1);
            double t = hires_seconds() - t0;
            if (t < best) best = t;
        }
        printf("crafted localconfig.vdf of %zu KB: %.2f ms (best of %d)\n", kb, best * 1000.0, runs);
    }
    return 0;
}
