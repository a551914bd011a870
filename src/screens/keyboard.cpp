// The on-screen keyboard: the text and its byte limit, the layouts, the controller's moves over
// the keys and the drawing with its gliding focus. What the text is for is the screen's.
#include "screens/keyboard.h"

#include <math.h>
#include <string.h>

#include "draw/font.h"
#include "draw/renderer.h"
#include "screens/frame.h"
#include "screens/theme.h"
#include "draw/shapes.h"
#include "screens/widgets.h"

// Edits a zero-terminated UTF-8 text in a fixed buffer, and finds, moves over and draws the grid
// of keys that edits it. No key is stored: keyboard_key works one out from a row and a column, and
// pressing, pointing and drawing all ask it, so they agree on what lies where. Controller input
// goes through keyboard_navigate, which settles the focus before it presses; the pointer goes
// through keyboard_point_at, which undoes the row and column number that keyboard_draw gave each
// region. The length is measured afresh at each edit, so the terminator alone marks the end.
static const float KEY_STEP = 84.0f;
// The step less the size leaves a gap of 10. The drawing writes that 10 out when it works out
// widths: one column gives 84 - 10 = 74, four give 336 - 10 = 326. Change them together.
static const float KEY_SIZE = 74.0f;

// Each string needs a character for each of the KEYBOARD_COLUMNS columns, since keyboard_key
// indexes it unchecked. The short layout has its action row at 4, so it never reaches the fifth
// string.
static const char* const CHARACTER_ROWS[] = {"abcdefghij", "klmnopqrst", "uvwxyz'-&.", "1234567890",
                                             "{}\"=/\\:_+,"};

// The keys of a layout stand left to right without gaps and fill all ten columns: 4 + 3 + 3 and 2
// + 3 + 2 + 3. The search by column and the drawing loop both lean on that.
struct ActionKey {
    int action;
    int column;
    int width;
    const char* label;
};
static const ActionKey SHORT_ACTIONS[] = {
    {OSK_SPACE, 0, 4, "Space"}, {OSK_DELETE, 4, 3, "Delete"}, {OSK_CLEAR, 7, 3, "Clear"}};
static const ActionKey EXTENDED_ACTIONS[] = {
    {OSK_SHIFT, 0, 2, "Shift"}, {OSK_SPACE, 2, 3, "Space"}, {OSK_DELETE, 5, 2, "Delete"}, {OSK_CLEAR, 7, 3, "Clear"}};

// The counts are written by hand and must match the lengths of the two arrays.
static const ActionKey* action_keys(const OnScreenKeyboard* kb, int* count) {
    *count = kb->extended ? 4 : 3;
    return kb->extended ? EXTENDED_ACTIONS : SHORT_ACTIONS;
}

int keyboard_rows(const OnScreenKeyboard* kb) { return kb->extended ? 6 : 5; }

static int action_row(const OnScreenKeyboard* kb) { return keyboard_rows(kb) - 1; }

// The action key covering a column.
static int action_at(const OnScreenKeyboard* kb, int column) {
    int n;
    const ActionKey* keys = action_keys(kb, &n);
    for (int i = 0; i < n; i++)
        if (column >= keys[i].column && column < keys[i].column + keys[i].width) return i;
    // A column outside the row gives the nearest end: the first key below 0, the last key past 9.
    return column < 0 ? 0 : n - 1;
}

void keyboard_reset(OnScreenKeyboard* kb, bool extended, int capacity) {
    // Clearing focus_box_valid as well makes the next draw place the box on the first key at once,
    // with no glide from its old place.
    memset(kb, 0, sizeof *kb);
    kb->extended = extended;
    if (capacity == 0) capacity = KEYBOARD_DEFAULT_CAPACITY;
    // Two bytes are the least that hold one character and its terminator; a negative capacity ends
    // here too.
    if (capacity < 2) capacity = 2;
    if (capacity > KEYBOARD_TEXT_MAX) capacity = KEYBOARD_TEXT_MAX;
    kb->capacity = capacity;
}

