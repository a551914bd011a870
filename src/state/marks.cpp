// marks.txt and playtime.txt: the user's marks on games and the play time Sofabay counted.
// The shelves decide what the marks mean on screen; the art cache learns the names elsewhere.
#include "state/marks.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "library/game.h"
#include "platform/platform.h"
#include "state/saved_text.h"

enum { MARKS_LINE = 399, PLAYTIME_LINE = 199 };  // the longest line kept, in bytes

// ---- shared -------------------------------------------------------------------------------------

// Tabs and line breaks would split a line of the file: they are kept as spaces.
static void copy_clean(char* out, size_t width, const char* src) {
    copy_text(out, width, src);
    for (char* p = out; *p; p++)
        if (*p == '\t' || *p == '\n' || *p == '\r') *p = ' ';
}

static bool id_fits_a_line(const char* id) { return !strpbrk(id, "\t\n"); }

static bool write_whole(const char* path, const char* data, size_t size, const char* what) {
    uint32_t error = 0;
    if (write_file_whole(path, data, size, &error)) return true;
    log_line("%s not written to %s (error %u); the old file stays", what, path, (unsigned)error);
    return false;
}

static uint32_t key_hash(const char* store, const char* id) {
    uint32_t h = 0x811C9DC5u;
    for (const char* p = store; *p; p++) h = (h ^ (unsigned char)*p) * 16777619u;
    for (const char* p = id; *p; p++) h = (h ^ (unsigned char)*p) * 16777619u;
    return h;
}

// ---- marks --------------------------------------------------------------------------------------

static void index_mark(Marks* marks, int index) {
    const Mark* m = &marks->marks[index];
    uint32_t slot = key_hash(m->store, m->id) & (MARK_SLOTS - 1);
    while (marks->slots[slot]) slot = (slot + 1) & (MARK_SLOTS - 1);
    marks->slots[slot] = (int16_t)(index + 1);
}

static void reindex_marks(Marks* marks) {
    memset(marks->slots, 0, sizeof marks->slots);
    for (int i = 0; i < marks->count; i++) index_mark(marks, i);
}

static void read_mark_line(char* line, void* context) {
    Marks* marks = (Marks*)context;
    if (marks->count >= MAX_MARKS) return;
    if (!strchr("fhnc", line[0]) || !line[0] || line[1] != '\t') return;
    char* store = line + 2;
    char* tab = strchr(store, '\t');
    if (!tab) return;
    *tab = 0;
    char* rest = tab + 1;
    rest[strcspn(rest, "\r\n")] = 0;
    char* id = rest;
    char* text = strchr(id, '\t');
    char* text2 = nullptr;
    if (text) {
        *text++ = 0;
        text2 = strchr(text, '\t');
        if (text2) *text2++ = 0;
    }
    if (!store[0] || !id[0] || strlen(store) >= 12 || strlen(id) >= 96) return;
    // A repeated line would make one press seem to do nothing: the first wins, the rest go at the next save.
    if (find_mark(marks, line[0], store, id) >= 0) {
        log_line("marks.txt: a second '%c' mark for %s %s is passed over", line[0], store, id);
        return;
    }
    Mark* m = &marks->marks[marks->count++];
    memset(m, 0, sizeof *m);
    m->kind = line[0];
    COPY_FIELD(m->store, store);
    COPY_FIELD(m->id, id);
    COPY_FIELD(m->text, text ? text : "");
    COPY_FIELD(m->text2, text2 ? text2 : "");
    index_mark(marks, marks->count - 1);
}

void load_marks(Marks* marks, const char* data_dir) {
    marks->count = 0;
    memset(marks->slots, 0, sizeof marks->slots);
    COPY_FIELD(marks->data_dir, data_dir);
    snprintf(marks->path, sizeof marks->path, "%s/marks.txt", data_dir);
    marks->left_alone = read_saved_lines(marks->path, MARKS_LINE, read_mark_line, marks, "marks.txt") ==
                        SAVED_FILE_UNREADABLE;
    marks->save_refused = false;
}

