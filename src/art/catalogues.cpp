// GOG's catalogue and the Microsoft Store catalogue: the lookups, their ".none" markers for ids
// the store does not know, and the lenient readers of their answers. The cache files, freshness,
// the store clock and html_to_text are shared with art/steam_store.
#include "art/catalogues.h"

#include <stdio.h>
#include <string.h>

#include "art/json.h"
#include "art/services.h"
#include "art/steam_store.h"
#include "core/log.h"
#include "library/game.h"
#include "platform/platform.h"
#include "platform/text.h"

// Turns a store's id for a game into its details, screenshot addresses and picture addresses. Both
// stores take one path: the id is checked, the address built, and look_up gets the answer onto
// disk and hands its bytes to that store's reader. The readers touch neither network nor disk;
// they fill a GameDetails and a CatalogueFind, which the worker's forms copy into an ArtLookupOut.
// Both structures are cleared before any other step, so a lookup that returns false leaves them
// empty.
#define GOG_API_HOST "api.gog.com"
#define MSSTORE_HOST "storeedgefd.dsx.mp.microsoft.com"

enum {
    GOG_ID_MAX = 40,
    MSSTORE_ID_BYTES = 12,
    MSSTORE_URL_MAX = 300,
    // Also passed as the width of the genres and developers fields in gog_read_details, so those
    // fields must be at least this large.
    JOINED_BYTES = 96,
    ANSWER_PATH_BYTES = 480,
    ADDRESS_BYTES = 1200,
};

// ---- small helpers ------------------------------------------------------------------------------

static bool is_kind(const JsonValue* v, JsonKind kind) { return v && v->kind == kind; }

// The Microsoft Store's answers are not strict about the letter case of their keys.
static const JsonValue* member_any_case(const JsonValue* v, const char* key) {
    // Null and non-objects give null, so a missing parent needs no check of its own before its
    // members are asked for.
    if (!is_kind(v, JSON_OBJECT)) return nullptr;
    // An exact spelling wins even when a member differing only in case stands earlier in the
    // object.
    const JsonValue* exact = json_member(v, key);
    if (exact) return exact;
    for (const JsonValue* m = v->first_child; m; m = m->next)
        if (m->key && same_ascii_nocase(m->key, key)) return m;
    return nullptr;
}

// Appends ", piece" (or piece first) only when the whole text stays under 96 bytes.
static void add_piece(char out[JOINED_BYTES], const char* piece) {
    if (!piece || !piece[0]) return;
    // The separator counts only when something is already there. With 90 bytes in out, a piece of
    // 3 gives 90 + 2 + 3 = 95 and fits with its NUL; a piece of 4 gives 96 and is left out whole.
    // A shorter piece that comes later may still be added.
    size_t n = strlen(out), k = strlen(piece), sep = n ? 2 : 0;
    if (n + sep + k >= JOINED_BYTES) return;
    snprintf(out + n, JOINED_BYTES - n, "%s%s", sep ? ", " : "", piece);
}

// An accepted id becomes part of a cache file name and of a web address, so slashes, dots and
// percent signs must not get through. An empty id passes here; the callers check the length.
static bool id_chars_ok(const char* id, const char* extra) {
    for (const char* p = id; *p; p++) {
        char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c && strchr(extra, c));
        if (!ok) return false;
    }
    return true;
}

bool gog_id_ok(const char* id) {
    size_t n = strlen(id);
    return n > 0 && n <= GOG_ID_MAX && id_chars_ok(id, "-_");
}

bool msstore_id_ok(const char* id) { return strlen(id) == MSSTORE_ID_BYTES && id_chars_ok(id, ""); }

// A picture address from an answer: http(s) only, nothing that could end or split an address.
static bool web_address_ok(const char* url, bool https_only) {
    // The comparison is case-sensitive, and an empty address fails it too, so callers need no
    // separate test for a missing one.
    bool https = strncmp(url, "https://", 8) == 0;
    if (!https && (https_only || strncmp(url, "http://", 7) != 0)) return false;
    for (const char* p = url; *p; p++)
        if ((unsigned char)*p <= 32 || *p == '"' || *p == '\\' || (unsigned char)*p == 127) return false;
    return true;
}

// The digits at text[at...], or -1 when none stand there.
static int number_at(const char* text, size_t length, size_t at) {
    if (at >= length || text[at] < '0' || text[at] > '9') return -1;
    int v = 0;
    // The bound on v stops the loop after six significant digits, so a long run can't overflow the
    // int: "1234567" gives 123456, which the callers' year and month ranges then refuse.
    for (size_t i = at; i < length && text[i] >= '0' && text[i] <= '9' && v < 100000; i++) v = v * 10 + (text[i] - '0');
    return v;
}

