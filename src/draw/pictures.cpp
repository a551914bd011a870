// Pictures: checked decoding with stb_image, crop and box-filter scaling into premultiplied slot
// pixels, the five pools with their decoder threads, the full-picture loader, and covers and
// backdrops made from one picture with stb_image_write. The atlas is the renderer's.
#include "draw/pictures.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "core/log.h"
#include "draw/jpeg_writer.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
// Only the formats a cover can sensibly come in: less decoder surface for files from the network.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#include "stb_image.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Turns picture files into checked RGBA pixels and brings them to the atlas by two routes. For the
// pools, pool_get records what is wanted and pool_step, once a frame, hands the newest request to
// a decoder thread, collects the result and uploads it into a slot. For single large pictures,
// full_picture queues an entry, the loader thread decodes it and pictures_step places it. The
// threads decode and scale but never touch the atlas; they meet the stepping side through states
// guarded by a lock. Covers and backdrops are made directly on the caller's thread.
static const size_t DECODER_STACK = 1024 * 1024;

// ---- checked decoding ------------------------------------------------------------------------------

static bool starts_with(const uint8_t* d, size_t n, const char* magic, size_t m) {
    return n >= m && memcmp(d, magic, m) == 0;
}

// Text where a picture was expected: an HTML error page or a JSON answer saved under a picture's name.
static bool looks_like_text(const uint8_t* d, size_t n) {
    size_t i = 0;
    // Skips a UTF-8 byte order mark so the first visible character can be examined.
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) i = 3;
    // A UTF-16 byte order mark settles it here, because the zero bytes of such text would fail the
    // control character test below.
    if (n >= 2 && ((d[0] == 0xFF && d[1] == 0xFE) || (d[0] == 0xFE && d[1] == 0xFF))) return true;
    while (i < n && (d[i] == ' ' || d[i] == '\t' || d[i] == '\r' || d[i] == '\n')) i++;
    if (i < n && (d[i] == '<' || d[i] == '{' || d[i] == '[')) return true;
    size_t end = n < 512 ? n : 512;
    // Without a telling first character, the first 512 bytes must hold no control characters
    // except 9 to 13, which are tab, line ends and the like.
    for (size_t k = 0; k < end; k++)
        if (d[k] < 9 || (d[k] > 13 && d[k] < 32)) return false;
    return true;
}

// A JPEG cut short has no end-of-image marker after its last scan (markers cannot occur inside
// the entropy-coded data, where every 0xFF is followed by 0x00 or a restart marker).
static bool jpeg_has_end(const uint8_t* d, size_t n) {
    // Zero can stand for "no scan" because the search starts at 2, past the start-of-image marker.
    size_t last_scan = 0;
    for (size_t i = 2; i + 1 < n; i++)
        if (d[i] == 0xFF && d[i + 1] == 0xDA) last_scan = i;
    if (!last_scan) return false;
    // Searches from the back, so extra bytes after the end marker don't make a complete file look
    // cut short. The bound keeps the search behind the last scan's own marker.
    for (size_t i = n - 1; i > last_scan + 1; i--)
        if (d[i - 1] == 0xFF && d[i] == 0xD9) return true;
    return false;
}

// stb_image 2.27 (Debian's) writes past a Huffman table whose 16 counts add up to more than 256,
// already while reading the header: every table of the file is checked before stb sees it.
// Markers are walked as the decoder walks them, entropy-coded data skipped to the next marker.
static bool jpeg_tables_sane(const uint8_t* d, size_t n) {
    size_t i = 2;
    while (i + 1 < n) {
        if (d[i] != 0xFF) {
            i++;
            continue;
        }
        uint8_t m = d[i + 1];
        // A run of 0xFF is padding before a marker; stepping one byte lets the last 0xFF pair with
        // the marker code.
        if (m == 0xFF) {
            i++;
            continue;
        }
        // These codes carry no length field. 0xFF 0x00 is a stuffed data byte and D0 to D7 are
        // restart markers, both met inside scan data, so reading a length after them would throw
        // the walk off.
        if (m == 0x00 || m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) {
            i += 2;
            continue;
        }
        if (m == 0xD9) return true;
        if (i + 4 > n) return true;  // cut short: refused or reported by the decoder
        // The length is big-endian and counts its own two bytes but not the marker, which is why
        // the segment ends at i + 2 + len.
        size_t len = (size_t)d[i + 2] << 8 | d[i + 3];
        if (m == 0xC4) {
            size_t p = i + 4, end = i + 2 + len;
            while (p < end) {
                // A table needs one byte of class and id and 16 counts. One that runs past the
                // file is refused before the counts are read.
                if (p + 17 > n) return false;
                size_t count = 0;
                for (int k = 1; k <= 16; k++) count += d[p + k];
                if (count > 256) return false;
                // One segment may hold several tables, each followed by as many symbols as its
                // counts add up to. With a length of 31 and 12 symbols, p goes from i + 4 to i +
                // 33, which is exactly the end.
                p += 17 + count;
            }
        }
        // Moves on by at least 2 even for a length of 0, so the walk can't stand still.
        i += 2 + len;
    }
    return true;
}

