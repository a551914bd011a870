// settings.txt: reading it into the Settings record, writing it whole, and the list operations
// the screens call. Nothing here talks to the user; callers turn a false result into a message.
#include "state/settings.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "library/game.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "state/saved_text.h"

// Translates between a Settings record and a file of key=value lines, and edits the lists inside
// that record. Loading starts from defaults and lets each recognised line change them; saving
// composes the whole file in a growing buffer before it is written. The list operations change
// memory only, so a caller must call save_settings to keep the result. Emulator entries and the
// choices that name them are linked by name alone, which is why renaming or removing an entry also
// goes through the choices. A record whose file could not be read is marked left_alone, and saving
// it is refused.
enum { SETTINGS_LINE = 1799 };  // the longest line kept, in bytes

// ---- small text helpers -------------------------------------------------------------------------

static bool same_name(const char* a, const char* b) { return same_ascii_nocase(a, b); }

// A choice names emulator E when it equals E (any case) or starts with E and ':' (same case).
static bool choice_names(const char* choice, const char* emulator) {
    if (same_name(choice, emulator)) return true;
    // For the emulator "emu", the choice "emu:core" matches and "emulator" does not. The test of n
    // keeps an empty name from matching a choice that begins with a colon. Equal first n bytes
    // mean that choice[n] is still inside the string.
    size_t n = strlen(emulator);
    return n && strncmp(choice, emulator, n) == 0 && choice[n] == ':';
}

// ---- the buffer the file is composed in ---------------------------------------------------------

struct TextOut {
    // Owned by the buffer's user, who frees it, also after a failure. The bytes are counted by
    // size and carry no terminating zero.
    char* data;
    size_t size, room;
    // Once set it stays set, so save_settings can make all its calls and check once at the end.
    bool failed;
};

static void put(TextOut* out, const char* text, size_t n) {
    if (out->failed) return;
    if (out->size + n + 1 > out->room) {
        // Room doubles from 16384 until the text fits: with 16380 bytes used, adding 10 needs
        // 16391 and grows the buffer to 32768.
        size_t room = out->room ? out->room * 2 : 16384;
        while (room < out->size + n + 1) room *= 2;
        char* grown = (char*)realloc(out->data, room);
        // A failed realloc leaves the old block allocated. It stays in out->data, which is why the
        // result goes into a separate variable first.
        if (!grown) {
            out->failed = true;
            return;
        }
        out->data = grown;
        out->room = room;
    }
    memcpy(out->data + out->size, text, n);
    out->size += n;
}

static void put_text(TextOut* out, const char* text) { put(out, text, strlen(text)); }

// Tabs and line breaks inside a field would split it: they are written as spaces.
static void put_field(TextOut* out, const char* text) {
    for (const char* p = text; *p; p++) {
        char c = (*p == '\t' || *p == '\n' || *p == '\r') ? ' ' : *p;
        put(out, &c, 1);
    }
}

// ---- loading ------------------------------------------------------------------------------------

static void set_defaults(Settings* s) {
    // Clearing the record also sets left_alone and save_refused to false and empties the lists.
    // The three switches set below are the ones that are on when the file does not mention them.
    memset(s, 0, sizeof *s);
    s->sounds = true;
    s->step_aside = true;
    s->dim = true;
}

// Appends a path, or returns false and changes nothing when it is empty, too long, already listed
// according to same_path, or when the list is full.
static bool add_path(char (*list)[SETTINGS_PATH_WIDTH], int* count, int max, const char* path) {
    if (!path[0] || *count >= max || strlen(path) >= SETTINGS_PATH_WIDTH) return false;
    for (int i = 0; i < *count; i++)
        if (same_path(list[i], path)) return false;
    COPY_FIELD(list[*count], path);
    (*count)++;
    return true;
}

