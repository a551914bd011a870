// Shapes drawn in pieces look as they did drawn whole: the frame's batch is rasterised here as the
// two programs do (bilinear texels times the vertex colour, or the colour alone, blended
// premultiplied), and compared pixel by pixel with the same shape drawn from its whole texture, or
// with a glow's fade worked out at every pixel.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "draw/renderer.h"
#include "draw/shapes.h"

namespace {

struct Headless {
    Renderer* r = renderer_create_headless();
    ~Headless() { renderer_destroy(r); }
};

// A small canvas of premultiplied RGBA floats, opaque black to start with.
struct Canvas {
    int w, h;
    std::vector<float> px;
    Canvas(int width, int height) : w(width), h(height), px((size_t)width * height * 4, 0.0f) {
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 1.0f;
    }
    const float* at(int x, int y) const { return &px[((size_t)y * w + x) * 4]; }
};

float texel(const uint8_t* page, int x, int y, int c) {
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x >= ATLAS_PAGE_SIZE) x = ATLAS_PAGE_SIZE - 1;
    if (y >= ATLAS_PAGE_SIZE) y = ATLAS_PAGE_SIZE - 1;
    return page[((size_t)y * ATLAS_PAGE_SIZE + x) * 4 + c] / 255.0f;
}

// GL_LINEAR at texture coordinates s, t (0 to 1 across the page).
void sample(const uint8_t* page, float s, float t, float out[4]) {
    float u = s * ATLAS_PAGE_SIZE - 0.5f, v = t * ATLAS_PAGE_SIZE - 0.5f;
    int x0 = (int)floorf(u), y0 = (int)floorf(v);
    float fx = u - (float)x0, fy = v - (float)y0;
    for (int c = 0; c < 4; c++)
        out[c] = (texel(page, x0, y0, c) * (1 - fx) + texel(page, x0 + 1, y0, c) * fx) * (1 - fy) +
                 (texel(page, x0, y0 + 1, c) * (1 - fx) + texel(page, x0 + 1, y0 + 1, c) * fx) * fy;
}

// Draws the batch so far onto the canvas and empties it. Each quad is the two triangles OpenGL
// draws (top left, top right, bottom left; then bottom left, top right, bottom right), colours and
// texture coordinates blended linearly across each; pixel centres inside the quad are drawn.
void rasterise(Renderer* r, Canvas* canvas) {
    for (int run = 0; run < r->run_count; run++) {
        const BatchRun& b = r->runs[run];
        const uint8_t* page = b.page < 0 ? nullptr : atlas_page_pixels(r, b.page);
        for (int q = b.first; q < b.first + b.quads; q++) {
            const float* v = &r->batch[(size_t)q * QUAD_FLOATS];
            const float* tl = v;
            const float* tr = v + VERTEX_FLOATS;
            const float* bl = v + 2 * VERTEX_FLOATS;
            const float* br = v + 5 * VERTEX_FLOATS;
            float x0 = tl[0], y0 = tl[1], x1 = br[0], y1 = br[1];
            int ya = (int)fmaxf(floorf(y0 - 0.5f), 0.0f), yb = (int)fminf(ceilf(y1), (float)canvas->h);
            int xa = (int)fmaxf(floorf(x0 - 0.5f), 0.0f), xb = (int)fminf(ceilf(x1), (float)canvas->w);
            for (int y = ya; y < yb; y++) {
                float cy = (float)y + 0.5f;
                if (cy < y0 || cy >= y1) continue;
                float fy = (cy - y0) / (y1 - y0);
                for (int x = xa; x < xb; x++) {
                    float cx = (float)x + 0.5f;
                    if (cx < x0 || cx >= x1) continue;
                    float fx = (cx - x0) / (x1 - x0);
                    float value[6];  // s, t and the colour
                    for (int k = 0; k < 6; k++)
                        value[k] = fx + fy < 1 ? tl[2 + k] + (tr[2 + k] - tl[2 + k]) * fx + (bl[2 + k] - tl[2 + k]) * fy
                                               : br[2 + k] + (bl[2 + k] - br[2 + k]) * (1 - fx) +
                                                     (tr[2 + k] - br[2 + k]) * (1 - fy);
                    const float* colour = value + 2;
                    float src[4];
                    if (page) {
                        float t[4];
                        sample(page, value[0], value[1], t);
                        for (int k = 0; k < 4; k++) src[k] = t[k] * colour[k];
                    } else {
                        for (int k = 0; k < 4; k++) src[k] = colour[k];
                    }
                    float* dst = &canvas->px[((size_t)y * canvas->w + x) * 4];
                    for (int k = 0; k < 4; k++) dst[k] = src[k] + dst[k] * (1 - src[3]);
                }
            }
        }
    }
    r->batch_quads = 0;
    r->run_count = 0;
}

