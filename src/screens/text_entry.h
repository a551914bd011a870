// The text-entry screen: one line of text typed with either keyboard for a caller that saves it
// (a game's new name, an emulator's name or launch options). It only collects the text; what it
// means and where it goes is the caller's, through the request's callback.
#pragma once

#include "screens/keyboard.h"

struct FrameClock;
struct FrameState;
struct InputFrame;

// PLAIN takes its look from the limit: above 64 bytes the extended layout and a field that shows
// the text's end, as for an emulator's entries; otherwise as a rename.
enum TextEntryKind { TEXT_ENTRY_PLAIN = 0, TEXT_ENTRY_RENAME, TEXT_ENTRY_EMULATOR_NAME, TEXT_ENTRY_LAUNCH_OPTIONS };

struct TextEntryRequest {
    const char* title;     // "Rename", "Name", "Launch options"
    const char* initial;   // the text it starts with (cut at a character boundary to fit)
    int byte_limit;        // bytes with the terminator: 64 for names, up to 400; 0 means 64
    // Called once on save with the text; the screen is closed by then. null: nothing saved.
    void (*done)(FrameState* app, const char* text, void* ctx);
    void* ctx;
    int kind;              // TextEntryKind
    const char* help;      // the line under the title; null for none
};

struct TextEntryState {
    bool open;
    double opened_at;
    double closed_at;
    int kind;
    char title[48];
    char help[200];
    void (*done)(FrameState* app, const char* text, void* ctx);
    void* ctx;
    OnScreenKeyboard keyboard;
};

void text_entry_open(FrameState* app, const TextEntryRequest* request, double now);
// Closes without saving, with the sound "back".
void text_entry_cancel(FrameState* app, double now);

bool text_entry_is_open(const FrameState* app);
void text_entry_input(FrameState* app, const InputFrame* in, double now);
bool text_entry_draw(FrameState* app, const FrameClock* clock);
bool text_entry_pointer(FrameState* app, int action, int value, bool click, double now);
