// Searches over the stores' own text files (JSON-like manifests, XML configs, installer data):
// plain searches for the first occurrence of a key, never full parsers. Also the checks that
// keep text from those files safe to put into a link or a command line.
#pragma once

#include <stddef.h>

// ---- XML ------------------------------------------------------------------------------------

// The value of `attribute` inside the first tag of `element`; true when non-empty. No entities
// are decoded.
bool xml_attribute(const char* text, const char* element, const char* attribute, char* out, size_t width);
// The text between the first "<element>" (or "<element ...>") and the next '<', trimmed of
// blanks; true when non-empty. No entities are decoded.
bool xml_element_text(const char* text, const char* element, char* out, size_t width);
// In place: the five named entities and decimal or hexadecimal character references (1 to
// 0x10FFFF) become UTF-8; anything else, a bad reference included, is left as it is.
void xml_decode_entities(char* text);

// ---- manifests ------------------------------------------------------------------------------

// The value of the first "key" (letter case ignored) that is followed by a colon: a quoted value
// with backslash escapes, or a bare one (number, true, false) up to a line end, ',' or '}'.
// True when the key was found, even with an empty value.
bool manifest_value(const char* text, const char* key, char* out, size_t width);

// ---- encodings ------------------------------------------------------------------------------

// The text of a file read whole, as UTF-8: a UTF-8 byte-order mark is skipped; a file that starts
// with a UTF-16 byte-order mark (either order) is converted into a new buffer, handed back in
// `owned` (free it), each half of a surrogate pair becoming '?'. Null when memory ran out.
char* text_as_utf8(char* data, size_t size, char** owned);

// ---- what may go into a link or a command line ----------------------------------------------

// Only A-Z, a-z, 0-9 and the characters of `extra`; false when empty.
bool is_plain_word(const char* text, const char* extra);
// No double quote, percent sign, ampersand or control character.
bool is_safe_argument_text(const char* text);
// A program or folder path from a store's data that we may start or work in: not empty, no
// double quote or control character, no ".." component, not a UNC or device path.
bool is_safe_store_path(const char* path);

// Backslashes become '/'.
void forward_slashes(char* text);
// Trailing '/' removed while the path is longer than 3 characters.
void trim_trailing_slashes(char* path);
// "%s/%s" of folder and name; false (out emptied) when it does not fit: a cut path names
// another file.
bool join_path(char* out, size_t width, const char* folder, const char* name);