static void read_choice(char* value, bool system, Settings* s) {
    char* tab = strchr(value, '\t');
    // Both halves must be present: a line without a tab, or with nothing before or after it, is
    // ignored.
    if (!tab || tab == value || !tab[1]) return;
    *tab = 0;
    const char* key = value;
    const char* emulator = tab + 1;
    if (system) {
        // A repeated key overwrites the earlier choice, so the last line wins and each key keeps a
        // single entry. The functions that set and look up choices stop at the first match and
        // rely on this.
        for (int i = 0; i < s->system_choice_count; i++)
            if (strcmp(s->system_choices[i].system, key) == 0) {
                COPY_FIELD(s->system_choices[i].emulator, emulator);
                return;
            }
        // 11 bytes is the longest system id accepted and 47 the longest emulator name; anything
        // longer is dropped rather than cut.
        if (s->system_choice_count < MAX_SYSTEM_CHOICES && strlen(key) <= 11 && strlen(emulator) < 48) {
            SystemChoice* c = &s->system_choices[s->system_choice_count++];
            COPY_FIELD(c->system, key);
            COPY_FIELD(c->emulator, emulator);
        }
    } else {
        for (int i = 0; i < s->play_with_count; i++)
            if (strcmp(s->play_with[i].game, key) == 0) {
                COPY_FIELD(s->play_with[i].emulator, emulator);
                return;
            }
        if (s->play_with_count < MAX_GAME_CHOICES && strlen(key) <= 95 && strlen(emulator) < 48) {
            GameChoice* c = &s->play_with[s->play_with_count++];
            COPY_FIELD(c->game, key);
            COPY_FIELD(c->emulator, emulator);
        }
    }
}

static void read_emulator(char* value, Settings* s) {
    // The five fields are flags, name, program, systems and launch options. All four tabs must be
    // there or the line is ignored as a whole. The last field runs to the end of the line, so it
    // may itself hold tabs.
    char* field[5] = {value};
    for (int i = 1; i < 5; i++) {
        char* tab = strchr(field[i - 1], '\t');
        if (!tab) return;
        *tab = 0;
        field[i] = tab + 1;
    }
    const char* name = field[1];
    if (!name[0] || strlen(name) >= 48) return;
    // Looking up with create set means that a second line for the same name, in any case, updates
    // the first entry instead of adding another.
    EmulatorEntry* e = find_emulator_entry(s, name, true);
    if (!e) return;
    // Flags are found by letter in any order: "-az" is an entry added by the user that opens zips.
    // The leading dash matches no flag.
    e->added_by_user = strchr(field[0], 'a') != nullptr;
    e->turned_off = strchr(field[0], 'o') != nullptr;
    e->opens_zip = strchr(field[0], 'z') != nullptr;
    e->plays_m3u = strchr(field[0], 'm') != nullptr;
    COPY_FIELD(e->program, field[2]);
    COPY_FIELD(e->systems, field[3]);
    COPY_FIELD(e->launch_options, field[4]);
}

static void read_line(char* line, void* context) {
    Settings* s = (Settings*)context;
    // Only the first equals sign splits the line, so a path such as "D:\a=b" arrives whole. Lines
    // without one are ignored, as are unknown keys, which the next save therefore leaves out.
    char* eq = strchr(line, '=');
    if (!eq) return;
    *eq = 0;
    const char* key = line;
    char* value = eq + 1;
    // Switches are on only for a value that begins with 1: "sounds=true" turns the sounds off. The
    // key "hide" belongs to step_aside.
    if (strcmp(key, "sounds") == 0) s->sounds = value[0] == '1';
    else if (strcmp(key, "autostart") == 0) s->autostart = value[0] == '1';
    else if (strcmp(key, "hide") == 0) s->step_aside = value[0] == '1';
    else if (strcmp(key, "dim") == 0) s->dim = value[0] == '1';
    else if (strcmp(key, "folder") == 0) add_path(s->folders, &s->folder_count, MAX_FOLDERS, value);
    else if (strcmp(key, "game") == 0) add_path(s->single_games, &s->single_game_count, MAX_SINGLE_GAMES, value);
    else if (strcmp(key, "system") == 0) read_choice(value, true, s);
    else if (strcmp(key, "play_with") == 0) read_choice(value, false, s);
    else if (strcmp(key, "emulator") == 0 && value[0]) read_emulator(value, s);
}

