// Fonts and text over stb_truetype: faces, the per-face glyph cache, kerning, measuring, the
// ellipsis cut and wrapping. Glyph pixels go to the atlas's glyph page through renderer.h.
#include "draw/font.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "platform/platform.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include "stb_truetype.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// One open-addressed cache slot, keyed by code point, colour and size, because the coloured pixels
// themselves are stored. An entry with used set but made clear has claimed its slot and still
// needs glyph_make; made with blank means there is nothing to draw, so the work is not repeated.
struct GlyphEntry {
    int32_t code_point;
    uint32_t colour;  // byte-swapped, as part of the key
    int32_t size_key;
    bool used;
    bool made;
    bool blank;
    AtlasRegion region;
    // Offset in device pixels from the pen and the baseline to the bitmap's top left corner, with
    // y growing downwards, so a letter standing on the baseline has a negative y0.
    int x0, y0;
};

// Allocated zeroed by font_load, which is what makes the cache slots unused and the lookup tables
// below empty. It owns data, and info points into those bytes, so the two are released together in
// font_free.
struct Font {
    Renderer* renderer;
    uint8_t* data;
    stbtt_fontinfo info;
    int ascender, descender, line_gap;
    Font* next;
    GlyphEntry cache[GLYPH_CACHE_SLOTS];
    // Looked up once: the glyph and advance of the first 256 code points, and the kerning of
    // their pairs (a GPOS lookup walks the font's class tables, and each frame measures hundreds
    // of titles). Zero is "not looked up yet"; a kerning entry is (value << 1) | 1.
    int32_t latin_glyph[256];  // glyph index plus one
    int32_t latin_advance[256];
    // Indexed by left code * 256 + right code; at four bytes each this table takes 256 KiB per
    // face.
    int32_t latin_kerning[256 * 256];
};

// State shared by the fonts. glyph_slot and glyph_make only raise start_fresh; the clearing itself
// waits for set_display_scale, so the caches and glyph pages stay put while a text is being
// walked.
struct TextState {
    float display_scale;
    bool start_fresh;
    int no_room;
    int fresh_starts;
    Font* fonts;  // newest first
};

static TextState g_text = {1.0f, false, 0, 0, NULL};

// The position in this list is the position in the array that fonts_start fills.
static const char* const FACE_FILES[FONT_FACES] = {"Exo2", "Exo2-SemiBold", "Exo2-Bold", "Exo2-ExtraBold"};

// ---- loading -----------------------------------------------------------------------------------

static int16_t read_s16(const uint8_t* p) { return (int16_t)((p[0] << 8) | p[1]); }

// ---- checking a font file before stb_truetype reads it in place ----------------------------------
// stb_truetype trusts every offset and count in the file. Each structure it may read while
// loading, measuring and kerning is checked here against its table, and each table against the
// file, so that a cut or damaged file is a missing font rather than a read out of bounds.

enum { FONT_MAX_PAIR_SUBTABLES = 4096 };  // kerning walks them all for each pair of letters

struct FontBytes {
    const uint8_t* data;
    size_t size;
};

// The offset counts from the start of the file, as the table directory stores it.
struct TableSpan {
    uint32_t offset, length;  // length 0: absent
};

// Font files are big-endian: the bytes 01 02 read as 258. The wide result lets offsets be added
// without wrapping at 16 bits.
static uint32_t be16(const uint8_t* p) { return (uint32_t)(p[0] << 8 | p[1]); }
static uint32_t be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

// [at, at + length) lies inside a span of `size` bytes.
static bool fits(uint64_t at, uint64_t length, uint64_t size) { return at <= size && length <= size - at; }

// The first directory entry with this tag, as stb_truetype finds it.
static TableSpan find_table(FontBytes f, const char* tag) {
    // The directory has a 12-byte header with the count at byte 4, then 16 bytes per table: tag,
    // checksum, offset, length. Nothing is bounds-checked here, so directory_fits must have passed
    // first.
    uint32_t count = be16(f.data + 4);
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t* e = f.data + 12 + 16 * i;
        if (memcmp(e, tag, 4) == 0) return TableSpan{be32(e + 8), be32(e + 12)};
    }
    return TableSpan{0, 0};
}

// Must run before find_table. It proves that the whole directory and every table it lists lie
// inside the file, so the later checks need only compare against a table's own length.
static bool directory_fits(FontBytes f) {
    if (f.size < 12) return false;
    uint32_t version = be32(f.data);
    if (version != 0x00010000u && memcmp(f.data, "true", 4) != 0) return false;  // TrueType outlines only
    uint32_t count = be16(f.data + 4);
    if (!fits(12, 16ull * count, f.size)) return false;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t* e = f.data + 12 + 16 * i;
        if (!fits(be32(e + 8), be32(e + 12), f.size)) return false;
    }
    return true;
}

