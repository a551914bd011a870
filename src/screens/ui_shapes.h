// The few drawn shapes the home screen needs: flat and rounded panels, outlines, soft shadows,
// gradients and glows, each rasterised once into the atlas and stretched by nine slices.
// The renderer (draw/renderer.h) owns the atlas and the batch; this file only fills and draws.
#pragma once

#include <stdint.h>

struct Renderer;

void ui_fill_rect(Renderer* r, float x, float y, float w, float h, uint32_t colour);
void ui_fill_round_rect(Renderer* r, float x, float y, float w, float h, float radius,
                        uint32_t colour);
void ui_stroke_round_rect(Renderer* r, float x, float y, float w, float h, float radius,
                          float thickness, uint32_t colour);
// A soft shadow around the rectangle; it reaches 1.5 x blur beyond it.
void ui_draw_shadow(Renderer* r, float x, float y, float w, float h, float radius, float blur,
                    uint32_t colour);
void ui_fill_gradient_v(Renderer* r, float x, float y, float w, float h, uint32_t top,
                        uint32_t bottom);
void ui_fill_gradient_h(Renderer* r, float x, float y, float w, float h, uint32_t left,
                        uint32_t right);
// The stretch of a left-to-right gradient from t0 to t1 (0 to 1; t0 > t1 runs it backwards)
// over the rectangle.
void ui_fill_gradient_h_span(Renderer* r, float x, float y, float w, float h, uint32_t left,
                             uint32_t right, float t0, float t1);
// A round soft glow stretched over the rectangle (an ellipse when it is not square).
void ui_draw_glow(Renderer* r, float x, float y, float w, float h, uint32_t colour);

// A cover-shaped tile: `bottom` throughout with `top` laid over it, fading out from the top edge
// to `fade` of the height; rasterised once at 188 x 282 and stretched.
void ui_fill_tile(Renderer* r, float x, float y, float w, float h, float radius, uint32_t top,
                  uint32_t bottom, float fade);

// The number of distinct shapes made so far (the bench prints it).
int ui_shape_count();
