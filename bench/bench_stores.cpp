// Times the scanners of every store but Steam over a synthetic PC of 500 games per store (Epic,
// Xbox, GOG, Ubisoft, EA, Amazon: 3,000 games), against a bare pass that reads the same keys and
// files once with no searching. Windows only (the registry); the PC is laid in a scratch folder
// and its keys imported with regedit under HKCU\Software\SofabayBench.
// Usage: bench_stores [folder] [runs]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/stores.h"
#include "platform/platform.h"

// Lays out a synthetic PC of game folders and registry keys, then times the store scanners against
// a plain read of the same data. lay_pc writes the files and gathers the registry part in one
// text, which regedit imports at the end. main then sets SOFA_REG_ROOT and PROGRAMDATA, and each
// round runs the five scanners in a chain followed by bare_pass. The medians of the two timings
// give the ratio, and bytes_read adds up over all rounds until it is divided for the report.
enum { PER_STORE = 500 };

// These key names serve twice: lay_pc appends them below SofabayBench, where HKLM becomes an
// ordinary subkey name, and bare_pass hands them unchanged to reg_open. Both sides must use the
// same text.
static const char* const UNINSTALL = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
static const char* const PACKAGES =
    "HKCU\\Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";
static const char* const GOG = "HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games";
static const char* const UBISOFT = "HKLM\\SOFTWARE\\WOW6432Node\\Ubisoft\\Launcher\\Installs";

// Makes the parent folder first, found by the last forward slash, so callers can write into
// folders that don't exist yet. A path with backslashes only would get no folder.
static void write(const std::string& path, const std::string& bytes) {
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) make_folders(path.substr(0, slash).c_str());
    FILE* f = open_file(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "can't write %s\n", path.c_str());
        exit(1);
    }
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Puts a backslash before each backslash and quote, so C:\Games becomes C:\\Games. Registry
// scripts and JSON strings share this rule, which is why the Epic manifest uses it too.
static std::string reg_escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