bool decode_picture(const uint8_t* d, size_t n, const char* name, Picture* out) {
    *out = Picture{nullptr, 0, 0};
    if (n == 0) {
        log_line("picture %s refused: the file is empty", name);
        return false;
    }
    if (n > PICTURE_MAX_FILE_BYTES) {
        log_line("picture %s refused: %zu bytes, over the %d MiB limit", name, n, PICTURE_MAX_FILE_BYTES >> 20);
        return false;
    }
    // The format is taken from the first bytes; the file's name serves the log alone.
    bool png = starts_with(d, n, "\x89PNG\r\n\x1a\n", 8);
    bool jpeg = starts_with(d, n, "\xFF\xD8\xFF", 3);
    bool gif = starts_with(d, n, "GIF87a", 6) || starts_with(d, n, "GIF89a", 6);
    bool bmp = starts_with(d, n, "BM", 2);
    if (!png && !jpeg && !gif && !bmp) {
        if (looks_like_text(d, n))
            log_line("picture %s refused: it is text or HTML, not a picture", name);
        else
            log_line("picture %s refused: not a PNG, JPEG, GIF or BMP file", name);
        return false;
    }
    if (n > 0x7fffffff) return false;
    // A PNG's size is read from its header here: stb_image's own check refuses a huge one too,
    // but without saying why.
    if (png && n >= 24 && memcmp(d + 12, "IHDR", 4) == 0) {
        // A PNG's width is at bytes 16 to 19 and its height at 20 to 23, big-endian. The product
        // of two 32-bit values fits in 64 bits, so a huge header can't wrap round to a small pixel
        // count.
        uint64_t pw = (uint64_t)d[16] << 24 | (uint64_t)d[17] << 16 | (uint64_t)d[18] << 8 | d[19];
        uint64_t ph = (uint64_t)d[20] << 24 | (uint64_t)d[21] << 16 | (uint64_t)d[22] << 8 | d[23];
        if (pw * ph > PICTURE_MAX_PIXELS) {
            log_line("picture %s refused: %llu x %llu is over the %d-megapixel limit", name, (unsigned long long)pw,
                     (unsigned long long)ph, PICTURE_MAX_PIXELS / 1000000);
            return false;
        }
    }
    if (jpeg && !jpeg_tables_sane(d, n)) {
        log_line("picture %s refused: a Huffman table of the JPEG is damaged", name);
        return false;
    }
    int w = 0, h = 0, comp = 0;
    // Reads the size from the header without decoding, so the pixel limit below applies before
    // memory for the pixels is taken.
    if (!stbi_info_from_memory(d, (int)n, &w, &h, &comp) || w <= 0 || h <= 0) {
        log_line("picture %s refused: its header can't be read (%s)", name, stbi_failure_reason());
        return false;
    }
    if ((int64_t)w * (int64_t)h > PICTURE_MAX_PIXELS) {
        log_line("picture %s refused: %d x %d is over the %d-megapixel limit", name, w, h, PICTURE_MAX_PIXELS / 1000000);
        return false;
    }
    // Done before the decode, so a partial download costs no decoding work.
    if (jpeg && !jpeg_has_end(d, n)) {
        log_line("picture %s refused: the JPEG is cut short", name);
        return false;
    }
    // The final 4 asks for RGBA whatever the file holds, and the code after this relies on 4 bytes
    // a pixel. The memory is stb's and goes back through free_picture.
    uint8_t* px = stbi_load_from_memory(d, (int)n, &w, &h, &comp, 4);
    if (!px) {
        log_line("picture %s can't be decoded: %s", name, stbi_failure_reason());
        return false;
    }
    out->pixels = px;
    out->width = w;
    out->height = h;
    return true;
}

bool load_picture(const char* path, Picture* out) {
    *out = Picture{nullptr, 0, 0};
    FILE* f = open_file(path, "rb");
    if (!f) {
        log_line("picture %s can't be decoded: can't fopen", path);
        return false;
    }
    uint8_t* data = nullptr;
    size_t size = 0, cap = 0;
    bool too_big = false;
    for (;;) {
        // Grows by doubling from 256 KiB, so the file's size need not be known beforehand.
        if (size == cap) {
            size_t next = cap ? cap * 2 : 256 * 1024;
            uint8_t* grown = (uint8_t*)realloc(data, next);
            if (!grown) {
                too_big = true;
                break;
            }
            data = grown;
            cap = next;
        }
        size_t got = fread(data + size, 1, cap - size, f);
        if (got == 0) break;
        size += got;
        // Tested after each read, so an oversized file is given up soon after it passes the limit
        // instead of being read to its end.
        if (size > PICTURE_MAX_FILE_BYTES) {
            too_big = true;
            break;
        }
    }
    fclose(f);
    bool ok = false;
    if (too_big)
        log_line("picture %s refused: over the %d MiB limit", path, PICTURE_MAX_FILE_BYTES >> 20);
    else
        ok = decode_picture(data, size, path, out);
    free(data);
    return ok;
}

// Clears the struct after freeing, so a second call on the same picture does nothing.
void free_picture(Picture* p) {
    if (p->pixels) stbi_image_free(p->pixels);
    *p = Picture{nullptr, 0, 0};
}

// ---- crop and scale ---------------------------------------------------------------------------------

void slot_crop(int w, int h, int sw, int sh, int* x, int* y, int* cw, int* ch) {
    // Compares the two aspect ratios by cross-multiplying in 64 bits, which avoids rounding and
    // overflow. For 1920 x 1080 into 256 x 384 the picture is the wider one: the full height
    // stays, the width becomes 1080 * 256 / 384 = 720 and x is (1920 - 720) / 2 = 600.
    if ((int64_t)w * sh > (int64_t)h * sw) {
        *ch = h;
        *cw = (int)((int64_t)h * sw / sh);
    } else {
        *cw = w;
        *ch = (int)((int64_t)w * sh / sw);
    }
    // An extreme shape can round down to 0; one pixel is kept so that scaling has something to
    // read.
    if (*cw < 1) *cw = 1;
    if (*ch < 1) *ch = 1;
    *x = (w - *cw) / 2;
    *y = (h - *ch) / 2;
}

// Shrinks and never enlarges: 4000 x 3000 with a largest side of 1920 becomes 1920 x 1440, and a
// picture that already fits is left alone. A largest side below 1 means no limit, and no side
// drops below 1.
void fit_largest_side(int w, int h, int largest, int* ow, int* oh) {
    *ow = w;
    *oh = h;
    if (largest < 1 || (w <= largest && h <= largest)) return;
    if (h > w) {
        *oh = largest;
        *ow = (int)((int64_t)w * largest / h);
    } else {
        *ow = largest;
        *oh = (int)((int64_t)h * largest / w);
    }
    if (*ow < 1) *ow = 1;
    if (*oh < 1) *oh = 1;
}

// Distance to the corner's arc, turned into coverage over one pixel. For r = 16 the outermost
// pixel centre is 15.5 from the arc's centre both ways, so 21.9 - 16 = 5.9 outside and coverage 0.
// Distances deep inside aren't exact, but they clamp to 1 all the same.
static float rounded_coverage(float px, float py, float W, float H, float r) {
    float qx = fabsf(px - W / 2) - (W / 2 - r), qy = fabsf(py - H / 2) - (H / 2 - r);
    float ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
    float d = sqrtf(ox * ox + oy * oy) - r;
    float c = 0.5f - d;
    return c < 0 ? 0 : (c > 1 ? 1 : c);
}

