// Which emulator plays a game, the disc lists written for emulators that swap discs themselves,
// and the filling of launch-options templates into a command line for CreateProcess (never a
// shell): every path put in is quoted by the rules Windows programs split their arguments by.
#pragma once

#include <stddef.h>

#include "emulation/emulators.h"
#include "library/game.h"

enum {
    ARGUMENTS_WIDTH = 640,
    CORE_PATH_WIDTH = 600,
    CORE_NAME_WIDTH = 48,
    DISC_LIST_WIDTH = 400,
    DISC_LIST_BYTES_MAX = 4095,
    CHOICES_FOR_SYSTEM_MAX = 24,
    CHOICE_WIDTH = 48,
};

// The available emulator that plays the system (and opens zips when the game is one), honouring
// a choice "Name" or "RetroArch:core" when given. Returns its index or -1; RetroArch also gives
// its core's path and name.
int choose_emulator(const EmulatorChoice* list, int count, const char* system_id, bool is_zip, const char* choice,
                    char core_path[CORE_PATH_WIDTH], char core_name[CORE_NAME_WIDTH]);
// "<RetroArch's folder>/cores/<core>_libretro.dll" when it fits and is a regular file.
bool retroarch_core_path(const char* retroarch_program, const char* core, char* out, size_t width);
// Writes (or leaves, when unchanged) the .m3u of a game's discs under the discs folder.
bool write_disc_list(const char* discs_folder, const char* system_id, const char* first_file,
                     const char* const* files, int file_count, char out_path[DISC_LIST_WIDTH]);

enum ExpandResult { EXPAND_OK, EXPAND_TOO_LONG, EXPAND_UNSAFE_FOR_BATCH };

struct LaunchValues {
    const char* file;          // the file to open
    const char* name;          // the game's cleaned name
    const char* platform;      // the system's full name
    const char* emulator_dir;  // the folder of the emulator's program
    const char* core;          // RetroArch's core file, "" for others
    bool batch_program;        // the emulator is a .bat or .cmd, which Windows runs through cmd.exe
};
// Fills the template's placeholder words (any letter case) into out, at most width - 1 characters.
ExpandResult expand_launch_options(const char* templ, const LaunchValues* values, char* out, size_t width);
// Whether a program is run through cmd.exe (.bat or .cmd, any case).
bool is_batch_program(const char* program);

// The choices possible now for a system: each emulator that plays it, RetroArch once per core
// file present ("RetroArch:core"). Returns the count (at most CHOICES_FOR_SYSTEM_MAX).
int emulator_choices_for_system(const EmulatorChoice* list, int count, const char* system_id,
                                char out[][CHOICE_WIDTH]);

// The notice for an emulator game that ended right after it was started; false for other games.
bool emulator_closed_message(const Game* games, int count, const char* store, const char* id, char* out,
                             size_t width);
