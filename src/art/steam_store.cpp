// The Steam store's details, asset names and name search, each answer cached on disk for
// fourteen days; the name keys that match a game to a store item; store HTML as plain text.
#include "art/steam_store.h"

#include <stdio.h>
#include <string.h>

#include "art/json.h"
#include "art/services.h"
#include "core/log.h"
#include "library/game.h"
#include "platform/platform.h"

// Each query checks its id or name, builds a cache path and an address, and lets get_answer choose
// between the disk and the network. The answer is then parsed from the cached file, whether it was
// fetched just now or days ago. One that does not parse is deleted, so that the next call fetches
// again instead of meeting the same bad file until it ages out. The cache folder is the state the
// queries share and must be set before the first of them. Strings found in a JSON tree live in its
// arena, so they are copied or formatted out before json_free.
#define STEAM_STORE_HOST "store.steampowered.com"
#define STEAM_API_HOST "api.steampowered.com"
#define STEAM_CDN_HOST "shared.akamai.steamstatic.com"

// An encoded search term is at most 298 characters, so its address fits in 1200 bytes even behind
// a SOFA_HOSTS base.
enum { APPID_MAX_DIGITS = 20, ANSWER_PATH_BYTES = 480, ADDRESS_BYTES = 1200 };

// Every cache path starts with this; while it is empty they would begin at the root, as
// "/steam/10.json".
static char g_cache_dir[ART_PATH_BYTES];

void steam_set_cache_dir(const char* cache_dir) { copy_text(g_cache_dir, sizeof g_cache_dir, cache_dir); }

// ---- small helpers ------------------------------------------------------------------------------

// make_folders makes the whole path: a file's folder is the path up to its last slash.
static void make_parent(const char* file) {
    char folder[1024];
    copy_text(folder, sizeof folder, file);
    char* slash = strrchr(folder, '/');
    if (slash) {
        *slash = 0;
        make_folders(folder);
    }
}

// An app id comes from outside (a manifest, a search answer) and becomes a file name and a query.
static bool appid_ok(const char* appid) {
    size_t n = strlen(appid);
    // An empty id is refused as well: it would pass the digit loop and name the file ".json".
    if (n == 0 || n > APPID_MAX_DIGITS) return false;
    for (size_t i = 0; i < n; i++)
        if (appid[i] < '0' || appid[i] > '9') return false;
    return true;
}

static bool answer_fresh(const char* path) {
    FileInfo info = file_info(path);
    if (!info.exists || info.is_folder || info.size <= 0) return false;
    // At 1,209,599 seconds an answer is still fresh; at 1,209,600 it is fetched again.
    int64_t age = wall_seconds() - info.modified;
    return age < STEAM_FRESH_SECONDS;
}

// The same test without the age, so that get_answer can fall back on an expired answer.
static bool answer_on_disk(const char* path) {
    FileInfo info = file_info(path);
    return info.exists && !info.is_folder && info.size > 0;
}

// Fresh on disk, or fetched now, or an older answer when the fetch failed. deferred: none at all
// and the store refused or did not answer.
static bool get_answer(const char* url, const char* path, int spacing_ms, bool* deferred) {
    if (answer_fresh(path)) return true;
    uint32_t status = 0;
    // url is empty when service_url could not fit the address; no request is made then.
    if (url[0] && art_store_fetch(url, path, spacing_ms, &status)) return true;
    // This return comes before deferred is touched: a caller that gets an old answer is not told
    // the store refused.
    if (answer_on_disk(path)) return true;
    if (deferred && art_status_refused(status)) *deferred = true;
    return false;
}

// Appends one piece to a list: "Action", then "RPG", gives "Action, RPG". out must already hold a
// string shorter than width, or width - n would wrap; a piece that doesn't fit is cut.
static void join_text(char* out, size_t width, const char* piece) {
    if (!piece || !piece[0]) return;
    size_t n = strlen(out);
    if (n > 0) snprintf(out + n, width - n, ", %s", piece);
    else snprintf(out, width, "%s", piece);
}

