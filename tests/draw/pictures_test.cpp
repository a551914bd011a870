// Pictures: files of every common shape decoded and cut to slots, hostile files refused with a
// log line, crop and scale sizes, the accent colour, the pools' choices, full pictures and the
// covers and backdrops made from one picture. Every picture is made here, in the test.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "draw/jpeg_writer.h"
#include "draw/pictures.h"
#include "support/test_support.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// Owns a renderer without OpenGL for one scope. Whatever draws into r must be torn down first, so
// declare this before such objects.
struct Headless {
    Renderer* r = renderer_create_headless();
    ~Headless() { renderer_destroy(r); }
};

// ctx is the std::string handed to stbi_write_png_to_func. Appending instead of assigning gives
// the same bytes whether the writer delivers them in one piece or several.
void append(void* ctx, void* data, int size) {
    std::string* s = (std::string*)ctx;
    s->append((const char*)data, (size_t)size);
}

// A picture filled by f(x, y) -> RGBA.
template <typename F>
std::vector<uint8_t> pixels(int w, int h, int comp, F f) {
    std::vector<uint8_t> px((size_t)w * h * comp);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t c = f(x, y);
            // Channel k is byte k of the colour, counted from the low end, so colours read
            // 0xAABBGGRR: 0xff2020e0 is red 224, green 32, blue 32, alpha 255. With comp 3 the
            // alpha byte is dropped.
            for (int k = 0; k < comp; k++) px[((size_t)y * w + x) * comp + k] = (uint8_t)(c >> (8 * k));
        }
    return px;
}

// Red follows x, green follows y, blue stays 64 and alpha 255. At x = 40 red is 280 % 256 = 24.
// The full alpha matters: the slot test expects 255 in the middle of pictures made with this.
uint32_t stripes(int x, int y) { return 0xff000000u | (uint32_t)(x * 7 % 256) | (uint32_t)(y * 3 % 256) << 8 | 0x400000u; }

std::string png(int w, int h, int comp, uint32_t (*f)(int, int) = stripes) {
    std::string out;
    std::vector<uint8_t> px = pixels(w, h, comp, f);
    stbi_write_png_to_func(append, &out, w, h, comp, px.data(), w * comp);
    return out;
}

// A failed encode is reported with EXPECT because gtest's ASSERT macros return without a value and
// can't be used in a function that returns a string. The encoder's buffer belongs to the caller,
// so it is copied and then freed.
std::string jpeg(int w, int h, uint32_t (*f)(int, int) = stripes) {
    std::vector<uint8_t> px = pixels(w, h, 3, f);
    uint8_t* data = nullptr;
    size_t size = 0;
    EXPECT_TRUE(encode_jpeg(px.data(), w, h, 90, &data, &size));
    std::string out((const char*)data, size);
    free(data);
    return out;
}