bool save_marks(Marks* marks) {
    if (marks->left_alone) {
        log_save_refused("marks", marks->path);
        marks->save_refused = true;
        return false;
    }
    // A full line holds five separators besides its texts: one byte more than a Mark.
    size_t room = (size_t)marks->count * (sizeof(Mark) + 8) + 1;
    char* text = (char*)malloc(room);
    if (!text) {
        log_line("marks not written to %s: out of memory; the old file stays", marks->path);
        return false;
    }
    size_t size = 0;
    for (int i = 0; i < marks->count; i++) {
        const Mark* m = &marks->marks[i];
        int n = snprintf(text + size, room - size, "%c\t%s\t%s\t%s%s%s\n", m->kind, m->store, m->id,
                         m->text, m->text2[0] ? "\t" : "", m->text2);
        if (n > 0) size += (size_t)n;
    }
    bool ok = write_whole(marks->path, text, size, "marks");
    free(text);
    return ok;
}

int find_mark(const Marks* marks, char kind, const char* store, const char* id) {
    // Marks of one game sit in one probe run, the earliest made first.
    uint32_t slot = key_hash(store, id) & (MARK_SLOTS - 1);
    for (; marks->slots[slot]; slot = (slot + 1) & (MARK_SLOTS - 1)) {
        const Mark* m = &marks->marks[marks->slots[slot] - 1];
        if (m->kind == kind && strcmp(m->store, store) == 0 && strcmp(m->id, id) == 0)
            return marks->slots[slot] - 1;
    }
    return -1;
}

static void remove_mark_at(Marks* marks, int index) {
    memmove(&marks->marks[index], &marks->marks[index + 1],
            (size_t)(marks->count - index - 1) * sizeof(Mark));
    marks->count--;
    reindex_marks(marks);
}

static Mark* append_mark(Marks* marks, char kind, const Game* game) {
    if (marks->count >= MAX_MARKS || !id_fits_a_line(game->id)) return nullptr;
    Mark* m = &marks->marks[marks->count++];
    memset(m, 0, sizeof *m);
    m->kind = kind;
    COPY_FIELD(m->store, game->store);
    COPY_FIELD(m->id, game->id);
    index_mark(marks, marks->count - 1);
    return m;
}

bool toggle_mark(Marks* marks, char kind, const Game* game, bool on) {
    int index = find_mark(marks, kind, game->store, game->id);
    if (!on) {
        if (index >= 0) {
            remove_mark_at(marks, index);
            save_marks(marks);
        }
        return true;
    }
    if (index >= 0) return true;
    Mark* m = append_mark(marks, kind, game);
    if (!m) return false;
    copy_clean(m->text, sizeof m->text, game->name);
    save_marks(marks);
    return true;
}

bool set_mark(Marks* marks, char kind, const Game* game, const char* text, const char* text2) {
    int index = find_mark(marks, kind, game->store, game->id);
    if (!text || !text[0]) {
        if (index >= 0) {
            remove_mark_at(marks, index);
            save_marks(marks);
        }
        return true;
    }
    Mark* m = index >= 0 ? &marks->marks[index] : append_mark(marks, kind, game);
    if (!m) return false;
    copy_clean(m->text, sizeof m->text, text);
    copy_clean(m->text2, sizeof m->text2, text2 ? text2 : "");
    save_marks(marks);
    return true;
}

void apply_marks(const Marks* marks, Game* game) {
    int n = find_mark(marks, 'n', game->store, game->id);
    if (n >= 0 && marks->marks[n].text[0]) COPY_FIELD(game->name, marks->marks[n].text);
    int c = find_mark(marks, 'c', game->store, game->id);
    if (c < 0 || !marks->marks[c].text[0]) return;
    const char* file = marks->marks[c].text;
    char path[sizeof game->cover_path + 8];
    int len = snprintf(path, sizeof path, "%s/custom/%s", marks->data_dir, file);
    if (len > 0 && len < (int)sizeof game->cover_path) COPY_FIELD(game->cover_path, path);
    if (game->game_file[0] || !game->backdrop_path[0]) {
        const char* dot = strrchr(file, '.');
        int stem = dot ? (int)(dot - file) : (int)strlen(file);
        len = snprintf(path, sizeof path, "%s/custom/%.*s-wide.jpg", marks->data_dir, stem, file);
        if (len > 0 && len < (int)sizeof game->backdrop_path) COPY_FIELD(game->backdrop_path, path);
    }
}