// Takes null, so the result of a json_member lookup can be tested directly.
static bool is_kind(const JsonValue* v, JsonKind kind) { return v && v->kind == kind; }

// ---- details ------------------------------------------------------------------------------------

SteamRead steam_read_details(const void* json, size_t size, const char* appid, GameDetails* out,
                             char shots[ART_MAX_SHOTS][ART_PATH_BYTES], int* shot_count) {
    // Cleared before the first return, so a BAD or UNKNOWN_APP answer leaves empty fields, not the
    // previous game's.
    memset(out, 0, sizeof *out);
    for (int i = 0; i < ART_MAX_SHOTS; i++) shots[i][0] = 0;
    *shot_count = 0;
    JsonDoc* doc = json_parse_bytes(json, size);
    if (!doc) return STEAM_READ_BAD;
    // The answer's root has the app id itself as the key: {"10": {"success": true, "data":
    // {...}}}.
    const JsonValue* app = json_member(json_root(doc), appid);
    if (!is_kind(app, JSON_OBJECT)) {
        json_free(doc);
        return STEAM_READ_BAD;
    }
    const JsonValue* data = json_member(app, "data");
    // Valid JSON that holds no details is told apart from BAD, so steam_details keeps the file and
    // the store is not asked again while it is fresh.
    if (!is_kind(json_member(app, "success"), JSON_TRUE) || !is_kind(data, JSON_OBJECT)) {
        json_free(doc);
        return STEAM_READ_UNKNOWN_APP;
    }
    char joined[96] = "";
    const JsonValue* genres = json_member(data, "genres");
    if (is_kind(genres, JSON_ARRAY)) {
        int n = 0;
        // n counts array entries here, so a genre without a description still uses one of the
        // three places.
        for (const JsonValue* g = genres->first_child; g && n < 3; g = g->next, n++)
            join_text(joined, sizeof joined, json_string(json_member(g, "description"), ""));
    }
    COPY_FIELD(out->genres, joined);
    const char* lists[2] = {"developers", "publishers"};
    char* dests[2] = {out->developers, out->publishers};
    for (int k = 0; k < 2; k++) {
        // joined is shared by all three lists; without this reset the developers would follow the
        // genres.
        joined[0] = 0;
        const JsonValue* list = json_member(data, lists[k]);
        if (is_kind(list, JSON_ARRAY)) {
            int n = 0;
            for (const JsonValue* v = list->first_child; v && n < 2; v = v->next) {
                // Skipped before n++, so an entry that isn't a string uses up neither of the two
                // places.
                if (v->kind != JSON_STRING) continue;
                join_text(joined, sizeof joined, v->text);
                n++;
            }
        }
        copy_text(dests[k], 96, joined);
    }
    // A missing release_date gives null, which the outer json_member accepts, and the result is
    // the "" fallback.
    COPY_FIELD(out->release_date, json_string(json_member(json_member(data, "release_date"), "date"), ""));
    COPY_FIELD(out->controller_support, json_string(json_member(data, "controller_support"), ""));
    double score = json_number(json_member(json_member(data, "metacritic"), "score"), 0);
    // Anything outside the range becomes 0, the same as no score; a fraction is dropped, so 87.9
    // gives 87.
    out->metacritic = score > 0 && score <= 100 ? (int32_t)score : 0;
    html_to_text(json_string(json_member(data, "short_description"), ""), out->summary, sizeof out->summary);
    html_to_text(json_string(json_member(data, "about_the_game"), ""), out->description, sizeof out->description);
    const JsonValue* list = json_member(data, "screenshots");
    if (is_kind(list, JSON_ARRAY)) {
        // An entry without path_full still takes a slot, as an empty string.
        for (const JsonValue* s = list->first_child; s && *shot_count < ART_MAX_SHOTS; s = s->next) {
            copy_text(shots[*shot_count], ART_PATH_BYTES, json_string(json_member(s, "path_full"), ""));
            (*shot_count)++;
        }
    }
    // The strings used above point into the arena this frees; all of them have been copied by now.
    json_free(doc);
    return STEAM_READ_OK;
}

