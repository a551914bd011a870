// The shared drawing pieces of the screens (widgets.h): text alignment, placeholder covers,
// discs, hearts, panels, the top pill and the button hints. Screens own where they go.
#include "screens/widgets.h"

#include <stdio.h>

#include "draw/renderer.h"
#include "library/game.h"
#include "screens/frame.h"
#include "screens/home_nav.h"
#include "screens/theme.h"
#include "screens/ui_shapes.h"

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

bool pointer_hovered(const FrameState* app, float x, float y, float w, float h) {
    const HomeState* h0 = &app->home;
    // The loop hides the pointer 4 s after its last use; hover marks go with it.
    if (!h0->pointer_known || h0->pointer_seen_at < h0->last_pointer_frame - 4.0) return false;
    return h0->pointer_x >= x && h0->pointer_x < x + w && h0->pointer_y >= y && h0->pointer_y < y + h;
}

// ---- shapes ---------------------------------------------------------------------------------------------

void draw_cover_placeholder(FrameState* app, const Game* g, float x, float y, float w, float h,
                            float name_size) {
    Renderer* r = app->renderer;
    uint32_t full = placeholder_colour(g->id);
    // The full colour fades from the top over 60% of the darkened tile.
    ui_fill_tile(r, x, y, w, h, 18, with_alpha(full, 0xa0), darken_third(full), 0.6f);
    ui_stroke_round_rect(r, x, y, w, h, 18, 1.5f, 0x28ffffffu);
    Font* bold = screen_font(app, FONT_BOLD);
    // One text size per face: a growing cover is scaled by the transform, not re-rasterised.
    float size = name_size;
    float pad = name_size > 30 ? 20.0f : 14.0f;
    float line = size * 1.2f;
    float top = y + h / 2 - size * 1.6f;
    wrap_text(bold, size, line, g->name, x + pad, top, w - 2 * pad, 0, 3, COLOUR_STRONG, true);
}

void draw_disc(Renderer* r, float cx, float cy, float radius, uint32_t colour) {
    ui_fill_round_rect(r, cx - radius, cy - radius, radius * 2, radius * 2, radius, colour);
}

// A small heart of two discs over a point-down triangle, for the favourite badge.
void draw_heart(Renderer* r, float cx, float cy, float size, uint32_t colour) {
    float lobe = size * 0.3f;
    draw_disc(r, cx - lobe * 0.95f, cy - size * 0.12f, lobe, colour);
    draw_disc(r, cx + lobe * 0.95f, cy - size * 0.12f, lobe, colour);
    float top = cy - size * 0.12f, half = lobe * 1.95f;
    int rows = (int)(size * 0.55f);
    for (int i = 0; i < rows; i++) {
        float t = (float)i / (float)rows;
        float w = half * (1.0f - t);
        ui_fill_rect(r, cx - w, top + (float)i, 2 * w, 1.0f, colour);
    }
}

void draw_panel(Renderer* r, float x, float y, float w, float h, float radius, uint32_t fill, uint32_t edge) {
    ui_fill_round_rect(r, x, y, w, h, radius, fill);
    ui_stroke_round_rect(r, x, y, w, h, radius, 1.5f, edge);
}

void draw_pill(FrameState* app, const char* text, float alpha) {
    Renderer* r = app->renderer;
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    float w = measure_text(semi, PILL_TEXT_SIZE, text) + 2 * PILL_PAD;
    float x = CANVAS_W / 2 - w / 2;
    set_opacity(r, alpha);
    draw_panel(r, x, PILL_Y, w, PILL_H, PILL_H / 2, COLOUR_PILL, COLOUR_PILL_EDGE);
    draw_text(semi, PILL_TEXT_SIZE, x + PILL_PAD, PILL_Y + 11, COLOUR_STRONG, text);
    set_opacity(r, 1);
}

// ---- hints ----------------------------------------------------------------------------------------------

