// The shared drawing pieces of the screens (widgets.h): text alignment, placeholder covers,
// discs, hearts, panels, the top pill and the button hints. Screens own where they go.
#include "screens/widgets.h"

#include <stdio.h>

#include "draw/icons.h"
#include "draw/renderer.h"
#include "draw/shapes.h"
#include "library/game.h"
#include "screens/frame.h"
#include "screens/home_nav.h"
#include "screens/theme.h"

// ---- text and the pointer ---------------------------------------------------------------------------

Font* screen_font(const FrameState* app, int face) { return app->fonts[face]; }

float draw_text_centred(Font* font, float size, float cx, float y, uint32_t colour, const char* text) {
    float w = measure_text(font, size, text);
    draw_text(font, size, cx - w / 2, y, colour, text);
    return w;
}

float draw_text_right(Font* font, float size, float right, float y, uint32_t colour, const char* text) {
    float w = measure_text(font, size, text);
    draw_text(font, size, right - w, y, colour, text);
    return w;
}

// The age is measured against the last pointer frame: a pointer seen at 10.0 s still hovers at
// 14.0 and no longer at 14.1.
bool pointer_hovered(const FrameState* app, float x, float y, float w, float h) {
    const HomeState* h0 = &app->home;
    // The loop hides the pointer 4 s after its last use; hover marks go with it.
    if (!h0->pointer_known || h0->pointer_seen_at < h0->last_pointer_frame - 4.0) return false;
    // The right and bottom edges are excluded, so two rectangles that touch are never both
    // hovered.
    return h0->pointer_x >= x && h0->pointer_x < x + w && h0->pointer_y >= y && h0->pointer_y < y + h;
}

// ---- shapes ---------------------------------------------------------------------------------------------

void draw_cover_placeholder(FrameState* app, const Game* g, float x, float y, float w, float h,
                            float name_size) {
    draw_cover_placeholder_parts(app, g, x, y, w, h, name_size, TILE_WHOLE);
}

// Lets a row draw its covers in passes: the tile part asked for is always drawn, the outline and
// the name only along with the corners.
void draw_cover_placeholder_parts(FrameState* app, const Game* g, float x, float y, float w, float h, float name_size,
                                  int parts) {
    Renderer* r = app->renderer;
    uint32_t full = placeholder_colour(g->id);
    // The full colour fades from the top over 60% of the darkened tile.
    fill_tile_parts(r, x, y, w, h, COVER_TILE_RADIUS, with_alpha(full, 0xa0), darken_third(full), COVER_TILE_FADE,
                    parts);
    if (!(parts & TILE_CORNERS)) return;
    // The 18 has to match COVER_TILE_RADIUS, or the outline would part from the tile's corners.
    stroke_round_rect(r, x, y, w, h, 18, 1.5f, 0x28ffffffu);
    Font* bold = screen_font(app, FONT_BOLD);
    // One text size per face: a growing cover is scaled by the transform, not re-rasterised.
    float size = name_size;
    float pad = name_size > 30 ? 20.0f : 14.0f;
    float line = size * 1.2f;
    float top = y + h / 2 - size * 1.6f;
    wrap_text(bold, size, line, g->name, x + pad, top, w - 2 * pad, 0, 3, COLOUR_STRONG, true);
}

// A square whose corner radius is half its side is a circle.
void draw_disc(Renderer* r, float cx, float cy, float radius, uint32_t colour) {
    fill_round_rect(r, cx - radius, cy - radius, radius * 2, radius * 2, radius, colour);
}

// The favourite icon, its heart's width about 1.17 x size, centred on the point.
void draw_heart(Renderer* r, float cx, float cy, float size, uint32_t colour) {
    (void)colour;  // the icon carries its own red
    // The point lands 40/72 of the way down the icon rather than at its middle. Size 20 gives an
    // icon of 42 whose top is about 23.3 px above cy.
    float s = size * 2.1f;
    draw_icon(r, ICON_FAVOURITE, cx - s / 2, cy - s * 40.0f / 72.0f, s);
}

