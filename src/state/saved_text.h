// Reading the launcher's own line files (settings.txt, marks.txt, playtime.txt) as leniently as
// an editor may have left them, and telling an absent file from one that is there but unreadable.
// What a line means is left to each file's reader.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum SavedFileRead {
    SAVED_FILE_READ,        // every line handed over (lines too long were passed over)
    SAVED_FILE_MISSING,     // not there: a first run, nothing to keep
    SAVED_FILE_UNREADABLE,  // there but locked, denied or failing: it must not be overwritten
};

// The line without its line end; the reader may cut it in place.
typedef void (*SavedLineVisitor)(char* line, void* context);

// Reads the file line by line: a leading UTF-8 byte-order mark is skipped, LF and CRLF both end
// a line, and a line longer than max_line bytes is skipped whole and logged (its tail is never
// taken for a line of its own). `what` names the file in the log ("marks.txt").
SavedFileRead read_saved_lines(const char* path, size_t max_line, SavedLineVisitor visit, void* context,
                               const char* what);

// The one log line for a file that is kept in memory because it could not be read at start.
void log_save_refused(const char* what, const char* path);
