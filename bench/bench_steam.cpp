// Times scan_steam on a synthetic Steam library of 3,000 installed apps (manifests, install
// folders, pictures for every third app, and an account's play time for each), made once in a
// scratch folder. Usage: bench_steam [folder] [runs]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/steam.h"
#include "platform/platform.h"

// Builds a fake Steam folder on disk, then times repeated scans of it. main picks the folder,
// calls make_library unless complete.txt is already there, names the folder in SOFA_STEAM and runs
// scan_steam in a loop over one list. Files go through write, which ends the process when one
// can't be opened, so make_library has no error paths. The marker file is written last, so a build
// cut short is done again on the next run.
static void write(const std::string& path, const std::string& text) {
    FILE* f = open_file(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "can't write %s\n", path.c_str());
        exit(1);
    }
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

static void make_library(const std::string& steam, int apps) {
    std::string steamapps = steam + "/steamapps";
    make_folders((steamapps + "/common").c_str());
    write(steamapps + "/libraryfolders.vdf", "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + steam + "\"\n\t}\n}\n");
    std::string localconfig = "\"UserLocalConfigStore\"\n{\n\t\"Software\"\n\t{\n\t\t\"apps\"\n\t\t{\n";
    for (int i = 0; i < apps; i++) {
        std::string id = std::to_string(100000 + i);
        std::string dir = "Game" + id;
        make_folders((steamapps + "/common/" + dir).c_str());
        char manifest[1024];
        // Values vary with i: app 3 gets id 100003, folder Game100003 and size 4,000,000. The ll
        // suffix keeps the product in 64 bits, since app 2,999 reaches 3,000,000,000, more than a
        // 32-bit int holds.
        snprintf(manifest, sizeof manifest,
                 "\"AppState\"\n{\n\t\"appid\"\t\t\"%s\"\n\t\"universe\"\t\t\"1\"\n\t\"name\"\t\t\"Synthetic Game %d\"\n"
                 "\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"%s\"\n\t\"LastUpdated\"\t\t\"1760000000\"\n"
                 "\t\"LastPlayed\"\t\t\"%d\"\n\t\"SizeOnDisk\"\t\t\"%lld\"\n\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}\n}\n",
                 id.c_str(), i, dir.c_str(), 1750000000 + i, 1000000ll * (i + 1));
        write(steamapps + "/appmanifest_" + id + ".acf", manifest);
        // The picture files are empty: apps 0, 3, 6 and so on have the names on disk but no image
        // data.
        if (i % 3 == 0) {
            std::string pictures = steam + "/appcache/librarycache/" + id;
            make_folders(pictures.c_str());
            write(pictures + "/library_600x900.jpg", "");
            write(pictures + "/library_hero.jpg", "");
            write(pictures + "/header.jpg", "");
        }
        localconfig += "\t\t\t\"" + id + "\"\n\t\t\t{\n\t\t\t\t\"LastPlayed\"\t\t\"1760000000\"\n\t\t\t\t\"Playtime\"\t\t\"" +
                       std::to_string(i) + "\"\n\t\t\t}\n";
    }
    localconfig += "\t\t}\n\t}\n}\n";
    make_folders((steam + "/userdata/1/config").c_str());
    write(steam + "/userdata/1/config/localconfig.vdf", localconfig);
    write(steam + "/complete.txt", "");
}

int main(int argc, char** argv) {
    std::string steam = argc > 1 ? argv[1] : "";
    int runs = argc > 2 ? atoi(argv[2]) : 10;
    if (steam.empty()) {
        char tmp[300];
#if defined(SOFA_WIN32)
        if (env_get("TEMP", tmp, sizeof tmp) <= 0) strcpy(tmp, "C:/windows/temp");
#else
        strcpy(tmp, "/tmp");
#endif
        // The path is written inside quotes into libraryfolders.vdf and joined with forward
        // slashes, so the default folder loses its backslashes. A folder given as an argument is
        // used as typed.
        for (char* p = tmp; *p; p++)
            if (*p == '\\') *p = '/';
        steam = std::string(tmp) + "/sofabay-bench-steam-3000";
    }
    if (!path_exists((steam + "/complete.txt").c_str())) {
        double t = hires_seconds();
        make_library(steam, 3000);
        printf("made a library of 3,000 apps in %s (%.1f s)\n", steam.c_str(), hires_seconds() - t);
    }
    env_set("SOFA_STEAM", steam.c_str());
    std::vector<Game> list(MAX_GAMES);
    std::vector<double> ms;
    char summary[1000];
    int found = 0;
    for (int r = 0; r < runs; r++) {
        double t = hires_seconds();
        found = scan_steam(list.data(), MAX_GAMES, summary, sizeof summary);
        ms.push_back((hires_seconds() - t) * 1000);
    }
    // Sorting puts the minimum first and the maximum last; with 10 runs the median shown is ms[5],
    // the sixth smallest.
    std::sort(ms.begin(), ms.end());
    printf("scan_steam, 3,000 apps, %d runs: min %.1f ms, median %.1f ms, max %.1f ms (%d games)\n", runs, ms[0],
           ms[ms.size() / 2], ms.back(), found);
    printf("last summary: %s\n", summary);
    // The exit code doubles as a check: it is 0 only when the last scan found all 3,000 games.
    return found == 3000 ? 0 : 1;
}
