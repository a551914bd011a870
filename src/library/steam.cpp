// Steam's installed games, read from libraryfolders.vdf, the appmanifest_*.acf files, the
// picture cache and the newest account's localconfig.vdf. Nothing here sorts or shows games.
// The manifests are read on the calling thread; a second thread reads the account's play time
// and makes each kept game's record with its install date and pictures meanwhile, and the
// reading thread takes a share of the records left once its reads are done.
#include "library/steam.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/platform.h"

static const char* const TOOL_PREFIXES[] = {
    "Steamworks Common", "Steam Linux Runtime", "Proton", "SteamVR", "Steam Audio",
};

// ---- the key-value reader -----------------------------------------------------------------------

// Reads a quoted value starting at the opening quote, never past `end`; returns the position
// after its closing quote.
static const char* read_quoted(const char* p, const char* end, char* out, size_t width) {
    size_t n = 0;
    p++;  // the opening quote
    while (p < end && *p != '"') {
        char c = *p;
        if (c == '\\' && p + 1 < end) {
            c = p[1];
            p++;
        }
        if (n + 1 < width) out[n++] = c;
        p++;
    }
    if (width) out[n] = 0;
    return p < end ? p + 1 : p;
}

static const char* skip_blanks(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    return p;
}

static char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

static bool same_key(const char* a, const char* b) {
    while (*a && ascii_lower(*a) == ascii_lower(*b)) a++, b++;
    return ascii_lower(*a) == ascii_lower(*b);
}

// Whether "key" (quotes included) starts at p, ignoring letter case as Steam's own reader does.
static bool quoted_key_at(const char* p, const char* end, const char* key, size_t key_length) {
    if (end - p < (ptrdiff_t)key_length + 2 || p[0] != '"' || p[key_length + 1] != '"') return false;
    for (size_t i = 0; i < key_length; i++)
        if (ascii_lower(p[1 + i]) != ascii_lower(key[i])) return false;
    return true;
}

// The first occurrence of the quoted key in [p, end) that a quoted value follows on its line;
// null when none. *value is where that value's opening quote is.
static const char* find_key_with_value(const char* p, const char* end, const char* key, size_t key_length,
                                       const char** value) {
    for (; (p = (const char*)memchr(p, '"', (size_t)(end - p))) != nullptr; p++) {
        if (!quoted_key_at(p, end, key, key_length)) continue;
        const char* v = skip_blanks(p + key_length + 2, end);
        if (v < end && *v == '"') {
            *value = v;
            return p;
        }
    }
    return nullptr;
}

static bool value_in(const char* begin, const char* end, const char* key, char* out, size_t width) {
    size_t key_length = strlen(key);
    if (key_length > 77) return false;
    const char* value = nullptr;
    if (!find_key_with_value(begin, end, key, key_length, &value)) return false;
    read_quoted(value, end, out, width);
    return true;
}

bool vdf_value(const char* text, const char* key, char* out, size_t width) {
    return value_in(text, text + strlen(text), key, out, width);
}

// ---- the Steam folder ----------------------------------------------------------------------------

static void forward_slashes(char* s) {
    for (; *s; s++)
        if (*s == '\\') *s = '/';
}

bool steam_path(char* out, size_t width) {
    char value[300];
    int n = env_get("SOFA_STEAM", value, sizeof value);
    if (n > 0 && n < 260) {
        copy_text(out, width, value);
    } else if (reg_get_string(REG_ROOT_HKCU, "Software\\Valve\\Steam", "SteamPath", value, 261) && value[0]) {
        copy_text(out, width, value);
    } else {
        copy_text(out, width, "C:/Program Files (x86)/Steam");
    }
    forward_slashes(out);
    char apps[400];
    snprintf(apps, sizeof apps, "%s/steamapps", out);
    return path_exists(apps);
}

// ---- manifests and pictures ---------------------------------------------------------------------

