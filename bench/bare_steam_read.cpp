// The floor for the Steam scan: a bare program that reads the files the scan must read, and no
// more: libraryfolders.vdf, the listing of steamapps, every appmanifest_*.acf (opened, read
// whole, closed), the listing of userdata and each account's localconfig.vdf. It parses nothing.
// With "pictures" it also lists the picture cache and each app's folder in it (and their
// sub-folders), which the scan must do too: the floor of the whole scan.
//   bare_steam_read STEAM_FOLDER [runs] [pictures]   prints "bare read, N files: median X ms ..."
// Talks to the OS directly (Win32 or POSIX), so that no layer of ours is in the figure.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

static double now_seconds() {
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return (double)c.QuadPart / (double)f.QuadPart;
}

static std::vector<char> buffer(1 << 20);

static bool read_file(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    GetFileSizeEx(f, &size);
    if ((size_t)size.QuadPart + 1 > buffer.size()) buffer.resize((size_t)size.QuadPart + 1);
    DWORD got = 0;
    ReadFile(f, buffer.data(), (DWORD)size.QuadPart, &got, nullptr);
    CloseHandle(f);
    return true;
}

// Names in a folder, with whether each is a folder.
static void list(const std::string& folder, std::vector<std::pair<std::string, bool>>* out) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "/*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        out->push_back({fd.cFileName, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static double now_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static std::vector<char> buffer(1 << 20);

static bool read_file(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat st;
    fstat(fd, &st);
    if ((size_t)st.st_size + 1 > buffer.size()) buffer.resize((size_t)st.st_size + 1);
    ssize_t got = read(fd, buffer.data(), (size_t)st.st_size);
    (void)got;
    close(fd);
    return true;
}

static void list(const std::string& folder, std::vector<std::pair<std::string, bool>>* out) {
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) out->push_back({e->d_name, e->d_type == DT_DIR});
    closedir(d);
}
#endif

static bool with_pictures = false;

static int list_pictures(const std::string& steam) {
    std::string cache = steam + "/appcache/librarycache";
    std::vector<std::pair<std::string, bool>> apps;
    list(cache, &apps);
    int folders = 0;
    for (const auto& a : apps) {
        if (!a.second || a.first[0] == '.') continue;
        std::vector<std::pair<std::string, bool>> files;
        list(cache + "/" + a.first, &files);
        folders++;
        for (const auto& f : files) {
            if (!f.second || f.first[0] == '.') continue;
            std::vector<std::pair<std::string, bool>> inner;
            list(cache + "/" + a.first + "/" + f.first, &inner);
            folders++;
        }
    }
    return folders;
}

static int read_steam(const std::string& steam) {
    int files = 0;
    files += read_file(steam + "/steamapps/libraryfolders.vdf");
    std::vector<std::pair<std::string, bool>> entries;
    list(steam + "/steamapps", &entries);
    for (const auto& e : entries) {
        if (e.second || e.first.compare(0, 12, "appmanifest_") != 0) continue;
        files += read_file(steam + "/steamapps/" + e.first);
    }
    std::vector<std::pair<std::string, bool>> accounts;
    list(steam + "/userdata", &accounts);
    for (const auto& a : accounts) {
        if (!a.second || a.first[0] == '.') continue;
        files += read_file(steam + "/userdata/" + a.first + "/config/localconfig.vdf");
    }
    if (with_pictures) files += list_pictures(steam);
    return files;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bare_steam_read STEAM_FOLDER [runs]\n");
        return 2;
    }
    std::string steam = argv[1];
    for (char& c : steam)
        if (c == '\\') c = '/';
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    with_pictures = argc > 3 && strcmp(argv[3], "pictures") == 0;
    if (runs < 1) runs = 1;
    std::vector<double> ms;
    int files = 0;
    for (int r = 0; r < runs; r++) {
        double t = now_seconds();
        files = read_steam(steam);
        ms.push_back((now_seconds() - t) * 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    printf("bare read%s, %d files and folders, %d runs: min %.1f ms, median %.1f ms, max %.1f ms\n",
           with_pictures ? " with the picture folders" : "", files, runs, ms[0],
           ms[ms.size() / 2], ms.back());
    return files > 0 ? 0 : 1;
}
