// The notice line: one short message in the pill at the top for 3.5 s, over whichever screen is
// shown ("Added to Favourites", "Controller connected", "3 new games found."). The double
// Escape's pill takes its place while it shows. Its state is HomeState's notice_text and notice_at.
#pragma once

struct FrameState;

// Shows text from now on, replacing any notice before it.
void show_notice(FrameState* app, const char* text, double now);
// Takes the model's waiting notices over: the folders' "N new games found.", and once a run that
// changes can't be saved because a saved file was left alone.
void notices_take_pending(FrameState* app, double now);
// True while a notice is up or just fading: the loop must keep drawing.
bool notice_active(const FrameState* app, double now);
// Draws the notice pill over everything else.
void notices_draw(FrameState* app, double now);
