// Shapes and icons: keyed by geometry (a fading colour makes no new texture), sharing the glyph
// page's draw calls, made again after that page is emptied, nine slices that shrink, the
// coverage textures, and the icons' arms and sizes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "draw/icons.h"
#include "draw/renderer.h"
#include "draw/shapes.h"

namespace {

struct Headless {
    Renderer* r = renderer_create_headless();
    ~Headless() { renderer_destroy(r); }
};

// The x of each vertex of quad q in the batch.
float quad_x(const Renderer* r, int q, int vertex) { return r->batch[q * QUAD_FLOATS + vertex * VERTEX_FLOATS]; }
float quad_alpha(const Renderer* r, int q) { return r->batch[q * QUAD_FLOATS + 7]; }

}  // namespace

TEST(ShapeCache, FadingColoursMakeNoNewShapes) {
    Headless h;
    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    for (int a = 1; a < 256; a += 5) {
        fill_round_rect(h.r, 10, 10, 200, 100, 12, (uint32_t)a << 24 | 0xffffffu);
        draw_shadow(h.r, 10, 10, 200, 100, 12, 30, (uint32_t)a << 24);
        fill_gradient_v(h.r, 0, 0, 100, 100, (uint32_t)a << 24 | 0x102030u, 0);
        fill_rect(h.r, 0, 0, 4, 4, 0xff000000u | (uint32_t)a);
    }
    EXPECT_EQ(shape_count(h.r), 2);  // the rounded panel and the shadow: plain colours need no texture
    fill_round_rect(h.r, 10, 10, 200, 100, 12.5f, 0xffffffffu);
    EXPECT_EQ(shape_count(h.r), 3);
    end_frame(h.r);
}

TEST(ShapeCache, ColourRidesOnTheVertices) {
    Headless h;
    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    set_opacity(h.r, 0.5f);
    fill_rect(h.r, 0, 0, 10, 10, 0x80ff0000u);  // blue at half alpha
    const float* v = h.r->batch;
    EXPECT_NEAR(v[4], 0.0f, 1e-6);
    EXPECT_NEAR(v[6], 0.502f * 0.5f, 1e-3);  // premultiplied, with the opacity
    EXPECT_NEAR(v[7], 0.502f * 0.5f, 1e-3);
    set_opacity(h.r, 1);
    fill_gradient_v(h.r, 0, 0, 10, 10, 0xff0000ffu, 0x000000ffu);
    EXPECT_NEAR(quad_alpha(h.r, 1), 1.0f, 1e-6);  // the first vertex is at the top
    EXPECT_NEAR(h.r->batch[QUAD_FLOATS + 2 * VERTEX_FLOATS + 7], 0.0f, 1e-6);  // the third, at the bottom
    end_frame(h.r);
}

TEST(ShapeCache, ShapesShareTheGlyphPageAndSurviveItsClearing) {
    Headless h;
    int glyphs = atlas_glyph_page(h.r);
    AtlasRegion picture;
    ASSERT_TRUE(atlas_alloc(h.r, 64, 64, nullptr, &picture));
    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    for (int i = 0; i < 10; i++) {
        stroke_round_rect(h.r, 0, 0, 100, 100, 20, 3, 0xffffffffu);
        draw_quad(h.r, glyphs, 0, 0, 4, 4, 0, 0, 4, 4);  // a glyph
        draw_icon(h.r, ICON_XBOX_A, 0, 0, 36);
    }
    end_frame(h.r);
    EXPECT_EQ(frame_stats(h.r).draw_calls, 1);
    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    draw_region(h.r, &picture, 0, 0, 64, 64);
    fill_round_rect(h.r, 0, 0, 40, 40, 8, 0xffffffffu);
    end_frame(h.r);
    EXPECT_EQ(frame_stats(h.r).draw_calls, 2);

    atlas_clear_page(h.r, glyphs);
    int before = shape_count(h.r);
    EXPECT_GE(before, 2);
    fill_round_rect(h.r, 0, 0, 40, 40, 8, 0xffffffffu);
    EXPECT_EQ(shape_count(h.r), 1);  // made again: its old region was emptied
    EXPECT_NE(icon_region(h.r, ICON_XBOX_A), nullptr);
    end_frame(h.r);
}

// Plain colours, gradients and glows (a grid of plain colours) follow each other in one draw call;
// a textured quad between them splits it; an outline's empty middle is not drawn at all.
TEST(ShapeCache, FlatQuadsShareADrawCallAndOutlinesSkipTheirMiddle) {
    Headless h;
    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    fill_rect(h.r, 0, 0, 10, 10, 0xff0000ffu);
    fill_gradient_v(h.r, 0, 0, 100, 100, 0xff0000ffu, 0);
    draw_glow(h.r, 0, 0, 500, 300, 0x40ffffffu);
    end_frame(h.r);
    EXPECT_EQ(frame_stats(h.r).draw_calls, 1);
    EXPECT_EQ(shape_count(h.r), 0);
    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    fill_rect(h.r, 0, 0, 10, 10, 0xff0000ffu);
    stroke_round_rect(h.r, 0, 0, 300, 300, 20, 3, 0xffffffffu);
    ASSERT_EQ(h.r->batch_quads, 1 + 8);
    draw_glow(h.r, 0, 0, 500, 300, 0x40ffffffu);
    end_frame(h.r);
    EXPECT_EQ(frame_stats(h.r).draw_calls, 3);
}

