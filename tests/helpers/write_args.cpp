// Test helper standing in for a game: writes its working folder, whether it runs inside a job
// object, and its arguments to "args.txt" in its working folder (or to $SOFA_ARGS_OUT), then
// behaves as its options say and ends (at once without any):
//   --linger            stays up two more seconds so a test can see it run
//   --run S             stays up until S seconds after its start
//   --window-after S    opens a visible 640 by 480 window S seconds after its start
//   --hang              once its window is open, stops answering its messages
//   --no-front          shows its window without taking the foreground
//   --console           opens a console window of its own
//   --child ARGS...     starts a copy of itself with ARGS (a launcher starting the real game)
//                       and goes on without waiting for it, usually ending first
// Options in $SOFA_STAND_IN_OPTIONS (separated by spaces) are taken after its own arguments and
// not written, so that a test can make a PC game or an emulator of a copy whose command line it
// does not choose.
#if defined(_WIN32)
#include <windows.h>
#include <direct.h>
#define getcwd _getcwd
#else
#include <time.h>
#include <unistd.h>
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static double seconds_since_start() {
#if defined(_WIN32)
    static ULONGLONG start = GetTickCount64();
    return (double)(GetTickCount64() - start) / 1000.0;
#else
    static struct timespec start;
    static bool started = false;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!started) start = now, started = true;
    return (double)(now.tv_sec - start.tv_sec) + (double)(now.tv_nsec - start.tv_nsec) / 1e9;
#endif
}

static void nap() {
#if defined(_WIN32)
    Sleep(20);
#else
    usleep(20 * 1000);
#endif
}

// Starts this program again with argv[from..]; quoted as Windows splits them.
static void start_child(int argc, char** argv, int from) {
#if defined(_WIN32)
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    char line[4096];
    int n = snprintf(line, sizeof line, "\"%s\"", self);
    for (int i = from; i < argc && n > 0 && n < (int)sizeof line; i++)
        n += snprintf(line + n, sizeof line - n, " \"%s\"", argv[i]);
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
#else
    if (fork() == 0) {
        argv[from - 1] = argv[0];
        execv("/proc/self/exe", argv + from - 1);
        _exit(127);
    }
#endif
}

#if defined(_WIN32)
static HWND open_window(bool take_front) {
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "SofabayStandInGame";
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, wc.lpszClassName, "Stand-in game", WS_OVERLAPPEDWINDOW, 100, 100, 640, 480,
                             nullptr, nullptr, wc.hInstance, nullptr);
    if (w) {
        ShowWindow(w, take_front ? SW_SHOW : SW_SHOWNOACTIVATE);
        if (take_front) SetForegroundWindow(w);
    }
    return w;
}
#endif

int main(int argc, char** argv) {
    seconds_since_start();
    char cwd[1024] = "";
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    for (char* p = cwd; *p; p++)
        if (*p == '\\') *p = '/';
    const char* in_job = "none";
#if defined(_WIN32)
    BOOL job = FALSE;
    if (IsProcessInJob(GetCurrentProcess(), nullptr, &job)) in_job = job ? "1" : "0";
#endif
    const char* out = getenv("SOFA_ARGS_OUT");
    if (!out || !*out) out = "args.txt";
    char part[1100];
    snprintf(part, sizeof part, "%s.part", out);
    FILE* f = fopen(part, "wb");
    if (!f) return 1;
    fprintf(f, "cwd=%s\nin_job=%s\nargc=%d\n", cwd, in_job, argc);
    for (int i = 1; i < argc; ++i) fprintf(f, "arg=%s\n", argv[i]);
    static char env_options[512];
    static char* options[64];
    int option_count = 0;
    for (int i = 0; i < argc && option_count < 32; i++) options[option_count++] = argv[i];
    if (const char* extra = getenv("SOFA_STAND_IN_OPTIONS")) {
        snprintf(env_options, sizeof env_options, "%s", extra);
        for (char* t = strtok(env_options, " "); t && option_count < 63; t = strtok(nullptr, " "))
            options[option_count++] = t;
    }
    options[option_count] = nullptr;
    argc = option_count;
    argv = options;
    double run = 0, window_after = -1;
    bool hang = false, console = false, take_front = true;
    int child_from = 0;
    for (int i = 1; i < argc; ++i) {
        if (child_from) continue;
        if (strcmp(argv[i], "--linger") == 0) run = seconds_since_start() + 2;
        if (strcmp(argv[i], "--run") == 0 && i + 1 < argc) run = atof(argv[i + 1]);
        if (strcmp(argv[i], "--window-after") == 0 && i + 1 < argc) window_after = atof(argv[i + 1]);
        if (strcmp(argv[i], "--hang") == 0) hang = true;
        if (strcmp(argv[i], "--console") == 0) console = true;
        if (strcmp(argv[i], "--no-front") == 0) take_front = false;
        if (strcmp(argv[i], "--child") == 0) child_from = i + 1;
    }
    fclose(f);
    // Renamed whole, so that a test polling for the file never reads half of it.
    remove(out);
    rename(part, out);

    if (child_from) start_child(argc, argv, child_from);
#if defined(_WIN32)
    if (console) {
        FreeConsole();  // a console program may have been given a hidden one
        AllocConsole();
    }
    HWND window = nullptr;
#else
    (void)console;
    (void)hang;
    (void)take_front;
    (void)window_after;
#endif
    while (seconds_since_start() < run) {
#if defined(_WIN32)
        if (!window && window_after >= 0 && seconds_since_start() >= window_after) window = open_window(take_front);
        if (window && hang) {
            Sleep(20);  // the window's messages wait unanswered: Windows calls it hung
            continue;
        }
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
#endif
        nap();
    }
    return 0;
}