bool steam_details(const char* appid, GameDetails* out, char shots[ART_MAX_SHOTS][ART_PATH_BYTES], int* shot_count,
                   bool* deferred) {
    // steam_read_details clears these too, but the returns before it would leave them unset.
    memset(out, 0, sizeof *out);
    *shot_count = 0;
    *deferred = false;
    if (!appid_ok(appid)) return false;
    char path[ANSWER_PATH_BYTES], url[ADDRESS_BYTES];
    snprintf(path, sizeof path, "%s/steam/%s.json", g_cache_dir, appid);
    // The folder has to exist before get_answer, whose fetch puts the answer at this path.
    make_parent(path);
    service_url(url, sizeof url, "https://" STEAM_STORE_HOST "/api/appdetails?appids=%s&l=english", appid);
    if (!get_answer(url, path, STORE_SPACING_QUERY_MS, deferred)) return false;
    FileText text = read_whole_file(path);
    // A file that can't be read counts as BAD and is deleted like one that doesn't parse.
    SteamRead r = text.data ? steam_read_details(text.data, text.size, appid, out, shots, shot_count) : STEAM_READ_BAD;
    free_file_text(&text);
    if (r == STEAM_READ_BAD) {
        log_line("art: the Steam details of %s are not readable; deleted", appid);
        delete_file(path);
    }
    return r == STEAM_READ_OK;
}

// ---- asset names --------------------------------------------------------------------------------

// A file name or format from the answer becomes part of an address: only plain path and query
// bytes (the store's formats end in a "?t=" version), never a way up or out of the host.
static bool address_part_ok(const char* s) {
    if (strstr(s, "..") || strstr(s, "//")) return false;
    for (const char* p = s; *p; p++) {
        char c = *p;
        // '$', '{' and '}' are let through for the ${FILENAME} marker. '%' is not, so an escaped
        // dot or slash such as "%2e" is refused too.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-' || c == '/' || c == '$' || c == '{' || c == '}' || c == '?' || c == '=' || c == '&';
        if (!ok) return false;
    }
    return true;
}

bool steam_asset_url(const char* appid, SteamPicture which, char out[STEAM_URL_BYTES]) {
    out[0] = 0;
    // No logo is looked up here, so it is refused before any request is made.
    if (which == STEAM_LOGO || !appid_ok(appid)) return false;
    char path[ANSWER_PATH_BYTES], url[ADDRESS_BYTES];
    snprintf(path, sizeof path, "%s/steam/%s.assets.json", g_cache_dir, appid);
    make_parent(path);
    // The query is percent-encoded JSON: printf turns each "%%" into one "%", so "%%7B" is sent as
    // "%7B", a '{'. The id goes in without quotes, as a number, which appid_ok's digits-only rule
    // allows.
    service_url(url, sizeof url,
                "https://" STEAM_API_HOST "/IStoreBrowseService/GetItems/v1?input_json="
                "%%7B%%22ids%%22%%3A%%5B%%7B%%22appid%%22%%3A%s%%7D%%5D%%2C%%22context%%22%%3A%%7B%%22country_code"
                "%%22%%3A%%22US%%22%%2C%%22language%%22%%3A%%22english%%22%%7D%%2C%%22data_request%%22%%3A%%7B%%22"
                "include_assets%%22%%3Atrue%%7D%%7D",
                appid);
    // With no deferred flag, the caller sees a refused request and a missing picture as the same
    // false.
    if (!get_answer(url, path, STORE_SPACING_ASSETS_MS, nullptr)) return false;
    JsonDoc* doc = json_parse_file(path);
    if (!doc) {
        delete_file(path);
        return false;
    }
    const JsonValue* items = json_member(json_member(json_root(doc), "response"), "store_items");
    // One id was asked for, so only the first item is read. If any level is missing, format and
    // file end up empty and the test below fails.
    const JsonValue* first = is_kind(items, JSON_ARRAY) ? items->first_child : nullptr;
    const JsonValue* assets = json_member(first, "assets");
    const char* format = json_string(json_member(assets, "asset_url_format"), "");
    const char* file = "";
    if (which == STEAM_BACKDROP) {
        file = json_string(json_member(assets, "library_hero"), "");
    } else {
        file = json_string(json_member(assets, "library_capsule_2x"), "");
        // The double-size cover is preferred; the plain one stands in when it is absent.
        if (!file[0]) file = json_string(json_member(assets, "library_capsule"), "");
    }
    const char* marker = strstr(format, "${FILENAME}");
    bool made = false;
    if (marker && file[0] && address_part_ok(format) && address_part_ok(file)) {
        // The file name replaces the marker and the text on both sides stays:
        // "apps/10/${FILENAME}?t=5" with "hero.jpg" gives "apps/10/hero.jpg?t=5".
        made = service_url(out, STEAM_URL_BYTES, "https://" STEAM_CDN_HOST "/store_item_assets/%.*s%s%s",
                           (int)(marker - format), format, file, marker + strlen("${FILENAME}"));
    }
    json_free(doc);
    return made;
}