// A coverage table; *last_index is the largest coverage index it can give (-1: none).
static bool coverage_fits(const uint8_t* t, uint64_t room, int64_t* last_index) {
    if (room < 4) return false;
    uint32_t count = be16(t + 2);
    *last_index = -1;
    // Format 1 lists the glyphs one by one, two bytes each, so the coverage index is the position
    // in the list and the largest is count - 1.
    if (be16(t) == 1) {
        *last_index = (int64_t)count - 1;
        return fits(4, 2ull * count, room);
    }
    if (be16(t) != 2) return true;  // other formats match nothing
    if (!fits(4, 6ull * count, room)) return false;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t* r = t + 4 + 6 * i;
        // A range whose start lies after its end matches no glyph, so it must not raise the
        // largest index.
        if (be16(r) <= be16(r + 2)) {
            // A range gives its first glyph the index at r + 4 and counts up from there: glyphs 10
            // to 14 starting at index 3 reach index 7.
            int64_t last = (int64_t)be16(r + 4) + be16(r + 2) - be16(r);
            if (last > *last_index) *last_index = last;
        }
    }
    return true;
}

// Format 1 holds one two-byte class per glyph after a 6-byte header; format 2 holds 6-byte ranges
// after a 4-byte one. Both counts come from the file, so the array they imply is checked against
// the room left.
static bool class_def_fits(const uint8_t* t, uint64_t room) {
    if (room < 4) return false;
    if (be16(t) == 1) return room >= 6 && fits(6, 2ull * be16(t + 4), room);
    if (be16(t) == 2) return fits(4, 6ull * be16(t + 2), room);
    return true;  // other formats give no class
}

// One pair-adjustment subtable at `at` of the GPOS table.
static bool pair_subtable_fits(const uint8_t* gpos, uint64_t length, uint64_t at) {
    if (!fits(at, 4, length)) return false;
    const uint8_t* t = gpos + at;
    uint64_t room = length - at;
    int64_t last_index = -1;
    // The coverage offset counts from the start of this subtable. It is checked before the format,
    // because the coverage table is looked at whatever the format is.
    if (!fits(be16(t + 2), 4, room) || !coverage_fits(t + be16(t + 2), room - be16(t + 2), &last_index)) return false;
    uint32_t format = be16(t);
    if (format != 1 && format != 2) return true;  // the kerning search stops there
    if (room < 8) return false;
    // Value format 4 for the first glyph and 0 for the second means one two-byte advance per pair,
    // which fixes the record sizes used below.
    if (be16(t + 4) != 4 || be16(t + 6) != 0) return true;  // value formats it does not read
    if (format == 1) {
        if (room < 10) return false;
        uint32_t sets = be16(t + 8);
        // The pair set's offset is read for any coverage index, before it is compared with the count.
        int64_t read_up_to = last_index + 1 > (int64_t)sets ? last_index + 1 : (int64_t)sets;
        // With a largest coverage index of 9 and only 6 sets, ten offsets can be read, so 20 bytes
        // must be there and not 12.
        if (!fits(10, 2ull * (uint64_t)read_up_to, room)) return false;
        for (int64_t i = 0; i < read_up_to; i++) {
            uint32_t offset = be16(t + 10 + 2 * i);
            if (!fits(offset, 2, room)) return false;
            // Each pair record is four bytes, the second glyph and the advance. Sets past the
            // declared count only have their two-byte head checked, since their records are not
            // searched.
            if (i < (int64_t)sets && !fits(offset + 2ull, 4ull * be16(t + offset), room)) return false;
        }
        return true;
    }
    if (room < 16) return false;
    uint32_t def1 = be16(t + 8), def2 = be16(t + 10);
    // Testing the offset with length 0 first keeps room - def1 from wrapping below zero when the
    // offset points past the table.
    if (!fits(def1, 0, room) || !class_def_fits(t + def1, room - def1)) return false;
    if (!fits(def2, 0, room) || !class_def_fits(t + def2, room - def2)) return false;
    // The values form a grid of first classes by second classes, two bytes a cell. The 2ull makes
    // the product 64-bit, as two counts near 65535 would overflow 32 bits.
    return fits(16, 2ull * be16(t + 12) * be16(t + 14), room);
}

// A font without this table passes, since it simply has no such kerning. Otherwise the walk goes
// from the lookup list to each lookup and on to each subtable, with every offset relative to the
// structure that holds it.
static bool gpos_fits(FontBytes f, TableSpan table) {
    if (!table.length) return true;
    const uint8_t* g = f.data + table.offset;
    uint64_t length = table.length;
    if (length < 10) return false;
    if (be16(g) != 1 || be16(g + 2) != 0) return true;  // a version it does not read
    uint32_t list = be16(g + 8);
    if (!fits(list, 2, length) || !fits(list + 2ull, 2ull * be16(g + list), length)) return false;
    uint32_t lookups = be16(g + list);
    int pair_subtables = 0;
    for (uint32_t i = 0; i < lookups; i++) {
        uint64_t lookup = list + (uint64_t)be16(g + list + 2 + 2 * i);
        // The six bytes are the lookup's type, flags and subtable count, all needed before its
        // list of subtable offsets can be sized.
        if (!fits(lookup, 6, length)) return false;
        if (be16(g + lookup) != 2) continue;  // only pair adjustment is read
        uint32_t count = be16(g + lookup + 4);
        if (!fits(lookup + 6, 2ull * count, length)) return false;
        // The total runs over all lookups, so many lookups with a few subtables each meet the same
        // limit as one large lookup.
        if ((pair_subtables += (int)count) > FONT_MAX_PAIR_SUBTABLES) return false;
        for (uint32_t k = 0; k < count; k++)
            if (!pair_subtable_fits(g, length, lookup + be16(g + lookup + 6 + 2 * k))) return false;
    }
    return true;
}

