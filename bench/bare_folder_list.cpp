// The floor for the file browser: a bare listing of one folder with FindFirstFile/FindNextFile
// (readdir on POSIX) that only counts the names.
//   bare_folder_list FOLDER [runs]   prints "bare listing, N entries: median X ms"
// Talks to the OS directly, so that no layer of ours is in the figure.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

static double now_ms() {
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

static int list(const std::string& folder) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "/*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return -1;
    int n = 0;
    do n++;
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return n;
}
#else
#include <dirent.h>
#include <time.h>

static double now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int list(const std::string& folder) {
    DIR* d = opendir(folder.c_str());
    if (!d) return -1;
    int n = 0;
    while (readdir(d)) n++;
    closedir(d);
    return n;
}
#endif

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bare_folder_list FOLDER [runs]\n");
        return 2;
    }
    int runs = argc > 2 ? atoi(argv[2]) : 9;
    if (runs < 1) runs = 1;
    std::vector<double> times;
    int n = 0;
    for (int r = 0; r < runs; r++) {
        double a = now_ms();
        n = list(argv[1]);
        times.push_back(now_ms() - a);
    }
    std::sort(times.begin(), times.end());
    printf("bare listing, %d entries: median %.2f ms\n", n, times[times.size() / 2]);
    return n < 0;
}
