// The launcher without a window, for the screens' tests: the application record with a renderer
// that has no OpenGL, a library array, optionally a font (then each frame is drawn too), and
// presses written as letters.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/app.h"
#include "input/input.h"

// One frame's input from letters: U D L R arrows, A confirm, B back, X Y the face buttons, S menu,
// Q view, H trigger, E Escape, ] [ pages. From a controller.
InputFrame pad_input(const char* keys);

struct ScreenFixture : ::testing::Test {
    AppState* app = nullptr;
    Font* font = nullptr;
    double now = 1.0;
    double wall = 1700000000.0;  // the clock's seconds since 1970 that the frames are given

    // Makes the record; with a font, every frame is also drawn at 1920 by 1080.
    void start(bool with_font);
    void TearDown() override;
    // The data folder of this test: a fresh scratch folder named after it.
    std::string test_folder();

    void frame(InputFrame in, double step = 0.1);
    // All the letters held in one frame.
    void press(const char* keys, double step = 0.1);
    // One frame a letter.
    void pad(const char* keys, double step = 0.1);
    // Frames with nothing pressed, a tenth of a second each.
    void idle(double seconds);
};