// Only the first subtable matters. Its header ends at byte 18, then come six bytes per pair: left
// glyph, right glyph and value. A font with no subtable, or one that is not plain horizontal
// pairs, passes because its pairs are not read.
static bool kern_fits(TableSpan table, FontBytes f) {
    if (!table.length) return true;
    const uint8_t* k = f.data + table.offset;
    if (table.length < 4) return false;
    if (be16(k + 2) < 1) return true;
    if (table.length < 10) return false;
    if (be16(k + 8) != 1) return true;
    return table.length >= 18 && fits(18, 6ull * be16(k + 10), table.length);
}

// The character map subtable that stb_truetype chose, by its format.
static bool char_map_fits(FontBytes f, TableSpan cmap, uint32_t index_map) {
    // index_map counts from the start of the file. For a map before the table this subtraction
    // wraps, so the next line tests that case before it uses the result.
    uint64_t at = index_map - (uint64_t)cmap.offset;
    if (index_map < cmap.offset || !fits(at, 4, cmap.length)) return false;
    const uint8_t* t = f.data + index_map;
    uint64_t room = cmap.length - at;
    switch (be16(t)) {
    // A 6-byte header and one byte for each of 256 characters.
    case 0: return room >= 262;
    case 6: return room >= 10 && fits(10, 2ull * be16(t + 8), room);
    case 12:
    case 13: return room >= 16 && fits(16, 12ull * be32(t + 12), room);
    case 4: {
        if (room < 14) return false;
        // The file stores twice the segment count. Four arrays of two bytes per segment follow,
        // with two bytes of padding after the first, hence 16 + 8 * segments.
        uint32_t segments = be16(t + 6) / 2;
        if (segments == 0 || !fits(16, 8ull * segments, room)) return false;
        // Its binary search trusts these three: only the values the format defines are taken.
        uint32_t range = 2;
        // Finds the largest power of two not above the segment count, doubled, and its exponent.
        // Ten segments give range 16 and selector 3, and the third field must then be 20 - 16 = 4.
        uint32_t selector = 0;
        while (range * 2 <= 2 * segments) range *= 2, selector++;
        if (be16(t + 8) != range || be16(t + 10) != selector || be16(t + 12) != 2 * segments - range) return false;
        for (uint32_t i = 0; i < segments; i++) {
            uint32_t end = be16(t + 14 + 2 * i), start = be16(t + 16 + 2 * segments + 2 * i);
            uint32_t range_offset = be16(t + 16 + 6 * segments + 2 * i);
            // A range offset of 0 means the glyph is computed from the segment's delta, so no
            // glyph array is read.
            if (range_offset == 0 || start > end) continue;
            // The range offset counts from its own position in the file. With 10 segments, segment
            // 2 covering 65 to 90 and a range offset of 20, the last glyph number lies at 16 + 60
            // + 4 + 20 + 50 = 150.
            uint64_t last = 16ull + 6 * segments + 2 * i + range_offset + 2ull * (end - start);
            if (!fits(last, 2, room)) return false;
        }
        return true;
    }
    default: return false;  // formats it can't read
    }
}

// Run on the raw bytes before stbtt_InitFont. The directory check comes first because find_table
// relies on it; the character map stb_truetype picks is known only after initialising, so
// font_load checks that one separately.
static bool font_tables_fit(FontBytes f) {
    if (!directory_fits(f)) return false;
    TableSpan cmap = find_table(f, "cmap"), head = find_table(f, "head"), hhea = find_table(f, "hhea");
    TableSpan hmtx = find_table(f, "hmtx"), maxp = find_table(f, "maxp"), loca = find_table(f, "loca");
    TableSpan glyf = find_table(f, "glyf");
    // The minimum lengths cover the fixed fields read below and in font_load, so those reads need
    // no checks of their own.
    if (cmap.length < 4 || head.length < 54 || hhea.length < 36 || maxp.length < 6 || !loca.length || !glyf.length)
        return false;
    // The encoding records and every subtable they name.
    uint32_t encodings = be16(f.data + cmap.offset + 2);
    if (!fits(4, 8ull * encodings, cmap.length)) return false;
    for (uint32_t i = 0; i < encodings; i++)
        if (!fits(be32(f.data + cmap.offset + 4 + 8 * i + 4), 4, cmap.length)) return false;
    uint32_t glyphs = be16(f.data + maxp.offset + 4);
    uint32_t long_metrics = be16(f.data + hhea.offset + 34);
    if (glyphs == 0 || long_metrics == 0) return false;
    // The first glyphs have four bytes each, advance and bearing; the rest share the last advance
    // and have two. Ten glyphs with four long entries need 16 + 12 = 28 bytes. An absent table has
    // length 0 and fails here.
    uint64_t metrics = 4ull * long_metrics + (glyphs > long_metrics ? 2ull * (glyphs - long_metrics) : 0);
    if (hmtx.length < metrics) return false;
    int16_t long_offsets = read_s16(f.data + head.offset + 50);
    if (long_offsets != 0 && long_offsets != 1) return false;
    uint64_t entry = long_offsets ? 4 : 2;
    if (loca.length < entry * (glyphs + 1ull)) return false;
    // There is one offset more than there are glyphs, because a glyph ends where the next begins;
    // hence i <= glyphs. An offset equal to the table's length is allowed, as an empty last glyph
    // has it.
    for (uint32_t i = 0; i <= glyphs; i++) {
        const uint8_t* e = f.data + loca.offset + entry * i;
        // Short offsets are stored halved, so 100 in the file means byte 200.
        uint64_t at = long_offsets ? be32(e) : 2ull * be16(e);
        if (at > glyf.length) return false;
    }
    return kern_fits(find_table(f, "kern"), f) && gpos_fits(f, find_table(f, "GPOS"));
}

