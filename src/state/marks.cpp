// marks.txt and playtime.txt: the user's marks on games and the play time Sofabay counted.
// The shelves decide what the marks mean on screen; the art cache learns the names elsewhere.
#include "state/marks.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "library/game.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "state/saved_text.h"

// Keeps two tables in memory, marks keyed by store and id and play times keyed by id, and turns
// each into a text file and back. Loading hands the lines to a reader that checks them, appends an
// entry and enters its position in a hash index. Look-ups go through that index, so it must be
// updated whenever an entry is added or moved. Saving composes the whole text in one heap buffer
// and writes it in one go. The load functions must run first: they set the path and the left_alone
// flag that the saves obey.
enum { MARKS_LINE = 399, PLAYTIME_LINE = 199 };  // the longest line kept, in bytes

// ---- shared -------------------------------------------------------------------------------------

// Tabs and line breaks would split a line of the file: they are kept as spaces.
static void copy_clean(char* out, size_t width, const char* src) {
    copy_text(out, width, src);
    // The cleaning runs on the bounded copy, so the caller's text is left untouched and the loop
    // stops at the copy's own end.
    for (char* p = out; *p; p++)
        if (*p == '\t' || *p == '\n' || *p == '\r') *p = ' ';
}

// An id is a key, so it is refused rather than cleaned: with a tab turned into a space it would no
// longer equal the game's id in find_mark.
static bool id_fits_a_line(const char* id) { return !strpbrk(id, "\t\n"); }

static Result write_whole(const char* path, const char* data, size_t size, const char* what) {
    Result r = write_file_whole(path, data, size);
    char why[80];
    if (!r) log_line("%s not written to %s (%s); the old file stays", what, path, result_text(r, why, sizeof why));
    return r;
}

// ---- marks --------------------------------------------------------------------------------------

static void index_mark(Marks* marks, int index) {
    const Mark* m = &marks->marks[index];
    // Linear probing: a taken slot sends the mark to the next one, wrapping at the end. The mask
    // needs MARK_SLOTS to be a power of two, and the loop ends because 1024 marks at most share
    // 2048 slots.
    uint32_t slot = key_hash(m->store, m->id) & (MARK_SLOTS - 1);
    while (marks->slots[slot]) slot = (slot + 1) & (MARK_SLOTS - 1);
    marks->slots[slot] = (int16_t)(index + 1);
}

// Rebuilds the index from nothing. Clearing a single slot would not do after a removal: it could
// break the probe run of another mark, and the marks behind the removed one have changed position.
static void reindex_marks(Marks* marks) {
    memset(marks->slots, 0, sizeof marks->slots);
    for (int i = 0; i < marks->count; i++) index_mark(marks, i);
}

static void read_mark_line(char* line, void* context) {
    Marks* marks = (Marks*)context;
    if (marks->count >= MAX_MARKS) return;
    // strchr also finds the terminating zero of "fhnc", so an empty line passes the first test and
    // needs the second one.
    if (!strchr("fhnc", line[0]) || !line[0] || line[1] != '\t') return;
    char* store = line + 2;
    char* tab = strchr(store, '\t');
    if (!tab) return;
    *tab = 0;
    // From here the line is cut in place. "n, tab, shop, tab, 42, tab, New, tab, Old" gives store
    // "shop", id "42", text "New" and text2 "Old". Both texts may be absent; a third tab after the
    // id stays inside text2.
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
    // Over-long keys are refused, not shortened, since a cut id could match a different game or
    // none.
    if (!store[0] || !id[0] || strlen(store) >= sizeof(Mark::store) || strlen(id) >= sizeof(Mark::id)) return;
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
    // Indexing comes after the copies because the hash is taken from the mark's own store and id.
    index_mark(marks, marks->count - 1);
}

void load_marks(Marks* marks, const char* data_dir) {
    marks->count = 0;
    memset(marks->slots, 0, sizeof marks->slots);
    COPY_FIELD(marks->data_dir, data_dir);
    // Both flags start afresh on each load. A missing file leaves left_alone false, so the first
    // save may create it.
    marks->left_alone = false;
    marks->save_refused = false;
    if (!path_join(marks->path, sizeof marks->path, data_dir, "marks.txt")) return;
    marks->left_alone = read_saved_lines(marks->path, MARKS_LINE, read_mark_line, marks, "marks.txt") ==
                        SAVED_FILE_UNREADABLE;
}

