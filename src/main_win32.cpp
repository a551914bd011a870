// The Windows entry point: hands the command line (the text after the program's name) to
// start-up, which owns everything else.
#include <windows.h>

int app_main(const char* command_line);

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
    // Before anything loads a DLL: only the system folder, never the program's own folder (a
    // Downloads folder may hold a planted xinput1_4.dll); the non-known DLLs are delay-loaded.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    int code = app_main(command_line ? command_line : "");
    // ExitProcess stops every other thread before anything is torn down; returning would run the
    // static destructors (the log's lock) while a detached thread might still use them.
    ExitProcess((UINT)code);
}
