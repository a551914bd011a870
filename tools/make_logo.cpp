// Draws the launcher's emblem (a sofa resting on a wave inside a rounded badge) from signed
// distance functions with supersampled anti-aliasing, and writes it as the logo PNG and as a
// multi-size icon (PNG images inside an .ico). Owns only the drawing; the build places the files.
//
//   make_logo <logo.png> <sofabay.ico>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

enum { LOGO_SIZE = 512, SUPERSAMPLE = 4 };
static const int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};

struct Colour {
    float r, g, b, a;  // straight alpha, 0..1
};

static float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
static float mixf(float a, float b, float t) { return a + (b - a) * t; }

// Distance to a rounded box centred at (cx, cy) with half sizes (hx, hy) and corner radius r.
static float sd_round_box(float x, float y, float cx, float cy, float hx, float hy, float r) {
    float qx = fabsf(x - cx) - (hx - r);
    float qy = fabsf(y - cy) - (hy - r);
    float ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
    float inside = qx > qy ? qx : qy;
    return sqrtf(ox * ox + oy * oy) + (inside < 0 ? inside : 0) - r;
}

static float sd_union(float a, float b) { return a < b ? a : b; }

// The wave: a band of thickness t around y = base + amp * sin(...), limited to [x0, x1] with
// rounded ends.
static float sd_wave(float x, float y, float base, float amp, float wavelength, float phase,
                     float thickness, float x0, float x1) {
    float cx = clampf(x, x0, x1);
    float wy = base + amp * sinf(6.2831853f * cx / wavelength + phase);
    // The slope shrinks the vertical distance toward the true one.
    float slope = amp * 6.2831853f / wavelength * cosf(6.2831853f * cx / wavelength + phase);
    float dy = (y - wy) / sqrtf(1 + slope * slope);
    float dx = x - cx;
    return sqrtf(dx * dx + dy * dy) - thickness;
}

// One point of the emblem in unit coordinates (0..1 across the square).
static Colour shade(float x, float y) {
    Colour out = {0, 0, 0, 0};
    // Badge: a rounded square with a diagonal gradient from the interface's sky accent to a
    // deeper evening blue.
    float badge = sd_round_box(x, y, 0.5f, 0.5f, 0.46f, 0.46f, 0.2f);
    if (badge > 0) return out;
    float t = clampf((x * 0.45f + y * 0.75f) / 1.2f, 0, 1);
    Colour top = {0.30f, 0.79f, 0.94f, 1};
    Colour bottom = {0.20f, 0.27f, 0.62f, 1};
    out.r = mixf(top.r, bottom.r, t);
    out.g = mixf(top.g, bottom.g, t);
    out.b = mixf(top.b, bottom.b, t);
    out.a = 1;
    // A soft sheen near the top edge gives the badge some depth.
    float sheen = clampf(1 - y / 0.45f, 0, 1);
    sheen = sheen * sheen * 0.10f;
    out.r += (1 - out.r) * sheen;
    out.g += (1 - out.g) * sheen;
    out.b += (1 - out.b) * sheen;

    // The sofa, in warm white: back cushion, two arms, the seat, two short legs.
    float back = sd_round_box(x, y, 0.5f, 0.40f, 0.215f, 0.105f, 0.06f);
    float arm_l = sd_round_box(x, y, 0.255f, 0.50f, 0.055f, 0.11f, 0.05f);
    float arm_r = sd_round_box(x, y, 0.745f, 0.50f, 0.055f, 0.11f, 0.05f);
    float seat = sd_round_box(x, y, 0.5f, 0.545f, 0.20f, 0.06f, 0.035f);
    float leg_l = sd_round_box(x, y, 0.27f, 0.635f, 0.022f, 0.035f, 0.012f);
    float leg_r = sd_round_box(x, y, 0.73f, 0.635f, 0.022f, 0.035f, 0.012f);
    float sofa = sd_union(sd_union(sd_union(back, arm_l), sd_union(arm_r, seat)),
                          sd_union(leg_l, leg_r));
    // A thin gap between back and seat, cut in the badge colour, reads as two cushions.
    float seam = fabsf(y - 0.49f) - 0.006f;
    float seam_mask = fabsf(x - 0.5f) < 0.195f ? seam : 1.0f;
    // The bay: one calm wave under the sofa.
    float wave = sd_wave(x, y, 0.775f, 0.018f, 0.19f, 0.6f, 0.017f, 0.23f, 0.77f);

    Colour ink = {1.0f, 0.975f, 0.95f, 1};
    bool in_sofa = sofa < 0 && seam_mask >= 0;
    if (in_sofa || wave < 0) {
        float w = wave < 0 && !in_sofa ? 0.92f : 1.0f;
        out.r = mixf(out.r, ink.r, w);
        out.g = mixf(out.g, ink.g, w);
        out.b = mixf(out.b, ink.b, w);
    }
    return out;
}

