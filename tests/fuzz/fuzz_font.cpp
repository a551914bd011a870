// A font file as any bytes: loaded (or refused as no font), then lines measured, cut and wrapped
// the way the screens do, all without drawing.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "draw/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static char path[200];
    if (!path[0]) snprintf(path, sizeof path, "/tmp/sofa-fuzz-font-%d.ttf", (int)getpid());
    FILE* f = fopen(path, "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    Font* font = font_load(nullptr, path);
    if (!font) return 0;
    static const char* const LINES[] = {
        "Sofabay", "AVATAR Wolfenstein: The New Order", "Caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x8E\xAE", "a\xC3(b\xE2\x82",
        "Tr\xC3\xB6ll T\xC3\xA0 Ty Yo fi ffl",
    };
    for (const char* line : LINES) {
        measure_text(font, 30.0f, line);
        char out[FIT_TEXT_BUFFER];
        fit_text(font, 22.0f, line, 80.0f, out, sizeof out);
        wrap_text(font, 18.0f, 24.0f, line, 0, 0, 60.0f, 0, 3, 0xffffffffu, false);
    }
    int ascender, descender, gap;
    font_metrics(font, &ascender, &descender, &gap);
    font_free(font);
    return 0;
}
