// Drawn shapes for the screens: each (kind, sizes, colours) is rasterised once as premultiplied
// pixels into the atlas, then drawn from there by nine slices. The renderer owns the atlas.
#include "screens/ui_shapes.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "draw/renderer.h"

// Turns panels, outlines, shadows, gradients and glows into small textures, so drawing one later
// costs only textured quads. A ui_ draw function skips an empty rectangle, packs its sizes and
// colours into a ShapeKey and asks find_shape for the slot. On the first request make_shape
// computes the pixels and places them in the atlas; later requests reuse the region. The function
// then stretches it over the rectangle, through nine_slice where corners must keep their size. All
// of them share one fixed table that belongs to one renderer at a time and is emptied when a
// different one is passed in.
enum ShapeKind {
    SHAPE_FLAT = 1,
    SHAPE_ROUND = 2,
    SHAPE_OUTLINE = 3,
    SHAPE_SHADOW = 4,
    SHAPE_GRADIENT_V = 5,
    SHAPE_GLOW = 6,
    SHAPE_GRADIENT_H = 8,
    SHAPE_TILE = 9,
};

// Slots are not given back one by one, so this caps the distinct shapes for one renderer. Each new
// colour or size takes a slot, and a value that changes every frame would use the table up.
enum { SHAPE_SLOTS = 1024 };

// What makes two shapes the same texture. p1 is the radius in tenths of a pixel, p2 the outline's
// thickness or the shadow's blur in tenths, p3 the tile's fade in thousandths; whatever a kind
// does not use stays 0, so equal shapes get equal keys.
struct ShapeKey {
    int kind, p1, p2, p3;
    uint32_t c1, c2;
};

// One table entry. With used set and failed clear, region is ready to draw; with both set, the
// shape could not be made and is not tried again.
struct ShapeSlot {
    ShapeKey key;
    AtlasRegion region;
    int corner;  // texture pixels of one corner, for nine slices
    int pad;     // shadows reach this far outside their rectangle
    bool used, failed;
};

// Main thread only; forgotten when another renderer (a test's) comes along.
static ShapeSlot g_slots[SHAPE_SLOTS];
// Compared by address only, to tell whether the regions in g_slots belong to the renderer now
// drawing.
static const Renderer* g_owner;
static int g_made;

static bool same_key(const ShapeKey& a, const ShapeKey& b) {
    return a.kind == b.kind && a.p1 == b.p1 && a.p2 == b.p2 && a.p3 == b.p3 && a.c1 == b.c1 &&
           a.c2 == b.c2;
}

// Writes one premultiplied pixel: the colour's alpha times the coverage scales all three colour
// bytes. White at alpha 0x80 with coverage 0.5 gives a weight of about 0.25 and the bytes 64, 64,
// 64, 64. The clamp lets callers pass a raw distance such as 0.5 - d.
static void put_pixel(uint8_t* px, uint32_t colour, float coverage) {
    if (coverage < 0.0f) coverage = 0.0f;
    if (coverage > 1.0f) coverage = 1.0f;
    float w = (float)(colour >> 24) / 255.0f * coverage;
    px[0] = (uint8_t)((float)(colour & 0xff) * w + 0.5f);
    px[1] = (uint8_t)((float)((colour >> 8) & 0xff) * w + 0.5f);
    px[2] = (uint8_t)((float)((colour >> 16) & 0xff) * w + 0.5f);
    px[3] = (uint8_t)(255.0f * w + 0.5f);
}

// Signed distance from (x, y) to a rounded square of side n (offset by inset) and radius rad.
static float round_square_distance(float x, float y, float n, float inset, float rad) {
    // Negative inside, 0 on the edge, positive outside. With n 12, inset 0 and rad 5 the centre
    // gives -6, and the edge pixel at (0.5, 6) gives -0.5, which the callers' 0.5 - d turns into
    // full coverage.
    float half = n / 2.0f - inset;
    float qx = fabsf(x - n / 2.0f) - (half - rad);
    float qy = fabsf(y - n / 2.0f) - (half - rad);
    float ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
    float inside = qx > qy ? qx : qy;
    if (inside > 0) inside = 0;
    return sqrtf(ox * ox + oy * oy) + inside - rad;
}

// Mixes all four bytes, alpha included, before premultiplying. t must stay within 0 to 1, or a
// channel leaves its byte and spills into its neighbours.
static uint32_t mix_channels(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        float x = (float)((a >> s) & 0xff), y = (float)((b >> s) & 0xff);
        out |= (uint32_t)(x + (y - x) * t + 0.5f) << s;
    }
    return out;
}

