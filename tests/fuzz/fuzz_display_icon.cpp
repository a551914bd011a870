// "DisplayIcon" values of the Uninstall keys: quotes, commas, dots and slashes anywhere.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "library/stores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* text = (char*)malloc(size + 1);
    memcpy(text, data, size);
    text[size] = 0;
    char out[400];
    if (exe_from_icon(text, out, sizeof out)) {
        if (strchr(out, '"') || strchr(out, '\\')) abort();  // never a quote, always '/'
    }
    char small[8];
    exe_from_icon(text, small, sizeof small);
    is_helper_program(text);
    free(text);
    return 0;
}
