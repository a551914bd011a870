// Drawn shapes: flat and rounded panels, outlines, soft shadows, gradients and glows, each
// rasterised once per geometry as white coverage into the atlas and drawn by nine slices, tinted
// with the colour per vertex. Coordinates are canvas units; every primitive takes the renderer's
// opacity and transform. The atlas and the batch belong to renderer.h.
#pragma once

#include <stdint.h>

struct Renderer;

enum ShapeKind {
    SHAPE_FLAT = 1,
    SHAPE_ROUND = 2,
    SHAPE_OUTLINE = 3,
    SHAPE_SHADOW = 4,
    SHAPE_GLOW = 6,
    SHAPE_FADING = 7,
    SHAPE_TILE = 9,  // a cover-shaped rounded tile fading from its top edge
};

enum { SHAPE_CACHE_SLOTS = 4096, TILE_TEXTURE_W = 188, TILE_TEXTURE_H = 282 };

// The parts of a tile: its plain colours and ramp (untextured), its round corners (textured).
enum TileParts { TILE_PLAIN = 1, TILE_CORNERS = 2, TILE_WHOLE = 3 };

// Geometry only: lengths in tenths (a radius of 12.5 is 125). Colours are not part of a shape,
// so a fade or a new colour never makes a new texture.
struct ShapeKey {
    int kind, p1, p2, p3;
};

void fill_rect(Renderer* r, float x, float y, float w, float h, uint32_t colour);
// Kind 1 when the radius is below 0.5; corners shrink to half the smaller side.
void fill_round_rect(Renderer* r, float x, float y, float w, float h, float radius, uint32_t colour);
void stroke_round_rect(Renderer* r, float x, float y, float w, float h, float radius, float thickness,
                       uint32_t colour);
// A soft shadow around the rectangle, reaching ceil(1.5 x blur) beyond it.
void draw_shadow(Renderer* r, float x, float y, float w, float h, float radius, float blur, uint32_t colour);
void fill_gradient_v(Renderer* r, float x, float y, float w, float h, uint32_t top, uint32_t bottom);
void fill_gradient_h(Renderer* r, float x, float y, float w, float h, uint32_t left, uint32_t right);
// The stretch t0..t1 (0 to 1; t0 > t1 runs backwards) of a left-to-right gradient over the rectangle.
void fill_gradient_h_span(Renderer* r, float x, float y, float w, float h, uint32_t left, uint32_t right,
                          float t0, float t1);
// A round soft glow stretched over the rectangle (an ellipse when it is not square).
void draw_glow(Renderer* r, float x, float y, float w, float h, uint32_t colour);
// One layer of a stack drawn as one mesh: a glow as draw_glow, then a vertical gradient as
// fill_gradient_v over its own rectangle, both at the layer's opacity (a clear colour: not there).
struct SoftLayer {
    float opacity;
    float glow_x, glow_y, glow_w, glow_h;
    uint32_t glow_colour;
    float gradient_x, gradient_y, gradient_w, gradient_h;
    uint32_t gradient_top, gradient_bottom;
};
enum { SOFT_LAYERS_MAX = 4, SOFT_MESH_LINES = 96 };
// The layers one over the other, bottom first, as one mesh of plain colours whose corners carry what
// they make together: each pixel is blended once instead of once a layer. Layers whose lines do not
// fit the mesh (glows at different places) are drawn one by one.
void draw_soft_layers(Renderer* r, const SoftLayer* layers, int count);
// A rounded outline 1.5 thick that fades toward its bottom.
void stroke_fading(Renderer* r, float x, float y, float w, float h, float radius, uint32_t colour);
// A tile of `bottom` with `top` laid over it, fading out from the top edge to `fade` of the height.
void fill_tile(Renderer* r, float x, float y, float w, float h, float radius, uint32_t top, uint32_t bottom,
               float fade);

// One part of the tile or both: a row of tiles draws all plain parts, then all corners, in two
// draw calls (tiles must not overlap for that). A tile the fade or its size keeps whole is drawn
// with its corners.
void fill_tile_parts(Renderer* r, float x, float y, float w, float h, float radius, uint32_t top, uint32_t bottom,
                     float fade, int parts);
// A shadow as draw_shadow that leaves out what the plain part of a tile (tx, ty, tw, th, as
// fill_tile with tile_radius and fade) covers: the tile, drawn over it opaque, hides that anyway,
// and may be drawn before the shadow.
void draw_shadow_under_tile(Renderer* r, float x, float y, float w, float h, float radius, float blur,
                            uint32_t colour, float tx, float ty, float tw, float th, float tile_radius, float fade);

// Shapes made so far for this renderer (the bench prints it) and the ones that did not fit.
int shape_count(const Renderer* r);
// The coverage texture of a kind (a test reads it): its size and the corner size k for nine slices.
// Returns malloc'd RGBA, premultiplied white; null when out of memory.
uint8_t* rasterise_shape(ShapeKey key, int* width, int* height, int* corner, int* pad);
