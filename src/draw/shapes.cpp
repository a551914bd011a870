// The shape cache of one renderer: 4,096 entries keyed by geometry, rasterised as white coverage
// onto the glyph page (so shapes and text share draw calls) and made again after that page is
// emptied. Colours ride on the vertices. Icons live in icons.cpp.
#include "draw/shapes.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "draw/renderer.h"
#include "draw/shapes_private.h"

// ---- rasterising ------------------------------------------------------------------------------------

// Signed distance from (x, y) to a rounded square of side n inset by `inset`, corner radius rad.
static float round_square_distance(float x, float y, float n, float inset, float rad) {
    float half = n / 2.0f - inset;
    float qx = fabsf(x - n / 2.0f) - (half - rad);
    float qy = fabsf(y - n / 2.0f) - (half - rad);
    float ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
    float inside = qx > qy ? qx : qy;
    if (inside > 0) inside = 0;
    return sqrtf(ox * ox + oy * oy) + inside - rad;
}

static void put_coverage(uint8_t* px, float coverage) {
    if (!(coverage > 0.0f)) coverage = 0.0f;
    if (coverage > 1.0f) coverage = 1.0f;
    uint8_t v = (uint8_t)(255.0f * coverage + 0.5f);
    px[0] = px[1] = px[2] = px[3] = v;
}

static float min1(float v) { return v < 1 ? v : 1; }

uint8_t* rasterise_shape(ShapeKey k, int* width, int* height, int* corner, int* pad) {
    float rad = (float)k.p1 / 10.0f;
    int w = 3, h = 3, c = 0, p = 0;
    float t = (float)k.p2 / 10.0f;
    switch (k.kind) {
        case SHAPE_ROUND: w = h = 2 * (int)ceilf(rad) + 2; c = (int)ceilf(rad); break;
        case SHAPE_OUTLINE:
        case SHAPE_FADING: {
            if (k.kind == SHAPE_FADING) t = 1.5f;
            float m = rad > t ? rad : t;
            w = h = 2 * (int)ceilf(m) + 4;
            c = (int)ceilf(m) + 1;
            break;
        }
        case SHAPE_SHADOW:
            p = (int)ceilf(1.5f * t);
            c = (int)ceilf(2.0f * (float)p + rad);
            w = h = 2 * c + 2;
            break;
        case SHAPE_GLOW: w = h = 64; break;
        case SHAPE_TILE: w = TILE_TEXTURE_W; h = TILE_TEXTURE_H; break;
        default: break;
    }
    uint8_t* px = (uint8_t*)malloc((size_t)w * (size_t)h * 4);
    if (!px) return nullptr;
    float n = (float)w;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            uint8_t* o = px + ((size_t)y * (size_t)w + (size_t)x) * 4;
            float cx = (float)x + 0.5f, cy = (float)y + 0.5f;
            float cov = 1.0f;
            switch (k.kind) {
                case SHAPE_ROUND: cov = 0.5f - round_square_distance(cx, cy, n, 0, rad); break;
                case SHAPE_OUTLINE:
                case SHAPE_FADING: {
                    float d = round_square_distance(cx, cy, n, 0, rad);
                    cov = min1(t + d + 0.5f) * min1(0.5f - d);
                    if (k.kind == SHAPE_FADING) cov *= 1.0f - 0.8f * (float)y / n;
                    break;
                }
                case SHAPE_SHADOW: {
                    float d = round_square_distance(cx, cy, n, (float)p, rad);
                    cov = t <= 0 ? 0.5f - d : 0.5f * (float)erfc(d / (0.5f * t * 1.41421356f));
                    break;
                }
                case SHAPE_GLOW: {
                    float dx = cx - 32.0f, dy = cy - 32.0f;
                    float s = 1.0f - 2.0f * sqrtf(dx * dx + dy * dy) / 64.0f;
                    cov = s <= 0 ? 0 : s * s * (3.0f - 2.0f * s);
                    break;
                }
                case SHAPE_TILE: {
                    float qx = fabsf(cx - (float)w / 2) - ((float)w / 2 - rad);
                    float qy = fabsf(cy - (float)h / 2) - ((float)h / 2 - rad);
                    float ox = qx > 0 ? qx : 0, oy = qy > 0 ? qy : 0;
                    float inside = qx > qy ? qx : qy;
                    float d = sqrtf(ox * ox + oy * oy) + (inside > 0 ? 0 : inside) - rad;
                    float fade = (float)k.p3 / 1000.0f;
                    float along = fade > 0 ? cy / ((float)h * fade) : 1.0f;
                    cov = (0.5f - d) * (along >= 1 ? 0 : 1 - along);
                    if (k.p2) cov = 0.5f - d;  // the tile's solid base
                    break;
                }
                default: break;
            }
            put_coverage(o, cov);
        }
    }
    *width = w;
    *height = h;
    *corner = c;
    *pad = p;
    return px;
}

