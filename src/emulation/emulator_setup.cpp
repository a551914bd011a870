// The emulator setup rules: the rows the screens list, each change the user makes to an emulator
// entry or a system's choice, saved at once, with the notice to show. The screens draw them.
#include "emulation/emulator_setup.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "emulation/systems.h"
#include "library/game.h"
#include "platform/platform.h"
#include "platform/text.h"

// Turns the user's presses and texts on the emulator screens into edits of the settings, and
// builds the rows those screens list. Rows are worked out afresh from the settings, the catalogue
// and the last detection, so a change shows as soon as the rows are asked for again. Each setup
// function first clears the result, then looks up the row or entry and returns quietly when there
// is nothing to do. Otherwise it edits the entry, and commit tidies and saves it. Tidying may drop
// an entry, so names and flags needed afterwards are copied out before commit.
enum { SYSTEM_WORD_BYTES = 16 };

// ---- small helpers ------------------------------------------------------------------------------

static bool regular_file(const char* path) {
    if (!path[0]) return false;
    FileInfo info = file_info(path);
    return info.exists && !info.is_folder;
}

// Null means the name is not a built-in one, and callers use it as that test. Letter case does not
// matter, so "retroarch" finds RetroArch.
static const EmulatorDef* catalogue_def(const char* name) {
    for (int i = 0; i < CATALOGUE_COUNT; i++)
        if (same_ascii_nocase(CATALOGUE[i].name, name)) return &CATALOGUE[i];
    return nullptr;
}

// A lookup that never makes an entry, unlike entry_to_change. The pointer leads into the settings'
// own array, so it must not be used once entries are dropped or removed.
static const EmulatorEntry* entry_of(const Settings* s, const char* name) {
    for (int i = 0; i < s->emulator_count; i++)
        if (same_ascii_nocase(s->emulators[i].name, name)) return &s->emulators[i];
    return nullptr;
}

// Looks for the id with a space on both sides, so "gb" is not found inside " gba gbc ". The first
// and last ids of a list therefore need their outer spaces too.
static bool system_listed(const char* systems, const char* id) {
    // Holds an id of up to 15 characters, its two spaces and the terminator.
    char word[SYSTEM_WORD_BYTES + 2];
    snprintf(word, sizeof word, " %s ", id);
    return strstr(systems, word) != nullptr;
}

// Compares system by system over the table, so an id the table does not know makes no difference.
bool same_system_set(const char* a, const char* b) {
    for (int i = 0; i < system_count(); i++)
        if (system_listed(a, system_id(i)) != system_listed(b, system_id(i))) return false;
    return true;
}

static void say(SetupResult* r, const char* format, ...) SOFA_PRINTF(2, 3);
// Replaces the notice set before, if any. A text too long for the field is cut at its width.
static void say(SetupResult* r, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(r->notice, sizeof r->notice, format, args);
    va_end(args);
}

// All zero means no change, no notice and no page to open, which is what the early returns below
// hand back.
static void start_result(SetupResult* r) { memset(r, 0, sizeof *r); }

// Spaces at both ends removed, into out.
static void trimmed(const char* text, char* out, size_t width) {
    while (*text == ' ') text++;
    // The copy may cut the text, so the spaces at the end are removed afterwards, from what was
    // kept.
    copy_text(out, width, text);
    size_t n = strlen(out);
    while (n > 0 && out[n - 1] == ' ') out[--n] = 0;
}

// Cuts at most `chars` characters, never inside a UTF-8 sequence.
static void cut_characters(char* text, int chars) {
    int seen = 0;
    for (char* p = text; *p; p++) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. With chars = 1,
        // "é1" (C3 A9 31) counts C3, passes A9 and is cut at 31, so the whole "é" stays.
        if (((unsigned char)*p & 0xC0) == 0x80) continue;
        if (seen == chars) {
            *p = 0;
            return;
        }
        seen++;
    }
}

// Cuts to at most `bytes` bytes, never inside a UTF-8 sequence.
static void cut_bytes(char* text, size_t bytes) {
    // text[bytes] is the first byte to go. If it continues a character, the cut moves back to that
    // character's first byte: for a three-byte character at 46 to 48 and a limit of 47, the text
    // ends at 46.
    size_t n = strlen(text);
    if (n <= bytes) return;
    while (bytes > 0 && ((unsigned char)text[bytes] & 0xC0) == 0x80) bytes--;
    text[bytes] = 0;
}

