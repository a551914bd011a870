// The icon set: each icon is layers of signed distances in a 72 x 72 design space, covered at
// the pixel size and put over each other with straight alpha, then into the atlas premultiplied.
#include "draw/icons.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "draw/pictures.h"
#include "draw/shapes_private.h"

// Paints each icon by measuring, at a pixel's centre, how far it lies from the icon's shapes,
// turning that distance into soft-edged coverage and blending the layers. The results live in the
// renderer's shape cache: icons_set_scale fills it for the wanted sizes, and icon_region fills it
// on demand if that has not happened. Drawing then goes from draw_icon through icon_region to a
// cached region, so the distance functions run when sizes change and not once a draw.
struct V2 {
    float x, y;
};

static float len(float x, float y) { return sqrtf(x * x + y * y); }

// Projects p onto the line a-b and clamps the position t to 0..1, which gives strokes round ends.
// With a = (0, 0), b = (10, 0) and p = (13, 4), t is 1.3, clamped to 1, and the distance is 5. A
// zero-length segment keeps t at 0 and measures to a.
static float segment(V2 p, V2 a, V2 b) {
    float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
    float l2 = bx * bx + by * by;
    float t = l2 > 0 ? (px * bx + py * by) / l2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return len(px - bx * t, py - by * t);
}

static float disc(V2 p, V2 c, float r) { return len(p.x - c.x, p.y - c.y) - r; }
// Distance to the circle's line, zero on the line and positive on both sides. Subtracting half a
// stroke makes a band: radius 12 less 3.8 covers radii 8.2 to 15.8.
static float ring(V2 p, V2 c, float r) { return fabsf(len(p.x - c.x, p.y - c.y) - r); }

// Rounded box about c with half-size (hx, hy) and corner radius r.
static float round_box(V2 p, V2 c, float hx, float hy, float r) {
    // q is measured from the box shrunk by r, so outside a corner the distance runs to the
    // corner's centre and r is taken off at the end. At the centre of a 20 x 20 half-size box with
    // r = 8, q is -12 both ways and the result is -20, the depth to the nearest edge.
    float qx = fabsf(p.x - c.x) - hx + r, qy = fabsf(p.y - c.y) - hy + r;
    float ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
    float in = qx > qy ? qx : qy;
    return len(ox, oy) + (in < 0 ? in : 0) - r;
}

// A circle of radius 16 about the centre with a gap between angles g0 and g1 (y down).
static float gapped_arc(V2 p, float g0, float g1) {
    // atan2f answers in -pi..pi, so a gap must not cross the left side where the angle jumps. With
    // y down, -pi/2 points up. Inside the gap the nearest point is one of the arc's two ends,
    // which become round caps.
    float a = atan2f(p.y - 36, p.x - 36);
    if (a > g0 && a < g1) {
        float d0 = len(p.x - (36 + 16 * cosf(g0)), p.y - (36 + 16 * sinf(g0)));
        float d1 = len(p.x - (36 + 16 * cosf(g1)), p.y - (36 + 16 * sinf(g1)));
        return d0 < d1 ? d0 : d1;
    }
    return ring(p, {36, 36}, 16);
}

static float minf(float a, float b) { return a < b ? a : b; }
static float maxf(float a, float b) { return a > b ? a : b; }

struct Layer {
    float r, g, b, alpha;
    float distance;  // design units; below 0 inside
};

static const float WHITE[3] = {243, 246, 251}, INK[3] = {5, 7, 13};

// Colours stay on the 0 to 255 scale while alpha is 0 to 1; paint_icon relies on both.
static Layer layer(const float c[3], float d, float alpha = 1) { return {c[0], c[1], c[2], alpha, d}; }