// Scales the sub-rectangle (sx, sy, w, h) of a picture `stride` pixels wide.
static uint8_t* scale_region(const uint8_t* src, int stride, int sx, int sy, int w, int h, int W, int H,
                             float radius) {
    if (!src || w < 1 || h < 1 || W < 1 || H < 1) return nullptr;
    uint8_t* out = (uint8_t*)malloc((size_t)W * (size_t)H * 4);
    // The column spans are the same in each row, so they are worked out once and kept as start and
    // end pairs.
    int* cols = (int*)malloc(sizeof(int) * (size_t)(W + 1) * 2);
    if (!out || !cols) {
        free(out);
        free(cols);
        return nullptr;
    }
    for (int x = 0; x < W; x++) {
        // Half-open spans that meet without overlap, so shrinking uses each source column once.
        // From 10 columns to 4 they are [0, 2), [2, 5), [5, 7) and [7, 10).
        int x0 = (int)((int64_t)x * w / W), x1 = (int)((int64_t)(x + 1) * w / W);
        // When enlarging, a span can be empty; it then takes the one column at its start, which
        // repeats source pixels.
        if (x1 <= x0) x1 = x0 + 1;
        cols[x * 2] = x0;
        cols[x * 2 + 1] = x1;
    }
    for (int y = 0; y < H; y++) {
        int y0 = (int)((int64_t)y * h / H), y1 = (int)((int64_t)(y + 1) * h / H);
        if (y1 <= y0) y1 = y0 + 1;
        float cy = (float)y + 0.5f;
        // Rounding matters in the four corner squares alone, so other pixels skip the distance and
        // keep coverage 1.
        bool corner_row = radius > 0 && (cy < radius || cy > (float)H - radius);
        uint8_t* o = out + (size_t)y * (size_t)W * 4;
        for (int x = 0; x < W; x++, o += 4) {
            int x0 = cols[x * 2], x1 = cols[x * 2 + 1];
            float cx = (float)x + 0.5f;
            float cov = corner_row && (cx < radius || cx > (float)W - radius)
                            ? rounded_coverage(cx, cy, (float)W, (float)H, radius)
                            : 1.0f;
            if (x1 - x0 == 1 && y1 - y0 == 1 && cov == 1.0f) {
                // One source pixel (an enlargement): premultiply it, rounded to nearest.
                const uint8_t* p = src + ((size_t)(sy + y0) * (size_t)stride + (size_t)(sx + x0)) * 4;
                uint32_t a = p[3];
                o[0] = (uint8_t)((p[0] * a + 127) / 255);
                o[1] = (uint8_t)((p[1] * a + 127) / 255);
                o[2] = (uint8_t)((p[2] * a + 127) / 255);
                o[3] = (uint8_t)a;
                continue;
            }
            uint64_t sr = 0, sg = 0, sb = 0, sa = 0;
            for (int yy = y0; yy < y1; yy++) {
                const uint8_t* p = src + ((size_t)(sy + yy) * (size_t)stride + (size_t)(sx + x0)) * 4;
                for (int xx = x0; xx < x1; xx++, p += 4) {
                    uint32_t a = p[3];
                    // Weighting colour by alpha keeps the hidden colour of transparent pixels out
                    // of the average.
                    sr += p[0] * a;
                    sg += p[1] * a;
                    sb += p[2] * a;
                    sa += a;
                }
            }
            // Averages over the pixel count and applies the corner coverage in one factor. One
            // opaque pixel of value 255 beside a transparent one gives 65025 / 255 * 0.5, stored
            // as 128, with alpha 128: premultiplied, as in the branch above.
            double k = (double)cov / ((double)(x1 - x0) * (double)(y1 - y0));
            o[0] = (uint8_t)((double)sr / 255.0 * k + 0.5);
            o[1] = (uint8_t)((double)sg / 255.0 * k + 0.5);
            o[2] = (uint8_t)((double)sb / 255.0 * k + 0.5);
            o[3] = (uint8_t)((double)sa * k + 0.5);
        }
    }
    free(cols);
    return out;
}

uint8_t* scale_picture(const uint8_t* pixels, int width, int height, int new_width, int new_height, float radius) {
    return scale_region(pixels, width, 0, 0, width, height, new_width, new_height, radius);
}

uint8_t* make_slot_picture(const Picture* p, int sw, int sh, float radius) {
    if (!p->pixels || p->width < 1 || p->height < 1 || sw < 1 || sh < 1) return nullptr;
    int x, y, cw, ch;
    // The crop is passed on as a sub-rectangle, so cropping and scaling happen in one pass without
    // a copy in between.
    slot_crop(p->width, p->height, sw, sh, &x, &y, &cw, &ch);
    return scale_region(p->pixels, p->width, x, y, cw, ch, sw, sh, radius);
}

void picture_accent(const uint8_t* px, int w, int h, uint8_t accent[4], float* luminance) {
    double sum_w = 0, sr = 0, sg = 0, sb = 0, lum = 0;
    int counted = 0;
    // Looks at one pixel in 36, starting 2 in from the edges, which is enough for an average
    // colour.
    for (int y = 2; y < h; y += 6) {
        for (int x = 2; x < w; x += 6) {
            const uint8_t* p = px + ((size_t)y * (size_t)w + (size_t)x) * 4;
            // Leaves out pixels that are clearly see-through, such as those at rounded corners.
            if (p[3] <= 199) continue;
            int mx = p[0], mn = p[0];
            for (int c = 1; c < 3; c++) {
                if (p[c] > mx) mx = p[c];
                if (p[c] < mn) mn = p[c];
            }
            double s = mx ? (double)(mx - mn) / mx : 0.0;
            // Favours bright, saturated pixels: pure red weighs 1.02 and any grey 0.02. The small
            // constant keeps the sum above zero for a picture without colour.
            double weight = mx / 255.0 * s * s + 0.02;
            sum_w += weight;
            sr += weight * p[0];
            sg += weight * p[1];
            sb += weight * p[2];
            // Luminance is a plain mean, without the colour weight, so it tells how light the
            // whole picture is.
            lum += (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
            counted++;
        }
    }
    *luminance = counted ? (float)(lum / counted) : 0.0f;
    accent[3] = 255;
    double r = counted ? sr / sum_w : 0, g = counted ? sg / sum_w : 0, b = counted ? sb / sum_w : 0;
    double m = r > g ? r : g;
    if (b > m) m = b;
    // With nothing counted, or a mean too dark to carry a hue, a fixed grey-blue is used. It also
    // keeps a tiny m from being scaled up hugely below.
    if (!counted || m < 24) {
        accent[0] = 120;
        accent[1] = 130;
        accent[2] = 150;
        return;
    }
    // Lifts or lowers the colour so that its strongest channel is about 230 while the hue stays: a
    // mean of (115, 50, 25) has k = 2 and becomes (230, 100, 50).
    double k = m > 1 ? 230.0 / m : 1.0;
    accent[0] = (uint8_t)(r * k);
    accent[1] = (uint8_t)(g * k);
    accent[2] = (uint8_t)(b * k);
}

// ---- into the atlas ----------------------------------------------------------------------------------

bool picture_to_atlas(Renderer* r, const Picture* p, int largest_side, float radius, AtlasRegion* out) {
    if (!p->pixels) return false;
    int w, h;
    // The size is reduced first, so the atlas is asked for the final size and not the file's.
    fit_largest_side(p->width, p->height, largest_side, &w, &h);
    uint8_t* px = scale_picture(p->pixels, p->width, p->height, w, h, radius);
    if (!px) return false;
    bool ok = atlas_alloc(r, w, h, px, out);
    free(px);
    return ok;
}

bool load_picture_to_atlas(Renderer* r, const char* path, int largest_side, float radius, AtlasRegion* out) {
    Picture p;
    if (!load_picture(path, &p)) return false;
    bool ok = picture_to_atlas(r, &p, largest_side, radius, out);
    free_picture(&p);
    return ok;
}

// ---- the pools ----------------------------------------------------------------------------------------

static uint8_t* decode_slot_picture(const char* path, int sw, int sh, float radius) {
    Picture p;
    if (!load_picture(path, &p)) return nullptr;
    uint8_t* px = make_slot_picture(&p, sw, sh, radius);
    // The full-size pixels go as soon as the slot-sized copy exists, so a waiting result holds
    // slot-sized memory.
    free_picture(&p);
    return px;
}

// The decoder thread handles one path at a time. It sleeps until pool_step sets DECODER_DECODING,
// and by setting DECODER_DECODED it gives the result and the turn back.
static void decoder_main(void* arg) {
    PicturePool* pool = (PicturePool*)arg;
    char path[PICTURE_PATH_MAX];
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(pool->lock);
            pool->wake.wait(hold, [pool] { return pool->state == DECODER_DECODING || pool->stopping; });
            if (pool->stopping) return;
            // The path is copied under the lock so that reading and decoding the file can run
            // without it; pool_step takes the same lock each frame and would otherwise wait for
            // the decode.
            memcpy(path, pool->decoding_path, sizeof path);
        }
        uint8_t* px = decode_slot_picture(path, pool->slot_width, pool->slot_height, pool->corner_radius);
        std::lock_guard<std::mutex> hold(pool->lock);
        // A null result is handed over as well; put_picture records it as a failure.
        pool->decoded = px;
        pool->state = DECODER_DECODED;
    }
}

