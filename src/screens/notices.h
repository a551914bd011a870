// What sits on top of every screen: the notice (one short message in a pill at the top for 3.5 s,
// or at the bottom of the settings for 4 s), the dim layer with its drifting clock after the PC
// was left alone, and the "Surprise me" roll along the shelf. Their state is HomeState's.
#pragma once

#include <stdint.h>

struct FrameState;
struct FrameClock;

// ---- notices -------------------------------------------------------------------------------------

static const double NOTICE_SECONDS = 3.5;
static const double NOTICE_BOTTOM_SECONDS = 4.0;

// Shows text (cut to 199 bytes, never inside a character) from now on, replacing any notice.
void show_notice(FrameState* app, const char* text, double now);
// Takes the model's waiting notices over: the folders' "N new games found.", and once a run that
// changes can't be saved because a saved file was left alone.
void notices_take_pending(FrameState* app, double now);
// True while a notice is up or just fading: the loop must keep drawing.
bool notice_active(const FrameState* app, double now);
// The top notice's opacity and slide (0 to 12 px above its place) at `age` seconds; 0 when hidden.
float notice_top_alpha(double age, float* slide);
// Draws the top notice; it waits while the "Press Esc again to quit" pill shows.
void notices_draw(FrameState* app, double now);
// The same notice at the bottom, for the full screens that cover the top one.
void notices_draw_bottom(FrameState* app, double now);

// ---- dimming -------------------------------------------------------------------------------------

// SOFA_DIM_AFTER's value as seconds: a leading decimal number, 0 for text that is none; 300 unset.
double dim_after_seconds(const char* text);
// Whether the screen should be dim this frame.
bool dim_wanted(bool setting_on, double since_input, double dim_after, bool launching, bool scanning);
// dim_level one frame later: toward 1 slowly, toward 0 within a fraction of a second.
float dim_step(float level, bool wanted, double dt);
// The drifting clock's left edge and top at loop time t for a text of width w.
void idle_clock_place(double t, float w, float* x, float* y);
// The black layer and the clock, drawn last of all.
void dim_draw(FrameState* app, const FrameClock* clock);

// ---- the "Surprise me" roll ----------------------------------------------------------------------

void start_roll(FrameState* app, int total, int step, double first_at);
bool roll_running(const FrameState* app);
void stop_roll(FrameState* app);
// The wait after a step, with `remaining` of `total` steps still to come: fast first, slower last.
double roll_next_wait(int remaining, int total);
// One frame of a running roll on the current shelf.
void roll_update(FrameState* app, double now);
