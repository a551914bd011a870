// The twenty icons, painted from signed distance functions at the display's pixel size: the
// controllers' button glyphs, the D-pad and the menu's symbols. Kept with the shapes on the glyph
// page; painted again when the display scale changes or that page is emptied.
#pragma once

#include <stdint.h>

#include "draw/renderer.h"

enum IconId {
    ICON_PS_CROSS,
    ICON_PS_CIRCLE,
    ICON_PS_TRIANGLE,
    ICON_PS_SQUARE,
    ICON_PS_OPTIONS,
    ICON_XBOX_A,
    ICON_XBOX_B,
    ICON_XBOX_Y,
    ICON_XBOX_X,
    ICON_DPAD,
    ICON_DPAD_UP_DOWN,
    ICON_DPAD_LEFT_RIGHT,
    ICON_SEARCH,  // 12 to 19 are painted at the large size
    ICON_SURPRISE,
    ICON_SETTINGS,
    ICON_SLEEP,
    ICON_RESTART,
    ICON_SHUT_DOWN,
    ICON_QUIT,
    ICON_FAVOURITE,
    ICON_TOTAL,
};

// Paints one icon into a straight-alpha RGBA square of size x size (malloc'd); null without memory.
uint8_t* paint_icon(int icon, int size);
// Clamps the small size to 16..256 and the large one to small..256, paints icons 0-11 small and
// 12-19 large into the atlas. True when all went in.
bool make_icons(Renderer* r, int small_size, int large_size, AtlasRegion regions[ICON_TOTAL]);
// Once a frame with the display scale: the icons at round(40 x scale) and round(60 x scale).
void icons_set_scale(Renderer* r, float scale);
// The icon's region at the current size; null when it could not be made.
const AtlasRegion* icon_region(Renderer* r, int icon);
// Draws the icon over the square (x, y, size, size) in canvas units.
void draw_icon(Renderer* r, int icon, float x, float y, float size);
// The sizes the icons are made at now (0 before the first).
void icon_sizes(Renderer* r, int* small_size, int* large_size);
