// The home screen's rules without drawing: navigation, bumps, fast scroll, the double Escape,
// the row's geometry, placeholder colours, pointer regions and the Shelves screen's list.
// Drawing and sounds are left to home_draw.cpp, home.cpp and shelves_screen.cpp.
#include "screens/home_nav.h"

#include <math.h>
#include <string.h>

#include "platform/text.h"

// ---- navigation ---------------------------------------------------------------------------------

void home_motion_reset(HomeMotion* m) {
    // Starting well before time zero makes every age at least 9 seconds from the first frame on,
    // so an early key press can bump at once and no letter badge shows.
    for (double& t : m->move_times) t = -9.0;
    m->fast_scroll_at = -9.0;
    m->move_at = -9.0;
    m->move_direction = 1;
    m->bump_at = -9.0;
    m->bump_direction = 1;
    m->bump_vertical = false;
    m->bump_called_at = -9.0;
}

// A bump is granted by the gap since the last request, granted or not, whatever its direction. A
// held key asking at 1.0, 1.5 and 2.0 bumps only at 1.0; a pause of more than 0.6 seconds rearms
// it.
bool edge_bump(HomeMotion* m, int direction, bool vertical, double now) {
    bool bumped = false;
    if (now - m->bump_called_at > BUMP_REPEAT) {
        m->bump_at = now;
        m->bump_direction = direction;
        m->bump_vertical = vertical;
        bumped = true;
    }
    // Stored on refused requests too; otherwise a held key would bump again each time 0.6 seconds
    // had passed.
    m->bump_called_at = now;
    return bumped;
}

static void note_move(HomeMotion* m, double now) {
    m->move_times[0] = m->move_times[1];
    m->move_times[1] = m->move_times[2];
    m->move_times[2] = now;
}

NavResult home_navigate(HomeMotion* m, NavKeys k, int focus, int n, int current, int shelf_count,
                        double now) {
    NavResult r = {focus, -1, false, false};
    int f = focus;
    // Edges are judged by the focus before this frame's move, so the step that reaches the first
    // or last item does not also bump. On an empty shelf both directions bump.
    if ((k.left || k.page_left) && f == 0) r.play_edge |= edge_bump(m, -1, false, now);
    if ((k.right || k.page_right) && f >= n - 1) r.play_edge |= edge_bump(m, 1, false, now);
    if (k.up && current == 0) r.play_edge |= edge_bump(m, -1, true, now);
    if (k.down && current >= shelf_count - 1) r.play_edge |= edge_bump(m, 1, true, now);

    if (k.left && f > 0) {
        f--;
        r.play_move = true;
        note_move(m, now);
        // With the new move already noted, slot 0 holds the move two before it. Moves at 1.0, 1.2
        // and 1.4 span 0.4 seconds and count as fast scroll.
        if (now - m->move_times[0] < FAST_SCROLL_WINDOW) m->fast_scroll_at = now;
    }
    if (k.right && f < n - 1) {
        f++;
        r.play_move = true;
        note_move(m, now);
        if (now - m->move_times[0] < FAST_SCROLL_WINDOW) m->fast_scroll_at = now;
    }
    if (k.page_left && f > 0) {
        // A page is six items, cut at the shelf's start: from item 4 it lands on 0. One page jump
        // counts as fast scroll without waiting for three moves.
        f = f - 6 < 0 ? 0 : f - 6;
        r.play_move = true;
        note_move(m, now);
        m->fast_scroll_at = now;
    }
    if (k.page_right && f < n - 1) {
        f = f + 6 > n - 1 ? n - 1 : f + 6;
        r.play_move = true;
        note_move(m, now);
        m->fast_scroll_at = now;
    }
    // Only the frame's net change is recorded, so left and right together in mid-shelf leave the
    // last direction and time as they were.
    if (f != focus) {
        m->move_at = now;
        m->move_direction = f > focus ? 1 : -1;
    }
    r.focus = f;
    // Down wins when both keys are set. At the first or last shelf go_to_shelf stays -1 and only
    // the bump above answers.
    if (k.down && current < shelf_count - 1)
        r.go_to_shelf = current + 1;
    else if (k.up && current > 0)
        r.go_to_shelf = current - 1;
    return r;
}

float letter_badge_alpha(const HomeMotion* m, bool by_name, double now) {
    if (!by_name) return 0.0f;
    double age = now - m->fast_scroll_at;
    // The badge is solid for 0.4 seconds after the latest fast scroll, then fades in a straight
    // line to 0 at 0.7; at 0.55 it is half visible.
    if (age < 0.0 || age >= LETTER_BADGE_SECONDS) return 0.0f;
    if (age <= 0.4) return 1.0f;
    return (float)((LETTER_BADGE_SECONDS - age) / (LETTER_BADGE_SECONDS - 0.4));
}