static bool make_shape(Renderer* r, ShapeSlot* slot) {
    const ShapeKey& k = slot->key;
    float rad = (float)k.p1 / 10.0f;
    // A flat colour needs only a 3 x 3 block: ui_fill_rect samples its middle, a full texel away
    // from whatever lies next to it in the atlas.
    int w = 3, h = 3;
    switch (k.kind) {
        case SHAPE_ROUND: w = h = 2 * (int)ceilf(rad) + 2; slot->corner = (int)ceilf(rad); break;
        case SHAPE_OUTLINE: {
            // The corner must hold both the arc and the whole band, so the larger of radius and
            // thickness sets its size.
            float t = (float)k.p2 / 10.0f, m = rad > t ? rad : t;
            w = h = 2 * (int)ceilf(m) + 4;
            slot->corner = (int)ceilf(m) + 1;
            break;
        }
        case SHAPE_SHADOW: {
            float blur = (float)k.p2 / 10.0f;
            // The blur's standard deviation is blur / 2, so 1.5 x blur is three deviations, where
            // about 0.1 % of the shadow is left. Radius 18 and blur 20 give a pad of 30, a corner
            // of 78 and a texture 158 wide.
            slot->pad = (int)ceilf(1.5f * blur);
            slot->corner = (int)ceilf(2.0f * (float)slot->pad + rad);
            w = h = 2 * slot->corner + 2;
            break;
        }
        case SHAPE_GRADIENT_V: w = 2; h = 256; break;
        case SHAPE_GRADIENT_H: w = 256; h = 2; break;
        case SHAPE_GLOW: w = h = 64; break;
        case SHAPE_TILE: w = 188; h = 282; break;
        default: break;
    }
    uint8_t* px = (uint8_t*)malloc((size_t)w * (size_t)h * 4);
    if (!px) return false;
    float n = (float)w;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint8_t* p = px + ((size_t)y * (size_t)w + (size_t)x) * 4;
            float cx = (float)x + 0.5f, cy = (float)y + 0.5f;
            switch (k.kind) {
                case SHAPE_FLAT: put_pixel(p, k.c1, 1.0f); break;
                case SHAPE_ROUND: put_pixel(p, k.c1, 0.5f - round_square_distance(cx, cy, n, 0, rad)); break;
                case SHAPE_OUTLINE: {
                    float t = (float)k.p2 / 10.0f;
                    float d = round_square_distance(cx, cy, n, 0, rad);
                    // a covers the band's inner edge and b its outer one, so the line grows
                    // inwards from the shape's edge. At thickness 1.5, d = -0.5 gives full
                    // coverage and d = -1.5 gives half.
                    float a = t + d + 0.5f, b = 0.5f - d;
                    put_pixel(p, k.c1, (a < 1 ? a : 1) * (b < 1 ? b : 1));
                    break;
                }
                case SHAPE_SHADOW: {
                    float blur = (float)k.p2 / 10.0f;
                    float d = round_square_distance(cx, cy, n, (float)slot->pad, rad);
                    // The Gaussian falloff of a straight edge: exactly half strength at d = 0. A
                    // blur of 0 would divide by zero, so it takes the plain antialiased edge
                    // instead.
                    float c = blur <= 0 ? 0.5f - d : 0.5f * (float)erfc(d / (0.5f * blur * 1.41421356f));
                    put_pixel(p, k.c1, c);
                    break;
                }
                case SHAPE_GRADIENT_V: put_pixel(p, mix_channels(k.c1, k.c2, (float)y / 255.0f), 1.0f); break;
                case SHAPE_GRADIENT_H: put_pixel(p, mix_channels(k.c1, k.c2, (float)x / 255.0f), 1.0f); break;
                case SHAPE_TILE: {
                    float d;
                    // A rounded rectangle w x h: measure against the nearer of the two square ends.
                    float qx = fabsf(cx - (float)w / 2) - ((float)w / 2 - rad);
                    float qy = fabsf(cy - (float)h / 2) - ((float)h / 2 - rad);
                    float ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
                    float inside = qx > qy ? qx : qy;
                    d = sqrtf(ox * ox + oy * oy) + (inside > 0 ? 0 : inside) - rad;
                    float fade = (float)k.p3 / 1000.0f;
                    // t runs from 0 at the top to 1 where the fade ends: at fade 0.6 that is row
                    // 169.2 of 282. c1's alpha only weighs the mix, and the tile's own alpha comes
                    // from c2.
                    float t = cy / ((float)h * fade);
                    float a = t >= 1 ? 0 : (1 - t) * (float)(k.c1 >> 24) / 255.0f;
                    uint32_t top = k.c1 | 0xff000000u;
                    uint32_t mixed = mix_channels(k.c2, top, a);
                    put_pixel(p, (mixed & 0x00ffffffu) | (k.c2 & 0xff000000u), 0.5f - d);
                    break;
                }
                case SHAPE_GLOW: {
                    float dx = cx - 32.0f, dy = cy - 32.0f;
                    // s falls from 1 at the centre to 0 at 32 pixels, and the smoothstep curve
                    // flattens both ends. Halfway out, at 16 pixels, coverage is 0.5; the square's
                    // corners stay clear.
                    float s = 1.0f - 2.0f * sqrtf(dx * dx + dy * dy) / 64.0f;
                    put_pixel(p, k.c1, s <= 0 ? 0 : s * s * (3.0f - 2.0f * s));
                    break;
                }
            }
        }
    }
    bool ok = atlas_alloc(r, w, h, px, &slot->region);
    free(px);
    return ok;
}

