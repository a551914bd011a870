// The folder walk for emulator games. Bounded: at most 8 levels and 6,000 folders per listed
// folder, links and junctions never followed, overlong names passed over; only playlists and
// files whose extension does not tell their system are opened.
#include "emulation/rom_scan.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "core/log.h"
#include "emulation/identify.h"
#include "emulation/launch_command.h"
#include "library/pc_games.h"
#include "platform/platform.h"
#include "platform/text.h"

// PATH_SET_FIRST has to be a power of two, because the set finds slots with a mask and grows by
// doubling.
enum { PATH_SET_FIRST = 64, DISC_SET_MAX = 9 };
// walk_files copies a playlist's entries into GameFiles without a bounds check and relies on this.
static_assert(DISC_SET_MAX >= (int)PLAYLIST_ENTRIES_MAX, "a game's files hold a whole playlist");

// The lower-case extension after the last "."; false for none, a name that is only an
// extension, or one of 16 characters or more.
static bool extension_of(const char* name, char out[16]) {
    // "Game.ISO" gives "iso". The copy runs to i == n, which brings the terminator along.
    const char* dot = strrchr(name, '.');
    if (!dot || dot == name) return false;
    size_t n = strlen(dot + 1);
    if (n == 0 || n >= 16) return false;
    for (size_t i = 0; i <= n; i++) out[i] = ascii_lower(dot[1 + i]);
    return true;
}

// Reads the 16 hex digits of a path id back into a number, skipping the leading "r". Playlist
// entries and files found by the walk are thus compared by the same rule that makes game ids.
static uint64_t path_hash(const char* path) {
    char id[18];
    path_id('r', path, id);
    uint64_t h = 0;
    for (int i = 1; i < 17; i++) h = h << 4 | (uint64_t)(id[i] <= '9' ? id[i] - '0' : id[i] - 'a' + 10);
    return h;
}

// ---- playlists ------------------------------------------------------------------------------

void parse_playlist(const char* text, size_t size, const char* folder, Playlist* out) {
    // The usable entries are gathered in order, and complete turns false once a line names
    // something that cannot be used. walk_files then does not hand the user's playlist to an
    // emulator but works from the entries that were found.
    out->count = 0;
    out->complete = true;
    size_t at = 0;
    // A UTF-8 byte-order mark on the first line.
    if (size >= 3 && (uint8_t)text[0] == 0xEF && (uint8_t)text[1] == 0xBB && (uint8_t)text[2] == 0xBF) at = 3;
    while (at < size && out->count < PLAYLIST_ENTRIES_MAX) {
        size_t end = at;
        while (end < size && text[end] != '\n') end++;
        size_t s = at, e = end;
        if (e - s > 599) e = s + 599;
        // Moved on before the tests below, so that every continue goes to the next line.
        at = end + 1;
        while (s < e && (text[s] == ' ' || text[s] == '\t')) s++;
        while (e > s && (text[e - 1] == ' ' || text[e - 1] == '\r' || text[e - 1] == '\n')) e--;
        // Blank lines and lines with "#", which hold comments or directives in .m3u files, do not
        // make a playlist incomplete.
        if (s == e || text[s] == '#') continue;
        if (e - s > PLAYLIST_PATH_WIDTH - 1) continue;
        char line[PLAYLIST_PATH_WIDTH];
        memcpy(line, text + s, e - s);
        line[e - s] = 0;
        if (strlen(line) != e - s) {  // a NUL inside: junk, not a name
            out->complete = false;
            continue;
        }
        char path[PLAYLIST_PATH_WIDTH];
        char ext[16];
        // An entry that is itself an .m3u is refused, so playlists do not nest.
        bool usable = resolve_inside(folder, line, path, sizeof path) &&
                      !(extension_of(path, ext) && strcmp(ext, "m3u") == 0);
        FileInfo info = {};
        if (usable) {
            info = file_info(path);
            usable = info.exists && !info.is_folder;
        }
        if (!usable) {
            out->complete = false;
            continue;
        }
        // Size and time are stored at the index that the entry gets below; the three arrays stay
        // in step because count rises last.
        out->sizes[out->count] = info.size;
        out->created[out->count] = info.created;
        memcpy(out->entries[out->count++], path, strlen(path) + 1);
    }
}

// False means that the file could not be read or memory ran out. True can still come with no
// entries, which first_entry_disc_system turns down.
bool read_playlist(const char* path, Playlist* out) {
    out->count = 0;
    out->complete = false;
    char* text = (char*)malloc(PLAYLIST_READ_BYTES);
    if (!text) return false;
    int64_t got = read_file_at(path, 0, text, PLAYLIST_READ_BYTES);
    if (got < 0) {
        free(text);
        return false;
    }
    // Entries are resolved against the playlist's own folder, so a playlist moved together with
    // its discs keeps working.
    char folder[PLAYLIST_PATH_WIDTH];
    folder_of(path, folder, sizeof folder);
    parse_playlist(text, (size_t)got, folder, out);
    free(text);
    return true;
}

// ---- names ----------------------------------------------------------------------------------

