// The emulator catalogue and the search for emulator programs: the user's folders first, then
// the usual places (fixed drives' emulator folders, the user's profile, Program Files). The
// search is bounded in depth and folders, and never follows links or junctions.
#include "emulation/emulators.h"

#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "emulation/systems.h"
#include "library/game.h"
#include "platform/platform.h"
#include "platform/text.h"

// Finds emulator programs on the PC and merges them with the user's settings into the list that
// games are matched against. detect_emulators walks the folders and offers each file to the
// catalogue, whose rows each have one slot in the detection; the first match keeps the slot. The
// detection also holds the key of the last search, so a search with nothing new to look for is
// skipped. available_emulators, the log text and the found count then read those slots beside the
// settings, the user's own program coming before the one found.
enum {
    // Levels below the starting folder, whose own files are looked at as well.
    USER_FOLDER_DEPTH = 5,
    // With 3, a program in D:/Games/a/b/c is found and one in a folder below c is not.
    USUAL_PLACE_DEPTH = 3,
    // Counted anew for each starting folder, so one huge folder does not use up the search of the
    // others.
    SEARCH_FOLDERS_MAX = 2500,
    // Five folders on each drive and eight places from the environment can come to more than this;
    // those past the limit are left out.
    USUAL_PLACES_MAX = 32,
    ENV_VALUE_MAX = 259,
};

// The starting value of detection_key. With another value, keys kept in a detection no longer
// match and the next call searches again.
static const uint64_t DETECTION_SEED = 0x14650fb0739d0383ull;

