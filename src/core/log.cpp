// The log file shared by every thread: one locked write and flush per line.
#include "core/log.h"

#include <stdio.h>
#include <string.h>

#include <mutex>

#include "platform/platform.h"

enum { LOG_LINE_BYTES = 1200 };

static std::mutex g_log_lock;
static FILE* g_log_file;

bool log_open(const char* path) {
    FILE* f = open_file(path, "wb");
    std::lock_guard<std::mutex> hold(g_log_lock);
    if (g_log_file) fclose(g_log_file);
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

static void write_line(const char* text, size_t length) {
    std::lock_guard<std::mutex> hold(g_log_lock);
    if (!g_log_file) return;
    fwrite(text, 1, length, g_log_file);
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
