// Name matching for the search: the normalised form and the score of a name against a query.
// Nothing here allocates or reaches the OS; a name is looked at in at most 159 bytes.
#include "screens/search_match.h"

#include <string.h>

#include "library/game.h"

static bool kept_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

// The length of the UTF-8 sequence a lead byte starts (1 for ASCII and stray bytes).
static size_t sequence_length(unsigned char c) {
    if (c >= 0xf0 && c <= 0xf7) return 4;
    if (c >= 0xe0) return c <= 0xef ? 3 : 1;
    if (c >= 0xc0) return 2;
    return 1;
}

void normalise(const char* text, char* out, size_t size) {
    if (size == 0) return;
    size_t n = 0;
    bool gap = false;
    for (const unsigned char* p = (const unsigned char*)text; *p;) {
        unsigned char c = *p;
        if (c == '\'') {
            p++;
            continue;
        }
        if (!kept_byte(c)) {
            gap = n > 0;
            p++;
            continue;
        }
        size_t len = c >= 0x80 ? sequence_length(c) : 1;
        for (size_t k = 1; k < len; k++)
            if (!p[k]) len = k;  // a sequence cut by the end of the text
        if (n + (gap ? 1 : 0) + len > size - 1) break;
        if (gap) out[n++] = ' ';
        gap = false;
        for (size_t k = 0; k < len; k++) {
            char b = (char)p[k];
            out[n++] = (b >= 'A' && b <= 'Z') ? (char)(b - 'A' + 'a') : b;
        }
        p += len;
    }
    out[n] = 0;
}

// Copies at most width - 1 bytes; a query longer than that is cut (it is at most 63 bytes).
static void copy_bytes(char* out, size_t width, const char* text) {
    size_t n = strlen(text);
    if (n > width - 1) n = width - 1;
    memcpy(out, text, n);
    out[n] = 0;
}

static void without_spaces(const char* text, char* out) {
    size_t n = 0;
    for (const char* p = text; *p; p++)
        if (*p != ' ') out[n++] = *p;
    out[n] = 0;
}

void name_forms(const char* name, NameForms* f) {
    normalise(name, f->normal, sizeof f->normal);
    without_spaces(f->normal, f->joined);
    size_t ni = 0;
    for (const char* p = f->normal; *p; p++)
        if ((p == f->normal || p[-1] == ' ') && *p != ' ' && ni < sizeof f->initials - 1) f->initials[ni++] = *p;
    f->initials[ni] = 0;
}

void prepare_query(const char* normalised, MatchQuery* q) {
    copy_bytes(q->text, sizeof q->text, normalised);
    q->length = strlen(q->text);
    without_spaces(q->text, q->joined);
    q->joined_length = strlen(q->joined);
    size_t n = 0;
    for (const char* p = q->text; *p; p++) {
        if (*p != ' ') q->words[n++] = *p;
        else if (n > 0 && q->words[n - 1] != 0) q->words[n++] = 0;
    }
    if (n > 0 && q->words[n - 1] != 0) q->words[n++] = 0;
    q->words[n] = 0;
}

// Whether text holds needle (length bytes) at its start; stops at text's end.
static bool begins(const char* text, const char* needle, size_t length) {
    for (size_t k = 0; k < length; k++)
        if (text[k] != needle[k]) return false;  // text's terminator differs from any needle byte
    return true;
}

static bool holds(const char* text, const char* needle, size_t length) {
    for (const char* p = text; *p; p++)
        if (*p == needle[0] && begins(p, needle, length)) return true;
    return false;
}

int query_match_score(const NameForms* f, const MatchQuery* q) {
    if (!q->length) return 1;
    const char* n = f->normal;
    // One pass: the start of the name (4), the start of a later word (3), anywhere (2).
    bool inside = false;
    char first = q->text[0];
    for (const char* p = n; *p; p++) {
        if (*p != first || !begins(p, q->text, q->length)) continue;
        if (p == n) return 4;
        if (p[-1] == ' ') return 3;
        inside = true;
    }
    if (inside) return 2;
    if (q->joined_length) {
        if (holds(f->joined, q->joined, q->joined_length)) return 2;
        if (q->joined_length >= 2 && begins(f->initials, q->joined, q->joined_length)) return 1;
    }
    if (q->words[0] == 0 || q->words[strlen(q->words) + 1] == 0) return 0;  // one word or none
    // Every word of the query somewhere in the name.
    for (const char* w = q->words; *w; w += strlen(w) + 1)
        if (!holds(n, w, strlen(w))) return 0;
    return 1;
}

int forms_match_score(const NameForms* f, const char* query) {
    MatchQuery q;
    prepare_query(query, &q);
    return query_match_score(f, &q);
}

int name_match_score(const char* name, const char* query) {
    NameForms f;
    name_forms(name, &f);
    return forms_match_score(&f, query);
}

int match_score(const Game* game, const char* query) { return name_match_score(game->name, query); }
