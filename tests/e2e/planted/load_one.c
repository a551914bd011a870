// Loads the DLL named on the command line by its full path: proves a marker DLL does mark.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    return LoadLibraryA(argv[1]) ? 0 : 1;
}
