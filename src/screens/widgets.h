// Drawing pieces shared by the screens: fonts by face, text alignment, covers without their
// picture, discs and hearts, panels, the top pill, and the button and key hints with their pointer
// regions. Each screen composes these; the look's numbers are in theme.h.
#pragma once

#include <stdint.h>

#include "draw/font.h"

struct FrameState;
struct Game;
struct Renderer;

Font* screen_font(const FrameState* app, int face);

// Centred text; returns its width.
float draw_text_centred(Font* font, float size, float cx, float y, uint32_t colour, const char* text);
// Right-aligned text ending at x; returns its width.
float draw_text_right(Font* font, float size, float right, float y, uint32_t colour, const char* text);

// True when the pointer was used lately and lies inside the rectangle.
bool pointer_hovered(const FrameState* app, float x, float y, float w, float h);

// A cover without its picture: a tile in the game's colour with its name, at (x, y, w, h).
// name_size is 26 on the shelf (38 on a large cover).
void draw_cover_placeholder(FrameState* app, const Game* game, float x, float y, float w, float h,
                            float name_size);
// The corner radius and the fade of a drawn cover's tile.
static const float COVER_TILE_RADIUS = 18.0f;
static const float COVER_TILE_FADE = 0.6f;
// One part of the drawn cover (TileParts of draw/shapes.h): the plain part alone, or the corners
// with the outline and the name. Drawn covers of a row may draw all plain parts first.
void draw_cover_placeholder_parts(FrameState* app, const Game* game, float x, float y, float w, float h,
                                  float name_size, int parts);

void draw_disc(Renderer* r, float cx, float cy, float radius, uint32_t colour);
// A small heart of two discs over a point-down triangle, for the favourite badge.
void draw_heart(Renderer* r, float cx, float cy, float size, uint32_t colour);
// A D-pad of the given size, the arms of a HintKind's directions bright.
void draw_dpad(Renderer* r, float cx, float cy, float size, int kind);
// A rounded panel with a 1.5 px edge.
void draw_panel(Renderer* r, float x, float y, float w, float h, float radius, uint32_t fill, uint32_t edge);
// The pill at the top centre with one line of text, at opacity alpha.
void draw_pill(FrameState* app, const char* text, float alpha);

// Button hints: the kinds of hint_kind below; each returns the x where the next hint starts.
enum HintKind {
    HINT_CONFIRM,
    HINT_BACK,
    HINT_Y,
    HINT_X,
    HINT_MENU,
    HINT_ARROWS,
    HINT_UP_DOWN,
    HINT_LEFT_RIGHT,
};
// The hint for the device last used: a key cap on the keyboard, the pad's button picture
// otherwise. A pressable hint registers its pointer region.
float draw_hint(FrameState* app, float x, float y, int kind, const char* label);
// A key cap with its own text and a label; action and value make it a pointer region.
float draw_key_hint(FrameState* app, float x, float y, const char* key_text, const char* label,
                    int action, int value);
