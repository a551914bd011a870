// The file browser: a full-screen list of drives, folders and the files a caller can use, walked
// with either keyboard, the controller or the pointer. It adds folders of games and single games
// itself; a picture or an emulator's program goes back to the caller. Listing is browser_list.h's.
#pragma once

#include "screens/browser_list.h"

struct FrameClock;
struct FrameState;
struct InputFrame;

struct BrowserRequest {
    int mode;                 // BrowserMode
    const char* title;        // null: the mode's own title
    const char* start_folder; // null or empty: This PC
    // Modes 0 and 1 add the choice to the settings themselves and then call done (may be null);
    // modes 2 and 3 only call done with the chosen file's path. The browser is closed by then.
    void (*done)(FrameState* app, const char* path, void* ctx);
    void* ctx;
};

struct BrowserState {
    FileBrowser list;
    bool open;
    double opened_at;
    double closed_at;
    float box_y;  // -1: placed at once
    char title[64];
    void (*done)(FrameState* app, const char* path, void* ctx);
    void* ctx;
};

void browser_open(FrameState* app, const BrowserRequest* request, double now);
void browser_close(FrameState* app, double now);
// Frees the listing (at the end of the run).
void browser_free(FrameState* app);

bool browser_is_open(const FrameState* app);
void browser_input(FrameState* app, const InputFrame* in, double now);
bool browser_draw(FrameState* app, const FrameClock* clock);
bool browser_pointer(FrameState* app, int action, int value, bool click, double now);
