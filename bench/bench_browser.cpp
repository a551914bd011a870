// The file browser listing one folder of 10,000 entries (folders, pictures, programs and other
// files) as the screen does: read, filtered by the mode, capped at 3,000 and sorted. Compare with
// bare_folder_list over the same folder.
//   bench_browser FOLDER [runs] [entries]   (10,000 entries by default, made once and kept)
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "screens/browser_list.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bench_browser FOLDER [runs]\n");
        return 2;
    }
    std::string root = argv[1];
    int runs = argc > 2 ? atoi(argv[2]) : 9;
    if (runs < 1) runs = 1;
    int entries = argc > 3 ? atoi(argv[3]) : 10000;
    if (entries < 2) entries = 2;
    std::string marker = root + "/zz-made.txt";
    if (!path_exists(marker.c_str())) {
        make_folders(root.c_str());
        static const char* const KINDS[] = {"", ".png", ".exe", ".txt", ".JPG"};
        for (int i = 0; i < entries - 1; i++) {
            char name[64];
            snprintf(name, sizeof name, "/entry %06d%s", i, KINDS[i % 5]);
            std::string path = root + name;
            if (i % 5 == 0) {
                make_folders(path.c_str());
            } else if (FILE* f = open_file(path.c_str(), "wb")) {
                fclose(f);
            }
        }
        if (FILE* f = open_file(marker.c_str(), "wb")) fclose(f);
    }
    static const char* const MODES[] = {"folder of games", "one game", "picture"};
    for (int mode = 0; mode < 3; mode++) {
        FileBrowser b = {};
        b.mode = mode;
        snprintf(b.path, sizeof b.path, "%s", root.c_str());
        std::vector<double> times;
        for (int r = 0; r < runs; r++) {
            int64_t a = hires_counter();
            browser_list(&b);
            int64_t z = hires_counter();
            times.push_back((double)(z - a) * 1000.0 / (double)hires_frequency());
        }
        std::sort(times.begin(), times.end());
        printf("browser listing (%s): %d listed, %d more: median %.2f ms\n", MODES[mode], b.entry_count, b.more,
               times[times.size() / 2]);
        browser_free_entries(&b);
    }
    return 0;
}