// The layers of an icon at design point p, bottom first; returns how many.
static int icon_layers(int icon, V2 p, Layer out[3]) {
    const V2 C = {36, 36};
    // Radius 34 in a half-width of 36 leaves 2 design units for the soft edge, so the disc isn't
    // cut flat at the square's sides.
    float base = disc(p, C, 34);
    switch (icon) {
        case ICON_PS_CROSS:
            out[0] = layer(WHITE, base);
            // The minimum of two distances is the union of the shapes. Taking 3.8 off afterwards
            // gives both strokes a width of 7.6 units.
            out[1] = layer(INK, minf(segment(p, {47.5f, 24.5f}, {24.5f, 47.5f}), segment(p, {24.5f, 24.5f}, {47.5f, 47.5f})) - 3.8f);
            return 2;
        case ICON_PS_CIRCLE:
            out[0] = layer(WHITE, base);
            out[1] = layer(INK, ring(p, C, 12) - 3.8f);
            return 2;
        case ICON_PS_TRIANGLE:
            out[0] = layer(WHITE, base);
            out[1] = layer(INK, minf(minf(segment(p, {51.5f, 46.5f}, {36, 19.5f}), segment(p, {20.5f, 46.5f}, {51.5f, 46.5f})),
                                     segment(p, {36, 19.5f}, {20.5f, 46.5f})) - 3.23f);
            return 2;
        case ICON_PS_SQUARE:
            out[0] = layer(WHITE, base);
            // fabsf turns the filled box into its outline, then 3.8 gives the outline its
            // half-width.
            out[1] = layer(INK, fabsf(round_box(p, C, 11.5f, 11.5f, 2)) - 3.8f);
            return 2;
        case ICON_PS_OPTIONS:
            out[0] = layer(WHITE, base);
            out[1] = layer(INK, minf(minf(segment(p, {25, 45}, {47, 45}), segment(p, {25, 36}, {47, 36})),
                                     segment(p, {25, 27}, {47, 27})) - 3.04f);
            return 2;
        // The four Xbox icons are a coloured disc alone; no letter is part of their layers.
        case ICON_XBOX_A: { static const float c[3] = {108, 192, 74}; out[0] = layer(c, base); return 1; }
        case ICON_XBOX_B: { static const float c[3] = {226, 76, 60}; out[0] = layer(c, base); return 1; }
        case ICON_XBOX_Y: { static const float c[3] = {242, 193, 46}; out[0] = layer(c, base); return 1; }
        case ICON_XBOX_X: { static const float c[3] = {60, 134, 226}; out[0] = layer(c, base); return 1; }
        case ICON_DPAD:
        case ICON_DPAD_UP_DOWN:
        case ICON_DPAD_LEFT_RIGHT: {
            float vertical = round_box(p, C, 10, 31, 4), horizontal = round_box(p, C, 31, 10, 4);
            float both = minf(vertical, horizontal);
            if (icon == ICON_DPAD) {
                out[0] = layer(WHITE, both);
                return 1;
            }
            float centre = round_box(p, C, 10, 10, 0);
            // The maximum with a negated distance cuts a shape out. The centre square is where the
            // arms cross, so it stays at the dim 0.38 layer while the chosen arm is bright. At the
            // very centre the arm gives -10 and the cut gives 10, so the bright layer is absent
            // there.
            float bright = maxf(icon == ICON_DPAD_UP_DOWN ? vertical : horizontal, -centre);
            out[0] = layer(WHITE, both, 0.38f);
            out[1] = layer(WHITE, bright);
            return 2;
        }
        case ICON_SEARCH:
            out[0] = layer(WHITE, minf(ring(p, {31, 31}, 13.5f), segment(p, {41.5f, 41.5f}, {55, 55})) - 3.1f);
            return 1;
        case ICON_SURPRISE: {
            float d = fabsf(round_box(p, C, 20, 20, 8)) - 2.79f;
            const V2 dots[5] = {{26.5f, 45.5f}, {45.5f, 26.5f}, {45.5f, 45.5f}, {26.5f, 26.5f}, {36, 36}};
            for (const V2& q : dots) d = minf(d, disc(p, q, 3.7f));
            out[0] = layer(WHITE, d);
            return 1;
        }
        case ICON_SETTINGS: {
            float d = ring(p, C, 11) - 3.1f;
            for (int i = 0; i < 8; i++) {
                // 0.78539816 is pi / 4: eight teeth, 45 degrees apart. Their half-width differs
                // from the ring's, so each is taken off before the minimum.
                float a = (float)i * 0.78539816f;
                d = minf(d, segment(p, {36 + 15 * cosf(a), 36 + 15 * sinf(a)}, {36 + 21 * cosf(a), 36 + 21 * sinf(a)}) - 3.6f);
            }
            out[0] = layer(WHITE, d);
            return 1;
        }
        case ICON_SLEEP:
            // A crescent: the first disc with the second, shifted up and to the right, cut out of
            // it.
            out[0] = layer(WHITE, maxf(disc(p, {33, 38}, 19), -disc(p, {44, 28}, 16.5f)));
            return 1;
        case ICON_RESTART: {
            float d = gapped_arc(p, -1.5f, -0.45f) - 3.1f;
            float c = cosf(-1.5f), s = sinf(-1.5f);
            // P is the arc's end at the start of the gap. The tip lies 9 units further along the
            // tangent (-s, c), and the two strokes run back from it to points 8 units inside and
            // outside the circle. Changing the gap's start angle means changing it here too.
            V2 P = {36 + 16 * c, 36 + 16 * s};
            V2 tip = {P.x + 9 * -s, P.y + 9 * c};
            d = minf(d, segment(p, tip, {P.x - 8 * c, P.y - 8 * s}) - 2.79f);
            d = minf(d, segment(p, tip, {P.x + 8 * c, P.y + 8 * s}) - 2.79f);
            out[0] = layer(WHITE, d);
            return 1;
        }
        case ICON_SHUT_DOWN:
            // The gap is centred on -1.57, straight up, where the vertical stroke passes through
            // it.
            out[0] = layer(WHITE, minf(gapped_arc(p, -2.2f, -0.94f), segment(p, {36, 15}, {36, 35})) - 3.1f);
            return 1;
        case ICON_QUIT: {
            const V2 s[6][2] = {{{18, 55}, {31, 55}},   {{18, 17}, {18, 55}},       {{31, 17}, {18, 17}},
                                {{47.5f, 45.5f}, {57, 36}}, {{47.5f, 26.5f}, {57, 36}}, {{31, 36}, {57, 36}}};
            float d = 1e9f;
            for (const auto& q : s) d = minf(d, segment(p, q[0], q[1]));
            out[0] = layer(WHITE, d - 3.1f);
            return 1;
        }
        case ICON_FAVOURITE: {
            static const float red[3] = {255, 30, 39};
            // The heart's lower part, an intersection of half-planes. 0.70711 is 1 / sqrt(2) and
            // makes the diagonals true distances. The right diagonal is 11 units from the right
            // disc's centre, (89.056 - 73.5) * 0.70711, so it touches the disc without a notch;
            // the diagonals meet at about (36, 53.06).
            float region = maxf(maxf((p.x + p.y - 89.056f) * 0.70711f, (p.y - p.x - 17.056f) * 0.70711f),
                                maxf(28.5f - p.y, maxf(19.22f - p.x, p.x - 52.78f)));
            out[0] = layer(red, minf(minf(disc(p, {27, 28.5f}, 11), disc(p, {45, 28.5f}, 11)), region));
            return 1;
        }
    }
    return 0;
}