int disc_number(const char* name, size_t* digits_at, size_t* digits_length) {
    // Zero means no disc number. "Game (Disc 2 of 3).cue" returns 2 with digits_at 11 and
    // digits_length 1, and walk_files uses that place to build the names of the other discs.
    for (const char* p = strstr(name, "(Disc "); p; p = strstr(p + 1, "(Disc ")) {
        const char* q = p + 6;
        int digits = 0, number = 0;
        while (*q >= '0' && *q <= '9' && digits < 4) number = number * 10 + (*q++ - '0'), digits++;
        if (digits == 0 || digits > 3) return 0;
        const char* r = q;
        if (strncmp(r, " of ", 4) == 0) {
            const char* t = r + 4;
            while (*t >= '0' && *t <= '9') t++;
            // " of " counts only with a digit after it; otherwise r stays on the space and the
            // name is taken as having no disc number.
            if (t > r + 4) r = t;
        }
        if (*r != ')') return 0;
        if (digits_at) *digits_at = (size_t)(p + 6 - name);
        if (digits_length) *digits_length = (size_t)digits;
        return number;
    }
    return 0;
}

// Copies at most width - 1 bytes without splitting a UTF-8 character.
static void copy_whole_characters(char* out, size_t width, const char* src, size_t n) {
    if (n > width - 1) {
        // n is now the first byte left out. If it is a continuation byte (binary 10xxxxxx), the
        // cut would fall inside a character, so it moves back to that character's first byte.
        n = width - 1;
        while (n > 0 && ((uint8_t)src[n] & 0xC0) == 0x80) n--;
    }
    memcpy(out, src, n);
    out[n] = 0;
}

// Drops the extension and the tags, then moves a trailing article to the front: "Legend, The (USA)
// [a].iso" becomes "The Legend". If nothing is left, the file name itself is used.
void clean_rom_name(const char* file_name, bool one_file, char out[128]) {
    char text[260];
    copy_whole_characters(text, sizeof text, file_name, strlen(file_name));
    char* dot = strrchr(text, '.');
    if (dot) *dot = 0;
    char* paren = strstr(text, " (");
    char* bracket = strstr(text, " [");
    // Everything from the earlier of the two kinds of tag onward goes; cut is null when the name
    // has neither.
    char* cut = paren && (!bracket || paren < bracket) ? paren : bracket;
    char disc[24] = "";
    // A game of one file keeps its disc part, so that a disc without its companions can be told
    // apart: "Game (USA) (Disc 2).cue" becomes "Game (Disc 2)". It is copied before the cut, which
    // may remove it.
    if (one_file) {
        if (const char* d = strstr(text, "(Disc ")) {
            const char* close = nullptr;
            // The closing bracket is looked for up to index 22, so the longest part has 23 bytes
            // and fits disc with its terminator. Testing d[i - 1] ends the search at the end of
            // the text.
            for (int i = 6; i <= 6 + 16 && d[i - 1]; i++)
                if (d[i] == ')') {
                    close = d + i;
                    break;
                }
            if (close && (size_t)(close - d + 1) < sizeof disc) {
                memcpy(disc, d, (size_t)(close - d + 1));
                disc[close - d + 1] = 0;
            }
        }
    }
    // A name that starts with a tag is left whole, as the cut would empty it.
    if (cut && cut != text) {
        *cut = 0;
        if (disc[0] && strlen(text) + 1 + strlen(disc) < 260) {
            strcat(text, " ");
            strcat(text, disc);
        }
    }
    char result[300];
    const char* article = nullptr;
    // The article counts at the very end or before " - ", so ", Theme" is left alone. "Legend, The
    // - Part 2" becomes "The Legend - Part 2".
    for (const char* p = strstr(text, ", The"); p; p = strstr(p + 1, ", The"))
        if (p[5] == 0 || strncmp(p + 5, " - ", 3) == 0) {
            article = p;
            break;
        }
    if (article) snprintf(result, sizeof result, "The %.*s%s", (int)(article - text), text, article + 5);
    else if (text[0]) snprintf(result, sizeof result, "%s", text);
    else snprintf(result, sizeof result, "%s", file_name);
    copy_whole_characters(out, 128, result, strlen(result));
}

// ---- the walk's records ---------------------------------------------------------------------

// Open addressing over 64-bit path hashes; 0 stands for "empty" so hash 0 is stored as 1.
struct PathSet {
    uint64_t* slots;
    // Zero or a power of two, since capacity - 1 is used as the mask.
    size_t capacity;
    size_t used;
};

// Declared ahead because adding may grow the set, and growing adds the old hashes to the new
// table.
static bool path_set_add(PathSet* set, uint64_t h);

// The old table is given up only after the new one is filled, so a failed allocation leaves the
// set as it was. The new table has twice the room, so the additions below do not grow it again.
static bool path_set_grow(PathSet* set) {
    size_t capacity = set->capacity ? set->capacity * 2 : (size_t)PATH_SET_FIRST;
    uint64_t* slots = (uint64_t*)calloc(capacity, sizeof(uint64_t));
    if (!slots) return false;
    PathSet bigger = {slots, capacity, 0};
    for (size_t i = 0; i < set->capacity; i++)
        if (set->slots[i]) path_set_add(&bigger, set->slots[i]);
    free(set->slots);
    *set = bigger;
    return true;
}

