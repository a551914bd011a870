// The rules behind the emulator setup screens: the list of emulators they show, adding one from
// its program, renaming, launch options, systems, turning off, and each system's choice cycle.
// Every change is saved in settings.txt at once; drawing and focus belong to the screens.
#pragma once

#include <stddef.h>

#include "emulation/emulators.h"
#include "emulation/launch_command.h"
#include "state/settings.h"

enum {
    EMULATOR_ROWS_MAX = 80,
    SETUP_NOTICE_WIDTH = 200,
    SETUP_PATH_LIMIT = 400,     // a program path this long or longer is refused
    ADDED_NAME_MAX_CHARS = 39,  // a name made from a program's file name
    LAUNCH_OPTIONS_MAX = 399,
    EMULATOR_NAME_MAX = 47,
};

struct EmulatorRow {
    char name[48];
    char program[EMULATOR_PATH_WIDTH];  // in use; "" when missing
    char systems[160];                  // in use
    char launch_options[400];           // in use
    const char* default_options;        // the catalogue's (built-in rows), else ""
    const char* default_systems;
    bool built_in;
    bool added;
    bool off;
    bool program_chosen;  // from the user's entry, not from the search
    int abilities;
};

// The user's added emulators in their order, the built-in ones that have a program, then those
// that have none; at most max (80 on the screen).
int emulator_rows(const EmulatorDetection* detection, const Settings* settings, EmulatorRow* out, int max);

// The short names of the systems in the text, in table order, joined by ", "; "%d systems" when
// there are more than most; "No systems yet" when none.
void systems_summary(const char* systems, int most, char* out, size_t width);
// The same systems in two " id id " texts, whatever their order and spacing.
bool same_system_set(const char* a, const char* b);
// "RetroArch:mgba" is shown "RetroArch (mgba)"; a name alone unchanged.
void format_choice(const char* choice, char* out, size_t width);

struct EmulatorSetup {
    Settings* settings;
    const EmulatorDetection* detection;
    const char* settings_path;  // settings.txt, written after every change (null: kept in memory)
};

// What a change did: the notice, and what the screens open next.
struct SetupResult {
    bool changed;  // the settings changed: saved, and a scan of the library is due
    bool saved;    // settings.txt was replaced
    char notice[SETUP_NOTICE_WIDTH];
    char open_page[48];  // the emulator whose page opens (a renamed one's new name), "" for none
    bool open_systems;   // then its systems page, with the focus on "Plays"
};

// A program chosen in the file browser: for the named emulator's "Program" row, or, with an
// empty name, from "Add an emulator".
void setup_choose_program(const EmulatorSetup* setup, const char* emulator, const char* path, SetupResult* result);
// The text entry of an added emulator's name, confirmed.
void setup_rename(const EmulatorSetup* setup, const char* emulator, const char* text, SetupResult* result);
// The text entry of the launch options, confirmed (an empty text: as they came).
void setup_launch_options(const EmulatorSetup* setup, const char* emulator, const char* text, SetupResult* result);
// The systems page: the system's mark flipped.
void setup_toggle_system(const EmulatorSetup* setup, const char* emulator, const char* system_id, SetupResult* result);
// "Use it": on or off.
void setup_toggle_off(const EmulatorSetup* setup, const char* emulator, SetupResult* result);
// "Opens a game kept in a .zip" and "Plays a list of a game's discs (.m3u)" of an added emulator.
void setup_toggle_ability(const EmulatorSetup* setup, const char* emulator, EmulatorAbility ability,
                          SetupResult* result);
// "Use the one found on its own": the chosen program forgotten.
void setup_use_found(const EmulatorSetup* setup, const char* emulator, SetupResult* result);
// "Launch options and systems as they came".
void setup_reset(const EmulatorSetup* setup, const char* emulator, SetupResult* result);
// "Remove": a first press arms the row (*armed_at = now); a second 0.3 to 3 seconds later removes
// the added emulator and every choice that names it; later than that arms it again.
void setup_remove(const EmulatorSetup* setup, const char* emulator, double now, double* armed_at,
                  SetupResult* result);
// "Look for emulators again": the look-again count goes up; a scan is due.
void setup_look_again(const EmulatorSetup* setup, SetupResult* result);
// The per-system page: step 1 (pressed, Right) or -1 (Left) through automatic and the possible choices.
void setup_cycle_choice(const EmulatorSetup* setup, const char* system_id, int step, SetupResult* result);