int keyboard_capacity(const OnScreenKeyboard* kb) {
    // The limit is checked again on reading, so a zeroed keyboard that was never reset still takes
    // text, and a capacity set directly can't let writes run past the buffer.
    int c = kb->capacity ? kb->capacity : KEYBOARD_DEFAULT_CAPACITY;
    return c > KEYBOARD_TEXT_MAX ? KEYBOARD_TEXT_MAX : c;
}

// ---- the text --------------------------------------------------------------------------------------

static bool space_refused(const OnScreenKeyboard* kb) {
    size_t len = strlen(kb->text);
    // The empty text is tested first, or len - 1 would wrap round.
    return len == 0 || kb->text[len - 1] == ' ';
}

bool keyboard_type(OnScreenKeyboard* kb, char character) {
    unsigned char c = (unsigned char)character;
    if (c < 0x20 || c >= 0x7f) return false;
    size_t len = strlen(kb->text);
    // With a capacity of 64 the longest text is 63 bytes: at 62 one more fits, at 63 it is
    // refused.
    if ((int)len + 1 >= keyboard_capacity(kb)) return false;
    if (c == ' ' && space_refused(kb)) return false;
    kb->text[len] = (char)c;
    kb->text[len + 1] = 0;
    return true;
}

// The length of the valid UTF-8 sequence at p, or 0 when it is not one.
static size_t utf8_sequence(const unsigned char* p) {
    unsigned char c = p[0];
    size_t len = c < 0x80 ? 1 : (c >= 0xc2 && c <= 0xdf) ? 2 : (c >= 0xe0 && c <= 0xef) ? 3 : (c >= 0xf0 && c <= 0xf4) ? 4 : 0;
    // A terminator is no continuation byte, so a sequence cut short by the end of the string stops
    // here and nothing past the end is read.
    for (size_t k = 1; k < len; k++)
        if ((p[k] & 0xc0) != 0x80) return 0;
    return len;
}

bool keyboard_type_text(OnScreenKeyboard* kb, const char* text) {
    bool changed = false;
    const unsigned char* p = (const unsigned char*)text;
    while (*p) {
        size_t len = utf8_sequence(p);
        if (len == 0) {  // a stray byte: dropped
            p++;
            continue;
        }
        if (len == 1) {
            // Control characters never enter: the text may end up on one line of a saved file.
            if (*p >= 0x20 && *p != 0x7f) {
                size_t used = strlen(kb->text);
                // Room is tested here because a false from keyboard_type could also mean a refused
                // space, which is skipped rather than ending the loop: "a  b" goes in as "a b".
                if ((int)used + 1 >= keyboard_capacity(kb)) break;
                if (keyboard_type(kb, (char)*p)) changed = true;
            }
            p++;
            continue;
        }
        size_t used = strlen(kb->text);
        // With 61 bytes used of 64, a two-byte character fits (63) and a three-byte one does not.
        // Stopping there keeps the text an unbroken beginning of what was given.
        if ((int)(used + len) >= keyboard_capacity(kb)) break;
        memcpy(kb->text + used, p, len);
        kb->text[used + len] = 0;
        changed = true;
        p += len;
    }
    return changed;
}

bool keyboard_delete(OnScreenKeyboard* kb) {
    size_t len = strlen(kb->text);
    if (len == 0) return false;
    // Steps back over continuation bytes to the first byte of the character: "aé" is three bytes,
    // so the cut moves from 2 to 1 and leaves "a".
    size_t at = len - 1;
    while (at > 0 && ((unsigned char)kb->text[at] & 0xc0) == 0x80) at--;
    kb->text[at] = 0;
    return true;
}

// ---- keys --------------------------------------------------------------------------------------------