uint8_t* paint_icon(int icon, int n) {
    if (icon < 0 || icon >= ICON_TOTAL || n < 1) return nullptr;
    uint8_t* px = (uint8_t*)calloc((size_t)n * (size_t)n, 4);
    if (!px) return nullptr;
    float to_design = 72.0f / (float)n, to_pixels = (float)n / 72.0f;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            // Samples the pixel's centre. At n = 36 one pixel is 2 design units, so pixel 0
            // samples 1.0.
            V2 p = {((float)i + 0.5f) * to_design, ((float)j + 0.5f) * to_design};
            Layer ls[3];
            int count = icon_layers(icon, p, ls);
            float r = 0, g = 0, b = 0, a = 0;  // straight colour
            for (int k = 0; k < count; k++) {
                float e = ls[k].distance * to_pixels;
                // Distance in pixels becomes a ramp one pixel wide: full at -0.5, half on the
                // edge, a quarter at 0.25, nothing from 0.5. Working in pixels keeps edges equally
                // sharp at any size.
                float cov = e <= -0.5f ? 1.0f : (e >= 0.5f ? 0.0f : 0.5f - e);
                float sa = cov * ls[k].alpha;
                float oa = sa + a * (1 - sa);
                if (oa > 0) {
                    // The sum is weighted by alpha, so it is divided by the new alpha to stay
                    // straight. A layer covering 0.5 over an alpha of 0.38 gives 0.5 + 0.38 * 0.5
                    // = 0.69. The test above avoids dividing by zero where nothing is painted.
                    r = (ls[k].r * sa + r * a * (1 - sa)) / oa;
                    g = (ls[k].g * sa + g * a * (1 - sa)) / oa;
                    b = (ls[k].b * sa + b * a * (1 - sa)) / oa;
                }
                a = oa;
            }
            uint8_t* o = px + ((size_t)j * (size_t)n + (size_t)i) * 4;
            o[0] = (uint8_t)(r + 0.5f);
            o[1] = (uint8_t)(g + 0.5f);
            o[2] = (uint8_t)(b + 0.5f);
            o[3] = (uint8_t)(a * 255.0f + 0.5f);
        }
    return px;
}