// The CRC-32 that PNG puts at the end of a chunk, worked out bit by bit without a table, which is
// fast enough for small test files.
uint32_t crc32_of(const std::string& s) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : s) {
        c ^= b;
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in just for a set bit, without a branch.
        for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

// PNG stores its numbers with the high byte first: 300 becomes 00 00 01 2C. The braced list keeps
// the zero bytes, where a string made from a C literal would end at the first one.
std::string be32(uint32_t v) {
    return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

// The length field counts the data alone, while the CRC covers the type and the data. Mixing the
// two up makes a chunk that decoders may reject, so a test would fail for the wrong reason.
std::string chunk(const char* type, const std::string& data) {
    std::string body = std::string(type, 4) + data;
    return be32((uint32_t)data.size()) + body + be32(crc32_of(body));
}

// A PNG of any bit depth and colour type, its rows given raw (filter bytes added here), stored
// in uncompressed deflate blocks. Declared size may differ from the rows (a dimension bomb).
std::string raw_png(uint32_t w, uint32_t h, int depth, int colour_type, const std::string& rows, size_t row_bytes) {
    // IHDR is 13 bytes: width, height, depth, colour type, then zeros for the standard compression
    // and filter methods and for no interlacing. The width and height are written as given and
    // never compared with the rows.
    std::string ihdr = be32(w) + be32(h) + std::string{(char)depth, (char)colour_type, 0, 0, 0};
    std::string filtered;
    // The leading zero byte means "no filter" for that row. Leftover bytes shorter than a row are
    // dropped, and empty rows give no image data at all, which is how the bomb is made.
    for (size_t i = 0; i + row_bytes <= rows.size(); i += row_bytes) filtered += '\0' + rows.substr(i, row_bytes);
    std::string z = "\x78\x01";
    // Adler-32, the checksum that closes a zlib stream: a starts at 1 and sums the bytes, b sums
    // the values of a, both modulo 65521. It covers the data before compression, filter bytes
    // included.
    uint32_t a = 1, b = 0;
    for (unsigned char ch : filtered) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block has a 16-bit length, so it holds at most 65,535 bytes. The i == 0 test lets
    // empty data through once, because a deflate stream needs at least one block, marked as the
    // last.
    for (size_t i = 0; i < filtered.size() || i == 0; i += 65535) {
        size_t n = filtered.size() - i < 65535 ? filtered.size() - i : 65535;
        bool last = i + n >= filtered.size();
        z += (char)(last ? 1 : 0);
        // The length and its bitwise complement, low byte first, unlike the rest of PNG. The grey
        // picture has 60 rows of 41 bytes, 2,460 in all or 0x099C, written as 9C 09 63 F6.
        z += std::string{(char)(n & 0xff), (char)(n >> 8), (char)(~n & 0xff), (char)((~n >> 8) & 0xff)};
        z += filtered.substr(i, n);
        if (filtered.empty()) break;
    }
    z += be32((b << 16) | a);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", z) + chunk("IEND", "");
}

std::string log_of(const std::string& path) { return read_test_file(path); }

// Sends the log to a file in a scratch folder until the end of the scope. text() reads the file
// afresh on each call, so it can be used between steps while the log is still open.
struct LogCapture {
    std::string path;
    explicit LogCapture(const char* name) : path(scratch_folder(name) + "/launcher.log") { log_open(path.c_str()); }
    ~LogCapture() { log_close(); }
    std::string text() const { return read_test_file(path); }
};

// The first of the four RGBA bytes at x, y in a picture whose rows are w pixels long with no
// padding. Nothing checks the range, so w must be the width the buffer was made with.
const uint8_t* at(const uint8_t* px, int w, int x, int y) { return px + ((size_t)y * w + x) * 4; }

}  // namespace

TEST(PictureFiles, EveryCommonShapeDecodesToASlot) {
    std::string dir = scratch_folder("pictures_shapes");
    // 16-bit RGB: each sample big-endian, the high byte 200.
    std::string rows16;
    for (int i = 0; i < 20 * 30 * 3; i++) rows16 += std::string{(char)200, (char)7};
    std::string grey_rows(40 * 60, '\x80');
    // White at alpha 128, two bytes a pixel, hence the 80-byte rows for a width of 40. It is the
    // one case here that isn't opaque, so it is the one that shows premultiplying.
    std::string grey_alpha_rows;
    for (int i = 0; i < 40 * 60; i++) grey_alpha_rows += std::string{(char)0xff, (char)0x80};
    struct Case {
        const char* name;
        std::string bytes;
        int w, h;
    } cases[] = {
        {"rgba.png", png(64, 96, 4), 64, 96},
        {"rgb.png", png(64, 96, 3), 64, 96},
        {"grey.png", raw_png(40, 60, 8, 0, grey_rows, 40), 40, 60},
        {"grey_alpha.png", raw_png(40, 60, 8, 4, grey_alpha_rows, 80), 40, 60},
        {"deep.png", raw_png(20, 30, 16, 2, rows16, 20 * 6), 20, 30},
        {"photo.jpg", jpeg(1000, 500), 1000, 500},
        {"tall.jpg", jpeg(100, 900), 100, 900},
        {"tiny.png", png(1, 1, 4), 1, 1},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.name;
        ASSERT_TRUE(write_test_file(path, c.bytes));
        Picture p;
        ASSERT_TRUE(load_picture(path.c_str(), &p)) << c.name;
        EXPECT_EQ(p.width, c.w) << c.name;
        EXPECT_EQ(p.height, c.h) << c.name;
        uint8_t* slot = make_slot_picture(&p, 256, 384, 18);
        ASSERT_NE(slot, nullptr) << c.name;
        EXPECT_EQ(at(slot, 256, 0, 0)[3], 0) << c.name << ": the rounded corner is transparent";
        // strcmp gives 0 for a match, so the partly transparent picture takes the 128 branch and
        // the others expect 255.
        EXPECT_EQ(at(slot, 256, 128, 192)[3], strcmp(c.name, "grey_alpha.png") ? 255 : 128) << c.name;
        for (int k = 0; k < 3; k++) EXPECT_LE(at(slot, 256, 128, 192)[k], at(slot, 256, 128, 192)[3]) << "premultiplied";
        // The 16-bit sample is 200 * 256 + 7. Reading its bytes in the wrong order would give 7
        // here, which is why the two bytes differ.
        if (!strcmp(c.name, "deep.png")) EXPECT_EQ(at(slot, 256, 128, 192)[0], 200);
        free(slot);
        free_picture(&p);
    }
}

TEST(PictureFiles, HostileFilesAreRefusedWithALogLine) {
    LogCapture log("pictures_hostile");
    std::string dir = scratch_folder("pictures_hostile_files");
    std::string photo = jpeg(600, 900), shot = png(300, 200, 4);
    // The header claims ten thousand million pixels with no rows behind it, so the refusal has to
    // come from the declared size, before memory is set aside for the pixels.
    std::string bomb = raw_png(100000, 100000, 8, 6, "", 1);
    std::string wide_bomb = jpeg(8, 8);
    // After the two marker bytes come a two-byte length and one byte of precision, so the height
    // starts at offset 5 and the width at 7. Setting just the high bytes turns 8 into 0xFF08.
    wide_bomb[wide_bomb.find("\xFF\xC0") + 5] = (char)0xFF;  // the frame header's height: 65,288
    wide_bomb[wide_bomb.find("\xFF\xC0") + 7] = (char)0xFF;  // and width
    std::string huge = png(8, 8, 4);
    // The start is still a good PNG and the rest is zero padding, so the size of the file is the
    // one thing wrong with it.
    huge.resize(20 * 1024 * 1024, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"empty.jpg", "", "the file is empty"},
        {"short.jpg", photo.substr(0, 1200), "the JPEG is cut short"},
        {"cut.jpg", photo.substr(0, photo.size() / 2), "the JPEG is cut short"},
        {"cut.png", shot.substr(0, shot.size() / 2), "can't be decoded"},
        {"error.jpg", "<!DOCTYPE html><html><body>502 Bad Gateway</body></html>", "text or HTML"},
        {"bom.jpg", "\xEF\xBB\xBF  <html>", "text or HTML"},
        {"answer.png", "{\"success\": false}", "text or HTML"},
        {"noise.jpg", std::string("\x01\x02\x03\x04\x05\xfe\xfd", 7), "not a PNG, JPEG, GIF or BMP"},
        {"bomb.png", bomb, "100000 x 100000 is over the 24-megapixel limit"},
        {"bomb.jpg", wide_bomb, "is over the 24-megapixel limit"},
        {"huge.png", huge, "over the 16 MiB limit"},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.name;
        ASSERT_TRUE(write_test_file(path, c.bytes));
        Picture p;
        EXPECT_FALSE(load_picture(path.c_str(), &p)) << c.name;
        // Nothing frees p after a refusal, so a failed load must leave no pixels behind.
        EXPECT_EQ(p.pixels, nullptr);
        std::string want = "picture " + path;
        std::string text = log.text();
        size_t line = text.find(want);
        ASSERT_NE(line, std::string::npos) << c.name << "\n" << text;
        // Looks just at the line that names this file, since the log also holds the lines of
        // earlier cases. If the line has no newline yet, substr stops at the end of the text.
        EXPECT_NE(text.substr(line, text.find('\n', line) - line).find(c.logged), std::string::npos)
            << c.name << "\n" << text;
    }
    Picture p;
    EXPECT_FALSE(load_picture((dir + "/missing.png").c_str(), &p));
    EXPECT_NE(log.text().find("missing.png can't be decoded: can't fopen"), std::string::npos);
}

