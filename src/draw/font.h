// Fonts and text: the four Exo 2 faces, glyphs rasterised on demand at the device size and colour
// into the atlas's glyph page, kerning, measuring, the ellipsis cut and word wrapping.
// Leaves the atlas and the batch to renderer.h, and where text goes on screen to the screens.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "draw/renderer.h"

struct Font;  // one face; opaque

enum FontFace { FONT_REGULAR, FONT_SEMIBOLD, FONT_BOLD, FONT_EXTRABOLD, FONT_FACES };
enum { GLYPH_CACHE_SLOTS = 4096, FIT_TEXT_BUFFER = 300, WRAP_TEXT_BUFFER = 700 };

// Loads the four faces from "<assets>/fonts/<name>.ttf" into fonts[FONT_FACES]; a missing face
// stays null (its text is simply not drawn) and is logged.
void fonts_start(Renderer* renderer, const char* assets_dir, Font** fonts);

// Reads the whole file; null when it is missing, unreadable or not a font. The font draws into
// the renderer's atlas (null: it can measure but not draw).
Font* font_load(Renderer* renderer, const char* path);
// Tests only: takes the font off the process-wide list and frees it.
void font_free(Font* font);
// The hhea values in font units.
void font_metrics(const Font* font, int* ascender, int* descender, int* line_gap);

// Once a frame before drawing, with the letterbox scale. A change of more than 0.001, or a
// pending fresh start, empties every glyph cache and the glyph page.
void set_display_scale(float scale);
float display_scale();

// One line of UTF-8 text, its top at y, the pen starting at x; returns the width advanced.
// Colours are 0xAABBGGRR.
float draw_text(Font* font, float size, float x, float y, uint32_t colour, const char* text);
float draw_text_spaced(Font* font, float size, float spacing, float x, float y, uint32_t colour,
                       const char* text);
float measure_text(Font* font, float size, const char* text);
// The text when it fits the width, else its longest start that fits with "..." after it.
void fit_text(Font* font, float size, const char* text, float width, char* out, size_t capacity);
// Lays out a paragraph in lines of at most width; draws lines [first_line, first_line + shown)
// when draw is true. Returns the number of lines of the whole text.
int wrap_text(Font* font, float size, float line_height, const char* text, float x, float y,
              float width, int first_line, int lines_shown, uint32_t colour, bool draw);

// Logs "atlas: %d pages, %.0f%% used; glyphs: %d found no room, %d fresh starts".
void atlas_log_line(const Renderer* renderer);

struct TextStats {
    int no_room;
    int fresh_starts;
};
TextStats text_stats();