static Result write_marks(Marks* marks) {
    if (marks->left_alone) {
        log_save_refused("marks", marks->path);
        marks->save_refused = true;
        return result_sofa(SOFA_LEFT_ALONE);
    }
    // A full line holds five separators besides its texts: one byte more than a Mark.
    size_t room = (size_t)marks->count * (sizeof(Mark) + 8) + 1;
    // A Mark is 309 bytes, all char arrays and one char. Its longest line is 1 + 11 + 95 + 71 +
    // 127 text bytes plus 5 separators, 310 in all, against the 317 reserved here. The final + 1
    // also keeps the request above zero when there are no marks.
    char* text = (char*)malloc(room);
    if (!text) {
        log_line("marks not written to %s: out of memory; the old file stays", marks->path);
        return result_sofa(SOFA_OUT_OF_MEMORY);
    }
    Appender a = appender(text, room);
    for (int i = 0; i < marks->count; i++) {
        const Mark* m = &marks->marks[i];
        append_format(&a, "%c\t%s\t%s\t%s%s%s\n", m->kind, m->store, m->id, m->text, m->text2[0] ? "\t" : "",
                      m->text2);
    }
    // A cut text is given up before the file is touched, as writing it would replace complete
    // marks with a partial list.
    if (a.cut) {
        log_line("marks not written to %s: a line did not fit; the old file stays", marks->path);
        free(text);
        return result_sofa(SOFA_TOO_LONG);
    }
    Result r = write_whole(marks->path, text, a.used, "marks");
    free(text);
    return r;
}

bool save_marks(Marks* marks) { return (bool)write_marks(marks); }

// A marks.txt left alone because it could not be read keeps the run's changes in memory (the
// frame tells the user once); any other failed save undoes the change.
static Result kept_in_memory(Result r) {
    return r.kind == RESULT_SOFA && r.reason == SOFA_LEFT_ALONE ? result_ok() : r;
}

// Returns the mark's position, or -1. The kind is not part of the hash, so marks of different
// kinds for one game share a starting slot and are told apart by the comparison. The position
// holds only until a mark is removed or put back.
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

// Closes the gap so that the marks keep the order they were made in. With 5 marks and index 1, the
// 3 marks behind it move down. Pointers and positions past the index are stale afterwards.
static void remove_mark_at(Marks* marks, int index) {
    memmove(&marks->marks[index], &marks->marks[index + 1],
            (size_t)(marks->count - index - 1) * sizeof(Mark));
    marks->count--;
    reindex_marks(marks);
}

// Adds at the end without looking for a duplicate; callers ask find_mark first. The text fields
// are left empty for the caller to fill, which does not disturb the index because they are not
// hashed.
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

// Puts a removed mark back where it was, after its removal could not be saved.
static void restore_mark_at(Marks* marks, int index, const Mark* mark) {
    // Needs one free place at the end of the array, which the removal just before has left.
    memmove(&marks->marks[index + 1], &marks->marks[index], (size_t)(marks->count - index) * sizeof(Mark));
    marks->marks[index] = *mark;
    marks->count++;
    reindex_marks(marks);
}

// Asking for the state a game already has returns true without writing the file. Otherwise the
// change is made in memory first, because write_marks composes the file from the array, and is
// taken back if the write fails.
bool toggle_mark(Marks* marks, char kind, const Game* game, bool on, Result* saved) {
    if (saved) *saved = result_ok();
    int index = find_mark(marks, kind, game->store, game->id);
    Result r = result_ok();
    if (!on) {
        if (index < 0) return true;
        // The mark is copied out because remove_mark_at moves its neighbours over it, and a failed
        // save needs the whole mark back.
        Mark removed = marks->marks[index];
        remove_mark_at(marks, index);
        r = kept_in_memory(write_marks(marks));
        if (!r) restore_mark_at(marks, index, &removed);
    } else {
        if (index >= 0) return true;
        Mark* m = append_mark(marks, kind, game);
        if (!m) return false;
        copy_clean(m->text, sizeof m->text, game->name);
        r = kept_in_memory(write_marks(marks));
        // append_mark put the new mark last, so the last position is the one to undo.
        if (!r) remove_mark_at(marks, marks->count - 1);
    }
    // What is shown stays what marks.txt holds, but for a file left alone this run.
    if (saved) *saved = r;
    return (bool)r;
}

