// The Shelves screen: an overlay over the home screen that lists every shelf and jumps to one.
// Which shelves exist is shelves.cpp's; the home screen opens it, the frame's stack routes to it.
#pragma once

struct FrameClock;
struct FrameState;
struct InputFrame;
struct ShelvesScreen;

void shelves_screen_init(ShelvesScreen* screen);
// Opens it on the current shelf with the sound "select" (only with at least 2 shelves).
void shelves_screen_open(FrameState* app, double now);
void shelves_screen_close(FrameState* app, double now);
// On the screen stack: open, one frame of input while it is on top.
bool shelves_screen_is_open(const FrameState* app);
void shelves_screen_input(FrameState* app, const InputFrame* in, double now);
// How far open it is, 0 to 1 (the home screen behind zooms by it).
float shelves_screen_opening(const FrameState* app, double now);
// Draws it while open or fading out; always true (the screens above still draw).
bool shelves_screen_draw(FrameState* app, const FrameClock* clock);
