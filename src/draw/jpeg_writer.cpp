// The JPEG encoder's one translation unit: stb_image_write over a growing memory buffer.
#include "draw/jpeg_writer.h"

#include <stdlib.h>
#include <string.h>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Collects the encoder's output in a buffer that grows as chunks arrive. encode_jpeg hands
// jpeg_append to stb_image_write as its callback and passes the finished buffer to the caller, who
// frees it.
struct JpegBuffer {
    uint8_t* data;
    size_t size, cap;
    bool failed;
};

static void jpeg_append(void* context, void* data, int size) {
    JpegBuffer* b = (JpegBuffer*)context;
    // Once an allocation has failed, later chunks are dropped too, since appending them would
    // leave a hole in the data.
    if (b->failed || size <= 0) return;
    if (b->size + (size_t)size > b->cap) {
        // Capacity starts at 256 KiB and doubles until the chunk fits.
        size_t cap = b->cap ? b->cap * 2 : 256 * 1024;
        while (cap < b->size + (size_t)size) cap *= 2;
        uint8_t* grown = (uint8_t*)realloc(b->data, cap);
        if (!grown) {
            b->failed = true;
            return;
        }
        b->data = grown;
        b->cap = cap;
    }
    memcpy(b->data + b->size, data, (size_t)size);
    b->size += (size_t)size;
}

bool encode_jpeg(const uint8_t* rgb, int width, int height, int quality, uint8_t** out, size_t* size) {
    JpegBuffer b = {nullptr, 0, 0, false};
    // The callback can't report an error to the encoder, so b.failed is checked separately.
    bool ok = stbi_write_jpg_to_func(jpeg_append, &b, width, height, 3, rgb, quality) && !b.failed;
    if (!ok) {
        free(b.data);
        b.data = nullptr;
        b.size = 0;
    }
    *out = b.data;
    *size = b.size;
    return ok;
}