// The columns are the name, program patterns, launch options, systems, abilities and a word the
// path must hold, or null. Patterns and systems are words parted by spaces, and systems need the
// outer spaces too, because they are looked up as " id ". Row order matters: it is the index into
// the detection's slots, the order in which a file is tried, and the order of the built-in
// choices. Moving a row would make slots filled earlier belong to another emulator.
const EmulatorDef CATALOGUE[CATALOGUE_COUNT] = {
    {"mGBA", " mgba.exe ", "-f \"{ImagePath}\"", " gba gbc gb ", 1, nullptr},
    {"VisualBoyAdvance-M", " visualboyadvance-m.exe ", "\"{ImagePath}\"", " gba gbc gb ", 1, nullptr},
    {"Dolphin", " dolphin.exe ", "-b -e \"{ImagePath}\" -C Dolphin.Display.Fullscreen=True", " gc wii ", 2, nullptr},
    {"PCSX2", " pcsx2-qt*.exe ", "-batch -fullscreen -- \"{ImagePath}\"", " ps2 ", 0, nullptr},
    {"Cemu", " cemu.exe ", "-f -g \"{ImagePath}\"", " wiiu ", 0, nullptr},
    {"Xenia", " xenia_canary.exe xenia.exe ", "--fullscreen=true \"{ImagePath}\"", " x360 ", 0, nullptr},
    {"Xenia Edge", " xenia_edge.exe ", "--fullscreen=true \"{ImagePath}\"", " x360 ", 0, nullptr},
    {"DuckStation", " duckstation-qt*.exe ", "-batch -fullscreen -- \"{ImagePath}\"", " ps1 ", 2, nullptr},
    {"PPSSPP", " PPSSPPWindows64.exe PPSSPPWindows.exe ", "--fullscreen --escape-exit \"{ImagePath}\"", " psp ", 0, nullptr},
    {"melonDS", " melonDS.exe ", "-f \"{ImagePath}\"", " nds ", 1, nullptr},
    {"DeSmuME", " DeSmuME*.exe ", "\"{ImagePath}\"", " nds ", 1, nullptr},
    {"Azahar", " azahar.exe ", "\"{ImagePath}\"", " 3ds ", 0, nullptr},
    {"Lime3DS", " lime3ds.exe lime3ds-gui.exe lime3ds-qt.exe ", "\"{ImagePath}\"", " 3ds ", 0, nullptr},
    {"Citra", " citra-qt.exe ", "\"{ImagePath}\"", " 3ds ", 0, nullptr},
    {"Borked3DS", " borked3ds.exe ", "\"{ImagePath}\"", " 3ds ", 0, nullptr},
    {"Ryujinx", " ryujinx.exe ryujinx.ava.exe ", "--fullscreen \"{ImagePath}\"", " switch ", 0, nullptr},
    {"Eden", " eden.exe ", "-f -g \"{ImagePath}\"", " switch ", 0, nullptr},
    {"Citron", " citron.exe ", "-f -g \"{ImagePath}\"", " switch ", 0, nullptr},
    {"Sudachi", " sudachi.exe ", "-f -g \"{ImagePath}\"", " switch ", 0, nullptr},
    {"Suyu", " suyu.exe ", "-f -g \"{ImagePath}\"", " switch ", 0, nullptr},
    {"yuzu", " yuzu.exe ", "-f -g \"{ImagePath}\"", " switch ", 0, nullptr},
    {"Snes9x", " snes9x*.exe ", "\"{ImagePath}\" -fullscreen", " snes ", 1, nullptr},
    {"bsnes", " bsnes.exe ", "--fullscreen \"{ImagePath}\"", " snes ", 1, nullptr},
    {"Mesen", " Mesen.exe ", "/fullscreen \"{ImagePath}\"", " nes snes gb gbc pce ", 1, nullptr},
    {"Project64", " Project64.exe ", "\"{ImagePath}\"", " n64 ", 1, nullptr},
    {"simple64", " simple64-gui.exe ", "--nogui \"{ImagePath}\"", " n64 ", 1, nullptr},
    {"gopher64", " gopher64*.exe ", "\"{ImagePath}\" -f", " n64 ", 1, nullptr},
    {"Kega Fusion", " Fusion.exe ", "\"{ImagePath}\" -auto -fullscreen", " md sms gg 32x scd ", 1, "kega"},
    {"Ymir", " ymir-sdl3*.exe ", "-d \"{ImagePath}\" -f", " saturn ", 0, nullptr},
    {"Flycast", " flycast.exe ", "\"{ImagePath}\"", " dc ", 0, nullptr},
    {"redream", " redream.exe ", "\"{ImagePath}\"", " dc ", 0, nullptr},
    {"xemu", " xemu.exe ", "-full-screen -dvd_path \"{ImagePath}\"", " xbox ", 0, nullptr},
    {"Stella", " Stella.exe ", "-fullscreen 1 \"{ImagePath}\"", " a2600 ", 1, nullptr},
    {"Mednafen", " mednafen.exe ", "-video.fs 1 \"{ImagePath}\"",
     " nes gb gbc gba snes vb md sms gg pce saturn ps1 lynx ngp ws ", 3, nullptr},
    {"RetroArch", " retroarch.exe ", "-f -L \"{Core}\" \"{ImagePath}\"",
     " gba gbc gb nes snes n64 vb md sms gg 32x scd saturn ps1 ps2 psp nds 3ds gc wii dc pce a2600 lynx ngp ws ", 3,
     nullptr},
};