TEST(PictureScaling, CropAndFitSizes) {
    struct Crop {
        int w, h, sw, sh, x, y, cw, ch;
    } crops[] = {
        {1000, 500, 256, 384, 333, 0, 333, 500},  // wide: the centre, full height
        {100, 900, 256, 384, 0, 375, 100, 150},   // tall: the centre, full width
        {1920, 1080, 2040, 658, 0, 230, 1920, 619},
        {256, 384, 256, 384, 0, 0, 256, 384},
        {1, 1, 256, 384, 0, 0, 1, 1},
    };
    // The crop keeps one side whole and cuts the other to the slot's shape, rounding down. For
    // 1000 x 500 in a 256 x 384 slot the width is 500 * 256 / 384 = 333 and x is (1000 - 333) / 2
    // = 333. A 1 x 1 picture would give a width of 0 by that sum, so it is held at 1.
    for (const Crop& c : crops) {
        int x, y, cw, ch;
        slot_crop(c.w, c.h, c.sw, c.sh, &x, &y, &cw, &ch);
        EXPECT_EQ(x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(cw, c.cw) << c.w << "x" << c.h;
        EXPECT_EQ(ch, c.ch) << c.w << "x" << c.h;
    }
    struct Fit {
        int w, h, side, ow, oh;
    } fits[] = {
        {1200, 300, 900, 900, 225}, {300, 1200, 900, 225, 900}, {800, 600, 900, 800, 600},
        {5000, 3000, 0, 5000, 3000}, {901, 900, 900, 900, 899},
    };
    // The larger side is brought down to the limit and the other follows: 1200 x 300 becomes 900 x
    // 225. A smaller picture is not enlarged, and a limit of 0 means no limit.
    for (const Fit& f : fits) {
        int w, h;
        fit_largest_side(f.w, f.h, f.side, &w, &h);
        EXPECT_EQ(w, f.ow) << f.w << "x" << f.h;
        EXPECT_EQ(h, f.oh) << f.w << "x" << f.h;
    }
}

TEST(PictureScaling, BoxFilterPremultipliesAndRoundsCorners) {
    // Two pixels: opaque white and fully transparent red; the transparent one adds no red.
    const uint8_t two[8] = {255, 255, 255, 255, 255, 0, 0, 0};
    // Both pixels fall in one box. Colours are multiplied by alpha before averaging, so each
    // channel is (255 + 0) / 2, rounded to 128. Averaging first and multiplying afterwards would
    // leave green near 64.
    uint8_t* one = scale_picture(two, 2, 1, 1, 1, 0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0], 128);
    EXPECT_EQ(one[1], 128);
    EXPECT_EQ(one[3], 128);
    free(one);
    // Upscaling keeps each box at least a pixel; half-transparent red premultiplies to 128.
    const uint8_t red[4] = {255, 0, 0, 128};
    uint8_t* big = scale_picture(red, 1, 1, 40, 40, 10);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(at(big, 40, 20, 20)[0], 128);
    EXPECT_EQ(at(big, 40, 20, 20)[3], 128);
    EXPECT_EQ(at(big, 40, 0, 0)[3], 0);
    EXPECT_EQ(at(big, 40, 39, 39)[3], 0);
    EXPECT_EQ(at(big, 40, 20, 0)[3], 128);  // an edge's middle is not rounded
    free(big);
    // An empty target size gives no picture, so there is nothing to free.
    EXPECT_EQ(scale_picture(red, 1, 1, 0, 10, 0), nullptr);
}

