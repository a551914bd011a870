// Box art for emulator games: the collections' name lists and their cache files, name matching,
// the candidate names tried against the raw-file host, the marker files that stop repeated
// lookups, and the Xbox 360 art of x360db and the marketplace. The worker's clocks are art.cpp's.
#include "art/boxart.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "art/json.h"
#include "art/services.h"
#include "art/steam_store.h"
#include "core/log.h"
#include "emulation/identify.h"
#include "library/game.h"
#include "platform/platform.h"

#define GITHUB_API_HOST "api.github.com"
#define GITHUB_RAW_HOST "raw.githubusercontent.com"
#define MARKETPLACE_HOST "download.xbox.com"

enum {
    PATH_BYTES = 900,
    URL_BYTES = 1800,
    REPO_BYTES = 100,
    KEY_SOURCE_BYTES = 300,
    LINK_BYTES = 300,
};

// One slot per collection. A slot belongs to the system named in it from the first request until
// boxart_forget_lists, so a returned BoxartList pointer keeps pointing at the same collection
// while names are added to it.
static BoxartList g_lists[BOXART_MAX_SYSTEMS];
static char g_cache_dir[ART_PATH_BYTES];
// Both may be null. Each call is guarded, and without a cover maker a downloaded picture counts as
// unusable.
static BoxartMake g_make_cover, g_make_backdrop;

void boxart_set_makers(BoxartMake make_cover, BoxartMake make_backdrop) {
    g_make_cover = make_cover;
    g_make_backdrop = make_backdrop;
}
void boxart_set_cache_dir(const char* cache_dir) { copy_text(g_cache_dir, sizeof g_cache_dir, cache_dir); }

// Freeing also clears the kept mark, so every slot can be claimed again. The next request for a
// system reads its cache file, or fetches the listing if that file is too old.
void boxart_forget_lists() {
    for (BoxartList& l : g_lists) boxart_list_free(&l);
}

// ---- names ----------------------------------------------------------------------------------------

