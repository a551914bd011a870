// Windows only. Holds a file open without sharing, as another program may (an editor, a sync
// tool, a virus scanner): hold_file FILE READY RELEASE. Writes READY once the file is held, and lets it go when
// RELEASE appears (or after two minutes).
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <stdio.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: hold_file FILE READY RELEASE\n");
        return 2;
    }
    int fd = -1;
    if (_sopen_s(&fd, argv[1], _O_RDWR | _O_BINARY, _SH_DENYRW, _S_IREAD | _S_IWRITE) != 0) fd = -1;
    if (fd < 0) {
        fprintf(stderr, "hold_file: can't hold %s\n", argv[1]);
        return 1;
    }
    FILE* ready = fopen(argv[2], "wb");
    if (ready) fclose(ready);
    for (int i = 0; i < 1200; i++) {
        FILE* release = fopen(argv[3], "rb");
        if (release) {
            fclose(release);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    _close(fd);
    return 0;
}