// ---- name search --------------------------------------------------------------------------------

void steam_name_key(const char* name, char key[STEAM_KEY_BYTES]) {
    // "Half-Life 2" becomes "halflife2". Bytes outside ASCII are dropped, so a name with no Latin
    // letters or digits gives an empty key.
    int n = 0;
    for (const char* p = name; *p && n < STEAM_KEY_BYTES - 1; p++) {
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key[n++] = c;
    }
    key[n] = 0;
}

int steam_match_score(const char* name_key, const char* item_key) {
    // An empty key is a prefix of every item key and would match almost anything short.
    if (!name_key[0]) return 0;
    if (strcmp(name_key, item_key) == 0) return 3;
    size_t a = strlen(name_key), b = strlen(item_key);
    // b <= a is tested first because b - a is unsigned and would wrap. "doom" against "doomgoty"
    // passes with a suffix of 4.
    if (b <= a || b - a > 4 || strncmp(name_key, item_key, a) != 0) return 0;
    const char* rest = item_key + a;
    // "portal" must not match "portal2".
    if (rest[0] >= '0' && rest[0] <= '9') return 0;
    // The suffix must equal one of these: "hadesii" is refused for "hades", but "doomvr" still
    // scores 1 for "doom".
    static const char* const sequels[] = {"ii", "iii", "iv", "v", "vi", "x"};
    for (const char* s : sequels)
        if (strcmp(rest, s) == 0) return 0;
    return 1;
}

void steam_encode_term(const char* name, char* out, size_t width) {
    size_t n = 0;
    if (width == 0) return;
    out[0] = 0;
    // The limit is tested before each byte, so an escape begun at 295 ends at 298. Bytes are read
    // unsigned so that 0xE9 prints as "%E9", without sign extension.
    for (const unsigned char* p = (const unsigned char*)name; *p && n < STEAM_TERM_LIMIT; p++) {
        unsigned char c = *p;
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Room for a whole "%XX" and the NUL, so an escape is never split.
        if (n + 4 > width) break;
        if (keep) out[n++] = (char)c;
        else n += (size_t)snprintf(out + n, width - n, "%%%02X", c);
    }
    out[n] = 0;
}

void steam_search_hash(const char* name, char out[17]) {
    // The raw name is hashed, not its key, so spellings that differ only in case are cached
    // separately. Zero padding keeps every file name 16 digits long.
    snprintf(out, 17, "%016llx", (unsigned long long)fnv1a(FNV_OFFSET, name, strlen(name)));
}

bool steam_read_search(const void* json, size_t size, const char* name, char appid[32], bool* parsed) {
    appid[0] = 0;
    JsonDoc* doc = json_parse_bytes(json, size);
    *parsed = doc != nullptr;
    // parsed separates a broken answer from a readable one with no match; only the first makes
    // steam_search delete the file.
    if (!doc) return false;
    char key[STEAM_KEY_BYTES], item_key[STEAM_KEY_BYTES];
    steam_name_key(name, key);
    int best = 0;
    const JsonValue* items = json_member(json_root(doc), "items");
    for (const JsonValue* it = is_kind(items, JSON_ARRAY) ? items->first_child : nullptr; it; it = it->next) {
        const JsonValue* id = json_member(it, "id");
        // A double holds whole numbers below 1e15 exactly, so "%.0f" prints the id digit for
        // digit. The negated test also refuses NaN.
        if (!is_kind(id, JSON_NUMBER) || !(id->number >= 1 && id->number < 1e15)) continue;
        steam_name_key(json_string(json_member(it, "name"), ""), item_key);
        int score = steam_match_score(key, item_key);
        // Strictly greater, so among equal scores the item listed first wins.
        if (score > best) {
            best = score;
            snprintf(appid, 32, "%.0f", id->number);
        }
    }
    json_free(doc);
    return best > 0;
}