// ---- the rows -----------------------------------------------------------------------------------

static void fill_builtin(EmulatorRow* row, int r, const EmulatorEntry* e, const EmulatorDetection* detection) {
    // r is the row in the catalogue and also the index of the detection's slot, so both must keep
    // the same order.
    const EmulatorDef& def = CATALOGUE[r];
    memset(row, 0, sizeof *row);
    COPY_FIELD(row->name, def.name);
    // The user's program wins only while its file exists. After that the one from the search is
    // shown, and with neither the cleared field stays "".
    if (e && regular_file(e->program)) {
        COPY_FIELD(row->program, e->program);
        row->program_chosen = true;
    } else if (detection && detection->slots[r][0]) {
        COPY_FIELD(row->program, detection->slots[r]);
    }
    // An empty field in the entry means the catalogue's value. A single space is not empty, so it
    // counts as the user's own list with no systems in it.
    COPY_FIELD(row->systems, e && e->systems[0] ? e->systems : def.systems);
    COPY_FIELD(row->launch_options, e && e->launch_options[0] ? e->launch_options : def.launch_options);
    row->default_options = def.launch_options;
    row->default_systems = def.systems;
    row->built_in = true;
    row->off = e && e->turned_off;
    row->abilities = def.abilities;
}

int emulator_rows(const EmulatorDetection* detection, const Settings* settings, EmulatorRow* out, int max) {
    int n = 0;
    for (int i = 0; i < settings->emulator_count && n < max; i++) {
        const EmulatorEntry& e = settings->emulators[i];
        // An added entry with a built-in name gets no row here, or the list would show that name
        // twice.
        if (!e.added_by_user || catalogue_def(e.name)) continue;
        EmulatorRow* row = &out[n++];
        memset(row, 0, sizeof *row);
        COPY_FIELD(row->name, e.name);
        if (regular_file(e.program)) COPY_FIELD(row->program, e.program);
        COPY_FIELD(row->systems, e.systems);
        COPY_FIELD(row->launch_options, e.launch_options[0] ? e.launch_options : "\"{ImagePath}\"");
        // An added emulator has no catalogue values to go back to.
        row->default_options = row->default_systems = "";
        row->added = row->program_chosen = true;
        row->off = e.turned_off;
        row->abilities = (e.opens_zip ? OPENS_ZIP : 0) | (e.plays_m3u ? PLAYS_M3U : 0);
    }
    // The first pass takes the built-in rows that have a program, the second those without. Both
    // fill each row again, so files are checked twice. In pass 1 a missing program makes both
    // sides of the test false, hence equal, and the row is taken.
    for (int pass = 0; pass < 2; pass++)
        for (int r = 0; r < CATALOGUE_COUNT && n < max; r++) {
            const EmulatorEntry* e = entry_of(settings, CATALOGUE[r].name);
            if (e && e->added_by_user) e = nullptr;  // a built-in name taken by hand in the file
            EmulatorRow row;
            fill_builtin(&row, r, e, detection);
            if ((pass == 0) == (row.program[0] != 0)) out[n++] = row;
        }
    return n;
}

// Counts first, because the total decides the form: with most = 6, seven systems give "7 systems"
// and six give their names.
void systems_summary(const char* systems, int most, char* out, size_t width) {
    int count = 0;
    for (int i = 0; i < system_count(); i++) count += system_listed(systems, system_id(i));
    if (count == 0) {
        snprintf(out, width, "No systems yet");
        return;
    }
    if (count > most) {
        snprintf(out, width, "%d systems", count);
        return;
    }
    copy_text(out, width, "");
    for (int i = 0; i < system_count(); i++) {
        if (!system_listed(systems, system_id(i))) continue;
        // Each name goes on at the present end, with only the remaining width allowed, so a full
        // buffer cuts the list without running over. n is 0 for the first name, which gets no
        // comma.
        size_t n = strlen(out);
        snprintf(out + n, width - n, "%s%s", n ? ", " : "", system_short_name(i));
    }
}