// ---- the cache ----------------------------------------------------------------------------------------

static bool same_key(const ShapeKey& a, const ShapeKey& b) {
    return a.kind == b.kind && a.p1 == b.p1 && a.p2 == b.p2 && a.p3 == b.p3;
}

ShapeCache* shape_cache(Renderer* r) {
    if (!r->shapes) {
        r->shapes = (ShapeCache*)calloc(1, sizeof(ShapeCache));
        if (!r->shapes) return nullptr;
    }
    ShapeCache* c = r->shapes;
    int page = atlas_glyph_page(r);
    uint32_t clears = page >= 0 ? r->atlas.pages[page].clears : 0;
    if (c->page != page + 1 || c->clears != clears) {
        // The page was emptied: every region on it is gone (shapes made elsewhere are kept too
        // simply, as the atlas cannot reclaim them; they are few and small).
        memset(c->entries, 0, sizeof c->entries);
        c->made = 0;
        c->page = page + 1;
        c->clears = clears;
        c->icons_made = false;
    }
    return c;
}

// On the glyph page when it has room, so a panel and its text are one draw call.
bool shared_page_alloc(Renderer* r, int width, int height, const uint8_t* pixels, AtlasRegion* out) {
    int page = atlas_glyph_page(r);
    if (page >= 0 && atlas_alloc_on_page(r, page, width, height, pixels, out)) return true;
    return atlas_alloc(r, width, height, pixels, out);
}

static const ShapeEntry* find_shape(Renderer* r, ShapeKey key) {
    ShapeCache* c = shape_cache(r);
    if (!c) return nullptr;
    uint32_t h = (uint32_t)key.kind * 0x9E3779B1u ^ (uint32_t)key.p1 * 40503u ^ (uint32_t)key.p2 * 0x85EBCA77u ^
                 (uint32_t)key.p3 * 0xC2B2AE3Du;
    h &= 0xffffu;
    for (int i = 0; i < SHAPE_CACHE_SLOTS; i++) {
        ShapeEntry* e = &c->entries[(h + (uint32_t)i) % SHAPE_CACHE_SLOTS];
        if (e->made || e->failed) {
            if (same_key(e->key, key)) return e->failed ? nullptr : e;
            continue;
        }
        e->key = key;
        int w = 0, hh = 0;
        uint8_t* px = rasterise_shape(key, &w, &hh, &e->corner, &e->pad);
        e->made = px && shared_page_alloc(r, w, hh, px, &e->region);
        e->failed = !e->made;
        free(px);
        if (e->made) c->made++;
        return e->made ? e : nullptr;
    }
    return nullptr;
}

int shape_count(const Renderer* r) { return r->shapes ? r->shapes->made : 0; }

static int tenths(float v) { return (int)lroundf(v * 10.0f); }

// ---- drawing ------------------------------------------------------------------------------------------

// A part of the canvas left out of a shape because what is drawn next hides it; none when x1 <= x0.
struct Hole {
    float x0, y0, x1, y1;
};

// Sets the kind of drawing the bench counts the pixels of, and puts the last one back when it ends.
struct KindScope {
    Renderer* r;
    int was;
    KindScope(Renderer* renderer, int kind) : r(renderer), was(renderer->draw_kind) { r->draw_kind = kind; }
    ~KindScope() { r->draw_kind = was; }
};