// The edge goes on after the fill, so a translucent edge lightens or tints the panel below it.
void draw_panel(Renderer* r, float x, float y, float w, float h, float radius, uint32_t fill, uint32_t edge) {
    fill_round_rect(r, x, y, w, h, radius, fill);
    stroke_round_rect(r, x, y, w, h, radius, 1.5f, edge);
}

// Sized to its text: 300 px of text make a pill 348 wide starting at x = 786. A radius of half the
// height rounds the ends fully.
void draw_pill(FrameState* app, const char* text, float alpha) {
    Renderer* r = app->renderer;
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    float w = measure_text(semi, PILL_TEXT_SIZE, text) + 2 * PILL_PAD;
    float x = CANVAS_W / 2 - w / 2;
    set_opacity(r, alpha);
    draw_panel(r, x, PILL_Y, w, PILL_H, PILL_H / 2, COLOUR_PILL, COLOUR_PILL_EDGE);
    draw_text(semi, PILL_TEXT_SIZE, x + PILL_PAD, PILL_Y + 11, COLOUR_STRONG, text);
    // Opacity goes back to 1, not to what it was before, so a caller that draws at another opacity
    // has to set it again.
    set_opacity(r, 1);
}

// ---- hints ----------------------------------------------------------------------------------------------

static const char* key_name(int kind) {
    // The keyboard's name for each hint; draw_hint both measures and draws this text.
    switch (kind) {
        case HINT_CONFIRM: return "Enter";
        case HINT_BACK: return "Backspace";
        case HINT_Y: return "Space";
        case HINT_X: return "F2";
        case HINT_MENU: return "Tab";
        case HINT_ARROWS: return "Arrows";
        case HINT_UP_DOWN: return "Up/Down";
        case HINT_LEFT_RIGHT: return "Left/Right";
    }
    return "";
}

// Room of 13 px on each side of the text, and never narrower than its height, so a single letter
// gets a square cap. draw_hint and draw_key_hint work out the same width beforehand; change all
// three together.
static float draw_key_cap(FrameState* app, float x, float y, const char* text) {
    Renderer* r = app->renderer;
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    float w = measure_text(semi, 20, text) + 26;
    if (w < 36) w = 36;
    draw_panel(r, x, y, w, 36, 9, 0x24ffffffu, 0x40ffffffu);
    draw_text_centred(semi, 20, x + w / 2, y + 8, COLOUR_STRONG, text);
    return w;
}

// A D-pad icon, the arms of the given directions bright.
void draw_dpad(Renderer* r, float cx, float cy, float size, int kind) {
    // Every kind other than the two pairs gets the plain D-pad icon, HINT_ARROWS included.
    int icon = kind == HINT_UP_DOWN ? ICON_DPAD_UP_DOWN : kind == HINT_LEFT_RIGHT ? ICON_DPAD_LEFT_RIGHT : ICON_DPAD;
    draw_icon(r, icon, cx - size / 2, cy - size / 2, size);
}

// The controller's button picture, 36 px; returns its width.
static float draw_button_picture(FrameState* app, float x, float y, int kind, char device) {
    Renderer* r = app->renderer;
    Font* bold = screen_font(app, FONT_BOLD);
    float cx = x + 18, cy = y + 18, rad = 17;
    // Directions look the same on both families of pad, so they are settled before the device is
    // checked.
    if (kind == HINT_ARROWS || kind == HINT_UP_DOWN || kind == HINT_LEFT_RIGHT) {
        draw_dpad(r, cx, cy, 36, kind);
        return 36;
    }
    // 'p' selects the PlayStation symbols, and any other pad falls through to the Xbox ones. In
    // both, a kind without a case of its own gets the confirm button.
    if (device == 'p') {
        int icon = ICON_PS_CROSS;
        switch (kind) {
            case HINT_BACK: icon = ICON_PS_CIRCLE; break;
            case HINT_Y: icon = ICON_PS_TRIANGLE; break;
            case HINT_X: icon = ICON_PS_SQUARE; break;
            case HINT_MENU: icon = ICON_PS_OPTIONS; break;
            default: break;
        }
        draw_icon(r, icon, x, y, 36);
        return 36;
    }
    int icon = ICON_XBOX_A;
    const char* letter = "A";
    switch (kind) {
        case HINT_BACK: icon = ICON_XBOX_B; letter = "B"; break;
        case HINT_Y: icon = ICON_XBOX_Y; letter = "Y"; break;
        case HINT_X: icon = ICON_XBOX_X; letter = "X"; break;
        // -1 marks the button that has no icon here and is built from a disc and bars below.
        case HINT_MENU: icon = -1; letter = nullptr; break;
        default: break;
    }
    if (icon >= 0) {
        draw_icon(r, icon, x, y, 36);
        draw_text_centred(bold, 22, cx, y + 6, COLOUR_STRONG, letter);
    } else {
        draw_disc(r, cx, cy, rad, 0xff3a3330u);  // the Xbox menu button: a dark disc with three lines
        // Three bars 5 px apart, their tops at cy - 6, cy - 1 and cy + 4.
        for (int i = -1; i <= 1; i++) fill_rect(r, cx - 7, cy + (float)i * 5 - 1, 14, 2.4f, COLOUR_STRONG);
    }
    return 36;
}