// Reads fixed positions: for "2015-03-05T00:00" the year starts at 0, the month at 5 and the day
// at 8, and each number ends at the first non-digit. The separators themselves are not checked.
void catalogue_release_date(const char* text, int first_year, int last_year, char* out, size_t width) {
    static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (width) out[0] = 0;
    if (!text) return;
    size_t n = strlen(text);
    int year = number_at(text, n, 0);
    // The length tests keep a short text from giving half a field: "2015-3" has six characters, so
    // its month stays 0 and the date comes out empty.
    int month = n >= 7 ? number_at(text, n, 5) : 0;
    int day = n >= 10 ? number_at(text, n, 8) : 0;
    // A text that does not start with a digit has year -1, which falls below the first year the
    // callers here pass.
    if (year < first_year || year > last_year || month < 1 || month > 12) return;
    // A date given to the month alone shows no day rather than a day 0.
    if (day > 0 && day <= 31) snprintf(out, width, "%s %d, %d", MONTHS[month - 1], day, year);
    else snprintf(out, width, "%s %d", MONTHS[month - 1], year);
}

static void clear_outputs(GameDetails* out, CatalogueFind* find) {
    memset(out, 0, sizeof *out);
    memset(find, 0, sizeof *find);
}

// Must run after the description is filled, because an empty summary falls back to its first 400
// bytes.
static void set_summary(GameDetails* out, const char* summary_html) {
    html_to_text(summary_html, out->summary, sizeof out->summary);
    if (!out->summary[0]) snprintf(out->summary, sizeof out->summary, "%.400s", out->description);
}

// ---- GOG ----------------------------------------------------------------------------------------

CatalogueRead gog_read_details(const void* json, size_t size, GameDetails* out, CatalogueFind* find) {
    clear_outputs(out, find);
    JsonDoc* doc = json_parse_bytes(json, size);
    if (!doc) return CATALOGUE_READ_BAD;
    // Every text taken from here on points into doc, so it has to be copied out before json_free.
    const JsonValue* root = json_root(doc);
    const JsonValue* embedded = json_member(root, "_embedded");
    if (!is_kind(embedded, JSON_OBJECT)) {
        json_free(doc);
        return CATALOGUE_READ_BAD;
    }
    // The three arrays run in parallel: up to three tags go to the genres and up to two developers
    // to the developers.
    const char* lists[2] = {"tags", "developers"};
    char* dests[2] = {out->genres, out->developers};
    const int most[2] = {3, 2};
    for (int k = 0; k < 2; k++) {
        char joined[JOINED_BYTES] = "";
        const JsonValue* list = json_member(embedded, lists[k]);
        int n = 0;
        // n counts the entries looked at, not the pieces added, so an entry without a name still
        // uses up one of the places.
        for (const JsonValue* v = is_kind(list, JSON_ARRAY) ? list->first_child : nullptr; v && n < most[k];
             v = v->next, n++)
            add_piece(joined, json_string(json_member(v, "name"), ""));
        copy_text(dests[k], JOINED_BYTES, joined);
    }
    COPY_FIELD(out->publishers, json_string(json_member(json_member(embedded, "publisher"), "name"), ""));
    const char* date = json_string(json_member(json_member(embedded, "product"), "globalReleaseDate"), "");
    catalogue_release_date(date, 1971, 9999, out->release_date, sizeof out->release_date);
    html_to_text(json_string(json_member(root, "description"), ""), out->description, sizeof out->description);
    set_summary(out, json_string(json_member(root, "overview"), ""));

    const JsonValue* shots = json_member(embedded, "screenshots");
    for (const JsonValue* s = is_kind(shots, JSON_ARRAY) ? shots->first_child : nullptr;
         s && find->shot_count < ART_MAX_SHOTS; s = s->next) {
        // A missing link at any level turns into the empty string, which has no marker and is
        // skipped below.
        const char* href = json_string(json_member(json_member(json_member(s, "_links"), "self"), "href"), "");
        const char* marker = strstr(href, "{formatter}");
        if (!marker) continue;
        char* dest = find->shots[find->shot_count];
        // The address is a template whose marker is replaced by a picture format:
        // "a_{formatter}.jpg" becomes "a_ggvgl.jpg". The first %.*s copies just the part before
        // the marker.
        int made = snprintf(dest, ART_PATH_BYTES, "%.*sggvgl%s", (int)(marker - href), href, marker + strlen("{formatter}"));
        // A result that was cut is refused along with a malformed one. The slot is emptied and the
        // count left alone, so the next screenshot reuses it and the kept ones stay without gaps.
        if (made <= 0 || made >= ART_PATH_BYTES || !web_address_ok(dest, false)) {
            dest[0] = 0;
            continue;
        }
        find->shot_count++;
    }
    const JsonValue* links = json_member(root, "_links");
    // The order must match CataloguePicture (backdrop, cover, logo), since i indexes both.
    const char* names[CATALOGUE_PICTURES] = {"backgroundImage", "boxArtImage", "logo"};
    for (int i = 0; i < CATALOGUE_PICTURES; i++) {
        const char* href = json_string(json_member(json_member(links, names[i]), "href"), "");
        // An address that does not fit is dropped rather than cut, because a cut one would point
        // elsewhere.
        if (strlen(href) < ART_PATH_BYTES && web_address_ok(href, false)) COPY_FIELD(find->pictures[i], href);
    }
    json_free(doc);
    return CATALOGUE_READ_OK;
}

