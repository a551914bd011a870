// The screens' look in one place: the colours and the layout of the 1,920 x 1,080 canvas that every
// screen draws on (the canvas is scaled to the window by the renderer).
#pragma once

#include <stdint.h>

// ---- colours (0xAABBGGRR) ------------------------------------------------------------------------

static const uint32_t COLOUR_BACKGROUND = 0xff0d0705u;
static const uint32_t COLOUR_STRONG = 0xfffbf6f3u;
static const uint32_t COLOUR_SOFT = 0xffdaccc3u;
static const uint32_t COLOUR_MUTED = 0xffaa968au;
static const uint32_t COLOUR_ACCENT = 0xfff0c94cu;
static const uint32_t COLOUR_RED = 0xff271effu;
static const uint32_t COLOUR_PILL = 0xeb221814u;
static const uint32_t COLOUR_PILL_EDGE = 0x6effffffu;

// A colour with its alpha byte replaced.
inline uint32_t with_alpha(uint32_t colour, int alpha) { return (colour & 0x00ffffffu) | ((uint32_t)alpha << 24); }

// ---- the canvas ----------------------------------------------------------------------------------

static const float CANVAS_W = 1920.0f;
static const float CANVAS_H = 1080.0f;
static const float MARGIN_LEFT = 96.0f;
static const float HINTS_Y = 1014.0f;  // the button hints along the bottom

// The home screen's row of covers.
static const float ROW_COVER_W = 188.0f;
static const float ROW_COVER_H = 282.0f;
static const float ROW_STEP = 214.0f;
static const float ROW_LEFT = 96.0f;
static const float ROW_TOP = 666.0f;
static const float ROW_WIDTH = 1728.0f;
static const float ROW_TITLE_Y = 964.0f;
static const float ROW_FOCUS_GROWTH = 0.07f;  // a focused cover grows by 7 %
static const float ROW_FOCUS_LIFT = 8.0f;     // and rises by 8 px

// The pill at the top centre (notices, "Press Esc again to quit").
static const float PILL_Y = 40.0f;
static const float PILL_H = 48.0f;
static const float PILL_TEXT_SIZE = 22.0f;
static const float PILL_PAD = 24.0f;