// Returns NULL, with everything released, when the file can't be read, a check fails or memory
// runs out. On success the font joins the list that start_fresh walks.
Font* font_load(Renderer* renderer, const char* path) {
    FileText file = read_whole_file(path);
    if (!file.data) return NULL;
    Font* font = (Font*)calloc(1, sizeof(Font));
    if (!font) {
        free_file_text(&file);
        return NULL;
    }
    font->data = (uint8_t*)file.data;  // kept for the font's life: stb_truetype reads it in place
    FontBytes bytes = {font->data, file.size};
    // The order matters: the table checks protect stbtt_InitFont, which in turn sets the index_map
    // that char_map_fits needs.
    if (!font_tables_fit(bytes) || !stbtt_InitFont(&font->info, font->data, 0) || !font->info.hhea ||
        !char_map_fits(bytes, find_table(bytes, "cmap"), (uint32_t)font->info.index_map)) {
        free(font->data);
        free(font);
        return NULL;
    }
    const uint8_t* hhea = font->data + font->info.hhea;
    font->ascender = read_s16(hhea + 4);
    font->descender = read_s16(hhea + 6);
    font->line_gap = read_s16(hhea + 8);
    // Text sizes are divided by this height, so a zero would give infinite scales and a negative
    // one mirrored text. The descender is normally negative, which makes the difference a sum.
    if (font->ascender - font->descender <= 0) {
        free(font->data);
        free(font);
        return NULL;
    }
    font->renderer = renderer;
    font->next = g_text.fonts;
    g_text.fonts = font;
    return font;
}

// Walks the links rather than the fonts, so taking out the newest font needs no special case. Null
// is accepted.
void font_free(Font* font) {
    if (!font) return;
    for (Font** p = &g_text.fonts; *p; p = &(*p)->next) {
        if (*p == font) {
            *p = font->next;
            break;
        }
    }
    free(font->data);
    free(font);
}

// Values are in font units and not scaled to a text size. Each output may be null, and a null font
// gives zeros.
void font_metrics(const Font* font, int* ascender, int* descender, int* line_gap) {
    if (ascender) *ascender = font ? font->ascender : 0;
    if (descender) *descender = font ? font->descender : 0;
    if (line_gap) *line_gap = font ? font->line_gap : 0;
}

// Fills exactly FONT_FACES entries. A face that fails is left NULL, which the drawing and
// measuring calls take as text of zero width.
void fonts_start(Renderer* renderer, const char* assets_dir, Font** fonts) {
    for (int i = 0; i < FONT_FACES; i++) {
        char path[400];
        snprintf(path, sizeof path, "%s/fonts/%s.ttf", assets_dir, FACE_FILES[i]);
        fonts[i] = font_load(renderer, path);
        if (!fonts[i]) log_line("font not loaded: %s", path);
    }
}

// ---- the display scale and fresh starts --------------------------------------------------------

static void start_fresh() {
    // Fonts can share a renderer, and its glyph page needs clearing only once, so the renderers
    // already done are remembered.
    const Renderer* cleared[8];
    int cleared_count = 0;
    for (Font* f = g_text.fonts; f; f = f->next) {
        // The cache has to be emptied together with the page: an entry left behind would point at
        // a region that other glyphs will soon fill.
        memset(f->cache, 0, sizeof f->cache);
        Renderer* r = f->renderer;
        // glyph_page holds the page index plus one, so zero means this renderer has no glyph page
        // yet.
        if (!r || r->atlas.glyph_page <= 0) continue;
        bool done = false;
        for (int i = 0; i < cleared_count; i++) done = done || cleared[i] == r;
        if (done) continue;
        atlas_clear_page(r, r->atlas.glyph_page - 1);
        if (cleared_count < 8) cleared[cleared_count++] = r;
    }
    g_text.fresh_starts++;
    g_text.start_fresh = false;
}