// One piece of a shape, textured (page pixels u0..u1, v0..v1) or flat, less the parts in the holes:
// the rest in up to four pieces a hole, their texture coordinates cut in step, so the texels each
// pixel samples are the same as the whole piece's.
static void piece(Renderer* r, int page, float u0, float v0, float u1, float v1, float x0, float y0, float x1,
                  float y1, uint32_t colour, const Hole* holes, int hole_count) {
    if (!(x1 > x0) || !(y1 > y0)) return;
    for (int i = 0; i < hole_count; i++) {
        Hole hole = holes[i];
        float hx0 = fmaxf(hole.x0, x0), hy0 = fmaxf(hole.y0, y0), hx1 = fminf(hole.x1, x1), hy1 = fminf(hole.y1, y1);
        if (!(hx1 > hx0 && hy1 > hy0)) continue;
        float ku = (u1 - u0) / (x1 - x0), kv = (v1 - v0) / (y1 - y0);
        float ua = u0 + ku * (hx0 - x0), ub = u0 + ku * (hx1 - x0);
        float va = v0 + kv * (hy0 - y0), vb = v0 + kv * (hy1 - y0);
        const Hole* rest = holes + i + 1;
        int left = hole_count - i - 1;
        piece(r, page, u0, v0, u1, va, x0, y0, x1, hy0, colour, rest, left);
        piece(r, page, u0, vb, u1, v1, x0, hy1, x1, y1, colour, rest, left);
        piece(r, page, u0, va, ua, vb, x0, hy0, hx0, hy1, colour, rest, left);
        piece(r, page, ub, va, u1, vb, hx1, hy0, x1, hy1, colour, rest, left);
        return;
    }
    if (page == FLAT_PAGE) {
        const uint32_t c4[4] = {colour, colour, colour, colour};
        draw_flat_corners(r, x0, y0, x1 - x0, y1 - y0, c4);
    } else {
        draw_quad_tinted(r, page, u0, v0, u1, v1, x0, y0, x1 - x0, y1 - y0, colour);
    }
}

static void nine_slice(Renderer* r, const ShapeEntry* s, float x, float y, float w, float h, uint32_t colour,
                       const Hole* holes = nullptr, int hole_count = 0) {
    if (w <= 0 || h <= 0) return;
    const AtlasRegion& g = s->region;
    float k = (float)s->corner, n = (float)g.width;
    float c = k;
    if (c > w / 2) c = w / 2;
    if (c > h / 2) c = h / 2;
    float dx[4] = {x, x + c, x + w - c, x + w};
    float dy[4] = {y, y + c, y + h - c, y + h};
    // The middle slice keeps half a texel off the corners so that filtering cannot bleed.
    float t0[3] = {0, k + 0.5f, n - k}, t1[3] = {k, n - k - 0.5f, n};
    // The middle slice is all one coverage: none inside an outline, whole inside a panel or a
    // shadow. So it is left out, or drawn flat when large (a software driver pays most for sampled
    // pixels, but a small one is not worth the draw calls that a change of program costs).
    int kind = s->key.kind;
    bool hollow = kind == SHAPE_OUTLINE || kind == SHAPE_FADING;
    bool solid = (kind == SHAPE_ROUND || kind == SHAPE_SHADOW) &&
                 ((dx[2] - dx[1]) * (dy[2] - dy[1]) >= 128 * 128 || hole_count > 0);
    // An outline's sides are a line a few texels thick at the slice's outer edge: the rest of
    // the slice is empty, so only the texels with any coverage (and one beyond) are drawn.
    float thick = kind == SHAPE_OUTLINE ? (float)s->key.p2 / 10.0f : 1.5f;
    float edge = fminf(k, ceilf(thick) + 2.0f), edge_d = k > 0 ? edge * c / k : 0;
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) {
            float u0 = (float)g.x + t0[i], u1 = (float)g.x + t1[i], v0 = (float)g.y + t0[j], v1 = (float)g.y + t1[j];
            float x0 = dx[i], x1 = dx[i + 1], y0 = dy[j], y1 = dy[j + 1];
            if (i == 1 && j == 1) {
                if (solid) piece(r, FLAT_PAGE, 0, 0, 0, 0, x0, y0, x1, y1, colour, holes, hole_count);
                if (solid || hollow) continue;
            }
            if (hollow && (i == 1) != (j == 1)) {
                if (i == 0) u1 = u0 + edge, x1 = x0 + edge_d;
                if (i == 2) u0 = u1 - edge, x0 = x1 - edge_d;
                if (j == 0) v1 = v0 + edge, y1 = y0 + edge_d;
                if (j == 2) v0 = v1 - edge, y0 = y1 - edge_d;
            }
            piece(r, g.page, u0, v0, u1, v1, x0, y0, x1, y1, colour, holes, hole_count);
        }
}

