// JSON answers as a hostile server might write them: parse, then walk every node and look up
// the members the callers read, so that a bad link or an unterminated text shows.
#include <stdint.h>
#include <string.h>

#include "art/json.h"

static void walk(const JsonValue* v, int depth) {
    for (; v; v = v->next) {
        if (v->text) (void)strlen(v->text);
        if (v->key) (void)strlen(v->key);
        int count = 0;
        for (const JsonValue* c = v->first_child; c; c = c->next) count++;
        if (count != v->child_count) __builtin_trap();
        if (depth > JSON_MAX_DEPTH + 1) __builtin_trap();
        (void)json_member(v, "version");
        (void)json_number(json_member(v, "size"), 0);
        walk(v->first_child, depth + 1);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JsonDoc* doc = json_parse_bytes(data, size);
    if (doc && !json_root(doc)) __builtin_trap();
    walk(json_root(doc), 0);
    json_free(doc);
    return 0;
}
