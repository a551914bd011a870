// Tree listings as a hostile server might write them: both markers, then every name read back
// and matched, so that a name running past its bound or an unterminated escape shows.
#include <stdint.h>
#include <string.h>

#include "art/boxart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int path = 0; path < 2; path++) {
        BoxartList list = {};
        boxart_read_listing((const char*)data, size, path == 1, &list);
        for (int i = 0; i < list.count; i++) {
            const char* name = boxart_name(&list, i);
            size_t n = strlen(name);
            if (n == 0 || n >= BOXART_NAME_BYTES || strchr(name, '/') || strchr(name, '\\')) __builtin_trap();
            if (strlen(boxart_key(&list, i)) >= BOXART_KEY_BYTES) __builtin_trap();
        }
        (void)boxart_match_in(&list, "Super Mario World (USA)", true);
        boxart_list_free(&list);
    }
    return 0;
}