static bool path_set_add(PathSet* set, uint64_t h) {
    if (h == 0) h = 1;
    // At most half the slots are in use: 64 slots hold 32 hashes, and the 33rd doubles the table.
    // The empty slots are what ends the search loops here and in path_set_has.
    if ((set->used + 1) * 2 > set->capacity && !path_set_grow(set)) return false;
    size_t i = (size_t)(h * 0x9E3779B97F4A7C15ull) & (set->capacity - 1);
    while (set->slots[i]) {
        // A hash already present counts as success and leaves used as it is.
        if (set->slots[i] == h) return true;
        i = (i + 1) & (set->capacity - 1);
    }
    set->slots[i] = h;
    set->used++;
    return true;
}

static bool path_set_has(const PathSet* set, uint64_t h) {
    // Without slots the mask would be all ones and the first read would go through a null pointer.
    if (!set->capacity) return false;
    if (h == 0) h = 1;
    // The starting slot and the step have to match those in path_set_add, or stored hashes would
    // be missed.
    size_t i = (size_t)(h * 0x9E3779B97F4A7C15ull) & (set->capacity - 1);
    while (set->slots[i]) {
        if (set->slots[i] == h) return true;
        i = (i + 1) & (set->capacity - 1);
    }
    return false;
}

// Characters, not bytes: a name in another script takes two or three bytes a letter.
static size_t utf8_length(const char* s) {
    size_t n = 0;
    for (; *s; s++)
        if (((uint8_t)*s & 0xC0) != 0x80) n++;
    return n;
}

// The entries of a shared listing this walk reads: hidden names and overlong ones are left out.
static bool rom_entry(const FolderListing* l, int i) {
    const char* name = listing_name(l, i);
    return name[0] != '.' && name[0] != '$' && utf8_length(name) <= ENTRY_NAME_MAX;
}

// The state of one scan, shared by all folders it enters. walk_start fills it and walk_end frees
// its tables, but not the list, which belongs to the caller or, with owns_list, to
// scan_all_folders.
struct Walk {
    const Settings* settings;
    const char* discs_folder;
    EmulatorDetection* detection;
    EmulatorChoice* emulators;
    int emulator_count;
    Game* list;
    // first is the number of games that were in the list before this walk; those are left
    // untouched. count includes them.
    int count, max, first;
    // Indexed by a game's place minus first. walk_end uses it to tell a playlist's game from a
    // single disc.
    uint8_t* from_playlist;  // per game appended by this walk
    RomScanCounts* counts;
    // Hashes of the files that playlists of disc games name; walk_files skips these files.
    PathSet playlist_files;
    // Set back to zero for each folder the user listed, so one huge folder does not use up the
    // allowance of the next.
    int folders_entered;
    // Stops the emulator side of the walk; the PC rules go on.
    bool out_of_memory;
    FolderCandidates* pc;  // the PC walk sharing the listings, or null
    bool owns_list;        // the games are gathered apart and placed after the PC games at the end
    int room;              // of an owned list
};

// The PC games found so far take their room first: the list ends up PC games, then these.
static bool full(const Walk* w) { return w->count + (w->pc ? w->pc->count : 0) >= w->max; }

// ---- making a game --------------------------------------------------------------------------

struct GameFiles {
    // The pointers are borrowed from walk_files' buffers or from a playlist, so they hold good
    // just for the call that makes the game.
    const char* files[DISC_SET_MAX];  // as many as a playlist holds too
    int count;
    const char* ready_playlist;  // the user's complete playlist, or null
    // The sum over the discs; created is that of the first one.
    int64_t size;
    int64_t created;
};

static int pick_emulator(Walk* w, const char* game_id, const char* system, bool is_zip, char* core_path,
                         char* core_name) {
    // The game's own choice comes before the system's. One that cannot be met, say because its
    // emulator is gone, falls through to the next level and in the end to any emulator that can
    // open the file.
    const char* levels[2] = {game_choice(w->settings, game_id), system_choice(w->settings, system)};
    for (const char* choice : levels) {
        if (!choice[0]) continue;
        int e = choose_emulator(w->emulators, w->emulator_count, system, is_zip, choice, core_path, core_name);
        if (e >= 0) return e;
    }
    return choose_emulator(w->emulators, w->emulator_count, system, is_zip, nullptr, core_path, core_name);
}