void format_choice(const char* choice, char* out, size_t width) {
    // Splits at the first colon. Names are kept free of colons when they are made or changed here,
    // so what follows it is the core.
    const char* colon = strchr(choice, ':');
    if (colon) snprintf(out, width, "%.*s (%s)", (int)(colon - choice), choice, colon + 1);
    else copy_text(out, width, choice);
}

// ---- making a change ----------------------------------------------------------------------------

static bool find_row(const EmulatorSetup* s, const char* name, EmulatorRow* row) {
    // Overwritten by the next call, which is why the row found is copied out to the caller.
    static EmulatorRow rows[EMULATOR_ROWS_MAX];  // main thread only
    int n = emulator_rows(s->detection, s->settings, rows, EMULATOR_ROWS_MAX);
    for (int i = 0; i < n; i++)
        if (same_ascii_nocase(rows[i].name, name)) {
            *row = rows[i];
            return true;
        }
    return false;
}

static bool name_listed(const EmulatorSetup* s, const char* name) {
    EmulatorRow row;
    // An entry that is neither marked as added nor in the catalogue has no row, yet its name is
    // taken, so the entries are asked as well.
    return find_row(s, name, &row) || entry_of(s->settings, name);
}

// The entry to change, made when missing; null (with the notice) when 32 are kept already.
static EmulatorEntry* entry_to_change(const EmulatorSetup* s, const char* name, SetupResult* r) {
    EmulatorEntry* e = find_emulator_entry(s->settings, name, true);
    if (!e) say(r, "That's as many emulators as it keeps.");
    return e;
}

// A built-in emulator's entry keeps only what differs from the catalogue.
static void tidy_builtin(Settings* settings, const char* name) {
    const EmulatorDef* def = catalogue_def(name);
    EmulatorEntry* e = find_emulator_entry(settings, name, false);
    // Added emulators have nothing to be compared with and stay as they are.
    if (!def || !e || e->added_by_user) return;
    if (strcmp(e->launch_options, def->launch_options) == 0) e->launch_options[0] = 0;
    // Order does not matter here, so marks flipped and flipped back bring the entry back to the
    // catalogue's list. A lone space differs from a list with systems in it and is kept.
    if (e->systems[0] && same_system_set(e->systems, def->systems)) e->systems[0] = 0;
    // Comes last, when the fields equal to the catalogue's are already empty. e may be gone after
    // this call.
    drop_emulator_entry_if_empty(settings, name);
}

// name is the built-in entry to tidy; null skips that, for added emulators and system choices.
// changed is set even when the write fails, and saved tells whether the file was written. Without
// a path the change stays in memory.
static void commit(const EmulatorSetup* s, const char* name, SetupResult* r) {
    if (name) tidy_builtin(s->settings, name);
    r->changed = true;
    r->saved = s->settings_path && s->settings_path[0] && save_settings(s->settings, s->settings_path);
}

// ---- programs -----------------------------------------------------------------------------------

static void new_added_name(const EmulatorSetup* s, const char* path, char out[48]) {
    const char* file = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') file = p + 1;
    char base[48];
    copy_text(base, sizeof base, file);
    size_t n = strlen(base);
    // The length test keeps base + n - 4 from pointing before the start of a short name.
    if (n >= 4 && same_ascii_nocase(base + n - 4, ".exe")) base[n - 4] = 0;
    cut_characters(base, ADDED_NAME_MAX_CHARS);
    // A name may not hold ':' (a choice's separator) nor line breaks and tabs.
    for (char* p = base; *p; p++)
        if (*p == ':' || (unsigned char)*p < 32) *p = ' ';
    trimmed(base, out, 48);
    // A file called just ".exe" leaves nothing after the steps above and becomes "Emulator".
    if (!out[0]) copy_text(out, 48, "Emulator");
    if (!name_listed(s, out)) return;
    char tried[48];
    // A taken name is tried with a number, "Emulator 2" up to "Emulator 98".
    for (int k = 2; k <= 98; k++) {
        snprintf(tried, sizeof tried, "%s %d", out, k);
        if (!name_listed(s, tried)) {
            copy_text(out, 48, tried);
            return;
        }
    }
    // An empty name tells the caller that none was free.
    out[0] = 0;
}

