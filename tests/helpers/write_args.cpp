// Test helper standing in for a game: writes its working folder, whether it runs inside a job
// object, and its arguments to "args.txt" in its working folder (or to $SOFA_ARGS_OUT), then
// ends; with the argument "--linger" it stays up two more seconds so a test can see it run.
#if defined(_WIN32)
#include <windows.h>
#include <direct.h>
#define getcwd _getcwd
#else
#include <unistd.h>
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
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
    bool linger = false;
    for (int i = 1; i < argc; ++i) {
        fprintf(f, "arg=%s\n", argv[i]);
        if (strcmp(argv[i], "--linger") == 0) linger = true;
    }
    fclose(f);
    // Renamed whole, so that a test polling for the file never reads half of it.
    remove(out);
    rename(part, out);
    if (linger) {
#if defined(_WIN32)
        Sleep(2000);
#else
        sleep(2);
#endif
    }
    return 0;
}