// Turns one found file, disc set or playlist into a list entry. The game is built in a local copy
// and appended last, so each early return leaves the list as it was; three of them are counted for
// the summary.
static void make_emulator_game(Walk* w, int system, const GameFiles* files, const char* found_name,
                               const char* found_path, bool is_zip, bool from_playlist) {
    if (full(w)) return;
    const System& sys = SYSTEMS[system];
    Game g = {};
    COPY_FIELD(g.store, sys.short_name);
    // The id comes from the path that was found, so a playlist's game is known by its playlist and
    // not by its first disc.
    path_id('r', found_path, g.id);
    clean_rom_name(found_name, files->count == 1 && !from_playlist, g.name);

    char core_path[CORE_PATH_WIDTH], core_name[CORE_NAME_WIDTH];
    int e = pick_emulator(w, g.id, sys.id, is_zip, core_path, core_name);
    if (e < 0) {
        w->counts->no_emulator[system]++;
        return;
    }
    const EmulatorChoice& emu = w->emulators[e];
    // The first disc is opened unless the emulator can take a list. The user's complete playlist
    // is preferred over a written one, and if writing fails the first disc remains.
    const char* open = files->files[0];
    char list_path[DISC_LIST_WIDTH];
    if ((files->count >= 2 || files->ready_playlist) && (emu.abilities & PLAYS_M3U)) {
        if (files->ready_playlist) open = files->ready_playlist;
        else if (write_disc_list(w->discs_folder, sys.id, files->files[0], files->files, files->count, list_path))
            open = list_path;
    }
    char emulator_dir[EMULATOR_PATH_WIDTH];
    folder_of(emu.program, emulator_dir, sizeof emulator_dir);
    LaunchValues values = {open, g.name, sys.full_name, emulator_dir, emu.is_retroarch ? core_path : "",
                           is_batch_program(emu.program)};
    ExpandResult r = expand_launch_options(emu.launch_options, &values, g.arguments, sizeof g.arguments);
    if (r == EXPAND_TOO_LONG) {
        w->counts->left_out++;
        return;
    }
    if (r == EXPAND_UNSAFE_FOR_BATCH) {
        w->counts->unsafe_for_batch++;
        log_line("folder scan: %s left out: %s is a batch file, and cmd.exe would act on a %% or ! in its name",
                 found_path, emu.name);
        return;
    }
    COPY_FIELD(g.program_path, emu.program);
    COPY_FIELD(g.install_dir, emulator_dir);
    // The first disc even when a list is opened: walk_end compares this path with the files that
    // playlists name.
    COPY_FIELD(g.game_file, files->files[0]);
    COPY_FIELD(g.emulator_name, emu.name);
    g.size_bytes = files->size;
    g.added = files->created;
    // An owned list grows to 64, 128 and so on, but not beyond max. The test with full above
    // guarantees that count is still below max, so the new room is larger than the old.
    if (w->owns_list && w->count == w->room) {
        int room = w->room ? w->room * 2 : 64;
        if (room > w->max) room = w->max;
        Game* grown = (Game*)realloc(w->list, (size_t)room * sizeof(Game));
        // A failed realloc leaves the old block valid, so the games gathered so far are kept.
        if (!grown) {
            w->out_of_memory = true;
            return;
        }
        w->list = grown;
        w->room = room;
    }
    w->from_playlist[w->count - w->first] = from_playlist;
    w->list[w->count] = g;
    w->count++;
    w->counts->emulator_games++;
}

// ---- walking --------------------------------------------------------------------------------

// The system of a playlist's first entry when it is a disc-based one, else -1.
static int first_entry_disc_system(const Playlist* p) {
    // The first entry decides for the whole playlist. A playlist of cartridge files gives -1 and
    // is not a game; its files are listed one by one.
    if (p->count == 0) return -1;
    const char* name = strrchr(p->entries[0], '/');
    char ext[16];
    if (!extension_of(name ? name + 1 : p->entries[0], ext)) return -1;
    int s = identify_listed_file(p->entries[0], ext, p->sizes[0], nullptr);
    return s >= 0 && SYSTEMS[s].disc_based ? s : -1;
}

static const char* entry_name(const FolderListing* l, int i) { return listing_name(l, i); }

// A file of the same folder whose name equals `name` with letter case folded; -1 when none.
static int find_file(const FolderListing* l, const char* name) {
    for (int i = 0; i < l->count; i++)
        if (!l->entries[i].is_folder && same_ascii_nocase(entry_name(l, i), name) && rom_entry(l, i)) return i;
    return -1;
}

// A playlist of disc games read by a folder's first pass, by its place in the listing.
struct KeptPlaylist {
    // An index into the folder's listing, so the two passes have to read the same one.
    int at;
    int system;
    Playlist playlist;
};