void setup_choose_program(const EmulatorSetup* s, const char* emulator, const char* path, SetupResult* r) {
    start_result(r);
    // Refused before anything is touched, so a path is not stored cut short.
    if (strlen(path) >= SETUP_PATH_LIMIT) {
        say(r, "That program is too deep in its folders.");
        return;
    }
    Settings* settings = s->settings;
    if (emulator && emulator[0]) {
        EmulatorEntry* e = entry_to_change(s, emulator, r);
        if (!e) return;
        COPY_FIELD(e->program, path);
        // Copied because commit may drop or move entries while it still reads the name.
        char name[48];
        COPY_FIELD(name, e->name);
        commit(s, name, r);
        say(r, "Program changed.");
        return;
    }
    for (int i = 0; i < settings->emulator_count; i++) {
        const EmulatorEntry& e = settings->emulators[i];
        // Only added emulators are compared. Choosing a built-in one's program again goes on to
        // the catalogue branch below and simply sets it once more.
        if (e.added_by_user && same_path(e.program, path)) {
            COPY_FIELD(r->open_page, e.name);
            say(r, "That one is in the list already.");
            return;
        }
    }
    // Asked after the added emulators, so a program already added by hand opens its own page even
    // when the catalogue knows its file name.
    const char* known = catalogue_name_of_program(path);
    if (known[0]) {
        EmulatorEntry* e = entry_to_change(s, known, r);
        if (!e) return;
        COPY_FIELD(e->program, path);
        // Choosing its program again also brings back a built-in emulator that was turned off.
        e->turned_off = false;
        commit(s, known, r);
        EmulatorRow row;
        char summary[120] = "";
        // Read after commit, so the notice names the systems now in use.
        if (find_row(s, known, &row)) systems_summary(row.systems, 6, summary, sizeof summary);
        say(r, "%s is in. It plays %s games.", known, summary);
        COPY_FIELD(r->open_page, known);
        return;
    }
    char name[48];
    new_added_name(s, path, name);
    if (!name[0] || settings->emulator_count >= MAX_EMULATOR_ENTRIES) {
        say(r, "That's as many emulators as it keeps.");
        return;
    }
    EmulatorEntry* e = find_emulator_entry(settings, name, true);
    if (!e) {
        say(r, "That's as many emulators as it keeps.");
        return;
    }
    // The mark gives the entry its row in emulator_rows and keeps tidy_builtin and the catalogue
    // lookups away from it.
    e->added_by_user = true;
    COPY_FIELD(e->program, path);
    commit(s, nullptr, r);
    say(r, "%s added. Choose the systems it plays.", name);
    COPY_FIELD(r->open_page, name);
    // available_emulators passes over an added emulator without systems, so the next step is to
    // choose some.
    r->open_systems = true;
}

// ---- texts --------------------------------------------------------------------------------------

void setup_rename(const EmulatorSetup* s, const char* emulator, const char* text, SetupResult* r) {
    start_result(r);
    // Wider than a name may be, so that cut_bytes below does the shortening and keeps characters
    // whole.
    char name[256];
    trimmed(text, name, sizeof name);
    const EmulatorEntry* e = entry_of(s->settings, emulator);
    // The comparison minds letter case, so changing "snes" to "SNES" still goes on as a rename.
    if (!e || !e->added_by_user || !name[0] || strcmp(name, e->name) == 0) return;
    // The colon parts emulator and core in a system's choice.
    if (strchr(name, ':')) {
        say(r, "A name can't have \":\" in it.");
        return;
    }
    for (const char* p = name; *p; p++)
        if ((unsigned char)*p < 32 || (unsigned char)*p == 127) {
            say(r, "A name can't have a tab or a line break in it.");
            return;
        }
    // Shortened before the checks for a taken name, because two long names may become equal only
    // by the cut.
    cut_bytes(name, EMULATOR_NAME_MAX);
    // A new letter case of its own name would find the emulator itself, so that case skips the
    // search.
    if (!same_ascii_nocase(name, e->name) && name_listed(s, name)) {
        say(r, "Another emulator has that name.");
        return;
    }
    if (catalogue_def(name)) {  // a built-in name in another letter case is still taken
        say(r, "Another emulator has that name.");
        return;
    }
    // The rename writes over e->name, so the old name is passed as a copy.
    char old[48];
    COPY_FIELD(old, e->name);
    if (!rename_emulator_entry(s->settings, old, name)) {
        say(r, "Another emulator has that name.");
        return;
    }
    commit(s, nullptr, r);
    COPY_FIELD(r->open_page, name);
    say(r, "Renamed.");
}

