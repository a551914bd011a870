// Bounded text, written once for every layer: an appender that never overflows and says when it
// cut, a path join that fails rather than cut, ASCII case folding, and the FNV-1a key hash of a
// game's (store, id). Nothing here reaches the OS.
#pragma once

#include <stddef.h>
#include <stdint.h>

// ---- the bounded appender --------------------------------------------------------------------------

// Appends into a fixed buffer, always zero-terminated; once something did not fit, `cut` stays set
// and nothing more is added, so a cut text is never taken for a whole one.
struct Appender {
    char* out;
    size_t width;
    size_t used;
    bool cut;
};

// Starts an empty text in out (width bytes, at least 1).
Appender appender(char* out, size_t width);
// Starts after the text already in out.
Appender appender_after(char* out, size_t width);
bool append(Appender* a, const char* text);
bool append_format(Appender* a, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// "<folder>/<name>" into out; false (and out empty) when it would not fit.
bool path_join(char* out, size_t width, const char* folder, const char* name);

// ---- ASCII case folding ----------------------------------------------------------------------------

inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }
// Equal with A-Z folded; other bytes (UTF-8 included) compare as they are.
bool same_ascii_nocase(const char* a, const char* b);
bool starts_with_ascii_nocase(const char* text, const char* prefix);

// ---- hashing ---------------------------------------------------------------------------------------

// 32-bit FNV-1a over the store's bytes, then the id's: the look-up key of a game's records.
uint32_t key_hash(const char* store, const char* id);