void art_name_key(const char* name, char* out, size_t width) {
    if (!width) return;
    out[0] = 0;
    char t[KEY_SOURCE_BYTES];
    copy_text(t, sizeof t, name ? name : "");
    // The key lets differently written titles meet. "Legend of Zelda, The - A Link to the Past
    // (USA)" loses its tag and its ", the", and "The Legend of Zelda: A Link to the Past" loses
    // its leading "the "; both end as "legendofzeldaalinktothepast".
    const char* paren = strstr(t, " (");
    const char* bracket = strstr(t, " [");
    // Cuts at whichever tag comes first. The marks include a leading space, so a name that starts
    // with a bracket is not cut to nothing.
    const char* cut = paren && (!bracket || paren < bracket) ? paren : bracket;
    if (cut) t[cut - t] = 0;
    for (char* p = t; *p; p++)
        if (*p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
    for (char* p = strstr(t, ", the"); p; p = strstr(p, ", the")) {
        // The next character must be a space or the end, so ", then" stays. After a removal p
        // stays put, because the rest of the text has moved to it and may hold another match.
        if (p[5] == ' ' || p[5] == 0) memmove(p, p + 5, strlen(p + 5) + 1);
        else p++;
    }
    // Leaves the key empty. The matcher takes an empty key as matching nothing, so such a name can
    // only be found by its exact form.
    if (!t[0] || strcmp(t, "the ") == 0) return;
    const char* s = strncmp(t, "the ", 4) == 0 ? t + 4 : t;
    size_t n = 0;
    for (; *s && n + 1 < width; s++) {
        unsigned char c = (unsigned char)*s;
        // Bytes from 128 up are kept so that titles in other scripts, held as UTF-8, still give a
        // key. Only ASCII letters were lowered above, so accented capitals stay distinct from
        // small ones.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 128) out[n++] = (char)c;
    }
    out[n] = 0;
}

// The test for zero comes first because strchr also finds the terminator of its string, which
// would make a zero byte count as a match.
static bool collection_unsafe(char c) { return c && strchr("&*/:`<>?\\|\"", c) != nullptr; }

void art_file_name(const char* name, char* out, size_t width) {
    if (!width) return;
    size_t n = 0;
    for (const char* p = name; *p && n + 1 < width; p++) out[n++] = collection_unsafe(*p) ? '_' : *p;
    out[n] = 0;
}

// Makes the same replacements as art_file_name and then percent-encodes byte by byte: "Sonic &
// Knuckles (USA)" becomes "Sonic%20_%20Knuckles%20%28USA%29". A result that does not fit is cut
// between characters, not inside an escape.
void art_file_url_name(const char* name, char* out, size_t width) {
    if (!width) return;
    size_t n = 0;
    for (const unsigned char* p = (const unsigned char*)name; *p; p++) {
        unsigned char c = collection_unsafe((char)*p) ? '_' : *p;
        if (isalnum(c) || c == '-' || c == '.' || c == '_') {
            if (n + 1 >= width) break;
            out[n++] = (char)c;
        } else {
            // Needs room for three characters and the terminator. The terminator snprintf writes
            // is overwritten by the next character, if there is one.
            if (n + 3 >= width) break;
            snprintf(out + n, 4, "%%%02X", c);
            n += 3;
        }
    }
    out[n] = 0;
}

// Ranks names that share a key. The search includes the opening bracket, so only the first region
// of a group counts: "Sonic The Hedgehog (USA, Europe)" has 32 characters and scores -4 + 60 = 56
// by default, and 20 - 4 = 16 when Europe is preferred, where "Sonic The Hedgehog (Europe)" gets
// 70 - 3 = 67.
int region_score(const char* name, bool prefers_europe, bool prefers_japan) {
    int score = -(int)(strlen(name) / 8);
    if (strstr(name, "(USA")) score += (prefers_europe || prefers_japan) ? 20 : 60;
    if (strstr(name, "(World")) score += 40;
    if (strstr(name, "(Europe")) score += prefers_europe ? 70 : 25;
    if (strstr(name, "(Japan")) score += prefers_japan ? 70 : 5;
    // Taken off once however many of these words appear, and larger than any single region bonus,
    // so an unfinished build normally wins only when no regular release shares the key. The open
    // bracket lets "(Beta 2)" match too.
    static const char* const lesser[] = {"(Beta", "(Proto", "(Demo", "(Sample", "(Kiosk"};
    for (const char* w : lesser)
        if (strstr(name, w)) {
            score -= 200;
            break;
        }
    return score;
}

// ---- the listing reader ---------------------------------------------------------------------------

void boxart_list_free(BoxartList* list) {
    free(list->pool);
    free(list->name_at);
    free(list->key_at);
    // Zeroing makes a second free harmless and drops the system name, the kept mark and the time
    // of the last try along with the names.
    memset(list, 0, sizeof *list);
}

// Names and keys are stored as offsets because the pool may move when it grows. The returned
// pointer therefore holds only until the next name is added or the list is freed.
const char* boxart_name(const BoxartList* list, int i) { return list->pool + list->name_at[i]; }
const char* boxart_key(const BoxartList* list, int i) { return list->pool + list->key_at[i]; }

static bool pool_add(BoxartList* l, const char* text, uint32_t* at) {
    size_t n = strlen(text) + 1;
    // Grows by doubling from 65536 until the text fits: with 65530 bytes used, a text of 10 bytes
    // with its terminator needs 65540, so the pool becomes 131072.
    if (l->pool_used + n > l->pool_size) {
        size_t size = l->pool_size ? l->pool_size * 2 : 65536;
        while (size < l->pool_used + n) size *= 2;
        // Offsets are stored in 32 bits, so a pool beyond that range is refused.
        if (size > 0xFFFFFFFFu) return false;
        // The result goes to a separate variable: on failure the old block is still owned by the
        // list and its names stay readable.
        char* grown = (char*)realloc(l->pool, size);
        if (!grown) return false;
        l->pool = grown;
        l->pool_size = size;
    }
    memcpy(l->pool + l->pool_used, text, n);
    *at = (uint32_t)l->pool_used;
    l->pool_used += n;
    return true;
}

static bool list_add(BoxartList* l, const char* name) {
    if (l->count >= BOXART_MAX_NAMES) return false;
    if (l->count == l->capacity) {
        int cap = l->capacity ? l->capacity * 2 : 1024;
        if (cap > BOXART_MAX_NAMES) cap = BOXART_MAX_NAMES;
        // Each array's new address is stored at once, since realloc may have released the old
        // block. The capacity is raised only when both have grown; if the second fails, the first
        // is merely larger than recorded.
        uint32_t* a = (uint32_t*)realloc(l->name_at, sizeof(uint32_t) * cap);
        if (!a) return false;
        l->name_at = a;
        uint32_t* b = (uint32_t*)realloc(l->key_at, sizeof(uint32_t) * cap);
        if (!b) return false;
        l->key_at = b;
        l->capacity = cap;
    }
    char key[BOXART_KEY_BYTES];
    art_name_key(name, key, sizeof key);
    uint32_t na, ka;
    // The entry counts only once both texts are in the pool. If the key does not fit, the name's
    // bytes stay there unused and no half entry can be seen.
    if (!pool_add(l, name, &na) || !pool_add(l, key, &ka)) return false;
    l->name_at[l->count] = na;
    l->key_at[l->count] = ka;
    l->count++;
    return true;
}

// Three bytes are enough because the caller reads at most four hex digits, so the value ends at
// 0xFFFF. For example 0xE9 gives C3 A9.
static void put_utf8(unsigned cp, char* out, size_t* n, size_t cap) {
    char b[3];
    size_t k;
    if (cp < 0x80) b[0] = (char)cp, k = 1;
    else if (cp < 0x800) b[0] = (char)(0xC0 | (cp >> 6)), b[1] = (char)(0x80 | (cp & 63)), k = 2;
    else b[0] = (char)(0xE0 | (cp >> 12)), b[1] = (char)(0x80 | ((cp >> 6) & 63)), b[2] = (char)(0x80 | (cp & 63)), k = 3;
    // A character is added whole or not at all, so a name cut at its limit does not end inside a
    // sequence made here.
    if (*n + k > cap) return;
    memcpy(out + *n, b, k);
    *n += k;
}

// Looks for the flag with and without a space after the colon. The text is searched by size rather
// than as a C string, so it need not end in a zero byte.
static bool listing_says_truncated(const char* text, size_t size) {
    static const char* const forms[] = {"\"truncated\":true", "\"truncated\": true"};
    for (const char* f : forms) {
        size_t fl = strlen(f);
        for (size_t i = 0; i + fl <= size; i++)
            if (text[i] == '"' && memcmp(text + i, f, fl) == 0) return true;
    }
    return false;
}

// A picture name becomes part of an address and of name.txt: a name that could climb folders or
// hold control bytes is never taken.
static bool name_acceptable(const char* name) {
    if (!name[0]) return false;
    // Refuses "." and ".." and longer runs of dots, while a title with dots among other characters
    // passes.
    bool only_dots = true;
    for (const unsigned char* p = (const unsigned char*)name; *p; p++) {
        if (*p < 32 || *p == '/' || *p == '\\' || *p == 127) return false;
        if (*p != '.') only_dots = false;
    }
    return !only_dots;
}

// Scans for markers instead of parsing the JSON. With marker_is_path the listing is that of the
// box art folder alone and each "path" is a bare file name; otherwise it is the whole repository
// and only paths under Named_Boxarts/ are taken. Names are appended, so the caller clears the list
// first if it wants a fresh one.
void boxart_read_listing(const char* text, size_t size, bool marker_is_path, BoxartList* list) {
    const char* marker = marker_is_path ? "\"path\"" : "\"Named_Boxarts/";
    size_t ml = strlen(marker);
    if (listing_says_truncated(text, size)) list->truncated = true;
    const char* end = text + size;
    const char* p = text;
    while (p + ml <= end) {
        const char* hit = (const char*)memchr(p, '"', (size_t)(end - p));
        if (!hit || hit + ml > end) break;
        if (memcmp(hit, marker, ml) != 0) {
            p = hit + 1;
            continue;
        }
        p = hit + ml;
        // The other marker already contains the opening quote and the folder, so there p stands on
        // the first letter of the name. Here the colon and the value's opening quote are still to
        // be passed.
        if (marker_is_path) {
            while (p < end && (*p == ' ' || *p == ':')) p++;
            if (p >= end || *p != '"') continue;
            p++;
        }
        char name[BOXART_NAME_BYTES + 4];
        size_t n = 0;
        while (p < end && *p != '"') {
            char c = *p++;
            if (c == '\\' && p < end) {
                char e = *p++;
                if (e == 'u') {
                    unsigned cp = 0;
                    int digits = 0;
                    while (digits < 4 && p < end && isxdigit((unsigned char)*p)) {
                        char h = *p++;
                        cp = cp * 16 + (unsigned)(isdigit((unsigned char)h) ? h - '0' : (tolower(h) - 'a' + 10));
                        digits++;
                    }
                    put_utf8(cp, name, &n, BOXART_NAME_BYTES - 1);
                    continue;
                }
                c = e;
            }
            // Letters beyond the limit are dropped, but the scan runs on to the closing quote so
            // that the next search starts behind this name.
            if (n < BOXART_NAME_BYTES - 1) name[n++] = c;
        }
        name[n] = 0;
        // Names are kept without the ending so they can be compared with game names. A file called
        // just ".png" becomes empty and is refused below.
        if (n >= 4 && strcmp(name + n - 4, ".png") == 0) name[n - 4] = 0;
        if (!name_acceptable(name)) {
            list->skipped++;
            continue;
        }
        // Fails when the list is full or memory runs out. The names read so far stay in use.
        if (!list_add(list, name)) break;
    }
}

// ---- matching -------------------------------------------------------------------------------------

int boxart_match_in(const BoxartList* list, const char* game_name, bool name_from_user) {
    if (!list || list->count == 0) return -1;
    char form[KEY_SOURCE_BYTES], key[BOXART_KEY_BYTES];
    // File names in the collection have '_' in place of certain characters, so the game's name
    // gets the same treatment before the exact comparison.
    art_file_name(game_name, form, sizeof form);
    art_name_key(game_name, key, sizeof key);
    bool eu = strstr(game_name, "(Europe") != nullptr, jp = strstr(game_name, "(Japan") != nullptr;
    int best = -1, best_score = 0;
    for (int i = 0; i < list->count; i++) {
        // An exact name wins at once, even over an earlier entry with the same key and a high
        // region score.
        if (strcmp(boxart_name(list, i), form) == 0) return i;
        if (!key[0] || strcmp(boxart_key(list, i), key) != 0) continue;
        int s = region_score(boxart_name(list, i), eu, jp);
        // On equal scores the earlier entry stays, so the result depends on the order of the
        // listing.
        if (best < 0 || s > best_score) best = i, best_score = s;
    }
    // Only a name typed by the user may match as the beginning of a longer title. For other names
    // that would tie a game to its sequel.
    if (best >= 0 || !name_from_user) return best;
    size_t kl = strlen(key);
    // A key of three characters or fewer would be the start of too many unrelated titles.
    if (kl <= 3) return -1;
    for (int i = 0; i < list->count; i++) {
        const char* k = boxart_key(list, i);
        if (strncmp(k, key, kl) != 0) continue;
        // Each extra key character costs 4 points, which favours the closest title. For "Sonic",
        // "Sonic CD (USA)" gets 59 - 8 = 51, while "Sonic The Hedgehog (USA)" gets 57 - 44 = 13.
        int s = region_score(boxart_name(list, i), eu, jp) + 4 * ((int)kl - (int)strlen(k));
        if (best < 0 || s > best_score) best = i, best_score = s;
    }
    return best;
}

// ---- fetching the lists ---------------------------------------------------------------------------

static void repo_name(const char* libretro_name, char out[REPO_BYTES]) {
    size_t n = 0;
    // Repository names use underscores for spaces: "Microsoft - Xbox 360" becomes
    // "Microsoft_-_Xbox_360".
    for (const char* p = libretro_name; *p && n + 1 < REPO_BYTES; p++) out[n++] = *p == ' ' ? '_' : *p;
    out[n] = 0;
}

// The age comes from the file's modification time, so writing a marker again restarts its span.
// With need_content an empty file counts as missing. A file stamped more than 300 seconds ahead is
// treated as stale, so a badly wrong clock cannot keep it valid for long.
static bool fresh(const char* path, int64_t seconds, bool need_content) {
    FileInfo f = file_info(path);
    if (!f.exists || f.is_folder || (need_content && f.size <= 0)) return false;
    int64_t age = wall_seconds() - f.modified;
    return age >= -300 && age < seconds;  // a clock set back a little still counts
}

static void read_listing_file(const char* path, bool marker_is_path, BoxartList* list) {
    FileText t = read_whole_file(path);
    if (!t.data) return;
    if (t.size > 0 && (int64_t)t.size <= BOXART_LISTING_MAX_BYTES) boxart_read_listing(t.data, t.size, marker_is_path, list);
    else log_line("art: the listing %s is %lld bytes; not read", path, (long long)t.size);
    free_file_text(&t);
}

// Decides whether the whole-repository listing can be relied on: it must name at least one box art
// and must not be marked as cut short. A failure here sends fill_list to the listing of the single
// folder.
static bool listing_usable(const char* path) {
    FileInfo f = file_info(path);
    if (!f.exists || f.size < 1 || f.size > BOXART_LISTING_MAX_BYTES) return false;
    FileText t = read_whole_file(path);
    if (!t.data) return false;
    bool ok = false;
    static const char marker[] = "\"Named_Boxarts/";
    for (size_t i = 0; i + sizeof marker - 1 <= t.size && !ok; i++)
        if (t.data[i] == '"' && memcmp(t.data + i, marker, sizeof marker - 1) == 0) ok = true;
    ok = ok && !listing_says_truncated(t.data, t.size);
    free_file_text(&t);
    return ok;
}

// The sha of the "Named_Boxarts" entry of a top tree, or false.
static bool boxarts_sha(const char* path, char sha[41]) {
    FileText t = read_whole_file(path);
    if (!t.data) return false;
    bool found = false;
    const char* end = t.data + t.size;
    static const char name[] = "\"Named_Boxarts\"";
    const char* at = nullptr;
    for (const char* p = t.data; p + sizeof name - 1 <= end; p++)
        if (*p == '"' && memcmp(p, name, sizeof name - 1) == 0) {
            at = p + sizeof name - 1;
            break;
        }
    // Takes the first "sha" after the folder's name, which relies on each entry giving its path
    // before its sha. If the name was not found, at is null and the loop does not run.
    for (const char* p = at; p && p + 5 <= end; p++) {
        if (memcmp(p, "\"sha\"", 5) != 0) continue;
        p += 5;
        while (p < end && (*p == ' ' || *p == ':')) p++;
        if (p < end && *p == '"') p++;
        int n = 0;
        while (p + n < end && n < 40 && isxdigit((unsigned char)p[n])) n++;
        // Exactly 40 hex digits are accepted; a longer run is refused rather than cut, since the
        // value goes straight into the next address.
        if (n == 40 && (p + 40 == end || !isxdigit((unsigned char)p[40]))) {
            memcpy(sha, p, 40);
            sha[40] = 0;
            found = true;
        }
        break;
    }
    free_file_text(&t);
    return found;
}

// Finds the system's slot or claims the first free one. Null means that every slot is taken by
// another system, and callers must expect it.
static BoxartList* kept_list(const char* libretro_name) {
    for (BoxartList& l : g_lists)
        if (l.kept && strcmp(l.system, libretro_name) == 0) return &l;
    for (BoxartList& l : g_lists)
        if (!l.kept) {
            memset(&l, 0, sizeof l);
            l.kept = true;
            COPY_FIELD(l.system, libretro_name);
            return &l;
        }
    return nullptr;
}

// Keeps the allocated pool and arrays for the next fill, as well as the slot's name and the time
// of its last try.
static void clear_names(BoxartList* l) {
    l->count = 0;
    l->pool_used = 0;
    l->truncated = false;
    l->skipped = 0;
}

// Tries the cheapest source first: a recent folder listing on disk, then the whole-repository
// listing from disk or by one request, then two requests that find the box art folder's sha and
// list that folder alone. On an early return the list stays empty, and boxart_list decides when to
// try again.
static void fill_list(BoxartList* l) {
    char repo[REPO_BYTES], lists[PATH_BYTES], url[URL_BYTES];
    // The extra 128 bytes hold what follows the folder: a slash, at most 99 characters of
    // repository name and the longest ending, ".boxes.json", make 111.
    char whole[PATH_BYTES + 128], boxes[PATH_BYTES + 128], top[PATH_BYTES + 128];
    repo_name(l->system, repo);
    snprintf(lists, sizeof lists, "%s/roms/lists", g_cache_dir);
    snprintf(whole, sizeof whole, "%s/%s.json", lists, repo);
    snprintf(boxes, sizeof boxes, "%s/%s.boxes.json", lists, repo);
    snprintf(top, sizeof top, "%s/%s.top.json", lists, repo);
    make_folders(lists);

    // This file is written only after the whole listing proved unusable, so finding it recent
    // avoids asking for that listing again.
    if (fresh(boxes, BOXART_LIST_FRESH_SECONDS, true)) {
        read_listing_file(boxes, true, l);
        return;
    }
    bool deferred = false;
    uint32_t status = 0;
    if (!fresh(whole, BOXART_LIST_FRESH_SECONDS, true)) {
        service_url(url, sizeof url, "https://" GITHUB_API_HOST "/repos/libretro-thumbnails/%s/git/trees/master?recursive=1", repo);
        // Gives up when the request failed with no status and no earlier copy can serve. Otherwise
        // the test below still accepts a usable listing on disk, even one past its fresh span.
        if (!art_collection_fetch(url, whole, &status, &deferred) && status == 0 && !listing_usable(whole)) return;
    }
    if (listing_usable(whole)) {
        read_listing_file(whole, false, l);
        return;
    }
    // A deferred request ends the attempt here, so the two requests of the fallback are not sent
    // as well.
    if (deferred) return;
    service_url(url, sizeof url, "https://" GITHUB_API_HOST "/repos/libretro-thumbnails/%s/git/trees/master", repo);
    if (!art_collection_fetch(url, top, &status, &deferred)) return;
    char sha[41];
    if (!boxarts_sha(top, sha)) {
        log_line("art: the %s collection's top tree names no Named_Boxarts folder", l->system);
        return;
    }
    // Asking for the folder's own tree gives paths without the Named_Boxarts/ prefix, which is why
    // the result is read with marker_is_path set.
    service_url(url, sizeof url, "https://" GITHUB_API_HOST "/repos/libretro-thumbnails/%s/git/trees/%s", repo, sha);
    if (!art_collection_fetch(url, boxes, &status, &deferred)) return;
    read_listing_file(boxes, true, l);
}

BoxartList* boxart_list(const char* libretro_name) {
    BoxartList* l = kept_list(libretro_name);
    if (!l) return nullptr;
    // A list with names is kept as it is until boxart_forget_lists; the age of its cache file is
    // not looked at again before then.
    if (l->count > 0) return l;
    uint64_t now = tick_ms();
    // An empty list is returned as it is until the retry span has passed, so a run of lookups for
    // one system does not repeat the failing requests.
    if (l->fetched_at && now - l->fetched_at < BOXART_EMPTY_RETRY_MS) return l;
    // Zero stands for "not tried yet", so a clock reading of 0 is stored as 1. The time is set
    // before the fetch, so failed tries count too.
    l->fetched_at = now ? now : 1;
    clear_names(l);
    fill_list(l);
    if (l->skipped)
        log_line("art: %d names of the %s collection were passed over (slashes, dots or control bytes)", l->skipped,
                 l->system);
    if (l->count >= BOXART_MAX_NAMES)
        log_line("art: the %s collection lists more than %d names; the rest are not read", l->system, BOXART_MAX_NAMES);
    log_line("art: the %s collection lists %d box art names%s", l->system, l->count, l->truncated ? " (cut short)" : "");
    return l;
}

bool boxart_match(const char* libretro_name, const char* game_name, bool name_from_user, char matched[BOXART_MATCH_BYTES]) {
    matched[0] = 0;
    BoxartList* l = boxart_list(libretro_name);
    // A null list, when no slot was free, simply gives -1 here.
    int i = boxart_match_in(l, game_name, name_from_user);
    if (i < 0) return false;
    copy_text(matched, BOXART_MATCH_BYTES, boxart_name(l, i));
    return true;
}

bool rom_shot_url(const char* libretro_name, const char* folder_name, const char* matched, char* out, size_t width) {
    // Encoding turns one byte into at most three, hence the factor.
    char repo[REPO_BYTES], name[BOXART_MATCH_BYTES * 3];
    repo_name(libretro_name, repo);
    art_file_url_name(matched, name, sizeof name);
    int n = snprintf(out, width, "https://" GITHUB_RAW_HOST "/libretro-thumbnails/%s/master/%s/%s.png", repo, folder_name, name);
    // An address that was cut would point at some other file, so it is emptied and refused.
    if (n < 0 || (size_t)n >= width) {
        out[0] = 0;
        return false;
    }
    return true;
}

// ---- the lookup of an emulator game ---------------------------------------------------------------

static void join(char* out, size_t width, const char* folder, const char* name) { snprintf(out, width, "%s/%s", folder, name); }

static bool nonempty(const char* path) {
    FileInfo f = file_info(path);
    return f.exists && !f.is_folder && f.size > 0;
}

// The text matters: name.txt is read back as the matched name, and none.txt and x360none.txt must
// hold at least a byte to count as fresh.
static void write_marker(const char* folder, const char* name, const char* text) {
    char path[PATH_BYTES];
    join(path, sizeof path, folder, name);
    write_file_whole(path, text, strlen(text));
}

// The order of the list is the order of the downloads. Empty names, repeats and names beyond the
// limit are dropped silently, which lets callers add freely.
static void add_candidate(char list[][BOXART_MATCH_BYTES], int* count, const char* name) {
    if (*count >= BOXART_MAX_CANDIDATES || !name[0]) return;
    for (int i = 0; i < *count; i++)
        if (strcmp(list[i], name) == 0) return;
    copy_text(list[(*count)++], BOXART_MATCH_BYTES, name);
}

// Used when the listing is missing or cut short. For an unmatched "Game (USA) (Rev 1)" it adds the
// full name, then "Game (USA)", then "Game" with each region below; the second "Game (USA)" is
// dropped as a repeat.
static void guessed_candidates(const char* game_name, bool matched, char list[][BOXART_MATCH_BYTES], int* count) {
    if (!matched) add_candidate(list, count, game_name);
    char trimmed[BOXART_MATCH_BYTES];
    copy_text(trimmed, sizeof trimmed, game_name);
    for (;;) {
        int groups = 0;
        for (const char* p = strstr(trimmed, " ("); p; p = strstr(p + 1, " (")) groups++;
        // Stops while one bracket group is left, so the region stays. The limit of 4 keeps a name
        // with many groups from filling the list before the region guesses.
        if (groups <= 1 || *count >= 4) break;
        char* last = nullptr;
        for (char* p = strstr(trimmed, " ("); p; p = strstr(p + 1, " (")) last = p;
        *last = 0;
        add_candidate(list, count, trimmed);
    }
    char base[BOXART_MATCH_BYTES];
    copy_text(base, sizeof base, game_name);
    char* paren = strchr(base, '(');
    if (paren) *paren = 0;
    size_t n = strlen(base);
    while (n > 0 && base[n - 1] == ' ') base[--n] = 0;
    if (!base[0]) return;
    static const char* const regions[] = {"(USA)", "(USA, Europe)", "(World)", "(Europe)", "(USA, Canada)"};
    for (const char* r : regions) {
        char c[BOXART_MATCH_BYTES + 16];
        snprintf(c, sizeof c, "%s %s", base, r);
        char cut[BOXART_MATCH_BYTES];
        // Cut to the width of a list entry before it is compared, so that a long name is still
        // recognised as a repeat of what was stored.
        copy_text(cut, sizeof cut, c);
        add_candidate(list, count, cut);
    }
}

static bool picture_url(const char* repo, const char* name, char* url, size_t width) {
    char file[BOXART_MATCH_BYTES * 3];
    art_file_url_name(name, file, sizeof file);
    return service_url(url, width, "https://" GITHUB_RAW_HOST "/libretro-thumbnails/%s/master/Named_Boxarts/%s.png", repo, file);
}

// A collection picture can be a git link: a short text naming the real picture's path.
static bool link_target(const char* path, char* out, size_t width) {
    FileText t = read_whole_file(path);
    if (!t.data) return false;
    char line[LINK_BYTES];
    // Leaves one byte of the line buffer for the terminator. Real picture data may come through
    // here as well: a PNG's first line is just its signature, which has neither a slash nor the
    // ".png" ending, so it is refused.
    size_t n = t.size < 299 ? t.size : 299;
    memcpy(line, t.data, n);
    line[n] = 0;
    free_file_text(&t);
    line[strcspn(line, "\r\n")] = 0;
    size_t len = strlen(line);
    if (!len || (unsigned char)line[0] < 32 || (unsigned char)line[0] == 127) return false;
    const char* slash = strrchr(line, '/');
    if (len < 4 || strcmp(line + len - 4, ".png") != 0 || !slash) return false;
    char name[LINK_BYTES];
    // Only the last part of the path is kept, because picture_url puts the box art folder in front
    // again: "../Named_Boxarts/Game (USA).png" gives "Game (USA)".
    copy_text(name, sizeof name, slash + 1);
    name[strlen(name) - 4] = 0;  // the line ends with ".png" after the slash
    if (!name_acceptable(name)) return false;
    copy_text(out, width, name);
    return true;
}

// True means the question is settled, not that art exists: cover_file and matched are filled only
// on success. False comes with *deferred set and leaves no marker, so the lookup can be made again
// later.
bool rom_art_lookup(const char* libretro_name, const char* game_name, const char* folder, GameDetails* details,
                    char matched[BOXART_MATCH_BYTES], bool* deferred, bool name_from_user) {
    matched[0] = 0;
    *deferred = false;
    char cover[PATH_BYTES], backdrop[PATH_BYTES], box[PATH_BYTES], path[PATH_BYTES];
    join(cover, sizeof cover, folder, "cover.jpg");
    join(backdrop, sizeof backdrop, folder, "backdrop.jpg");
    join(box, sizeof box, folder, "box.png");
    if (nonempty(cover)) {
        join(path, sizeof path, folder, "name.txt");
        art_first_line(path, matched, BOXART_MATCH_BYTES);
        if (matched[0]) {
            copy_text(details->cover_file, ART_PATH_BYTES, cover);
            if (nonempty(backdrop)) copy_text(details->backdrop_file, ART_PATH_BYTES, backdrop);
            return true;
        }
        // name.txt is written last: without it the program ended in the middle of this lookup
        // (the downloaded box may still lie here), so it is made again from the start.
        log_line("art: the box art in %s was left half made; it is fetched again", folder);
        delete_file(cover);
        delete_file(backdrop);
        delete_file(box);
    }
    join(path, sizeof path, folder, "guessed.txt");
    // A marker that is still fresh settles the lookup without a request, and the details stay
    // without a cover.
    if (fresh(path, BOXART_GUESSED_FRESH_SECONDS, false)) return true;
    join(path, sizeof path, folder, "none.txt");
    if (fresh(path, BOXART_NONE_FRESH_SECONDS, true) || !libretro_name || !libretro_name[0]) return true;

    make_folders(folder);
    BoxartList* list = boxart_list(libretro_name);
    // Tested after the list is fetched, so that a pause beginning during that fetch is noticed
    // too. Going on would take a list that is empty for lack of an answer as a reason to guess.
    if (art_collection_paused()) {
        *deferred = true;
        return false;
    }
    int m = boxart_match_in(list, game_name, name_from_user);
    // Only a full listing can prove that a game has no picture. It decides both whether names are
    // guessed and which marker is written at the end.
    bool complete = list && list->count > 0 && !list->truncated;
    // Static storage keeps this table off the stack, but it is shared by all calls, so two lookups
    // must not run at the same time.
    static char candidates[BOXART_MAX_CANDIDATES][BOXART_MATCH_BYTES];
    int count = 0;
    if (m >= 0) add_candidate(candidates, &count, boxart_name(list, m));
    if (!complete) guessed_candidates(game_name, m >= 0, candidates, &count);

    char repo[REPO_BYTES], url[URL_BYTES];
    repo_name(libretro_name, repo);
    for (int i = 0; i < count; i++) {
        uint32_t status = 0;
        if (!picture_url(repo, candidates[i], url, sizeof url)) continue;
        if (!art_collection_fetch(url, box, &status, deferred)) {
            // A deferral ends the lookup without a marker, while any other failure only moves on
            // to the next name.
            if (*deferred) return false;
            continue;
        }
        bool made = g_make_cover && g_make_cover(box, cover);
        char target[LINK_BYTES];
        if (!made && link_target(box, target, sizeof target)) {
            log_line("art: the picture of \"%s\" is a link to \"%s\"", candidates[i], target);
            // The second download goes to the same file, replacing the link text. Only one link is
            // followed: if its target is a link as well, the picture counts as unusable.
            if (picture_url(repo, target, url, sizeof url) && art_collection_fetch(url, box, &status, deferred))
                made = g_make_cover && g_make_cover(box, cover);
            else if (*deferred) {
                delete_file(box);
                return false;
            }
        }
        if (!made) {
            log_line("art: the box art of \"%s\" could not be used", candidates[i]);
            delete_file(box);
            // A picture was found but cannot be used, so the remaining names are not tried and a
            // marker is written below.
            break;
        }
        // The backdrop is optional: when it cannot be made, the lookup still succeeds with the
        // cover alone.
        if (g_make_backdrop && g_make_backdrop(box, backdrop))
            copy_text(details->backdrop_file, ART_PATH_BYTES, backdrop);
        delete_file(box);
        copy_text(details->cover_file, ART_PATH_BYTES, cover);
        copy_text(matched, BOXART_MATCH_BYTES, candidates[i]);
        // Must stay the last step, because a cover without a name in this file is thrown away and
        // fetched again by the next lookup.
        write_marker(folder, "name.txt", matched);
        return true;
    }
    // The two markers have separate life spans: none.txt records the answer of a full listing,
    // guessed.txt only that the guesses failed.
    write_marker(folder, complete ? "none.txt" : "guessed.txt", "none\n");
    return true;
}

// ---- Xbox 360 -------------------------------------------------------------------------------------

static void join_strings(const JsonValue* array, int most, char* out, size_t width) {
    // A null array gives an empty text.
    out[0] = 0;
    int taken = 0;
    for (const JsonValue* v = array ? array->first_child : nullptr; v && taken < most; v = v->next) {
        const char* s = json_string(v, nullptr);
        // Entries that are not strings or are empty are skipped and do not count towards the
        // limit.
        if (!s || !s[0]) continue;
        size_t n = strlen(out);
        // The text is always shorter than width, so the remaining size is at least 1 and snprintf
        // cuts a long entry at the end of the buffer.
        snprintf(out + n, width - n, "%s%s", taken ? ", " : "", s);
        taken++;
    }
}

// The same field may hold one string or a list of them. Of a list the first three are joined.
static void text_or_list(const JsonValue* v, char* out, size_t width) {
    if (v && v->kind == JSON_ARRAY) join_strings(v, 3, out, width);
    else copy_text(out, width, json_string(v, ""));
}

static void read_x360_info(const char* path, GameDetails* d) {
    JsonDoc* doc = json_parse_file(path);
    if (!doc) return;
    const JsonValue* root = json_root(doc);
    join_strings(json_member(root, "genre"), 3, d->genres, sizeof d->genres);
    text_or_list(json_member(root, "developer"), d->developers, sizeof d->developers);
    text_or_list(json_member(root, "publisher"), d->publishers, sizeof d->publishers);
    const char* date = json_string(json_member(root, "release_date"), "");
    // Keeps the first four characters, so a date such as "2007-09-25" is stored as "2007".
    snprintf(d->release_date, sizeof d->release_date, "%.4s", date);
    const JsonValue* desc = json_member(root, "description");
    html_to_text(json_string(json_member(desc, "short"), ""), d->summary, sizeof d->summary);
    html_to_text(json_string(json_member(desc, "full"), ""), d->description, sizeof d->description);
    json_free(doc);
}

// Has three outcomes: true with the details filled, false with *deferred for another try later, or
// false with *use_collection when the caller should look in the thumbnail collection instead.
bool x360_art_lookup(const char* game_file, const char* folder, GameDetails* details, bool* deferred, bool* use_collection) {
    *deferred = false;
    *use_collection = false;
    char cover[PATH_BYTES], backdrop[PATH_BYTES], box[PATH_BYTES], info[PATH_BYTES], path[PATH_BYTES], url[URL_BYTES];
    join(cover, sizeof cover, folder, "cover.jpg");
    join(backdrop, sizeof backdrop, folder, "backdrop.jpg");
    join(box, sizeof box, folder, "box.jpg");
    join(info, sizeof info, folder, "info.json");
    if (!nonempty(cover)) {
        join(path, sizeof path, folder, "x360none.txt");
        // The marker skips only the Xbox sources; the caller still goes on to the collection.
        if (fresh(path, BOXART_NONE_FRESH_SECONDS, true)) {
            *use_collection = true;
            return false;
        }
        if (art_collection_paused()) {
            *deferred = true;
            return false;
        }
        make_folders(folder);
        ByteSource src = file_source(game_file);
        char id[9];
        // Without an id neither address can be built. The marker spares reading the game file
        // again while it is fresh.
        if (!xbox360_title_id(&src, id)) {
            delete_file(box);
            write_marker(folder, "x360none.txt", "none\n");
            *use_collection = true;
            return false;
        }
        char upper[9], lower[9];
        // Nine steps cover the eight characters and the terminator. The two hosts want the id in
        // different cases.
        for (int i = 0; i < 9; i++) upper[i] = (char)toupper((unsigned char)id[i]), lower[i] = (char)tolower((unsigned char)id[i]);
        uint32_t status = 0;
        service_url(url, sizeof url, "https://" GITHUB_RAW_HOST "/xenia-manager/x360db/main/titles/%s/artwork/boxart.jpg", upper);
        bool got = art_collection_fetch(url, box, &status, deferred);
        // The marketplace is asked only after a plain failure; a deferral leaves the whole lookup
        // for later.
        if (!got && !*deferred) {
            service_url(url, sizeof url, "http://" MARKETPLACE_HOST "/content/images/66acd000-77fe-1000-9115-d802%s/1033/boxartlg.jpg",
                        lower);
            got = art_collection_fetch(url, box, &status, deferred);
        }
        if (*deferred) return false;
        bool usable = got && g_make_cover;
        if (usable) {
            // The cover is made last: while it is missing, a lookup cut short by the program's end
            // is made again from the start rather than left without its backdrop or details.
            bool ignored = false;
            service_url(url, sizeof url, "https://" GITHUB_RAW_HOST "/xenia-manager/x360db/main/titles/%s/artwork/background.jpg", upper);
            // The box picture must still be on disk here, since it is the source of the backdrop
            // when no background can be fetched. A deferral of these extras goes to ignored and
            // does not hold up the cover.
            if (!art_collection_fetch(url, backdrop, &status, &ignored) && g_make_backdrop) g_make_backdrop(box, backdrop);
            service_url(url, sizeof url, "https://" GITHUB_RAW_HOST "/xenia-manager/x360db/main/titles/%s/info.json", upper);
            art_collection_fetch(url, info, &status, &ignored);
            usable = g_make_cover(box, cover);
        }
        delete_file(box);
        if (!usable) {
            log_line("art: no Xbox 360 box art for title %s", upper);
            // Removed so that the folder does not keep a backdrop and details for a game without a
            // cover.
            delete_file(backdrop);
            delete_file(info);
            write_marker(folder, "x360none.txt", "none\n");
            *use_collection = true;
            return false;
        }
    } else {
        delete_file(box);  // left by a lookup that ended between making the cover and tidying up
    }
    copy_text(details->cover_file, ART_PATH_BYTES, cover);
    if (nonempty(backdrop)) copy_text(details->backdrop_file, ART_PATH_BYTES, backdrop);
    // Read on every call, also when the cover was already there, because the details are kept only
    // in info.json. If that file is missing, the text fields are left as they were.
    read_x360_info(info, details);
    return true;
}

// ---- the worker's entry ---------------------------------------------------------------------------

bool roms_lookup(const ArtLookupIn* in, ArtLookupOut* out) {
    const char* system = in->libretro_system ? in->libretro_system : "";
    if (strcmp(system, "Microsoft - Xbox 360") == 0 && in->game_file && in->game_file[0]) {
        bool use_collection = false;
        if (x360_art_lookup(in->game_file, in->folder, &out->details, &out->deferred, &use_collection)) return true;
        // Falls through to the collection only when the Xbox sources have nothing. A deferred
        // lookup stops here, so the collection's art does not settle the game too early.
        if (!use_collection || out->deferred) return false;
    }
    char matched[BOXART_MATCH_BYTES];
    bool settled = rom_art_lookup(system, in->rom_name ? in->rom_name : "", in->folder, &out->details, matched,
                                  &out->deferred, in->name_from_user);
    if (!settled) return false;
    // A settled lookup without a cover returns false with deferred clear, which tells the caller
    // that nothing was found, as opposed to not yet.
    bool found = out->details.cover_file[0] != 0;
    // The screenshots are passed on as addresses and not fetched here. Both must fit before the
    // count is set, so a caller that goes by shot_count sees either two or none from this step.
    if (found && matched[0] && rom_shot_url(system, "Named_Snaps", matched, out->shots[0], ART_PATH_BYTES) &&
        rom_shot_url(system, "Named_Titles", matched, out->shots[1], ART_PATH_BYTES))
        out->shot_count = 2;
    return found;
}
