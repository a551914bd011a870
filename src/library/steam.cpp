// Steam's installed games, read from libraryfolders.vdf, the appmanifest_*.acf files, the
// picture cache and the newest account's localconfig.vdf. Nothing here sorts or shows games.
#include "library/steam.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"

static const char* const TOOL_PREFIXES[] = {
    "Steamworks Common", "Steam Linux Runtime", "Proton", "SteamVR", "Steam Audio",
};

// ---- the key-value reader -----------------------------------------------------------------------

// Reads a quoted value starting at the opening quote; returns the position after it.
static const char* read_quoted(const char* p, char* out, size_t width) {
    size_t n = 0;
    p++;  // the opening quote
    while (*p && *p != '"') {
        char c = *p;
        if (c == '\\' && p[1]) {
            c = p[1];
            p++;
        }
        if (n + 1 < width) out[n++] = c;
        p++;
    }
    if (width) out[n] = 0;
    return *p == '"' ? p + 1 : p;
}

static const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

bool vdf_value(const char* text, const char* key, char* out, size_t width) {
    char quoted[80];
    int n = snprintf(quoted, sizeof quoted, "\"%s\"", key);
    if (n <= 0 || n >= (int)sizeof quoted) return false;
    const char* p = text;
    while ((p = strstr(p, quoted)) != nullptr) {
        p += n;
        const char* v = skip_blanks(p);
        if (*v == '"') {
            read_quoted(v, out, width);
            return true;
        }
    }
    return false;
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

// The ids already taken, hashed: the duplicate check looks up instead of comparing with every game.
struct IdIndex {
    std::vector<int> slots;  // a game's index plus one; 0 is empty
};

// The folders of the picture cache, listed once per scan: under Wine every look for a missing
// folder costs a scan of the whole cache folder, and most apps have none.
struct PictureFolders {
    bool listed;  // false: the cache folder couldn't be listed; each app's folder is tried
    std::vector<std::string> names;  // sorted
};

struct SteamScan {
    Game* list;
    int count;
    int max;
    const char* steam;
    const char* apps_folder;  // the steamapps folder being listed
    IdIndex ids;
    PictureFolders pictures;
};

}  // namespace

static uint32_t id_hash(const char* id) {
    uint32_t h = 0x811C9DC5u;
    for (; *id; id++) h = (h ^ (uint8_t)*id) * 16777619u;
    return h;
}

static void id_index_make(IdIndex* index, int max) {
    size_t size = 64;
    while (size < (size_t)max * 2) size *= 2;
    index->slots.assign(size, 0);
}

// True when the id was already there; else it is added as game `game`.
static bool id_index_add(IdIndex* index, const Game* list, const char* id, int game) {
    size_t mask = index->slots.size() - 1;
    for (size_t i = id_hash(id) & mask;; i = (i + 1) & mask) {
        int slot = index->slots[i];
        if (slot == 0) {
            index->slots[i] = game + 1;
            return false;
        }
        if (strcmp(list[slot - 1].id, id) == 0) return true;
    }
}

static void visit_picture_folder(const char* name, bool is_folder, void* context) {
    if (is_folder) ((PictureFolders*)context)->names.push_back(name);
}

static void picture_folders_list(PictureFolders* folders, const char* steam) {
    char cache[400];
    snprintf(cache, sizeof cache, "%s/appcache/librarycache", steam);
    folders->listed = list_folder(cache, visit_picture_folder, folders) >= 0;
    std::sort(folders->names.begin(), folders->names.end());
}

static bool picture_folder_may_exist(const PictureFolders* folders, const char* id) {
    return !folders->listed || std::binary_search(folders->names.begin(), folders->names.end(), std::string(id));
}

struct PictureVisit {
    Game* game;
    const char* folder;
    int depth;
};