static void flat_corners(Renderer* r, float x, float y, float w, float h, const uint32_t colours[4]) {
    draw_flat_corners(r, x, y, w, h, colours);
}

static bool invisible(uint32_t colour) { return (colour >> 24) == 0; }

void fill_rect(Renderer* r, float x, float y, float w, float h, uint32_t colour) {
    if (w <= 0 || h <= 0 || invisible(colour)) return;
    const uint32_t c[4] = {colour, colour, colour, colour};
    flat_corners(r, x, y, w, h, c);
}

void fill_round_rect(Renderer* r, float x, float y, float w, float h, float radius, uint32_t colour) {
    if (radius < 0.5f) {
        fill_rect(r, x, y, w, h, colour);
        return;
    }
    if (w <= 0 || h <= 0 || invisible(colour)) return;
    KindScope scope(r, DRAW_PANEL);
    if (const ShapeEntry* s = find_shape(r, {SHAPE_ROUND, tenths(radius), 0, 0})) nine_slice(r, s, x, y, w, h, colour);
}

void stroke_round_rect(Renderer* r, float x, float y, float w, float h, float radius, float thickness,
                       uint32_t colour) {
    if (w <= 0 || h <= 0 || invisible(colour)) return;
    KindScope scope(r, DRAW_OUTLINE);
    if (const ShapeEntry* s = find_shape(r, {SHAPE_OUTLINE, tenths(radius), tenths(thickness), 0}))
        nine_slice(r, s, x, y, w, h, colour);
}

void stroke_fading(Renderer* r, float x, float y, float w, float h, float radius, uint32_t colour) {
    if (w <= 0 || h <= 0 || invisible(colour)) return;
    KindScope scope(r, DRAW_OUTLINE);
    if (const ShapeEntry* s = find_shape(r, {SHAPE_FADING, tenths(radius), 0, 0})) nine_slice(r, s, x, y, w, h, colour);
}

static void shadow(Renderer* r, float x, float y, float w, float h, float radius, float blur, uint32_t colour,
                   const Hole* holes, int hole_count) {
    if (w <= 0 || h <= 0 || invisible(colour)) return;
    KindScope scope(r, DRAW_SHADOW);
    if (const ShapeEntry* s = find_shape(r, {SHAPE_SHADOW, tenths(radius), tenths(blur), 0})) {
        float p = (float)s->pad;
        nine_slice(r, s, x - p, y - p, w + 2 * p, h + 2 * p, colour, holes, hole_count);
    }
}

void draw_shadow(Renderer* r, float x, float y, float w, float h, float radius, float blur, uint32_t colour) {
    shadow(r, x, y, w, h, radius, blur, colour, nullptr, 0);
}

void fill_gradient_v(Renderer* r, float x, float y, float w, float h, uint32_t top, uint32_t bottom) {
    if (w <= 0 || h <= 0 || (invisible(top) && invisible(bottom))) return;
    const uint32_t c[4] = {top, top, bottom, bottom};
    flat_corners(r, x, y, w, h, c);
}

static uint32_t mix_channels(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        float x = (float)((a >> s) & 0xff), y = (float)((b >> s) & 0xff);
        out |= (uint32_t)(x + (y - x) * t + 0.5f) << s;
    }
    return out;
}

