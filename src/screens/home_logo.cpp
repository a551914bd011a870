// The logo picture of the home screen: decoded once from the assets with stb_image (kept private
// to this file so it cannot clash with the picture module), premultiplied, area-filtered to two
// sizes and put into the atlas.
#include "screens/home_logo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "platform/platform.h"
#include "platform/text.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include "stb_image.h"

// Area-averages premultiplied RGBA from (sw, sh) down to (dw, dh).
static uint8_t* shrink(const uint8_t* src, int sw, int sh, int dw, int dh) {
    uint8_t* out = (uint8_t*)malloc((size_t)dw * (size_t)dh * 4);
    if (!out) return nullptr;
    for (int y = 0; y < dh; y++) {
        int y0 = y * sh / dh, y1 = (y + 1) * sh / dh;
        if (y1 <= y0) y1 = y0 + 1;
        for (int x = 0; x < dw; x++) {
            int x0 = x * sw / dw, x1 = (x + 1) * sw / dw;
            if (x1 <= x0) x1 = x0 + 1;
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int yy = y0; yy < y1; yy++)
                for (int xx = x0; xx < x1; xx++)
                    for (int c = 0; c < 4; c++) sum[c] += src[((size_t)yy * (size_t)sw + (size_t)xx) * 4 + (size_t)c];
            uint32_t n = (uint32_t)((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; c++) out[((size_t)y * (size_t)dw + (size_t)x) * 4 + (size_t)c] = (uint8_t)((sum[c] + n / 2) / n);
        }
    }
    return out;
}

static bool put_size(Renderer* r, const uint8_t* px, int w, int h, int target_h, AtlasRegion* out) {
    int dh = target_h < h ? target_h : h;
    int dw = (int)((double)w * dh / h + 0.5);
    if (dw < 1) dw = 1;
    uint8_t* small = shrink(px, w, h, dw, dh);
    if (!small) return false;
    bool ok = atlas_alloc(r, dw, dh, small, out);
    free(small);
    return ok;
}

bool home_logo_load(HomeLogo* logo, Renderer* r, const char* assets_dir) {
    if (logo->tried) return logo->loaded;
    logo->tried = true;
    if (!r) return false;
    char path[400];
    Appender a = appender(path, sizeof path);
    if (!append_format(&a, "%s/images/logo.png", assets_dir)) {
        log_line("logo: the assets folder's path is too long");
        return false;
    }
    FileText file = read_whole_file(path);
    if (!file.data) {
        log_line("logo: %s can't be read", path);
        return false;
    }
    int w = 0, h = 0, channels = 0;
    uint8_t* px = stbi_load_from_memory((const stbi_uc*)file.data, (int)file.size, &w, &h, &channels, 4);
    free_file_text(&file);
    if (!px || w <= 0 || h <= 0) {
        log_line("logo: %s is not a picture it can read", path);
        if (px) stbi_image_free(px);
        return false;
    }
    for (size_t i = 0; i < (size_t)w * (size_t)h; i++) {
        uint8_t* p = px + i * 4;
        unsigned a = p[3];
        for (int c = 0; c < 3; c++) p[c] = (uint8_t)((p[c] * a + 127) / 255);
    }
    logo->aspect = (float)w / (float)h;
    logo->loaded = put_size(r, px, w, h, 160, &logo->large) && put_size(r, px, w, h, 48, &logo->small);
    stbi_image_free(px);
    if (!logo->loaded) log_line("logo: no room in the atlas");
    return logo->loaded;
}