// A glow as its own program drew it: the fade worked out at every pixel's centre.
void exact_glow(Canvas* canvas, float x, float y, float w, float h, uint32_t colour, float opacity) {
    float a = (float)(colour >> 24) / 255.0f * opacity;
    const float tint[4] = {(float)(colour & 0xff) / 255.0f * a, (float)((colour >> 8) & 0xff) / 255.0f * a,
                           (float)((colour >> 16) & 0xff) / 255.0f * a, a};
    for (int py = 0; py < canvas->h; py++)
        for (int px = 0; px < canvas->w; px++) {
            float cx = (float)px + 0.5f, cy = (float)py + 0.5f;
            if (cx < x || cx >= x + w || cy < y || cy >= y + h) continue;
            float u = (cx - x) / w - 0.5f, v = (cy - y) / h - 0.5f;
            float s = fminf(fmaxf(1.0f - 2.0f * sqrtf(u * u + v * v), 0.0f), 1.0f);
            float* dst = &canvas->px[((size_t)py * canvas->w + px) * 4];
            for (int k = 0; k < 4; k++) dst[k] = tint[k] * (s * s * (3 - 2 * s)) + dst[k] * (1 - tint[3] * (s * s * (3 - 2 * s)));
        }
}

// The largest difference of a colour channel between two canvases, in 255ths.
float difference(const Canvas& a, const Canvas& b) {
    float worst = 0;
    for (size_t i = 0; i < a.px.size(); i++) worst = fmaxf(worst, fabsf(a.px[i] - b.px[i]) * 255.0f);
    return worst;
}

// The tile as it used to be drawn: its two whole textures, stretched over the rectangle.
void whole_tile(Renderer* r, float x, float y, float w, float h, uint32_t top, uint32_t bottom) {
    for (int solid = 1; solid >= 0; solid--) {
        int tw, th, corner, pad;
        uint8_t* px = rasterise_shape({SHAPE_TILE, 180, solid, 600}, &tw, &th, &corner, &pad);
        ASSERT_NE(px, nullptr);
        AtlasRegion region;
        ASSERT_TRUE(atlas_alloc(r, tw, th, px, &region));
        free(px);
        draw_quad_tinted(r, region.page, (float)region.x, (float)region.y, (float)(region.x + tw),
                         (float)(region.y + th), x, y, w, h, solid ? bottom : top);
    }
}

const uint32_t TOP = 0xa0e08040u, BOTTOM = 0xff2a1c10u, SHADOW = 0xb4000000u;

}  // namespace

// The drawn cover's tile: plain colours where its texture is whole, sampled near its edges, at its
// texture's size, grown by the focus, and at fractions of a pixel (where filtering softens the edges).
TEST(ShapePixels, TileInPiecesMatchesTheWholeTexture) {
    struct Case {
        float x, y, w, h;
    } cases[] = {{16, 20, 188, 282}, {10, 8, 216, 324}, {12.5f, 14.25f, 201.16f, 301.74f}};
    for (const Case& c : cases) {
        Headless h;
        begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
        Canvas pieces(240, 360), whole(240, 360);
        fill_tile(h.r, c.x, c.y, c.w, c.h, 18, TOP, BOTTOM, 0.6f);
        EXPECT_GT(h.r->run_count, 1) << c.w;  // plain parts went to the flat program
        rasterise(h.r, &pieces);
        whole_tile(h.r, c.x, c.y, c.w, c.h, TOP, BOTTOM);
        rasterise(h.r, &whole);
        EXPECT_LE(difference(pieces, whole), 1.0f) << c.w;
        end_frame(h.r);
    }
}

