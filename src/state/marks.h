// The user's own data about games: marks (favourite, hidden, own name, own cover) in marks.txt,
// and the play time of the games Sofabay starts itself in playtime.txt. Both are rewritten whole
// after each change; the shelves and the library merge read them.
#pragma once

#include <stdint.h>

#include "platform/result.h"

struct Game;

enum {
    MAX_MARKS = 1024,
    MAX_PLAY_TIMES = 3000,
    STATE_PATH_WIDTH = 320,
    MARK_SLOTS = 2048,       // look-up by (store, id): the shelves ask for every game at once
    PLAY_TIME_SLOTS = 8192,  // look-up by id
};

struct Mark {
    char kind;  // 'f' favourite, 'h' hidden, 'n' own name, 'c' own cover
    char store[12];
    char id[96];
    char text[72];   // 'f', 'h': the name when marked; 'n': the name shown; 'c': the cover file
    char text2[128];  // 'n': the game's own name; otherwise empty
};

struct Marks {
    Mark marks[MAX_MARKS];  // in the order they were made
    int count;
    char data_dir[292];
    char path[STATE_PATH_WIDTH];
    int16_t slots[MARK_SLOTS];  // mark index + 1, 0: empty; kept by the functions below
    bool left_alone;    // marks.txt is there but could not be read: never overwritten this run
    bool save_refused;  // a change was kept in memory only; the frame code tells the user
};

struct PlayTime {
    char id[96];
    int32_t minutes;
    int64_t last_played;
};

struct PlayTimes {
    PlayTime entries[MAX_PLAY_TIMES];
    int count;
    char path[STATE_PATH_WIDTH];
    int16_t slots[PLAY_TIME_SLOTS];  // entry index + 1, 0: empty
    bool left_alone;    // playtime.txt is there but could not be read: never overwritten this run
    bool save_refused;  // a session was kept in memory only
};

// ---- marks

// Reads "%s/marks.txt" of data_dir; damaged lines are passed over, a repeated mark too (the
// first wins). A file that is there but can't be read is left alone for the run (left_alone).
void load_marks(Marks* marks, const char* data_dir);
// Rewrites marks.txt through "%s.part"; a failure is logged and leaves the old file. Refused
// (and save_refused set) when the file could not be read at start.
bool save_marks(Marks* marks);
int find_mark(const Marks* marks, char kind, const char* store, const char* id);
// Sets or clears a favourite or hidden mark and saves marks.txt; false when it can't be added
// (full, or an id holding a tab or line feed) or when the save failed, which undoes the change
// and says why in *saved (left ok for a refusal). With marks.txt left alone (unreadable at
// start) the change is kept in memory and save_refused is set.
bool toggle_mark(Marks* marks, char kind, const Game* game, bool on, Result* saved = nullptr);
// Sets, changes or (with an empty text) clears a name or cover mark.
bool set_mark(Marks* marks, char kind, const Game* game, const char* text, const char* text2);
// Puts the game's name and cover marks into its record.
void apply_marks(const Marks* marks, Game* game);

// ---- play time

// As for marks: an unreadable playtime.txt is left alone for the run.
void load_play_times(PlayTimes* times, const char* data_dir);
bool save_play_times(PlayTimes* times);
int find_play_time(PlayTimes* times, const char* id, bool create);