void fill_gradient_h_span(Renderer* r, float x, float y, float w, float h, uint32_t left, uint32_t right, float t0,
                          float t1) {
    if (w <= 0 || h <= 0 || (invisible(left) && invisible(right))) return;
    uint32_t a = mix_channels(left, right, t0), b = mix_channels(left, right, t1);
    const uint32_t c[4] = {a, b, a, b};
    flat_corners(r, x, y, w, h, c);
}

void fill_gradient_h(Renderer* r, float x, float y, float w, float h, uint32_t left, uint32_t right) {
    fill_gradient_h_span(r, x, y, w, h, left, right, 0, 1);
}

void draw_glow(Renderer* r, float x, float y, float w, float h, uint32_t colour) {
    if (w <= 0 || h <= 0 || invisible(colour)) return;
    draw_radial(r, x, y, w, h, colour);
}

// ---- layers blended into one mesh -----------------------------------------------------------------

// Adds a line unless one is already there (within a hundredth of a pixel); false when full.
static bool add_line(float* lines, int* count, float at) {
    for (int i = 0; i < *count; i++)
        if (fabsf(lines[i] - at) < 0.01f) return true;
    if (*count >= SOFT_MESH_LINES) return false;
    lines[(*count)++] = at;
    return true;
}

static int by_value(const void* a, const void* b) {
    float x = *(const float*)a, y = *(const float*)b;
    return x < y ? -1 : x > y ? 1 : 0;
}

struct SoftStack {
    const SoftLayer* layers;
    int count;
    float opacity;
};

// What the layers make together at (x, y), premultiplied: each one over those below it. A
// gradient counts where the cell's middle is inside it, so its edges stay sharp.
static void soft_layers_at(const void* context, float x, float y, float mid_x, float mid_y, float out[4]) {
    const SoftStack* stack = (const SoftStack*)context;
    for (int k = 0; k < 4; k++) out[k] = 0.0f;
    for (int i = 0; i < stack->count; i++) {
        const SoftLayer* l = &stack->layers[i];
        float o = l->opacity * stack->opacity, src[4];
        if (!invisible(l->glow_colour) && l->glow_w > 0 && l->glow_h > 0) {
            float u = (x - l->glow_x) / l->glow_w * 2.0f - 1.0f, v = (y - l->glow_y) / l->glow_h * 2.0f - 1.0f;
            colour_tint(l->glow_colour, o * radial_fade(u, v), src);
            for (int k = 0; k < 4; k++) out[k] = src[k] + out[k] * (1.0f - src[3]);
        }
        if (l->gradient_w > 0 && l->gradient_h > 0 && mid_x > l->gradient_x && mid_x < l->gradient_x + l->gradient_w &&
            mid_y > l->gradient_y && mid_y < l->gradient_y + l->gradient_h) {
            float t = (y - l->gradient_y) / l->gradient_h, top[4], bottom[4];
            colour_tint(l->gradient_top, o, top);
            colour_tint(l->gradient_bottom, o, bottom);
            for (int k = 0; k < 4; k++) src[k] = top[k] + (bottom[k] - top[k]) * t;
            for (int k = 0; k < 4; k++) out[k] = src[k] + out[k] * (1.0f - src[3]);
        }
    }
}

static void draw_layers_apart(Renderer* r, const SoftLayer* layers, int count) {
    float saved = r->item_opacity;
    for (int i = 0; i < count; i++) {
        const SoftLayer* l = &layers[i];
        set_opacity(r, saved * l->opacity);
        draw_glow(r, l->glow_x, l->glow_y, l->glow_w, l->glow_h, l->glow_colour);
        fill_gradient_v(r, l->gradient_x, l->gradient_y, l->gradient_w, l->gradient_h, l->gradient_top,
                        l->gradient_bottom);
    }
    set_opacity(r, saved);
}