// A row of drawn covers draws every plain part, then each shadow less what the plain part hides,
// then the sampled parts: the same pixels as shadow then whole tile, cover after cover, with the
// neighbours' shadows reaching under each other (a row's covers; the focused one with its wider
// shadow is drawn alone, after them).
TEST(ShapePixels, ShadowUnderATileDrawnFirstMatchesTheShadowDrawnBelow) {
    struct Case {
        float x, y, blur, dy;
        int covers;
    } cases[] = {{60, 60, 30, 10, 2}, {61.5f, 57.25f, 54, 18, 1}};
    for (const Case& c : cases) {
        Headless h;
        begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
        const float step = 214;
        Canvas pieces(560, 460), whole(560, 460);
        for (int i = 0; i < c.covers; i++)
            fill_tile_parts(h.r, c.x + i * step, c.y, 188, 282, 18, TOP, BOTTOM, 0.6f, TILE_PLAIN);
        for (int i = 0; i < c.covers; i++) {
            float x = c.x + i * step;
            draw_shadow_under_tile(h.r, x, c.y + c.dy, 188, 282, 18, c.blur, SHADOW, x, c.y, 188, 282, 18, 0.6f);
            fill_tile_parts(h.r, x, c.y, 188, 282, 18, TOP, BOTTOM, 0.6f, TILE_CORNERS);
        }
        int pieces_quads = 0;
        for (int i = 0; i < h.r->run_count; i++)
            if (h.r->runs[i].page >= 0) pieces_quads += h.r->runs[i].quads;
        EXPECT_LE(h.r->run_count, 2) << "plain parts, then everything sampled: two draw calls";
        rasterise(h.r, &pieces);
        for (int i = 0; i < c.covers; i++) {
            float x = c.x + i * step;
            draw_shadow(h.r, x, c.y + c.dy, 188, 282, 18, c.blur, SHADOW);
            whole_tile(h.r, x, c.y, 188, 282, TOP, BOTTOM);
        }
        rasterise(h.r, &whole);
        // The neighbour's shadow now lies under the first tile's right-hand edge, not over it:
        // it is a few hundredths of its strength there.
        EXPECT_LE(difference(pieces, whole), 1.5f) << c.blur;
        EXPECT_GT(pieces_quads, 0);
        end_frame(h.r);
    }
}

// An outline draws only the few texels of its sides that have any coverage: the pixels still
// follow its distance field all round.
TEST(ShapePixels, TrimmedOutlineFollowsItsDistanceField) {
    Headless h;
    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    Canvas canvas(200, 160);
    const float x = 20, y = 30, w = 150, hh = 100, rad = 18, t = 1.5f;
    stroke_round_rect(h.r, x, y, w, hh, rad, t, 0xffffffffu);
    rasterise(h.r, &canvas);
    float worst = 0;
    for (int py = 0; py < canvas.h; py++)
        for (int px = 0; px < canvas.w; px++) {
            float cx = (float)px + 0.5f - (x + w / 2), cy = (float)py + 0.5f - (y + hh / 2);
            float qx = fabsf(cx) - (w / 2 - rad), qy = fabsf(cy) - (hh / 2 - rad);
            float d = sqrtf(fmaxf(qx, 0) * fmaxf(qx, 0) + fmaxf(qy, 0) * fmaxf(qy, 0)) + fminf(fmaxf(qx, qy), 0) - rad;
            float cov = fminf(fmaxf(fminf(t + d + 0.5f, 1) * fminf(0.5f - d, 1), 0), 1);
            float diff = fabsf(canvas.at(px, py)[0] - cov) * 255.0f;
            if (diff > worst) worst = diff;
        }
    EXPECT_LE(worst, 2.0f);
    end_frame(h.r);
}