bool steam_search(const char* name, char appid[32], bool* deferred) {
    appid[0] = 0;
    *deferred = false;
    char key[STEAM_KEY_BYTES];
    steam_name_key(name, key);
    if (!key[0]) return false;  // nothing could match: no reason to ask the store
    char hash[17], path[ANSWER_PATH_BYTES], term[STEAM_TERM_LIMIT + 8], url[ADDRESS_BYTES];
    steam_search_hash(name, hash);
    snprintf(path, sizeof path, "%s/search/%s.json", g_cache_dir, hash);
    make_parent(path);
    steam_encode_term(name, term, sizeof term);
    service_url(url, sizeof url, "https://" STEAM_STORE_HOST "/api/storesearch/?term=%s&l=english&cc=US", term);
    if (!get_answer(url, path, STORE_SPACING_QUERY_MS, deferred)) return false;
    FileText text = read_whole_file(path);
    bool parsed = false;
    // When the file can't be read, parsed stays false and the file is deleted below. A readable
    // answer without a match is kept.
    bool found = text.data && steam_read_search(text.data, text.size, name, appid, &parsed);
    free_file_text(&text);
    if (!parsed) {
        log_line("art: the Steam search answer for \"%s\" is not readable; deleted", name);
        delete_file(path);
    }
    return found;
}

// ---- HTML to text -------------------------------------------------------------------------------

struct Entity {
    const char* name;
    // At most 7 bytes, as decode_entity copies it into a char[8].
    const char* text;
};

static const Entity ENTITIES[] = {
    {"amp", "&"},     {"lt", "<"},        {"gt", ">"},    {"quot", "\""},      {"apos", "'"},     {"nbsp", " "},
    {"reg", "\xC2\xAE"}, {"trade", "\xE2\x84\xA2"}, {"copy", "\xC2\xA9"}, {"mdash", " - "}, {"ndash", "-"},
    {"hellip", "..."}, {"rsquo", "'"}, {"lsquo", "'"}, {"rdquo", "\""}, {"ldquo", "\""}, {"bull", "\xC2\xB7"},
};

