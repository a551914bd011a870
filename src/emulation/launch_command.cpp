// The emulator choice per game and per system, the disc lists in the discs folder, and the
// template filler. The arguments go to CreateProcess: values are quoted so that each stays one
// argument, and a batch program gets nothing that cmd.exe would act on.
#include "emulation/launch_command.h"

#include <stdio.h>
#include <string.h>

#include "platform/platform.h"
#include "platform/text.h"

// A word counts only between two spaces, so the list has to begin and end with one: " psx ps2 "
// holds "ps2" but not "ps". An empty word is refused at once, as it would match wherever two
// spaces meet.
static bool list_holds(const char* list, const char* word) {
    size_t n = strlen(word);
    if (n == 0) return false;
    for (const char* p = list; (p = strchr(p, ' ')) != nullptr; p++)
        if (strncmp(p + 1, word, n) == 0 && p[1 + n] == ' ') return true;
    return false;
}

static bool is_regular_file(const char* path) {
    FileInfo info = file_info(path);
    return info.exists && !info.is_folder;
}

// The later of the two separators wins, since Windows paths may mix them. "C:/a/b.exe" gives 4,
// the length of "C:/a"; a bare file name gives 0.
static size_t folder_length(const char* path) {
    const char* slash = strrchr(path, '/');
    const char* back = strrchr(path, '\\');
    if (back > slash) slash = back;
    return slash ? (size_t)(slash - path) : 0;
}

// ---- choosing -------------------------------------------------------------------------------

bool retroarch_core_path(const char* retroarch_program, const char* core, char* out, size_t width) {
    // The core's name is pasted into a path, so a separator in it could lead out of the cores
    // folder.
    if (!core[0] || strchr(core, '/') || strchr(core, '\\')) return false;
    int n = snprintf(out, width, "%.*s/cores/%s_libretro%s", (int)folder_length(retroarch_program), retroarch_program,
                     core, ".dll");
    // snprintf returns the length it wanted to write, so n >= width means the path was cut. A cut
    // path could name some other file, hence the emptied buffer.
    if (n < 0 || (size_t)n >= width) {
        if (width) out[0] = 0;
        return false;
    }
    // When the file is missing, out still holds the path that was tried; choose_emulator clears it
    // before going on.
    return is_regular_file(out);
}

// The list's order is the order of preference: the first entry that passes every test is returned,
// and both core buffers stay empty unless that entry is RetroArch.
int choose_emulator(const EmulatorChoice* list, int count, const char* system_id, bool is_zip, const char* choice,
                    char core_path[CORE_PATH_WIDTH], char core_name[CORE_NAME_WIDTH]) {
    core_path[0] = core_name[0] = 0;
    // The choice is split at its first colon: "RetroArch:abc" gives a name length of 9 and the
    // core "abc". Without a colon the whole text is the emulator's name and the core is left open.
    const char* colon = choice ? strchr(choice, ':') : nullptr;
    size_t name_length = choice ? (colon ? (size_t)(colon - choice) : strlen(choice)) : 0;
    const char* chosen_core = colon ? colon + 1 : "";
    for (int i = 0; i < count; i++) {
        const EmulatorChoice& e = list[i];
        if (!list_holds(e.systems, system_id)) continue;
        if (is_zip && !(e.abilities & OPENS_ZIP)) continue;
        if (choice && choice[0]) {
            // Lengths are compared first, so that "Retro" does not pass for "RetroArch" and the
            // loop below stays inside both names.
            if (strlen(e.name) != name_length) continue;
            bool same = true;
            for (size_t k = 0; k < name_length && same; k++) same = ascii_lower(e.name[k]) == ascii_lower(choice[k]);
            if (!same) continue;
        }
        if (!e.is_retroarch) return i;
        // A core asked for by name is not replaced by another one of the same system: if its file
        // is missing, the search moves on to the next entry, and pick_emulator can then try a less
        // specific choice.
        if (chosen_core[0]) {
            if (strlen(chosen_core) < CORE_NAME_WIDTH && retroarch_core_path(e.program, chosen_core, core_path, CORE_PATH_WIDTH)) {
                copy_text(core_name, CORE_NAME_WIDTH, chosen_core);
                return i;
            }
            core_path[0] = 0;
            continue;
        }
        // The system's cores are a space-separated list in order of preference, and the first
        // whose file is present is taken. A null list skips the loop.
        const char* cores = retroarch_cores(system_id);
        for (const char* p = cores; p && *p;) {
            while (*p == ' ') p++;
            if (!*p) break;
            const char* end = strchr(p, ' ');
            size_t n = end ? (size_t)(end - p) : strlen(p);
            char core[CORE_NAME_WIDTH];
            // A name that does not fit with its terminator is passed over, since a cut name would
            // point at a different core.
            if (n < sizeof core) {
                memcpy(core, p, n);
                core[n] = 0;
                if (retroarch_core_path(e.program, core, core_path, CORE_PATH_WIDTH)) {
                    copy_text(core_name, CORE_NAME_WIDTH, core);
                    return i;
                }
            }
            // This lands on the space after the word or on the final NUL; the top of the loop
            // handles both.
            p += n;
        }
        core_path[0] = 0;
    }
    return -1;
}

