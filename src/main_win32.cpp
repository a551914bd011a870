// The Windows entry point: hands the command line (the text after the program's name) to
// start-up, which owns everything else.
#include <windows.h>

int app_main(const char* command_line);

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
    return app_main(command_line ? command_line : "");
}
