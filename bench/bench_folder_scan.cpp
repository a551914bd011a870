// Times the library's folder scan (one walk for PC games and emulator games) over a generated tree
// (mixed systems, saves and pictures, disc images, a few PC games) against a bare walk of the same
// tree that only lists every folder, and each rule set walking alone. Two sizes show whether the
// scan grows linearly. A third tree of PC
// game folders (programs at the top, in bin/x64, Unreal layouts, helpers beside them) times the
// walk for PC games against the bare walk of that tree.
//   bench_folder_scan [folder]   (the trees are made there once and kept for later runs)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "emulation/rom_scan.h"
#include "library/pc_games.h"
#include "platform/platform.h"

enum { RUNS = 5 };

static const char* const FOLDER_NAMES[] = {"Nintendo - Game Boy Advance", "SNES", "PS1", "Genesis", "Various",
                                           "NES", "PS2 Games", "N64"};

static bool write_bytes(const std::string& path, const std::string& bytes) {
    FILE* f = open_file(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// `folders` folders: one in 50 groups the sets below it. The sets share `files` files (25 or 26
// each): saves and pictures, games for a system with no emulator here, and in every second set
// one game that has one (so both sizes stay below the 3,000-game list).
static bool make_tree(const std::string& root, int folders, int files) {
    std::string marker = root + "/done.txt";
    if (path_exists(marker.c_str())) return true;
    make_folders(root.c_str());
    std::string md(512, '\0');
    memcpy(&md[256], "SEGA GENESIS", 12);
    int groups = folders / 50, sets = folders - groups;
    int total = 0;
    for (int i = 0; i < sets; i++) {
        char folder[600];
        int g = i % groups;
        snprintf(folder, sizeof folder, "%s/%s %d/Set %d", root.c_str(), FOLDER_NAMES[g % 8], g, i);
        make_folders(folder);
        char name[700];
        int written = 0;
        auto file = [&](const char* fmt, const std::string& bytes) {
            snprintf(name, sizeof name, fmt, folder, i, written);
            write_bytes(name, bytes);
            written++;
        };
        int here = files / sets + (i < files % sets ? 1 : 0);
        if (i % 2 == 0) {
            switch ((i / 2) % 5) {
                case 0: file("%s/Game %d (USA).gba", "g"); break;
                case 1: file("%s/Game %d (Europe) [!].sfc", "s"); break;
                case 2: file("%s/Game %d (Japan).md", md); break;
                case 3: file("%s/Game %d (USA) (Disc 1).chd", "c"); break;
                case 4: file("%s/Game %d (USA).nes", "n"); break;
            }
        }
        if (i % 40 == 1) file("%s/Game %d setup %d.exe", "MZ");
        while (written < here) {
            switch (written % 5) {
                case 0: file("%s/Save %d-%d.sav", "s"); break;
                case 1: file("%s/Cover %d-%d.png", "p"); break;
                case 2: file("%s/Other %d-%d.z64", "z"); break;  // no Nintendo 64 emulator here
                case 3: file("%s/Notes %d-%d.txt", "t"); break;
                case 4: file("%s/State %d-%d.srm", "r"); break;
            }
        }
        total += written;
    }
    return total == files && write_bytes(marker, "done");
}

struct BareCount {
    long files;
    long folders;
};

static void bare_walk(const char* folder, BareCount* count);

struct BareContext {
    const char* folder;
    BareCount* count;
};

static void bare_entry(const char* name, bool is_folder, void* context) {
    BareContext* c = (BareContext*)context;
    if (!is_folder) {
        c->count->files++;
        return;
    }
    char path[700];
    snprintf(path, sizeof path, "%s/%s", c->folder, name);
    bare_walk(path, c->count);
}

static void bare_walk(const char* folder, BareCount* count) {
    count->folders++;
    BareContext c = {folder, count};
    list_folder(folder, bare_entry, &c);
}

static double best_of(double a, double b) { return a < b ? a : b; }

struct Figures {
    long files, folders;
    int games;
    double bare_ms, scan_ms, first_scan_ms;
    double pc_walk_ms;  // the walk for PC games alone over the same tree
    double whole_ms;    // the library's folder scan: both rule sets on one walk
    int whole_games;
};

static Figures measure(const std::string& root, int folders, int files) {
    Figures f = {};
    if (!make_tree(root, folders, files)) {
        fprintf(stderr, "could not make the tree in %s\n", root.c_str());
        exit(1);
    }
    std::string emulators = root + "-emulators";
    for (const char* p : {"mGBA/mgba.exe", "Snes9x/snes9x-x64.exe", "Kega Fusion/Fusion.exe", "DuckStation/duckstation-qt.exe",
                          "Mesen/Mesen.exe"}) {
        std::string path = emulators + "/" + p;
        make_folders(path.substr(0, path.rfind('/')).c_str());
        write_bytes(path, "MZ stand-in");
    }
    std::unique_ptr<Settings> settings(new Settings());
    add_folder(settings.get(), root.c_str());
    add_folder(settings.get(), emulators.c_str());
    std::unique_ptr<Game[]> games(new Game[MAX_GAMES]);
    f.bare_ms = f.scan_ms = f.first_scan_ms = f.pc_walk_ms = f.whole_ms = 1e30;
    for (int run = 0; run < RUNS; run++) {
        BareCount count = {0, 0};
        double t0 = hires_seconds();
        bare_walk(root.c_str(), &count);
        f.bare_ms = best_of(f.bare_ms, (hires_seconds() - t0) * 1000);
        f.files = count.files;
        f.folders = count.folders;

        // A first scan searches for the emulators too; later ones find the PC unchanged.
        std::unique_ptr<EmulatorDetection> detection(new EmulatorDetection());
        RomScanCounts counts;
        t0 = hires_seconds();
        detect_emulators(settings->folders, settings->folder_count, 0, detection.get());
        scan_rom_folders(settings.get(), (root + "-discs").c_str(), detection.get(), games.get(), 0, MAX_GAMES, &counts);
        f.first_scan_ms = best_of(f.first_scan_ms, (hires_seconds() - t0) * 1000);

        t0 = hires_seconds();
        detect_emulators(settings->folders, settings->folder_count, 0, detection.get());
        f.games = scan_rom_folders(settings.get(), (root + "-discs").c_str(), detection.get(), games.get(), 0, MAX_GAMES,
                                   &counts);
        f.scan_ms = best_of(f.scan_ms, (hires_seconds() - t0) * 1000);

        FolderCandidates c;
        if (!candidates_start(&c, games.get(), MAX_GAMES, nullptr, 0, settings.get())) exit(1);
        t0 = hires_seconds();
        scan_pc_games(&c);
        f.pc_walk_ms = best_of(f.pc_walk_ms, (hires_seconds() - t0) * 1000);
        candidates_end(&c);

        // What the scan thread runs: the emulator check, then both rule sets on one walk.
        if (!candidates_start(&c, games.get(), MAX_GAMES, nullptr, 0, settings.get())) exit(1);
        t0 = hires_seconds();
        detect_emulators(settings->folders, settings->folder_count, 0, detection.get());
        f.whole_games = scan_all_folders(&c, (root + "-discs").c_str(), detection.get(), MAX_GAMES, &counts);
        f.whole_ms = best_of(f.whole_ms, (hires_seconds() - t0) * 1000);
        candidates_end(&c);
    }
    return f;
}

// `count` game folders in four layouts, each with helpers, data and saves beside the game.
static bool make_pc_tree(const std::string& root, int count) {
    std::string marker = root + "/done.txt";
    if (path_exists(marker.c_str())) return true;
    std::string program(4096, 'M');
    for (int i = 0; i < count; i++) {
        char game[600], sub[700];
        snprintf(game, sizeof game, "%s/PC Games/Game_%d", root.c_str(), i);
        auto put = [&](const char* relative, const std::string& bytes) {
            snprintf(sub, sizeof sub, "%s/%s", game, relative);
            std::string path = sub;
            make_folders(path.substr(0, path.rfind('/')).c_str());
            return write_bytes(path, bytes);
        };
        char exe[64];
        snprintf(exe, sizeof exe, "Game_%d.exe", i);
        bool ok = put("unins000.exe", "MZ") && put("Data/level1.pak", "p") && put("Data/level2.pak", "p") &&
                  put("saves/slot1.sav", "s") && put("readme.txt", "t");
        switch (i % 4) {
            case 0: ok = ok && put(exe, program); break;
            case 1: ok = ok && put((std::string("bin/x64/") + exe).c_str(), program); break;
            case 2:
                ok = ok && put("Engine/Binaries/Win64/CrashReportClient.exe", "MZ") &&
                     put("Project/Binaries/Win64/Project-Win64-Shipping.exe", program) && put("Project/Content/Paks/a.pak", "p");
                break;
            case 3: ok = ok && put("launcher.exe", "MZ") && put("game.exe", program) && put("x64/game.exe", program); break;
        }
        if (!ok) return false;
    }
    return write_bytes(marker, "done");
}

static void measure_pc(const std::string& root, int count) {
    if (!make_pc_tree(root, count)) {
        fprintf(stderr, "could not make the PC tree in %s\n", root.c_str());
        exit(1);
    }
    std::unique_ptr<Settings> settings(new Settings());
    add_folder(settings.get(), root.c_str());
    std::unique_ptr<Game[]> games(new Game[MAX_GAMES]);
    double bare_ms = 1e30, scan_ms = 1e30;
    BareCount walked = {0, 0};
    int found = 0;
    for (int run = 0; run < RUNS; run++) {
        walked = {0, 0};
        double t0 = hires_seconds();
        bare_walk(root.c_str(), &walked);
        bare_ms = best_of(bare_ms, (hires_seconds() - t0) * 1000);
        FolderCandidates c;
        if (!candidates_start(&c, games.get(), MAX_GAMES, nullptr, 0, settings.get())) exit(1);
        t0 = hires_seconds();
        scan_pc_games(&c);
        scan_ms = best_of(scan_ms, (hires_seconds() - t0) * 1000);
        found = c.count;
        candidates_end(&c);
    }
    printf("PC games: %d game folders, %ld files in %ld folders: bare walk %.1f ms; PC walk %.1f ms (%.2fx), %d games\n",
           count, walked.files, walked.folders, bare_ms, scan_ms, scan_ms / bare_ms, found);
}

int main(int argc, char** argv) {
    std::string base;
    if (argc > 1) {
        base = argv[1];
    } else {
        char temp[400];
        if (env_get("TEMP", temp, sizeof temp) <= 0) snprintf(temp, sizeof temp, "/tmp");
        base = std::string(temp) + "/sofa-bench-scan";
    }
    for (char& c : base)
        if (c == '\\') c = '/';
    Figures small = measure(base + "/50k", 2000, 50000);
    Figures large = measure(base + "/100k", 4000, 100000);
    for (const Figures* f : {&small, &large})
        printf("%ld files in %ld folders: bare walk %.1f ms; scan %.1f ms (%.2fx the bare walk), %d games; "
               "first scan with the emulator search %.1f ms (%.2fx)\n",
               f->files, f->folders, f->bare_ms, f->scan_ms, f->scan_ms / f->bare_ms, f->games, f->first_scan_ms,
               f->first_scan_ms / f->bare_ms);
    for (const Figures* f : {&small, &large})
        printf("%ld files: the walk for PC games alone %.1f ms (%.2fx the bare walk); the two walks apart %.2fx\n",
               f->files, f->pc_walk_ms, f->pc_walk_ms / f->bare_ms, (f->pc_walk_ms + f->scan_ms) / f->bare_ms);
    for (const Figures* f : {&small, &large})
        printf("%ld files: the whole folder scan, one walk for both: %.1f ms (%.2fx the bare walk), %d games\n",
               f->files, f->whole_ms, f->whole_ms / f->bare_ms, f->whole_games);
    printf("100,000 files against 50,000: whole scan %.2fx, emulator walk %.2fx, bare walk %.2fx\n",
           large.whole_ms / small.whole_ms, large.scan_ms / small.scan_ms, large.bare_ms / small.bare_ms);
    measure_pc(base + "/pc500", 500);
    return 0;
}
