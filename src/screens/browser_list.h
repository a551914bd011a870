// The file browser's listing: the drives of This PC, a folder's children as the mode can use
// them (folders first, hidden and system names left out, at most 3,000), and walking in and out
// with the selection kept. The OS is reached through platform.h; the screen is browser.h's.
#pragma once

#include <stdint.h>

enum BrowserMode { BROWSE_GAME_FOLDER = 0, BROWSE_ONE_GAME, BROWSE_PICTURE, BROWSE_EMULATOR };

enum {
    BROWSER_PATH_MAX = 400,
    BROWSER_NAME_MAX = 160,
    BROWSER_ENTRIES_MAX = 3000,
    BROWSER_DRIVES_MAX = 32,
};

struct BrowserEntry {
    char entry_name[BROWSER_NAME_MAX];
    bool is_folder;
};

struct FileBrowser {
    int mode;
    char path[BROWSER_PATH_MAX];  // forward slashes; empty is This PC
    bool at_root;
    BrowserEntry* entries;        // grows 64 at a time, at most BROWSER_ENTRIES_MAX
    int entry_capacity;
    int entry_count;
    int more;                     // children left out once the list was full
    int file_cursor;              // once full: where the search for a file a folder may replace goes on
    int selected, top;
    bool cannot_open;
    uint32_t os_error;            // why the folder could not be read, when known
};

// Empties the browser, sets the mode and lists This PC.
void browser_start(FileBrowser* b, int mode);
void browser_free_entries(FileBrowser* b);
// Lists path (This PC when empty); selected and top go to 0.
void browser_list(FileBrowser* b);
// Into the selected folder or drive; false when nothing is selected, it is a file, or the path
// would be 400 bytes or more (the listing is then unchanged).
bool browser_open_selected(FileBrowser* b);
// Up one level with the folder just left selected; false at This PC.
bool browser_up(FileBrowser* b);
// The selected entry's whole path ("" when nothing is selected); false when it does not fit.
bool browser_selected_path(const FileBrowser* b, char* out, int width);
// Whether the mode lists a file of this name.
bool browser_mode_takes_file(int mode, const char* name);
// A drive root such as "C:" or "C:/".
bool browser_is_drive(const char* path);