// False means only that there was no file. An unreadable one returns true with the defaults in
// place and left_alone set.
bool load_settings(Settings* settings, const char* path) {
    set_defaults(settings);
    SavedFileRead read = read_saved_lines(path, SETTINGS_LINE, read_line, settings, "settings.txt");
    if (read == SAVED_FILE_UNREADABLE) {
        // The defaults stand in for this run; the user's file is kept for the next start.
        set_defaults(settings);
        settings->left_alone = true;
    }
    return read != SAVED_FILE_MISSING;
}

// ---- saving -------------------------------------------------------------------------------------

bool save_settings(Settings* s, const char* path) {
    // Writing here would replace the user's unread settings with this run's defaults and changes.
    if (s->left_alone) {
        log_save_refused("settings", path);
        s->save_refused = true;
        return false;
    }
    TextOut out = {};
    char head[80];
    snprintf(head, sizeof head, "sounds=%d\nautostart=%d\nhide=%d\ndim=%d\n", s->sounds ? 1 : 0,
             s->autostart ? 1 : 0, s->step_aside ? 1 : 0, s->dim ? 1 : 0);
    put_text(&out, head);
    for (int i = 0; i < s->folder_count; i++) {
        put_text(&out, "folder=");
        put_text(&out, s->folders[i]);
        put_text(&out, "\n");
    }
    for (int i = 0; i < s->single_game_count; i++) {
        put_text(&out, "game=");
        put_text(&out, s->single_games[i]);
        put_text(&out, "\n");
    }
    for (int i = 0; i < s->emulator_count; i++) {
        const EmulatorEntry* e = &s->emulators[i];
        // The longest result is "emulator=-" with 10 bytes, four flag letters and a tab: 15 bytes,
        // which with the terminating zero fill the buffer exactly. Another flag needs a larger
        // one.
        char flags[16];
        snprintf(flags, sizeof flags, "emulator=-%s%s%s%s\t", e->added_by_user ? "a" : "",
                 e->turned_off ? "o" : "", e->opens_zip ? "z" : "", e->plays_m3u ? "m" : "");
        put_text(&out, flags);
        // put_field keeps tabs out of the fields; one inside a name would shift the program,
        // systems and options when read_emulator splits the line.
        put_field(&out, e->name);
        put_text(&out, "\t");
        put_field(&out, e->program);
        put_text(&out, "\t");
        put_field(&out, e->systems);
        put_text(&out, "\t");
        put_field(&out, e->launch_options);
        put_text(&out, "\n");
    }
    for (int i = 0; i < s->system_choice_count; i++) {
        put_text(&out, "system=");
        put_field(&out, s->system_choices[i].system);
        put_text(&out, "\t");
        put_field(&out, s->system_choices[i].emulator);
        put_text(&out, "\n");
    }
    for (int i = 0; i < s->play_with_count; i++) {
        put_text(&out, "play_with=");
        put_field(&out, s->play_with[i].game);
        put_text(&out, "\t");
        put_field(&out, s->play_with[i].emulator);
        put_text(&out, "\n");
    }
    bool ok = false;
    // The file is touched only if the whole text was composed, so running out of memory can't
    // leave a shortened settings.txt.
    if (out.failed) {
        log_line("settings not written to %s: out of memory; the old file stays", path);
    } else {
        Result r = write_file_whole(path, out.data, out.size);
        char why[80];
        ok = (bool)r;
        if (!ok) log_line("settings not written to %s (%s); the old file stays", path, result_text(r, why, sizeof why));
    }
    free(out.data);
    return ok;
}

// ---- folders and single games -------------------------------------------------------------------

bool add_folder(Settings* s, const char* path) {
    return add_path(s->folders, &s->folder_count, MAX_FOLDERS, path);
}

