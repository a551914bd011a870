// The log file shared by every thread: one locked write and flush per line.
#include "core/log.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "platform/platform.h"

// Each line is cut, escaped and then goes one of two ways: into the calling thread's LogHold when
// it has one with room, else to the file under g_log_lock. That lock guards the file pointer too,
// so closing or reopening the log can't pull the file away from a writer. Held text reaches the
// file as one block under one lock, with no other thread's line inside it.
enum { LOG_LINE_BYTES = 1200, LOG_HOLD_MAX = 1 << 20 };

static std::mutex g_log_lock;
static FILE* g_log_file;
static thread_local LogHold* t_hold;

bool log_open(const char* path) {
    FILE* f = open_file(path, "wb");
    std::lock_guard<std::mutex> hold(g_log_lock);
    if (g_log_file) fclose(g_log_file);
    // Replaced even when the open failed: the old log is closed by now, and a null file makes
    // later writes do nothing.
    g_log_file = f;
    return f != nullptr;
}

void log_close() {
    std::lock_guard<std::mutex> hold(g_log_lock);
    if (g_log_file) fclose(g_log_file);
    g_log_file = nullptr;
}

bool log_is_open() {
    std::lock_guard<std::mutex> hold(g_log_lock);
    return g_log_file != nullptr;
}

// Names and paths come from outside: a line break in one would forge a line of its own, so
// every control character is written escaped and each call stays one line.
static size_t escape_controls(const char* text, size_t length, char* out) {
    static const char HEX[] = "0123456789abcdef";
    size_t n = 0;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)text[i];
        // The byte is unsigned, so UTF-8 bytes from 0x80 up pass unchanged; 0x1b becomes the four
        // characters \x1b, the most one byte can take.
        if (c >= 0x20 && c != 0x7f) {
            out[n++] = (char)c;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out[n++] = '\\';
            out[n++] = c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
        } else {
            out[n++] = '\\';
            out[n++] = 'x';
            out[n++] = HEX[c >> 4];
            out[n++] = HEX[c & 15];
        }
    }
    return n;
}

static bool hold_line(LogHold* h, const char* text, size_t n) {
    if (h->length + n + 1 > h->capacity) {
        size_t want = h->capacity ? h->capacity * 2 : 8192;
        while (want < h->length + n + 1) want *= 2;
        if (want > LOG_HOLD_MAX) return false;
        // Kept in its own pointer: when realloc fails, the old block and the lines in it still
        // belong to the hold.
        char* grown = (char*)realloc(h->text, want);
        if (!grown) return false;
        h->text = grown;
        h->capacity = want;
    }
    memcpy(h->text + h->length, text, n);
    h->text[h->length + n] = '\n';
    h->length += n + 1;
    return true;
}

static void write_line(const char* text, size_t length) {
    // Cut before escaping: 1,199 bytes grow to 4,796 at most, within the 4,800 of the escaped
    // buffer.
    if (length > LOG_LINE_BYTES - 1) length = LOG_LINE_BYTES - 1;
    char escaped[LOG_LINE_BYTES * 4];
    size_t n = escape_controls(text, length, escaped);
    if (t_hold && hold_line(t_hold, escaped, n)) return;
    std::lock_guard<std::mutex> hold(g_log_lock);
    if (!g_log_file) return;
    fwrite(escaped, 1, n, g_log_file);
    fputc('\n', g_log_file);
    fflush(g_log_file);
}

void log_line(const char* format, ...) {
    char buffer[LOG_LINE_BYTES];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    size_t length = (size_t)n < sizeof buffer ? (size_t)n : sizeof buffer - 1;
    write_line(buffer, length);
}

void log_text(const char* text) {
    write_line(text, strlen(text));
}

// ---- held lines ----------------------------------------------------------------------------------

void log_hold_begin(LogHold* hold) {
    // Any earlier text is overwritten, not freed, so a hold must be written out before it is begun
    // again.
    hold->text = nullptr;
    hold->length = hold->capacity = 0;
    t_hold = hold;
}

void log_hold_end() { t_hold = nullptr; }

void log_hold_write(LogHold* hold) {
    if (hold->length > 0) {
        std::lock_guard<std::mutex> lock(g_log_lock);
        if (g_log_file) {
            fwrite(hold->text, 1, hold->length, g_log_file);
            fflush(g_log_file);
        }
    }
    // Freed even when the log is closed and the lines are lost; the cleared fields make a second
    // call write nothing.
    free(hold->text);
    hold->text = nullptr;
    hold->length = hold->capacity = 0;
}