// Names of cores for each system, parted by spaces. It covers the same systems as the RetroArch
// row above, so a system added there needs a line here.
static const struct {
    const char* system;
    const char* cores;
} CORES[] = {
    {"gba", " mgba vba_next gpsp mednafen_gba "},
    {"gbc", " gambatte sameboy mgba "},
    {"gb", " gambatte sameboy mgba "},
    {"nes", " mesen nestopia fceumm "},
    {"snes", " snes9x bsnes bsnes_hd_beta mesen-s "},
    {"n64", " mupen64plus_next parallel_n64 "},
    {"vb", " mednafen_vb "},
    {"md", " genesis_plus_gx picodrive blastem "},
    {"sms", " genesis_plus_gx gearsystem smsplus picodrive "},
    {"gg", " genesis_plus_gx gearsystem smsplus "},
    {"32x", " picodrive "},
    {"scd", " genesis_plus_gx picodrive "},
    {"saturn", " mednafen_saturn kronos yabasanshiro yabause "},
    {"ps1", " swanstation pcsx_rearmed mednafen_psx_hw mednafen_psx "},
    {"ps2", " pcsx2 "},
    {"psp", " ppsspp "},
    {"nds", " melonds melondsds desmume "},
    {"3ds", " citra panda3ds "},
    {"gc", " dolphin "},
    {"wii", " dolphin "},
    {"dc", " flycast "},
    {"pce", " mednafen_pce_fast mednafen_pce mednafen_supergrafx "},
    {"a2600", " stella stella2023 stella2014 "},
    {"lynx", " handy mednafen_lynx holani "},
    {"ngp", " mednafen_ngp race "},
    {"ws", " mednafen_wswan "},
};

// Null for a system without a line in the table. The id must match exactly, letter case included.
const char* retroarch_cores(const char* system_id) {
    for (const auto& c : CORES)
        if (strcmp(c.system, system_id) == 0) return c.cores;
    return nullptr;
}

// ---- matching programs ----------------------------------------------------------------------