bool pool_init(PicturePool* pool, Renderer* r, int sw, int sh, int slots, float radius, int rows, int budget,
               bool with_thread) {
    pool->slot_width = sw;
    pool->slot_height = sh;
    pool->slot_count = 0;
    pool->corner_radius = radius;
    pool->rows_per_frame = rows;
    pool->budget = budget;
    pool->renderer = r;
    memset(pool->slots, 0, sizeof pool->slots);
    memset(pool->requests, 0, sizeof pool->requests);
    // Frames count from 1 because a request with frame 0 is a free entry.
    pool->frame = 1;
    pool->state = DECODER_IDLE;
    pool->decoded = nullptr;
    pool->stopping = false;
    pool->wants_thread = with_thread;
    pool->has_thread = false;
    pool->thread = Thread{nullptr};
    pool->upload_slot = -1;
    pool->upload_rows_done = 0;
    pool->upload_pixels = nullptr;
    pool->loads = pool->hits = pool->failures = 0;
    if (slots > POOL_MAX_SLOTS) slots = POOL_MAX_SLOTS;
    // What is wanted and what is held are kept apart: slot_count stays 0 until reserve_slots has
    // room in the atlas.
    pool->slots_wanted = slots;
    pool->reserved = false;
    return true;
}

// A pool that is never asked for (most are until the game page opens) costs no thread and stack.
// One that can't start decodes on the main thread instead.
static void start_decoder(PicturePool* pool) {
    // Cleared before the attempt, so a thread that fails to start isn't tried again each frame.
    pool->wants_thread = false;
    uint32_t err = 0;
    pool->thread = thread_start(decoder_main, pool, DECODER_STACK, &err);
    pool->has_thread = pool->thread.handle != nullptr;
    if (!pool->has_thread)
        log_line("pictures: the %d x %d decoder can't start (error %u)", pool->slot_width, pool->slot_height,
                 (unsigned)err);
}

// The slots' regions are reserved once, when the pool is first asked for a picture: the game
// page's pools then cost no atlas page until the game page is opened.
static void reserve_slots(PicturePool* pool) {
    if (pool->reserved) return;
    // Set before the loop, so a full atlas is met and logged once and not at each pool_get.
    pool->reserved = true;
    for (int i = 0; i < pool->slots_wanted; i++) {
        if (!atlas_alloc(pool->renderer, pool->slot_width, pool->slot_height, nullptr, &pool->slots[i].region)) {
            log_line("pictures: no room in the atlas for the %d x %d slots (%d of %d reserved)", pool->slot_width,
                     pool->slot_height, i, pool->slots_wanted);
            break;
        }
        // Counts the slots that really got a region. A pool that got fewer than it wanted works
        // with those, as the loops over slots stop at slot_count.
        pool->slot_count++;
    }
}

void pool_stop(PicturePool* pool) {
    if (pool->has_thread) {
        {
            // Set under the lock, so the thread can't test its condition, miss the change and then
            // sleep through the notification.
            std::lock_guard<std::mutex> hold(pool->lock);
            pool->stopping = true;
        }
        pool->wake.notify_all();
        // Waits for a decode in progress to finish. Once the thread is gone, decoded and the
        // upload's pixels can be freed without the lock.
        thread_join(&pool->thread);
        pool->has_thread = false;
    }
    free(pool->decoded);
    pool->decoded = nullptr;
    free(pool->upload_pixels);
    pool->upload_pixels = nullptr;
    pool->upload_slot = -1;
}

// Refusing paths that don't fit means the stored copies are never cut short, so comparing them
// with strcmp is exact.
static bool fits_path(const char* path) { return path && path[0] && strlen(path) < PICTURE_PATH_MAX; }

