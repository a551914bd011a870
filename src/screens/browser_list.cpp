// The file browser's listing rules: which drives and children show for a mode, the cap of 3,000
// with the count of the rest, the order (folders first, names with ASCII folded) and the walk
// in and out of folders. Nothing here draws; the OS answers through platform.h.
#include "screens/browser_list.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "platform/platform.h"
#include "platform/text.h"

// browser_start and the two walking methods set the path, and browser_list then reads that path
// afresh into one growing array. For a folder, list_folder calls visit_child for each child; it
// filters by name and mode and hands the rest to add_entry, and the array is sorted only once the
// listing is complete. The same FileBrowser holds the path, the entries and the selection, so an
// entry pointer or index holds only until the next listing.
enum { ENTRY_GROWTH = 64 };

// Folders at a drive root that hold the system's or the disk's own files, never games.
static const char* const SYSTEM_FOLDERS[] = {"System Volume Information", "Recovery", "PerfLogs", "Config.Msi",
                                             "Documents and Settings", "MSOCache", "Windows", "ProgramData",
                                             "lost+found", "proc", "sys", "dev"};

static const char* const PICTURE_EXTENSIONS[] = {"png", "jpg", "jpeg", "jfif", "bmp", "gif", "tga"};

// The tests stop at the first mismatch, so a short string is not read past its end. "C:" and "C:/"
// pass, "C:/Games" does not.
bool browser_is_drive(const char* p) {
    bool letter = (p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z');
    return letter && p[1] == ':' && (p[2] == 0 || ((p[2] == '/' || p[2] == '\\') && p[3] == 0));
}

bool browser_mode_takes_file(int mode, const char* name) {
    size_t len = strlen(name);
    if (mode == BROWSE_ONE_GAME || mode == BROWSE_EMULATOR)
        return len > 4 && same_ascii_nocase(name + len - 4, ".exe");
    // BROWSE_GAME_FOLDER ends here and takes no file, so its listing shows folders alone.
    if (mode != BROWSE_PICTURE) return false;
    const char* dot = strrchr(name, '.');
    if (!dot || strlen(dot + 1) > 6) return false;
    for (const char* ext : PICTURE_EXTENSIONS)
        if (same_ascii_nocase(dot + 1, ext)) return true;
    return false;
}

// Path and mode stay. With the pointer null and the capacity 0, a later browser_list can grow the
// array again from nothing.
void browser_free_entries(FileBrowser* b) {
    free(b->entries);
    b->entries = nullptr;
    b->entry_capacity = 0;
    b->entry_count = 0;
}

// A full list still takes a folder in place of a file: the OS may list every file before the
// folders, and a folder left out could not be walked into at all.
static bool replace_a_file(FileBrowser* b, const char* name) {
    while (b->file_cursor >= 0 && b->entries[b->file_cursor].is_folder) b->file_cursor--;
    if (b->file_cursor < 0) return false;
    // The cursor steps past the entry as it becomes a folder. It only moves down, so a listing
    // searches the full array once in all, not once per folder.
    BrowserEntry* e = &b->entries[b->file_cursor--];
    memcpy(e->entry_name, name, strlen(name) + 1);
    e->is_folder = true;
    return true;
}

static void add_entry(FileBrowser* b, const char* name, bool is_folder) {
    if (b->entry_count >= BROWSER_ENTRIES_MAX) {
        if (is_folder) replace_a_file(b, name);
        b->more++;  // one child is left out either way: this one or the file it replaced
        return;
    }
    if (b->entry_count == b->entry_capacity) {
        int grown = b->entry_capacity + ENTRY_GROWTH;
        // Steps of 64 reach 2,944 and the next would be 3,008, so it is held to 3,000.
        if (grown > BROWSER_ENTRIES_MAX) grown = BROWSER_ENTRIES_MAX;
        BrowserEntry* e = (BrowserEntry*)realloc(b->entries, (size_t)grown * sizeof(BrowserEntry));
        // The old array is still valid when realloc fails, so the entries so far stay and this
        // child is counted as left out.
        if (!e) {
            b->more++;
            return;
        }
        b->entries = e;
        b->entry_capacity = grown;
    }
    BrowserEntry* e = &b->entries[b->entry_count++];
    size_t len = strlen(name);
    memcpy(e->entry_name, name, len + 1);
    e->is_folder = is_folder;
}

static void visit_child(const char* name, bool is_folder, void* context) {
    FileBrowser* b = (FileBrowser*)context;
    if (name[0] == '$' || name[0] == '.') return;
    // The field holds 160 bytes with the terminator, so 159 is the longest name kept. A longer one
    // is skipped without being counted in more.
    if (strlen(name) >= BROWSER_NAME_MAX) return;
    if (is_folder) {
        if (b->at_root)
            for (const char* system : SYSTEM_FOLDERS)
                if (same_ascii_nocase(name, system)) return;
    } else if (!browser_mode_takes_file(b->mode, name)) {
        return;
    }
    add_entry(b, name, is_folder);
}

static int compare_entries(const void* pa, const void* pb) {
    const BrowserEntry* a = (const BrowserEntry*)pa;
    const BrowserEntry* b = (const BrowserEntry*)pb;
    if (a->is_folder != b->is_folder) return a->is_folder ? -1 : 1;
    const unsigned char* x = (const unsigned char*)a->entry_name;
    const unsigned char* y = (const unsigned char*)b->entry_name;
    // Ends at the first difference or at both terminators. Bytes are compared unsigned, so UTF-8
    // letters outside ASCII sort after it, and "Game" comes before "Games" because 0 is less than
    // 's'.
    for (;; x++, y++) {
        unsigned char cx = (unsigned char)ascii_lower((char)*x), cy = (unsigned char)ascii_lower((char)*y);
        if (cx != cy || !cx) return (int)cx - (int)cy;
    }
}

void browser_list(FileBrowser* b) {
    b->entry_count = 0;
    b->cannot_open = false;
    b->os_error = 0;
    b->more = 0;
    b->selected = 0;
    b->top = 0;
    b->file_cursor = BROWSER_ENTRIES_MAX - 1;
    if (!b->path[0]) {
        b->at_root = false;
        uint32_t error = 0;
        uint32_t drives = browsable_drives(&error);
        if (!drives && error) log_line("browser: no drives listed (error %u)", (unsigned)error);
        int listed = 0;
        for (int i = 0; i < 26 && listed < BROWSER_DRIVES_MAX; i++) {
            // Bit 0 is A, so a mask of 12 (bits 2 and 3) lists "C:" and "D:".
            if (!(drives & (1u << i))) continue;
            char name[3] = {(char)('A' + i), ':', 0};
            add_entry(b, name, true);
            listed++;
        }
    } else {
        // Set before list_folder runs, because visit_child reads it for each folder.
        b->at_root = browser_is_drive(b->path) || !strchr(b->path, '/');
        char folder[BROWSER_PATH_MAX + 2];
        // list_folder adds its own "/", so "C:" is listed as "C:/*", the root, not the drive's
        // current folder.
        snprintf(folder, sizeof folder, "%s", b->path);
        size_t len = strlen(folder);
        if (len > 1 && folder[len - 1] == '/') folder[len - 1] = 0;  // list_folder adds its own "/"
        int count = list_folder(folder, visit_child, b);
        // Children may have been added before the failure, so a partial list is dropped.
        if (count < 0) {
            b->cannot_open = true;
            b->entry_count = 0;
            b->more = 0;
            log_line("browser: \"%s\" could not be read", b->path);
        }
    }
    if (b->entry_count > 1) qsort(b->entries, (size_t)b->entry_count, sizeof(BrowserEntry), compare_entries);
}

void browser_start(FileBrowser* b, int mode) {
    b->mode = mode;
    b->path[0] = 0;
    browser_list(b);
}

static bool join_selected(const FileBrowser* b, char* out, size_t width) {
    if (b->selected < 0 || b->selected >= b->entry_count) return false;
    const char* name = b->entries[b->selected].entry_name;
    Appender a = appender(out, width);
    if (b->path[0]) {
        append(&a, b->path);
        size_t len = strlen(b->path);
        // "C:" and "Games" give "C:/Games", while "C:/" gets no second slash.
        if (b->path[len - 1] != '/') append(&a, "/");
    }
    append(&a, name);
    return !a.cut;
}

bool browser_selected_path(const FileBrowser* b, char* out, int width) {
    if (width <= 0) return false;
    out[0] = 0;
    // join_selected is false both for no selection and for a path that was cut. Here the first
    // counts as success, so it is told apart beforehand.
    if (b->selected < 0 || b->selected >= b->entry_count) return true;
    if (!join_selected(b, out, (size_t)width)) {
        out[0] = 0;
        return false;
    }
    return true;
}

bool browser_open_selected(FileBrowser* b) {
    if (b->selected < 0 || b->selected >= b->entry_count || !b->entries[b->selected].is_folder) return false;
    char next[BROWSER_PATH_MAX];
    if (!join_selected(b, next, sizeof next)) return false;  // 400 bytes or more
    memcpy(b->path, next, sizeof next);
    browser_list(b);
    return true;
}

bool browser_up(FileBrowser* b) {
    if (!b->path[0]) return false;
    char left[BROWSER_PATH_MAX];
    if (browser_is_drive(b->path)) {
        left[0] = b->path[0];
        left[1] = ':';
        left[2] = 0;
        b->path[0] = 0;
    } else {
        size_t len = strlen(b->path);
        // A slash at the end goes first; otherwise strrchr would find that one and the name just
        // left would come out empty.
        if (len > 1 && b->path[len - 1] == '/') b->path[--len] = 0;
        char* slash = strrchr(b->path, '/');
        if (!slash) {
            snprintf(left, sizeof left, "%s", b->path);
            b->path[0] = 0;
        } else {
            snprintf(left, sizeof left, "%s", slash + 1);
            // "/home" becomes "/", which keeps the root, while "C:/Games" becomes "C:".
            if (slash == b->path) slash[1] = 0;
            else slash[0] = 0;
        }
    }
    browser_list(b);
    // When the folder just left is not in the new list, the selection stays at the 0 browser_list
    // gave it.
    for (int i = 0; i < b->entry_count; i++)
        if (strcmp(b->entries[i].entry_name, left) == 0) {
            b->selected = i;
            break;
        }
    return true;
}