bool add_single_game(Settings* s, const char* path) {
    return add_path(s->single_games, &s->single_game_count, MAX_SINGLE_GAMES, path);
}

// An index outside the list is ignored. Later paths move down by one, so positions a caller holds
// past the index are stale.
static void remove_path(char (*list)[SETTINGS_PATH_WIDTH], int* count, int index) {
    if (index < 0 || index >= *count) return;
    memmove(list[index], list[index + 1], (size_t)(*count - index - 1) * SETTINGS_PATH_WIDTH);
    (*count)--;
}

void settings_remove_folder(Settings* s, int index) { remove_path(s->folders, &s->folder_count, index); }
void remove_single_game(Settings* s, int index) {
    remove_path(s->single_games, &s->single_game_count, index);
}

// ---- emulator entries ---------------------------------------------------------------------------

EmulatorEntry* find_emulator_entry(Settings* s, const char* name, bool create) {
    for (int i = 0; i < s->emulator_count; i++)
        if (same_name(s->emulators[i].name, name)) return &s->emulators[i];
    if (!create || !name[0] || strlen(name) >= 48 || s->emulator_count >= MAX_EMULATOR_ENTRIES)
        return nullptr;
    EmulatorEntry* e = &s->emulators[s->emulator_count++];
    memset(e, 0, sizeof *e);
    COPY_FIELD(e->name, name);
    return e;
}

// Makes no range check: callers pass an index that entry_index has just found.
static void remove_entry_at(Settings* s, int index) {
    memmove(&s->emulators[index], &s->emulators[index + 1],
            (size_t)(s->emulator_count - index - 1) * sizeof(EmulatorEntry));
    s->emulator_count--;
}

static int entry_index(const Settings* s, const char* name) {
    for (int i = 0; i < s->emulator_count; i++)
        if (same_name(s->emulators[i].name, name)) return i;
    return -1;
}

// May move the entries behind this one, so a pointer from find_emulator_entry must not be used
// after the call.
void drop_emulator_entry_if_empty(Settings* s, const char* name) {
    int i = entry_index(s, name);
    if (i < 0) return;
    const EmulatorEntry* e = &s->emulators[i];
    if (!e->added_by_user && !e->turned_off && !e->program[0] && !e->systems[0] && !e->launch_options[0])
        remove_entry_at(s, i);
}

// Renames (new_name set) or removes (new_name null) every choice naming `emulator`.
static void update_choices(Settings* s, const char* emulator, const char* new_name) {
    // Runs backwards so that a removal can't skip an entry. If positions 1 and 2 both match, 2
    // goes first and 1 is still in place; going forwards, the second would slide into position 1
    // after it had been checked.
    for (int i = s->system_choice_count - 1; i >= 0; i--) {
        if (!choice_names(s->system_choices[i].emulator, emulator)) continue;
        if (new_name) {
            COPY_FIELD(s->system_choices[i].emulator, new_name);
        } else {
            memmove(&s->system_choices[i], &s->system_choices[i + 1],
                    (size_t)(s->system_choice_count - i - 1) * sizeof(SystemChoice));
            s->system_choice_count--;
        }
    }
    for (int i = s->play_with_count - 1; i >= 0; i--) {
        if (!choice_names(s->play_with[i].emulator, emulator)) continue;
        if (new_name) {
            COPY_FIELD(s->play_with[i].emulator, new_name);
        } else {
            memmove(&s->play_with[i], &s->play_with[i + 1],
                    (size_t)(s->play_with_count - i - 1) * sizeof(GameChoice));
            s->play_with_count--;
        }
    }
}

void remove_emulator_entry(Settings* s, const char* name) {
    int i = entry_index(s, name);
    if (i < 0) return;
    char old_name[48];
    // The name and the flag are copied before the removal, since the next entry moves into this
    // place. That also covers a name argument that points into the entry itself.
    COPY_FIELD(old_name, s->emulators[i].name);
    bool by_user = s->emulators[i].added_by_user;
    remove_entry_at(s, i);
    // For an entry the user did not add, the choices that name it stay.
    if (by_user) update_choices(s, old_name, nullptr);
}

