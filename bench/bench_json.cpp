// The JSON reader against RapidJSON's DOM parse on a git tree listing of 60,000 entries (about
// 10 MB, the shape of the art collections' listings), generated once. Prints the best and the
// median of each, their ratio, and the arena's bytes against the file's size.
// Usage: bench_json [file] [runs]     (build: see README, a native tree without the sanitizers)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "art/json.h"
#include "platform/platform.h"

#if defined(SOFA_HAVE_RAPIDJSON)
#include <rapidjson/document.h>
#endif

// A listing missing from the path is generated from fixed seeds, so every rebuild gives the same
// bytes; a file already there is used as it stands. Each run then times the launcher's reader from
// opening the file to a finished document, and frees that document outside the timed span. With
// RapidJSON built in, the same run reads the file again, so both readers meet the machine in a
// similar state, and their entry counts must agree. Times are kept in seconds and become
// milliseconds only when printed.
static std::string sha(unsigned seed) {
    static const char HEX[] = "0123456789abcdef";
    std::string s(40, '0');
    for (int i = 0; i < 40; i++) {
        // Unsigned arithmetic wraps, which this generator relies on. The digit comes from bits 16
        // to 19 because the lowest bits repeat quickly: the bottom four would cycle every 16
        // steps.
        seed = seed * 1103515245u + 12345u;
        s[i] = HEX[(seed >> 16) & 15];
    }
    return s;
}

static void make_listing(const char* path, int entries) {
    static const char* const SYSTEMS[] = {"Nintendo - Game Boy", "Sega - Mega Drive - Genesis",
                                          "Sony - PlayStation", "Nintendo - Super Nintendo Entertainment System"};
    static const char* const KINDS[] = {"Named_Boxarts", "Named_Snaps", "Named_Titles"};
    std::string out = "{\"sha\":\"" + sha(1) + "\",\"url\":\"https://api.github.com/repos/libretro-thumbnails/x/git/trees/" +
                      sha(2) + "\",\"tree\":[";
    char line[1024];
    for (int i = 0; i < entries; i++) {
        // Entry seeds start at 3 and rise by 7919, so no entry repeats the hashes made above from
        // seeds 1 and 2.
        std::string s = sha((unsigned)i * 7919u + 3u);
        // Odd entries start ten characters into the system's name, for more varied paths: entry 1
        // is "Named_Snaps/Game 00001 (a Drive - Genesis) [!].png" with size 1037.
        snprintf(line, sizeof line,
                 "%s{\"path\":\"%s/Game %05d (%s) [!].png\",\"mode\":\"100644\",\"type\":\"blob\",\"sha\":\"%s\","
                 "\"size\":%d,\"url\":\"https://api.github.com/repos/x/git/blobs/%s\"}",
                 i ? "," : "", KINDS[i % 3], i, SYSTEMS[i % 4] + (i % 2 ? 10 : 0), s.c_str(), 1000 + (i * 37) % 90000,
                 s.c_str());
        out += line;
    }
    out += "],\"truncated\":false}";
    FILE* f = open_file(path, "wb");
    if (!f || fwrite(out.data(), 1, out.size(), f) != out.size()) {
        fprintf(stderr, "can't write %s\n", path);
        exit(1);
    }
    fclose(f);
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper middle value
// (index 2 of 4), and the list must not be empty.
static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "/tmp/sofa-bench-tree.json";
    int runs = argc > 2 ? atoi(argv[2]) : 15;
    if (!path_exists(path)) make_listing(path, 60000);
    long long size = file_info(path).size;

    std::vector<double> ours, theirs;
    size_t arena = 0;
    int entries = 0;
    for (int r = 0; r < runs; r++) {
        double t0 = hires_seconds();
        JsonDoc* doc = json_parse_file(path);
        double t1 = hires_seconds();
        if (!doc) {
            fprintf(stderr, "the listing did not parse\n");
            return 1;
        }
        // Both figures are copied out before json_free, and after t1 so that reading them isn't
        // timed.
        arena = doc->arena_bytes;
        entries = json_member(json_root(doc), "tree")->child_count;
        json_free(doc);
        ours.push_back(t1 - t0);
#if defined(SOFA_HAVE_RAPIDJSON)
        // The same work: read the whole file, then parse it into a DOM.
        t0 = hires_seconds();
        FILE* f = open_file(path, "rb");
        std::vector<char> bytes((size_t)size + 1);
        size_t got = fread(bytes.data(), 1, (size_t)size, f);
        fclose(f);
        bytes[got] = 0;
        rapidjson::Document d;
        d.Parse(bytes.data(), got);
        t1 = hires_seconds();
        // The parse error is tested first, since looking up "tree" needs a parsed object.
        if (d.HasParseError() || d["tree"].Size() != (unsigned)entries) {
            fprintf(stderr, "RapidJSON disagrees\n");
            return 1;
        }
        theirs.push_back(t1 - t0);
#endif
    }
    printf("file %s: %lld bytes, %d entries, %d runs\n", path, size, entries, runs);
    printf("json_parse_file: median %.1f ms, best %.1f ms; arena %zu bytes = %.2fx the file\n", median(ours) * 1e3,
           *std::min_element(ours.begin(), ours.end()) * 1e3, arena, (double)arena / (double)size);
#if defined(SOFA_HAVE_RAPIDJSON)
    printf("RapidJSON DOM:   median %.1f ms, best %.1f ms\n", median(theirs) * 1e3,
           *std::min_element(theirs.begin(), theirs.end()) * 1e3);
    // Below 1 means json_parse_file was faster; 2.00x means it took twice as long.
    printf("ratio (median): %.2fx RapidJSON's time\n", median(ours) / median(theirs));
#else
    printf("RapidJSON: not found at build time (Debian rapidjson-dev)\n");
#endif
    return 0;
}