void set_display_scale(float scale) {
    // Written as a negated comparison so that NaN also falls back to 1.
    if (!(scale > 0.25f)) scale = 1.0f;
    // A fresh start asked for by a full cache or page is carried out here even when the scale has
    // not changed. Differences up to 0.001 are ignored, since each change throws away every cached
    // glyph.
    if (fabsf(scale - g_text.display_scale) > 0.001f || g_text.start_fresh) {
        g_text.display_scale = scale;
        start_fresh();
    }
}

float display_scale() { return g_text.display_scale; }

// Both are running totals since the program started.
TextStats text_stats() {
    TextStats s = {g_text.no_room, g_text.fresh_starts};
    return s;
}

// ---- glyphs ------------------------------------------------------------------------------------

static uint32_t byte_swap(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// Finds the entry for this key or claims a new one by linear probing. Entries are never removed
// singly, so the first unused slot proves the key is absent. A new entry comes back with made
// clear, and the caller must make the glyph.
static GlyphEntry* glyph_slot(Font* font, int code_point, uint32_t colour, int size_key) {
    uint32_t swapped = byte_swap(colour);
    uint32_t hash = ((uint32_t)code_point * 0x9E3779B1u) ^ (swapped * 0x85EBCA77u) ^ ((uint32_t)size_key * 40503u);
    hash &= 0xffffu;
    for (int i = 0; i < GLYPH_CACHE_SLOTS; i++) {
        GlyphEntry* e = &font->cache[(hash + (uint32_t)i) % GLYPH_CACHE_SLOTS];
        if (!e->used) {
            e->used = true;
            e->code_point = code_point;
            e->colour = swapped;
            e->size_key = size_key;
            return e;
        }
        if (e->code_point == code_point && e->colour == swapped && e->size_key == size_key) return e;
    }
    // Every slot holds another key. The caller skips this glyph but still moves the pen, so the
    // layout stays the same until the caches are emptied.
    g_text.start_fresh = true;
    return NULL;
}

// Rasterises one glyph, colours it and puts it in the atlas. Every outcome but a lack of atlas
// room sets made, so a glyph that can't be drawn is not tried again at each draw.
static void glyph_make(Font* font, GlyphEntry* e, int glyph, float device_size, uint32_t colour) {
    // The size spans ascender to descender, not the em square: ascender 1000, descender -200 and a
    // size of 24 give 0.02 pixels per font unit.
    float s = device_size / (float)(font->ascender - font->descender);
    int bx0, by0, bx1, by1;
    // Glyph 0 stands for a character the face lacks: its fallback box is not drawn.
    if (glyph == 0 || !stbtt_GetGlyphBox(&font->info, glyph, &bx0, &by0, &bx1, &by1)) {
        e->made = e->blank = true;
        return;
    }
    // Font y grows upwards and bitmap y downwards, so the top comes from -by1. Rounding outwards
    // keeps partly covered edges: at scale 0.02 a box from (60, -10) to (540, 710) gives x 1 to 11
    // and y -15 to 1, a bitmap of 10 by 16.
    int x0 = (int)floorf(bx0 * s), y0 = (int)floorf(-by1 * s);
    int x1 = (int)ceilf(bx1 * s), y1 = (int)ceilf(-by0 * s);
    int w = x1 - x0, h = y1 - y0;
    if (w < 1 || h < 1) {
        e->made = e->blank = true;
        return;
    }
    e->x0 = x0;
    e->y0 = y0;
    Renderer* r = font->renderer;
    // A glyph larger than a page would find no room even after a fresh start and would ask for
    // another one every time, so it is marked blank instead.
    bool fits_a_page = w + 2 <= ATLAS_PAGE_SIZE && h + 2 <= ATLAS_PAGE_SIZE;
    if (!r || !fits_a_page) {
        e->made = e->blank = true;
        return;
    }
    uint8_t* coverage = (uint8_t*)malloc((size_t)w * h);
    uint8_t* pixels = (uint8_t*)malloc((size_t)w * h * 4);
    if (!coverage || !pixels) {
        free(coverage);
        free(pixels);
        e->made = e->blank = true;
        return;
    }
    stbtt_MakeGlyphBitmap(&font->info, coverage, w, h, w, s, s, glyph);
    // The colour's lowest byte is red and its highest is alpha.
    float cr = (float)(colour & 0xff), cg = (float)((colour >> 8) & 0xff), cb = (float)((colour >> 16) & 0xff);
    float ca = (float)((colour >> 24) & 0xff);
    for (int i = 0; i < w * h; i++) {
        // The pixels are premultiplied: every channel is scaled by coverage times alpha. Opaque
        // red 200 at coverage 128 becomes red 100 with alpha 128.
        float weight = coverage[i] / 255.0f * ca / 255.0f;
        pixels[i * 4 + 0] = (uint8_t)lrintf(cr * weight);
        pixels[i * 4 + 1] = (uint8_t)lrintf(cg * weight);
        pixels[i * 4 + 2] = (uint8_t)lrintf(cb * weight);
        pixels[i * 4 + 3] = (uint8_t)lrintf(255.0f * weight);
    }
    free(coverage);
    int page = atlas_glyph_page(r);
    bool placed = page >= 0 ? atlas_alloc_on_page(r, page, w, h, pixels, &e->region)
                            : atlas_alloc(r, w, h, pixels, &e->region);
    free(pixels);
    if (!placed) {
        // Room comes back at the next frame's fresh start; the glyph is made again then.
        g_text.no_room++;
        // The entry stays used but not made, so further draws before the fresh start try again,
        // and each failure adds to no_room.
        g_text.start_fresh = true;
        return;
    }
    e->made = true;
    e->blank = false;
}

// ---- one line ----------------------------------------------------------------------------------

// Decodes one character at *p and moves past it; a broken sequence yields U+FFFD and stops at the
// byte that broke it, so the walk goes on from there.
static int next_code_point(const char** p) {
    const unsigned char* s = (const unsigned char*)*p;
    unsigned lead = s[0];
    // The lead byte tells the length of the UTF-8 sequence. For C3 A9 it is 2: the low five bits
    // of C3 give 3, and 3 * 64 + 41 is 233.
    int length = lead > 239 ? 4 : lead > 223 ? 3 : lead > 127 ? 2 : 1;
    if (length == 1) {
        *p += 1;
        return (int)lead;
    }
    int value = (int)(lead & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F));
    for (int i = 1; i < length; i++) {
        // The terminating zero fails this test as well, so a sequence cut off by the end of the
        // string never carries the walk past it. i is at least 1 here, so the walk always moves
        // on.
        if ((s[i] & 0xC0) != 0x80) {
            *p += i;
            return 0xFFFD;
        }
        value = (value << 6) | (s[i] & 0x3F);
    }
    *p += length;
    return value;
}