void draw_soft_layers(Renderer* r, const SoftLayer* layers, int count) {
    if (count <= 0) return;
    if (count > SOFT_LAYERS_MAX) {
        draw_layers_apart(r, layers, count);
        return;
    }
    // A glow's grid lines, so its fade stays as close as draw_glow's; the gradients' edges, where
    // their ramps start and stop.
    float xs[SOFT_MESH_LINES], ys[SOFT_MESH_LINES];
    int nx = 0, ny = 0;
    bool fits = true;
    for (int i = 0; i < count && fits; i++) {
        const SoftLayer* l = &layers[i];
        if (!invisible(l->glow_colour) && l->glow_w > 0 && l->glow_h > 0)
            for (int k = 0; k <= GLOW_GRID_CELLS && fits; k++) {
                fits = add_line(xs, &nx, glow_grid_line(l->glow_x, l->glow_w, k)) &&
                       add_line(ys, &ny, glow_grid_line(l->glow_y, l->glow_h, k));
            }
        if (l->gradient_w > 0 && l->gradient_h > 0 && fits)
            fits = add_line(xs, &nx, l->gradient_x) && add_line(xs, &nx, l->gradient_x + l->gradient_w) &&
                   add_line(ys, &ny, l->gradient_y) && add_line(ys, &ny, l->gradient_y + l->gradient_h);
    }
    if (!fits) {
        draw_layers_apart(r, layers, count);
        return;
    }
    qsort(xs, (size_t)nx, sizeof xs[0], by_value);
    qsort(ys, (size_t)ny, sizeof ys[0], by_value);
    // The opacity goes into each layer, not over the sum: half of two layers is not half of each.
    SoftStack stack = {layers, count, effective_opacity(r)};
    if (!(stack.opacity > 0)) return;
    float screen = r->screen_opacity, item = r->item_opacity;
    set_screen_opacity(r, 1);
    set_opacity(r, 1);
    draw_flat_mesh(r, xs, nx, ys, ny, soft_layers_at, &stack);
    set_screen_opacity(r, screen);
    set_opacity(r, item);
}

// A tile's texture is a rounded square's coverage (its base), or that coverage times the fade
// from the top, clamped (the top colour): whole, flat, inside a few texels of the sides and
// above the fade's last stretch. Only the parts near the edges are sampled; the rest is drawn in
// plain colour. These are its pieces in texels: what the plain parts cover, and the bounds of the
// top colour's solid block.
struct TileCut {
    float tw, th;  // the texture's size
    float cs;      // a round corner's texels
    float edge;    // the texels of a straight side that are softened by filtering at its edge
    float solid_end, fade_end;  // the top colour is whole from cs to solid_end, nothing past fade_end
};

static bool tile_cut(float radius, float fade, TileCut* c) {
    c->tw = (float)TILE_TEXTURE_W;
    c->th = (float)TILE_TEXTURE_H;
    c->cs = ceilf(radius) + 1.0f;
    c->edge = 2.0f;
    float fade_rows = (float)lroundf(fade * 1000.0f) / 1000.0f * c->th;
    // At cs texels from a side the coverage before the fade is cs + 1: the fade must fall below
    // 1 / cs before the top colour is less than whole there; the rows next to it are sampled too.
    c->solid_end = floorf((1.0f - 1.0f / c->cs) * fade_rows - 0.5f);
    if (c->solid_end < c->cs) c->solid_end = c->cs;
    c->fade_end = ceilf(fade_rows) + 1.0f;
    return radius >= 0 && fade_rows > 0 && 2 * c->cs < c->tw && 2 * c->cs < c->th && c->fade_end <= c->th;
}

// One piece of a tile texture (texels a..b) over the same part of the tile on the canvas.
static void tile_piece(Renderer* r, const AtlasRegion* region, float x, float y, float sx, float sy, float u0,
                       float v0, float u1, float v1, uint32_t colour) {
    if (!(u1 > u0) || !(v1 > v0)) return;
    float px = x + u0 * sx, py = y + v0 * sy, pw = (u1 - u0) * sx, ph = (v1 - v0) * sy;
    if (region)
        draw_quad_tinted(r, region->page, (float)region->x + u0, (float)region->y + v0, (float)region->x + u1,
                         (float)region->y + v1, px, py, pw, ph, colour);
    else
        fill_rect(r, px, py, pw, ph, colour);
}

