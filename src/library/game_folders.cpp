// The search behind "Find games on my drives": folders for emulators under the places programs
// are kept and under each drive root, then the usual folders of PC games under each drive root.
#include "library/game_folders.h"

#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "emulation/emulators.h"
#include "platform/platform.h"
#include "state/settings.h"

enum { MAX_BASES = 32, MAX_DRIVES = 32, CANDIDATE_BYTES = 400 };

static const char* const EMULATOR_FOLDER_NAMES[] = {"Emulator Games", "ROMs",           "Roms",
                                                    "Emulation/ROMs", "Emulation/roms", "Games/ROMs"};
static const char* const PC_FOLDER_NAMES[] = {"GOG Games",        "Games", "GOG", "GOG Galaxy/Games",
                                              "Program Files (x86)/GOG Galaxy/Games",
                                              "Program Files/GOG Galaxy/Games"};

struct Found {
    Settings* settings;
    char* text;
    size_t width;
    int added;
};

// The drive roots ("C:"): fixed and removable drives; SOFA_FIXED_DRIVES names them in tests.
static int drive_roots(char (*roots)[4]) {
    uint32_t drives = 0, error = 0;
    char letters[32];
    if (env_get("SOFA_FIXED_DRIVES", letters, sizeof letters) >= 0) {
        for (const char* p = letters; *p; p++)
            if ((*p | 32) >= 'a' && (*p | 32) <= 'z') drives |= 1u << ((*p | 32) - 'a');
    } else {
        drives = browsable_drives(&error);
        if (!drives && error) log_line("find folders: the drives could not be listed (%u)", error);
    }
    int n = 0;
    for (int d = 0; d < 26 && n < MAX_DRIVES; d++)
        if (drives & (1u << d)) snprintf(roots[n++], 4, "%c:", 'A' + d);
    return n;
}

static void try_candidate(Found* f, const char* base, const char* name) {
    size_t len = strlen(base);
    const char* sep = len > 0 && (base[len - 1] == '/' || base[len - 1] == '\\') ? "" : "/";
    char path[CANDIDATE_BYTES + 8];
    int n = snprintf(path, sizeof path, "%s%s%s", base, sep, name);
    if (n < 0 || n >= CANDIDATE_BYTES) return;
    if (!folder_exists(path) || !add_folder(f->settings, path)) return;
    f->added++;
    size_t used = strlen(f->text);
    // The list says what it can; a folder that no longer fits in it is still added.
    size_t need = (used ? 2 : 0) + (size_t)n;
    if (used + need < f->width) snprintf(f->text + used, f->width - used, "%s%s", used ? ", " : "", path);
}

int find_game_folders(Settings* settings, char* out_text, size_t width) {
    if (width > GAME_FOLDERS_TEXT_BYTES) width = GAME_FOLDERS_TEXT_BYTES;
    if (width) out_text[0] = 0;
    Found f = {settings, out_text, width, 0};
    static char places[MAX_BASES][EMULATOR_PATH_WIDTH];  // main thread only
    int place_count = emulator_usual_places(places, MAX_BASES);
    char roots[MAX_DRIVES][4];
    int root_count = drive_roots(roots);
    for (int i = 0; i < place_count; i++)
        for (const char* name : EMULATOR_FOLDER_NAMES) try_candidate(&f, places[i], name);
    for (int i = 0; i < root_count; i++)
        for (const char* name : EMULATOR_FOLDER_NAMES) try_candidate(&f, roots[i], name);
    for (int i = 0; i < root_count; i++)
        for (const char* name : PC_FOLDER_NAMES) try_candidate(&f, roots[i], name);
    log_line("find folders: %d added%s%s", f.added, f.added ? ": " : "", f.added ? out_text : "");
    return f.added;
}
