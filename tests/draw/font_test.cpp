// Text over real font metrics: measuring, kerning, the ellipsis cut, wrapping, broken UTF-8, the
// glyph cache and its fresh starts. Glyphs land in a renderer without OpenGL.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "draw/font.h"
#include "support/test_support.h"
#include "test_font.h"

namespace {

struct TextFixture : ::testing::Test {
    Renderer* r = nullptr;
    Font* font = nullptr;
    void SetUp() override {
        r = renderer_create_headless();
        font = font_load(r, SOFA_TEST_FONT);
        // A missing font fails: a skipped text test would pass without measuring anything.
        ASSERT_NE(font, nullptr) << "no test font at " SOFA_TEST_FONT " (apt-get install fonts-dejavu-core)";
        set_display_scale(1.0f);
    }
    void TearDown() override {
        font_free(font);
        renderer_destroy(r);
    }
    // Quads drawn by one call, in a frame of its own.
    template <typename F>
    int quads_of(F draw) {
        begin_frame(r, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
        draw();
        end_frame(r);
        return frame_stats(r).quads;
    }
};

}  // namespace

TEST(Font, MissingOrBrokenFilesGiveNoFontAndNoText) {
    EXPECT_EQ(font_load(nullptr, "/no/such/font.ttf"), nullptr);
    EXPECT_EQ(font_load(nullptr, __FILE__), nullptr);  // not a font
    EXPECT_EQ(measure_text(nullptr, 30, "Sofabay"), 0.0f);
    EXPECT_EQ(draw_text(nullptr, 30, 0, 0, 0xffffffff, "Sofabay"), 0.0f);
    char out[32] = "x";
    fit_text(nullptr, 30, "Sofabay", 100, out, sizeof out);
    EXPECT_STREQ(out, "Sofabay");  // measures 0, so it "fits"
}

TEST_F(TextFixture, MeasuresInProportionToSizeAndKerns) {
    EXPECT_EQ(measure_text(font, 30, ""), 0.0f);
    float a = measure_text(font, 30, "Sofabay");
    EXPECT_GT(a, 60.0f);
    EXPECT_NEAR(measure_text(font, 60, "Sofabay"), 2 * a, 0.01f);
    // DejaVu kerns A and V together.
    EXPECT_LT(measure_text(font, 60, "AV"), measure_text(font, 60, "A") + measure_text(font, 60, "V"));
    // Letter spacing goes between letters, not after the last one.
    float plain = draw_text(font, 30, 0, 0, 0xffffffff, "abc");
    EXPECT_NEAR(draw_text_spaced(font, 30, 3.0f, 0, 0, 0xffffffff, "abc"), plain + 6.0f, 0.01f);
    EXPECT_NEAR(plain, measure_text(font, 30, "abc"), 0.001f);
}

TEST_F(TextFixture, BrokenUtf8DrawsTheReplacementAndGoesOn) {
    // 0xC3 wants a continuation byte; '(' is not one, so it is U+FFFD and '(' is still drawn.
    EXPECT_NEAR(measure_text(font, 30, "a\xC3(b"), measure_text(font, 30, "a\xEF\xBF\xBD(b"), 0.001f);
    EXPECT_NEAR(measure_text(font, 30, "ab\xE2\x82"), measure_text(font, 30, "ab\xEF\xBF\xBD"), 0.001f);
    EXPECT_EQ(quads_of([&] { draw_text(font, 30, 0, 0, 0xffffffff, "a\xC3(b"); }), 4);
}

TEST_F(TextFixture, ACharacterTheFaceLacksDrawsNothing) {
    // DejaVu Sans has no CJK glyphs: U+4E2D would otherwise come out as the face's fallback box.
    EXPECT_EQ(quads_of([&] { draw_text(font, 30, 0, 0, 0xffffffff, "a\xE4\xB8\xADz"); }), 2);
    EXPECT_GT(measure_text(font, 30, "a\xE4\xB8\xADz"), measure_text(font, 30, "az"));
}

TEST_F(TextFixture, FitTextKeepsWhatFitsAndCutsTheRestWithDots) {
    char out[FIT_TEXT_BUFFER];
    fit_text(font, 30, "Short", 500, out, sizeof out);
    EXPECT_STREQ(out, "Short");

    const char* title = "The Elder Scrolls V: Skyrim Special Edition";
    const float width = 300;
    fit_text(font, 30, title, width, out, sizeof out);
    size_t n = strlen(out);
    ASSERT_GT(n, 3u);
    EXPECT_STREQ(out + n - 3, "...");
    EXPECT_NE(out[n - 4], ' ');
    EXPECT_EQ(strncmp(out, title, n - 3), 0);
    EXPECT_LE(measure_text(font, 30, out), width);
    // One more character would not have fitted.
    std::string longer = std::string(title, n - 3 + 1) + "...";
    EXPECT_GT(measure_text(font, 30, longer.c_str()), width);

    // Cuts land on character starts.
    fit_text(font, 30, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 60, out, sizeof out);
    n = strlen(out);
    EXPECT_EQ((n - 3) % 2, 0u);
    EXPECT_LE(measure_text(font, 30, out), 60.0f);

    fit_text(font, 30, "W", 1, out, sizeof out);  // under two bytes: an empty start
    EXPECT_STREQ(out, "...");
}

TEST_F(TextFixture, FitTextFindsTheLongestStartOfMultiByteText) {
    // Two- and three-byte characters: every probe that lands inside a character must still let
    // the search reach the next character start.
    const char* texts[] = {"\xC3\xA9t\xC3\xA9 \xC3\xA0 \xC3\x89vian \xC3\xA7\xC3\xA0 et l\xC3\xA0-bas",
                           "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
                           "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"};
    for (const char* text : texts) {
        size_t length = strlen(text);
        for (float width = 20; width < measure_text(font, 30, text); width += 3) {
            // The longest start on a character boundary, found by trying every one.
            size_t best = 0;
            for (size_t n = 1; n <= length; n++) {
                if (n < length && ((unsigned char)text[n] & 0xC0) == 0x80) continue;
                std::string probe = std::string(text, n) + "...";
                if (measure_text(font, 30, probe.c_str()) <= width) best = n;
            }
            while (best > 0 && text[best - 1] == ' ') best--;
            char out[FIT_TEXT_BUFFER];
            fit_text(font, 30, text, width, out, sizeof out);
            EXPECT_EQ(std::string(out), std::string(text, best) + "...") << "width " << width;
        }
    }
}

TEST_F(TextFixture, FitTextKeepsAllOfTheFirst299Bytes) {
    std::string text(400, 'i');
    char out[FIT_TEXT_BUFFER];
    fit_text(font, 10, text.c_str(), 100000, out, sizeof out);
    EXPECT_EQ(strlen(out), 299u);
}

TEST_F(TextFixture, WrapThreeWordsIntoTwoLinesWithDotsWhenOneIsShown) {
    const char* text = "aa bb cc";
    float room = measure_text(font, 30, "aa bb") + 1;
    EXPECT_EQ(wrap_text(font, 30, 40, text, 0, 0, room, 0, 5, 0xffffffff, false), 2);
    int lines = 0;
    int quads = quads_of([&] { lines = wrap_text(font, 30, 40, text, 0, 0, room, 0, 1, 0xffffffff, true); });
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(quads, 7);  // "aa bb..." without its space
    EXPECT_EQ(quads_of([&] { wrap_text(font, 30, 40, text, 0, 0, room, 1, 1, 0xffffffff, true); }), 2);
}

TEST_F(TextFixture, WrapBreaksALongWordWithoutLosingCharacters) {
    const char* word = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters
    ASSERT_EQ(strlen(word), 40u);
    int lines = 0;
    int quads = quads_of([&] { lines = wrap_text(font, 30, 40, word, 0, 0, 150, 0, 100, 0xffffffff, true); });
    EXPECT_GT(lines, 3);
    EXPECT_EQ(quads, 40);
}

TEST_F(TextFixture, WrapParagraphsAndEmptyLines) {
    float room = 1000;
    struct Case {
        const char* text;
        int lines;
    } cases[] = {
        {"", 0}, {"   ", 0}, {"one", 1}, {"one\ntwo", 2}, {"one\n\n   \ntwo", 2}, {"  spaced    out  ", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(wrap_text(font, 30, 40, c.text, 0, 0, room, 0, 9, 0xffffffff, false), c.lines)
        << "[" << c.text << "]";
    // Every laid-out line fits its width.
    const char* para = "Sofabay shows every game installed on the machine as covers on horizontal shelves, "
                       "whatever store or folder the game came from.";
    int n = wrap_text(font, 22, 31, para, 0, 0, 400, 0, 99, 0xffffffff, false);
    EXPECT_GE(n, 3);
    EXPECT_GT(measure_text(font, 22, para), 400.0f * (n - 1));
}

TEST_F(TextFixture, GlyphsAreCachedPerColourAndSize) {
    int pages;
    int64_t used1, used2, used3;
    quads_of([&] { draw_text(font, 30, 0, 0, 0xffffffff, "Sofabay"); });
    atlas_stats(r, &pages, &used1);
    quads_of([&] { draw_text(font, 30, 0, 100, 0xffffffff, "Sofabay"); });
    atlas_stats(r, &pages, &used2);
    EXPECT_EQ(used1, used2);
    quads_of([&] { draw_text(font, 30, 0, 100, 0xff00ffff, "Sofabay"); });
    atlas_stats(r, &pages, &used3);
    EXPECT_GT(used3, used2);
    EXPECT_EQ(pages, 1);  // all on the glyph page
}

TEST_F(TextFixture, GlyphPixelsArePremultipliedByTheColoursAlpha) {
    quads_of([&] { draw_text(font, 200, 0, 0, 0x80ffff00u, "I"); });  // half-alpha cyan
    const uint8_t* page = atlas_page_pixels(r, atlas_glyph_page(r));
    ASSERT_NE(page, nullptr);
    int max_alpha = 0, max_red = 0, max_green = 0;
    for (size_t i = 0; i < (size_t)ATLAS_PAGE_SIZE * 400; i++) {
        const uint8_t* p = page + i * 4;
        if (p[3] > max_alpha) max_alpha = p[3];
        if (p[0] > max_red) max_red = p[0];
        if (p[1] > max_green) max_green = p[1];
    }
    EXPECT_EQ(max_alpha, 128);
    EXPECT_EQ(max_red, 0);
    EXPECT_EQ(max_green, 128);
}

TEST_F(TextFixture, AScaleChangeStartsFreshOnce) {
    int before = text_stats().fresh_starts;
    set_display_scale(0.8333f);
    set_display_scale(0.8335f);  // within 0.001
    EXPECT_EQ(text_stats().fresh_starts, before + 1);
    set_display_scale(0.1f);  // too small: counts as 1
    EXPECT_EQ(display_scale(), 1.0f);
    EXPECT_EQ(text_stats().fresh_starts, before + 2);
}

TEST_F(TextFixture, AFullGlyphPageCountsNoRoomAndStartsFreshNextFrame) {
    int before = text_stats().no_room;
    int fresh = text_stats().fresh_starts;
    // Large glyphs in many colours fill the 2,048 x 2,048 glyph page.
    for (int i = 0; i < 120 && text_stats().no_room == before; i++)
        quads_of([&] { draw_text(font, 500, 0, 0, 0xff000000u | (uint32_t)i, "M"); });
    EXPECT_EQ(text_stats().no_room, before + 1);
    set_display_scale(1.0f);  // same scale, but the pending fresh start happens
    EXPECT_EQ(text_stats().fresh_starts, fresh + 1);
    EXPECT_EQ(quads_of([&] { draw_text(font, 500, 0, 0, 0xff0000ffu, "M"); }), 1);
}

// An empty or cut .ttf was handed to stb_truetype unchecked: a heap overflow on an empty file,
// and kerning reading past the buffer of a cut one. Each damaged copy is no font at all.
TEST(Font, DamagedFilesAreNoFont) {
    std::string good = read_test_file(SOFA_TEST_FONT);
    if (good.size() < 1000) GTEST_SKIP() << "no test font at " SOFA_TEST_FONT;
    auto u16 = [&](size_t at) { return (size_t)((unsigned char)good[at] << 8 | (unsigned char)good[at + 1]); };
    auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    size_t tables = u16(4);
    // Where the GPOS table starts, to cut the file inside it.
    size_t gpos = 0;
    for (size_t i = 0; i < tables; i++)
        if (good.compare(12 + 16 * i, 4, "GPOS") == 0) gpos = u32(12 + 16 * i + 8);
    std::string far_table = good;
    far_table[12 + 8] = '\x7f';  // the first table's offset far past the end
    std::string huge_length = good;
    huge_length[12 + 12] = '\x7f';
    std::string no_metrics = good;
    for (size_t i = 0; i < tables; i++)
        if (good.compare(12 + 16 * i, 4, "hhea") == 0) {
            size_t at = u32(12 + 16 * i + 8) + 34;
            no_metrics[at] = no_metrics[at + 1] = 0;
        }
    struct Case {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {good.substr(0, 11), "shorter than its header"},
        {good.substr(0, 12 + 16 * tables - 1), "cut inside the table directory"},
        {good.substr(0, good.size() / 2), "cut in half"},
        {good.substr(0, gpos ? gpos + 64 : good.size() - 1), "cut inside the kerning table"},
        {far_table, "a table past the end"},
        {huge_length, "a table longer than the file"},
        {no_metrics, "no horizontal metrics"},
        {"ttcf" + good.substr(4), "a collection header"},
    };
    std::string dir = scratch_folder("font_damaged");
    for (const Case& c : cases) {
        std::string path = dir + "/damaged.ttf";
        ASSERT_TRUE(write_test_file(path, c.bytes));
        Font* f = font_load(nullptr, path.c_str());
        EXPECT_EQ(f, nullptr) << c.why;
        font_free(f);
    }
    Font* whole = font_load(nullptr, SOFA_TEST_FONT);
    EXPECT_NE(whole, nullptr) << "the checks take a sound font";
    font_free(whole);
}
