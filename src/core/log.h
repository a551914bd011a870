// The log: launcher.log in the data folder, truncated at each start, one line per event,
// flushed at once, safe from any thread. Without an open log every call does nothing.
#pragma once

#include <stdarg.h>
#include <stddef.h>

bool log_open(const char* path);  // truncates; false when it can't be opened
void log_close();
bool log_is_open();

#if defined(__GNUC__)
#define SOFA_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define SOFA_PRINTF(fmt, args)
#endif

// Formats into 1,200 bytes (longer text cut to 1,199), writes it and one line feed, flushes.
// Control characters are written escaped (\n, \r, \t, \xNN): one call is always one line.
void log_line(const char* format, ...) SOFA_PRINTF(1, 2);
void log_text(const char* text);

// Lines logged on one thread held back and written later in one piece: start-up work done on a
// thread beside the window keeps the log in the order a start done in one line would give.
struct LogHold {
    char* text;
    size_t length, capacity;
};
// On the working thread: its lines go into hold from now on (a line that can't be held is written).
void log_hold_begin(LogHold* hold);
// On the working thread: its lines are written again.
void log_hold_end();
// Writes the held lines and frees them; call once the working thread is done.
void log_hold_write(LogHold* hold);