void setup_launch_options(const EmulatorSetup* s, const char* emulator, const char* text, SetupResult* r) {
    start_result(r);
    char options[LAUNCH_OPTIONS_MAX + 1];
    trimmed(text, options, sizeof options);
    EmulatorRow row;
    // Compared with the options in use, the catalogue's included, so confirming an untouched text
    // makes no entry.
    if (!find_row(s, emulator, &row) || strcmp(options, row.launch_options) == 0) return;
    const EmulatorEntry* held = entry_of(s->settings, emulator);
    if (!options[0] && (!held || !held->launch_options[0])) return;  // as they came already
    EmulatorEntry* e = entry_to_change(s, emulator, r);
    if (!e) return;
    // An empty text is stored as such and means the default. A text equal to the catalogue's is
    // emptied by commit.
    COPY_FIELD(e->launch_options, options);
    char name[48];
    COPY_FIELD(name, e->name);
    commit(s, name, r);
    if (options[0]) say(r, "Launch options changed. Its games start with them now.");
    else say(r, "Its launch options as they came.");
}

// ---- marks --------------------------------------------------------------------------------------

void setup_toggle_system(const EmulatorSetup* s, const char* emulator, const char* system, SetupResult* r) {
    start_result(r);
    EmulatorRow row;
    // The marks start from the row, not the entry, because a built-in emulator without its own
    // list uses the catalogue's.
    if (system_index_of_id(system) < 0 || !find_row(s, emulator, &row)) return;
    char systems[160] = "";
    for (int i = 0; i < system_count(); i++) {
        bool on = system_listed(row.systems, system_id(i));
        if (strcmp(system_id(i), system) == 0) on = !on;
        if (!on) continue;
        size_t n = strlen(systems);
        // Writes " a b " with a space around each id, as system_listed needs. Taking "ps1" from "
        // ps1 " writes nothing at all, the case handled below.
        snprintf(systems + n, sizeof systems - n, "%s%s ", n ? "" : " ", system_id(i));
    }
    // A built-in emulator that plays nothing keeps a single space: empty would mean "as it came".
    if (!systems[0] && row.built_in) copy_text(systems, sizeof systems, " ");
    EmulatorEntry* e = entry_to_change(s, emulator, r);
    if (!e) return;
    COPY_FIELD(e->systems, systems);
    char name[48];
    COPY_FIELD(name, e->name);
    commit(s, name, r);
}

void setup_toggle_off(const EmulatorSetup* s, const char* emulator, SetupResult* r) {
    start_result(r);
    EmulatorEntry* e = entry_to_change(s, emulator, r);
    if (!e) return;
    e->turned_off = !e->turned_off;
    // Read before commit: an entry turned on again may hold nothing else and be dropped.
    bool off = e->turned_off;
    char name[48];
    COPY_FIELD(name, e->name);
    commit(s, name, r);
    say(r, off ? "Turned off: its games go to another emulator, or wait for one." : "Turned on.");
}