static const char* key_name(int kind) {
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

static float draw_key_cap(FrameState* app, float x, float y, const char* text) {
    Renderer* r = app->renderer;
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    float w = measure_text(semi, 20, text) + 26;
    if (w < 36) w = 36;
    draw_panel(r, x, y, w, 36, 9, 0x24ffffffu, 0x40ffffffu);
    draw_text_centred(semi, 20, x + w / 2, y + 8, COLOUR_STRONG, text);
    return w;
}

// A D-pad: two rounded bars, with the arms of the given directions bright.
void draw_dpad(Renderer* r, float cx, float cy, float size, int kind) {
    float arm = size * 0.43f, thick = size * 0.28f;
    uint32_t dim = 0x61fbf6f3u, bright = COLOUR_STRONG;
    uint32_t vertical = kind == HINT_LEFT_RIGHT ? dim : bright;
    uint32_t horizontal = kind == HINT_UP_DOWN ? dim : bright;
    ui_fill_round_rect(r, cx - thick / 2, cy - arm, thick, arm * 2, 3, vertical);
    ui_fill_round_rect(r, cx - arm, cy - thick / 2, arm * 2, thick, 3, horizontal);
}

// The controller's button picture, 36 px; returns its width.
static float draw_button_picture(FrameState* app, float x, float y, int kind, char device) {
    Renderer* r = app->renderer;
    Font* bold = screen_font(app, FONT_BOLD);
    float cx = x + 18, cy = y + 18, rad = 17;
    if (kind == HINT_ARROWS || kind == HINT_UP_DOWN || kind == HINT_LEFT_RIGHT) {
        draw_dpad(r, cx, cy, 36, kind);
        return 36;
    }
    if (device == 'p') {
        const uint32_t ink = 0xff0d0705u;
        draw_disc(r, cx, cy, rad, COLOUR_STRONG);
        switch (kind) {
            case HINT_CONFIRM: draw_text_centred(bold, 24, cx, y + 5, ink, "X"); break;
            case HINT_BACK: ui_stroke_round_rect(r, cx - 7, cy - 7, 14, 14, 7, 2.6f, ink); break;
            case HINT_X: ui_stroke_round_rect(r, cx - 7, cy - 7, 14, 14, 1.5f, 2.6f, ink); break;
            case HINT_Y:
                for (int i = 0; i < 12; i++) {
                    float w = (float)i * 0.62f + 1.0f;
                    ui_fill_rect(r, cx - w, cy - 7 + (float)i, 2 * w, 1, ink);
                }
                break;
            case HINT_MENU:
                for (int i = -1; i <= 1; i++) ui_fill_rect(r, cx - 7, cy + (float)i * 5 - 1, 14, 2.4f, ink);
                break;
        }
        return 36;
    }
    uint32_t fill = 0xff4ac06cu;  // A: green
    const char* letter = "A";
    switch (kind) {
        case HINT_BACK: fill = 0xff3c4ce2u; letter = "B"; break;
        case HINT_Y: fill = 0xff2ec1f2u; letter = "Y"; break;
        case HINT_X: fill = 0xffe2863cu; letter = "X"; break;
        case HINT_MENU: fill = 0xff3a3330u; letter = nullptr; break;
        default: break;
    }
    draw_disc(r, cx, cy, rad, fill);
    if (letter)
        draw_text_centred(bold, 22, cx, y + 6, COLOUR_STRONG, letter);
    else
        for (int i = -1; i <= 1; i++) ui_fill_rect(r, cx - 7, cy + (float)i * 5 - 1, 14, 2.4f, COLOUR_STRONG);
    return 36;
}

static float hint_label(FrameState* app, float x, float y, float cap_w, const char* label, int action,
                        int value) {
    Font* regular = screen_font(app, FONT_REGULAR);
    float lw = measure_text(regular, 22, label);
    float total = cap_w + 12 + lw;
    if (action != HIT_NONE) {
        if (pointer_hovered(app, x - 8, y - 6, total + 16, 48))
            ui_fill_round_rect(app->renderer, x - 8, y - 6, total + 16, 48, 12, 0x1affffffu);
        hit_list_add(&app->home.hits, x - 8, y - 6, total + 16, 48, action, value);
    }
    draw_text(regular, 22, x + cap_w + 12, y + 7, COLOUR_MUTED, label);
    return x + total + 40;
}

float draw_hint(FrameState* app, float x, float y, int kind, const char* label) {
    char device = app->home.device ? app->home.device : 'k';
    float cap_w = device == 'k' ? 0 : 36;
    bool pressable = kind == HINT_CONFIRM || kind == HINT_BACK || kind == HINT_Y || kind == HINT_MENU ||
                     kind == HINT_X;
    // The hover box goes under the cap, so the region is drawn first.
    if (device == 'k') {
        Font* semi = screen_font(app, FONT_SEMIBOLD);
        cap_w = measure_text(semi, 20, key_name(kind)) + 26;
        if (cap_w < 36) cap_w = 36;
    }
    float next = hint_label(app, x, y, cap_w, label, pressable ? HIT_BUTTON : HIT_NONE, kind);
    if (device == 'k')
        draw_key_cap(app, x, y, key_name(kind));
    else
        draw_button_picture(app, x, y, kind, device);
    return next;
}

float draw_key_hint(FrameState* app, float x, float y, const char* key_text, const char* label, int action,
                    int value) {
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    float cap_w = measure_text(semi, 20, key_text) + 26;
    if (cap_w < 36) cap_w = 36;
    float next = hint_label(app, x, y, cap_w, label, action, value);
    draw_key_cap(app, x, y, key_text);
    return next;
}
