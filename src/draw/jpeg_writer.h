// JPEG encoding of RGB pixels into memory (stb_image_write, baseline). Kept in a file of its own:
// the encoder shifts negative ints, which the sanitizer build allows for this file alone.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Encodes width x height RGB (3 bytes a pixel) at the quality; *out is malloc'd. False when the
// encoder or memory failed.
bool encode_jpeg(const uint8_t* rgb, int width, int height, int quality, uint8_t** out, size_t* size);
