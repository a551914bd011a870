// Platform operations written once over the per-OS primitives.
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"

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

bool write_file_whole(const char* path, const void* data, size_t size, uint32_t* os_error) {
    if (os_error) *os_error = 0;
    size_t n = strlen(path);
    char* part = (char*)malloc(n + 6);
    if (!part) return false;
    memcpy(part, path, n);
    memcpy(part + n, ".part", 6);
    bool ok = false;
    uint32_t error = 0;
    clear_file_error();
    FILE* f = open_file(part, "wb");
    if (f) {
        // A full disk shows at the write, the flush or the close: each keeps the OS's reason.
        bool written = size == 0 || fwrite(data, 1, size, f) == size;
        if (!written) error = last_file_error();
        bool flushed = written && file_flush_to_disk(f, &error);
        bool closed = fclose(f) == 0;
        if (written && flushed && !closed) error = last_file_error();
        ok = written && flushed && closed && replace_file(part, path, &error);
        if (!ok) delete_file(part);
    } else {
        error = last_file_error();
        if (!error) error = 2;  // the part file could not be created
    }
    if (os_error) *os_error = error;
    free(part);
    return ok;
}