// The second pass over a folder's files, run by walk_folder after the playlists were read and the
// subfolders walked. Either order matters: discs named by a playlist must be known before they are
// met here.
static void walk_files(Walk* w, const char* folder, const FolderListing* l, const KeptPlaylist* kept, int kept_count,
                       bool kept_all) {
    char path[WALK_PATH_WIDTH];
    for (int i = 0; i < l->count && !full(w) && !w->out_of_memory; i++) {
        const ListedEntry& entry = l->entries[i];
        if (entry.is_folder || !rom_entry(l, i)) continue;
        const char* name = entry_name(l, i);
        int n = snprintf(path, sizeof path, "%s/%s", folder, name);
        if (n < 0 || n >= WALK_PATH_WIDTH) continue;
        // The file may be an emulator's program. If so the list of emulators is built anew, and
        // files that come later in the walk can use it; games already made keep what was picked
        // for them.
        if (offer_program(w->detection, name, path, entry.size))
            w->emulator_count = available_emulators(w->detection, w->settings, w->emulators, MAX_EMULATOR_CHOICES);
        char ext[16];
        if (!extension_of(name, ext)) continue;
        // This file is played through its playlist. Testing used first saves hashing the path when
        // no playlist was found.
        if (w->playlist_files.used && path_set_has(&w->playlist_files, path_hash(path))) continue;

        GameFiles files = {};
        files.files[0] = path;
        files.count = 1;
        files.size = entry.size;
        files.created = entry.created;
        if (strcmp(ext, "m3u") == 0) {
            // The first pass kept the folder's playlists of disc games; no other one is a game.
            const Playlist* found = nullptr;
            int system = -1;
            for (int k = 0; k < kept_count && !found; k++)
                if (kept[k].at == i) found = &kept[k].playlist, system = kept[k].system;
            // Kept outside the stack; the entry pointers stored in files point into it until the
            // game is made.
            static thread_local Playlist read_again;
            // If every disc playlist was kept, one not found here was already turned down. After a
            // failed allocation that cannot be concluded, so the file is read again.
            if (!found && kept_all) continue;
            if (!found) {
                if (!read_playlist(path, &read_again) || (system = first_entry_disc_system(&read_again)) < 0) continue;
                found = &read_again;
            }
            const Playlist& playlist = *found;
            // At least 1, since a playlist without entries has no system and is turned down before
            // this, so created[0] below is filled.
            files.count = playlist.count;
            files.size = 0;
            for (int k = 0; k < playlist.count; k++) {
                files.files[k] = playlist.entries[k];
                files.size += playlist.sizes[k];
            }
            files.created = playlist.created[0];
            // An incomplete playlist names files that cannot be used. Without it,
            // make_emulator_game writes a list of its own when two or more discs remain.
            files.ready_playlist = playlist.complete ? path : nullptr;
            make_emulator_game(w, system, &files, name, path, false, true);
            continue;
        }
        bool is_zip = false;
        int system = identify_listed_file(path, ext, entry.size, &is_zip);
        if (system < 0) continue;
        if (!SYSTEMS[system].disc_based) {
            make_emulator_game(w, system, &files, name, path, is_zip, false);
            continue;
        }
        size_t at = 0, digits = 0;
        int number = disc_number(name, &at, &digits);
        char other[ENTRY_NAME_MAX + 8];
        char disc_paths[DISC_SET_MAX][WALK_PATH_WIDTH];
        if (number >= 2) {
            // The digits are replaced by 1: "Game (Disc 2).cue" looks for "Game (Disc 1).cue".
            // When that is absent, the disc becomes a game by itself.
            snprintf(other, sizeof other, "%.*s1%s", (int)at, name, name + at + digits);
            if (find_file(l, other) >= 0) continue;  // played as disc 1's game
        } else if (number == 1) {
            // Disc 1 collects discs 2 to 9 from the same folder. A gap does not end the search:
            // with discs 1 and 3 present the game has two files.
            for (int k = 2; k <= DISC_SET_MAX; k++) {
                snprintf(other, sizeof other, "%.*s%d%s", (int)at, name, k, name + at + digits);
                int found = find_file(l, other);
                if (found < 0) continue;
                int m = snprintf(disc_paths[files.count], WALK_PATH_WIDTH, "%s/%s", folder, entry_name(l, found));
                if (m < 0 || m >= WALK_PATH_WIDTH) continue;
                // Places are numbered from 1, as files[0] is disc 1 itself; eight more discs fill
                // DISC_SET_MAX exactly.
                files.files[files.count] = disc_paths[files.count];
                files.count++;
                files.size += l->entries[found].size;
            }
        }
        make_emulator_game(w, system, &files, name, path, false, false);
    }
}