TEST(ShapeCache, NineSlicesShrinkTheirCornersToHalfTheSide) {
    Headless h;
    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    fill_round_rect(h.r, 100, 100, 20, 200, 24, 0xffffffffu);  // narrower than twice its radius
    ASSERT_EQ(h.r->batch_quads, 6);  // no middle column
    EXPECT_FLOAT_EQ(quad_x(h.r, 0, 0), 100);
    EXPECT_FLOAT_EQ(quad_x(h.r, 0, 1), 110);  // corner 10, not 24
    EXPECT_FLOAT_EQ(quad_x(h.r, 1, 1), 120);
    h.r->batch_quads = 0;
    h.r->run_count = 0;
    draw_shadow(h.r, 100, 100, 200, 200, 10, 20, 0xff000000u);  // pad 30 on every side
    EXPECT_FLOAT_EQ(quad_x(h.r, 0, 0), 70);
    EXPECT_FLOAT_EQ(quad_x(h.r, 2, 1), 330);
    end_frame(h.r);
}

TEST(ShapeTextures, SizesAndCoverage) {
    struct Case {
        ShapeKey key;
        int n, corner, pad;
    } cases[] = {
        {{SHAPE_FLAT, 0, 0, 0}, 3, 0, 0},
        {{SHAPE_ROUND, 125, 0, 0}, 28, 13, 0},
        {{SHAPE_OUTLINE, 240, 40, 0}, 52, 25, 0},
        {{SHAPE_SHADOW, 180, 300, 0}, 218, 108, 45},
        {{SHAPE_GLOW, 0, 0, 0}, 64, 0, 0},
        {{SHAPE_FADING, 100, 0, 0}, 24, 11, 0},
    };
    for (const Case& c : cases) {
        int w, h, corner, pad;
        uint8_t* px = rasterise_shape(c.key, &w, &h, &corner, &pad);
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(w, c.n) << c.key.kind;
        EXPECT_EQ(h, c.n) << c.key.kind;
        EXPECT_EQ(corner, c.corner) << c.key.kind;
        EXPECT_EQ(pad, c.pad) << c.key.kind;
        const uint8_t* centre = px + ((size_t)(h / 2) * w + w / 2) * 4;
        const uint8_t* corner_px = px;
        if (c.key.kind == SHAPE_FLAT || c.key.kind == SHAPE_ROUND) EXPECT_EQ(centre[3], 255) << c.key.kind;
        if (c.key.kind == SHAPE_OUTLINE || c.key.kind == SHAPE_FADING) EXPECT_EQ(centre[3], 0) << c.key.kind;
        if (c.key.kind != SHAPE_FLAT) EXPECT_EQ(corner_px[3], 0) << c.key.kind;
        EXPECT_EQ(centre[0], centre[3]);  // white, premultiplied
        free(px);
    }
}

TEST(Icons, DpadArmsAndSizes) {
    const int n = 72;
    uint8_t* up_down = paint_icon(ICON_DPAD_UP_DOWN, n);
    uint8_t* left_right = paint_icon(ICON_DPAD_LEFT_RIGHT, n);
    ASSERT_NE(up_down, nullptr);
    ASSERT_NE(left_right, nullptr);
    auto alpha = [&](const uint8_t* px, int x, int y) { return px[((size_t)y * n + x) * 4 + 3]; };
    EXPECT_EQ(alpha(up_down, 36, 10), 255);  // the up arm
    EXPECT_EQ(alpha(up_down, 10, 36), 97);   // the left arm, at 0.38
    EXPECT_EQ(alpha(up_down, 36, 36), 97);   // the centre stays dim
    EXPECT_EQ(alpha(left_right, 10, 36), 255);
    EXPECT_EQ(alpha(left_right, 36, 62), 97);
    EXPECT_EQ(alpha(up_down, 2, 2), 0);
    free(up_down);
    free(left_right);

    uint8_t* heart = paint_icon(ICON_FAVOURITE, n);
    EXPECT_EQ(heart[((size_t)40 * n + 36) * 4 + 0], 255);
    EXPECT_EQ(heart[((size_t)40 * n + 36) * 4 + 3], 255);
    EXPECT_EQ(heart[((size_t)10 * n + 36) * 4 + 3], 0);  // the notch between the lobes
    free(heart);

    Headless h;
    icons_set_scale(h.r, 1.5f);
    int small, large;
    icon_sizes(h.r, &small, &large);
    EXPECT_EQ(small, 60);
    EXPECT_EQ(large, 90);
    EXPECT_EQ(icon_region(h.r, ICON_SEARCH)->width, 90);
    EXPECT_EQ(icon_region(h.r, ICON_XBOX_B)->width, 60);
    AtlasRegion regions[ICON_TOTAL];
    EXPECT_TRUE(make_icons(h.r, 4, 900, regions));
    EXPECT_EQ(regions[0].width, 16);
    EXPECT_EQ(regions[ICON_QUIT].width, 256);
}
