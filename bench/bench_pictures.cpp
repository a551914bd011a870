// The picture path from file to slot-ready pixels against a bare stb_image decode of the same
// file: a 1,920 x 1,080 JPEG (to the backdrop slot and to a cover slot) and a 600 x 900 PNG (to a
// cover slot). Runs are interleaved; medians and ratios are printed.
//   bench_pictures [runs] [folder]   (the pictures are made in the folder, /tmp by default)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "draw/jpeg_writer.h"
#include "draw/pictures.h"
#include "platform/platform.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"  // the PNG only: the JPEG goes through the project's encoder
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

static double now_ms() { return (double)hires_counter() * 1000.0 / (double)hires_frequency(); }

// A photo-like picture: smooth gradients with some detail, so the encoders do real work.
static std::vector<uint8_t> photo(int w, int h, int comp) {
    std::vector<uint8_t> px((size_t)w * h * comp);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = &px[((size_t)y * w + x) * comp];
            p[0] = (uint8_t)(x * 255 / w);
            p[1] = (uint8_t)(y * 255 / h);
            p[2] = (uint8_t)((x * y / 7 + (x ^ y)) & 0xff);
            if (comp == 4) p[3] = 255;
        }
    return px;
}

struct Case {
    const char* label;
    std::string path;
    int slot_w, slot_h;
    float radius;
};

int main(int argc, char** argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 15;
    if (runs < 3) runs = 3;
    std::string dir = argc > 2 ? argv[2] : "/tmp";
    std::string jpg = dir + "/bench_backdrop.jpg", png = dir + "/bench_cover.png";
    std::vector<uint8_t> a = photo(1920, 1080, 3), b = photo(600, 900, 4);
    uint8_t* jpeg_bytes = nullptr;
    size_t jpeg_size = 0;
    bool made = encode_jpeg(a.data(), 1920, 1080, 90, &jpeg_bytes, &jpeg_size);
    FILE* f = made ? fopen(jpg.c_str(), "wb") : nullptr;
    made = f && fwrite(jpeg_bytes, 1, jpeg_size, f) == jpeg_size;
    if (f) fclose(f);
    free(jpeg_bytes);
    if (!made || !stbi_write_png(png.c_str(), 600, 900, 4, b.data(), 600 * 4)) {
        fprintf(stderr, "bench_pictures: can't write the pictures in %s\n", dir.c_str());
        return 1;
    }
    const Case cases[] = {
        {"1920x1080 JPEG -> 2040x658 backdrop slot", jpg, 2040, 658, 0},
        {"1920x1080 JPEG -> 256x384 cover slot", jpg, 256, 384, 18},
        {"600x900 PNG -> 256x384 cover slot", png, 256, 384, 18},
    };
    printf("bench_pictures: %d interleaved runs each, medians in ms\n", runs);
    for (const Case& c : cases) {
        std::vector<double> bare, ours;
        for (int i = 0; i < runs; i++) {
            double t0 = now_ms();
            int w, h, n;
            uint8_t* px = stbi_load(c.path.c_str(), &w, &h, &n, 4);
            double t1 = now_ms();
            if (!px) return 1;
            stbi_image_free(px);
            Picture p;
            double t2 = now_ms();
            if (!load_picture(c.path.c_str(), &p)) return 1;
            uint8_t* slot = make_slot_picture(&p, c.slot_w, c.slot_h, c.radius);
            double t3 = now_ms();
            free(slot);
            free_picture(&p);
            bare.push_back(t1 - t0);
            ours.push_back(t3 - t2);
        }
        double mb = median(bare), mo = median(ours);
        printf("  %-42s bare stb_image %7.2f   to the slot %7.2f   ratio %.2fx\n", c.label, mb, mo, mo / mb);
    }
    return 0;
}