// Renders the emblem at size × size with SUPERSAMPLE² samples per pixel; straight-alpha RGBA.
static std::vector<uint8_t> render(int size) {
    std::vector<uint8_t> pixels((size_t)size * size * 4);
    int ss = size < 64 ? SUPERSAMPLE * 2 : SUPERSAMPLE;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;  // premultiplied accumulation
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    float x = (px + (sx + 0.5f) / ss) / size;
                    float y = (py + (sy + 0.5f) / ss) / size;
                    Colour c = shade(x, y);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            float n = (float)(ss * ss);
            uint8_t* p = &pixels[((size_t)py * size + px) * 4];
            float alpha = a / n;
            p[3] = (uint8_t)lroundf(clampf(alpha, 0, 1) * 255);
            if (a > 0) {
                p[0] = (uint8_t)lroundf(clampf(r / a, 0, 1) * 255);
                p[1] = (uint8_t)lroundf(clampf(g / a, 0, 1) * 255);
                p[2] = (uint8_t)lroundf(clampf(b / a, 0, 1) * 255);
            } else {
                p[0] = p[1] = p[2] = 0;
            }
        }
    }
    return pixels;
}

static void append_bytes(void* context, void* data, int size) {
    std::vector<uint8_t>* out = (std::vector<uint8_t>*)context;
    out->insert(out->end(), (uint8_t*)data, (uint8_t*)data + size);
}

static std::vector<uint8_t> png_of(int size) {
    std::vector<uint8_t> pixels = render(size);
    std::vector<uint8_t> png;
    stbi_write_png_to_func(append_bytes, &png, size, size, 4, pixels.data(), size * 4);
    return png;
}

static bool write_bytes(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

static void put16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back((uint8_t)v);
    out->push_back((uint8_t)(v >> 8));
}
static void put32(std::vector<uint8_t>* out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// ICONDIR, one ICONDIRENTRY per size, then each PNG whole (Windows Vista and later read these).
static std::vector<uint8_t> ico_of_sizes() {
    const int count = (int)(sizeof ICON_SIZES / sizeof ICON_SIZES[0]);
    std::vector<std::vector<uint8_t>> images;
    for (int s : ICON_SIZES) images.push_back(png_of(s));
    std::vector<uint8_t> ico;
    put16(&ico, 0);
    put16(&ico, 1);
    put16(&ico, (uint32_t)count);
    uint32_t offset = 6 + 16 * (uint32_t)count;
    for (int i = 0; i < count; ++i) {
        int s = ICON_SIZES[i];
        ico.push_back((uint8_t)(s >= 256 ? 0 : s));
        ico.push_back((uint8_t)(s >= 256 ? 0 : s));
        ico.push_back(0);
        ico.push_back(0);
        put16(&ico, 1);
        put16(&ico, 32);
        put32(&ico, (uint32_t)images[i].size());
        put32(&ico, offset);
        offset += (uint32_t)images[i].size();
    }
    for (const std::vector<uint8_t>& img : images) ico.insert(ico.end(), img.begin(), img.end());
    return ico;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: make_logo <logo.png> <sofabay.ico>\n");
        return 2;
    }
    if (!write_bytes(argv[1], png_of(LOGO_SIZE))) {
        fprintf(stderr, "make_logo: can't write %s\n", argv[1]);
        return 1;
    }
    if (!write_bytes(argv[2], ico_of_sizes())) {
        fprintf(stderr, "make_logo: can't write %s\n", argv[2]);
        return 1;
    }
    printf("make_logo: %s (%dx%d), %s\n", argv[1], LOGO_SIZE, LOGO_SIZE, argv[2]);
    return 0;
}