// Takes glyph indexes and returns font units. The older kern table is consulted only when the font
// has no GPOS table, so the two are never added together.
static float kerning(Font* font, int left, int right) {
    if (font->info.gpos) return (float)stbtt__GetGlyphGPOSInfoAdvance(&font->info, left, right);
    if (font->info.kern) return (float)stbtt__GetGlyphKernInfoAdvance(&font->info, left, right);
    return 0.0f;
}

// Gives the glyph index and sets *advance in font units. The table stores the index plus one so
// that glyph 0, a character the face lacks, can be remembered too.
static int glyph_of(Font* font, int code_point, int* advance) {
    if (code_point >= 0 && code_point < 256 && font->latin_glyph[code_point]) {
        *advance = font->latin_advance[code_point];
        return font->latin_glyph[code_point] - 1;
    }
    int glyph = stbtt_FindGlyphIndex(&font->info, code_point);
    if (glyph >= font->info.numGlyphs) glyph = 0;  // a damaged map may name glyphs the font lacks
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&font->info, glyph, advance, &bearing);
    if (code_point >= 0 && code_point < 256) {
        font->latin_glyph[code_point] = glyph + 1;
        font->latin_advance[code_point] = *advance;
    }
    return glyph;
}

static float kerning_of(Font* font, int left_code, int left, int right_code, int right) {
    if (left_code < 0 || left_code >= 256 || right_code < 0 || right_code >= 256) return kerning(font, left, right);
    int32_t* slot = &font->latin_kerning[left_code * 256 + right_code];
    // The low bit marks the slot as looked up, so a kerning of 0 is stored as 1. A value of -30
    // becomes -59, and shifting right gives -30 again. The shift left is done unsigned because the
    // value may be negative.
    if (!*slot) *slot = (int32_t)((uint32_t)(int32_t)kerning(font, left, right) << 1) | 1;
    return (float)(*slot >> 1);
}