// A glow drawn as a grid of plain colours stays within a 255th of its fade worked out per pixel:
// the home screen's large washes half off the canvas, a small glow, fractions of a pixel, a faint
// one, and under a zoom. White over black shows the fade's error whole. The cells outside the
// ellipse are left out.
TEST(ShapePixels, GlowGridMatchesTheFadeAtEveryPixel) {
    struct Case {
        float x, y, w, h;
        uint32_t colour;
        float opacity, zoom;
    } cases[] = {
        {-520, 430, 2200, 900, 0xffffffffu, 1, 1},     // the wash
        {-424, 112, 1520, 600, 0xd7ffffffu, 1, 1},     // behind the title
        {100.5f, 80.25f, 224, 224, 0xffffffffu, 1, 1},  // a tile's glow
        {300, 200, 37.5f, 21, 0xffffffffu, 1, 1},       // smaller than its cells
        {200, 100, 1520, 760, 0x26f0c94cu, 0.5f, 1},
        {-520, 430, 2200, 900, 0xffffffffu, 1, 1.035f},
    };
    for (const Case& c : cases) {
        Headless h;
        begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
        Canvas grid(CANVAS_WIDTH, CANVAS_HEIGHT), exact(CANVAS_WIDTH, CANVAS_HEIGHT);
        set_opacity(h.r, c.opacity);
        if (c.zoom != 1) push_zoom(h.r, c.zoom, 960, 540, 0, 0);
        draw_radial(h.r, c.x, c.y, c.w, c.h, c.colour);
        int quads = h.r->batch_quads;
        EXPECT_EQ(h.r->run_count, 1) << c.w;
        rasterise(h.r, &grid);
        float x = (c.x - 960) * c.zoom + 960, y = (c.y - 540) * c.zoom + 540;
        exact_glow(&exact, x, y, c.w * c.zoom, c.h * c.zoom, c.colour, c.opacity);
        EXPECT_LE(difference(grid, exact), 1.0f) << c.w << " x " << c.h;
        end_frame(h.r);
        if (c.x >= 0 && c.y >= 0 && c.w > 100) {
            FrameStats st = frame_stats(h.r);
            EXPECT_LT(st.flat_area, 0.9 * c.w * c.h) << "the corners outside the ellipse are drawn";
            EXPECT_LE(quads, GLOW_GRID_CELLS * GLOW_GRID_CELLS);
        }
    }
}

// Layers of glows and gradients blended into one mesh give the pixels of the layers drawn one over
// the other: the home screen's wash while three colours cross-fade, faded in with the screen, and
// shaken and zoomed (the gradient's bottom edge comes into view), over a light picture.
TEST(ShapePixels, SoftLayersInOneMeshMatchTheLayersDrawnInTurn) {
    const uint32_t colours[3] = {0xff3050e0u, 0xffe0a020u, 0xff20c060u};
    struct Case {
        float opacities[3];
        int count;
        float screen, zoom, shake;
    } cases[] = {
        {{1, 0.6f, 0.2f}, 3, 1, 1, 0},
        {{1, 0.35f, 0}, 2, 0.5f, 1, 0},
        {{1, 0, 0}, 1, 1, 1.035f, -40},
    };
    for (const Case& c : cases) {
        Headless h;
        begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
        Canvas mesh(CANVAS_WIDTH, CANVAS_HEIGHT), apart(CANVAS_WIDTH, CANVAS_HEIGHT);
        for (Canvas* canvas : {&mesh, &apart})
            for (size_t i = 0; i < canvas->px.size(); i++) canvas->px[i] = i % 4 == 3 ? 1.0f : 0.8f;
        set_screen_opacity(h.r, c.screen);
        if (c.zoom != 1 || c.shake != 0) push_zoom(h.r, c.zoom, 960, 540, 0, c.shake);
        SoftLayer layers[3];
        for (int i = 0; i < c.count; i++)
            layers[i] = {c.opacities[i], -520, 430, 2200, 900, (colours[i] & 0xffffffu) | 0x40000000u,
                         0, 640, 1920, 440, colours[i] & 0xffffffu, (colours[i] & 0xffffffu) | 0x22000000u};
        draw_soft_layers(h.r, layers, c.count);
        EXPECT_EQ(h.r->run_count, 1);
        rasterise(h.r, &mesh);
        auto at = [&](float x, float y, float* ox, float* oy) {
            *ox = (x - 960) * c.zoom + 960;
            *oy = (y - 540) * c.zoom + 540 + c.shake;
        };
        for (int i = 0; i < c.count; i++) {
            float x, y;
            at(-520, 430, &x, &y);
            exact_glow(&apart, x, y, 2200 * c.zoom, 900 * c.zoom, layers[i].glow_colour, c.opacities[i] * c.screen);
            set_opacity(h.r, c.opacities[i]);
            fill_gradient_v(h.r, 0, 640, 1920, 440, layers[i].gradient_top, layers[i].gradient_bottom);
            set_opacity(h.r, 1);
            rasterise(h.r, &apart);
        }
        EXPECT_LE(difference(mesh, apart), 1.0f) << c.count << " layers";
        end_frame(h.r);
    }
}