void setup_cycle_choice(const EmulatorSetup* s, const char* system, int step, SetupResult* r) {
    start_result(r);
    static EmulatorChoice list[MAX_EMULATOR_CHOICES];  // main thread only
    // Only emulators that are on and have a program are offered, so the possible choices can
    // differ from one press to the next.
    int count = available_emulators(s->detection, s->settings, list, MAX_EMULATOR_CHOICES);
    char choices[CHOICES_FOR_SYSTEM_MAX][CHOICE_WIDTH];
    int n = emulator_choices_for_system(list, count, system, choices);
    if (n == 0) return;
    const char* now = system_choice(s->settings, system);
    int at = -1;  // automatic
    for (int i = 0; i < n && now[0]; i++)
        if (same_ascii_nocase(choices[i], now)) at = i;
    if (now[0] && at < 0) at = step > 0 ? -1 : n;  // a choice not here now: from the nearest end
    // Positions -1 (automatic) to n - 1, round.
    int next = at + (step >= 0 ? 1 : -1);
    // With three choices, a step right from 2 gives 3 and goes to -1, automatic; a step left from
    // -1 gives -2 and goes to 2.
    if (next >= n) next = -1;
    if (next < -1) next = n - 1;
    // An empty text stands for automatic.
    if (!set_system_choice(s->settings, system, next < 0 ? "" : choices[next])) {
        say(r, "That's as many choices as it keeps.");
        return;
    }
    commit(s, nullptr, r);
}

// ---- the other rows -----------------------------------------------------------------------------

void setup_toggle_ability(const EmulatorSetup* s, const char* emulator, EmulatorAbility ability, SetupResult* r) {
    start_result(r);
    // Nothing is made when the entry is missing. Built-in emulators take their abilities from the
    // catalogue, so only added ones have flags to flip.
    EmulatorEntry* e = find_emulator_entry(s->settings, emulator, false);
    if (!e || !e->added_by_user) return;
    bool* flag = ability == OPENS_ZIP ? &e->opens_zip : &e->plays_m3u;
    *flag = !*flag;
    commit(s, nullptr, r);
}

void setup_use_found(const EmulatorSetup* s, const char* emulator, SetupResult* r) {
    start_result(r);
    int row = -1;
    for (int i = 0; i < CATALOGUE_COUNT; i++)
        if (same_ascii_nocase(CATALOGUE[i].name, emulator)) row = i;
    EmulatorEntry* e = find_emulator_entry(s->settings, emulator, false);
    if (row < 0 || !e || e->added_by_user || !e->program[0]) return;
    e->program[0] = 0;
    // The catalogue's own name is passed, since the entry may be dropped if the program was all it
    // held.
    commit(s, CATALOGUE[row].name, r);
    // No search runs here; this tells what the last one left in the slot.
    if (s->detection && s->detection->slots[row][0]) say(r, "The one it found on its own.");
    else say(r, "Not found on its own: look for emulators again, or choose its program.");
}

void setup_reset(const EmulatorSetup* s, const char* emulator, SetupResult* r) {
    start_result(r);
    EmulatorEntry* e = find_emulator_entry(s->settings, emulator, false);
    if (!e || e->added_by_user || !catalogue_def(emulator)) return;
    // The chosen program and the off mark stay. Without them commit drops the entry.
    e->systems[0] = e->launch_options[0] = 0;
    char name[48];
    COPY_FIELD(name, e->name);
    commit(s, name, r);
    say(r, "Its launch options and systems as they came.");
}

void setup_remove(const EmulatorSetup* s, const char* emulator, double now, double* armed_at, SetupResult* r) {
    start_result(r);
    const EmulatorEntry* e = entry_of(s->settings, emulator);
    if (!e || !e->added_by_user) return;
    double since = now - *armed_at;
    // The caller keeps armed_at between presses, with 0 for not armed. A press at 10.0 arms; one
    // at 10.2 is ignored and leaves it armed; one at 12.0 removes; one at 13.5 would arm again
    // from that time.
    if (*armed_at <= 0 || since > 3.0) {
        *armed_at = now;
        return;
    }
    if (since < 0.3) return;  // one press read twice, not a second press
    *armed_at = 0;
    // Copied because e points into the list that the removal changes.
    char name[48];
    COPY_FIELD(name, e->name);
    remove_emulator_entry(s->settings, name);
    commit(s, nullptr, r);
    say(r, "Removed. Its program stays on the PC.");
}

void setup_look_again(const EmulatorSetup* s, SetupResult* r) {
    start_result(r);
    // The count is part of detection_key and is compared with searches_seen, so the next
    // detect_emulators forgets its slots and searches again.
    s->settings->emulator_searches++;
    r->changed = true;  // the count is not saved: only the scan follows
    say(r, "Looking for emulators...");
}
