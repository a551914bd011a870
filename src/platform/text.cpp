// Bounded text helpers (text.h): the appender, path_join, ASCII folding and the key hash.
#include "platform/text.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

// ---- the bounded appender --------------------------------------------------------------------------

Appender appender(char* out, size_t width) {
    // With width 0 there is no byte even for the terminator, so out is not touched and the text
    // starts as cut; each later append then returns false before it writes.
    if (width) out[0] = 0;
    return {out, width, 0, width == 0};
}

Appender appender_after(char* out, size_t width) {
    Appender a = {out, width, 0, width == 0};
    if (width) {
        size_t n = 0;
        while (n < width && out[n]) n++;
        // No terminator was found inside width. The last byte is given up for one and the text
        // counts as cut: width 4 holding "abcd" becomes "abc" with used 3.
        if (n == width) {
            out[width - 1] = 0;
            n = width - 1;
            a.cut = true;
        }
        a.used = n;
    }
    return a;
}

bool append(Appender* a, const char* text) {
    if (a->cut) return false;
    size_t n = strlen(text);
    // The room includes the terminator's byte, hence >=: with width 8 and used 5, "ab" fits (2 <
    // 3) and "abc" does not. While cut is false, used stays below width, so the subtraction can't
    // wrap.
    if (n >= a->width - a->used) {
        a->cut = true;
        return false;
    }
    memcpy(a->out + a->used, text, n + 1);
    a->used += n;
    return true;
}

bool append_format(Appender* a, const char* format, ...) {
    if (a->cut) return false;
    size_t room = a->width - a->used;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(a->out + a->used, room, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had, so n >= room means it was
    // shortened; a negative n is a formatting error.
    if (n < 0 || (size_t)n >= room) {
        a->out[a->used] = 0;  // a cut piece is not kept
        a->cut = true;
        return false;
    }
    a->used += (size_t)n;
    return true;
}

bool path_join(char* out, size_t width, const char* folder, const char* name) {
    Appender a = appender(out, width);
    append(&a, folder);
    append(&a, "/");
    append(&a, name);
    // The three results above can be ignored because cut is sticky: one check here covers them.
    if (!a.cut) return true;
    if (width) out[0] = 0;
    return false;
}

// ---- ASCII case folding ----------------------------------------------------------------------------

bool same_ascii_nocase(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (ascii_lower(*a) != ascii_lower(*b)) return false;
    // The loop stops at the end of the shorter text, so "ab" and "abc" end up comparing 0 with 'c'
    // and differ.
    return *a == *b;
}

bool starts_with_ascii_nocase(const char* text, const char* prefix) {
    for (; *prefix; text++, prefix++)
        if (!*text || ascii_lower(*text) != ascii_lower(*prefix)) return false;
    return true;
}

// ---- hashing ---------------------------------------------------------------------------------------

uint32_t key_hash(const char* store, const char* id) {
    uint32_t h = 0x811C9DC5u;
    // The cast keeps bytes above 127 from being sign-extended into the hash. Nothing separates
    // store from id, so ("ab", "c") and ("a", "bc") hash alike: an equal hash does not prove an
    // equal pair.
    for (const char* p = store; *p; p++) h = (h ^ (unsigned char)*p) * 16777619u;
    for (const char* p = id; *p; p++) h = (h ^ (unsigned char)*p) * 16777619u;
    return h;
}
