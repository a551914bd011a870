// The JSON reader: one whole file parsed into a read-only tree held in an arena, accessors that
// accept none and never fail, and one call that frees it all. It only reads; nothing is logged.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum JsonKind : int32_t {
    JSON_NULL,
    JSON_FALSE,
    JSON_TRUE,
    JSON_NUMBER,
    JSON_STRING,
    JSON_ARRAY,
    JSON_OBJECT,
};

enum {
    JSON_MAX_DEPTH = 64,          // the root stands at depth 0
    JSON_CHUNK_BYTES = 65536,     // an arena chunk, or the request when larger
    JSON_NUMBER_MAX_CHARS = 63,   // longer runs leave their rest in the input, which is an error
};

struct JsonValue {
    JsonKind kind;
    int32_t child_count;          // arrays and objects
    const char* key;              // a member's name; null in arrays and for the root
    const char* text;             // a string's decoded bytes, NUL-terminated; null otherwise
    double number;                // a number's value
    const JsonValue* first_child;
    const JsonValue* next;
};

struct JsonChunk;

struct JsonDoc {
    JsonChunk* newest;            // the arena: each chunk links to the one taken before it
    const JsonValue* root;
    size_t arena_bytes;           // capacity of every chunk taken, headers included
};

// The document, or null when the file can't be read, is empty or is not valid JSON.
JsonDoc* json_parse_file(const char* path);
// The same over bytes in memory (the file reader's second half; tests and fuzzing use it).
JsonDoc* json_parse_bytes(const void* data, size_t size);
void json_free(JsonDoc* doc);

const JsonValue* json_root(const JsonDoc* doc);
// The first member with exactly this key (byte for byte), or null.
const JsonValue* json_member(const JsonValue* value, const char* key);
const char* json_string(const JsonValue* value, const char* fallback);
double json_number(const JsonValue* value, double fallback);
