// The press script and the command line around it, as any text.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "core/app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* text = (char*)malloc(size + 9);
    memcpy(text, "--press ", 8);
    memcpy(text + 8, data, size);
    text[size + 8] = 0;
    StartOptions options;
    parse_command_line(text, &options);
    if (options.press_count < 0 || options.press_count > MAX_PRESS_EVENTS) abort();
    PressEvent events[3];
    if (parse_press_script(text + 8, events, 3) > 3) abort();
    free(text);
    return 0;
}