// Draws everything of a hint but its cap, for which it leaves cap_w free, and returns where the
// next hint starts. A cap of 36 and a label of 80 make a total of 128, so the next one starts at x
// + 168.
static float hint_label(FrameState* app, float x, float y, float cap_w, const char* label, int action,
                        int value) {
    Font* regular = screen_font(app, FONT_REGULAR);
    float lw = measure_text(regular, 22, label);
    float total = cap_w + 12 + lw;
    // The hover box and the pointer region use the same rectangle, 8 px wider on each side and 6
    // px taller above and below the 36 px cap. The step of 40 keeps 24 px between the boxes of
    // neighbouring hints. With HIT_NONE there is neither.
    if (action != HIT_NONE) {
        if (pointer_hovered(app, x - 8, y - 6, total + 16, 48))
            fill_round_rect(app->renderer, x - 8, y - 6, total + 16, 48, 12, 0x1affffffu);
        hit_list_add(&app->home.hits, x - 8, y - 6, total + 16, 48, action, value);
    }
    draw_text(regular, 22, x + cap_w + 12, y + 7, COLOUR_MUTED, label);
    return x + total + 40;
}

float draw_hint(FrameState* app, float x, float y, int kind, const char* label) {
    // Until a device is recorded the field is 0, and the keyboard's hints are shown.
    char device = app->home.device ? app->home.device : 'k';
    float cap_w = device == 'k' ? 0 : 36;
    // The direction hints stand for several keys at once, so a click on them could not mean one
    // button.
    bool pressable = kind == HINT_CONFIRM || kind == HINT_BACK || kind == HINT_Y || kind == HINT_MENU ||
                     kind == HINT_X;
    // The hover box goes under the cap, so the region is drawn first.
    if (device == 'k') {
        Font* semi = screen_font(app, FONT_SEMIBOLD);
        cap_w = measure_text(semi, 20, key_name(kind)) + 26;
        if (cap_w < 36) cap_w = 36;
    }
    // The kind travels as the region's value, which tells a click handler which button was meant.
    // The cap's width is needed here, before the cap itself is drawn.
    float next = hint_label(app, x, y, cap_w, label, pressable ? HIT_BUTTON : HIT_NONE, kind);
    if (device == 'k')
        draw_key_cap(app, x, y, key_name(kind));
    else
        draw_button_picture(app, x, y, kind, device);
    return next;
}

// Shows a key cap whatever device was used last, unlike draw_hint. The label comes first so that
// the hover box lies under the cap, and HIT_NONE as the action makes it a plain picture.
float draw_key_hint(FrameState* app, float x, float y, const char* key_text, const char* label, int action,
                    int value) {
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    float cap_w = measure_text(semi, 20, key_text) + 26;
    if (cap_w < 36) cap_w = 36;
    float next = hint_label(app, x, y, cap_w, label, action, value);
    draw_key_cap(app, x, y, key_text);
    return next;
}