// ---- the Microsoft Store ------------------------------------------------------------------------

CatalogueRead msstore_read_details(const void* json, size_t size, GameDetails* out, CatalogueFind* find) {
    clear_outputs(out, find);
    JsonDoc* doc = json_parse_bytes(json, size);
    if (!doc) return CATALOGUE_READ_BAD;
    // All keys below this one are also looked up without regard to case; only the root's own shape
    // decides between OK and BAD, and missing members just leave their fields empty.
    const JsonValue* payload = member_any_case(json_root(doc), "Payload");
    if (!is_kind(payload, JSON_OBJECT)) {
        json_free(doc);
        return CATALOGUE_READ_BAD;
    }
    COPY_FIELD(out->developers, json_string(member_any_case(payload, "DeveloperName"), ""));
    COPY_FIELD(out->publishers, json_string(member_any_case(payload, "PublisherName"), ""));
    char joined[JOINED_BYTES] = "";
    const JsonValue* categories = member_any_case(payload, "Categories");
    // There is no limit on the number of categories; add_piece drops those that no longer fit.
    for (const JsonValue* c = is_kind(categories, JSON_ARRAY) ? categories->first_child : nullptr; c; c = c->next)
        if (c->kind == JSON_STRING) add_piece(joined, c->text);
    COPY_FIELD(out->genres, joined);
    // The last year accepted is 2099 here, so a date in 2999 leaves the field empty, while the GOG
    // reader would show it.
    catalogue_release_date(json_string(member_any_case(payload, "ReleaseDateUtc"), ""), 1971, 2099, out->release_date,
                           sizeof out->release_date);
    html_to_text(json_string(member_any_case(payload, "Description"), ""), out->description, sizeof out->description);
    set_summary(out, json_string(member_any_case(payload, "ShortDescription"), ""));

    // Held aside until the loop ends, because a Poster, which is preferred as the cover, may come
    // after the BoxArt in the list.
    char box_art[ART_PATH_BYTES] = "";
    const JsonValue* images = member_any_case(payload, "Images");
    for (const JsonValue* im = is_kind(images, JSON_ARRAY) ? images->first_child : nullptr; im; im = im->next) {
        const char* type = json_string(member_any_case(im, "ImageType"), "");
        const char* url = json_string(member_any_case(im, "Url"), "");
        // The length is checked before a size query is appended, as the calls below do not look at
        // whether their text was cut.
        if (strlen(url) > MSSTORE_URL_MAX || !web_address_ok(url, true)) continue;
        if (same_ascii_nocase(type, "Poster")) {
            // The first picture of a kind wins; later ones are ignored. The query asks the store
            // for a fitting size, here 600 by 900.
            if (!find->pictures[CATALOGUE_COVER][0])
                snprintf(find->pictures[CATALOGUE_COVER], ART_PATH_BYTES, "%s?w=600&h=900&q=90&format=jpg", url);
        } else if (same_ascii_nocase(type, "BoxArt")) {
            if (!box_art[0]) snprintf(box_art, sizeof box_art, "%s?w=900&h=900&q=90&format=jpg", url);
        } else if (same_ascii_nocase(type, "hero") || same_ascii_nocase(type, "SuperHeroArt")) {
            if (!find->pictures[CATALOGUE_BACKDROP][0])
                snprintf(find->pictures[CATALOGUE_BACKDROP], ART_PATH_BYTES, "%s?w=1920&q=85&format=jpg", url);
        } else if (same_ascii_nocase(type, "Screenshot")) {
            if (find->shot_count < ART_MAX_SHOTS)
                snprintf(find->shots[find->shot_count++], ART_PATH_BYTES, "%s?w=1280&q=85&format=jpg", url);
        }
    }
    // Without either kind the cover stays empty. No image type is mapped to the logo, so that
    // address is always empty for this store.
    if (!find->pictures[CATALOGUE_COVER][0]) COPY_FIELD(find->pictures[CATALOGUE_COVER], box_art);
    json_free(doc);
    return CATALOGUE_READ_OK;
}

