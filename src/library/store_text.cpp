// Searches over the stores' own text files and the checks on what they give us. Each search
// takes the first occurrence that fits; none of them allocates but the UTF-16 conversion.
#include "library/store_text.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// ---- small helpers ----------------------------------------------------------------------------

static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through unchanged and the
// locale plays no part.
static char lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }

// Copies at most width - 1 bytes and always ends the result with a zero; with a width of 0 nothing
// is written at all.
static void copy_span(char* out, size_t width, const char* from, size_t n) {
    if (!width) return;
    if (n > width - 1) n = width - 1;
    memcpy(out, from, n);
    out[n] = 0;
}

// Writes one code point as UTF-8; returns the bytes written (1 to 4).
static int put_utf8(char* out, uint32_t cp) {
    if (cp < 0x80) {
        out[0] = (char)cp;
        return 1;
    }
    // Two bytes hold up to 11 bits: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
    if (cp < 0x800) {
        out[0] = (char)(0xC0 | (cp >> 6));
        out[1] = (char)(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = (char)(0xE0 | (cp >> 12));
        out[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
        out[2] = (char)(0x80 | (cp & 0x3F));
        return 3;
    }
    // Callers keep cp at or below 0x10FFFF, so the top three bits fit the lead byte.
    out[0] = (char)(0xF0 | (cp >> 18));
    out[1] = (char)(0x80 | ((cp >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((cp >> 6) & 0x3F));
    out[3] = (char)(0x80 | (cp & 0x3F));
    return 4;
}

// ---- XML --------------------------------------------------------------------------------------

// The first "<element" followed by one of `after`, outside comments; null when none.
static const char* find_tag(const char* text, const char* element, const char* after) {
    size_t n = strlen(element);
    // An empty name would match at any '<' followed by a character of `after`.
    if (!n) return nullptr;
    for (const char* p = strchr(text, '<'); p; p = strchr(p + 1, '<')) {
        if (strncmp(p, "<!--", 4) == 0) {
            // A commented-out element is not the element.
            const char* end = strstr(p + 4, "-->");
            if (!end) return nullptr;
            // Leaves p on the '>' of "-->", so the loop's search from p + 1 resumes right behind
            // the comment.
            p = end + 2;
            continue;
        }
        // The character after the name must be in `after`, so "Game" does not match "<GameList>".
        // The test of p[1 + n] against zero comes first because strchr would also find the
        // terminator of `after`.
        if (strncmp(p + 1, element, n) == 0 && p[1 + n] && strchr(after, p[1 + n])) return p;
    }
    return nullptr;
}

bool xml_attribute(const char* text, const char* element, const char* attribute, char* out, size_t width) {
    if (width) out[0] = 0;
    const char* tag = find_tag(text, element, " \t\r\n/>");
    if (!tag) return false;
    const char* end = strchr(tag, '>');
    if (!end) return false;
    size_t n = strlen(attribute);
    if (!n) return false;
    // Starts right after the element name, so p[-1] can always be read. The blank required before
    // a match keeps "id" from being found inside "appid".
    for (const char* p = tag + 1 + strlen(element); p < end; p++) {
        if (!is_blank(p[-1]) || strncmp(p, attribute, n) != 0) continue;
        const char* q = p + n;
        while (q < end && is_blank(*q)) q++;
        // The attribute was only the start of a longer name ("id" in "idx=") or has no value; the
        // search goes on within the same tag.
        if (q >= end || *q != '=') continue;
        q++;
        while (q < end && is_blank(*q)) q++;
        if (q >= end || (*q != '"' && *q != '\'')) continue;
        char quote = *q++;
        // Only the kind of quote that opened the value closes it, so a double-quoted value may
        // hold an apostrophe.
        const char* close = strchr(q, quote);
        if (!close) return false;
        copy_span(out, width, q, (size_t)(close - q));
        return out[0] != 0;
    }
    return false;
}

bool xml_element_text(const char* text, const char* element, char* out, size_t width) {
    if (width) out[0] = 0;
    // Without '/' in the list, "<name/>" is passed over and a later "<name>" can still match;
    // "<name />" does match here and is turned down below.
    const char* tag = find_tag(text, element, " \t\r\n>");
    if (!tag) return false;
    const char* gt = strchr(tag, '>');
    if (!gt || gt[-1] == '/') return false;  // <element/> holds no text
    const char* from = gt + 1;
    const char* to = strchr(from, '<');
    if (!to) to = from + strlen(from);
    while (from < to && is_blank(*from)) from++;
    while (to > from && is_blank(to[-1])) to--;
    copy_span(out, width, from, (size_t)(to - from));
    return out[0] != 0;
}

// A numeric reference after "&#"; the code point, or 0 when it is not a good one.
static uint32_t numeric_reference(const char* p, const char** end) {
    bool hex = (*p == 'x' || *p == 'X');
    if (hex) p++;
    uint32_t cp = 0;
    int digits = 0;
    for (;; p++, digits++) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (hex && lower(*p) >= 'a' && lower(*p) <= 'f')
            d = lower(*p) - 'a' + 10;
        else
            break;
        cp = cp * (hex ? 16 : 10) + (uint32_t)d;
        // Checked after each digit: cp is at most 0x10FFFF before the multiplication, so even
        // times 16 it fits in 32 bits and a long run of digits cannot wrap round to a good value.
        if (cp > 0x10FFFF) return 0;
    }
    if (!digits || *p != ';') return 0;
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;  // not a character
    *end = p + 1;
    return cp;
}

void xml_decode_entities(char* text) {
    static const struct {
        const char* name;
        char c;
    } NAMED[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    char* w = text;
    const char* r = text;
    // One pass, and what was written is not read again: "&amp;lt;" becomes "&lt;", not '<'.
    while (*r) {
        if (*r != '&') {
            *w++ = *r++;
            continue;
        }
        bool done = false;
        for (const auto& e : NAMED) {
            size_t n = strlen(e.name);
            if (strncmp(r, e.name, n) == 0) {
                *w++ = e.c;
                r += n;
                done = true;
                break;
            }
        }
        if (done) continue;
        if (r[1] == '#') {
            const char* end = nullptr;
            uint32_t cp = numeric_reference(r + 2, &end);
            if (cp) {
                // A reference is always longer than the bytes it stands for, so this stays behind r.
                w += put_utf8(w, cp);
                r = end;
                continue;
            }
        }
        *w++ = *r++;
    }
    *w = 0;
}

// ---- manifests --------------------------------------------------------------------------------

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Stops at the first character that is not a hex digit, the terminator included, so it never reads
// past the end of the text. On failure `out` is left unset.
static bool read_hex4(const char* p, uint32_t* out) {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) {
        int d = hex_digit(p[i]);
        if (d < 0) return false;
        v = v * 16 + (uint32_t)d;
    }
    *out = v;
    return true;
}

// A quoted value from its opening quote: a backslash takes the next character as it is, and a
// \uXXXX escape (as JSON writers put non-ASCII text) becomes its UTF-8 form.
static void read_escaped(const char* p, char* out, size_t width) {
    size_t n = 0;
    p++;
    while (*p && *p != '"') {
        char bytes[4];
        int len = 1;
        bytes[0] = *p;
        // A backslash that is the last character of the text is copied as itself; stepping over
        // two characters there would pass the terminator.
        if (*p == '\\' && p[1]) {
            uint32_t cp;
            if (p[1] == 'u' && read_hex4(p + 2, &cp)) {
                p += 6;
                uint32_t low;
                if (cp >= 0xD800 && cp <= 0xDBFF && p[0] == '\\' && p[1] == 'u' && read_hex4(p + 2, &low) &&
                    low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    p += 6;
                } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0) {
                    // A half without its partner has no UTF-8 form, and a zero would end the
                    // string early. Only the first escape has been consumed, so whatever follows
                    // is read on its own.
                    cp = '?';
                }
                len = put_utf8(bytes, cp);
            } else {
                bytes[0] = p[1];
                p += 2;
            }
        } else {
            p++;
        }
        // The strict comparison keeps one byte for the terminator and fails at once when width is
        // 0.
        if (n + (size_t)len < width) {
            memcpy(out + n, bytes, (size_t)len);
            n += (size_t)len;
        } else {
            break;  // never half a character
        }
    }
    if (width) out[n] = 0;
}

bool manifest_value(const char* text, const char* key, char* out, size_t width) {
    size_t n = strlen(key);
    if (!n) return false;
    for (const char* p = strchr(text, '"'); p; p = strchr(p + 1, '"')) {
        size_t i = 0;
        while (i < n && p[1 + i] && lower(p[1 + i]) == lower(key[i])) i++;
        // Both the whole key and its closing quote must match, so "id" is not found in "idx". The
        // order matters: p[1 + n] lies within the text only once all n characters have matched.
        if (i < n || p[1 + n] != '"') continue;
        const char* v = p + 2 + n;
        bool colon = false;
        while (*v == ' ' || *v == '\t' || *v == ':' || *v == '\r' || *v == '\n') colon |= (*v++ == ':');
        if (!colon) continue;  // the same word as a value, not as a key
        if (*v == '"') {
            read_escaped(v, out, width);
        } else {
            // In `"size": 42 }` the scan stops at the '}' and the blank before it is dropped,
            // leaving "42".
            const char* end = v;
            while (*end && *end != '\n' && *end != '\r' && *end != ',' && *end != '}' && *end != ']') end++;
            while (end > v && (end[-1] == ' ' || end[-1] == '\t')) end--;
            copy_span(out, width, v, (size_t)(end - v));
        }
        return true;
    }
    // Reached only when no key fitted: unlike vdf_value, this empties `out` instead of leaving the
    // old content.
    if (width) out[0] = 0;
    return false;
}

// ---- encodings --------------------------------------------------------------------------------

char* text_as_utf8(char* data, size_t size, char** owned) {
    *owned = nullptr;
    // Read as unsigned, since a signed char would never equal 0xEF or 0xFF.
    const unsigned char* b = (const unsigned char*)data;
    // The result points into `data` and `owned` stays null, so the caller must free `data` itself,
    // not the returned pointer. No terminator is added on this path or for text without a mark.
    if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return data + 3;
    bool le = size >= 2 && b[0] == 0xFF && b[1] == 0xFE;
    bool be = size >= 2 && b[0] == 0xFE && b[1] == 0xFF;
    if (!le && !be) return data;
    // An odd last byte is dropped.
    size_t units = (size - 2) / 2;
    // A 16-bit unit takes at most three bytes in UTF-8, plus one for the terminator.
    char* out = (char*)malloc(units * 3 + 1);
    if (!out) return nullptr;
    size_t n = 0;
    for (size_t i = 0; i < units; i++) {
        const unsigned char* u = b + 2 + 2 * i;
        uint32_t unit = le ? (uint32_t)(u[0] | (u[1] << 8)) : (uint32_t)((u[0] << 8) | u[1]);
        // A zero unit ends the text, as a zero byte would.
        if (unit == 0) break;
        if (unit >= 0xD800 && unit <= 0xDFFF) unit = '?';
        n += (size_t)put_utf8(out + n, unit);
    }
    out[n] = 0;
    *owned = out;
    return out;
}

// ---- what may go into a link or a command line ------------------------------------------------

bool is_plain_word(const char* text, const char* extra) {
    if (!text[0]) return false;
    for (const char* p = text; *p; p++) {
        char c = *p;
        // c is never zero inside the loop, so strchr cannot match the terminator of `extra`.
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || strchr(extra, c);
        if (!ok) return false;
    }
    return true;
}

bool is_safe_argument_text(const char* text) {
    for (const char* p = text; *p; p++) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for negative values below 0x20
        // and refused.
        unsigned char c = (unsigned char)*p;
        if (c < 0x20 || c == 0x7F || c == '"' || c == '%' || c == '&') return false;
    }
    return true;
}

bool is_safe_store_path(const char* path) {
    size_t n = strlen(path);
    // Three characters are the shortest drive path ("C:/"), and the tests below read path[2].
    if (n < 3) return false;
    // A drive path (or a rooted one, as on Linux) only: UNC shares and device paths ("\\?\",
    // "\\.\") are not started from a store's data.
    bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':' &&
                 (path[2] == '/' || path[2] == '\\');
    bool rooted = path[0] == '/' && path[1] != '/' && path[1] != '\\';
    if (!drive && !rooted) return false;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)path[i];
        if (c < 0x20 || c == 0x7F || c == '"') return false;
        // Only a whole component of two dots is refused: "C:/a/../b" fails, while "C:/a..b" and
        // "C:/.../b" pass. Each look ahead happens only after the character before it proved to be
        // a dot, so it stops at the terminator at the latest.
        if (c == '.' && path[i + 1] == '.' && (i == 0 || path[i - 1] == '/' || path[i - 1] == '\\') &&
            (path[i + 2] == 0 || path[i + 2] == '/' || path[i + 2] == '\\'))
            return false;
    }
    return true;
}

void forward_slashes(char* text) {
    for (char* p = text; *p; p++)
        if (*p == '\\') *p = '/';
}

void trim_trailing_slashes(char* path) {
    // The limit of 3 keeps the root "C:/" whole, while "C:/Games//" becomes "C:/Games".
    // Backslashes are not trimmed, so forward_slashes has to run first.
    size_t n = strlen(path);
    while (n > 3 && path[n - 1] == '/') path[--n] = 0;
}

bool join_path(char* out, size_t width, const char* folder, const char* name) {
    int n = snprintf(out, width, "%s/%s", folder, name);
    // snprintf returns the full length wanted, without the terminator: "C:/a" and "bcd" make 8
    // characters, so a width of 8 is refused and 9 is enough.
    if (n < 0 || (size_t)n >= width) {
        if (width) out[0] = 0;
        return false;
    }
    return true;
}
