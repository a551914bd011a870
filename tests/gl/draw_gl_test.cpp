// The renderer on a real WGL context (a window of the tests' own on the virtual screen): pixels
// read back after drawing quads and text, the letterbox, draw-call counts and atlas limits.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "../draw/test_font.h"
#include "draw/font.h"
#include "draw/renderer.h"
#include "draw/shapes.h"

namespace {

struct Rgb {
    int r, g, b;
};

// One window and context for the whole program: llvmpipe contexts are slow to make.
struct GlWorld {
    Window window = {};
    Renderer* r = nullptr;
    int width = 0, height = 0;
};

GlWorld* g_world = nullptr;
GlWorld* g_letterboxed = nullptr;

GlWorld* open_world(int width, int height) {
    GlWorld* w = new GlWorld();
    w->window = gl_test_window(width, height);
    if (w->window.handle) w->r = renderer_create_gl(w->window);
    w->width = width;
    w->height = height;
    return w;
}

struct GlTest : ::testing::Test {
    static void SetUpTestSuite() {
        if (!g_world) g_world = open_world(1920, 1080);
    }
    void SetUp() override {
        // No context is a failure, not a skip: these tests only mean something where one exists.
        ASSERT_NE(g_world->r, nullptr) << "no OpenGL 2.1 context here (is DISPLAY set?)";
        r = g_world->r;
        set_display_scale(1.0f);
    }
    Renderer* r = nullptr;