// The one layout loop behind both drawing and measuring, so a measured width matches what is
// drawn. Returns the width in the caller's units, and 0 for a missing font, an empty text or a
// size that is not positive.
static float text_walk(Font* font, float size, float spacing, float x, float y, uint32_t colour,
                       const char* text, bool draw) {
    if (!font || !text || !text[0] || !(size > 0)) return 0.0f;
    float t = size / (float)(font->ascender - font->descender);
    float ds = g_text.display_scale;
    // The baseline is moved to a whole device pixel so that the glyph bitmaps are not resampled
    // vertically: at scale 1.5 a baseline of 26.1 is 39.15 pixels, rounded to 39 and so 26.
    float baseline = roundf((font->ascender * t + y) * ds) / ds;
    float device_size = size * ds;
    // Sizes are told apart to a tenth of a device pixel: 24.04 gives 240 and 24.06 gives 241.
    // Sizes with the same key share one bitmap.
    int size_key = (int)(device_size * 10.0f + 0.5f);
    Renderer* r = font->renderer;
    if (!r) draw = false;
    // The renderer's draw kind is set to text for the walk and put back at the end, so the
    // caller's later draws keep theirs.
    int kind = r ? r->draw_kind : DRAW_OTHER;
    if (draw) r->draw_kind = DRAW_TEXT;

    float pen = x;
    int previous = -1, previous_code = -1;
    const char* p = text;
    bool first = true;
    while (*p) {
        int code_point = next_code_point(&p);
        int advance = 0;
        int glyph = glyph_of(font, code_point, &advance);
        // Spacing goes between characters only: three letters at spacing 2 grow by 4.
        if (!first) pen += spacing;
        if (previous >= 0) pen += kerning_of(font, previous_code, previous, code_point, glyph) * t;
        first = false;
        if (draw) {
            GlyphEntry* e = glyph_slot(font, code_point, colour, size_key);
            if (e && !e->made) glyph_make(font, e, glyph, device_size, colour);
            if (e && e->made && !e->blank) {
                // Only the drawn position is rounded to a device pixel; the pen keeps its
                // fraction, so rounding errors don't add up along the line. x0 is in device pixels
                // and is divided by the scale to match.
                float gx = roundf(pen * ds) / ds + e->x0 / ds;
                float gy = baseline + e->y0 / ds;
                draw_region(r, &e->region, gx, gy, e->region.width / ds, e->region.height / ds);
            }
        }
        pen += advance * t;
        previous = glyph;
        previous_code = code_point;
    }
    if (draw) r->draw_kind = kind;
    return pen - x;
}

float draw_text(Font* font, float size, float x, float y, uint32_t colour, const char* text) {
    return text_walk(font, size, 0.0f, x, y, colour, text, true);
}

float draw_text_spaced(Font* font, float size, float spacing, float x, float y, uint32_t colour,
                       const char* text) {
    return text_walk(font, size, spacing, x, y, colour, text, true);
}

// Starts at x 0 with drawing off, so it touches neither the glyph cache nor the atlas and can't
// cause a fresh start.
float measure_text(Font* font, float size, const char* text) {
    return text_walk(font, size, 0.0f, 0.0f, 0.0f, 0, text, false);
}

// ---- the ellipsis cut --------------------------------------------------------------------------

static size_t char_start(const char* text, size_t n) {
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
    return n;
}

// The longest start of text[0, length) (on a character start) for which fits() holds; 0 if none.
struct FitProbe {
    Font* font;
    float size;
    float width;
    // Measured together with the start of the text: "..." for the ellipsis cut, empty when
    // wrapping splits a word.
    const char* suffix;
};

// The start and the suffix are measured as one string, so the kerning between them counts.
static bool probe_fits(const FitProbe* probe, const char* text, size_t n) {
    char buffer[WRAP_TEXT_BUFFER + 8];
    snprintf(buffer, sizeof buffer, "%.*s%s", (int)n, text, probe->suffix);
    return measure_text(probe->font, probe->size, buffer) <= probe->width;
}

// A binary search over byte positions that tries only character starts. lo is 0 or a start that
// fitted, and nothing above hi is still possible. It relies on longer starts being wider.
static size_t longest_fitting_start(const FitProbe* probe, const char* text, size_t length) {
    size_t lo = 0, hi = length;
    while (lo < hi) {
        // Rounding up keeps mid above lo, so each round shrinks the range.
        size_t mid = (lo + hi + 1) / 2;
        size_t candidate = char_start(text, mid);
        if (candidate <= lo) {
            // Inside the character at lo: the next character start is the one left to try.
            candidate = mid;
            while (candidate < length && ((unsigned char)text[candidate] & 0xC0) == 0x80) candidate++;
            // The next start lies beyond hi and no candidate is left. In "aéb" the starts are 0,
            // 1, 3 and 4; if 1 fits and 3 does not, lo is 1 and hi is 2, and the step from 1 leads
            // to 3.
            if (candidate > hi) break;
        }
        if (probe_fits(probe, text, candidate)) {
            lo = candidate;
        } else {
            hi = candidate - 1;
        }
    }
    return lo;
}

void fit_text(Font* font, float size, const char* text, float width, char* out, size_t capacity) {
    if (!out || capacity == 0) return;
    // Set first, so the output is a valid empty string when the text is null.
    out[0] = 0;
    if (!text) return;
    char source[FIT_TEXT_BUFFER];
    snprintf(source, sizeof source, "%s", text);
    size_t length = strlen(source);
    // A text longer than the buffer is cut on a character start, never inside a character.
    if (strlen(text) > length) length = char_start(text, length);
    source[length] = 0;
    if (measure_text(font, size, source) <= width) {
        snprintf(out, capacity, "%s", source);
        return;
    }
    // Stays 0 when no character fits beside the ellipsis; the result is then "..." alone, however
    // narrow the width.
    size_t n = 0;
    if (length >= 2) {
        FitProbe probe = {font, size, width, "..."};
        n = longest_fitting_start(&probe, source, length);
    }
    while (n > 0 && source[n - 1] == ' ') n--;
    snprintf(out, capacity, "%.*s...", (int)n, source);
}

// ---- wrapping ----------------------------------------------------------------------------------

