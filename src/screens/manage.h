// The Manage menu: a panel over the game page that changes how one game shows and plays (its
// name, a cover from a picture, its own art again, its emulator, favourite, hidden). The changes
// are marks (state/marks.h) or settings choices; the text entry and the file browser collect input.
#pragma once

#include <stdint.h>

struct FrameClock;
struct FrameState;
struct Game;
struct InputFrame;

enum ManageItemKind { MANAGE_RENAME, MANAGE_COVER, MANAGE_ART, MANAGE_EMULATOR, MANAGE_FAVOURITE, MANAGE_HIDE };
enum { MANAGE_MAX_ITEMS = 6, MANAGE_NAME_BYTES = 64 };

struct ManageState {
    bool open;
    double opened_at;      // when it opened or closed (its fade)
    int row;               // the selected item
    double hide_armed_at;  // -9: not armed
    float box_y;
    bool box_valid;
    char rename_start_text[MANAGE_NAME_BYTES];
    bool rename_open;      // the text entry was opened for this game's name
    double rename_opened_at;
    uint32_t covers_made;  // since start-up, in the custom cover's file name
};

struct ManageItem {
    int kind;  // ManageItemKind
    char label[128];  // "Play it with " and the longest emulator choice
    char description[200];
};

void manage_open(FrameState* app, double now);
void manage_close(FrameState* app, double now);
bool manage_is_open(const FrameState* app);
void manage_input(FrameState* app, const InputFrame* in, double now);
bool manage_draw(FrameState* app, const FrameClock* clock);
bool manage_pointer(FrameState* app, int action, int value, bool click, double now);

// The items for the page's game, in order; returns how many.
int manage_items(const FrameState* app, const Game* game, double now, ManageItem out[MANAGE_MAX_ITEMS]);
void manage_action(FrameState* app, int kind, double now);
// The text entry's answer for a rename.
void save_rename(FrameState* app, const char* text, double now);
// The file browser's answer for a cover: the picture's path.
void make_custom_cover(FrameState* app, const char* picture_path, double now);
// Drops a game's pictures from the caches and clears the paths the art worker fills again.
void forget_pictures(FrameState* app, Game* game);

// ---- pure parts -----------------------------------------------------------------------------------

// Leading spaces dropped, at most 63 bytes (never a cut character), trailing spaces dropped;
// control characters become spaces first.
void tidy_rename(char* text);
// Capitals for ASCII letters that begin the text or follow a space, '-' or ':', unless the text
// already holds a capital. Returns whether anything changed.
bool capitalise_words(char* text);
// The custom cover's file name "%08x-%lld-%u.jpg" and its backdrop's "%.*s-wide.jpg".
uint32_t custom_cover_hash(const char* store, const char* id);
void custom_cover_name(const char* store, const char* id, int64_t seconds, uint32_t count, char out[64]);
void custom_backdrop_name(const char* cover_name, char out[80]);

enum HidePress { HIDE_PRESS_ARM, HIDE_PRESS_IGNORE, HIDE_PRESS_RUN };
// A press of Hide: armed by a first press, run by a second 0.5 s to 3 s after it.
HidePress hide_press(double armed_at, double now);
// The choice after `current` among choices (none counts as before the first; after the last comes
// none, -1). Returns the index or -1.
int next_emulator_choice(const char (*choices)[48], int count, const char* current);
