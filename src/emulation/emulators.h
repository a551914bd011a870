// The built-in catalogue of emulators, RetroArch's cores, the search for their programs on the
// PC (the detection slots, kept from one scan to the next) and the list of emulators a scan may
// choose from, made of the catalogue and the user's own entries in the settings.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "state/settings.h"

enum {
    CATALOGUE_COUNT = 35,
    MAX_EMULATOR_CHOICES = 67,
    EMULATOR_PATH_WIDTH = 400,
    EMULATOR_LOG_WIDTH = 1600,
};

enum EmulatorAbility { OPENS_ZIP = 1, PLAYS_M3U = 2 };

struct EmulatorDef {
    const char* name;
    const char* programs;        // " a.exe b*.exe ", "*" any run of characters
    const char* launch_options;  // the default template
    const char* systems;         // " id id "
    int abilities;               // EmulatorAbility bits
    const char* path_hint;       // the lower-case full path must contain it; null when none
};

extern const EmulatorDef CATALOGUE[CATALOGUE_COUNT];

// RetroArch's cores for a system id, " a b " in the order tried; null when it has none.
const char* retroarch_cores(const char* system_id);

// The programs found, one slot per catalogue row ("" when not found), and what the last search
// was made for. Lives for the run; only the scan thread touches it during a scan.
struct EmulatorDetection {
    char slots[CATALOGUE_COUNT][EMULATOR_PATH_WIDTH];
    uint64_t key;
    int32_t searches_seen;
    bool searched;    // a search ran at least once
    int folders_seen;  // in the last search (for the log and the bench)
};

struct EmulatorChoice {
    char name[48];
    char program[EMULATOR_PATH_WIDTH];
    char launch_options[400];
    char systems[160];
    int abilities;
    bool is_retroarch;
    bool found_by_search;  // a built-in emulator whose program came from the detection
};

bool program_matches(int row, const char* file_name, const char* full_path);
// The name of the first catalogue row whose program this is, or "".
const char* catalogue_name_of_program(const char* program_path);

// The folders where programs are usually kept that exist (each fixed drive's "Emulators",
// "Emulation", "Games", "RetroArch-Win64", "RetroArch", then the user's folders, then Program
// Files), at most 32; SOFA_FIXED_DRIVES names the drives in tests. Returns the number filled.
int emulator_usual_places(char (*places)[EMULATOR_PATH_WIDTH], int max);

// The detection key of the user's folders and the look-again count.
uint64_t detection_key(const char (*folders)[SETTINGS_PATH_WIDTH], int folder_count, int32_t searches);
// Empties the slots when the look-again count changed, drops programs that are gone, and searches
// again when the key changed or a slot was emptied. Returns whether a search ran.
bool detect_emulators(const char (*folders)[SETTINGS_PATH_WIDTH], int folder_count, int32_t searches,
                      EmulatorDetection* detection);
// Offers one program file met anywhere: it fills the first empty slot whose row it matches.
// An empty file is no program (it would be dropped again at once). Returns whether a slot was filled.
bool offer_program(EmulatorDetection* detection, const char* file_name, const char* full_path, int64_t size);

// The emulators a scan chooses from: the user's added entries, then the catalogue's rows.
int available_emulators(const EmulatorDetection* detection, const Settings* settings,
                        EmulatorChoice* out, int max);
// "emulators: ..." as the emulator screen lists them: the user's added emulators, then the
// built-in ones that have a program, each "[off]" when turned off; at most width - 1 characters.
void emulators_log_text(const EmulatorDetection* detection, const Settings* settings, char* out, size_t width);
void log_emulators(const EmulatorDetection* detection, const Settings* settings);

// The built-in emulators of the list whose program the search found (not chosen by the user).
int emulators_found_by_search(const EmulatorDetection* detection, const Settings* settings);
// "%d emulator%s found." or "No emulators found. Add one by its program." after "look again".
void emulators_found_text(int found, char* out, size_t width);
