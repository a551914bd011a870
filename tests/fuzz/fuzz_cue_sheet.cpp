// Cue sheets as anyone might write them: the data file's name and where it leads.
#include <stdint.h>
#include <string.h>

#include "emulation/identify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char name[CUE_NAME_WIDTH];
    if (cue_data_file((const char*)data, size, name, sizeof name)) {
        if (strlen(name) >= sizeof name) __builtin_trap();
        char path[400];
        if (resolve_inside("/nonexistent/sofa-fuzz", name, path, sizeof path) &&
            strncmp(path, "/nonexistent/sofa-fuzz/", 23) != 0)
            __builtin_trap();  // a name led out of the sheet's folder
    }
    char tiny[2];
    cue_data_file((const char*)data, size, tiny, sizeof tiny);
    return 0;
}
