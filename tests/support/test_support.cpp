// Test helpers built on the platform layer, so they behave the same natively and under Wine.
#include "support/test_support.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "platform/platform.h"

std::string fixture_path(const char* relative) {
    return std::string(SOFA_FIXTURES) + "/" + relative;
}

static void remove_tree(const std::string& path) {
    struct Ctx {
        std::string base;
    } ctx{path};
    list_folder(
        path.c_str(),
        [](const char* name, bool is_folder, void* c) {
            std::string p = ((Ctx*)c)->base + "/" + name;
            if (is_folder)
                remove_tree(p);
            else
                delete_file(p.c_str());
        },
        &ctx);
    remove_folder(path.c_str());
}

std::string scratch_folder(const char* name) {
    static std::atomic<int> serial{0};
    char base[300];
    if (env_get("SOFA_TEST_TMP", base, sizeof base) <= 0) {
#if defined(SOFA_WIN32)
        if (env_get("TEMP", base, sizeof base) <= 0) snprintf(base, sizeof base, "C:/windows/temp");
#else
        snprintf(base, sizeof base, "/tmp");
#endif
    }
    for (char* p = base; *p; p++)
        if (*p == '\\') *p = '/';
    char path[600];
    snprintf(path, sizeof path, "%s/sofa-test-%lld-%d-%s", base, (long long)wall_seconds() % 100000,
             serial++, name);
    remove_tree(path);
    make_folders(path);
    return path;
}

bool write_test_file(const std::string& path, const std::string& bytes) {
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) make_folders(path.substr(0, slash).c_str());
    FILE* f = open_file(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

std::string read_test_file(const std::string& path) {
    FILE* f = open_file(path.c_str(), "rb");
    if (!f) return "";
    std::string out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    fclose(f);
    return out;
}