bool rename_emulator_entry(Settings* s, const char* old_name, const char* new_name) {
    int i = entry_index(s, old_name);
    if (i < 0 || !new_name[0] || strlen(new_name) >= 48) return false;
    int other = entry_index(s, new_name);
    // Finding the entry itself is allowed, so "emu" can become "Emu"; a name held by a different
    // entry is refused.
    if (other >= 0 && other != i) return false;
    char before[48];
    // The old spelling is saved before it is overwritten, because update_choices needs it to find
    // the choices to rename.
    COPY_FIELD(before, s->emulators[i].name);
    COPY_FIELD(s->emulators[i].name, new_name);
    update_choices(s, before, new_name);
    return true;
}

// ---- choices ------------------------------------------------------------------------------------

const char* system_choice(const Settings* s, const char* system_id) {
    for (int i = 0; i < s->system_choice_count; i++)
        if (strcmp(s->system_choices[i].system, system_id) == 0) return s->system_choices[i].emulator;
    return "";
}

// An empty emulator clears the choice, and clearing one that does not exist counts as success.
// False means a text was too long or the list full, and then nothing has changed.
bool set_system_choice(Settings* s, const char* system_id, const char* emulator) {
    for (int i = 0; i < s->system_choice_count; i++) {
        if (strcmp(s->system_choices[i].system, system_id) != 0) continue;
        if (emulator[0]) {
            if (strlen(emulator) >= 48) return false;
            COPY_FIELD(s->system_choices[i].emulator, emulator);
        } else {
            memmove(&s->system_choices[i], &s->system_choices[i + 1],
                    (size_t)(s->system_choice_count - i - 1) * sizeof(SystemChoice));
            s->system_choice_count--;
        }
        return true;
    }
    // Comes before the limits below, so clearing an absent choice succeeds even when the list is
    // full.
    if (!emulator[0]) return true;
    if (s->system_choice_count >= MAX_SYSTEM_CHOICES || strlen(system_id) > 11 || strlen(emulator) >= 48)
        return false;
    SystemChoice* c = &s->system_choices[s->system_choice_count++];
    COPY_FIELD(c->system, system_id);
    COPY_FIELD(c->emulator, emulator);
    return true;
}

// Game ids are compared byte for byte, unlike emulator names. As with system_choice, the result is
// an empty string when nothing is set.
const char* game_choice(const Settings* s, const char* game_id) {
    for (int i = 0; i < s->play_with_count; i++)
        if (strcmp(s->play_with[i].game, game_id) == 0) return s->play_with[i].emulator;
    return "";
}

// Follows the same rules as set_system_choice, with ids of up to 95 bytes and the MAX_GAME_CHOICES
// limit. Changing an existing choice works even when the list is full, as it takes no new place.
bool set_game_choice(Settings* s, const char* game_id, const char* emulator) {
    for (int i = 0; i < s->play_with_count; i++) {
        if (strcmp(s->play_with[i].game, game_id) != 0) continue;
        if (emulator[0]) {
            if (strlen(emulator) >= 48) return false;
            COPY_FIELD(s->play_with[i].emulator, emulator);
        } else {
            memmove(&s->play_with[i], &s->play_with[i + 1],
                    (size_t)(s->play_with_count - i - 1) * sizeof(GameChoice));
            s->play_with_count--;
        }
        return true;
    }
    if (!emulator[0]) return true;
    if (s->play_with_count >= MAX_GAME_CHOICES || strlen(game_id) > 95 || strlen(emulator) >= 48)
        return false;
    GameChoice* c = &s->play_with[s->play_with_count++];
    COPY_FIELD(c->game, game_id);
    COPY_FIELD(c->emulator, emulator);
    return true;
}
