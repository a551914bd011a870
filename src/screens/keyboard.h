// The on-screen keyboard: its text with the byte limit, its two layouts, the focus moved by a
// controller, and its drawing with the pointer's key regions. The search and the text-entry
// screens each hold one and decide what the text is for.
#pragma once

#include <stdint.h>

struct FrameState;

enum {
    KEYBOARD_TEXT_MAX = 400,      // the most bytes any entry holds, terminator included
    KEYBOARD_DEFAULT_CAPACITY = 64,
    KEYBOARD_COLUMNS = 10,
};

// Pointer regions of these screens, numbered apart from the home screen's (home_nav.h).
enum { HIT_KEY = 64, HIT_SEARCH_ROW = 65, HIT_BROWSER_ROW = 66 };

// Action keys of the last row.
enum KeyboardAction { OSK_CHARACTER = 0, OSK_SHIFT, OSK_SPACE, OSK_DELETE, OSK_CLEAR };

struct OnScreenKeyboard {
    int32_t key_row;
    int32_t key_column;  // 0 to 9; on the action row, the column where the key starts
    char text[KEYBOARD_TEXT_MAX];
    int32_t capacity;    // the most bytes text may hold with its terminator; 0 means 64
    bool extended;       // the symbol row and the Shift key
    bool shift;
    float focus_box[3];  // eased x, y and width of the focus box
    bool focus_box_valid;
    float glow;
};

// The moves a controller gives the keyboard in one frame.
struct KeyboardInput {
    bool left, right, up, down, confirm, button_x, button_y;
};

struct KeyboardNavigation {
    bool changed;     // the text changed
    bool moved;       // the focus moved to another key
    bool right_edge;  // right was pressed with no key to its right
};

// Empties the keyboard and sets its layout and byte limit (clamped to 2..400; 0 means 64); the
// focus goes to the first key.
void keyboard_reset(OnScreenKeyboard* kb, bool extended, int capacity);
int keyboard_capacity(const OnScreenKeyboard* kb);
// Rows in the layout, the action row last.
int keyboard_rows(const OnScreenKeyboard* kb);

// Appends one ASCII byte unless the text would then reach the capacity, or it is a space at the
// start or after a space, or it is not a printable ASCII character. True when the text changed.
bool keyboard_type(OnScreenKeyboard* kb, char character);
// Appends whole UTF-8 characters of text while each fits, stopping at the first that does not
// (never a cut character); bytes that are no valid UTF-8 are dropped. True when the text changed.
bool keyboard_type_text(OnScreenKeyboard* kb, const char* text);
// Removes the last character (its whole UTF-8 sequence).
bool keyboard_delete(OnScreenKeyboard* kb);
// Presses the key under the focus.
bool keyboard_press(OnScreenKeyboard* kb);
KeyboardNavigation keyboard_navigate(OnScreenKeyboard* kb, const KeyboardInput* input);

// The key at (row, column): OSK_CHARACTER with its character, or an action key with the column
// it starts at and its width in columns. False outside the layout.
struct KeyboardKey {
    int action;
    char character;  // shown and typed (capitals while shift is on)
    int column;
    int width;
    const char* label;
};
bool keyboard_key(const OnScreenKeyboard* kb, int row, int column, KeyboardKey* out);

// Sizes of the drawn keyboard.
float keyboard_width();
float keyboard_height(const OnScreenKeyboard* kb);

// Draws the keyboard at (x, y); its focus shows while focused. Each key registers a pointer
// region (HIT_KEY, value row * 16 + column).
void keyboard_draw(FrameState* app, OnScreenKeyboard* kb, float x, float y, bool focused, double dt);
// A pointer over a key's region: moves the focus there; true when it moved.
bool keyboard_point_at(OnScreenKeyboard* kb, int value);