// Returns the shape's slot, making it on first use, or null when it could not be made or the table
// is full. Callers then draw nothing.
static const ShapeSlot* find_shape(Renderer* r, ShapeKey key) {
    if (g_owner != r) {
        memset(g_slots, 0, sizeof g_slots);
        g_owner = r;
        g_made = 0;
    }
    uint32_t h = (uint32_t)key.kind * 0x9E3779B1u ^ (uint32_t)key.p1 * 40503u ^
                 (uint32_t)key.p2 * 0x85EBCA77u ^ (uint32_t)key.p3 * 0xC2B2AE3Du ^
                 key.c1 * 668265263u ^ key.c2 * 374761393u;
    // The modulo keeps only the low ten bits, so the high half is folded in first.
    h = (h ^ (h >> 16)) % SHAPE_SLOTS;
    // Linear probing from the hashed slot. Since single entries are never removed, the first
    // unused slot proves the key is absent and is where it goes.
    for (int i = 0; i < SHAPE_SLOTS; i++) {
        ShapeSlot* s = &g_slots[(h + (uint32_t)i) % SHAPE_SLOTS];
        if (s->used) {
            if (same_key(s->key, key)) return s->failed ? nullptr : s;
            continue;
        }
        s->used = true;
        s->key = key;
        s->failed = !make_shape(r, s);
        if (!s->failed) g_made++;
        return s->failed ? nullptr : s;
    }
    return nullptr;
}

// Rounding to tenths lets nearly equal sizes share one texture: 17.96 and 18.0 both become 180.
static int tenths(float v) { return (int)lroundf(v * 10.0f); }

// Draws the four corners at their own size and stretches the edges and the middle. It takes the
// width for both directions, so the texture must be square, with two texels between its corners.
static void nine_slice(Renderer* r, const ShapeSlot* s, float x, float y, float w, float h) {
    if (w <= 0 || h <= 0) return;
    const AtlasRegion& g = s->region;
    float k = (float)s->corner, n = (float)g.width;
    // In a small rectangle the corners shrink to half its side so that they never overlap: a
    // corner of 24 in a height of 30 is drawn 15 high, with nothing left between.
    float c = k;
    if (c > w / 2) c = w / 2;
    if (c > h / 2) c = h / 2;
    float dx[4] = {x, x + c, x + w - c, x + w};
    float dy[4] = {y, y + c, y + h - c, y + h};
    // The middle slice keeps half a texel off the corners so that filtering cannot bleed.
    float t0[3] = {0, k + 0.5f, n - k}, t1[3] = {k, n - k - 0.5f, n};
    for (int j = 0; j < 3; j++) {
        for (int i = 0; i < 3; i++) {
            draw_quad(r, g.page, (float)g.x + t0[i], (float)g.y + t0[j], (float)g.x + t1[i],
                      (float)g.y + t1[j], dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]);
        }
    }
}

void ui_fill_rect(Renderer* r, float x, float y, float w, float h, uint32_t colour) {
    if (w <= 0 || h <= 0 || (colour >> 24) == 0) return;
    const ShapeSlot* s = find_shape(r, {SHAPE_FLAT, 0, 0, 0, colour, 0});
    if (!s) return;
    float u = (float)s->region.x + 1.5f, v = (float)s->region.y + 1.5f;
    draw_quad(r, s->region.page, u, v, u, v, x, y, w, h);
}

void ui_fill_round_rect(Renderer* r, float x, float y, float w, float h, float radius,
                        uint32_t colour) {
    // Below half a pixel the rounding would hardly show, so the flat texture is used.
    if (radius < 0.5f) {
        ui_fill_rect(r, x, y, w, h, colour);
        return;
    }
    if (w <= 0 || h <= 0 || (colour >> 24) == 0) return;
    if (const ShapeSlot* s = find_shape(r, {SHAPE_ROUND, tenths(radius), 0, 0, colour, 0}))
        nine_slice(r, s, x, y, w, h);
}