// ---- the lookups --------------------------------------------------------------------------------

typedef CatalogueRead (*CatalogueReader)(const void*, size_t, GameDetails*, CatalogueFind*);

// The shared steps: the ".none" marker, the cached or fetched answer, a 404 remembered, an
// unreadable answer deleted.
static bool look_up(const char* store, const char* id, const char* folder, const char* url, CatalogueReader reader,
                    GameDetails* out, CatalogueFind* find, bool* deferred) {
    // The marker's path is the answer's path plus ".none", five more characters, so the 8 extra
    // bytes hold it even when path is full.
    char path[ANSWER_PATH_BYTES], none[ANSWER_PATH_BYTES + 8];
    snprintf(path, sizeof path, "%s/%s/%s.json", store_cache_dir(), folder, id);
    snprintf(none, sizeof none, "%s.none", path);
    // A fresh marker ends the lookup before any request. The callers have already set deferred to
    // false, so this counts as a definite no.
    if (store_file_fresh(none)) return false;
    uint32_t status = 0;
    bool answered = store_answer(url, path, STORE_SPACING_QUERY_MS, deferred, &status);
    if (status == 404) {  // remembered even when an older answer serves this once
        // Failing to write the marker is only logged; the lookup goes on, and without the marker a
        // later one may ask the store again.
        Result r = write_file_whole(none, "404", 3);
        if (!r) log_line("art: could not note that %s does not know %s (error %lu)", store, id, (unsigned long)r.os_error);
    }
    if (!answered) return false;
    FileText text = read_whole_file(path);
    // A file that can't be read is treated like an unreadable answer and goes through the same
    // deletion.
    CatalogueRead r = text.data ? reader(text.data, text.size, out, find) : CATALOGUE_READ_BAD;
    // The bytes can go at once because the readers copy what they keep into out and find.
    free_file_text(&text);
    if (r == CATALOGUE_READ_BAD) {
        log_line("art: the %s answer for %s is not readable; deleted", store, id);
        // Left in place, the same bad bytes could be served from the cache to the next lookup.
        delete_file(path);
        clear_outputs(out, find);
        return false;
    }
    return true;
}

bool gog_details(const char* gog_id, GameDetails* out, CatalogueFind* find, bool* deferred) {
    clear_outputs(out, find);
    *deferred = false;
    // A refused id makes no request and leaves deferred false, so the caller gets a final answer
    // instead of one to retry.
    if (!gog_id_ok(gog_id)) return false;
    char url[ADDRESS_BYTES];
    service_url(url, sizeof url, "https://" GOG_API_HOST "/v2/games/%s?locale=en-US", gog_id);
    return look_up("GOG", gog_id, "gog", url, gog_read_details, out, find, deferred);
}

bool msstore_details(const char* store_id, GameDetails* out, CatalogueFind* find, bool* deferred) {
    clear_outputs(out, find);
    *deferred = false;
    if (!msstore_id_ok(store_id)) return false;
    char url[ADDRESS_BYTES];
    service_url(url, sizeof url,
                "https://" MSSTORE_HOST "/v9.0/products/%s?market=US&locale=en-us&deviceFamily=Windows.Desktop",
                store_id);
    // The folder name "xbox" keeps these answers apart from those in "gog" under the same cache
    // directory.
    return look_up("Microsoft Store", store_id, "xbox", url, msstore_read_details, out, find, deferred);
}

// The worker's form: the details, the screenshot addresses and the picture addresses.
static bool as_lookup(bool (*details)(const char*, GameDetails*, CatalogueFind*, bool*), const ArtLookupIn* in,
                      ArtLookupOut* out) {
    static CatalogueFind find;  // worker only: too large for its stack budget
    // The static find still holds the previous game's addresses here; both details functions clear
    // it first, even for an id they refuse.
    bool found = details(in->id, &out->details, &find, &out->deferred);
    // Copied whether or not the game was found: after a failure the count is 0 and the addresses
    // are empty, so nothing stale reaches out.
    out->shot_count = find.shot_count;
    for (int i = 0; i < find.shot_count; i++) COPY_FIELD(out->shots[i], find.shots[i]);
    COPY_FIELD(out->backdrop_url, find.pictures[CATALOGUE_BACKDROP]);
    COPY_FIELD(out->cover_url, find.pictures[CATALOGUE_COVER]);
    COPY_FIELD(out->logo_url, find.pictures[CATALOGUE_LOGO]);
    return found;
}

bool gog_lookup(const ArtLookupIn* in, ArtLookupOut* out) { return as_lookup(gog_details, in, out); }
bool msstore_lookup(const ArtLookupIn* in, ArtLookupOut* out) { return as_lookup(msstore_details, in, out); }