// File-private records (the tests have a SteamScan of their own).
namespace {

// What the reader keeps of a kept manifest: the finisher makes the 4 KB record from it, so that
// the reading thread writes a few compact bytes per game and no whole record.
struct FoundGame {
    const char* id;          // in the scan's text store, as are the three below
    const char* name;
    const char* installdir;  // the manifest's "installdir"
    const char* manifest;    // its file name
    int64_t size_bytes;
    int64_t last_played;
    int64_t last_updated;
    uint32_t id_hash;
    int library;             // the library it was found in
};

// Texts kept for the whole scan, in blocks that never move, so the finisher may read what the
// reader stored before handing it over.
struct TextStore {
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t used;  // in the last block
};

// Names hashed for lookup by name (open addressing, at most half full), each with a number.
struct NameSet {
    std::vector<char> names;  // each name zero-terminated
    std::vector<std::pair<uint32_t, int64_t>> entries;  // (offset in names, number)
    std::vector<int> slots;  // an entry's index plus one; 0 is empty
};

// The ids already taken, hashed: the duplicate check looks up instead of comparing with every game.
struct IdIndex {
    std::vector<int> slots;  // a game's index plus one; 0 is empty
};

// The folders of the picture cache, listed once per scan: under Wine every look for a missing
// folder costs a scan of the whole cache folder, and most apps have none.
struct PictureFolders {
    FolderHandle cache;  // the picture cache, held open while the games are finished
    bool listed;  // false: the cache folder couldn't be listed; each app's folder is tried
    NameSet names;
};

// The creation times of one library's install folders. Where a listing has them (Windows), from
// one listing of its "common" folder, so no app asks the file system about its folder; else
// (POSIX, where a listing would ask entry by entry) asked by name in the folder held open.
struct InstallFolders {
    std::once_flag ready;  // both finishing threads may reach a library first
    FolderHandle common;   // held open when asked by name
    NameSet created;       // listed
};

// Play time and last-played time of the apps of an account's localconfig.vdf, by app id.
struct PlayTime {
    int32_t minutes;
    bool has_last;
    int64_t last_played;
};
struct PlayTimes {
    NameSet ids;  // the number is the index in times
    std::vector<PlayTime> times;
};

// The manifests are read on the scan's thread; each kept game is handed over (in batches) to
// the finishing thread, which makes its record with its install date and pictures. A record is
// made by whichever thread claims its game (next_to_finish): the finisher as games come, the
// reader too once every manifest is read. The reader keeps the found games and their texts.
struct SteamScan {
    Game* list;
    int count;
    int max;
    const char* steam;
    const SteamLibraries* libraries;
    int library;              // the library being listed
    const char* apps_folder;  // its steamapps folder
    FolderHandle apps;        // the same, held open while its manifests are read
    IdIndex ids;
    std::unique_ptr<FoundGame[]> found;  // per game
    TextStore texts;

    // Made before the first record by whichever thread comes first (the finisher, unless it
    // starts late); read-only after.
    std::once_flag prepared;
    PictureFolders pictures;
    PlayTimes play_times;  // from the newest account, read meanwhile
    std::unique_ptr<InstallFolders[]> installs;  // per library, each made by its first game
    bool list_installs = false;                   // by one listing per library, else by name

    std::atomic<int> next_to_finish{0};

    std::mutex lock;
    std::condition_variable wake;
    int handed_over = 0;  // under lock: games [0, handed_over) are the finisher's
    bool all_read = false;  // under lock: no more games will come
    bool waiting = false;   // under lock: the finisher sleeps until woken
};

}  // namespace

// Joins up to three pieces into out, cut to fit as snprintf cuts; returns the whole length. The
// scan forms several paths per app, and a formatted print costs more than the copy.
static size_t joined(char* out, size_t width, const char* a, const char* b, const char* c = "") {
    size_t n = 0;
    for (const char* piece : {a, b, c}) {
        size_t length = strlen(piece);
        if (n + 1 < width) memcpy(out + n, piece, std::min(length, width - 1 - n));
        n += length;
    }
    if (width) out[std::min(n, width - 1)] = 0;
    return n;
}

static uint32_t name_hash(const char* name, size_t length) {
    uint32_t h = 0x811C9DC5u;
    for (size_t i = 0; i < length; i++) h = (h ^ (uint8_t)name[i]) * 16777619u;
    return h;
}

static uint32_t id_hash(const char* id) { return name_hash(id, strlen(id)); }

// Open addressing over `count` things: a power of two of slots, at least twice as many.
static size_t slot_count(size_t count) {
    size_t size = 64;
    while (size < count * 2) size *= 2;
    return size;
}