void letter_badge_text(const char* title, char out[5]) {
    const unsigned char* s = (const unsigned char*)(title ? title : "");
    // The tests stop at the first mismatch, so a title shorter than four bytes is not read past
    // its terminator. "Theme" keeps its T because the space must follow.
    if ((s[0] == 'T' || s[0] == 't') && (s[1] == 'H' || s[1] == 'h') &&
        (s[2] == 'E' || s[2] == 'e') && s[3] == ' ')
        s += 4;
    unsigned char c = s[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        out[0] = (char)(c >= 'a' ? c - 'a' + 'A' : c);
        out[1] = 0;
        return;
    }
    if (c >= 0xC0) {
        // The lead byte gives the sequence's length: 0xC3 starts two bytes, 0xE2 (226) three, and
        // 240 upwards four. Four bytes and the terminator fill out exactly.
        int len = c > 239 ? 4 : c > 223 ? 3 : 2;
        int i = 0;
        out[i++] = (char)c;
        // A character cut short in the title stops at the first byte that does not continue it.
        while (i < len && (s[i] & 0xC0) == 0x80) {
            out[i] = (char)s[i];
            i++;
        }
        // An incomplete character falls through to "#", which overwrites the bytes copied so far.
        if (i == len) {
            out[i] = 0;
            return;
        }
    }
    out[0] = '#';
    out[1] = 0;
}

// ---- the double Escape ---------------------------------------------------------------------------

bool home_escape(double* escape_at, double now) {
    // 0 means no Escape yet, so a lone Escape early in the run cannot pass for a second one.
    bool quit = *escape_at > 0.0 && now - *escape_at < ESCAPE_QUIT_WINDOW;
    *escape_at = now > 0.0 ? now : 1e-9;
    // The press was stored whatever the outcome, so a late second one starts a new wait: at 1.0,
    // 3.0 and 4.0 only the third quits.
    return quit;
}

// The pill is solid until its last 0.3 seconds, then fades; it is gone 0.1 seconds after the quit
// window closes.
float escape_pill_alpha(double escape_at, double now) {
    if (escape_at <= 0.0) return 0.0f;
    double age = now - escape_at;
    if (age < 0.0 || age >= ESCAPE_PILL_SECONDS) return 0.0f;
    double left = ESCAPE_PILL_SECONDS - age;
    return left >= 0.3 ? 1.0f : (float)(left / 0.3);
}

// ---- the row -------------------------------------------------------------------------------------

float row_scroll_target(int n, int focus) {
    // The smaller target wins, so near the end the row stops and the focus walks right from third
    // place. Rows that fit, and the first two items, give a negative value, held at 0.
    float end = (float)n * ROW_STEP - 26.0f - ROW_WIDTH;
    float third = (float)(focus - 2) * ROW_STEP;
    float t = end < third ? end : third;
    return t < 0.0f ? 0.0f : t;
}

LaunchRect row_cover_rect(int i, float scroll, float focus) {
    float scale = 1.0f + ROW_FOCUS_GROWTH * focus;
    float w = ROW_COVER_W * scale, h = ROW_COVER_H * scale;
    return {row_cover_x(i, scroll) - (w - ROW_COVER_W) / 2, ROW_TOP - ROW_FOCUS_LIFT * focus - (h - ROW_COVER_H) / 2, w, h};
}

void row_visible_range(int n, float scroll, int* first, int* end) {
    // A cover is drawn when its x lies within -80 to 1,960.
    int a = (int)ceilf((-80.0f - ROW_LEFT + scroll) / ROW_STEP);
    // The added 1 makes the end exclusive. An empty range comes out with both ends equal, so a
    // loop over it does nothing.
    int b = (int)floorf((1960.0f - ROW_LEFT + scroll) / ROW_STEP) + 1;
    if (a < 0) a = 0;
    if (b > n) b = n;
    if (b < a) b = a;
    *first = a;
    *end = b;
}

// The band's strength from 0 at `from` to 1 at `to`, at x.
static float ramp(float from, float to, float x) { return (x - from) / (to - from); }

// At p 0 the band lies just left of the cover, at 1 just right of it. For a cover at 0 of width
// 100 and p 0.5, it rises from 29 to 50 and falls from 50 to 71.
void shine_spans(float cover_x, float cover_w, float p, ShineSpan out[2]) {
    float band = cover_w * 0.42f;
    float left = cover_x - band + (cover_w + band) * p, mid = left + band / 2, right = left + band;
    float lo = cover_x, hi = cover_x + cover_w;
    float a = left > lo ? left : lo, b = mid < hi ? mid : hi;
    // A half wholly outside the cover gets b <= a, and its strengths may then leave 0 to 1, so the
    // caller must skip it.
    out[0] = {a, b, ramp(left, mid, a), ramp(left, mid, b)};
    a = mid > lo ? mid : lo;
    b = right < hi ? right : hi;
    out[1] = {a, b, ramp(right, mid, a), ramp(right, mid, b)};
}

// The exponential makes easing independent of frame rate: two steps of dt/2 leave the same
// remainder as one of dt.
float ease_factor(float k, double dt) {
    if (dt <= 0.0) return 0.0f;
    return (float)(1.0 - exp(-(double)k * dt));
}