// The entity starting at s[0] == '&': its length through ';' and its text (maybe empty), or 0.
static size_t decode_entity(const char* s, char text[8]) {
    const char* semi = nullptr;
    // The ';' must come within ten bytes, so the '&' in "Sword & Sorcery" is not joined to a
    // semicolon far behind it.
    for (int i = 1; i <= 10 && s[i]; i++)
        if (s[i] == ';') {
            semi = s + i;
            break;
        }
    if (!semi) return 0;
    // For "&amp;" semi is at 4, so name_len is 3 and used is 5.
    size_t name_len = (size_t)(semi - s - 1);
    size_t used = name_len + 2;
    text[0] = 0;
    if (name_len >= 2 && s[1] == '#') {
        bool hex = s[2] == 'x' || s[2] == 'X';
        const char* p = s + (hex ? 3 : 2);
        // "&#x;" has no digits and is not an entity.
        if (p == semi) return 0;
        unsigned long code = 0;
        for (; p < semi; p++) {
            int d;
            if (*p >= '0' && *p <= '9') d = *p - '0';
            else if (hex && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
            else if (hex && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
            else return 0;
            // This can't overflow: name_len is at most 9, which leaves 8 decimal or 7 hex digits.
            code = code * (hex ? 16 : 10) + (unsigned long)d;
        }
        // Control codes become a space. A code above 0xFFFF gives empty text but still returns its
        // length, so the entity vanishes from the output.
        if (code < 32 || code == 127) snprintf(text, 8, " ");
        else if (code == 0x2013 || code == 0x2014) snprintf(text, 8, "-");
        else if (code == 0x2018 || code == 0x2019) snprintf(text, 8, "'");
        else if (code == 0x201C || code == 0x201D) snprintf(text, 8, "\"");
        else if (code > 0xFFFF) text[0] = 0;
        else if (code >= 0x800) {
            // Three-byte UTF-8: 0x20AC becomes E2 82 AC.
            text[0] = (char)(0xE0 | (code >> 12));
            text[1] = (char)(0x80 | ((code >> 6) & 0x3F));
            text[2] = (char)(0x80 | (code & 0x3F));
            text[3] = 0;
        } else if (code >= 128) {
            // Two-byte UTF-8: 0xE9 becomes C3 A9.
            text[0] = (char)(0xC0 | (code >> 6));
            text[1] = (char)(0x80 | (code & 0x3F));
            text[2] = 0;
        } else {
            text[0] = (char)code;
            text[1] = 0;
        }
        return used;
    }
    for (const Entity& e : ENTITIES)
        if (strlen(e.name) == name_len && strncmp(e.name, s + 1, name_len) == 0) {
            snprintf(text, 8, "%s", e.text);
            return used;
        }
    // An unknown name returns 0, and html_to_text then writes the '&' as it stands.
    return 0;
}

struct TextOut {
    char* out;
    size_t capacity, len;
    // line_start: nothing is on the current line yet, so blanks there are dropped. space_pending:
    // whitespace was seen but not written yet.
    bool line_start, space_pending;
};

// Output stops 8 bytes short of the capacity and the rest is dropped. The first test keeps
// capacity - 8 from wrapping; a buffer of 8 bytes or fewer stays empty.
static void put(TextOut* t, char c) {
    if (t->capacity > 8 && t->len < t->capacity - 8) t->out[t->len++] = c;
}

static void put_char(TextOut* t, char c) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        t->space_pending = true;
        return;
    }
    // The space is written only once a visible character follows, so a run of blanks and line ends
    // becomes one space.
    if (t->space_pending && !t->line_start) put(t, ' ');
    put(t, c);
    t->space_pending = t->line_start = false;
}

static bool starts(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

void html_to_text(const char* html, char* out, size_t capacity) {
    if (!out || capacity == 0) return;
    TextOut t = {out, capacity, 0, true, false};
    for (const char* p = html ? html : ""; *p;) {
        if (*p == '<') {
            const char* end = strchr(p, '>');
            // A tag that never closes ends the text; what follows it is dropped.
            if (!end) break;
            // Prefixes also catch tags with attributes, such as "<p class=...>".
            bool breaks = starts(p, "<br") || starts(p, "</p") || starts(p, "<p") || starts(p, "</h") ||
                          starts(p, "<li") || starts(p, "</ul") || starts(p, "<h");
            // The line_start test makes one break of neighbouring tags: "One</p><p>Two" gives two
            // lines with no empty one between.
            if (breaks && t.len > 0 && !t.line_start) {
                put(&t, '\n');
                t.line_start = true;
                t.space_pending = false;
            }
            if (starts(p, "<li")) {
                // Written with put, since put_char would hold the blank back as pending.
                put(&t, '-');
                put(&t, ' ');
                t.line_start = false;
            }
            p = end + 1;
        } else if (*p == '&') {
            char text[8];
            size_t used = decode_entity(p, text);
            if (used == 0) {
                put_char(&t, *p++);
                continue;
            }
            // Decoded text is not scanned for tags, so "&lt;b&gt;" comes out as a literal "<b>",
            // while "&nbsp;" folds into the blanks around it.
            for (const char* q = text; *q; q++) put_char(&t, *q);
            p += used;
        } else {
            put_char(&t, *p++);
        }
    }
    while (t.len > 0 && (out[t.len - 1] == ' ' || out[t.len - 1] == '\n')) t.len--;
    out[t.len < capacity ? t.len : capacity - 1] = 0;
}