const AtlasRegion* pool_get(PicturePool* pool, const char* path, double now, double* seconds_loaded) {
    if (seconds_loaded) *seconds_loaded = 0;
    if (!fits_path(path)) return nullptr;
    reserve_slots(pool);
    for (int i = 0; i < pool->slot_count; i++) {
        PictureSlot* s = &pool->slots[i];
        if (!s->occupied || strcmp(s->path, path) != 0) continue;
        // Asking for a picture is also what keeps it: choose_slot spares slots used in this frame
        // or the one before.
        s->last_used = pool->frame;
        pool->hits++;
        // A failure occupies its slot like a picture does, so a broken file isn't decoded again
        // each frame. It stays until the slot is reused or pool_forget clears it.
        if (s->failed) return nullptr;
        if (seconds_loaded) *seconds_loaded = now - s->loaded_at;
        return &s->region;
    }
    PictureRequest* pick = nullptr;
    for (PictureRequest& q : pool->requests)
        if (q.frame && strcmp(q.path, path) == 0) {
            // Renewing the frame keeps a waiting request alive; next_request passes over those not
            // asked for lately.
            q.frame = pool->frame;
            return nullptr;
        }
    for (PictureRequest& q : pool->requests)
        if (!q.frame) {
            pick = &q;
            break;
        }
    if (!pick) {
        // With the table full, the request that has gone unasked for longest is overwritten.
        pick = &pool->requests[0];
        for (PictureRequest& q : pool->requests)
            if (q.frame < pick->frame) pick = &q;
    }
    snprintf(pick->path, sizeof pick->path, "%s", path);
    pick->frame = pool->frame;
    return nullptr;
}

bool pool_colour(const PicturePool* pool, const char* path, uint8_t accent[4], float* luminance) {
    if (!fits_path(path)) return false;
    for (int i = 0; i < pool->slot_count; i++) {
        const PictureSlot* s = &pool->slots[i];
        // Reading the colour doesn't touch last_used, so it doesn't keep the slot from being
        // reused. A picture still uploading isn't occupied and gives false.
        if (s->occupied && !s->failed && strcmp(s->path, path) == 0) {
            memcpy(accent, s->accent, 4);
            *luminance = s->luminance;
            return true;
        }
    }
    return false;
}

void pool_forget(PicturePool* pool, const char* path) {
    if (!fits_path(path)) return;
    for (int i = 0; i < pool->slot_count; i++) {
        PictureSlot* s = &pool->slots[i];
        // Covers failed slots too, so a file that has been replaced or fetched again is read
        // afresh at the next pool_get. The slot being uploaded is left alone because pool_step
        // still writes to it.
        if (i != pool->upload_slot && s->occupied && strcmp(s->path, path) == 0) {
            s->occupied = false;
            s->failed = false;
            s->path[0] = 0;
        }
    }
}

// Prefers a free slot, then the least recently used one. It answers -1 when none may be taken, and
// the callers then leave the work for a later frame.
static int choose_slot(PicturePool* pool) {
    for (int i = 0; i < pool->slot_count; i++)
        if (!pool->slots[i].occupied && i != pool->upload_slot) return i;
    int best = -1;
    for (int i = 0; i < pool->slot_count; i++) {
        const PictureSlot* s = &pool->slots[i];
        // A slot used in this frame or the last counts as on screen. At frame 10, one used at 9
        // stays and one used at 8 may go. Without this, a screen wanting more pictures than there
        // are slots would keep evicting its own.
        if (i == pool->upload_slot || s->last_used + 1 >= pool->frame) continue;
        if (best < 0 || s->last_used < pool->slots[best].last_used) best = i;
    }
    return best;
}

static bool held_or_filling(const PicturePool* pool, const char* path) {
    for (int i = 0; i < pool->slot_count; i++) {
        const PictureSlot* s = &pool->slots[i];
        // A slot being uploaded isn't occupied yet but already bears its path, so it has to be
        // tested separately or the same file would be decoded twice.
        if ((s->occupied || i == pool->upload_slot) && strcmp(s->path, path) == 0) return true;
    }
    return false;
}

// Picks the newest request made in this frame or the last, so pictures scrolled out of view don't
// hold up visible ones. One that is already held is cleared and the search repeats; each round
// removes a request, so it ends.
static PictureRequest* next_request(PicturePool* pool) {
    for (;;) {
        PictureRequest* best = nullptr;
        for (PictureRequest& q : pool->requests)
            if (q.frame && q.frame + 1 >= pool->frame && (!best || q.frame > best->frame)) best = &q;
        if (!best) return nullptr;
        if (!held_or_filling(pool, best->path)) return best;
        best->frame = 0;
    }
}

static void mark_loaded(PicturePool* pool, int i, double now) {
    PictureSlot* s = &pool->slots[i];
    s->loaded_at = now;
    s->occupied = true;
    // Counts as a use, so the new picture can't be evicted before the screen has had a chance to
    // ask for it.
    s->last_used = pool->frame;
    // pool_get may have asked for the path again while it was being decoded; that request is now
    // answered.
    for (PictureRequest& q : pool->requests)
        if (q.frame && strcmp(q.path, s->path) == 0) q.frame = 0;
}

// Puts decoded pixels (null: a failure) for path into slot i: whole, or the first rows of an upload.
static void put_picture(PicturePool* pool, int i, const char* path, uint8_t* px, double now) {
    PictureSlot* s = &pool->slots[i];
    snprintf(s->path, sizeof s->path, "%s", path);
    // The slot stays unoccupied until mark_loaded, so pool_get can't return a region that holds
    // part of the old picture and part of the new.
    s->occupied = false;
    s->failed = false;
    pool->loads++;
    if (!px) {
        pool->failures++;
        s->failed = true;
        mark_loaded(pool, i, now);
        return;
    }
    picture_accent(px, pool->slot_width, pool->slot_height, s->accent, &s->luminance);
    // Large slots are uploaded in bands to spread the cost over frames. The pool then keeps px
    // until pool_step has written the last band; in the other cases px is finished with here.
    if (pool->rows_per_frame > 0 && pool->rows_per_frame < pool->slot_height) {
        pool->upload_slot = i;
        pool->upload_pixels = px;
        pool->upload_rows_done = pool->rows_per_frame;
        atlas_write_rows(pool->renderer, &s->region, px, 0, pool->rows_per_frame);
        return;
    }
    atlas_write(pool->renderer, &s->region, px);
    free(px);
    mark_loaded(pool, i, now);
}