TEST(PictureAccent, WeightsColourfulPixelsAndFallsBackToGrey) {
    std::vector<uint8_t> clear(60 * 60 * 4, 0);
    uint8_t accent[4];
    // Starts at a value no luminance can have, so the check for 0 proves that the fallback writes
    // it too.
    float lum = -1;
    picture_accent(clear.data(), 60, 60, accent, &lum);
    EXPECT_EQ(accent[0], 120);
    EXPECT_EQ(accent[1], 130);
    EXPECT_EQ(accent[2], 150);
    EXPECT_EQ(accent[3], 255);
    EXPECT_EQ(lum, 0.0f);

    std::vector<uint8_t> red(60 * 60 * 4);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = 200;
        red[i + 1] = 20;
        red[i + 2] = 20;
        red[i + 3] = 255;
    }
    picture_accent(red.data(), 60, 60, accent, &lum);
    EXPECT_EQ(accent[0], 230);  // scaled so its largest channel is 230
    EXPECT_NEAR(accent[1], 23, 1);
    // The luminance comes from the colour as found, not the brightened accent: with red 200 it is
    // about 0.2285. The accent itself is scaled by 230 / 200, which takes 20 to 23.
    EXPECT_NEAR(lum, (0.2126 * 200 + 0.7152 * 20 + 0.0722 * 20) / 255, 1e-4);

    std::vector<uint8_t> dark(60 * 60 * 4, 10);
    // Made opaque so that the fallback is reached through the colour, not through transparency as
    // in the first case.
    for (size_t i = 3; i < dark.size(); i += 4) dark[i] = 255;
    picture_accent(dark.data(), 60, 60, accent, &lum);
    EXPECT_EQ(accent[0], 120);  // too dark to be an accent
}

