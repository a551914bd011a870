// Name matching for the search: the normalised form and the score of a name against a query.
// Nothing here allocates or reaches the OS; a name is looked at in at most 159 bytes.
#include "screens/search_match.h"

#include <string.h>

#include "library/game.h"

enum { INITIALS_MAX = 40 };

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

static bool starts_with(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

static void without_spaces(const char* text, char* out) {
    size_t n = 0;
    for (const char* p = text; *p; p++)
        if (*p != ' ') out[n++] = *p;
    out[n] = 0;
}

int name_match_score(const char* name, const char* query) {
    if (!query[0]) return 1;
    char n[MATCH_NAME_MAX];
    normalise(name, n, sizeof n);
    if (starts_with(n, query)) return 4;
    for (const char* p = strchr(n, ' '); p; p = strchr(p + 1, ' '))
        if (starts_with(p + 1, query)) return 3;
    if (strstr(n, query)) return 2;

    char joined[MATCH_NAME_MAX], initials[INITIALS_MAX], q[MATCH_QUERY_MAX];
    without_spaces(n, joined);
    size_t ni = 0;
    for (const char* p = n; *p; p++)
        if ((p == n || p[-1] == ' ') && *p != ' ' && ni < INITIALS_MAX - 1) initials[ni++] = *p;
    initials[ni] = 0;
    size_t qlen = strlen(query);
    if (qlen >= sizeof q) return 0;
    without_spaces(query, q);
    if (q[0]) {
        if (strstr(joined, q)) return 2;
        if (strlen(q) >= 2 && starts_with(initials, q)) return 1;
    }
    if (!strchr(query, ' ')) return 0;

    // Every word of the query somewhere in the name.
    const char* w = query;
    while (*w) {
        const char* end = strchr(w, ' ');
        size_t len = end ? (size_t)(end - w) : strlen(w);
        char word[MATCH_QUERY_MAX];
        memcpy(word, w, len);
        word[len] = 0;
        if (len && !strstr(n, word)) return 0;
        w += len;
        while (*w == ' ') w++;
    }
    return 1;
}

int match_score(const Game* game, const char* query) { return name_match_score(game->name, query); }