// The texts written here are in the form that choose_emulator takes apart again, "Name" or
// "Name:core". The caller's array needs CHOICES_FOR_SYSTEM_MAX rows, as both loops stop at that
// count and know no other bound.
int emulator_choices_for_system(const EmulatorChoice* list, int count, const char* system_id,
                                char out[][CHOICE_WIDTH]) {
    int n = 0;
    for (int i = 0; i < count && n < CHOICES_FOR_SYSTEM_MAX; i++) {
        const EmulatorChoice& e = list[i];
        if (!list_holds(e.systems, system_id)) continue;
        if (!e.is_retroarch) {
            copy_text(out[n++], CHOICE_WIDTH, e.name);
            continue;
        }
        const char* cores = retroarch_cores(system_id);
        for (const char* p = cores; p && *p && n < CHOICES_FOR_SYSTEM_MAX;) {
            while (*p == ' ') p++;
            if (!*p) break;
            const char* end = strchr(p, ' ');
            size_t len = end ? (size_t)(end - p) : strlen(p);
            char core[CORE_NAME_WIDTH], path[CORE_PATH_WIDTH];
            if (len < sizeof core) {
                memcpy(core, p, len);
                core[len] = 0;
                // Wider than a choice may be, so that the full text can be measured. One that
                // would not fit is left out, because a shortened core name could not be found
                // again by choose_emulator.
                char choice[CHOICE_WIDTH + CORE_NAME_WIDTH];
                snprintf(choice, sizeof choice, "%s:%s", e.name, core);
                if (strlen(choice) < CHOICE_WIDTH && retroarch_core_path(e.program, core, path, sizeof path))
                    copy_text(out[n++], CHOICE_WIDTH, choice);
            }
            p += len;
        }
    }
    return n;
}

// ---- disc lists -----------------------------------------------------------------------------

// The "(Disc N)" or "(Disc N of M)" part of a name: its start and length; false when none.
static bool disc_part(const char* name, size_t* start, size_t* length) {
    for (const char* p = strstr(name, "(Disc "); p; p = strstr(p + 1, "(Disc ")) {
        const char* q = p + 6;
        // The count stops at four digits, which is enough to tell a number that is too long; one
        // to three are accepted.
        int digits = 0;
        while (*q >= '0' && *q <= '9' && digits < 4) q++, digits++;
        if (digits == 0 || digits > 3) continue;
        if (strncmp(q, " of ", 4) == 0) {
            const char* r = q + 4;
            int more = 0;
            while (*r >= '0' && *r <= '9') r++, more++;
            // Without digits after " of ", q stays on the space and the test for ")" fails. "Game
            // (Disc 1 of 2).cue" gives start 5 and length 13.
            if (more) q = r;
        }
        if (*q != ')') continue;
        *start = (size_t)(p - name);
        *length = (size_t)(q + 1 - p);
        return true;
    }
    return false;
}

