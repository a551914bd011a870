// Zip archives' end record and central directory, as a hostile archive might hold them.
#include <stdint.h>
#include <string.h>

#include "emulation/identify.h"
#include "emulation/systems.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteSource source = memory_source(data, size);
    const char* id = zip_system(&source);
    if (id && system_index_of_id(id) < 0) __builtin_trap();
    return 0;
}