static std::string win_path(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

static void lay_pc(const std::string& pc) {
    // The line with the minus sign deletes the whole bench key before the new ones are added, so
    // keys from an earlier run can't be counted.
    std::string reg = "Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CURRENT_USER\\Software\\SofabayBench]\r\n";
    // In a .reg file a value belongs to the last key named above it, so each value call must
    // follow the key call it is meant for.
    auto key = [&](const std::string& name) { reg += "\r\n[HKEY_CURRENT_USER\\Software\\SofabayBench\\" + name + "]\r\n"; };
    auto value = [&](const char* v, const std::string& data) { reg += "\"" + std::string(v) + "\"=\"" + reg_escape(data) + "\"\r\n"; };
    for (int i = 0; i < PER_STORE; i++) {
        std::string n = std::to_string(i);
        // Epic
        std::string epic_dir = pc + "/Games/Epic/Game" + n;
        make_folders(epic_dir.c_str());
        write(pc + "/ProgramData/Epic/EpicGamesLauncher/Data/Manifests/" + n + ".item",
              "{\r\n\t\"FormatVersion\": 0,\r\n\t\"bIsIncompleteInstall\": false,\r\n\t\"DisplayName\": \"Epic Game " + n +
                  "\",\r\n\t\"InstallLocation\": \"" + reg_escape(win_path(epic_dir)) +
                  "\",\r\n\t\"InstallSize\": 123456789,\r\n\t\"CatalogNamespace\": \"ns" + n +
                  "\",\r\n\t\"CatalogItemId\": \"item" + n + "\",\r\n\t\"AppName\": \"App" + n + "\"\r\n}\r\n");
        // Xbox
        std::string xbox_dir = pc + "/XboxGames/Game" + n + "/Content";
        write(xbox_dir + "/MicrosoftGame.config",
              "<?xml version=\"1.0\"?>\r\n<Game configVersion=\"1\">\r\n  <Identity Name=\"Studio.Game" + n +
                  "\" Publisher=\"CN=x\" Version=\"1.0.0.0\"/>\r\n  <StoreId>9GAME" + n +
                  "</StoreId>\r\n  <ExecutableList><Executable Name=\"game.exe\" Id=\"Game\"/></ExecutableList>\r\n"
                  "  <ShellVisuals DefaultDisplayName=\"Xbox Game " + n + "\"/>\r\n</Game>\r\n");
        write(xbox_dir + "/AppxManifest.xml", "<?xml version=\"1.0\"?>\r\n<Package><Applications><Application Id=\"Game\" "
                                              "Executable=\"game.exe\"/></Applications></Package>\r\n");
        key(std::string(PACKAGES) + "\\Studio.Game" + n + "_1.0.0.0_x64__abcdefghijklm");
        value("PackageRootFolder", win_path(xbox_dir));
        // GOG
        std::string gog_dir = pc + "/Games/GOG/Game" + n;
        // One number ties a GOG game together: for i = 7, 1000007 is in the file name, gameId,
        // rootGameId and the registry key.
        write(gog_dir + "/goggame-" + std::to_string(1000000 + i) + ".info",
              "{\r\n\t\"gameId\": \"" + std::to_string(1000000 + i) + "\",\r\n\t\"name\": \"GOG Game " + n +
                  "\",\r\n\t\"playTasks\": [{\"isPrimary\": true, \"path\": \"game.exe\", \"type\": \"FileTask\"}],\r\n"
                  "\t\"rootGameId\": \"" + std::to_string(1000000 + i) + "\"\r\n}\r\n");
        key(std::string(GOG) + "\\" + std::to_string(1000000 + i));
        value("path", win_path(gog_dir));
        // Ubisoft
        std::string ubi_dir = pc + "/Games/Ubisoft/Game_" + n;
        make_folders(ubi_dir.c_str());
        key(std::string(UBISOFT) + "\\" + std::to_string(10000 + i));
        // Unlike the other stores' folders, this one keeps its forward slashes and ends with one.
        value("InstallDir", ubi_dir + "/");
        // EA
        std::string ea_dir = pc + "/Games/EA/Game" + n;
        write(ea_dir + "/__Installer/installerdata.xml",
              "<?xml version=\"1.0\"?>\r\n<DiPManifest><contentIDs><contentID>Origin.OFR.50." + n +
                  "</contentID></contentIDs><gameTitles><gameTitle locale=\"en_US\">EA Game " + n +
                  "</gameTitle></gameTitles></DiPManifest>\r\n");
        // EA and Amazon games share the Uninstall key, which ends up with 1,000 subkeys; the
        // UninstallString is what tells bare_pass which ones are EA's.
        key(std::string(UNINSTALL) + "\\EA" + n);
        value("DisplayName", "EA Game " + n);
        value("InstallLocation", win_path(ea_dir));
        value("UninstallString", "\"C:\\Program Files\\Common Files\\EAInstaller\\Cleanup.exe\" uninstall_game");
        // Amazon
        std::string amazon_dir = pc + "/Games/Amazon/Game" + n;
        make_folders(amazon_dir.c_str());
        key(std::string(UNINSTALL) + "\\AmazonGame" + n);
        value("DisplayName", "Amazon Game " + n);
        value("InstallLocation", win_path(amazon_dir));
        value("UninstallString", "\"C:\\Amazon Games\\App\\Amazon Game Remover.exe\" -m Game -p amzn1.product." + n);
    }
    // As regedit writes .reg files: UTF-16 with its byte-order mark (the text is ASCII).
    std::string utf16("\xFF\xFE", 2);
    // Each byte gets a zero byte after it, the little-endian order announced by the mark: W
    // becomes 57 00. This is valid for ASCII only, and the folder's own path is part of the text.
    for (char c : reg) {
        utf16 += c;
        utf16 += '\0';
    }
    write(pc + "/bench.reg", utf16);
    std::string command = "\"C:\\windows\\regedit.exe\" /S \"" + win_path(pc + "/bench.reg") + "\"";
    ProcessStarted started;
    uint32_t error = 0, code = 1;
    // The wait runs only if the start succeeded and lasts at most 600,000 ms, ten minutes. The
    // exit code starts at 1, so it counts as a failure unless the wait sets it to 0.
    if (!process_start(command.c_str(), "C:\\windows", &started, &error) || !process_wait(started.process, 600000, &code) ||
        code != 0) {
        fprintf(stderr, "regedit failed (%u, %u)\n", (unsigned)error, (unsigned)code);
        exit(1);
    }
    process_close(&started.process);
    job_close(&started.job);
}

// ---- the bare pass: every key opened once, its values read, every file read once ----------------

static size_t bytes_read;

// The content is only counted and freed again; bytes_read lets the report show how much one pass
// reads.
static void read_file(const std::string& path) {
    FileText t = read_whole_file(path.c_str());
    bytes_read += t.size;
    free_file_text(&t);
}

// Opens each subkey of name once and passes its values to per_key in the order of the values
// array. At most 8 values fit, each in a 600-byte buffer. The buffers are reused for the next
// subkey, so a callback must copy what it wants to keep.
static void bare_key_list(const char* name, const char* const* values, int value_count,
                          void (*per_key)(const char* values[], void*), void* context) {
    RegKey root = reg_open(name);
    char sub[400];
    char data[8][600];
    const char* got[8];
    for (int i = 0; reg_subkeys(root, i, sub, sizeof sub); i++) {
        std::string full = std::string(name) + "\\" + sub;
        RegKey k = reg_open(full.c_str());
        // A value that can't be read becomes an empty string, never null, so the callbacks can
        // build strings from it without a test.
        for (int v = 0; v < value_count; v++) got[v] = reg_string(k, values[v], data[v], sizeof data[v]) ? data[v] : "";
        reg_close(&k);
        if (per_key) per_key(got, context);
    }
    reg_close(&root);
}

static void bare_pass(const std::string& pc) {
    // Epic: the manifests folder listed, each manifest read.
    std::string manifests = pc + "/ProgramData/Epic/EpicGamesLauncher/Data/Manifests";
    std::vector<std::string> names;
    // A lambda without captures converts to the plain function pointer list_folder takes, so the
    // vector travels through the context pointer.
    list_folder(manifests.c_str(), [](const char* n, bool, void* c) { ((std::vector<std::string>*)c)->push_back(n); }, &names);
    for (const std::string& n : names) read_file(manifests + "/" + n);
    // Xbox: each package key, its config and manifest.
    static const char* const XBOX_VALUES[] = {"PackageRootFolder", "DisplayName"};
    bare_key_list(PACKAGES, XBOX_VALUES, 2, [](const char* v[], void*) {
        std::string root = v[0];
        read_file(root + "/MicrosoftGame.config");
        read_file(root + "/AppxManifest.xml");
    }, nullptr);
    // GOG: each key's folder listed and its info file read.
    static const char* const GOG_VALUES[] = {"path"};
    bare_key_list(GOG, GOG_VALUES, 1, [](const char* v[], void*) {
        std::string folder = v[0];
        std::vector<std::string> files;
        // The names are gathered first and the files read after the listing has finished.
        list_folder(folder.c_str(), [](const char* n, bool, void* c) { ((std::vector<std::string>*)c)->push_back(n); }, &files);
        for (const std::string& f : files) read_file(folder + "/" + f);
    }, nullptr);
    // Ubisoft: each install's folder looked at.
    static const char* const UBI_VALUES[] = {"InstallDir"};
    // The result of file_info is dropped on purpose: only the time of the lookup matters here.
    bare_key_list(UBISOFT, UBI_VALUES, 1, [](const char* v[], void*) { file_info(v[0]); }, nullptr);
    // The Uninstall keys: their four values, EA's installer data, each folder looked at.
    static const char* const UNINSTALL_VALUES[] = {"DisplayName", "UninstallString", "InstallLocation", "DisplayIcon"};
    // Indexes follow UNINSTALL_VALUES: v[1] is the UninstallString and v[2] the InstallLocation.
    // An Amazon key fails the EAInstaller test and only has its folder looked at.
    bare_key_list(UNINSTALL, UNINSTALL_VALUES, 4, [](const char* v[], void*) {
        std::string folder = v[2];
        if (folder.empty()) return;
        file_info(folder.c_str());
        if (strstr(v[1], "EAInstaller")) read_file(folder + "/__Installer/installerdata.xml");
    }, nullptr);
}

// Works on its own copy, so the caller's order stays. The list must not be empty; with 4 values it
// returns the third smallest.
static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char** argv) {
    std::string pc = argc > 1 ? argv[1] : "C:/users/Public/sofabay-bench-pc";
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    // At least one run is needed: the medians, the minimums and the division of bytes_read by runs
    // all depend on it.
    if (runs < 1) runs = 1;
    // Forward slashes are the form write needs to find a parent folder; win_path turns them back
    // where Windows text is laid down.
    for (char& c : pc)
        if (c == '\\') c = '/';
    printf("laying a PC of %d games per store in %s...\n", PER_STORE, pc.c_str());
    double t0 = hires_seconds();
    lay_pc(pc);
    printf("laid in %.1f s\n", hires_seconds() - t0);
    env_set("SOFA_REG_ROOT", "Software\\SofabayBench");
    env_set("PROGRAMDATA", (pc + "/ProgramData").c_str());

    std::vector<Game> list(MAX_GAMES);
    std::vector<double> scans, bares;
    int found = 0;
    for (int r = 0; r < runs; r++) {
        double a = hires_seconds();
        // Each scanner gets the count so far as its start index and returns the new count. If all
        // games are found, n goes 500, 1,000, 1,500, 2,000 and then 3,000, because the last
        // scanner covers both EA and Amazon.
        int n = scan_epic(list.data(), 0, MAX_GAMES);
        n = scan_xbox(list.data(), n, MAX_GAMES);
        n = scan_gog(list.data(), n, MAX_GAMES);
        n = scan_ubisoft(list.data(), n, MAX_GAMES);
        n = scan_uninstall_keys(list.data(), n, MAX_GAMES);
        double b = hires_seconds();
        bare_pass(pc);
        double c = hires_seconds();
        scans.push_back((b - a) * 1000);
        bares.push_back((c - b) * 1000);
        found = n;
    }
    double s = median(scans), bare = median(bares);
    printf("stores' scanners, %d games found, %d runs: median %.1f ms (min %.1f)\n", found, runs, s,
           *std::min_element(scans.begin(), scans.end()));
    printf("bare reads of the same keys and files: median %.1f ms (min %.1f), %zu bytes a pass\n", bare,
           *std::min_element(bares.begin(), bares.end()), bytes_read / (size_t)runs);
    // Time of the scanners over time of the bare reads: 40 ms against 25 ms would print 1.60.
    printf("ratio: %.2f (target: within 2)\n", s / bare);
    const char* stores[] = {"Epic", "Xbox", "GOG", "Ubisoft", "EA", "Amazon"};
    for (const char* store : stores) {
        int k = 0;
        for (int i = 0; i < found; i++) k += strcmp(list[i].store, store) == 0;
        printf("  %s: %d\n", store, k);
    }
    return 0;
}