// Unlike toggle_mark, this does not pass on the outcome of the save: true means the change stands
// in memory. It is false only when a new mark can't be added.
bool set_mark(Marks* marks, char kind, const Game* game, const char* text, const char* text2) {
    int index = find_mark(marks, kind, game->store, game->id);
    if (!text || !text[0]) {
        if (index >= 0) {
            remove_mark_at(marks, index);
            save_marks(marks);
        }
        return true;
    }
    // An existing mark is edited where it stands. Its store and id do not change, so the index
    // stays valid.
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
    // A game with no game_file that already has a backdrop keeps it; in the other cases the path
    // is derived from the cover's name.
    if (game->game_file[0] || !game->backdrop_path[0]) {
        const char* dot = strrchr(file, '.');
        // Only the last dot starts the extension: "a.b.png" has a stem of 3 bytes and gives
        // "a.b-wide.jpg". A name without a dot is used whole.
        int stem = dot ? (int)(dot - file) : (int)strlen(file);
        len = snprintf(path, sizeof path, "%s/custom/%.*s-wide.jpg", marks->data_dir, stem, file);
        if (len > 0 && len < (int)sizeof game->backdrop_path) COPY_FIELD(game->backdrop_path, path);
    }
}

// ---- play time ----------------------------------------------------------------------------------

static void index_play_time(PlayTimes* times, int index) {
    // The hash arguments must match those in find_play_time, or entries would be stored where the
    // look-up does not search.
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
    if (id_length == 0 || id_length >= sizeof(PlayTime::id)) return;
    char id[sizeof(PlayTime::id)];
    memcpy(id, p0, id_length);
    id[id_length] = 0;
    char* end = nullptr;
    const char* rest = p0 + id_length;
    // "abc 90 5000" gives 90 minutes and a last_played of 5000. An end pointer that has not moved
    // means there was no number, and the line is dropped.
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
    times->left_alone = false;
    times->save_refused = false;
    if (!path_join(times->path, sizeof times->path, data_dir, "playtime.txt")) return;
    times->left_alone = read_saved_lines(times->path, PLAYTIME_LINE, read_play_line, times, "playtime.txt") ==
                        SAVED_FILE_UNREADABLE;
}

bool save_play_times(PlayTimes* times) {
    if (times->left_alone) {
        log_save_refused("play time", times->path);
        times->save_refused = true;
        return false;
    }
    // The longest line is 95 id bytes, 11 for the minutes, 20 for the 64-bit number, two spaces
    // and a line feed: 129, within the 130 reserved.
    size_t room = (size_t)times->count * 130 + 1;
    char* text = (char*)malloc(room);
    if (!text) {
        log_line("play time not written to %s: out of memory; the old file stays", times->path);
        return false;
    }
    Appender a = appender(text, room);
    for (int i = 0; i < times->count; i++) {
        const PlayTime* p = &times->entries[i];
        append_format(&a, "%s %d %lld\n", p->id, (int)p->minutes, (long long)p->last_played);
    }
    // The test of a.cut comes first, so a cut text never reaches the file. write_whole logs its
    // own failure.
    bool ok = !a.cut && (bool)write_whole(times->path, text, a.used, "play time");
    if (a.cut) log_line("play time not written to %s: a line did not fit; the old file stays", times->path);
    free(text);
    return ok;
}

// Returns the entry's position or -1. With create set, an unknown id gets a zeroed entry in
// memory; saving it is left to the caller.
int find_play_time(PlayTimes* times, const char* id, bool create) {
    uint32_t slot = key_hash("", id) & (PLAY_TIME_SLOTS - 1);
    for (; times->slots[slot]; slot = (slot + 1) & (PLAY_TIME_SLOTS - 1))
        if (strcmp(times->entries[times->slots[slot] - 1].id, id) == 0) return times->slots[slot] - 1;
    // An id with white space could not be read back from the file.
    if (!create || times->count >= MAX_PLAY_TIMES || !id[0] || strpbrk(id, " \t\r\n") ||
        strlen(id) >= sizeof(PlayTime::id))
        return -1;
    PlayTime* p = &times->entries[times->count];
    memset(p, 0, sizeof *p);
    COPY_FIELD(p->id, id);
    // The entry is indexed at the old count, and only then does the count grow, so the returned
    // position is the new entry's.
    index_play_time(times, times->count);
    return times->count++;
}