namespace {

// A pool of 32 x 48 slots with its own renderer and folder. Without a thread and with rows at 0, a
// single pool_step makes an asked-for picture ready, so tests can count steps exactly.
struct PoolFixture {
    Headless h;
    PicturePool* pool = new PicturePool();
    std::string dir;
    explicit PoolFixture(const char* name, int slots, int rows = 0, bool thread = false) : dir(scratch_folder(name)) {
        pool_init(pool, h.r, 32, 48, slots, 4, rows, 1, thread);
    }
    // The pool is stopped before its memory goes. The renderer outlives both steps because h is a
    // member, and members are destroyed after this body has run.
    ~PoolFixture() {
        pool_stop(pool);
        delete pool;
    }
    // 64 x 96 has the same shape as the 32 x 48 slot, so nothing is cropped away.
    std::string picture(const char* name, uint32_t (*f)(int, int) = stripes) {
        std::string path = dir + "/" + name;
        write_test_file(path, png(64, 96, 4, f));
        return path;
    }
};

}  // namespace

TEST(PicturePools, DecodesOnlyWhatIsStillAskedForNewestFirst) {
    PoolFixture f("pool_newest", 3);
    std::string a = f.picture("a.png");
    double secs;
    // The first request finds nothing and returns null, but it also puts the path in line for the
    // next pool_step.
    EXPECT_EQ(pool_get(f.pool, a.c_str(), 0, &secs), nullptr);
    EXPECT_TRUE(pool_step(f.pool, 0, 1));
    EXPECT_NE(pool_get(f.pool, a.c_str(), 0.5, &secs), nullptr);
    // secs is the time since the picture became ready: it was placed at 0 and is asked for at 0.5.
    EXPECT_DOUBLE_EQ(secs, 0.5);

    // d and e asked in one frame: one is decoded. Then f, newer, goes before e; and e, not
    // asked again, is never decoded.
    std::string d = f.picture("d.png"), e = f.picture("e.png"), g = f.picture("f.png");
    pool_get(f.pool, d.c_str(), 1, &secs);
    pool_get(f.pool, e.c_str(), 1, &secs);
    pool_step(f.pool, 1, 1);
    pool_get(f.pool, g.c_str(), 2, &secs);
    pool_step(f.pool, 2, 1);
    // e was last asked for two steps ago, so it has lapsed and the pool finds no work.
    EXPECT_FALSE(pool_step(f.pool, 3, 1));
    EXPECT_FALSE(pool_step(f.pool, 4, 1));
    // The three loads are a, d and f.png. A fourth would mean that e was decoded although no
    // longer wanted.
    EXPECT_EQ(f.pool->loads, 3);
    EXPECT_NE(pool_get(f.pool, d.c_str(), 5, &secs), nullptr);
    EXPECT_NE(pool_get(f.pool, g.c_str(), 5, &secs), nullptr);
    EXPECT_EQ(pool_get(f.pool, e.c_str(), 5, &secs), nullptr);
}

