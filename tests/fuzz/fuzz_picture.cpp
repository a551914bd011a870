// A picture file as any bytes, through the whole path a downloaded cover takes: the checks, the
// decode, the crop and box-filter scaling into a rounded slot, and the accent colour. Whatever
// the bytes, the result is refused or a slot of exactly the asked size, never a read out of bounds.
#include <stdint.h>
#include <stdlib.h>

#include "draw/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Picture p;
    if (!decode_picture(data, size, "fuzz", &p)) {
        if (p.pixels) abort();
        return 0;
    }
    if (p.width < 1 || p.height < 1 || (int64_t)p.width * p.height > PICTURE_MAX_PIXELS) abort();
    static const int SLOTS[][2] = {{256, 384}, {320, 180}, {7, 3}};
    for (const auto& s : SLOTS) {
        uint8_t* slot = make_slot_picture(&p, s[0], s[1], 18);
        if (!slot) abort();
        uint8_t accent[4];
        float luminance;
        picture_accent(slot, s[0], s[1], accent, &luminance);
        if (!(luminance >= 0.0f && luminance <= 1.0f) || accent[3] != 255) abort();
        // Premultiplied: no channel above its alpha (box sums may round one up).
        for (int i = 0; i < s[0] * s[1] * 4; i += 4)
            for (int c = 0; c < 3; c++)
                if (slot[i + c] > slot[i + 3] + 1) abort();
        free(slot);
    }
    free_picture(&p);
    return 0;
}