bool make_icons(Renderer* r, int small_size, int large_size, AtlasRegion regions[ICON_TOTAL]) {
    if (small_size < 16) small_size = 16;
    if (small_size > 256) small_size = 256;
    if (large_size < small_size) large_size = small_size;
    if (large_size > 256) large_size = 256;
    bool all = true;
    for (int i = 0; i < ICON_TOTAL; i++) {
        // Depends on the order of IconId: ids before ICON_SEARCH are small, the rest large.
        int n = i < ICON_SEARCH ? small_size : large_size;
        uint8_t* straight = paint_icon(i, n);
        // Scaling to the same size with radius 0 changes no geometry; it is used for its
        // premultiplying.
        uint8_t* px = straight ? scale_picture(straight, n, n, n, n, 0) : nullptr;  // premultiplied
        bool ok = px && shared_page_alloc(r, n, n, px, &regions[i]);
        // Page -1 marks an icon that could not be made; icon_region turns it into null. The loop
        // goes on, so one failure doesn't cost the other icons.
        if (!ok) regions[i] = AtlasRegion{-1, 0, 0, 0, 0};
        all = all && ok;
        free(straight);
        free(px);
    }
    return all;
}

static int round_size(float v) { return (int)floorf(v + 0.5f); }

static ShapeCache* icons_ready(Renderer* r, int small_size, int large_size) {
    ShapeCache* c = shape_cache(r);
    if (!c) return nullptr;
    // Compares the sizes as asked for, before make_icons clamps them. A scale that asks for 12
    // stores 12 although 16 is painted, so the next frame matches and doesn't repaint.
    if (c->icons_made && c->icon_small == small_size && c->icon_large == large_size) return c;
    c->icon_small = small_size;
    c->icon_large = large_size;
    c->icons_failed = !make_icons(r, small_size, large_size, c->icons);
    // Set even when some icons failed, so a full page doesn't cause a repaint on each call;
    // icons_failed keeps the outcome.
    c->icons_made = true;
    return c;
}

void icons_set_scale(Renderer* r, float scale) {
    // Written as a negated comparison so that NaN also falls back to 1.
    if (!(scale > 0)) scale = 1;
    icons_ready(r, round_size(40 * scale), round_size(60 * scale));
}

const AtlasRegion* icon_region(Renderer* r, int icon) {
    if (icon < 0 || icon >= ICON_TOTAL) return nullptr;
    ShapeCache* c = shape_cache(r);
    if (!c) return nullptr;
    // An icon asked for while none are made is painted at the last sizes, or at 40 and 60 when
    // there were none.
    if (!c->icons_made) c = icons_ready(r, c->icon_small ? c->icon_small : 40, c->icon_large ? c->icon_large : 60);
    if (!c || c->icons[icon].page < 0 || c->icons[icon].width <= 0) return nullptr;
    return &c->icons[icon];
}

void draw_icon(Renderer* r, int icon, float x, float y, float size) {
    const AtlasRegion* g = icon_region(r, icon);
    if (!g) return;
    // The previous kind is put back after the draw, so drawing an icon in the middle of other work
    // doesn't change how later draws are labelled.
    int kind = r->draw_kind;
    r->draw_kind = DRAW_ICON;
    draw_region(r, g, x, y, size, size);
    r->draw_kind = kind;
}

void icon_sizes(Renderer* r, int* small_size, int* large_size) {
    ShapeCache* c = r->shapes;
    *small_size = c && c->icons_made ? c->icon_small : 0;
    *large_size = c && c->icons_made ? c->icon_large : 0;
}
