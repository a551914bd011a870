// The game page: a full-screen overlay about one game (its title, the facts grid, the About text
// with its paging, the screenshots and the Play button), and the launch message that covers the
// screen for a moment after a start. The texts about a game are game_texts.h's; the details come
// from the art cache (art/art.h), read once a frame; starting a game is play/launch.h's.
#pragma once

#include <stdint.h>

#include "art/art.h"

struct FrameClock;
struct FrameState;
struct Game;
struct InputFrame;

// ---- the page's state (a member of FrameState) ---------------------------------------------------

struct GamePageState {
    bool open;
    int game;            // index in the library's games
    char store[12];      // the game's (store, id), so that the page finds it again after a change
    char id[96];
    double opened_at;    // when it opened or closed (its fade)
    int scroll;          // the first line of the About text shown
    int shot;            // the screenshot shown
    int previous_shot;   // the one before it, -1 none
    double shot_at;      // when the choice changed
    GameDetails details;  // as read this frame
    bool details_read;
};

void game_page_init(GamePageState* page);

// Opens the page of the home screen's focused game (nothing when there is none).
void game_page_open(FrameState* app, double now);
// Opens the page of games[index]: plays "select", starts at the top of the About text and the
// first screenshot.
void open_game_page(FrameState* app, int index, double now);
void game_page_close(FrameState* app, double now);
// Copies the page's game's details from the art cache (once a frame, and at opening).
void game_page_read_details(FrameState* app);

// ---- on the screen stack -------------------------------------------------------------------------

bool game_page_is_open(const FrameState* app);
void game_page_input(FrameState* app, const InputFrame* in, double now);
// game_page_draw.cpp: draws it while open or fading out; false once it covers the screen whole.
bool game_page_draw(FrameState* app, const FrameClock* clock);

// True while the page is fully shown: the screens below it need not draw.
bool game_page_covers(const FrameState* app, double now);

// ---- what the frame calls ------------------------------------------------------------------------

// After the library changed: the page follows its game by (store, id), or closes when it is gone.
void game_page_follow(FrameState* app, double now);
// The game the art cache is asked for first this frame (with screenshots), or -1.
int game_page_wanted(const FrameState* app);
// Ends the launch message after its time (4.2 s after the start).
void launch_message_update(FrameState* app, double now);
// Draws the launch message over every screen while it lasts.
void launch_message_draw(FrameState* app, double now);
// The opacity of games[game]'s cover on the shelf: 0 while the launch message's copy of it flies,
// fading back in at its end.
float launch_shelf_cover_alpha(const FrameState* app, int game, double now);

// The Manage menu comes with its own screen; X on the page calls this (null: only a log line).
typedef void (*ManageOpen)(FrameState* app, double now);
extern ManageOpen game_page_manage_open;

// Where the page reads a game's details (art_details unless a test answers instead).
typedef void (*DetailsSource)(const Game* game, GameDetails* out);
void game_page_set_details_source_for_tests(DetailsSource source);

// ---- the texts and the paging, without drawing ---------------------------------------------------

enum { PAGE_MAX_FACTS = 8, PAGE_FACT_LABEL = 16, PAGE_FACT_VALUE = 160 };

struct PageFact {
    char label[PAGE_FACT_LABEL];
    char value[PAGE_FACT_VALUE];
};

// The facts grid in its order, only fields with a value; returns how many. The details count only
// when found. wall is now in seconds since 1970.
int page_facts(const Game* game, const GameDetails* details, int64_t wall, PageFact out[PAGE_MAX_FACTS]);

// The About block of a page whose details were found with text: the lines that fit between its
// top (y) and the bottom band, and the first line shown held within range.
int about_lines_fit(float about_y);
int about_hold_scroll(int scroll, int lines, int lines_fit);

// The one muted line shown in place of the About text when there is none, or null.
const char* page_about_note(const Game* game, const GameDetails* details, bool store_paused);
// The line inside the empty screenshot box, or null for none.
const char* page_shots_note(const GameDetails* details, bool store_paused);

// The launch message's opacity t seconds after the start (it shows for 4.2 s).
float launch_message_opacity(double t);