// The list is named after the game but put in a folder made from the first file's path id, so two
// games with the same file name in different folders do not overwrite each other's list.
bool write_disc_list(const char* discs_folder, const char* system_id, const char* first_file,
                     const char* const* files, int file_count, char out_path[DISC_LIST_WIDTH]) {
    out_path[0] = 0;
    if (!discs_folder || !discs_folder[0] || file_count < 1) return false;
    const char* base = first_file;
    for (const char* p = first_file; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    char name[260];
    copy_text(name, sizeof name, base);
    size_t start, length;
    if (disc_part(name, &start, &length)) {
        // The space before the disc part goes with it: in "Game (Disc 1).cue" start moves from 5
        // to 4 and length from 8 to 9, leaving "Game.cue".
        if (start > 0 && name[start - 1] == ' ') start--, length++;
        // The two ranges overlap, which memmove allows; the extra byte carries the terminator
        // along.
        memmove(name + start, name + start + length, strlen(name + start + length) + 1);
    }
    char* dot = strrchr(name, '.');
    if (dot) *dot = 0;
    // These characters are not allowed in Windows file names.
    for (char* p = name; *p; p++)
        if (strchr("<>:\"/\\|?*", *p)) *p = '_';
    char id[18];
    path_id('r', first_file, id);
    char folder[DISC_LIST_WIDTH];
    // id is "r" and 16 hex digits, so id + 9 is the last eight of them.
    int n = snprintf(folder, sizeof folder, "%s/%s/%s", discs_folder, system_id, id + 9);
    if (n < 0 || n >= (int)sizeof folder) return false;
    char path[DISC_LIST_WIDTH];
    n = snprintf(path, sizeof path, "%s/%s.m3u", folder, name);
    if (n < 0 || n >= (int)sizeof path) return false;

    char content[DISC_LIST_BYTES_MAX + 1];
    size_t used = 0;
    for (int i = 0; i < file_count; i++) {
        size_t len = strlen(files[i]);
        // One byte is counted for the newline. A list that is too long is refused whole, since a
        // shortened one would lose discs without a sign of it.
        if (used + len + 1 > DISC_LIST_BYTES_MAX) return false;
        for (size_t k = 0; k < len; k++) content[used + k] = files[i][k] == '/' ? '\\' : files[i][k];
        used += len;
        content[used++] = '\n';
    }
    // The old file is compared first, so that an unchanged list is not written again at each scan.
    // A file that could not be read has null data and counts as different.
    FileText old = read_whole_file(path);
    bool same = old.data && old.size == used && memcmp(old.data, content, used) == 0;
    free_file_text(&old);
    if (!same) {
        make_folders(folder);
        create_folder(folder);
        if (!write_file_whole(path, content, used)) return false;
    }
    // The path is given out only once the file is in place, so out_path stays empty after a
    // failure.
    copy_text(out_path, DISC_LIST_WIDTH, path);
    return true;
}

// ---- filling templates ----------------------------------------------------------------------

bool is_batch_program(const char* program) {
    size_t n = strlen(program);
    // Fewer than four characters cannot hold ".bat", and the index below would fall before the
    // start of the string.
    if (n < 4 || program[n - 4] != '.') return false;
    char ext[4] = {ascii_lower(program[n - 3]), ascii_lower(program[n - 2]), ascii_lower(program[n - 1]), 0};
    return strcmp(ext, "bat") == 0 || strcmp(ext, "cmd") == 0;
}

// Bounded output for the template filler. Once full is set, further characters are dropped, so
// expand_launch_options can check for overflow in one place.
struct Writer {
    char* out;
    size_t width;
    size_t used;
    bool full;
};

static void put(Writer* w, char c) {
    if (w->full) return;
    // One byte is kept back for the terminator: a width of 8 takes 7 characters.
    if (w->used + 1 >= w->width) {
        w->full = true;
        return;
    }
    w->out[w->used++] = c;
}

static void put_run(Writer* w, char c, size_t n) {
    for (size_t i = 0; i < n; i++) put(w, c);
}

// A value inside double quotes: a quote is escaped and the backslashes before it doubled; the
// trailing backslashes are doubled when a quote closes the value.
static void put_quoted_body(Writer* w, const char* value, bool quote_follows) {
    size_t backslashes = 0;
    for (const char* p = value; *p; p++) {
        if (*p == '\\') {
            backslashes++;
            continue;
        }
        if (*p == '"') {
            // One backslash before a quote becomes three: two that are read as one backslash, and
            // one that makes the quote a plain character.
            put_run(w, '\\', 2 * backslashes + 1);
            put(w, '"');
        } else {
            put_run(w, '\\', backslashes);
            put(w, *p);
        }
        backslashes = 0;
    }
    put_run(w, '\\', quote_follows ? 2 * backslashes : backslashes);
}

// Characters that cmd.exe acts on even inside quotes, and those it acts on outside them.
static const char BATCH_NEVER[] = "%!\"\r\n";
// For a batch program one of these is reason enough for quotes: R&D.iso has no space, yet unquoted
// cmd.exe would end the command at the ampersand.
static const char BATCH_QUOTE[] = "&|<>()^,;= \t";

// Inside the template's own quotes the value gets none of its own, as a second pair would close
// the first. `next` is the template's character after the placeholder, which shows whether a quote
// follows directly.
static void put_value(Writer* w, const char* value, bool in_quotes, char next, bool batch) {
    if (in_quotes) {
        put_quoted_body(w, value, next == '"');
        return;
    }
    // An empty value is written as a pair of quotes, so that it remains an argument and the ones
    // after it do not move up.
    bool needs_quotes = !value[0] || strpbrk(value, " \t\"") != nullptr || (batch && strpbrk(value, BATCH_QUOTE));
    if (needs_quotes) {
        put(w, '"');
        put_quoted_body(w, value, true);
        put(w, '"');
        return;
    }
    // Outside quotes backslashes are plain characters unless a quote comes right after them. So
    // the trailing run is counted and written a second time just for that case.
    size_t backslashes = 0;
    for (const char* p = value; *p; p++) {
        backslashes = *p == '\\' ? backslashes + 1 : 0;
        put(w, *p);
    }
    if (next == '"') put_run(w, '\\', backslashes);
}

static void windows_slashes(const char* in, char* out, size_t width) {
    copy_text(out, width, in);
    for (char* p = out; *p; p++)
        if (*p == '/') *p = '\\';
}

// The template is walked once, and put_value's output is not read again: a game whose name
// contains "{Core}" keeps those letters as they are.
ExpandResult expand_launch_options(const char* templ, const LaunchValues* v, char* out, size_t width) {
    if (width == 0) return EXPAND_TOO_LONG;
    enum { VALUE_WIDTH = 1024 };
    char image_path[VALUE_WIDTH], image_name[VALUE_WIDTH], no_ext[VALUE_WIDTH], image_dir[VALUE_WIDTH],
        emulator_dir[VALUE_WIDTH], core[VALUE_WIDTH];
    windows_slashes(v->file, image_path, sizeof image_path);
    const char* base = v->file;
    for (const char* p = v->file; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
    copy_text(image_name, sizeof image_name, base);
    copy_text(no_ext, sizeof no_ext, base);
    char* dot = strrchr(no_ext, '.');
    // A name that is nothing but an extension, such as ".iso", is kept, as it would otherwise
    // become empty.
    if (dot && dot != no_ext) *dot = 0;
    size_t dir_length = folder_length(v->file);
    // The width serves as the cut here: dir_length + 1 leaves room for the folder part and its
    // terminator, so the file name is not copied.
    copy_text(image_dir, dir_length + 1 < sizeof image_dir ? dir_length + 1 : sizeof image_dir, v->file);
    for (char* p = image_dir; *p; p++)
        if (*p == '/') *p = '\\';
    windows_slashes(v->emulator_dir ? v->emulator_dir : "", emulator_dir, sizeof emulator_dir);
    windows_slashes(v->core ? v->core : "", core, sizeof core);

    // {InstallDir} is the folder of the game's file, the same as {ImageDir}; the emulator's own
    // folder is {EmulatorDir}. Each word ends in a brace, so none is the beginning of another and
    // their order does not matter.
    const struct {
        const char* word;
        const char* value;
    } WORDS[] = {
        {"{ImagePath}", image_path}, {"{ImageName}", image_name}, {"{ImageNameNoExt}", no_ext},
        {"{ImageDir}", image_dir},   {"{InstallDir}", image_dir}, {"{EmulatorDir}", emulator_dir},
        {"{Name}", v->name ? v->name : ""}, {"{Platform}", v->platform ? v->platform : ""}, {"{Core}", core},
    };

    Writer w = {out, width, 0, false};
    bool in_quotes = false;
    size_t backslashes = 0;
    for (const char* t = templ; *t && !w.full;) {
        bool replaced = false;
        if (*t == '{') {
            for (const auto& word : WORDS) {
                size_t n = strlen(word.word);
                bool same = true;
                // The test of t[k] stops the comparison at the template's end, so a lone "{" there
                // is not read past.
                for (size_t k = 0; k < n && same; k++) same = t[k] && ascii_lower(t[k]) == ascii_lower(word.word[k]);
                if (!same) continue;
                // Only words the template uses are checked. This return leaves no finished string
                // in out, so the caller has to drop it, as make_emulator_game does.
                if (v->batch_program && strpbrk(word.value, BATCH_NEVER)) return EXPAND_UNSAFE_FOR_BATCH;
                put_value(&w, word.value, in_quotes, t[n], v->batch_program);
                t += n;
                // put_value has dealt with the backslashes at the value's end, so the template's
                // count starts afresh.
                backslashes = 0;
                replaced = true;
                break;
            }
        }
        // A brace that begins no known word falls through and is copied as ordinary text.
        if (replaced) continue;
        // The quoting state of the template as Windows reads it: an unescaped quote toggles it.
        if (*t == '"' && backslashes % 2 == 0) in_quotes = !in_quotes;
        backslashes = *t == '\\' ? backslashes + 1 : 0;
        put(&w, *t++);
    }
    if (w.full) {
        // A shortened command line could name another file, so nothing of it is left.
        out[0] = 0;
        return EXPAND_TOO_LONG;
    }
    out[w.used] = 0;
    return EXPAND_OK;
}

// ---- the notice after a quick exit ----------------------------------------------------------

bool emulator_closed_message(const Game* games, int count, const char* store, const char* id, char* out,
                             size_t width) {
    for (int i = 0; i < count; i++) {
        const Game& g = games[i];
        // A filled game_file marks a game that an emulator opens; others get no notice even when
        // store and id match.
        if (strcmp(g.store, store) != 0 || strcmp(g.id, id) != 0 || !g.game_file[0]) continue;
        // A game without a recorded emulator name gets the catalogue's name for its program, and
        // failing that the wording "Its emulator".
        const char* name = g.emulator_name[0] ? g.emulator_name : catalogue_name_of_program(g.program_path);
        if (name[0])
            snprintf(out, width, "%s closed right away. Open %s on its own once to see what it wants.", name, name);
        else
            snprintf(out, width, "%s closed right away. Open %s on its own once to see what it wants.", "Its emulator", "it");
        return true;
    }
    return false;
}
