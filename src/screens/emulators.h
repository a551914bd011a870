// The emulator setup screens over the settings: the list of emulators, a page per emulator, the
// systems it plays, and which emulator plays each system. The rules of every change are
// emulation/emulator_setup.h's; this keeps the pages, the focus, the drawing and the hand-offs to
// the file browser and the text entry.
#pragma once

#include "emulation/emulator_setup.h"
#include "emulation/emulators.h"
#include "emulation/launch_command.h"

struct FrameClock;
struct FrameState;
struct InputFrame;

enum EmulatorsPage { EMU_PAGE_LIST = 0, EMU_PAGE_EMULATOR, EMU_PAGE_SYSTEMS, EMU_PAGE_CHOICES, EMU_PAGE_COUNT };

enum EmulatorsRowKind {
    // The list.
    EMU_ROW_ADD = 0,
    EMU_ROW_LOOK_AGAIN,
    EMU_ROW_EMULATOR,  // value: the emulator's row in the list
    EMU_ROW_EACH_SYSTEM,
    // An emulator's page.
    EMU_ROW_PROGRAM,
    EMU_ROW_USE_FOUND,
    EMU_ROW_OPTIONS,
    EMU_ROW_RESET,
    EMU_ROW_PLAYS,
    EMU_ROW_ZIP,
    EMU_ROW_M3U,
    EMU_ROW_NAME,
    EMU_ROW_USE_IT,
    EMU_ROW_REMOVE,
    // The systems page (value: the system's index) and the per-system page (value: its slot).
    EMU_ROW_SYSTEM,
    EMU_ROW_CHOICE,
};

enum {
    EMU_PAGE_ROWS_MAX = 2 + EMULATOR_ROWS_MAX + 1,
    EMU_SYSTEMS_MAX = 48,  // rows of the per-system page
    EMU_ROWS_SHOWN = 10,
};

struct EmulatorsRow {
    int kind;   // EmulatorsRowKind
    int value;
};

// One system of the per-system page and the ways it can be played here now.
struct SystemWays {
    int system;  // index in the systems table
    int count;
    char choices[CHOICES_FOR_SYSTEM_MAX][CHOICE_WIDTH];
};

struct EmulatorsScreen {
    bool open;
    double opened_at;
    double closed_at;
    int page;                   // EmulatorsPage
    double page_at;             // when the page last changed
    char emulator[48];          // the emulator whose page or systems page is shown
    int row[EMU_PAGE_COUNT];    // the focused row of each page
    double remove_armed_at;     // 0: "Remove" not armed
    bool looking;               // a search asked for by "Look for emulators again" runs
    bool was_scanning;
    char program_for[48];       // the file browser chooses this emulator's program ("" to add one)
    float box_y;
    bool box_valid;
    // The list, rebuilt after every change and every scan.
    EmulatorDetection detection;
    EmulatorRow rows[EMULATOR_ROWS_MAX];
    int row_count;
    SystemWays systems[EMU_SYSTEMS_MAX];
    int system_count;
    bool rows_valid;       // the list is as of the scans counted below
    int rows_scans;        // scans started when it was made
    bool rows_scanning;    // and whether one ran
};

// Also sets the settings' hook to emulators_open.
void emulators_screen_init(FrameState* app);
void emulators_open(FrameState* app, double now);
void emulators_close(FrameState* app, double now);
bool emulators_is_open(const FrameState* app);
void emulators_input(FrameState* app, const InputFrame* in, double now);
bool emulators_draw(FrameState* app, const FrameClock* clock);
bool emulators_pointer(FrameState* app, int action, int value, bool click, double now);

// The rows of the page shown, in order; returns their number (at most max).
int emulators_page_rows(const FrameState* app, EmulatorsRow* out, int max);
// A row's text, its right side ("" with *mark 0 or 1 for a switch, else *mark -1) and its help.
void emulators_row_texts(const FrameState* app, EmulatorsRow row, double now, char* text, size_t text_width,
                         char* right, size_t right_width, int* mark, char* help, size_t help_width);
// The page's title and the line under it.
void emulators_page_titles(const FrameState* app, char* title, size_t title_width, char* line, size_t line_width);
// Reads the emulators and each system's ways again (after a change or a scan).
void emulators_rebuild(FrameState* app);
// The listed emulators that have a program and are not off, the list made again first when a
// scan started or ended since (the settings' "Emulators" row shows it).
int emulators_in_use_now(FrameState* app);

// The answers of the file browser and the text entry (also called by tests).
void emulators_program_chosen(FrameState* app, const char* path, double now);
void emulators_name_typed(FrameState* app, const char* text, double now);
void emulators_options_typed(FrameState* app, const char* text, double now);
