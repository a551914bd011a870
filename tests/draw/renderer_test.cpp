// The renderer's portable parts without OpenGL: letterbox, batching and draw calls, opacity,
// the transform, the skyline packer, dirty rectangles and atlas allocation.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "draw/renderer.h"

namespace {

// Each test builds its own instance, so atlas pages, batch counters and opacity start fresh and no
// test depends on another. The destructor frees the renderer even when an ASSERT returns from the
// test early.
struct Headless {
    Renderer* r = renderer_create_headless();
    ~Headless() { renderer_destroy(r); }
};

// Reserves a small region without pixels just to bring a page into being, and returns the page's
// index for draw_quad. It uses EXPECT because gtest's ASSERT macros can't be used in a function
// that returns a value.
int page_with_region(Renderer* r) {
    AtlasRegion region;
    EXPECT_TRUE(atlas_alloc(r, 8, 8, nullptr, &region));
    return region.page;
}

}  // namespace

// The tighter side of the window sets the size and the spare space is split in two. At 1000x1000
// the width limits: 1000 * 1080 / 1920 = 562.5, cut to 562, and (1000 - 562) / 2 leaves 219 above.
// At 2560x1080 the height limits, leaving (2560 - 1920) / 2 = 320 at the left.
TEST(Letterbox, FitsTheCanvasAndCentresIt) {
    struct Case {
        int w, h;
        Viewport want;
    } cases[] = {
        {1000, 1000, {0, 219, 1000, 562, 0}},
        {1920, 1080, {0, 0, 1920, 1080, 0}},
        {1600, 900, {0, 0, 1600, 900, 0}},
        {2560, 1080, {320, 0, 1920, 1080, 0}},
        {3840, 2160, {0, 0, 3840, 2160, 0}},
        {1280, 1024, {0, 152, 1280, 720, 0}},
    };
    for (const Case& c : cases) {
        Viewport v = letterbox(c.w, c.h);
        EXPECT_EQ(v.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(v.height, c.want.height) << c.w << "x" << c.h;
    }
    // The table's last field is a filler that the loop doesn't compare, so the scale is checked
    // here: 1000 / 1920 = 0.520833.
    EXPECT_NEAR(letterbox(1000, 1000).scale, 0.520833f, 1e-5f);
    EXPECT_EQ(letterbox(0, 0).scale, 1.0f);  // a minimised window still gives a usable scale
    EXPECT_EQ(letterbox(0, 0).width, 0);
}

TEST(Batch, CountsDrawCallsByPageOpacityAndCapacity) {
    Headless h;
    int a = page_with_region(h.r);
    AtlasRegion big;
    // With a one-pixel border on each side this takes 2048x2048, a whole page. The small region
    // already sits on the first page, so it can't go there.
    ASSERT_TRUE(atlas_alloc(h.r, 2046, 2046, nullptr, &big));  // forces a second page
    int b = big.page;
    ASSERT_NE(a, b);

    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    draw_quad(h.r, a, 0, 0, 8, 8, 10, 10, 0, 20);  // zero width
    draw_quad(h.r, a, 0, 0, 8, 8, 10, 10, 20, -1);  // negative height
    // Set after the two badly sized quads, so those are refused for their size alone and only the
    // next one for its opacity. The following begin_frame puts the opacity back to 1.
    set_opacity(h.r, 0.0f);
    draw_quad(h.r, a, 0, 0, 8, 8, 10, 10, 20, 20);  // invisible
    end_frame(h.r);
    EXPECT_EQ(frame_stats(h.r).quads, 0);
    EXPECT_EQ(frame_stats(h.r).draw_calls, 0);

    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    for (int i = 0; i < BATCH_MAX_QUADS + 1; i++) draw_quad(h.r, a, 0, 0, 8, 8, 1, 1, 2, 2);
    end_frame(h.r);
    EXPECT_EQ(frame_stats(h.r).quads, BATCH_MAX_QUADS + 1);
    EXPECT_EQ(frame_stats(h.r).draw_calls, 2);  // the 8,193rd quad starts a second call

    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    // Quads have to be drawn in the order given, so a change of page ends the run: a, b, a, b and
    // so on makes ten runs of one quad, even though only two pages are used.
    for (int i = 0; i < 10; i++) draw_quad(h.r, i % 2 ? b : a, 0, 0, 8, 8, 1, 1, 2, 2);
    end_frame(h.r);
    EXPECT_EQ(frame_stats(h.r).draw_calls, 10);

    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    draw_quad(h.r, a, 0, 0, 8, 8, 1, 1, 2, 2);
    draw_quad(h.r, a, 0, 0, 8, 8, 1, 1, 2, 2);
    // The four quads have effective opacities of 1, 1, 0.5 and 0.25. Were opacity a state of the
    // draw call, this would take three calls.
    set_opacity(h.r, 0.5f);
    draw_quad(h.r, a, 0, 0, 8, 8, 1, 1, 2, 2);
    set_screen_opacity(h.r, 0.5f);
    draw_quad(h.r, a, 0, 0, 8, 8, 1, 1, 2, 2);
    end_frame(h.r);
    EXPECT_EQ(frame_stats(h.r).draw_calls, 1);  // opacity rides on the vertices: one page, one call
    EXPECT_EQ(frame_stats(h.r).quads, 4);
}

TEST(Atlas, ANewPageSendsOnlyWhatWasGivenOut) {
    Headless h;
    static uint8_t image[300 * 50 * 4];
    AtlasRegion region, empty;
    ASSERT_TRUE(atlas_alloc(h.r, 300, 50, image, &region));
    ASSERT_TRUE(atlas_alloc(h.r, 256, 384, nullptr, &empty));  // a slot waiting for its picture: not sent
    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    // Drawing from the page is what brings its texture up to date in this frame; the byte count
    // below is read after it.
    draw_region(h.r, &region, 0, 0, 300, 50);
    end_frame(h.r);
    int64_t bytes = 0;
    atlas_upload_stats(h.r, &bytes, nullptr);
    EXPECT_EQ(bytes, (int64_t)302 * 52 * 4);  // the region and its border, not the 16 MiB page
    // The reserved slot reaches below the 52 rows of the written region, but nothing was written
    // there, so the texture stays at its smallest height.
    EXPECT_EQ(h.r->atlas.pages[region.page].texture_rows, 256);
}

// Each factor is clamped to 0..1 before the two are multiplied: 2.0 counts as 1, giving 1 * 0.25 =
// 0.25, and -1 counts as 0.
TEST(Opacity, ClampsAndMultipliesAndResetsEachFrame) {
    Headless h;
    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    set_opacity(h.r, 2.0f);
    set_screen_opacity(h.r, 0.25f);
    EXPECT_FLOAT_EQ(effective_opacity(h.r), 0.25f);
    set_opacity(h.r, -1.0f);
    EXPECT_FLOAT_EQ(effective_opacity(h.r), 0.0f);
    // Leaves a transform and a zero opacity behind on purpose, so that the checks after the next
    // begin_frame can tell a reset from values that never changed.
    set_transform(h.r, Transform{2.0f, 5, 5, 1, 1});
    end_frame(h.r);
    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    EXPECT_FLOAT_EQ(effective_opacity(h.r), 1.0f);
    EXPECT_FLOAT_EQ(get_transform(h.r).scale, 1.0f);
    EXPECT_FLOAT_EQ(get_transform(h.r).offset_x, 0.0f);
}

// push_zoom must equal zooming first and applying the old transform second. With no old transform,
// the zoom point (300, 700) lands on (312, 692), moved only by the shift, and (0, 0) lands on 300
// + 12 - 300 * 1.25 = -63 across and 700 - 8 - 700 * 1.25 = -183 down.
TEST(Transform, PushZoomDrawsAroundItsPointInsideTheOldTransform) {
    Headless h;
    const Transform starts[] = {transform_none(), Transform{1.035f, 960, 540, 0, 0},
                                Transform{0.5f, 100, 200, 30, -40}};
    for (const Transform& old : starts) {
        set_transform(h.r, old);
        const float f = 1.25f, px = 300, py = 700, sx = 12, sy = -8;
        push_zoom(h.r, f, px, py, sx, sy);
        Transform now = get_transform(h.r);
        EXPECT_FLOAT_EQ(now.scale, old.scale * f);
        const float points[][2] = {{0, 0}, {300, 700}, {1920, 1080}, {-50, 33}};
        for (const auto& p : points) {
            float nx, ny, ox, oy;
            transform_point(&now, p[0], p[1], &nx, &ny);
            // The expected point is worked out in two steps, zoom then old transform, while the
            // renderer holds both folded into one. The tolerance allows for the rounding that
            // differs between the two routes.
            transform_point(&old, px + sx + (p[0] - px) * f, py + sy + (p[1] - py) * f, &ox, &oy);
            EXPECT_NEAR(nx, ox, 1e-3f);
            EXPECT_NEAR(ny, oy, 1e-3f);
        }
        // Callers undo a zoom by keeping the transform and setting it back, so a copy taken with
        // get_transform must restore the whole state.
        Transform saved = get_transform(h.r);
        set_transform(h.r, old);
        set_transform(h.r, saved);
        EXPECT_FLOAT_EQ(get_transform(h.r).offset_y, now.offset_y);
    }
}

// Works on a bare page with no renderer. After the reset the skyline is a single node at height 0
// across the full 2048, and each placement raises the part it covers. The steps build on each
// other, so their order and sizes can't be changed singly.
TEST(Skyline, PlacesBottomLeftAndPrefersTheNarrowerNodeOnATie) {
    AtlasPage page = {};
    skyline_reset(&page);
    int x, y;
    ASSERT_TRUE(skyline_place(&page, 100, 50, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(skyline_place(&page, 100, 30, &x, &y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0);
    // Nodes now: (0,50,100) (100,30,100) (200,0,1848). The lowest spot wins.
    ASSERT_TRUE(skyline_place(&page, 100, 10, &x, &y));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 0);
    // Fill the rest of the bottom row; then the 30-high node is the lowest.
    ASSERT_TRUE(skyline_place(&page, 1748, 60, &x, &y));
    EXPECT_EQ(x, 300);
    // The heights are now 50, 30, 10 and 60 from left to right, with the last node running from
    // 300 to 2048. The rectangle is as wide as each of the first three nodes, so only the height
    // decides.
    ASSERT_TRUE(skyline_place(&page, 100, 5, &x, &y));
    EXPECT_EQ(x, 200);  // y 10 beats y 30
    EXPECT_EQ(y, 10);
    // A rectangle wider than the page, or one that can't fit below the top, is refused.
    EXPECT_FALSE(skyline_place(&page, 2049, 1, &x, &y));
    // A full-width rectangle rests on the highest node, at 60, and would end at row 2,108.
    EXPECT_FALSE(skyline_place(&page, 2048, 2048, &x, &y));
}

TEST(Skyline, RandomRectanglesNeverOverlapAndStayOnThePage) {
    AtlasPage page = {};
    skyline_reset(&page);
    struct Placed {
        int x, y, w, h;
    };
    static Placed placed[4000];
    int count = 0;
    // A fixed seed repeats the same sequence on a given C library, so a failure can be reproduced.
    srand(7);
    int64_t area = 0;
    for (int i = 0; i < 4000; i++) {
        int w = 4 + rand() % 120, h = 4 + rand() % 120, x, y;
        // A refusal is expected here, not a failure. Sides run from 4 to 123, so 4,000 rectangles
        // average about four times the page's area in total; a smaller one may still fit after a
        // larger one was refused.
        if (!skyline_place(&page, w, h, &x, &y)) continue;
        ASSERT_GE(x, 0);
        ASSERT_GE(y, 0);
        ASSERT_LE(x + w, ATLAS_PAGE_SIZE);
        ASSERT_LE(y + h, ATLAS_PAGE_SIZE);
        placed[count++] = Placed{x, y, w, h};
        area += (int64_t)w * h;
    }
    for (int i = 0; i < count; i++)
        for (int j = i + 1; j < count; j++) {
            const Placed &a = placed[i], &b = placed[j];
            // Two rectangles are apart if they are separated along at least one axis. The far
            // edges are exclusive, so <= lets neighbours touch.
            bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            ASSERT_TRUE(apart) << i << " and " << j;
        }
    // The page's own count must be the sum of the areas placed: refused rectangles add nothing,
    // and neither do gaps buried under the skyline.
    EXPECT_EQ(page.used, area);
    EXPECT_GT(area, (int64_t)ATLAS_PAGE_SIZE * ATLAS_PAGE_SIZE * 7 / 10);  // the packer packs
}

// The waste of a merge is the area of the joint box less the two areas. For the first pair that is
// 22 * 10 - 100 - 100 = 20; for the rectangle lying inside, 220 - 220 - 9 = -9.
TEST(DirtyRects, MergeWhenCheapAppendWhenNotAndNeverExceed24) {
    AtlasPage page = {};
    dirty_mark(&page, DirtyRect{0, 0, 10, 10});
    dirty_mark(&page, DirtyRect{12, 0, 22, 10});  // waste 20: merged
    ASSERT_EQ(page.dirty_count, 1);
    EXPECT_EQ(page.dirty[0].x1, 22);
    dirty_mark(&page, DirtyRect{1000, 1000, 1010, 1010});  // far: appended
    EXPECT_EQ(page.dirty_count, 2);
    dirty_mark(&page, DirtyRect{2, 2, 5, 5});  // inside the first: negative waste, merged
    EXPECT_EQ(page.dirty_count, 2);
    // Small rectangles 68 apart on a diagonal: each merge would waste more than 4,096 pixels.
    for (int i = 0; i < 30; i++) dirty_mark(&page, DirtyRect{i * 68, i * 68, i * 68 + 2, i * 68 + 2});
    // The marks need more entries than the list holds. Once it is full, a new mark has to join an
    // existing rectangle whatever the waste, since dropping it would leave stale pixels in the
    // texture.
    EXPECT_EQ(page.dirty_count, ATLAS_DIRTY_RECTS);
    // Whatever was merged, every marked pixel is still covered.
    for (int i = 0; i < 30; i++) {
        bool covered = false;
        for (int k = 0; k < page.dirty_count; k++) {
            const DirtyRect& d = page.dirty[k];
            // Merging only ever grows a box, so each mark must still lie wholly within a single
            // entry, not merely be pieced together from several.
            covered = covered || (d.x0 <= i * 68 && d.y0 <= i * 68 && d.x1 >= i * 68 + 2 && d.y1 >= i * 68 + 2);
        }
        EXPECT_TRUE(covered) << i;
    }
}

// The caller's size excludes the border, but the page has to hold both, so the largest side is
// 2048 - 2 = 2046. The region handed back is the inner part, hence its corner at (1, 1).
TEST(Atlas, AllocatesWithABorderUpToThePageSize) {
    Headless h;
    AtlasRegion region;
    EXPECT_FALSE(atlas_alloc(h.r, 2047, 10, nullptr, &region));  // 2,049 with its border
    EXPECT_FALSE(atlas_alloc(h.r, 10, 2047, nullptr, &region));
    EXPECT_FALSE(atlas_alloc(h.r, 0, 10, nullptr, &region));
    ASSERT_TRUE(atlas_alloc(h.r, 2046, 10, nullptr, &region));
    EXPECT_EQ(region.page, 0);
    EXPECT_EQ(region.x, 1);
    EXPECT_EQ(region.y, 1);
    int pages;
    int64_t used;
    atlas_stats(h.r, &pages, &used);
    // The refused requests came first and left no page behind. The used area includes the border:
    // (2046 + 2) * (10 + 2).
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(used, 2048 * 12);
}

TEST(Atlas, CopiesPixelsInsideAnEmptyBorderAndSkipsTheGlyphPage) {
    Headless h;
    // Asked for first, so the glyph page gets index 0. The ordinary allocation below then has to
    // open page 1 although page 0 is still empty.
    int glyph_page = atlas_glyph_page(h.r);
    ASSERT_EQ(glyph_page, 0);
    EXPECT_EQ(atlas_glyph_page(h.r), 0);  // made once
    uint8_t pixels[3 * 2 * 4];
    memset(pixels, 0xab, sizeof pixels);
    AtlasRegion region;
    ASSERT_TRUE(atlas_alloc(h.r, 3, 2, pixels, &region));
    EXPECT_EQ(region.page, 1);
    const uint8_t* page = atlas_page_pixels(h.r, 1);
    // Reads the first byte of a pixel; rows are a whole page wide, four bytes to the pixel. The
    // cast keeps the product in size_t.
    auto at = [&](int x, int y) { return page[((size_t)y * ATLAS_PAGE_SIZE + x) * 4]; };
    EXPECT_EQ(at(region.x, region.y), 0xab);
    EXPECT_EQ(at(region.x + 2, region.y + 1), 0xab);
    EXPECT_EQ(at(region.x - 1, region.y), 0);  // the border
    EXPECT_EQ(at(region.x + 3, region.y), 0);
    EXPECT_EQ(at(region.x, region.y + 2), 0);

    ASSERT_TRUE(atlas_alloc_on_page(h.r, glyph_page, 3, 2, pixels, &region));
    EXPECT_EQ(region.page, glyph_page);
    // Clearing has to do two things: zero the pixels, checked where 0xab was just written, and
    // give back the space. A 2046x2046 region would be refused if the small one still held its
    // place.
    atlas_clear_page(h.r, glyph_page);
    EXPECT_EQ(atlas_page_pixels(h.r, glyph_page)[((size_t)region.y * ATLAS_PAGE_SIZE + region.x) * 4], 0);
    ASSERT_TRUE(atlas_alloc_on_page(h.r, glyph_page, 2046, 2046, nullptr, &region));  // all room again
    EXPECT_FALSE(atlas_alloc_on_page(h.r, 4, 3, 2, nullptr, &region));  // no such page
}

// Each region fills a page with its border, so every pass opens the next one. Glyph pages count
// towards the same limit, so asking for one now yields -1 instead of an index.
TEST(Atlas, FullAfterFivePages) {
    Headless h;
    AtlasRegion region;
    for (int i = 0; i < ATLAS_MAX_PAGES; i++) {
        ASSERT_TRUE(atlas_alloc(h.r, 2046, 2046, nullptr, &region));
        EXPECT_EQ(region.page, i);
    }
    EXPECT_FALSE(atlas_alloc(h.r, 1, 1, nullptr, &region));
    EXPECT_EQ(atlas_glyph_page(h.r), -1);
}

// Picture slots reserved at once cost texture rows only as pictures are written into them.
TEST(Atlas, TextureGrowsWithTheRowsWrittenNotTheSlotsReserved) {
    Headless h;
    static uint8_t cover[256 * 384 * 4];
    memset(cover, 0x40, sizeof cover);
    AtlasRegion slots[30];
    for (AtlasRegion& s : slots) ASSERT_TRUE(atlas_alloc(h.r, 256, 384, nullptr, &s));
    int page = slots[0].page;
    const AtlasRegion* low = &slots[0];
    // Finds the lowest slot by its position, so the test doesn't rely on how the packer lays the
    // slots out, and skips slots that may have gone to another page.
    for (const AtlasRegion& s : slots)
        if (s.page == page && s.y > low->y) low = &s;
    struct Case {
        const AtlasRegion* written;
        int rows;
    } cases[] = {
        {nullptr, 256},                          // nothing written: the smallest texture
        {&slots[0], 512},                          // 386 rows: 448 rounded up to 64, but 256 more at least
        {low, (low->y + 384 + 1 + 63) / 64 * 64},  // the lowest slot (row 1,930): the rows down to it
    };
    // The cases share one renderer and build on each other: the texture grows from 256 to 512 rows
    // and then to 1,984, which is 1,930 rounded up to a multiple of 64. The first slot is drawn
    // each time, even after the lowest was written, because the rows belong to the page and not to
    // the region drawn.
    for (const Case& c : cases) {
        if (c.written) atlas_write(h.r, c.written, cover);
        begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
        draw_region(h.r, &slots[0], 0, 0, 256, 384);
        end_frame(h.r);
        EXPECT_EQ(h.r->atlas.pages[page].texture_rows, c.rows) << (c.written ? c.written->y : -1);
    }
}

// The upload total keeps counting across frames, so the first frame's share is read beforehand and
// subtracted.
TEST(Atlas, WritingRowsUploadsOnlyThoseRows) {
    Headless h;
    AtlasRegion region;
    ASSERT_TRUE(atlas_alloc(h.r, 300, 50, nullptr, &region));
    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    draw_region(h.r, &region, 0, 0, 300, 50);  // the page's texture is made whole here
    end_frame(h.r);
    int64_t before = 0, after = 0;
    atlas_upload_stats(h.r, &before, nullptr);

    static uint8_t image[300 * 50 * 4];
    memset(image, 0x7f, sizeof image);
    // Writes rows 10 to 12. With the two rows from the next call and the bottom border row that
    // makes six rows of 302 pixels, or 7,248 bytes.
    atlas_write_rows(h.r, &region, image, 10, 3);
    atlas_write_rows(h.r, &region, image, 48, 100);  // cut at the region's height: 2 rows
    begin_frame(h.r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
    draw_region(h.r, &region, 0, 0, 300, 50);
    end_frame(h.r);
    atlas_upload_stats(h.r, &after, nullptr);
    // The region was given out empty: its border columns go with every row, its bottom border
    // row with its last row.
    EXPECT_EQ(after - before, (int64_t)302 * (3 + 2 + 1) * 4);
    const uint8_t* page = atlas_page_pixels(h.r, region.page);
    EXPECT_EQ(page[((size_t)(region.y + 11) * ATLAS_PAGE_SIZE + region.x) * 4], 0x7f);
    // Row 13 is the first after the written span and must still be empty, although the source
    // image has 0x7f there too.
    EXPECT_EQ(page[((size_t)(region.y + 13) * ATLAS_PAGE_SIZE + region.x) * 4], 0);
    EXPECT_EQ(page[((size_t)(region.y + 49) * ATLAS_PAGE_SIZE + region.x) * 4], 0x7f);
}

// The major number decides first, so 3.0 passes although its minor number is below 1; the minor
// number matters only when the major is 2. Text after the number is ignored, and an empty or null
// string counts as too old.
TEST(Version, NeedsTwoPointOneOrLater) {
    EXPECT_TRUE(gl_version_at_least_21("2.1 Mesa 22.3.6"));
    EXPECT_TRUE(gl_version_at_least_21("4.5 (Compatibility Profile) Mesa 22.3.6"));
    EXPECT_TRUE(gl_version_at_least_21("3.0"));
    EXPECT_FALSE(gl_version_at_least_21("2.0 Mesa 22.3.6"));
    EXPECT_FALSE(gl_version_at_least_21("1.4"));
    EXPECT_FALSE(gl_version_at_least_21(""));
    EXPECT_FALSE(gl_version_at_least_21(nullptr));
}
