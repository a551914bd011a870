// The screens' tests' launcher without a window.
#include "screen_rig.h"

#include <stdlib.h>

#include "../draw/test_font.h"
#include "draw/font.h"
#include "draw/renderer.h"
#include "screens/shelves.h"
#include "support/test_support.h"

// Turns letters into the input of one frame, so "RA" is right and confirm pressed together. An
// unknown letter fails the test instead of passing as no press.
InputFrame pad_input(const char* keys) {
    InputFrame in = {};
    for (const char* k = keys; *k; k++) {
        switch (*k) {
            case 'U': in.up = 1; break;
            case 'D': in.down = 1; break;
            case 'L': in.left = 1; break;
            case 'R': in.right = 1; break;
            case 'A': in.confirm = 1; break;
            case 'B': in.back = 1; break;
            case 'X': in.button_x = 1; break;
            case 'Y': in.button_y = 1; break;
            case 'S': in.menu = 1; break;
            case 'Q': in.view = 1; break;
            case 'H': in.trigger = 1; break;
            case 'E': in.escape = 1; break;
            case ']': in.page_right = 1; break;
            case '[': in.page_left = 1; break;
            default: ADD_FAILURE() << "no press is written '" << *k << "'";
        }
    }
    in.device = 'x';
    return in;
}

// Without a font, frames skip drawing but still update. Must run before any other call on the app.
void ScreenFixture::start(bool with_font) {
    app = new AppState();
    app->renderer = renderer_create_headless();
    if (with_font) {
        font = font_load(app->renderer, SOFA_TEST_FONT);
        ASSERT_NE(font, nullptr) << "no test font at " SOFA_TEST_FONT;
        // All faces share one font, which is why TearDown frees it once, through the fixture's own
        // pointer.
        for (int i = 0; i < FONT_FACES; i++) app->fonts[i] = font;
        set_display_scale(1.0f);
    }
    app->library.games = (Game*)calloc(MAX_GAMES, sizeof(Game));
    shelves_init(&app->shelves);
}

void ScreenFixture::TearDown() {
    // A test that never called start() has nothing to free.
    if (!app) return;
    // Goes before the renderer it was loaded with.
    if (font) font_free(font);
    renderer_destroy(app->renderer);
    shelves_free(&app->shelves);
    free(app->library.games);
    delete app;
    app = nullptr;
}

std::string ScreenFixture::test_folder() {
    return scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
}

void ScreenFixture::frame(InputFrame in, double step) {
    // The clock moves first, so a press happens a full step after the frame before it.
    now += step;
    if (font) begin_frame(app->renderer, 1920, 1080, 0xff000000u);
    update_frame(app, now, step, &in, wall, "9:41 PM");
    if (font) end_frame(app->renderer);
}

void ScreenFixture::press(const char* keys, double step) { frame(pad_input(keys), step); }

// One frame per letter, so "RRA" is three presses in a row, where press() would merge them into
// one.
void ScreenFixture::pad(const char* keys, double step) {
    for (const char* k = keys; *k; k++) {
        char one[2] = {*k, 0};
        frame(pad_input(one), step);
    }
}

void ScreenFixture::idle(double seconds) {
    // Many short frames instead of one long jump, so that fades, rolls and timers advance as they
    // do in use.
    for (double t = 0; t < seconds; t += 0.1) frame({});
}