enum { TEXT_BLOCK = 64 * 1024 };

// A copy of text that lasts the scan.
static const char* text_store_add(TextStore* store, const char* text) {
    size_t n = strlen(text) + 1;
    if (store->blocks.empty() || store->used + n > TEXT_BLOCK) {
        store->blocks.emplace_back(new char[std::max<size_t>(n, TEXT_BLOCK)]);
        store->used = 0;
    }
    char* out = store->blocks.back().get() + store->used;
    memcpy(out, text, n);
    store->used += n;
    return out;
}

static void name_set_add(NameSet* set, const char* name, int64_t number) {
    set->entries.push_back({(uint32_t)set->names.size(), number});
    set->names.insert(set->names.end(), name, name + strlen(name) + 1);
}

// Makes the hash once every name is added.
static void name_set_index(NameSet* set) {
    set->slots.assign(slot_count(set->entries.size()), 0);
    size_t mask = set->slots.size() - 1;
    for (size_t e = 0; e < set->entries.size(); e++) {
        size_t i = id_hash(set->names.data() + set->entries[e].first) & mask;
        while (set->slots[i]) i = (i + 1) & mask;
        set->slots[i] = (int)e + 1;
    }
}

// The number of the first entry of that exact name (hash: its id_hash); false when there is none.
static bool name_set_find(const NameSet* set, const char* name, uint32_t hash, int64_t* number) {
    if (set->slots.empty()) return false;
    size_t mask = set->slots.size() - 1;
    for (size_t i = hash & mask; set->slots[i]; i = (i + 1) & mask) {
        const std::pair<uint32_t, int64_t>& e = set->entries[(size_t)set->slots[i] - 1];
        if (strcmp(set->names.data() + e.first, name) == 0) {
            *number = e.second;
            return true;
        }
    }
    return false;
}

static void id_index_make(IdIndex* index, int max) { index->slots.assign(slot_count((size_t)max), 0); }

// True when the id was already there; else it is added as game `game`.
static bool id_index_add(IdIndex* index, const FoundGame* found, const char* id, uint32_t hash, int game) {
    size_t mask = index->slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        int slot = index->slots[i];
        if (slot == 0) {
            index->slots[i] = game + 1;
            return false;
        }
        const FoundGame& other = found[slot - 1];
        if (other.id_hash == hash && strcmp(other.id, id) == 0) return true;
    }
}

static void visit_picture_folder(const char* name, bool is_folder, void* context) {
    if (is_folder) name_set_add(&((PictureFolders*)context)->names, name, 0);
}

static void picture_folders_list(PictureFolders* folders, const char* steam) {
    char cache[400];
    snprintf(cache, sizeof cache, "%s/appcache/librarycache", steam);
    folders->cache = folder_open(cache);
    folders->listed = list_folder(cache, visit_picture_folder, folders) >= 0;
    name_set_index(&folders->names);
}

static bool picture_folder_may_exist(const PictureFolders* folders, const char* id, uint32_t hash) {
    int64_t unused;
    return !folders->listed || name_set_find(&folders->names, id, hash, &unused);
}

static void visit_install_folder(const FolderEntry* entry, void* context) {
    name_set_add(&((InstallFolders*)context)->created, entry->name, entry->created);
}

// The creation time of install_dir ("<apps_folder>/common/<installdir>"); 0 when unknown.
static int64_t install_folder_created(InstallFolders* f, bool list, const char* apps_folder, const char* installdir,
                                      const char* install_dir) {
    std::call_once(f->ready, [&] {
        char common[600];
        joined(common, sizeof common, apps_folder, "/common");
        if (list) {
            list_folder_entries(common, visit_install_folder, f);
            name_set_index(&f->created);
        } else {
            f->common = folder_open(common);
        }
    });
    int64_t created = 0;
    if (list) {
        if (name_set_find(&f->created, installdir, id_hash(installdir), &created) && created) return created;
    } else if (f->common.value && !strpbrk(installdir, "/\\")) {
        // Links followed, as a listing of the folder and a look at the whole path together give.
        return file_info_in(f->common, installdir).created;
    }
    // Not listed under that exact name: another letter case, a link, or no folder at all.
    return file_info(install_dir).created;
}