static void visit_picture(const char* name, bool is_folder, void* context) {
    PictureVisit* v = (PictureVisit*)context;
    char path[600];
    snprintf(path, sizeof path, "%s/%s", v->folder, name);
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

static bool is_tool(const Game& g) {
    if (strcmp(g.id, "228980") == 0) return true;
    for (const char* prefix : TOOL_PREFIXES)
        if (strncmp(g.name, prefix, strlen(prefix)) == 0) return true;
    return false;
}

static int64_t vdf_int64(const char* text, const char* key, int64_t fallback) {
    char value[64];
    if (!vdf_value(text, key, value, sizeof value)) return fallback;
    return strtoll(value, nullptr, 10);
}

static void visit_manifest(const char* name, bool is_folder, void* context) {
    SteamScan* s = (SteamScan*)context;
    if (is_folder || strncmp(name, "appmanifest_", 12) != 0 || !strstr(name, ".acf")) return;
    if (s->count >= s->max) return;

    char path[600];
    snprintf(path, sizeof path, "%s/%s", s->apps_folder, name);
    FileText text = read_whole_file(path);
    if (!text.data) return;

    Game g;
    memset(&g, 0, sizeof g);
    char installdir[260] = "";
    char state[32] = "";
    vdf_value(text.data, "appid", g.id, sizeof g.id);
    vdf_value(text.data, "installdir", installdir, sizeof installdir);
    vdf_value(text.data, "name", g.name, sizeof g.name);
    vdf_value(text.data, "StateFlags", state, sizeof state);
    g.size_bytes = vdf_int64(text.data, "SizeOnDisk", 0);
    g.last_played = vdf_int64(text.data, "LastPlayed", 0);
    g.last_updated = vdf_int64(text.data, "LastUpdated", 0);
    free_file_text(&text);

    // Bit 4 of StateFlags: fully installed.
    if (!all_digits(g.id) || !g.name[0] || (strtoll(state, nullptr, 10) & 4) == 0 || is_tool(g)) return;
    // Every game in the list is this scan's own Steam game, so the index holds them all.
    if (id_index_add(&s->ids, s->list, g.id, s->count)) return;

    COPY_FIELD(g.store, "Steam");
    snprintf(g.launch_url, sizeof g.launch_url, "steam://rungameid/%s", g.id);
    if (installdir[0]) {
        char dir[700];
        int n = snprintf(dir, sizeof dir, "%s/common/%s", s->apps_folder, installdir);
        if (n > 0 && n < 400) {
            COPY_FIELD(g.install_dir, dir);
            g.added = file_info(dir).created;
        }
    }
    if (g.added == 0) g.added = file_info(path).created;

    char pictures[600];
    snprintf(pictures, sizeof pictures, "%s/appcache/librarycache/%s", s->steam, g.id);
    if (picture_folder_may_exist(&s->pictures, g.id)) {
        PictureVisit pv = {&g, pictures, 0};
        list_folder(pictures, visit_picture, &pv);
    }

    s->list[s->count++] = g;
}

static bool list_steamapps(SteamScan* s, const char* library) {
    char apps[600];
    snprintf(apps, sizeof apps, "%s/steamapps", library);
    s->apps_folder = apps;
    bool listed = list_folder(apps, visit_manifest, s) >= 0;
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

// Finds the block of braces that follows `from` and copies it out (zero-terminated).
static char* copy_block(const char* open) {
    int depth = 0;
    const char* p = open;
    for (; *p; p++) {
        if (*p == '{') depth++;
        else if (*p == '}' && --depth == 0) break;
    }
    size_t n = (size_t)(p - open) + (*p ? 1 : 0);
    char* block = (char*)malloc(n + 1);
    if (!block) return nullptr;
    memcpy(block, open, n);
    block[n] = 0;
    return block;
}

struct AppIndex {
    const char* id;
    int game;
};

static bool app_index_less(const AppIndex& a, const AppIndex& b) {
    return strcmp(a.id, b.id) < 0;
}

// One pass over the file finds every quoted run of digits, so a large localconfig.vdf is read
// once instead of once per game; each game still takes the first of its blocks that holds a
// "Playtime", in file order.
static void read_play_time(const char* steam, Game* games, int count) {
    AccountVisit a = {};
    char userdata[400];
    snprintf(userdata, sizeof userdata, "%s/userdata", steam);
    a.userdata = userdata;
    list_folder(userdata, visit_account, &a);
    if (!a.best[0] || count == 0) return;
    FileText text = read_whole_file(a.best);
    if (!text.data) return;

    std::vector<AppIndex> index((size_t)count);
    std::vector<char> done((size_t)count, 0);
    for (int i = 0; i < count; i++) index[(size_t)i] = {games[i].id, i};
    std::sort(index.begin(), index.end(), app_index_less);

    char id[100];
    for (const char* p = strchr(text.data, '"'); p; p = strchr(p + 1, '"')) {
        const char* d = p + 1;
        size_t n = 0;
        while (d[n] >= '0' && d[n] <= '9' && n + 1 < sizeof id) n++;
        if (n == 0 || d[n] != '"') continue;
        memcpy(id, d, n);
        id[n] = 0;
        AppIndex key = {id, 0};
        auto it = std::lower_bound(index.begin(), index.end(), key, app_index_less);
        if (it == index.end() || strcmp(it->id, id) != 0 || done[(size_t)it->game]) continue;
        const char* q = d + n + 1;
        while (*q == '\t' || *q == '\n' || *q == '\r' || *q == ' ') q++;
        if (*q != '{') continue;
        char* block = copy_block(q);
        if (!block) {
            done[(size_t)it->game] = 1;  // out of memory: the search for this game ends
            continue;
        }
        Game& g = games[it->game];
        char minutes[32];
        if (vdf_value(block, "Playtime", minutes, sizeof minutes)) {
            done[(size_t)it->game] = 1;
            g.minutes_played = (int32_t)strtol(minutes, nullptr, 10);
            char last[64];
            if (vdf_value(block, "LastPlayed", last, sizeof last)) {
                int64_t t = strtoll(last, nullptr, 10);
                if (t > g.last_played) g.last_played = t;
            }
        }
        free(block);
    }
    free_file_text(&text);
}

// ---- the scan ------------------------------------------------------------------------------------

int scan_steam(Game* list, int max, char* summary, size_t summary_width) {
    char steam[300];
    if (!steam_path(steam, sizeof steam)) {
        copy_text(summary, summary_width, "Steam isn't installed");
        return 0;
    }
    uint64_t t0 = tick_ms();
    SteamScan s = {list, 0, max, steam, nullptr, {}, {}};
    id_index_make(&s.ids, max);
    picture_folders_list(&s.pictures, steam);
    int folders = 0;

    char vdf_path[400];
    snprintf(vdf_path, sizeof vdf_path, "%s/steamapps/libraryfolders.vdf", steam);
    FileText vdf = read_whole_file(vdf_path);
    if (vdf.data) {
        const char* p = vdf.data;
        while ((p = strstr(p, "\"path\"")) != nullptr) {
            p = skip_blanks(p + 6);
            if (*p != '"') continue;
            char library[400];
            p = read_quoted(p, library, sizeof library);
            forward_slashes(library);
            if (list_steamapps(&s, library)) folders++;
        }
        free_file_text(&vdf);
    }
    if (folders == 0 && list_steamapps(&s, steam)) folders = 1;

    uint64_t t1 = tick_ms();
    read_play_time(steam, list, s.count);
    uint64_t t2 = tick_ms();

    snprintf(summary, summary_width,
             "Steam (%s): %d game(s) in %d library folder(s), read in %lld ms and their hours in %lld", steam, s.count,
             folders, (long long)(t1 - t0), (long long)(t2 - t1));
    return s.count;
}
