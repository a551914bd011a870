// Store descriptions as a hostile server might write them: any bytes through html_to_text at the
// capacities the details use, checking the text ends inside its buffer.
#include <stdint.h>
#include <string.h>

#include <string>

#include "art/steam_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string html((const char*)data, size);
    for (size_t cap : {size_t(9), size_t(480), size_t(2400)}) {
        std::string out(cap + 1, '\x7f');
        html_to_text(html.c_str(), &out[0], cap);
        if (strlen(out.c_str()) >= cap || out[cap] != '\x7f') __builtin_trap();
    }
    return 0;
}