// "*" matches any run; letter case folded on both sides.
static bool wildcard_match(const char* pattern, size_t pattern_length, const char* text) {
    // star is the place of the last "*" seen and mark the point in the text up to which it
    // reaches. The length is passed because the pattern is one word inside a longer text, without
    // a terminator of its own.
    size_t p = 0, t = 0, star = (size_t)-1, mark = 0;
    size_t text_length = strlen(text);
    while (t < text_length) {
        if (p < pattern_length && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern_length && ascii_lower(pattern[p]) == ascii_lower(text[t])) {
            p++;
            t++;
        } else if (star != (size_t)-1) {
            // A mismatch after a "*" lets it take one more character and tries the rest again. For
            // "pcsx2-qt*.exe" and "pcsx2-qtx64.exe" it grows over "x64" until ".exe" fits. Going
            // back to the last "*" is enough, since an earlier one could gain nothing by growing.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern_length && pattern[p] == '*') p++;
    // The text is used up, so the pattern must be too, apart from stars that match nothing:
    // "pcsx2-qt*.exe" also fits "pcsx2-qt.exe".
    return p == pattern_length;
}

bool program_matches(int row, const char* file_name, const char* full_path) {
    if (row < 0 || row >= CATALOGUE_COUNT) return false;
    const EmulatorDef& def = CATALOGUE[row];
    // For a program name too common to be proof: Fusion.exe counts only when "kega" stands
    // somewhere in its path. The hint must be in lower case, because only the path is folded.
    if (def.path_hint) {
        const char* slash = strrchr(full_path, '/');
        const char* back = strrchr(full_path, '\\');
        // A bare file name has no folder to bear the hint out.
        if (!slash && !back) return false;
        char folded[400];
        size_t n = 0;
        // Only the first 399 characters of the path are searched for the hint.
        for (; full_path[n] && n < sizeof folded - 1; n++) folded[n] = ascii_lower(full_path[n]);
        folded[n] = 0;
        if (!strstr(folded, def.path_hint)) return false;
    }
    // One match among the words is enough. A pattern cannot contain a space, since spaces end it.
    for (const char* p = def.programs; *p;) {
        while (*p == ' ') p++;
        if (!*p) break;
        const char* end = strchr(p, ' ');
        size_t n = end ? (size_t)(end - p) : strlen(p);
        if (wildcard_match(p, n, file_name)) return true;
        p += n;
    }
    return false;
}

// Takes the part after the last slash of either kind as the file name and returns the first row
// that fits. The answer is "" and not null when none does, so callers can test its first
// character.
const char* catalogue_name_of_program(const char* program_path) {
    const char* name = program_path;
    for (const char* p = program_path; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    for (int i = 0; i < CATALOGUE_COUNT; i++)
        if (program_matches(i, name, program_path)) return CATALOGUE[i].name;
    return "";
}

static bool ends_with_exe(const char* name) {
    size_t n = strlen(name);
    return n >= 4 && name[n - 4] == '.' && ascii_lower(name[n - 3]) == 'e' && ascii_lower(name[n - 2]) == 'x' &&
           ascii_lower(name[n - 1]) == 'e';
}

bool offer_program(EmulatorDetection* detection, const char* file_name, const char* full_path, int64_t size) {
    // An empty file cannot be a program, whatever its name.
    if (size <= 0 || !ends_with_exe(file_name)) return false;
    for (int i = 0; i < CATALOGUE_COUNT; i++) {
        // A filled slot is never replaced here, so the order of the walk decides. Xenia's row
        // accepts both xenia_canary.exe and xenia.exe, and it keeps the one met first, not the one
        // named first.
        if (detection->slots[i][0] || !program_matches(i, file_name, full_path)) continue;
        COPY_FIELD(detection->slots[i], full_path);
        return true;
    }
    return false;
}

// ---- the search -----------------------------------------------------------------------------

uint64_t detection_key(const char (*folders)[SETTINGS_PATH_WIDTH], int folder_count, int32_t searches) {
    // With no folders the key still changes with each count of searches.
    uint64_t key = (uint64_t)(int64_t)searches ^ DETECTION_SEED;
    for (int i = 0; i < folder_count; i++) {
        // Each folder is hashed on its own before it is mixed in, which keeps "ab", "c" apart from
        // "a", "bc". The multiplication after each one makes their order count, so moving a folder
        // in the list leads to a new search.
        uint64_t h = FNV_OFFSET;
        for (const char* p = folders[i]; *p; p++) {
            // "D:\Roms" and "d:/roms" are one folder and give one hash.
            char c = *p == '\\' ? '/' : ascii_lower(*p);
            h = fnv1a(h, &c, 1);
        }
        key ^= h;
        key *= FNV_PRIME;
    }
    return key;
}

// One for each starting folder, shared by pointer through the whole recursion, so the count covers
// all its branches.
struct SearchWalk {
    EmulatorDetection* detection;
    int folders;  // entered from this starting folder
};

// What search_entry needs to know about the folder being listed. It lives on search_folder's stack
// and serves only during that listing.
struct SearchListing {
    const char* folder;
    int depth;
    SearchWalk* walk;
};

// Declared ahead because search_entry and search_folder call each other.
static void search_folder(SearchWalk* walk, const char* folder, int depth);

// Compares the folded key, so the names here must be written in that form. Only folders met on the
// way are tested; a starting folder is searched whatever it is called.
static bool skipped_folder(const char* name) {
    char key[FOLDER_KEY_WIDTH];
    folder_name_key(name, strlen(name), key);
    return strcmp(key, "nodemodules") == 0 || strcmp(key, "windows") == 0 || strcmp(key, "appdata") == 0 ||
           strcmp(key, "steamapps") == 0;
}

static void search_entry(const FolderEntry* entry, void* context) {
    SearchListing* listing = (SearchListing*)context;
    // Once the limit is passed, the remaining entries of the parent folders are ignored too, files
    // included, and the recursion ends quickly.
    if (listing->walk->folders > SEARCH_FOLDERS_MAX) return;
    char path[EMULATOR_PATH_WIDTH + 8];
    int n = snprintf(path, sizeof path, "%s/%s", listing->folder, entry->name);
    // A path that does not fit a slot is left out, because a shortened one would name another
    // file.
    if (n < 0 || n >= EMULATOR_PATH_WIDTH) return;
    if (entry->is_folder) {
        // At depth 0 the files are still offered but no folder is entered.
        if (listing->depth > 0 && !skipped_folder(entry->name)) search_folder(listing->walk, path, listing->depth - 1);
    } else {
        offer_program(listing->walk->detection, entry->name, path, entry->size);
    }
}

static void search_folder(SearchWalk* walk, const char* folder, int depth) {
    // The count is not taken back when the folder is refused. It stays at 2501 or more, and that
    // is how search_entry knows to stop.
    if (++walk->folders > SEARCH_FOLDERS_MAX) return;
    // Runs over all starting folders, while walk->folders is for one.
    walk->detection->folders_seen++;
    SearchListing listing = {folder, depth, walk};
    list_folder_entries(folder, search_entry, &listing);
}

static void search_from(EmulatorDetection* detection, const char* folder, int depth) {
    SearchWalk walk = {detection, 0};
    search_folder(&walk, folder, depth);
}

// Returns the new count, or the old one when the table is full or the folder does not exist, so
// callers can assign it without a test.
static int add_place(char (*places)[EMULATOR_PATH_WIDTH], int count, const char* path) {
    if (count >= USUAL_PLACES_MAX || !folder_exists(path)) return count;
    COPY_FIELD(places[count], path);
    return count + 1;
}

// The usual places, drives first; at most USUAL_PLACES_MAX.
static int usual_places(char (*places)[EMULATOR_PATH_WIDTH]) {
    int count = 0;
    uint32_t error = 0;
    uint32_t drives = 0;
    char letters[32];
    // Tests name the drives to search ("-" for none), so that the PC's own emulators stay out.
    if (env_get("SOFA_FIXED_DRIVES", letters, sizeof letters) >= 0) {
        // Bit 0 is drive A. Setting bit 32 folds the letter case and other characters are passed
        // over, so "C:D" sets bits 2 and 3, which makes 12.
        for (const char* p = letters; *p; p++)
            if ((*p | 32) >= 'a' && (*p | 32) <= 'z') drives |= 1u << ((*p | 32) - 'a');
    } else {
        drives = fixed_drives(&error);
    }
    static const char* const DRIVE_FOLDERS[] = {"Emulators", "Emulation", "Games", "RetroArch-Win64", "RetroArch"};
    for (int d = 0; d < 26; d++) {
        if (!(drives & (1u << d))) continue;
        for (const char* f : DRIVE_FOLDERS) {
            char path[32];
            snprintf(path, sizeof path, "%c:/%s", 'A' + d, f);
            count = add_place(places, count, path);
        }
    }
    static const struct {
        const char* variable;
        const char* suffix;
    } FROM_ENV[] = {
        {"LOCALAPPDATA", "/Programs"}, {"USERPROFILE", "/Documents"}, {"USERPROFILE", "/Desktop"},
        {"USERPROFILE", "/Downloads"}, {"OneDrive", "/Documents"},    {"OneDrive", "/Desktop"},
        {"ProgramFiles", ""},          {"ProgramFiles(x86)", ""},
    };
    for (const auto& e : FROM_ENV) {
        char value[ENV_VALUE_MAX + 1];
        int n = env_get(e.variable, value, sizeof value);
        // An unset or empty variable must be skipped, or the suffix alone would give a path like
        // "/Desktop".
        if (n <= 0) continue;
        for (char* p = value; *p; p++)
            if (*p == '\\') *p = '/';
        char path[EMULATOR_PATH_WIDTH];
        // A path cut short could be some other folder that exists, so it is not used.
        if (snprintf(path, sizeof path, "%s%s", value, e.suffix) >= (int)sizeof path) continue;
        count = add_place(places, count, path);
    }
    return count;
}

int emulator_usual_places(char (*places)[EMULATOR_PATH_WIDTH], int max) {
    // usual_places may fill its whole table, so it gets a full-sized one here, and the caller's
    // smaller share is copied from it. Being static, it is overwritten by each call.
    static char found[USUAL_PLACES_MAX][EMULATOR_PATH_WIDTH];
    int n = usual_places(found);
    if (n > max) n = max;
    for (int i = 0; i < n; i++) COPY_FIELD(places[i], found[i]);
    return n;
}

bool detect_emulators(const char (*folders)[SETTINGS_PATH_WIDTH], int folder_count, int32_t searches,
                      EmulatorDetection* detection) {
    // Without folders from the user and without a request to look, nothing is searched, not even
    // the usual places.
    if (folder_count == 0 && searches == 0) return false;
    uint64_t key = detection_key(folders, folder_count, searches);
    // A new request to look starts from empty slots. Otherwise the programs found before would
    // keep their slots and a better placed copy could not take them.
    if (searches != detection->searches_seen) {
        for (auto& slot : detection->slots) slot[0] = 0;
        detection->searches_seen = searches;
    }
    bool emptied = false;
    for (auto& slot : detection->slots) {
        if (!slot[0]) continue;
        // A program that was deleted, or is now empty or a folder, loses its slot and forces a
        // search even though the key is the same.
        FileInfo info = file_info(slot);
        if (!info.exists || info.is_folder || info.size == 0) {
            slot[0] = 0;
            emptied = true;
        }
    }
    // False tells the caller that no search ran. When only the folder list changed, slots that
    // still hold good are kept and the walk fills just the empty ones.
    if (detection->searched && key == detection->key && !emptied) return false;
    detection->key = key;
    detection->searched = true;
    detection->folders_seen = 0;
    // The user's folders come first because the first match keeps the slot; a copy in a usual
    // place only fills what is left.
    for (int i = 0; i < folder_count; i++) search_from(detection, folders[i], USER_FOLDER_DEPTH);
    static char places[USUAL_PLACES_MAX][EMULATOR_PATH_WIDTH];  // scan thread only
    int count = usual_places(places);
    for (int i = 0; i < count; i++) search_from(detection, places[i], USUAL_PLACE_DEPTH);
    return true;
}

// ---- the list a scan chooses from -----------------------------------------------------------

static bool is_regular_file(const char* path) {
    if (!path[0]) return false;
    FileInfo info = file_info(path);
    return info.exists && !info.is_folder;
}

// An added entry with a built-in name is passed over, so the catalogue's row behaves as if the
// user had not changed it.
static const EmulatorEntry* builtin_entry(const Settings* settings, const char* name) {
    for (int i = 0; i < settings->emulator_count; i++) {
        const EmulatorEntry& e = settings->emulators[i];
        if (!e.added_by_user && same_ascii_nocase(e.name, name)) return &e;
    }
    return nullptr;
}

int available_emulators(const EmulatorDetection* detection, const Settings* settings, EmulatorChoice* out, int max) {
    int count = 0;
    for (int i = 0; i < settings->emulator_count && count < max; i++) {
        const EmulatorEntry& e = settings->emulators[i];
        // An added emulator needs a program that exists and at least a systems text; until then it
        // is no choice for any game.
        if (!e.added_by_user || e.turned_off || !e.systems[0] || !is_regular_file(e.program)) continue;
        EmulatorChoice& c = out[count++];
        // Clears what an earlier call left in the caller's array, such as is_retroarch, which is
        // not set for added emulators.
        c = EmulatorChoice{};
        COPY_FIELD(c.name, e.name);
        COPY_FIELD(c.program, e.program);
        COPY_FIELD(c.launch_options, e.launch_options[0] ? e.launch_options : "\"{ImagePath}\"");
        COPY_FIELD(c.systems, e.systems);
        c.abilities = (e.opens_zip ? OPENS_ZIP : 0) | (e.plays_m3u ? PLAYS_M3U : 0);
    }
    for (int r = 0; r < CATALOGUE_COUNT && count < max; r++) {
        const EmulatorDef& def = CATALOGUE[r];
        const EmulatorEntry* e = builtin_entry(settings, def.name);
        if (e && e->turned_off) continue;
        const char* program = nullptr;
        bool by_search = false;
        // The user's program comes first, and the one from the search steps in when that file is
        // gone. The slot itself is not checked on the disk here; detect_emulators does that when
        // it runs.
        if (e && is_regular_file(e->program)) program = e->program;
        else if (detection && detection->slots[r][0]) program = detection->slots[r], by_search = true;
        if (!program) continue;
        EmulatorChoice& c = out[count++];
        c = EmulatorChoice{};
        COPY_FIELD(c.name, def.name);
        COPY_FIELD(c.program, program);
        COPY_FIELD(c.launch_options, e && e->launch_options[0] ? e->launch_options : def.launch_options);
        // A list of one space is not empty, so a built-in emulator whose systems were all taken
        // away does not get the catalogue's back.
        COPY_FIELD(c.systems, e && e->systems[0] ? e->systems : def.systems);
        c.abilities = def.abilities;
        c.is_retroarch = strcmp(def.name, "RetroArch") == 0;
        c.found_by_search = by_search;
    }
    return count;
}

// Adds a piece whole or not at all, so no path in the line is cut in the middle. After one that
// does not fit, a shorter one may still go in. The format must take exactly three texts.
static void add_piece(char* out, size_t width, const char* format, const char* a, const char* b, const char* c) {
    size_t used = strlen(out);
    if (used + 1 >= width) return;
    char piece[EMULATOR_LOG_WIDTH];
    int n = snprintf(piece, sizeof piece, format, a, b, c);
    if (n < 0 || used + (size_t)n >= width) return;
    memcpy(out + used, piece, (size_t)n + 1);
}

void emulators_log_text(const EmulatorDetection* detection, const Settings* settings, char* out, size_t width) {
    copy_text(out, width, "emulators:");
    // Kept to see at the end whether anything was added.
    size_t prefix = strlen(out);
    for (int i = 0; i < settings->emulator_count; i++) {
        const EmulatorEntry& e = settings->emulators[i];
        if (!e.added_by_user) continue;
        // Added emulators are named even when turned off or without their program, while built-in
        // ones appear below only when they have one.
        add_piece(out, width, " %s%s (%s);", e.name, e.turned_off ? " [off]" : "",
               is_regular_file(e.program) ? e.program : "its program is missing");
    }
    for (int r = 0; r < CATALOGUE_COUNT; r++) {
        const EmulatorEntry* e = builtin_entry(settings, CATALOGUE[r].name);
        const char* program = e && is_regular_file(e->program) ? e->program
                              : detection && detection->slots[r][0] ? detection->slots[r]
                                                                    : nullptr;
        if (!program) continue;
        add_piece(out, width, " %s%s (%s);", CATALOGUE[r].name, e && e->turned_off ? " [off]" : "", program);
    }
    if (strlen(out) == prefix) copy_text(out, width, "emulators: none found");
}

void log_emulators(const EmulatorDetection* detection, const Settings* settings) {
    char text[EMULATOR_LOG_WIDTH];
    emulators_log_text(detection, settings, text, sizeof text);
    log_text(text);
}

// Counts the built-in rows that rest on the search alone. A row whose program the user chose is
// left out even if the search found one too, and a turned-off emulator still counts.
int emulators_found_by_search(const EmulatorDetection* detection, const Settings* settings) {
    int found = 0;
    for (int r = 0; r < CATALOGUE_COUNT; r++) {
        const EmulatorEntry* e = builtin_entry(settings, CATALOGUE[r].name);
        if (e && is_regular_file(e->program)) continue;  // chosen by the user
        if (detection && detection->slots[r][0]) found++;
    }
    return found;
}

void emulators_found_text(int found, char* out, size_t width) {
    // One gives "1 emulator found." and three give "3 emulators found."
    if (found > 0) snprintf(out, width, "%d emulator%s found.", found, found == 1 ? "" : "s");
    else snprintf(out, width, "No emulators found. Add one by its program.");
}
