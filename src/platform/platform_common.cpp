// Platform operations written once over the per-OS primitives.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"

// Builds shared file, time and result helpers on calls each system supplies, such as file_info,
// create_folder and replace_file. In a whole-file write the data goes to a part file beside the
// target, is flushed and closed, and only then takes the target's name. The Result it gives, be it
// success, an OS error or a reason code, can be put into words by result_text.
void free_file_text(FileText* text) {
    free(text->data);
    text->data = nullptr;
    text->size = 0;
}

bool path_exists(const char* path) {
    return file_info(path).exists;
}

bool folder_exists(const char* path) {
    FileInfo info = file_info(path);
    return info.exists && info.is_folder;
}

void make_folders(const char* path) {
    char buffer[268];
    size_t n = strlen(path);
    if (n > 267) n = 267;
    memcpy(buffer, path, n);
    buffer[n] = 0;
    // Starting at 3 leaves a drive root such as C:/ uncut: C:/a/b is cut at index 4 to create
    // C:/a, and the call after the loop creates the full path.
    for (size_t i = 3; i < n; i++) {
        if (buffer[i] == '/' || buffer[i] == '\\') {
            char keep = buffer[i];
            buffer[i] = 0;
            create_folder(buffer);
            buffer[i] = keep;
        }
    }
    create_folder(buffer);
}

double hires_seconds() {
    return (double)hires_counter() / (double)hires_frequency();
}

Result write_file_whole(const char* path, const void* data, size_t size) {
    size_t n = strlen(path);
    char* part = (char*)malloc(n + 6);
    if (!part) return result_sofa(SOFA_OUT_OF_MEMORY);
    memcpy(part, path, n);
    memcpy(part + n, ".part", 6);
    Result r = result_sofa(SOFA_PART_NOT_MADE);
    uint32_t error = 0;
    // Cleared first so that an error left by an earlier call is not reported as this one's; zero
    // falls back to SOFA_WRITE_FAILED.
    clear_file_error();
    FILE* f = open_file(part, "wb");
    if (f) {
        // A full disk shows at the write, the flush or the close: each keeps the OS's reason.
        bool written = size == 0 || fwrite(data, 1, size, f) == size;
        if (!written) error = last_file_error();
        bool flushed = written && file_flush_to_disk(f, &error);
        // Runs even after a failed write or flush, since the stream must be released before the
        // part file is renamed or deleted.
        bool closed = fclose(f) == 0;
        if (written && flushed && !closed) error = last_file_error();
        if (!written || !flushed || !closed)
            r = error ? result_os(error) : result_sofa(SOFA_WRITE_FAILED);
        else
            r = replace_file(part, path, &error) ? result_ok() : result_os(error);
        if (!r) delete_file(part);
    }
    free(part);
    return r;
}

const char* result_text(Result r, char* out, size_t width) {
    static const char* const REASONS[SOFA_REASON_COUNT] = {
        "no reason given",
        "it is too long",
        "its path holds a double quote",
        "out of memory",
        "its part file could not be made",
        "a write failed",
        "this system has no such operation",
        "it could not be read at start, so it is left as it is",
    };
    // With no room even for the terminator, out is returned unwritten.
    if (!width) return out;
    if (r.kind == RESULT_OK)
        snprintf(out, width, "done");
    else if (r.kind == RESULT_OS)
        snprintf(out, width, "error %lu", (unsigned long)r.os_error);
    else
        snprintf(out, width, "%s", r.reason < SOFA_REASON_COUNT ? REASONS[r.reason] : "no reason given");
    return out;
}