void fill_tile_parts(Renderer* r, float x, float y, float w, float h, float radius, uint32_t top, uint32_t bottom,
                     float fade, int parts) {
    if (w <= 0 || h <= 0) return;
    KindScope scope(r, DRAW_TILE);
    int rk = tenths(radius), fk = (int)lroundf(fade * 1000.0f);
    const ShapeEntry* base = find_shape(r, {SHAPE_TILE, rk, 1, fk});
    const ShapeEntry* over = find_shape(r, {SHAPE_TILE, rk, 0, fk});
    if (!base || !over) return;
    const AtlasRegion* b = &base->region;
    const AtlasRegion* o = &over->region;
    TileCut c;
    if (!tile_cut(radius, fade, &c)) {
        if (!(parts & TILE_CORNERS)) return;
        tile_piece(r, b, x, y, w / (float)b->width, h / (float)b->height, 0, 0, (float)b->width, (float)b->height,
                   bottom);
        tile_piece(r, o, x, y, w / (float)o->width, h / (float)o->height, 0, 0, (float)o->width, (float)o->height, top);
        return;
    }
    // Sampling the whole tile twice was most of what a row of drawn covers cost a software driver.
    float sx = w / c.tw, sy = h / c.th, tw = c.tw, th = c.th, cs = c.cs, e = c.edge;
    // The plain parts first: none lies under a sampled part of the base, so those may follow
    // later (with the text and outlines of a row of tiles, in one draw call).
    if (parts & TILE_PLAIN) {
        tile_piece(r, nullptr, x, y, sx, sy, cs, e, tw - cs, th - e, bottom);
        tile_piece(r, nullptr, x, y, sx, sy, e, cs, cs, th - cs, bottom);
        tile_piece(r, nullptr, x, y, sx, sy, tw - cs, cs, tw - e, th - cs, bottom);
        tile_piece(r, nullptr, x, y, sx, sy, cs, cs, tw - cs, c.solid_end, top);
    }
    if (parts & TILE_CORNERS) {
        for (int j = 0; j < 2; j++)
            for (int i = 0; i < 2; i++) {
                float u = i ? tw - cs : 0, v = j ? th - cs : 0;
                tile_piece(r, b, x, y, sx, sy, u, v, u + cs, v + cs, bottom);
            }
        tile_piece(r, b, x, y, sx, sy, cs, 0, tw - cs, e, bottom);
        tile_piece(r, b, x, y, sx, sy, cs, th - e, tw - cs, th, bottom);
        tile_piece(r, b, x, y, sx, sy, 0, cs, e, th - cs, bottom);
        tile_piece(r, b, x, y, sx, sy, tw - e, cs, tw, th - cs, bottom);

        tile_piece(r, o, x, y, sx, sy, 0, 0, tw, cs, top);
        tile_piece(r, o, x, y, sx, sy, 0, cs, cs, c.solid_end, top);
        tile_piece(r, o, x, y, sx, sy, tw - cs, cs, tw, c.solid_end, top);
        tile_piece(r, o, x, y, sx, sy, 0, c.solid_end, tw, c.fade_end, top);
    }
}

void fill_tile(Renderer* r, float x, float y, float w, float h, float radius, uint32_t top, uint32_t bottom,
               float fade) {
    fill_tile_parts(r, x, y, w, h, radius, top, bottom, fade, TILE_WHOLE);
}

void draw_shadow_under_tile(Renderer* r, float x, float y, float w, float h, float radius, float blur,
                            uint32_t colour, float tx, float ty, float tw, float th, float tile_radius, float fade) {
    TileCut c;
    if (!tile_cut(tile_radius, fade, &c)) {
        shadow(r, x, y, w, h, radius, blur, colour, nullptr, 0);
        return;
    }
    float sx = tw / c.tw, sy = th / c.th;
    const Hole holes[2] = {{tx + c.cs * sx, ty + c.edge * sy, tx + tw - c.cs * sx, ty + th - c.edge * sy},
                           {tx + c.edge * sx, ty + c.cs * sy, tx + tw - c.edge * sx, ty + th - c.cs * sy}};
    shadow(r, x, y, w, h, radius, blur, colour, holes, 2);
}