// One folder of the shared walk: the emulator rules (`rom`) and the PC rules (`pc`, with its game
// name and top folder) read the one listing; `probe` asks for the folder's best program for the
// PC game above it.
static void walk_folder(Walk* w, const char* folder, int depth, bool rom, bool pc, const char* game_name,
                        const char* top_folder, ProgramProbe* probe) {
    // The emulator rules stop on depth, number of folders, a full list or lack of memory. The PC
    // rules have their own test below, so one side can go on where the other has stopped.
    rom = rom && depth <= WALK_DEPTH_MAX && w->folders_entered < WALK_FOLDERS_MAX && !full(w) && !w->out_of_memory;
    if (rom) w->folders_entered++;
    pc = pc && pc_folder_enter(w->pc, folder, depth);
    if (!rom && !pc) return;
    FolderListing l;
    if (!take_listing(folder, &l)) {
        listing_free(&l);
        return;
    }
    if (l.failed) {
        if (rom) w->out_of_memory = true;
        listing_free(&l);
        return;
    }
    // The caller wanted this folder's best program; it is taken from the listing at hand, which
    // saves a second reading of the folder.
    if (probe) {
        best_program_in(&l, folder, probe->game_name, probe->best, &probe->score, nullptr);
        probe->listed = true;
    }
    PcFolder pf;
    // Done before the subfolders, because pf.best decides below which of them are probed.
    if (pc) pc_folder_read(w->pc, &pf, folder, &l, game_name);
    char path[WALK_PATH_WIDTH];
    char ext[16];
    // Playlists first, so that the discs they list are not games of their own. They are kept for
    // the files' pass, so that each is read once.
    KeptPlaylist* kept = nullptr;
    int kept_count = 0, kept_room = 0;
    bool kept_all = true;
    for (int i = 0; rom && i < l.count; i++) {
        const char* name = entry_name(&l, i);
        if (l.entries[i].is_folder || !rom_entry(&l, i) || !extension_of(name, ext) || strcmp(ext, "m3u") != 0) continue;
        int n = snprintf(path, sizeof path, "%s/%s", folder, name);
        if (n < 0 || n >= WALK_PATH_WIDTH) continue;
        // One buffer can serve all depths of the recursion: this loop ends before a subfolder is
        // entered, and what is needed later is copied into kept.
        static thread_local Playlist playlist;
        int system = -1;
        if (!read_playlist(path, &playlist) || (system = first_entry_disc_system(&playlist)) < 0) continue;
        // Added before the subfolders are walked, so discs that a playlist names in a folder below
        // are skipped there as well.
        for (int k = 0; k < playlist.count; k++)
            if (!path_set_add(&w->playlist_files, path_hash(playlist.entries[k]))) w->out_of_memory = true;
        if (kept_count == kept_room && kept_all) {
            int room = kept_room ? kept_room * 2 : 2;
            KeptPlaylist* grown = (KeptPlaylist*)realloc(kept, (size_t)room * sizeof(KeptPlaylist));
            if (grown) {
                kept = grown;
                kept_room = room;
            } else {
                kept_all = false;  // read again in the files' pass
            }
        }
        // After a failed allocation count equals room, so this playlist is not kept and walk_files
        // reads it again.
        if (kept_count < kept_room) kept[kept_count++] = KeptPlaylist{i, system, playlist};
    }
    enum { PROBES_MAX = 4 };
    ProgramProbe probes[PROBES_MAX];
    int probe_count = 0;
    for (int i = 0; i < l.count; i++) {
        if (!l.entries[i].is_folder) continue;
        const char* name = entry_name(&l, i);
        int n = snprintf(path, sizeof path, "%s/%s", folder, name);
        bool fits = n >= 0 && n < WALK_PATH_WIDTH;
        // Tested again for each subfolder, since the one before may have filled the list or run
        // out of memory.
        bool rom_sub = rom && fits && rom_entry(&l, i) && !full(w) && !w->out_of_memory;
        const char *sub_name = nullptr, *sub_top = nullptr;
        // A path too long for the buffer is passed as null, so the PC rules still hear of the
        // subfolder's name.
        bool pc_sub = pc && pc_folder_sub(w->pc, &pf, name, fits ? path : nullptr, game_name, top_folder, &sub_name,
                                          &sub_top);
        if (!rom_sub && !pc_sub) continue;
        ProgramProbe* want = nullptr;
        char folded[WALK_PATH_WIDTH];
        // When this folder already has a program for the PC game, its 64-bit subfolders are asked
        // for theirs, four at most. listed stays false if the subfolder could not be read.
        if (pc && pf.best[0] && probe_count < PROBES_MAX) {
            fold_name(name, folded, sizeof folded);
            if (is_64_bit_folder(folded)) {
                want = &probes[probe_count++];
                want->name = name;
                want->game_name = game_name;
                want->listed = false;
            }
        }
        walk_folder(w, path, depth + 1, rom_sub, pc_sub, sub_name, sub_top, want);
    }
    // Run after the subfolders because it needs what they put into probes.
    if (pc) pc_folder_finish(w->pc, &pf, folder, game_name, top_folder, probes, probe_count);
    // Subfolders come first, so an emulator found in one of them is known when this folder's files
    // are matched.
    if (rom) walk_files(w, folder, &l, kept, kept_count, kept_all);
    free(kept);
    // Freed last: the probes' names and the places in kept refer to this listing.
    listing_free(&l);
}

// Whether `inner` lies inside `outer` or equals it (letter case folded, "\" as "/").
static bool folder_within(const char* inner, const char* outer) {
    // Separators at outer's end are dropped, so "C:/Games/" and "C:/Games" are treated alike.
    size_t n = strlen(outer);
    while (n > 0 && (outer[n - 1] == '/' || outer[n - 1] == '\\')) n--;
    for (size_t i = 0; i < n; i++) {
        char a = inner[i] == '\\' ? '/' : ascii_lower(inner[i]);
        char b = outer[i] == '\\' ? '/' : ascii_lower(outer[i]);
        // A shorter inner path ends here too, as its terminator differs from outer's character, so
        // nothing past its end is read.
        if (a != b) return false;
    }
    // The match has to end at a separator or at the end of the path: "C:/Games2" is not inside
    // "C:/Games".
    char next = inner[n];
    bool rest_is_slashes = true;
    for (const char* p = inner + n; *p; p++)
        if (*p != '/' && *p != '\\') rest_is_slashes = false;
    return next == 0 || rest_is_slashes || next == '/' || next == '\\';
}

