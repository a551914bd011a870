// The user's choices: the Settings record and settings.txt, read once at start-up and written
// whole after every change. The screens make the changes and say what went wrong; the library
// scan reads its own copy of the record.
#pragma once

#include <stdint.h>

enum {
    MAX_FOLDERS = 64,
    MAX_SINGLE_GAMES = 32,
    MAX_EMULATOR_ENTRIES = 32,
    MAX_SYSTEM_CHOICES = 48,
    MAX_GAME_CHOICES = 256,
    SETTINGS_PATH_WIDTH = 400,
};

struct EmulatorEntry {
    char name[48];  // the key, compared without regard to ASCII letter case
    char program[400];
    char systems[160];  // " id id ", empty: as in the catalogue
    char launch_options[400];
    bool added_by_user;
    bool turned_off;
    bool opens_zip;
    bool plays_m3u;
};

struct SystemChoice {
    char system[12];
    char emulator[48];
};

struct GameChoice {
    char game[96];
    char emulator[48];
};

struct Settings {
    bool sounds;
    bool autostart;
    bool step_aside;  // key "hide"
    bool dim;
    char folders[MAX_FOLDERS][SETTINGS_PATH_WIDTH];
    int folder_count;
    char single_games[MAX_SINGLE_GAMES][SETTINGS_PATH_WIDTH];
    int single_game_count;
    EmulatorEntry emulators[MAX_EMULATOR_ENTRIES];
    int emulator_count;
    SystemChoice system_choices[MAX_SYSTEM_CHOICES];
    int system_choice_count;
    GameChoice play_with[MAX_GAME_CHOICES];
    int play_with_count;
    int32_t emulator_searches;  // not saved
    bool left_alone;    // settings.txt is there but could not be read: never overwritten this run
    bool save_refused;  // a change was kept in memory only; the frame code tells the user
};

// Defaults, then the file when it exists. Returns false only when the file is absent (the first
// run); a file there but unreadable leaves the defaults and is left alone for the run.
bool load_settings(Settings* settings, const char* path);
// Writes the whole file through "%s.part"; true when settings.txt was replaced. A failure is
// logged and leaves the old file; refused when the file could not be read at start.
bool save_settings(Settings* settings, const char* path);

bool add_folder(Settings* settings, const char* path);
void settings_remove_folder(Settings* settings, int index);
bool add_single_game(Settings* settings, const char* path);
void remove_single_game(Settings* settings, int index);

EmulatorEntry* find_emulator_entry(Settings* settings, const char* name, bool create);
void drop_emulator_entry_if_empty(Settings* settings, const char* name);
void remove_emulator_entry(Settings* settings, const char* name);
bool rename_emulator_entry(Settings* settings, const char* old_name, const char* new_name);

const char* system_choice(const Settings* settings, const char* system_id);  // "" when none
bool set_system_choice(Settings* settings, const char* system_id, const char* emulator);
const char* game_choice(const Settings* settings, const char* game_id);  // "" when none
bool set_game_choice(Settings* settings, const char* game_id, const char* emulator);