// ---- play time ----------------------------------------------------------------------------------

static void index_play_time(PlayTimes* times, int index) {
    uint32_t slot = key_hash("", times->entries[index].id) & (PLAY_TIME_SLOTS - 1);
    while (times->slots[slot]) slot = (slot + 1) & (PLAY_TIME_SLOTS - 1);
    times->slots[slot] = (int16_t)(index + 1);
}

static void read_play_line(char* line, void* context) {
    PlayTimes* times = (PlayTimes*)context;
    if (times->count >= MAX_PLAY_TIMES) return;
    // The id runs to the first white space; both numbers must follow (strtoll saturates, so a
    // number too large is refused below rather than wrapped).
    char* p0 = line + strspn(line, " \t\r\n\v\f");
    size_t id_length = strcspn(p0, " \t\r\n\v\f");
    if (id_length == 0 || id_length > 95) return;
    char id[96];
    memcpy(id, p0, id_length);
    id[id_length] = 0;
    char* end = nullptr;
    const char* rest = p0 + id_length;
    long long minutes = strtoll(rest, &end, 10);
    if (end == rest) return;
    rest = end;
    long long last = strtoll(rest, &end, 10);
    if (end == rest) return;
    if (minutes < 0 || minutes > INT32_MAX) return;
    if (find_play_time(times, id, false) >= 0) return;  // the first entry of an id wins
    PlayTime* p = &times->entries[times->count++];
    memset(p, 0, sizeof *p);
    COPY_FIELD(p->id, id);
    p->minutes = (int32_t)minutes;
    p->last_played = last;
    index_play_time(times, times->count - 1);
}

void load_play_times(PlayTimes* times, const char* data_dir) {
    times->count = 0;
    memset(times->slots, 0, sizeof times->slots);
    snprintf(times->path, sizeof times->path, "%s/playtime.txt", data_dir);
    times->left_alone = read_saved_lines(times->path, PLAYTIME_LINE, read_play_line, times, "playtime.txt") ==
                        SAVED_FILE_UNREADABLE;
    times->save_refused = false;
}

bool save_play_times(PlayTimes* times) {
    if (times->left_alone) {
        log_save_refused("play time", times->path);
        times->save_refused = true;
        return false;
    }
    size_t room = (size_t)times->count * 130 + 1;
    char* text = (char*)malloc(room);
    if (!text) {
        log_line("play time not written to %s: out of memory; the old file stays", times->path);
        return false;
    }
    size_t size = 0;
    for (int i = 0; i < times->count; i++) {
        const PlayTime* p = &times->entries[i];
        int n = snprintf(text + size, room - size, "%s %d %lld\n", p->id, (int)p->minutes,
                         (long long)p->last_played);
        if (n > 0) size += (size_t)n;
    }
    bool ok = write_whole(times->path, text, size, "play time");
    free(text);
    return ok;
}

int find_play_time(PlayTimes* times, const char* id, bool create) {
    uint32_t slot = key_hash("", id) & (PLAY_TIME_SLOTS - 1);
    for (; times->slots[slot]; slot = (slot + 1) & (PLAY_TIME_SLOTS - 1))
        if (strcmp(times->entries[times->slots[slot] - 1].id, id) == 0) return times->slots[slot] - 1;
    // An id with white space could not be read back from the file.
    if (!create || times->count >= MAX_PLAY_TIMES || !id[0] || strpbrk(id, " \t\r\n") ||
        strlen(id) > 95)
        return -1;
    PlayTime* p = &times->entries[times->count];
    memset(p, 0, sizeof *p);
    COPY_FIELD(p->id, id);
    index_play_time(times, times->count);
    return times->count++;
}
