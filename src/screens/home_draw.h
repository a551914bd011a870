// Drawing pieces that the home screen and the Shelves screen share: fonts by face, covers
// without their picture, button and key hints. Internal to src/screens/.
#pragma once

#include <stdint.h>

#include "draw/font.h"

struct FrameState;
struct Game;

Font* home_font(const FrameState* app, int face);

// A cover without its picture: a tile in the game's colour with its name, at (x, y, w, h).
// name_size is 26 on the shelf (38 on a large cover).
void draw_cover_placeholder(FrameState* app, const Game* game, float x, float y, float w, float h,
                            float name_size);

// Centred text; returns its width.
float draw_text_centred(Font* font, float size, float cx, float y, uint32_t colour, const char* text);
// Right-aligned text ending at x; returns its width.
float draw_text_right(Font* font, float size, float right, float y, uint32_t colour, const char* text);

// True when the pointer was used lately and lies inside the rectangle.
bool home_hovered(const FrameState* app, float x, float y, float w, float h);
