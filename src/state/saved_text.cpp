// The line reader shared by the saved files, and the log lines for a file left alone because it
// could not be read. Writing stays with each file's owner (write_file_whole).
#include "state/saved_text.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "platform/platform.h"

SavedFileRead read_saved_lines(const char* path, size_t max_line, SavedLineVisitor visit, void* context,
                               const char* what) {
    bool missing = false;
    uint32_t error = 0;
    FILE* f = open_file_for_reading(path, &missing, &error);
    if (!f) {
        if (missing) return SAVED_FILE_MISSING;
        log_line("%s can't be read (error %u): it is left as it is, and changes are kept until Sofabay closes",
                 what, (unsigned)error);
        return SAVED_FILE_UNREADABLE;
    }
    // Room for the longest line kept, its CR LF and the terminating zero.
    size_t room = max_line + 3;
    char* line = (char*)malloc(room);
    if (!line) {
        fclose(f);
        log_line("%s can't be read: out of memory; it is left as it is", what);
        return SAVED_FILE_UNREADABLE;
    }
    clear_file_error();
    int number = 0;
    for (;;) {
        // One line, byte by byte, so that a stray NUL or a line of any length can't shift the next.
        size_t n = 0;
        bool too_long = false;
        int c;
        while ((c = getc(f)) != EOF && c != '\n') {
            if (n + 1 < room) line[n++] = (char)c;
            else too_long = true;
        }
        if (c == EOF && n == 0 && !too_long) break;
        line[n] = 0;
        number++;
        while (n > 0 && line[n - 1] == '\r') line[--n] = 0;
        if (too_long || n > max_line) {
            log_line("%s: line %d is longer than %u bytes and is passed over", what, number, (unsigned)max_line);
        } else {
            char* start = line;
            if (number == 1 && n >= 3 && memcmp(start, "\xEF\xBB\xBF", 3) == 0) start += 3;  // as Notepad saves UTF-8
            visit(start, context);
        }
        if (c == EOF) break;
    }
    bool failed = ferror(f) != 0;
    error = failed ? last_file_error() : 0;
    fclose(f);
    free(line);
    if (failed) {
        log_line("%s can't be read whole (error %u): it is left as it is, and changes are kept until Sofabay "
                 "closes", what, (unsigned)error);
        return SAVED_FILE_UNREADABLE;
    }
    return SAVED_FILE_READ;
}

void log_save_refused(const char* what, const char* path) {
    log_line("%s not written to %s: it could not be read at start, so it is left as it is; the change is kept "
             "until Sofabay closes", what, path);
}