// Runs once a frame in a fixed order: continue an upload, collect a decoded picture, hand out the
// next request, advance the frame. A budget of 0 pauses all but the frame count and the starting
// of the thread.
bool pool_step(PicturePool* pool, double now, int budget) {
    bool worked = false;
    if (pool->slot_count == 0) {
        pool->frame++;
        return false;
    }
    // Writes one band a call. The pixels are freed and the slot is shown after the last one.
    if (pool->upload_slot >= 0 && budget > 0) {
        PictureSlot* s = &pool->slots[pool->upload_slot];
        atlas_write_rows(pool->renderer, &s->region, pool->upload_pixels, pool->upload_rows_done, pool->rows_per_frame);
        pool->upload_rows_done += pool->rows_per_frame;
        if (pool->upload_rows_done >= pool->slot_height) {
            free(pool->upload_pixels);
            pool->upload_pixels = nullptr;
            int i = pool->upload_slot;
            pool->upload_slot = -1;
            mark_loaded(pool, i, now);
        }
        worked = true;
    }
    // The thread starts when there is something to decode, so an unused pool never has one.
    if (pool->wants_thread && next_request(pool)) start_decoder(pool);
    if (!pool->has_thread) {
        // Without a thread, up to budget pictures are decoded right here. The loop stops once a
        // banded upload begins, because the pool can hold one such upload at a time.
        for (int n = 0; n < budget && pool->upload_slot < 0; n++) {
            PictureRequest* q = next_request(pool);
            if (!q) break;
            int slot = choose_slot(pool);
            if (slot < 0) break;
            char path[PICTURE_PATH_MAX];
            memcpy(path, q->path, sizeof path);
            q->frame = 0;
            uint8_t* px = decode_slot_picture(path, pool->slot_width, pool->slot_height, pool->corner_radius);
            put_picture(pool, slot, path, px, now);
            worked = true;
        }
        pool->frame++;
        return worked;
    }
    int state;
    {
        std::lock_guard<std::mutex> hold(pool->lock);
        // A copy is enough: while the state is idle or decoded the thread waits, and this function
        // alone moves it on, so it can't change before it is acted on.
        state = pool->state;
    }
    // An upload that took a step this frame has set worked, so a new picture can't replace
    // upload_pixels halfway.
    if (state == DECODER_DECODED && budget > 0 && !worked) {
        // When no slot can be taken, the decoded pixels stay with the pool and the thread rests
        // until a later frame finds one.
        int slot = choose_slot(pool);
        if (slot >= 0) {
            uint8_t* px;
            char path[PICTURE_PATH_MAX];
            {
                std::lock_guard<std::mutex> hold(pool->lock);
                px = pool->decoded;
                pool->decoded = nullptr;
                memcpy(path, pool->decoding_path, sizeof path);
                pool->state = DECODER_IDLE;
            }
            put_picture(pool, slot, path, px, now);
            // Lets the next request go out in the same frame, so the thread isn't idle for a frame
            // between pictures.
            state = DECODER_IDLE;
            worked = true;
        }
    }
    if (state == DECODER_IDLE && budget > 0) {
        if (PictureRequest* q = next_request(pool)) {
            {
                std::lock_guard<std::mutex> hold(pool->lock);
                memcpy(pool->decoding_path, q->path, sizeof pool->decoding_path);
                pool->state = DECODER_DECODING;
            }
            pool->wake.notify_one();
            q->frame = 0;
            worked = true;
        }
    }
    // Advanced last, so pool_get calls made before this step carry the same number as the step
    // itself.
    pool->frame++;
    return worked;
}

// ---- the set and the full-picture loader ----------------------------------------------------------------

static void loader_main(void* arg) {
    Pictures* p = (Pictures*)arg;
    char path[FULL_PICTURE_PATH_MAX];
    for (;;) {
        FullPicture* e = nullptr;
        {
            std::unique_lock<std::mutex> hold(p->lock);
            for (;;) {
                if (p->stopping) return;
                // Takes the latest request first, since that is the picture wanted now.
                for (FullPicture& f : p->full)
                    if (f.in_use && f.state == FULL_QUEUED && (!e || f.asked_at > e->asked_at)) e = &f;
                if (e) break;
                p->wake.wait(hold);
            }
            // From here until the result is stored the entry belongs to this thread: full_picture
            // recycles queued entries and full_picture_forget placed or failed ones, so e stays
            // valid while the lock is released.
            e->state = FULL_DECODING;
            memcpy(path, e->path, sizeof path);
        }
        Picture pic;
        bool ok = load_picture(path, &pic);
        std::lock_guard<std::mutex> hold(p->lock);
        // After a failure pic is empty, because load_picture clears it first, so nothing is left
        // to free.
        e->picture = pic;
        e->state = ok ? FULL_DECODED : FULL_FAILED;
    }
}

struct PoolShape {
    int width, height, slots;
    float radius;
    int rows, budget;
};
// Indexed by pool number, so the order matters. Rows of 0 upload a picture whole; the second
// pool's 658 rows at 96 a frame take 7 bands, the third's 600 at 120 take 5.
static const PoolShape POOL_SHAPES[POOL_COUNT] = {
    {256, 384, 30, 18, 0, 2},
    {2040, 658, 2, 0, 96, 1},
    {400, 600, 2, 16, 120, 1},
    {1280, 720, 2, 16, 120, 1},
    {320, 180, 8, 10, 0, 1},
};

Pictures* pictures_create(Renderer* r, bool with_threads) {
    Pictures* p = new (std::nothrow) Pictures();
    if (!p) return nullptr;
    p->renderer = r;
    for (int i = 0; i < POOL_COUNT; i++) {
        const PoolShape& s = POOL_SHAPES[i];
        pool_init(&p->pools[i], r, s.width, s.height, s.slots, s.radius, s.rows, s.budget, with_threads);
    }
    // Allows the loader thread but doesn't start it; the first full_picture that may start a load
    // does.
    p->wants_loader = with_threads;
    return p;
}

void pictures_destroy(Pictures* p) {
    if (!p) return;
    // All threads are joined before the pictures are freed and the object deleted, as they work on
    // memory inside it.
    for (PicturePool& pool : p->pools) pool_stop(&pool);
    if (p->loader_running) {
        {
            std::lock_guard<std::mutex> hold(p->lock);
            p->stopping = true;
        }
        p->wake.notify_all();
        thread_join(&p->loader);
    }
    for (FullPicture& f : p->full) free_picture(&f.picture);
    delete p;
}

bool pictures_step(Pictures* p, double now) {
    bool worked = false;
    // Uses |= and not ||, so each pool gets its step even after an earlier one has worked.
    for (int i = 0; i < POOL_COUNT; i++) worked |= pool_step(&p->pools[i], now, POOL_SHAPES[i].budget);
    FullPicture* e = nullptr;
    Picture pic = {nullptr, 0, 0};
    {
        std::lock_guard<std::mutex> hold(p->lock);
        for (FullPicture& f : p->full)
            if (f.in_use && f.state == FULL_DECODED) {
                e = &f;
                pic = f.picture;
                // Takes the pixels out of the entry, leaving one owner, so pictures_destroy can't
                // free them a second time.
                f.picture = Picture{nullptr, 0, 0};
                break;
            }
    }
    if (!e) return worked;
    AtlasRegion region = {};
    // Scaling and the atlas upload run without the lock so the loader isn't held up. The entry is
    // still FULL_DECODED meanwhile, a state that neither recycling nor forgetting touches. One
    // picture is placed a call.
    bool placed = picture_to_atlas(p->renderer, &pic, FULL_PICTURE_SIDE, 0, &region);
    if (!placed) log_line("pictures: no room in the atlas for %s", e->path);
    free_picture(&pic);
    std::lock_guard<std::mutex> hold(p->lock);
    e->region = region;
    e->placed_at = now;
    e->state = placed ? FULL_PLACED : FULL_FAILED;
    return true;
}