struct PictureVisit {
    Game* game;
    const char* folder;
    int depth;
};

static void visit_picture(const char* name, bool is_folder, void* context) {
    PictureVisit* v = (PictureVisit*)context;
    char path[600];
    joined(path, sizeof path, v->folder, "/", name);
    if (is_folder) {
        // Steam keeps some pictures one level down, in a folder named by a hash.
        if (v->depth == 0) {
            PictureVisit inner = {v->game, path, 1};
            list_folder(path, visit_picture, &inner);
        }
        return;
    }
    Game* g = v->game;
    if (strcmp(name, "library_600x900.jpg") == 0)
        COPY_FIELD(g->cover_path, path);
    else if (strcmp(name, "library_capsule.jpg") == 0 && !g->cover_path[0])
        COPY_FIELD(g->cover_path, path);
    else if (strcmp(name, "library_hero.jpg") == 0)
        COPY_FIELD(g->backdrop_path, path);
    else if (strcmp(name, "logo.png") == 0)
        COPY_FIELD(g->logo_path, path);
    else if (strcmp(name, "header.jpg") == 0)
        COPY_FIELD(g->header_path, path);
}

static bool all_digits(const char* s) {
    if (!*s) return false;
    for (; *s; s++)
        if (*s < '0' || *s > '9') return false;
    return true;
}

static bool is_tool(const char* id, const char* name) {
    if (strcmp(id, "228980") == 0) return true;
    for (const char* prefix : TOOL_PREFIXES)
        if (strncmp(name, prefix, strlen(prefix)) == 0) return true;
    return false;
}

// The keys a manifest gives, read in one pass over its text. Each is taken exactly as
// vdf_value would take it: the first place where the quoted key, in any letter case, is
// followed on its line by a quoted value.
enum ManifestKey { KEY_APPID, KEY_INSTALLDIR, KEY_NAME, KEY_STATE, KEY_SIZE, KEY_PLAYED, KEY_UPDATED, KEY_COUNT };
static const char* const MANIFEST_KEYS[KEY_COUNT] = {
    "appid", "installdir", "name", "StateFlags", "SizeOnDisk", "LastPlayed", "LastUpdated",
};