TEST(PicturePools, ReusesTheSlotUnusedLongestAndKeepsFailures) {
    PoolFixture f("pool_reuse", 2);
    std::string a = f.picture("a.png"), b = f.picture("b.png"), c = f.picture("c.png");
    std::string broken = f.dir + "/broken.jpg";
    write_test_file(broken, "<html>not found</html>");
    double secs;
    // Fills both slots, so the next new picture has to push one out.
    for (const std::string* p : {&a, &b}) {
        pool_get(f.pool, p->c_str(), 0, &secs);
        pool_step(f.pool, 0, 1);
    }
    // Only b stays in view; c takes a's slot.
    for (int i = 0; i < 3; i++) {
        pool_get(f.pool, b.c_str(), 1, &secs);
        pool_get(f.pool, c.c_str(), 1, &secs);
        pool_step(f.pool, 1, 1);
    }
    EXPECT_NE(pool_get(f.pool, b.c_str(), 2, &secs), nullptr);
    EXPECT_NE(pool_get(f.pool, c.c_str(), 2, &secs), nullptr);
    pool_step(f.pool, 2, 1);
    // a has lost its slot to c. This request also asks for a again, but the next frame wants b and
    // c alone, so a must not push either of them out.
    EXPECT_EQ(pool_get(f.pool, a.c_str(), 2, &secs), nullptr);

    // With both slots in use this frame and the one before, nothing is evicted.
    pool_get(f.pool, b.c_str(), 3, &secs);
    pool_get(f.pool, c.c_str(), 3, &secs);
    pool_step(f.pool, 3, 1);
    pool_get(f.pool, b.c_str(), 3, &secs);
    pool_get(f.pool, c.c_str(), 3, &secs);
    EXPECT_NE(pool_get(f.pool, c.c_str(), 3, &secs), nullptr);

    // A file that fails is decoded once and then draws nothing while it stays.
    int64_t loads = f.pool->loads;
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(pool_get(f.pool, broken.c_str(), 4 + i, &secs), nullptr);
        pool_step(f.pool, 4 + i, 1);
    }
    // loads counts tries, failed ones included. Five requests with a step after each add just one,
    // so a broken file isn't read again on every frame.
    EXPECT_EQ(f.pool->loads, loads + 1);
    EXPECT_EQ(f.pool->failures, 1);

    // Forgetting a path loads the changed file again.
    uint8_t accent[4];
    float lum;
    // The colour has to be there first, or its absence after pool_forget would prove nothing.
    ASSERT_TRUE(pool_colour(f.pool, b.c_str(), accent, &lum));
    pool_forget(f.pool, b.c_str());
    EXPECT_FALSE(pool_colour(f.pool, b.c_str(), accent, &lum));
    EXPECT_EQ(pool_get(f.pool, b.c_str(), 10, &secs), nullptr);
}