struct WrapState {
    Font* font;
    float size, line_height, x, y;
    // The window of lines to draw, counted over the whole text and not per paragraph; y is where
    // the first line of the window goes.
    int first_line, lines_shown;
    uint32_t colour;
    bool draw;
    int lines;
};

// finished_by_overflow says that the line ended because the next word did not fit. Only then does
// the last line of the window get an ellipsis, as a sign that the text goes on.
static void emit_line(WrapState* w, const char* line, bool finished_by_overflow) {
    // Counted before the window test, so wrap_text returns the full number of lines even when few
    // or none are drawn.
    int n = w->lines++;
    if (!w->draw || n < w->first_line || n >= w->first_line + w->lines_shown) return;
    float y = w->y + (float)(n - w->first_line) * w->line_height;
    if (finished_by_overflow && n == w->first_line + w->lines_shown - 1) {
        char buffer[WRAP_TEXT_BUFFER + 4];
        snprintf(buffer, sizeof buffer, "%s...", line);
        draw_text(w->font, w->size, w->x, y, w->colour, buffer);
    } else {
        draw_text(w->font, w->size, w->x, y, w->colour, line);
    }
}

// Fills lines greedily, word by word. Runs of spaces shrink to one, and a paragraph without words
// emits no line, so "a", an empty line and "b" make two lines.
static void wrap_paragraph(WrapState* w, const char* text, size_t length, float width) {
    char line[WRAP_TEXT_BUFFER];
    line[0] = 0;
    size_t i = 0;
    while (i < length) {
        while (i < length && text[i] == ' ') i++;
        size_t start = i;
        while (i < length && text[i] != ' ') i++;
        // Only spaces were left at the end of the paragraph.
        if (i == start) break;
        const char* word = text + start;
        size_t word_length = i - start;
        if (word_length > WRAP_TEXT_BUFFER - 2) word_length = char_start(word, WRAP_TEXT_BUFFER - 2);

        if (line[0]) {
            char joined[WRAP_TEXT_BUFFER];
            int n = snprintf(joined, sizeof joined, "%s%s%.*s", line, " ", (int)word_length, word);
            // snprintf returns the length it wanted to write, so a result below the buffer size
            // means that joined was not cut short.
            if (n < (int)sizeof joined && measure_text(w->font, w->size, joined) <= width) {
                memcpy(line, joined, (size_t)n + 1);
                continue;
            }
            // The word did not fit behind the line; it goes on below as the start of the next one.
            emit_line(w, line, true);
            line[0] = 0;
        }
        // The word starts an empty line; one too wide for it is cut at character starts.
        while (word_length > 0) {
            char piece[WRAP_TEXT_BUFFER];
            snprintf(piece, sizeof piece, "%.*s", (int)word_length, word);
            if (measure_text(w->font, w->size, piece) <= width) {
                // The word, or the last piece of a cut one, stays in line without being emitted,
                // so the next word can still join it.
                memcpy(line, piece, word_length + 1);
                break;
            }
            FitProbe probe = {w->font, w->size, width, ""};
            size_t cut = longest_fitting_start(&probe, word, word_length);
            if (cut == 0) {  // not even one character fits: it takes a line of its own anyway
                const char* next = word;
                next_code_point(&next);
                cut = (size_t)(next - word);
                // With cut at least 1 and at most the rest of the word, the loop always ends and
                // word_length can't wrap below zero.
                if (cut > word_length) cut = word_length;
            }
            snprintf(piece, sizeof piece, "%.*s", (int)cut, word);
            emit_line(w, piece, false);
            word += cut;
            word_length -= cut;
        }
    }
    if (line[0]) emit_line(w, line, false);
}

// Wraps each newline-separated paragraph on its own while one WrapState carries the line count
// across them. With draw off it only counts, which lets a caller learn the height before drawing.
// Null text gives 0.
int wrap_text(Font* font, float size, float line_height, const char* text, float x, float y,
              float width, int first_line, int lines_shown, uint32_t colour, bool draw) {
    if (!text) return 0;
    WrapState w = {font, size, line_height, x, y, first_line, lines_shown, colour, draw, 0};
    const char* p = text;
    while (true) {
        const char* end = strchr(p, '\n');
        size_t length = end ? (size_t)(end - p) : strlen(p);
        wrap_paragraph(&w, p, length, width);
        if (!end) break;
        p = end + 1;
    }
    return w.lines;
}

// ---- statistics --------------------------------------------------------------------------------

void atlas_log_line(const Renderer* renderer) {
    int pages = 0;
    int64_t used = 0;
    if (renderer) atlas_stats(renderer, &pages, &used);
    // Counting at least one page avoids a division by zero when there is no renderer or no page
    // yet.
    double capacity = (double)(pages > 0 ? pages : 1) * ATLAS_PAGE_SIZE * ATLAS_PAGE_SIZE;
    log_line("atlas: %d pages, %.0f%% used; glyphs: %d found no room, %d fresh starts", pages,
             100.0 * (double)used / capacity, g_text.no_room, g_text.fresh_starts);
}