void ui_stroke_round_rect(Renderer* r, float x, float y, float w, float h, float radius,
                          float thickness, uint32_t colour) {
    if (w <= 0 || h <= 0 || (colour >> 24) == 0) return;
    if (const ShapeSlot* s =
            find_shape(r, {SHAPE_OUTLINE, tenths(radius), tenths(thickness), 0, colour, 0}))
        nine_slice(r, s, x, y, w, h);
}

void ui_draw_shadow(Renderer* r, float x, float y, float w, float h, float radius, float blur,
                    uint32_t colour) {
    if (w <= 0 || h <= 0 || (colour >> 24) == 0) return;
    if (const ShapeSlot* s =
            find_shape(r, {SHAPE_SHADOW, tenths(radius), tenths(blur), 0, colour, 0})) {
        // The rectangle grows by the pad on each side, because the texture holds the shadow's edge
        // that far in. A width of 100 with blur 20 is drawn 160 wide.
        float p = (float)s->pad;
        nine_slice(r, s, x - p, y - p, w + 2 * p, h + 2 * p);
    }
}

void ui_fill_gradient_v(Renderer* r, float x, float y, float w, float h, uint32_t top,
                        uint32_t bottom) {
    // Skipped only when both ends are clear, since one clear end makes a fade. The clear end's
    // red, green and blue still count in the mix, so a pure fade needs the same colour at both
    // ends.
    if (w <= 0 || h <= 0 || ((top | bottom) >> 24) == 0) return;
    const ShapeSlot* s = find_shape(r, {SHAPE_GRADIENT_V, 0, 0, 0, top, bottom});
    if (!s) return;
    // u lies between the two equal columns, and v runs from the first row's centre to the last
    // one's, so both ends show their exact colour.
    float u = (float)s->region.x + 1.0f;
    draw_quad(r, s->region.page, u, (float)s->region.y + 0.5f, u, (float)s->region.y + 255.5f, x, y, w, h);
}

void ui_fill_gradient_h(Renderer* r, float x, float y, float w, float h, uint32_t left,
                        uint32_t right) {
    if (w <= 0 || h <= 0 || ((left | right) >> 24) == 0) return;
    const ShapeSlot* s = find_shape(r, {SHAPE_GRADIENT_H, 0, 0, 0, left, right});
    if (!s) return;
    float v = (float)s->region.y + 1.0f;
    draw_quad(r, s->region.page, (float)s->region.x + 0.5f, v, (float)s->region.x + 255.5f, v, x, y, w, h);
}

void ui_fill_gradient_h_span(Renderer* r, float x, float y, float w, float h, uint32_t left,
                             uint32_t right, float t0, float t1) {
    if (w <= 0 || h <= 0 || ((left | right) >> 24) == 0) return;
    // The same key as ui_fill_gradient_h, so any number of spans share one strip. Rectangles with
    // 0 to 0.5 and 0.5 to 1 join without a step; values outside 0 to 1 would read past the strip.
    const ShapeSlot* s = find_shape(r, {SHAPE_GRADIENT_H, 0, 0, 0, left, right});
    if (!s) return;
    float v = (float)s->region.y + 1.0f, u = (float)s->region.x + 0.5f;
    draw_quad(r, s->region.page, u + 255.0f * t0, v, u + 255.0f * t1, v, x, y, w, h);
}

void ui_draw_glow(Renderer* r, float x, float y, float w, float h, uint32_t colour) {
    if (w <= 0 || h <= 0 || (colour >> 24) == 0) return;
    const ShapeSlot* s = find_shape(r, {SHAPE_GLOW, 0, 0, 0, colour, 0});
    if (!s) return;
    draw_region(r, &s->region, x, y, w, h);
}

void ui_fill_tile(Renderer* r, float x, float y, float w, float h, float radius, uint32_t top,
                  uint32_t bottom, float fade) {
    if (w <= 0 || h <= 0) return;
    // The radius counts in pixels of the 188 x 282 texture and scales with it: 18 looks like 36 on
    // a tile drawn 376 wide.
    const ShapeSlot* s = find_shape(r, {SHAPE_TILE, tenths(radius), 0, (int)lroundf(fade * 1000.0f), top, bottom});
    if (s) draw_region(r, &s->region, x, y, w, h);
}

// Failed shapes are not counted, and the count restarts when find_shape meets another renderer.
int ui_shape_count() { return g_made; }