// Copies the fields out while the caller holds the lock, so the screen never reads an entry that a
// thread may be changing.
static void view_of(const FullPicture* f, FullPictureView* out) {
    out->state = f->state;
    out->region = f->region;
    out->placed_at = f->placed_at;
}

bool full_picture(Pictures* p, const char* path, bool start_allowed, double now, FullPictureView* out) {
    if (!path || !path[0] || strlen(path) >= FULL_PICTURE_PATH_MAX) return false;
    {
        std::lock_guard<std::mutex> hold(p->lock);
        for (FullPicture& f : p->full)
            if (f.in_use && strcmp(f.path, path) == 0) {
                view_of(&f, out);
                return true;
            }
        // A known picture is reported above even when starting is not allowed; this stops new
        // loads alone.
        if (!start_allowed) return false;
        // One attempt is made to start the thread. If it fails, or threads weren't wanted, a new
        // path gives false from here on.
        if (p->wants_loader && !p->loader_running) {
            p->wants_loader = false;
            uint32_t err = 0;
            p->loader = thread_start(loader_main, p, DECODER_STACK, &err);
            p->loader_running = p->loader.handle != nullptr;
            if (!p->loader_running) log_line("pictures: the picture loader can't start (error %u)", (unsigned)err);
        }
        if (!p->loader_running) return false;
        // Drops pictures still waiting, so quick browsing doesn't build a queue; one already being
        // decoded carries on.
        for (FullPicture& f : p->full)
            if (f.in_use && f.state == FULL_QUEUED) f.in_use = false;
        FullPicture* found = nullptr;
        for (FullPicture& f : p->full)
            if (!f.in_use) {
                found = &f;
                break;
            }
        // Entries that are decoding, decoded, placed or failed keep their place, so with all taken
        // the caller has to try again after forgetting one.
        if (!found) return false;
        found->in_use = true;
        found->state = FULL_QUEUED;
        found->asked_at = now;
        snprintf(found->path, sizeof found->path, "%s", path);
        found->region = AtlasRegion{};
        found->placed_at = 0;
        view_of(found, out);
    }
    p->wake.notify_one();
    return true;
}

void full_picture_forget(Pictures* p, const char* path) {
    std::lock_guard<std::mutex> hold(p->lock);
    for (FullPicture& f : p->full)
        if (f.in_use && (f.state == FULL_PLACED || f.state == FULL_FAILED) && strcmp(f.path, path) == 0) {
            free_picture(&f.picture);
            f.in_use = false;
        }
}

// ---- made pictures ---------------------------------------------------------------------------------------

uint8_t* soft_background(const Picture* p, int W, int H, float brightness) {
    enum { GRID = 20 };
    if (!p->pixels || W < 1 || H < 1) return nullptr;
    int cx, cy, cw, ch;
    // Crops to the target's shape first, so the blurred colours aren't stretched.
    slot_crop(p->width, p->height, W, H, &cx, &cy, &cw, &ch);
    float grid[GRID][GRID][3];
    for (int gy = 0; gy < GRID; gy++) {
        int y0 = gy * ch / GRID, y1 = (gy + 1) * ch / GRID;
        for (int gx = 0; gx < GRID; gx++) {
            int x0 = gx * cw / GRID, x1 = (gx + 1) * cw / GRID;
            double s[3] = {0, 0, 0};
            int n = 0;
            // Averages one pixel in four, enough for a 20 x 20 grid that is blurred anyway.
            for (int y = y0; y < y1; y += 2)
                for (int x = x0; x < x1; x += 2) {
                    const uint8_t* px = p->pixels + ((size_t)(cy + y) * (size_t)p->width + (size_t)(cx + x)) * 4;
                    // Multiplying by alpha lays see-through parts over black.
                    for (int c = 0; c < 3; c++) s[c] += px[c] * px[3] / 255.0;
                    n++;
                }
            // A crop narrower than the grid can leave a cell without samples; it becomes black
            // instead of dividing by zero.
            for (int c = 0; c < 3; c++) grid[gy][gx][c] = n ? (float)(s[c] / n) : 0.0f;
        }
    }
    uint8_t* out = (uint8_t*)malloc((size_t)W * (size_t)H * 3);
    if (!out) return nullptr;
    for (int y = 0; y < H; y++) {
        // Maps pixel centres to cell centres, hence the -0.5. The columns work alike: at W = 600 a
        // cell is 30 pixels wide, so x = 45 gives 45.5 / 30 - 0.5 = 1.017, almost wholly cell 1.
        float fy = ((float)y + 0.5f) * GRID / (float)H - 0.5f;
        int iy = (int)floorf(fy);
        float ty = fy - (float)iy;
        // In the outer half cell both neighbours clamp to the same cell, so the colour runs flat
        // to the edge.
        int ya = iy < 0 ? 0 : (iy > GRID - 1 ? GRID - 1 : iy);
        int yb = iy + 1 < 0 ? 0 : (iy + 1 > GRID - 1 ? GRID - 1 : iy + 1);
        for (int x = 0; x < W; x++) {
            float fx = ((float)x + 0.5f) * GRID / (float)W - 0.5f;
            int ix = (int)floorf(fx);
            float tx = fx - (float)ix;
            int xa = ix < 0 ? 0 : (ix > GRID - 1 ? GRID - 1 : ix);
            int xb = ix + 1 < 0 ? 0 : (ix + 1 > GRID - 1 ? GRID - 1 : ix + 1);
            uint8_t* o = out + ((size_t)y * (size_t)W + (size_t)x) * 3;
            for (int c = 0; c < 3; c++) {
                float top = grid[ya][xa][c] * (1 - tx) + grid[ya][xb][c] * tx;
                float bottom = grid[yb][xa][c] * (1 - tx) + grid[yb][xb][c] * tx;
                float v = (top * (1 - ty) + bottom * ty) * brightness;
                o[c] = (uint8_t)(v > 255 ? 255 : v);
            }
        }
    }
    return out;
}

