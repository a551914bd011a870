// EA's installer data file in any shape: UTF-8, UTF-16 either way round, cut anywhere.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "library/stores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As read_whole_file hands a file over: zero-terminated.
    char* text = (char*)malloc(size + 1);
    memcpy(text, data, size);
    text[size] = 0;
    EaInstallerData ea;
    if (read_ea_installer_data(text, size, &ea)) {
        if (strlen(ea.content_ids) >= sizeof ea.content_ids) abort();
    }
    free(text);
    return 0;
}