static bool equal_folders(const char* a, const char* b) { return folder_within(a, b) && folder_within(b, a); }

// On false everything allocated here has been freed again and the caller must not call walk_end.
static bool walk_start(Walk* w, const Settings* settings, const char* discs_folder, EmulatorDetection* detection,
                       Game* list, int count, int max, RomScanCounts* counts) {
    *counts = RomScanCounts{};
    *w = Walk{};
    w->settings = settings;
    w->discs_folder = discs_folder;
    w->detection = detection;
    w->list = list;
    w->count = w->first = count;
    w->max = max;
    w->counts = counts;
    w->emulators = (EmulatorChoice*)calloc(MAX_EMULATOR_CHOICES, sizeof(EmulatorChoice));
    // One byte for each game that can still be added, and at least one, because calloc may return
    // null for zero bytes and that would look like a failure.
    w->from_playlist = (uint8_t*)calloc((size_t)(max > count ? max - count : 1), 1);
    if (!w->emulators || !w->from_playlist || !path_set_grow(&w->playlist_files)) {
        free(w->emulators);
        free(w->from_playlist);
        free(w->playlist_files.slots);
        counts->out_of_memory = true;
        return false;
    }
    w->emulator_count = available_emulators(detection, settings, w->emulators, MAX_EMULATOR_CHOICES);
    return true;
}

// Each user folder once: the emulator rules skip one listed twice or inside another, the PC rules
// walk every one; where both start from the same folder they share its listings.
static void walk_user_folders(Walk* w) {
    const Settings* settings = w->settings;
    FolderCandidates* pc = w->pc;
    for (int i = 0; i < settings->folder_count; i++) {
        const char* folder = settings->folders[i];
        if (!folder[0]) continue;
        bool rom = !full(w) && !w->out_of_memory;
        for (int j = 0; j < settings->folder_count && rom; j++) {
            if (j == i || !settings->folders[j][0]) continue;
            // Of equal folders the first one listed is walked: with the same folder at places 0
            // and 2, place 0 stays and place 2 is skipped. A folder inside another is left to the
            // outer one's walk.
            if (equal_folders(folder, settings->folders[j])) rom = j > i;
            else rom = !folder_within(folder, settings->folders[j]);
        }
        char start[WALK_PATH_WIDTH];
        copy_text(start, sizeof start, folder);
        for (char* p = start; *p; p++)
            if (*p == '\\') *p = '/';
        // Separators at the end are removed, except from "/" and "C:/": "C:" alone means the
        // current folder of that drive.
        size_t n = strlen(start);
        while (n > 1 && start[n - 1] == '/' && !(n == 3 && start[1] == ':')) start[--n] = 0;
        w->folders_entered = 0;

        char pc_start[PROGRAM_PATH_WIDTH], name[256];
        bool pc_walk = pc && pc->count < pc->max;
        if (pc_walk) {
            pc_walk_start(folder, pc_start, sizeof pc_start, name, sizeof name);
            pc->folders_visited = 0;
        }
        // pc_walk_start may choose a different starting folder, so the two paths are compared
        // before the walk is shared. Otherwise each side walks by itself, the PC rules first.
        if (rom && pc_walk && strcmp(start, pc_start) == 0) {
            walk_folder(w, start, 0, true, true, name, pc_start, nullptr);
            continue;
        }
        if (pc_walk) walk_folder(w, pc_start, 0, false, true, name, pc_start, nullptr);
        if (rom) walk_folder(w, start, 0, true, false, nullptr, nullptr, nullptr);
    }
}

// Discs found before the playlist that lists them are played through it.
static void walk_end(Walk* w) {
    int kept = w->first;
    for (int i = w->first; i < w->count; i++) {
        // The flag is looked up by the game's original place, since the games move down as others
        // are dropped. A playlist's own game has to be exempt: its game_file is the playlist's
        // first entry and thus in the set.
        bool drop =
            !w->from_playlist[i - w->first] && path_set_has(&w->playlist_files, path_hash(w->list[i].game_file));
        if (drop) {
            w->counts->emulator_games--;
            continue;
        }
        if (kept != i) w->list[kept] = w->list[i];
        kept++;
    }
    w->count = kept;
    if (w->out_of_memory) w->counts->out_of_memory = true;
    free(w->emulators);
    free(w->from_playlist);
    free(w->playlist_files.slots);
}

// Appends the emulator games after the count games already in list and returns the new total. If
// the walk cannot start, the old count comes back and out_of_memory is set.
int scan_rom_folders(const Settings* settings, const char* discs_folder, EmulatorDetection* detection, Game* list,
                     int count, int max, RomScanCounts* counts) {
    Walk w;
    if (!walk_start(&w, settings, discs_folder, detection, list, count, max, counts)) return count;
    walk_user_folders(&w);
    walk_end(&w);
    counts->list_full = w.count >= max;
    return w.count;
}

