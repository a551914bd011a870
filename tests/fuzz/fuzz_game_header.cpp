// Header identification, bytes in and a system out: the input lands at one of the offsets the
// checks read (a cartridge header, a disc's volume descriptor, an Xbox disc's media header).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "emulation/identify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const char* const EXTENSIONS[] = {"md", "smd", "3ds", "vb", "iso", "ciso", "rvz", "wad", "cue", "gba"};
    static const size_t BASES[] = {0, 32768 - 2048, 32768, 40960, 0x10000};
    const char* ext = EXTENSIONS[data[0] % 10];
    size_t base = BASES[data[1] % 5];
    data += 2;
    size -= 2;
    uint8_t* image = (uint8_t*)calloc(base + size + 1, 1);
    if (!image) return 0;
    memcpy(image + base, data, size);
    ByteSource source = memory_source(image, base + size);
    cartridge_looks_right(&source, ext);
    const char* id = disc_system(&source, nullptr, ext);
    if (id && id[0] && strlen(id) > 8) __builtin_trap();
    char title[9];
    if (xbox360_title_id(&source, title) && strlen(title) != 8) __builtin_trap();
    xiso_find(&source, "default.xbe");
    free(image);
    return 0;
}