bool keyboard_key(const OnScreenKeyboard* kb, int row, int column, KeyboardKey* out) {
    if (row < 0 || row >= keyboard_rows(kb) || column < 0 || column >= KEYBOARD_COLUMNS) return false;
    if (row == action_row(kb)) {
        int n;
        const ActionKey* keys = action_keys(kb, &n);
        // Any column under a wide key gives that same key with its starting column: in the short
        // layout column 5 gives Delete, at 4.
        const ActionKey* k = &keys[action_at(kb, column)];
        *out = {k->action, 0, k->column, k->width, k->label};
        return true;
    }
    char c = CHARACTER_ROWS[row][column];
    if (kb->shift && c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    *out = {OSK_CHARACTER, c, column, 1, nullptr};
    return true;
}

// Returns whether the text changed, not whether a key was pressed, so Shift returns false. Shift
// stays on until it is pressed again.
bool keyboard_press(OnScreenKeyboard* kb) {
    KeyboardKey key;
    if (!keyboard_key(kb, kb->key_row, kb->key_column, &key)) return false;
    switch (key.action) {
        case OSK_CHARACTER: return keyboard_type(kb, key.character);
        case OSK_SHIFT: kb->shift = !kb->shift; return false;
        case OSK_SPACE: return keyboard_type(kb, ' ');
        case OSK_DELETE: return keyboard_delete(kb);
        case OSK_CLEAR: {
            bool had = kb->text[0] != 0;
            kb->text[0] = 0;
            return had;
        }
        default: return false;
    }
}

KeyboardNavigation keyboard_navigate(OnScreenKeyboard* kb, const KeyboardInput* in) {
    KeyboardNavigation r = {false, false, false};
    int last_row = action_row(kb);
    if (kb->key_row < 0 || kb->key_row > last_row) kb->key_row = 0;
    if (kb->key_column < 0 || kb->key_column >= KEYBOARD_COLUMNS) kb->key_column = 0;
    int row = kb->key_row, column = kb->key_column;
    int n;
    const ActionKey* keys = action_keys(kb, &n);
    // On the action row the column is kept at a key's start, so that the comparison for moved sees
    // keys and not columns.
    if (row == last_row) column = keys[action_at(kb, column)].column;

    if (in->left) {
        if (row < last_row) {
            if (column > 0) column--;
        } else {
            int i = action_at(kb, column);
            if (i > 0) column = keys[i - 1].column;
        }
    }
    if (in->right) {
        if (row < last_row) {
            if (column < KEYBOARD_COLUMNS - 1) column++;
            else r.right_edge = true;
        } else {
            int i = action_at(kb, column);
            if (i + 1 < n) column = keys[i + 1].column;
            else r.right_edge = true;
        }
    }
    if (in->up && row > 0) row--;
    if (in->down && row < last_row) row++;
    // Coming down snaps to the start of the key below, and the old column is forgotten: in the
    // short layout, down from column 6 lands on Delete at 4, and up again goes to column 4.
    if (row == last_row) column = keys[action_at(kb, column)].column;

    r.moved = row != kb->key_row || column != kb->key_column;
    kb->key_row = row;
    kb->key_column = column;
    // The new focus is stored before this, so a direction and a confirm in the same frame press
    // the key arrived at. The two buttons after it work from any key.
    if (in->confirm && keyboard_press(kb)) r.changed = true;
    if (in->button_x && keyboard_delete(kb)) r.changed = true;
    if (in->button_y && keyboard_type(kb, ' ')) r.changed = true;
    return r;
}

bool keyboard_point_at(OnScreenKeyboard* kb, int value) {
    // Sixteen is more than the ten columns, so no two keys share a value: 37 is row 2, column 5.
    // Remainders of 10 to 15 and negative values are refused by keyboard_key.
    int row = value / 16, column = value % 16;
    KeyboardKey key;
    if (!keyboard_key(kb, row, column, &key)) return false;
    bool moved = row != kb->key_row || key.column != kb->key_column;
    kb->key_row = row;
    kb->key_column = key.column;
    return moved;
}

// ---- drawing -----------------------------------------------------------------------------------------

float keyboard_width() { return (KEYBOARD_COLUMNS - 1) * KEY_STEP + KEY_SIZE; }
// One step for each row but the last, then one key: 4 * 84 + 74 = 410 for five rows, 494 for six.
float keyboard_height(const OnScreenKeyboard* kb) { return (keyboard_rows(kb) - 1) * KEY_STEP + KEY_SIZE; }

void keyboard_draw(FrameState* app, OnScreenKeyboard* kb, float x, float y, bool focused, double dt) {
    Renderer* r = app->renderer;
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    KeyboardKey focus_key;
    // A focus outside the layout goes back to the first key, which both layouts have, so focus_key
    // is filled either way.
    if (!keyboard_key(kb, kb->key_row, kb->key_column, &focus_key)) {
        kb->key_row = kb->key_column = 0;
        keyboard_key(kb, 0, 0, &focus_key);
    }
    float fx = x + focus_key.column * KEY_STEP, fy = y + kb->key_row * KEY_STEP;
    float fw = focus_key.width * KEY_STEP - 10;
    if (!kb->focus_box_valid) {
        kb->focus_box[0] = fx;
        kb->focus_box[1] = fy;
        kb->focus_box[2] = fw;
        kb->focus_box_valid = true;
    } else {
        // The exponential makes the glide independent of the frame rate: at 1/60 s it covers 1 -
        // e^-0.3, about 26% of what is left, and two half frames cover as much as one whole.
        float k = (float)(1.0 - exp(-18.0 * dt));
        kb->focus_box[0] += (fx - kb->focus_box[0]) * k;
        kb->focus_box[1] += (fy - kb->focus_box[1]) * k;
        kb->focus_box[2] += (fw - kb->focus_box[2]) * k;
    }
    kb->glow += ((focused ? 1.0f : 0.0f) - kb->glow) * (float)(1.0 - exp(-10.0 * dt));
    float bx = kb->focus_box[0], by = kb->focus_box[1], bw = kb->focus_box[2];
    float bcx = bx + bw / 2, bcy = by + KEY_SIZE / 2;

    if (kb->glow > 0.01f) {
        set_opacity(r, kb->glow);
        draw_glow(r, bcx - (bw + 100) / 2, bcy - 87, bw + 100, 174, 0x28ffffffu);
        set_opacity(r, 1);
    }
    int rows = keyboard_rows(kb);
    for (int row = 0; row < rows; row++) {
        // The loop has no step of its own: the last line of its body jumps past the key just
        // drawn, so a wide key is drawn and registered once.
        for (int column = 0; column < KEYBOARD_COLUMNS;) {
            KeyboardKey key;
            keyboard_key(kb, row, column, &key);
            float kx = x + key.column * KEY_STEP, ky = y + row * KEY_STEP, kw = key.width * KEY_STEP - 10;
            bool shift_on = key.action == OSK_SHIFT && kb->shift;
            fill_round_rect(r, kx, ky, kw, KEY_SIZE, 20, shift_on ? 0x3cf0c94cu : 0x16ffffffu);
            stroke_round_rect(r, kx, ky, kw, KEY_SIZE, 20, 1.5f, shift_on ? COLOUR_ACCENT : 0x6effffffu);
            float dx = (kx + kw / 2) - bcx, dy = (ky + KEY_SIZE / 2) - bcy;
            // Light falls from 1 at the centre of the box to 0 one step away. At rest a
            // neighbouring letter, 84 away, gets none; halfway through a glide both letters are 42
            // away and get half.
            float near = 1.0f - sqrtf(dx * dx + dy * dy) / KEY_STEP;
            if (near > 0 && kb->glow > 0.01f) {
                set_opacity(r, near * kb->glow);
                fill_round_rect(r, kx, ky, kw, KEY_SIZE, 20, 0x2effffffu);
                set_opacity(r, 1);
            }
            if (key.action == OSK_CHARACTER) {
                char label[2] = {key.character, 0};
                draw_text_centred(semi, 30, kx + kw / 2, ky + 18, COLOUR_STRONG, label);
            } else {
                draw_text_centred(semi, 24, kx + kw / 2, ky + 23, COLOUR_STRONG, key.label);
            }
            hit_list_add(&app->home.hits, kx, ky, kw, KEY_SIZE, HIT_KEY, row * 16 + key.column);
            column = key.column + key.width;
        }
    }
    // Drawn after the keys so that the outline lies on top of them.
    if (kb->glow > 0.01f) {
        set_opacity(r, kb->glow);
        stroke_round_rect(r, bx - 6, by - 6, bw + 12, KEY_SIZE + 12, 26, 3, 0xebffffffu);
        set_opacity(r, 1);
    }
}