static bool same_key_n(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// values[k] is where key k's value opens (its quote), or null when the manifest lacks it.
static void manifest_values(const char* text, const char* end, const char* values[KEY_COUNT]) {
    size_t lengths[KEY_COUNT];
    for (int k = 0; k < KEY_COUNT; k++) {
        lengths[k] = strlen(MANIFEST_KEYS[k]);
        values[k] = nullptr;
    }
    int left = KEY_COUNT;
    const char* p = (const char*)memchr(text, '"', (size_t)(end - text));
    while (p && left > 0) {
        // Every quote may open a key, the closing one of a value too, as in vdf_value.
        const char* close = (const char*)memchr(p + 1, '"', (size_t)(end - p - 1));
        if (!close) break;
        size_t n = (size_t)(close - p - 1);
        for (int k = 0; k < KEY_COUNT; k++) {
            if (values[k] || lengths[k] != n || !same_key_n(p + 1, MANIFEST_KEYS[k], n)) continue;
            const char* v = skip_blanks(close + 1, end);
            if (v < end && *v == '"') {
                values[k] = v;
                left--;
            }
            break;  // no two keys are the same word
        }
        p = close;
    }
}

static int64_t manifest_int64(const char* value, const char* end) {
    if (!value) return 0;
    char number[64];
    read_quoted(value, end, number, sizeof number);
    return strtoll(number, nullptr, 10);
}

// A manifest's values, each cut to the width of the record's field.
struct ManifestText {
    char id[sizeof(Game::id)];
    char name[sizeof(Game::name)];
    char installdir[260];
    int64_t size_bytes;
    int64_t last_played;
    int64_t last_updated;
};

// Reads the manifest; true when it is a game to keep (an id, fully installed, not a tool).
static bool manifest_text(const char* text, ManifestText* m) {
    const char* end = text + strlen(text);
    const char* values[KEY_COUNT];
    manifest_values(text, end, values);
    char state[32] = "";
    m->id[0] = m->name[0] = m->installdir[0] = 0;
    if (values[KEY_APPID]) read_quoted(values[KEY_APPID], end, m->id, sizeof m->id);
    if (values[KEY_INSTALLDIR]) read_quoted(values[KEY_INSTALLDIR], end, m->installdir, sizeof m->installdir);
    if (values[KEY_NAME]) read_quoted(values[KEY_NAME], end, m->name, sizeof m->name);
    if (values[KEY_STATE]) read_quoted(values[KEY_STATE], end, state, sizeof state);
    m->size_bytes = manifest_int64(values[KEY_SIZE], end);
    m->last_played = manifest_int64(values[KEY_PLAYED], end);
    m->last_updated = manifest_int64(values[KEY_UPDATED], end);
    // Bit 4 of StateFlags: fully installed.
    return all_digits(m->id) && m->name[0] && (strtoll(state, nullptr, 10) & 4) != 0 && !is_tool(m->id, m->name);
}

// The record of a manifest's game: zeroed, then its values; the store and launch address when kept.
static void manifest_record(const char* id, const char* name, int64_t size_bytes, int64_t last_played,
                            int64_t last_updated, bool kept, Game* out) {
    Game& g = *out;
    memset(&g, 0, sizeof g);
    COPY_FIELD(g.id, id);
    COPY_FIELD(g.name, name);
    g.size_bytes = size_bytes;
    g.last_played = last_played;
    g.last_updated = last_updated;
    if (!kept) return;
    COPY_FIELD(g.store, "Steam");
    joined(g.launch_url, sizeof g.launch_url, "steam://rungameid/", g.id);
}

bool steam_manifest_game(const char* text, Game* out, char* installdir, size_t installdir_width) {
    ManifestText m;
    bool kept = manifest_text(text, &m);
    copy_text(installdir, installdir_width, m.installdir);
    manifest_record(m.id, m.name, m.size_bytes, m.last_played, m.last_updated, kept, out);
    return kept;
}

static FileText newest_play_time(const char* steam);
static void play_times_read(const char* text, size_t size, PlayTimes* out);
static void play_time_apply(const PlayTimes* times, uint32_t hash, Game* g);

// ---- finishing the games ---------------------------------------------------------------------------

// The record of game i, with its install date and pictures (handed over, so this thread's to write).
static void finish_game(SteamScan* s, int i) {
    const FoundGame& f = s->found[i];
    Game& g = s->list[i];
    manifest_record(f.id, f.name, f.size_bytes, f.last_played, f.last_updated, true, &g);
    play_time_apply(&s->play_times, f.id_hash, &g);
    char apps[600];
    joined(apps, sizeof apps, s->libraries->paths[f.library], "/steamapps");
    if (f.installdir[0]) {
        char dir[700];
        size_t n = joined(dir, sizeof dir, apps, "/common/", f.installdir);
        if (n < 400) COPY_FIELD(g.install_dir, dir);
    }
    if (g.install_dir[0])
        g.added = install_folder_created(&s->installs[f.library], s->list_installs, apps, f.installdir, g.install_dir);
    if (g.added == 0) {
        char path[900];
        joined(path, sizeof path, apps, "/", f.manifest);
        g.added = file_info(path).created;
    }
    if (picture_folder_may_exist(&s->pictures, g.id, f.id_hash)) {
        char pictures[600];
        joined(pictures, sizeof pictures, s->steam, "/appcache/librarycache/", g.id);
        PictureVisit pv = {&g, pictures, 0};
        if (s->pictures.cache.value)
            list_folder_in(s->pictures.cache, g.id, visit_picture, &pv);
        else
            list_folder(pictures, visit_picture, &pv);
    }
}

// Claims and finishes games one at a time while any below `limit` is left unclaimed.
static void finish_claimed(SteamScan* s, int limit) {
    int i = s->next_to_finish.load(std::memory_order_relaxed);
    while (i < limit) {
        if (s->next_to_finish.compare_exchange_weak(i, i + 1, std::memory_order_relaxed)) {
            finish_game(s, i);
            i++;
        }
    }
}

static void prepare_finishing(SteamScan* s) {
    std::call_once(s->prepared, [s] {
        picture_folders_list(&s->pictures, s->steam);
        FileText text = newest_play_time(s->steam);
        if (text.data) play_times_read(text.data, text.size, &s->play_times);
        free_file_text(&text);
    });
}

// Finishes games as they are handed over, until all are read and claimed.
static void finish_games(void* context) {
    SteamScan* s = (SteamScan*)context;
    prepare_finishing(s);
    for (;;) {
        int ready;
        bool last;
        {
            std::unique_lock<std::mutex> hold(s->lock);
            s->waiting = true;
            s->wake.wait(hold, [&] {
                return s->handed_over > s->next_to_finish.load(std::memory_order_relaxed) || s->all_read;
            });
            s->waiting = false;
            ready = s->handed_over;
            last = s->all_read;
        }
        finish_claimed(s, ready);
        if (last) return;
    }
}

// Hands the games read so far to the finisher; it is woken only when it sleeps, since a wake
// is a call into the OS (a server round trip under Wine).
static void hand_over(SteamScan* s, bool all_read) {
    bool wake;
    {
        std::lock_guard<std::mutex> hold(s->lock);
        s->handed_over = s->count;
        if (all_read) s->all_read = true;
        wake = s->waiting;
    }
    if (wake) s->wake.notify_one();
}

// ---- reading the manifests -----------------------------------------------------------------------

// Each hand-over may wake the finisher, a call into the OS; the reader takes its share of the
// last batch itself, so a larger batch leaves nothing waiting at the end.
enum { HAND_OVER_BATCH = 64 };

static void visit_manifest(const char* name, bool is_folder, void* context) {
    SteamScan* s = (SteamScan*)context;
    if (is_folder || strncmp(name, "appmanifest_", 12) != 0 || !strstr(name, ".acf")) return;
    if (s->count >= s->max) return;

    FileText text = read_whole_file_in(s->apps, name);
    if (!text.data) return;
    ManifestText m;
    bool kept = manifest_text(text.data, &m);
    free_file_text(&text);
    if (!kept) return;
    FoundGame& f = s->found[s->count];
    f.id_hash = id_hash(m.id);
    // Every found game is this scan's own Steam game, so the index holds them all.
    if (id_index_add(&s->ids, s->found.get(), m.id, f.id_hash, s->count)) return;
    f.id = text_store_add(&s->texts, m.id);
    f.name = text_store_add(&s->texts, m.name);
    f.installdir = text_store_add(&s->texts, m.installdir);
    f.manifest = text_store_add(&s->texts, name);
    f.size_bytes = m.size_bytes;
    f.last_played = m.last_played;
    f.last_updated = m.last_updated;
    f.library = s->library;
    s->count++;
    if (s->count % HAND_OVER_BATCH == 0) hand_over(s, false);
}

static bool list_steamapps(SteamScan* s, int library) {
    char apps[600];
    snprintf(apps, sizeof apps, "%s/steamapps", s->libraries->paths[library]);
    s->library = library;
    s->apps_folder = apps;
    s->apps = folder_open(apps);
    bool listed = list_folder(apps, visit_manifest, s) >= 0;
    folder_close(&s->apps);
    s->apps_folder = nullptr;
    return listed;
}

// ---- play time of the newest account -------------------------------------------------------------

struct AccountVisit {
    const char* userdata;
    char best[600];
    int64_t best_time;
};

static void visit_account(const char* name, bool is_folder, void* context) {
    AccountVisit* a = (AccountVisit*)context;
    if (!is_folder) return;
    char path[600];
    snprintf(path, sizeof path, "%s/%s/config/localconfig.vdf", a->userdata, name);
    FileInfo info = file_info(path);
    if (!info.exists || info.is_folder) return;
    if (!a->best[0] || info.modified > a->best_time) {
        copy_text(a->best, sizeof a->best, path);
        a->best_time = info.modified;
    }
}

// Where each key that a quoted value follows begins, in file order: one pass per key, so that
// finding the first one inside any block is a binary search, not a scan of the block.
static std::vector<size_t> key_places(const char* text, const char* end, const char* key) {
    std::vector<size_t> places;
    size_t key_length = strlen(key);
    const char* value = nullptr;
    for (const char* p = text; (p = find_key_with_value(p, end, key, key_length, &value)) != nullptr; p++)
        places.push_back((size_t)(p - text));
    return places;
}

// The first place of `places` inside [open, close) whose key ends inside it too.
static const char* first_in_block(const std::vector<size_t>& places, const char* text, size_t open,
                                  size_t close, size_t key_length) {
    auto it = std::lower_bound(places.begin(), places.end(), open);
    if (it == places.end() || *it + key_length + 2 > close) return nullptr;
    return text + *it;
}

static bool block_value(const std::vector<size_t>& places, const char* text, size_t open, size_t close,
                        const char* key, char* out, size_t width) {
    size_t key_length = strlen(key);
    const char* at = first_in_block(places, text, open, close, key_length);
    if (!at) return false;
    const char* value = skip_blanks(at + key_length + 2, text + close);
    if (value >= text + close || *value != '"') return false;
    read_quoted(value, text + close, out, width);
    return true;
}

// One pass over the quoted runs of digits: each id takes the first of its blocks that holds a
// "Playtime", in file order, whether or not it is a game (a lookup by id then applies it).
static void play_times_read(const char* text, size_t size, PlayTimes* out) {
    const char* end = text + size;
    // Every brace's partner, found in one pass; a block that never closes runs to the end.
    std::vector<size_t> opens, closes, stack;
    for (size_t i = 0; i < size; i++) {
        if (text[i] == '{') {
            stack.push_back(opens.size());
            opens.push_back(i);
            closes.push_back(size);
        } else if (text[i] == '}' && !stack.empty()) {
            closes[stack.back()] = i + 1;
            stack.pop_back();
        }
    }
    std::vector<size_t> playtimes = key_places(text, end, "Playtime");
    std::vector<size_t> last_played = key_places(text, end, "LastPlayed");

    char id[100];
    for (const char* p = (const char*)memchr(text, '"', size); p;
         p = p + 1 < end ? (const char*)memchr(p + 1, '"', (size_t)(end - p - 1)) : nullptr) {
        const char* d = p + 1;
        size_t n = 0;
        while (d + n < end && d[n] >= '0' && d[n] <= '9' && n + 1 < sizeof id) n++;
        if (n == 0 || d + n >= end || d[n] != '"') continue;
        const char* q = d + n + 1;
        while (q < end && (*q == '\t' || *q == '\n' || *q == '\r' || *q == ' ')) q++;
        if (q >= end || *q != '{') continue;  // a value, not a block's name
        size_t open = (size_t)(q - text);
        size_t brace = (size_t)(std::lower_bound(opens.begin(), opens.end(), open) - opens.begin());
        size_t close = closes[brace];
        char minutes[32];
        if (!block_value(playtimes, text, open, close, "Playtime", minutes, sizeof minutes)) continue;
        PlayTime t = {};
        long long m = strtoll(minutes, nullptr, 10);
        t.minutes = m < 0 ? 0 : m > INT32_MAX ? INT32_MAX : (int32_t)m;
        char last[64];
        if (block_value(last_played, text, open, close, "LastPlayed", last, sizeof last)) {
            t.has_last = true;
            t.last_played = strtoll(last, nullptr, 10);
        }
        memcpy(id, d, n);
        id[n] = 0;
        // A later block of an id already taken is shadowed by the first in the lookup.
        name_set_add(&out->ids, id, (int64_t)out->times.size());
        out->times.push_back(t);
    }
    name_set_index(&out->ids);
}

static void play_time_apply(const PlayTimes* times, uint32_t hash, Game* g) {
    int64_t at = 0;
    if (!name_set_find(&times->ids, g->id, hash, &at)) return;
    const PlayTime& t = times->times[(size_t)at];
    g->minutes_played = t.minutes;
    if (t.has_last && t.last_played > g->last_played) g->last_played = t.last_played;
}

void steam_apply_play_time(const char* text, size_t size, Game* games, int count) {
    if (count <= 0) return;
    PlayTimes times;
    play_times_read(text, size, &times);
    for (int g = 0; g < count; g++) play_time_apply(&times, id_hash(games[g].id), &games[g]);
}

// The newest account's localconfig.vdf; no data when there is none.
static FileText newest_play_time(const char* steam) {
    AccountVisit a = {};
    char userdata[400];
    snprintf(userdata, sizeof userdata, "%s/userdata", steam);
    a.userdata = userdata;
    list_folder(userdata, visit_account, &a);
    if (!a.best[0]) return FileText{nullptr, 0};
    return read_whole_file(a.best);
}

// ---- library folders -----------------------------------------------------------------------------

bool steam_add_library(SteamLibraries* libraries, const char* path) {
    char clean[STEAM_LIBRARY_PATH];
    copy_text(clean, sizeof clean, path);
    forward_slashes(clean);
    size_t n = strlen(clean);
    while (n > 1 && clean[n - 1] == '/') clean[--n] = 0;
    if (!clean[0] || libraries->count >= MAX_STEAM_LIBRARIES) return false;
    // The same folder written twice, with a trailing separator or in another letter case, is one.
    for (int i = 0; i < libraries->count; i++)
        if (same_path(libraries->paths[i], clean)) return false;
    COPY_FIELD(libraries->paths[libraries->count], clean);
    libraries->count++;
    return true;
}

void steam_library_folders(const char* text, size_t size, SteamLibraries* libraries) {
    // Every shape Steam has written: "path" keys inside numbered blocks (now), and, in the oldest
    // files, numbered keys of the top block holding the path themselves.
    const char* end = text + size;
    const char* p = text;
    int depth = 0;
    char key[80], value[400];
    while (p < end) {
        char c = *p;
        if (c == '{') {
            depth++;
            p++;
        } else if (c == '}') {
            if (depth > 0) depth--;
            p++;
        } else if (c == '"') {
            p = read_quoted(p, end, key, sizeof key);
            const char* v = skip_blanks(p, end);
            if (v >= end || *v != '"') continue;  // a block's name, or a key without a value
            p = read_quoted(v, end, value, sizeof value);
            bool numbered = depth == 1 && all_digits(key);
            if (numbered || same_key(key, "path")) steam_add_library(libraries, value);
        } else {
            p++;
        }
    }
}

// ---- the scan ------------------------------------------------------------------------------------

int scan_steam(Game* list, int max, char* summary, size_t summary_width) {
    char steam[300];
    if (!steam_path(steam, sizeof steam)) {
        copy_text(summary, summary_width, "Steam isn't installed");
        return 0;
    }
    uint64_t t0 = tick_ms();
    if (max < 0) max = 0;
    int folders = 0;

    char vdf_path[400];
    snprintf(vdf_path, sizeof vdf_path, "%s/steamapps/libraryfolders.vdf", steam);
    FileText vdf = read_whole_file(vdf_path);
    static SteamLibraries libraries;  // the scan thread is the only caller
    libraries.count = 0;
    steam_add_library(&libraries, steam);  // the Steam folder's own steamapps, listed or not
    if (vdf.data) steam_library_folders(vdf.data, vdf.size, &libraries);
    free_file_text(&vdf);

    SteamScan s;
    s.list = list;
    s.count = 0;
    s.max = max;
    s.steam = steam;
    s.libraries = &libraries;
    s.library = 0;
    s.apps_folder = nullptr;
    s.apps = FolderHandle{};
    id_index_make(&s.ids, max);
    s.found.reset(new FoundGame[(size_t)max + 1]);
    s.texts.used = 0;
    s.pictures = PictureFolders{};
    s.installs.reset(new InstallFolders[(size_t)libraries.count]());
    s.list_installs = listing_has_created_times();
    uint32_t error = 0;
    Thread finisher = thread_start(finish_games, &s, 256 * 1024, &error);
    for (int i = 0; i < libraries.count; i++)
        if (list_steamapps(&s, i)) folders++;
    hand_over(&s, true);
    if (finisher.handle) {
        // The records left are shared out, so a finisher that started late or was kept off the
        // processor holds nothing up.
        prepare_finishing(&s);
        finish_claimed(&s, s.count);
        thread_join(&finisher);
    } else {
        finish_games(&s);  // no second thread: the same work, after the reads
    }
    folder_close(&s.pictures.cache);
    for (int i = 0; i < libraries.count; i++) folder_close(&s.installs[i].common);

    // The hours were read by the finisher beside the manifests: none are left to read after them.
    uint64_t t1 = tick_ms();
    uint64_t t2 = t1;

    snprintf(summary, summary_width,
             "Steam (%s): %d game(s) in %d library folder(s), read in %lld ms and their hours in %lld", steam, s.count,
             folders, (long long)(t1 - t0), (long long)(t2 - t1));
    return s.count;
}