int scan_all_folders(FolderCandidates* pc, const char* discs_folder, EmulatorDetection* detection, int max,
                     RomScanCounts* counts) {
    Walk w;
    if (!walk_start(&w, pc->settings, discs_folder, detection, nullptr, 0, max, counts)) return pc->count;
    w.pc = pc;
    // The final place of the emulator games is unknown while PC games are still being added, so
    // they are gathered in a list of their own.
    w.owns_list = true;
    walk_user_folders(&w);
    // This can still raise pc->count, so the room for emulator games is worked out after it.
    add_single_games(pc);
    walk_end(&w);
    // The PC games were allowed their whole room: the emulator games fill what they left.
    int room = max - pc->count;
    // With max 500, 450 PC games and 60 emulator games, room is 50 and the last 10 are dropped,
    // from the count in the summary too.
    if (w.count > room) {
        counts->emulator_games -= w.count - room;
        w.count = room;
    }
    // pc->games has to hold max entries; the copy fills the places right after the PC games.
    if (w.count > 0) memcpy(pc->games + pc->count, w.list, (size_t)w.count * sizeof(Game));
    free(w.list);
    counts->pc_walk_gave_up = pc->too_big;
    counts->list_full = pc->count + w.count >= max;
    return pc->count + w.count;
}

// ---- the summary ----------------------------------------------------------------------------

static void append_piece(char* out, size_t width, const char* piece) {
    size_t used = strlen(out), n = strlen(piece);
    // A piece goes in whole or not at all, so the summary does not break off in the middle of a
    // sentence. A shorter piece after it may still fit.
    if (used + n < width) memcpy(out + used, piece, n + 1);
}

void folder_scan_summary(const RomScanCounts* counts, int games_found, char* out, size_t width) {
    if (width == 0) return;
    out[0] = 0;
    // Lack of memory replaces the rest of the text, since the counts may then cover just a part of
    // the folders.
    if (counts->out_of_memory) {
        copy_text(out, width, "your folders: out of memory");
        return;
    }
    char piece[SUMMARY_WIDTH];
    snprintf(piece, sizeof piece, "your folders: %d game(s)%s%s", games_found,
             counts->list_full ? " (the first ones only: the list is full)" : "",
             counts->pc_walk_gave_up ? " (a folder too big to look through whole: choose the folder your games are in)" : "");
    append_piece(out, width, piece);
    if (counts->emulator_games > 0) {
        snprintf(piece, sizeof piece, ", %d of them for emulators", counts->emulator_games);
        append_piece(out, width, piece);
    }
    for (int s = 0; s < SYSTEM_COUNT; s++) {
        if (!counts->no_emulator[s]) continue;
        snprintf(piece, sizeof piece, "; %d %s game(s) with no emulator found", counts->no_emulator[s],
                 SYSTEMS[s].full_name);
        append_piece(out, width, piece);
    }
    if (counts->left_out) {
        snprintf(piece, sizeof piece, "; %d game(s) left out: their emulator's launch options with their file's path too long",
                 counts->left_out);
        append_piece(out, width, piece);
    }
    if (counts->unsafe_for_batch) {
        snprintf(piece, sizeof piece, "; %d game(s) left out: their names hold %% or ! and their emulator is a batch file",
                 counts->unsafe_for_batch);
        append_piece(out, width, piece);
    }
}

// ---- the library's folder scan --------------------------------------------------------------

static EmulatorDetection g_detection;  // written by the scan thread during a scan
// Held for the length of one copy and not during a scan, so readers do not wait for the walk.
static std::mutex g_detection_lock;

void copy_emulator_detection(EmulatorDetection* out) {
    std::lock_guard<std::mutex> hold(g_detection_lock);
    *out = g_detection;
}

void set_emulator_detection(const EmulatorDetection* findings) {
    std::lock_guard<std::mutex> hold(g_detection_lock);
    g_detection = *findings;
}

int scan_user_folders(const Settings* settings, const char* discs_folder, const Game* stores, int store_count,
                      Game* out, int max, char* summary, size_t width) {
    // Being static, it is shared by all calls, so two scans must not run at the same time.
    static EmulatorDetection detection;  // the scan thread's working copy, kept between scans
    detect_emulators(settings->folders, settings->folder_count, settings->emulator_searches, &detection);
    // PC games first in the list: the programs of emulators are never taken for games, and the
    // games for emulators follow them. One walk lists each folder once for both.
    FolderCandidates pc;
    RomScanCounts counts;
    int count;
    // If the working list for PC games cannot be made, the scan still delivers the emulator games
    // alone.
    if (candidates_start(&pc, out, max, stores, store_count, settings)) {
        count = scan_all_folders(&pc, discs_folder, &detection, max, &counts);
        candidates_end(&pc);
    } else {
        log_text("folder scan: no room for the PC games' working list; PC games left out");
        count = scan_rom_folders(settings, discs_folder, &detection, out, 0, max, &counts);
    }
    folder_scan_summary(&counts, count, summary, width);
    log_emulators(&detection, settings);
    // Published after the walk, which may have found further emulators. Until then other threads
    // see the result of the scan before.
    std::lock_guard<std::mutex> hold(g_detection_lock);
    g_detection = detection;
    return count;
}