static void sample_box(const Picture* p, double x0, double y0, double x1, double y1, double out[4]) {
    // Widens the box to whole pixels: 1.5 to 3.2 becomes columns 1, 2 and 3. After clamping to the
    // picture at least one pixel is left.
    int ax = (int)floor(x0), ay = (int)floor(y0), bx = (int)ceil(x1), by = (int)ceil(y1);
    if (ax < 0) ax = 0;
    if (ay < 0) ay = 0;
    if (bx > p->width) bx = p->width;
    if (by > p->height) by = p->height;
    if (bx <= ax) bx = ax + 1;
    if (by <= ay) by = ay + 1;
    double s[3] = {0, 0, 0}, sa = 0;
    for (int y = ay; y < by; y++)
        for (int x = ax; x < bx; x++) {
            const uint8_t* px = p->pixels + ((size_t)y * (size_t)p->width + (size_t)x) * 4;
            for (int c = 0; c < 3; c++) s[c] += px[c] * (double)px[3];
            sa += px[3];
        }
    double n = (double)(bx - ax) * (by - ay);
    // Straight colour weighted by alpha, 0 to 255, with alpha apart as 0 to 1. sample_bilinear
    // answers on the same scales, so compose_cover can use either.
    for (int c = 0; c < 3; c++) out[c] = sa > 0 ? s[c] / sa : 0;
    out[3] = sa / n / 255.0;
}

static void sample_bilinear(const Picture* p, double fx, double fy, double out[4]) {
    // Near the left and top edges the position is below 0 when enlarging; it is held at the first
    // pixel.
    if (fx < 0) fx = 0;
    if (fy < 0) fy = 0;
    int x0 = (int)fx, y0 = (int)fy;
    if (x0 > p->width - 1) x0 = p->width - 1;
    if (y0 > p->height - 1) y0 = p->height - 1;
    // At the right and bottom edges the neighbour is the last pixel itself, so nothing is read
    // outside the picture.
    int x1 = x0 + 1 < p->width ? x0 + 1 : p->width - 1, y1 = y0 + 1 < p->height ? y0 + 1 : p->height - 1;
    double tx = fx - x0, ty = fy - y0;
    if (tx > 1) tx = 1;
    if (ty > 1) ty = 1;
    const uint8_t* a = p->pixels + ((size_t)y0 * p->width + x0) * 4;
    const uint8_t* b = p->pixels + ((size_t)y0 * p->width + x1) * 4;
    const uint8_t* c = p->pixels + ((size_t)y1 * p->width + x0) * 4;
    const uint8_t* d = p->pixels + ((size_t)y1 * p->width + x1) * 4;
    for (int k = 0; k < 4; k++) {
        double v = (a[k] * (1 - tx) + b[k] * tx) * (1 - ty) + (c[k] * (1 - tx) + d[k] * tx) * ty;
        out[k] = k == 3 ? v / 255.0 : v;
    }
}

uint8_t* compose_cover(const Picture* p, int* px_out, int* py_out, int* pw_out, int* ph_out) {
    const int W = 600, H = 900;
    // The picture's own blurred and darkened copy fills the 600 x 900 cover, and the whole picture
    // is then laid over the middle uncropped. A null here also covers a picture without pixels,
    // before its size is divided by.
    uint8_t* out = soft_background(p, W, H, 0.42f);
    if (!out) return nullptr;
    // Fits the width first: 1920 x 1080 becomes 600 x 338, placed at y = 281. If that is too tall
    // the height decides: 400 x 800 would need 1200 rows, so it becomes 450 x 900 at x = 75.
    int pw = W, ph = (int)floor((double)p->height * W / p->width + 0.5);
    if (ph > H) {
        ph = H;
        pw = (int)floor((double)p->width * H / p->height + 0.5);
    }
    if (pw < 1) pw = 1;
    if (ph < 1) ph = 1;
    int ox = (W - pw) / 2, oy = (H - ph) / 2;
    double sx = (double)p->width / pw, sy = (double)p->height / ph;
    // From a reduction of 1.5 in either direction, averaging a box is used, because blending four
    // neighbours would skip source pixels and look jagged. 1920 to 600 is 3.2, so it takes the
    // box.
    bool box = sx >= 1.5 || sy >= 1.5;
    for (int y = 0; y < ph; y++)
        for (int x = 0; x < pw; x++) {
            double s[4];
            if (box)
                sample_box(p, x * sx, y * sy, (x + 1) * sx, (y + 1) * sy, s);
            else
                sample_bilinear(p, (x + 0.5) * sx - 0.5, (y + 0.5) * sy - 0.5, s);
            uint8_t* o = out + ((size_t)(oy + y) * W + (size_t)(ox + x)) * 3;
            // Blends by the sample's alpha, so transparent parts let the blurred background show.
            for (int c = 0; c < 3; c++) o[c] = (uint8_t)(o[c] * (1 - s[3]) + s[c] * s[3] + 0.5);
        }
    if (px_out) *px_out = ox;
    if (py_out) *py_out = oy;
    if (pw_out) *pw_out = pw;
    if (ph_out) *ph_out = ph;
    return out;
}

// Encodes whole before touching the destination; write_file_whole goes through "%s.part".
static bool write_jpeg(const char* destination, const uint8_t* rgb, int w, int h) {
    uint8_t* data = nullptr;
    size_t size = 0;
    bool ok = encode_jpeg(rgb, w, h, 90, &data, &size);
    if (ok) {
        Result r = write_file_whole(destination, data, size);
        ok = (bool)r;
        if (!ok) log_line("pictures: %s can't be written (error %u)", destination, (unsigned)r.os_error);
    } else {
        log_line("pictures: %s can't be encoded", destination);
    }
    free(data);
    return ok;
}

bool make_backdrop(const char* picture_path, const char* destination) {
    Picture p;
    if (!load_picture(picture_path, &p)) return false;
    uint8_t* rgb = soft_background(&p, 960, 310, 0.7f);
    // The decoded source is no longer needed and is released before the encoding takes memory of
    // its own.
    free_picture(&p);
    bool ok = rgb && write_jpeg(destination, rgb, 960, 310);
    free(rgb);
    return ok;
}

bool make_cover(const char* picture_path, const char* destination) {
    Picture p;
    if (!load_picture(picture_path, &p)) return false;
    uint8_t* rgb = compose_cover(&p, nullptr, nullptr, nullptr, nullptr);
    free_picture(&p);
    // Must agree with W and H in compose_cover, since the encoder reads 600 * 900 * 3 bytes from
    // the buffer.
    bool ok = rgb && write_jpeg(destination, rgb, 600, 900);
    free(rgb);
    return ok;
}