    void begin() {
        begin_frame(r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
        set_viewport(r, letterbox(g_world->width, g_world->height));
    }
    // The pixel at canvas (x, y) of a 1,920 x 1,080 window (read-back rows go bottom-up).
    Rgb pixel(int x, int y) {
        uint8_t p[4];
        renderer_read_pixels(r, x, g_world->height - 1 - y, 1, 1, p);
        return Rgb{p[0], p[1], p[2]};
    }
};

void expect_rgb(Rgb got, Rgb want, int tolerance, const char* where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

const Rgb BACKGROUND = {5, 7, 13};

AtlasRegion solid_region(Renderer* r, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = red;
        pixels[i + 1] = green;
        pixels[i + 2] = blue;
        pixels[i + 3] = alpha;
    }
    AtlasRegion region = {};
    EXPECT_TRUE(atlas_alloc(r, 16, 16, pixels.data(), &region));
    return region;
}

// The middle of a region, away from its empty border, so linear filtering gives the colour itself.
void draw_solid(Renderer* r, const AtlasRegion& region, float x, float y, float w, float h) {
    draw_quad(r, region.page, region.x + 4.0f, region.y + 4.0f, region.x + 12.0f, region.y + 12.0f, x, y, w, h);
}

}  // namespace

TEST_F(GlTest, AQuadLandsWhereAndHowItWasAskedWithItsOpacity) {
    AtlasRegion red = solid_region(r, 200, 100, 50, 255);
    begin();
    draw_solid(r, red, 400, 300, 400, 200);
    set_opacity(r, 0.5f);
    draw_solid(r, red, 1000, 300, 400, 200);
    end_frame(r);
    expect_rgb(pixel(600, 400), Rgb{200, 100, 50}, 1, "opaque middle");
    expect_rgb(pixel(401, 301), Rgb{200, 100, 50}, 1, "opaque top-left corner");
    expect_rgb(pixel(398, 400), BACKGROUND, 1, "left of it");
    expect_rgb(pixel(600, 502), BACKGROUND, 1, "below it");
    // Premultiplied at half opacity: src * 0.5 + background * (1 - 0.5).
    expect_rgb(pixel(1200, 400), Rgb{102, 53, 31}, 2, "half opacity");
    EXPECT_EQ(frame_stats(r).draw_calls, 1);
}

// Plain colours, gradients and glows are drawn without a texture, and the middles of outlines and
// large panels are left out or drawn flat: the pixels must be those the shapes' textures give.
TEST_F(GlTest, FlatShapesAndGlowsGiveTheirTexturesPixels) {
    int w = 0, h = 0, corner = 0, pad = 0;
    uint8_t* glow = rasterise_shape({SHAPE_GLOW, 0, 0, 0}, &w, &h, &corner, &pad);
    ASSERT_NE(glow, nullptr);
    AtlasRegion textured = {};
    ASSERT_TRUE(atlas_alloc(r, w, h, glow, &textured));
    free(glow);
    const uint32_t colour = 0xd7f0c94cu;
    begin();
    draw_glow(r, 100, 100, 800, 500, colour);
    draw_quad_tinted(r, textured.page, (float)textured.x, (float)textured.y, (float)(textured.x + w),
                     (float)(textured.y + h), 1000, 100, 800, 500, colour);
    fill_gradient_v(r, 100, 700, 400, 300, 0xff2040f0u, 0x002040f0u);
    stroke_round_rect(r, 600, 700, 400, 300, 24, 4, 0xffffffffu);
    fill_round_rect(r, 1100, 700, 400, 300, 24, 0xff4080c0u);
    end_frame(r);
    int worst = 0, worst_exact = 0;
    const int want[3] = {0x4c, 0xc9, 0xf0}, back[3] = {BACKGROUND.r, BACKGROUND.g, BACKGROUND.b};
    for (int y = 100; y < 600; y += 7)
        for (int x = 100; x < 900; x += 11) {
            Rgb a = pixel(x, y), b = pixel(x + 900, y);
            int d = abs(a.r - b.r) + abs(a.g - b.g) + abs(a.b - b.b);
            if (d > worst) worst = d;
            // The fade worked out at the pixel's centre, blended over the clear colour.
            float f = radial_fade(((float)x + 0.5f - 100) / 400 - 1, ((float)y + 0.5f - 100) / 250 - 1);
            float alpha = 0xd7 / 255.0f * f;
            const int got[3] = {a.r, a.g, a.b};
            for (int k = 0; k < 3; k++) {
                int e = (int)lroundf(want[k] * alpha + back[k] * (1 - alpha));
                if (abs(got[k] - e) > worst_exact) worst_exact = abs(got[k] - e);
            }
        }
    // The textured glow is itself 64 x 64 texels of 8 bits, stretched: a few 255ths either way.
    EXPECT_LE(worst, 4) << "the flat glow strays from the textured one";
    EXPECT_LE(worst_exact, 2) << "the glow strays from its fade";
    expect_rgb(pixel(500, 350), Rgb{0x4c * 0xd7 / 255 + 1, 0xc9 * 0xd7 / 255 + 1, 0xf0 * 0xd7 / 255 + 1}, 3,
               "the glow's centre");
    expect_rgb(pixel(300, 701), Rgb{0xf0, 0x40, 0x20}, 2, "the gradient's top");
    expect_rgb(pixel(300, 850), Rgb{(0xf0 + 5) / 2, (0x40 + 7) / 2, (0x20 + 13) / 2}, 3, "the gradient's middle");
    expect_rgb(pixel(800, 850), BACKGROUND, 1, "inside the outline");
    expect_rgb(pixel(800, 702), Rgb{255, 255, 255}, 1, "the outline's top edge");
    expect_rgb(pixel(1300, 850), Rgb{0xc0, 0x80, 0x40}, 1, "the panel's middle");
    expect_rgb(pixel(1100, 700), BACKGROUND, 2, "the panel's rounded corner");
}

// Uploads wait for the end of the frame: what is written into the atlas after the first quad of
// a frame, and drawn after it, must still be there when the frame is shown.
TEST_F(GlTest, ARegionWrittenMidFrameIsDrawnWithItsPixels) {
    AtlasRegion first = solid_region(r, 0, 0, 250, 255);
    begin();
    draw_solid(r, first, 100, 700, 100, 100);
    AtlasRegion later = solid_region(r, 250, 250, 0, 255);  // same page, dirty after the first draw
    draw_solid(r, later, 300, 700, 100, 100);
    std::vector<uint8_t> grey(16 * 16 * 4, 128);
    for (size_t i = 3; i < grey.size(); i += 4) grey[i] = 255;
    atlas_write(r, &first, grey.data());  // rewritten after it was drawn: the frame shows the new pixels
    draw_solid(r, first, 500, 700, 100, 100);
    end_frame(r);
    expect_rgb(pixel(350, 750), Rgb{250, 250, 0}, 1, "written mid-frame");
    expect_rgb(pixel(550, 750), Rgb{128, 128, 128}, 1, "rewritten mid-frame");
}

// A page's texture holds only the rows used so far; when the page grows past them the texture
// is made taller and what was drawn before must still come out the same.
TEST_F(GlTest, APageThatGrowsPastItsTextureKeepsEveryRegion) {
    AtlasRegion first = solid_region(r, 0, 200, 200, 255);
    begin();
    draw_solid(r, first, 100, 100, 60, 60);
    end_frame(r);
    std::vector<uint8_t> tall(40 * 1500 * 4, 0);
    for (size_t i = 0; i < tall.size(); i += 4) {
        tall[i] = 220;
        tall[i + 3] = 255;
    }
    AtlasRegion big;
    ASSERT_TRUE(atlas_alloc(r, 40, 1500, tall.data(), &big));
    begin();
    draw_solid(r, first, 100, 100, 60, 60);
    draw_quad(r, big.page, big.x + 4.0f, big.y + 1400.0f, big.x + 12.0f, big.y + 1408.0f, 300, 100, 60, 60);
    end_frame(r);
    expect_rgb(pixel(130, 130), Rgb{0, 200, 200}, 1, "the region from before the growth");
    expect_rgb(pixel(330, 130), Rgb{220, 0, 0}, 1, "a row far down the grown page");
}

TEST_F(GlTest, TheTransformMovesAndScalesWhatIsDrawn) {
    AtlasRegion green = solid_region(r, 0, 220, 0, 255);
    begin();
    Transform zoom = {2.0f, 100, 100, 50, 0};  // (p - 100) * 2 + 100 + (50, 0)
    set_transform(r, zoom);
    draw_solid(r, green, 100, 100, 50, 50);  // lands at (150, 100), 100 x 100
    end_frame(r);
    expect_rgb(pixel(152, 102), Rgb{0, 220, 0}, 1, "moved corner");
    expect_rgb(pixel(247, 197), Rgb{0, 220, 0}, 1, "scaled far corner");
    expect_rgb(pixel(147, 150), BACKGROUND, 1, "left of it");
    expect_rgb(pixel(253, 150), BACKGROUND, 1, "right of it");
}

TEST_F(GlTest, DrawCallCountsOfLongRunsAndAlternatingPages) {
    AtlasRegion a = solid_region(r, 255, 255, 255, 255);
    AtlasRegion b;
    ASSERT_TRUE(atlas_alloc(r, 2046, 2046, nullptr, &b));  // a page of its own
    ASSERT_NE(a.page, b.page);
    begin();
    for (int i = 0; i < BATCH_MAX_QUADS + 1; i++) draw_solid(r, a, (float)(i % 1900), 20, 1, 1);
    end_frame(r);
    EXPECT_EQ(frame_stats(r).draw_calls, 2);
    EXPECT_EQ(frame_stats(r).quads, BATCH_MAX_QUADS + 1);
    begin();
    for (int i = 0; i < 20; i++) draw_region(r, i % 2 ? &b : &a, 0, 0, 4, 4);
    end_frame(r);
    EXPECT_EQ(frame_stats(r).draw_calls, 20);
}

TEST_F(GlTest, AtlasTakes2046ButNot2047) {
    AtlasRegion region;
    EXPECT_FALSE(atlas_alloc(r, 2047, 10, nullptr, &region));
    int pages_before = 0;
    atlas_stats(r, &pages_before, nullptr);
    if (pages_before < ATLAS_MAX_PAGES) {
        ASSERT_TRUE(atlas_alloc(r, 2046, 10, nullptr, &region));
        EXPECT_EQ(region.x, 1);
    }
}

TEST_F(GlTest, TextIsDrawnWhereMeasureSaysAndTheEllipsisFits) {
    Font* font = font_load(r, SOFA_TEST_FONT);
    ASSERT_NE(font, nullptr) << "no test font at " SOFA_TEST_FONT " (apt-get install fonts-dejavu-core)";
    const char* title = "A rather long game title that cannot possibly fit";
    char cut[FIT_TEXT_BUFFER];
    fit_text(font, 40, title, 500, cut, sizeof cut);

    struct Line {
        const char* text;
        float x, y, size;
    } lines[] = {{"Sofabay", 100, 100, 60}, {cut, 300, 400, 40}};
    begin();
    for (const Line& l : lines) draw_text(font, l.size, l.x, l.y, 0xffffffffu, l.text);
    end_frame(r);

    std::vector<uint8_t> frame((size_t)1920 * 1080 * 4);
    ASSERT_TRUE(renderer_read_pixels(r, 0, 0, 1920, 1080, frame.data()));
    for (const Line& l : lines) {
        int x0 = 99999, x1 = -1, y0 = 99999, y1 = -1;
        for (int y = (int)l.y - 30; y < (int)(l.y + l.size) + 30; y++)
            for (int x = 0; x < 1920; x++) {
                const uint8_t* p = &frame[((size_t)(1079 - y) * 1920 + x) * 4];
                if (p[0] < 128) continue;  // the background is dark; text is white
                if (x < x0) x0 = x;
                if (x > x1) x1 = x;
                if (y < y0) y0 = y;
                if (y > y1) y1 = y;
            }
        float width = measure_text(font, l.size, l.text);
        ASSERT_GE(x1, 0) << l.text << ": nothing drawn";
        EXPECT_NEAR(x0, l.x, l.size * 0.15f) << l.text;
        EXPECT_NEAR(x1, l.x + width, l.size * 0.15f) << l.text;
        EXPECT_LE(x1, l.x + width + 1) << l.text;
        EXPECT_GE(y0, l.y - 1) << l.text;
        EXPECT_LE(y1, l.y + l.size + 1) << l.text;
    }
    EXPECT_LE(measure_text(font, 40, cut), 500.0f);
    font_free(font);
}

TEST(GlLetterbox, AThousandSquareWindowShowsTheCanvasIn1000By562AtY219) {
    if (!g_letterboxed) g_letterboxed = open_world(1000, 1000);
    ASSERT_NE(g_letterboxed->r, nullptr) << "no OpenGL 2.1 context here (is DISPLAY set?)";
    Renderer* r = g_letterboxed->r;
    Viewport v = letterbox(1000, 1000);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 219);
    EXPECT_EQ(v.width, 1000);
    EXPECT_EQ(v.height, 562);
    AtlasRegion white = solid_region(r, 255, 255, 255, 255);
    begin_frame(r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    set_viewport(r, v);
    draw_solid(r, white, 0, 0, CANVAS_WIDTH, CANVAS_HEIGHT);
    end_frame(r);
    // Read-back rows count from the bottom: the canvas covers rows 219 to 780.
    uint8_t column[1000 * 4];
    ASSERT_TRUE(renderer_read_pixels(r, 500, 0, 1, 1000, column));
    auto lit = [&](int row) { return column[row * 4] == 255; };
    EXPECT_FALSE(lit(218));
    EXPECT_TRUE(lit(219));
    EXPECT_TRUE(lit(780));
    EXPECT_FALSE(lit(781));
    EXPECT_EQ(column[100 * 4], 5);  // the bars keep the clear colour
}

// The warm-up draws once with each program so that the driver compiles their code there, on a
// window whose pixel format comes from the driver's load on the screen: the first frame after it
// must still show a textured quad, a flat one and a glow (its round fade carried by a mesh: full
// in the middle, nothing in the corners), and nothing of the warm-up's draw.
// Last in the file: it leaves no context current.
TEST(GlBringUp, AFreshRenderersFirstFrameShowsBothKindsOfQuadAndNothingElse) {
    uint32_t error = 0;
    EXPECT_TRUE(gl_load_driver(&error)) << "error " << error;
    GlWorld* w = open_world(480, 270);
    ASSERT_NE(w->r, nullptr) << "no OpenGL 2.1 context here (is DISPLAY set?)";
    Renderer* r = w->r;
    renderer_warm_up(r);
    AtlasRegion red = solid_region(r, 200, 100, 50, 255);
    const uint32_t blue[4] = {0xffc08040u, 0xffc08040u, 0xffc08040u, 0xffc08040u};
    begin_frame(r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    set_viewport(r, letterbox(w->width, w->height));
    draw_solid(r, red, 100, 100, 800, 880);
    draw_flat_corners(r, 1020, 100, 800, 380, blue);
    draw_radial(r, 1020, 600, 800, 380, 0xffc08040u);
    end_frame(r);
    // A quarter of the canvas: read-back rows count from the bottom.
    uint8_t p[4];
    struct Probe {
        int x, y;
        Rgb want;
        const char* where;
    };
    const Probe probes[] = {
        {125, 135, Rgb{200, 100, 50}, "the textured quad"},
        {355, 200, Rgb{0x40, 0x80, 0xc0}, "the flat quad"},
        {355, 72, Rgb{0x40, 0x80, 0xc0}, "the glow's middle"},
        {257, 117, BACKGROUND, "the glow's corner"},
        {0, 0, BACKGROUND, "the corner pixel the warm-up drew into"},
        {240, 135, BACKGROUND, "between them"},
    };
    for (const Probe& probe : probes) {
        ASSERT_TRUE(renderer_read_pixels(r, probe.x, probe.y, 1, 1, p));
        expect_rgb(Rgb{p[0], p[1], p[2]}, probe.want, 2, probe.where);
    }
    renderer_release(w->window, r);
    renderer_destroy(r);
    gl_test_window_close(w->window);
    delete w;
}