float ease_out_cubic(double t) {
    if (t <= 0.0) return 0.0f;
    if (t >= 1.0) return 1.0f;
    double u = 1.0 - t;
    return (float)(1.0 - u * u * u);
}

float smooth_step(double t) {
    if (t <= 0.0) return 0.0f;
    if (t >= 1.0) return 1.0f;
    return (float)(t * t * (3.0 - 2.0 * t));
}

static const uint32_t PLACEHOLDER_COLOURS[6] = {
    0xff3028c4u, 0xffff863au, 0xfff0c94cu, 0xff5aa046u, 0xffdc5a96u, 0xff288ce6u,
};

// The table's order and length are part of the result: changing either gives games different
// colours. A null id counts as an empty one.
uint32_t placeholder_colour(const char* id) { return PLACEHOLDER_COLOURS[key_hash("", id ? id : "") % 6u]; }

// Red is the lowest byte and alpha, the highest, is kept. 0xff3028c4 becomes 0xff100d41.
uint32_t darken_third(uint32_t c) {
    uint32_t r = (c & 0xff) / 3, g = ((c >> 8) & 0xff) / 3, b = ((c >> 16) & 0xff) / 3;
    return (c & 0xff000000u) | (b << 16) | (g << 8) | r;
}

uint32_t colour_alpha(uint32_t c, float a) {
    if (a <= 0.0f) return 0;
    if (a >= 1.0f) return c;
    uint32_t alpha = (uint32_t)((float)(c >> 24) * a + 0.5f);
    return (alpha << 24) | (c & 0x00ffffffu);
}

// Alpha is mixed like the other bytes, and adding 0.5 rounds to nearest: 0 and 255 at 0.5 give
// 128.
uint32_t colour_mix(uint32_t a, uint32_t b, float t) {
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float x = (float)((a >> shift) & 0xff), y = (float)((b >> shift) & 0xff);
        out |= (uint32_t)(x + (y - x) * t + 0.5f) << shift;
    }
    return out;
}

// ---- pointer regions -----------------------------------------------------------------------------

void hit_list_add(HitList* list, float x, float y, float w, float h, int action, int value) {
    if (list->count >= MAX_HIT_REGIONS || w <= 0.0f || h <= 0.0f) return;
    list->regions[list->count++] = {x, y, w, h, action, value};
}

// Searching backwards lets a later region cover an earlier one. Right and bottom edges are
// excluded, so touching regions do not both claim a point.
const HitRegion* hit_list_find(const HitList* list, float x, float y) {
    for (int i = list->count - 1; i >= 0; i--) {
        const HitRegion* r = &list->regions[i];
        if (x >= r->x && x < r->x + r->w && y >= r->y && y < r->y + r->h) return r;
    }
    return nullptr;
}

// ---- the Shelves screen's list -----------------------------------------------------------------

int shelves_rows_per_column(int n) { return n < 16 ? n : (n + 1) / 2; }

float shelves_row_step(int n) {
    int rows = shelves_rows_per_column(n);
    // Past 16 rows the column would run under the hints and off the screen.
    float step = rows > 16 ? 800.0f / (float)rows : 50.0f;
    // Forty shelves make two columns of 20 rows, each 40 high instead of 50.
    return step;
}

void shelves_row_position(int n, int i, float* x, float* y) {
    int rows = shelves_rows_per_column(n);
    if (rows < 1) rows = 1;
    int shown = rows < 15 ? rows : 15;
    float step = shelves_row_step(n);
    // Short columns are centred in a 750-high area starting at 168: ten rows start at 293. From 15
    // rows on, the top stays at 168.
    float top = (750.0f - (float)shown * 50.0f) / 2.0f + 168.0f;
    *x = 96.0f + (float)(i / rows) * 520.0f;
    *y = top + (float)(i % rows) * step;
}

ShelvesVerdict shelves_input(ShelvesKeys k, int n, int* selection, bool* moved) {
    int s = *selection;
    int rows = shelves_rows_per_column(n);
    if (rows < 1) rows = 1;
    if (k.down && s < n - 1) s++;
    if (k.up && s > 0) s--;
    if (k.right) {
        // When the last column is shorter, right goes to its final row: with 17 shelves in columns
        // of 9, row 8 has no neighbour and moves to 16.
        if (s + rows < n)
            s += rows;
        else if ((n - 1) / rows > s / rows)
            s = n - 1;
    }
    if (k.left && s - rows >= 0) s -= rows;
    if (k.page_left)
        s = 0;
    else if (k.page_right && n > 0)
        s = n - 1;
    *moved = s != *selection;
    *selection = s;
    // The selection has already moved, so confirm acts on this frame's new row, and it wins over
    // close.
    if (k.confirm) return SHELVES_GO;
    if (k.close) return SHELVES_CLOSE;
    return SHELVES_STAY;
}