TEST(PicturePools, DecoderThreadAndRowUploads) {
    PoolFixture f("pool_thread", 2, 10, true);  // 48 rows in bands of 10: five steps
    std::string a = f.picture("a.png", [](int, int) { return 0xff2020e0u; });
    double secs;
    int frames = 0;
    const AtlasRegion* got = nullptr;
    // The path is asked for again on each turn, because a request that isn't repeated lapses. The
    // limit of 2,000 turns, with at least 2 ms of sleep in each, makes a stuck decoder fail the
    // test after some seconds instead of hanging it.
    while (!got && frames < 2000) {
        got = pool_get(f.pool, a.c_str(), frames, &secs);
        pool_step(f.pool, frames, 1);
        frames++;
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(got, nullptr);
    EXPECT_GE(f.pool->loads, 1);
    uint8_t accent[4];
    float lum;
    ASSERT_TRUE(pool_colour(f.pool, a.c_str(), accent, &lum));
    EXPECT_EQ(accent[0], 230);  // red
    const uint8_t* page = atlas_page_pixels(f.h.r, got->page);
    // Row 40 of 48 is the first row of the fifth band, which holds the last 8 rows. Column 16 is
    // the middle of the slot, away from the rounded corners. The stride is the width of the atlas
    // page, not of the slot.
    const uint8_t* mid = page + ((size_t)(got->y + 40) * ATLAS_PAGE_SIZE + got->x + 16) * 4;
    EXPECT_EQ(mid[3], 255);  // the last band arrived
}

TEST(FullPictures, AreDecodedOffTheMainThreadAndCappedAt900) {
    Headless h;
    Pictures* p = pictures_create(h.r, true);
    ASSERT_NE(p, nullptr);
    std::string dir = scratch_folder("full_pictures");
    std::string logo = dir + "/logo.png", bad = dir + "/bad.png";
    write_test_file(logo, png(1200, 300, 4));
    write_test_file(bad, "");
    FullPictureView e, f;
    // With the third argument false the call just looks, and an unknown path gives false without
    // starting a decode. The waiting loops below rely on that: they poll with false once the
    // request is made.
    EXPECT_FALSE(full_picture(p, logo.c_str(), false, 0, &e));  // not allowed to start yet
    ASSERT_TRUE(full_picture(p, logo.c_str(), true, 0, &e));
    // pictures_step moves the picture along on this thread, so waiting without calling it would
    // never reach FULL_PLACED.
    for (int i = 0; i < 3000 && e.state != FULL_PLACED; i++) {
        pictures_step(p, i);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(full_picture(p, logo.c_str(), false, i, &e));
    }
    EXPECT_EQ(e.state, FULL_PLACED);
    EXPECT_EQ(e.region.width, 900);
    EXPECT_EQ(e.region.height, 225);
    ASSERT_TRUE(full_picture(p, bad.c_str(), true, 1, &f));
    for (int i = 0; i < 3000 && f.state != FULL_FAILED; i++) {
        pictures_step(p, i);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // A failed picture is still a known one: the call keeps returning true and reports the
        // failure in the state, until the path is forgotten.
        ASSERT_TRUE(full_picture(p, bad.c_str(), false, i, &f));
    }
    EXPECT_EQ(f.state, FULL_FAILED);
    full_picture_forget(p, bad.c_str());
    EXPECT_FALSE(full_picture(p, bad.c_str(), false, 9, &f));
    // A new request drops the ones still queued: only the newest is decoded.
    full_picture_forget(p, logo.c_str());
    for (int i = 0; i < 5; i++) {
        std::string other = dir + "/other" + std::to_string(i) + ".png";
        write_test_file(other, png(40, 20, 4));
        ASSERT_TRUE(full_picture(p, other.c_str(), true, 10 + i, &f));
    }
    // No step has run since the five requests, so work may still be waiting here. This call has to
    // come before the end of the scope, where h destroys the renderer that p was created with.
    pictures_destroy(p);
}

TEST(MadePictures, CoverAndBackdropFromOnePicture) {
    std::string dir = scratch_folder("made_pictures");
    std::string wide = dir + "/wide.jpg";
    // The left half is red and the right half blue, so a sample near the left edge has a known
    // colour.
    write_test_file(wide, jpeg(1920, 1080, [](int x, int) { return x < 960 ? 0xff0000ffu : 0xffff0000u; }));
    Picture p;
    ASSERT_TRUE(load_picture(wide.c_str(), &p));
    int x, y, w, h;
    uint8_t* cover = compose_cover(&p, &x, &y, &w, &h);
    ASSERT_NE(cover, nullptr);
    // The whole picture is fitted to the 600-pixel width: 600 * 1080 / 1920 = 337.5, rounded to
    // 338. It is centred in the 900 rows, so y is (900 - 338) / 2 = 281.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 281);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 338);
    const uint8_t* above = cover + ((size_t)100 * 600 + 100) * 3;  // the darkened, blurred background
    // The cover has three bytes a pixel and no alpha. Row 450 lies inside the fitted picture, rows
    // 281 to 618, and row 100 lies above it. Both samples are at x = 100, in the red half.
    const uint8_t* inside = cover + ((size_t)450 * 600 + 100) * 3;
    EXPECT_LT(above[0], 120);
    EXPECT_GT(inside[0], 230);
    free(cover);
    free_picture(&p);

    std::string out = dir + "/cover.jpg", back = dir + "/backdrop.jpg";
    ASSERT_TRUE(make_cover(wide.c_str(), out.c_str()));
    ASSERT_TRUE(make_backdrop(wide.c_str(), back.c_str()));
    Picture made;
    ASSERT_TRUE(load_picture(out.c_str(), &made));
    EXPECT_EQ(made.width, 600);
    EXPECT_EQ(made.height, 900);
    // Frees the cover's pixels before made is used again for the backdrop.
    free_picture(&made);
    ASSERT_TRUE(load_picture(back.c_str(), &made));
    EXPECT_EQ(made.width, 960);
    EXPECT_EQ(made.height, 310);
    free_picture(&made);

    // A picture that can't be decoded leaves the old cover as it was.
    std::string broken = dir + "/broken.jpg";
    write_test_file(broken, "<html></html>");
    std::string before = read_test_file(out);
    EXPECT_FALSE(make_cover(broken.c_str(), out.c_str()));
    // Compares the bytes, so a cover that was emptied or written again would show, even if it
    // still decoded.
    EXPECT_EQ(read_test_file(out), before);
    // The source is good and the folder doesn't exist, so this failure comes from writing the
    // result, and it must be reported too.
    EXPECT_FALSE(make_cover(wide.c_str(), (dir + "/no/such/folder/cover.jpg").c_str()));
}
