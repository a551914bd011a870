// The cost of drawing: one text-heavy frame (200 strings and 100 quads) in the launcher's own work,
// the swap excluded, and the glyph cache's first draw against a cached one.
//   bench_draw [font.ttf]   (under Wine it draws on a real WGL context; natively, without OpenGL)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "draw/font.h"
#include "draw/renderer.h"
#include "platform/platform.h"

#if defined(_WIN32)
static const char* const DEFAULT_FONT = "Z:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#else
static const char* const DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif

static const char* const TITLES[] = {
    "Hollow Knight", "The Witcher 3: Wild Hunt", "Celeste", "Stardew Valley", "Hades",
    "Disco Elysium", "Outer Wilds", "Portal 2", "Super Metroid", "Baldur's Gate 3",
    "Elden Ring", "Half-Life 2", "Return of the Obra Dinn", "Slay the Spire", "Katamari Damacy",
};

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One frame: 100 quads (covers and panels on one page) and 200 strings in four faces' worth of
// sizes and colours, as a busy home screen draws.
static void one_frame(Renderer* r, Font* font, const AtlasRegion* quad, int frame) {
    begin_frame(r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    set_viewport(r, letterbox(CANVAS_WIDTH, CANVAS_HEIGHT));
    for (int i = 0; i < 100; i++)
        draw_region(r, quad, (float)(i % 10) * 190, (float)(i / 10) * 100, 180, 90);
    static const float sizes[] = {19, 22, 28, 30};
    static const uint32_t colours[] = {0xfffbf6f3u, 0xffaa968au, 0xfff0c94cu, 0xffdaccc3u};
    for (int i = 0; i < 200; i++) {
        const char* text = TITLES[(i + frame) % 15];
        draw_text(font, sizes[i % 4], (float)(i % 8) * 240, (float)(i / 8) * 42, colours[i % 4], text);
    }
    end_frame(r);
}

int main(int argc, char** argv) {
    const char* font_path = argc > 1 ? argv[1] : DEFAULT_FONT;
    Renderer* r = nullptr;
    const char* where = "without OpenGL (the launcher's side alone)";
#if defined(_WIN32)
    Window window = gl_test_window(CANVAS_WIDTH, CANVAS_HEIGHT);
    r = renderer_create_gl(window);
    where = "OpenGL on this machine's driver";
#endif
    if (!r) r = renderer_create_headless();
    Font* font = font_load(r, font_path);
    if (!font) {
        fprintf(stderr, "no font at %s\n", font_path);
        return 1;
    }
    set_display_scale(1.0f);
    std::vector<uint8_t> pixels(64 * 64 * 4, 0x80);
    AtlasRegion quad;
    atlas_alloc(r, 64, 64, pixels.data(), &quad);

    for (int i = 0; i < 20; i++) one_frame(r, font, &quad, i);  // glyphs made, buffers warm
    std::vector<double> frames;
    FrameStats stats = {};
    for (int i = 0; i < 300; i++) {
        double t0 = hires_seconds();
        one_frame(r, font, &quad, i);
        frames.push_back(hires_seconds() - t0);
        stats = frame_stats(r);
    }
    printf("frame of 200 strings and 100 quads, %s:\n", where);
    printf("  median %.3f ms, best %.3f ms over %zu frames (the swap excluded)\n", median(frames) * 1000,
           *std::min_element(frames.begin(), frames.end()) * 1000, frames.size());
    printf("  %d quads in %d draw calls; flushes %.3f ms of it\n", stats.quads, stats.draw_calls,
           stats.flush_seconds * 1000);

    // The glyph cache: a line at a size never drawn before, against the same line again.
    const char* line = "The quick brown fox jumps over the lazy dog";
    std::vector<double> first, cached;
    for (int i = 0; i < 40; i++) {
        float size = 18.0f + i * 0.5f;  // a new size key each time: every glyph is made
        begin_frame(r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
        double t0 = hires_seconds();
        draw_text(font, size, 10, 10, 0xffffffffu, line);
        double t1 = hires_seconds();
        draw_text(font, size, 10, 60, 0xffffffffu, line);
        double t2 = hires_seconds();
        end_frame(r);
        first.push_back(t1 - t0);
        cached.push_back(t2 - t1);
        if (i % 10 == 9) set_display_scale(i % 20 == 9 ? 0.9f : 1.0f);  // keep the glyph page from filling
    }
    printf("glyph cache, a %zu-character line: first draw %.1f us, cached %.1f us (medians of %zu)\n",
           strlen(line), median(first) * 1e6, median(cached) * 1e6, first.size());
    return 0;
}
