// The JSON reader: a recursive descent over one buffer into nodes and texts bump-allocated in
// 64 KiB chunks. Its working state lives on the caller's stack; the first error ends the parse.
// What a document means (and what a bad one means) is left to the callers.
#include "art/json.h"

#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"

// ---------------------------------------------------------------------------------------------
// The arena

struct JsonChunk {
    // The chunk filled before this one; json_free follows these links from newest to oldest.
    JsonChunk* previous;
    // Bytes handed out so far, a multiple of 16 because arena_take rounds each request.
    size_t used;
    size_t capacity;
    size_t pad_;  // keeps the bytes after the header 16-byte aligned
};
static_assert(sizeof(JsonChunk) % 16 == 0, "chunk header must keep 16-byte alignment");

// Rounds up to a multiple of 16: 16 stays 16, 17 becomes 32.
static size_t round16(size_t n) { return (n + 15) & ~(size_t)15; }

// Hands out memory that is not zeroed and can't be returned singly; it all lives until json_free.
// Null means out of memory, and the parser turns that into an error.
static void* arena_take(JsonDoc* doc, size_t bytes) {
    bytes = round16(bytes);
    JsonChunk* c = doc->newest;
    // Only the newest chunk is tried. What is left of it when a request does not fit stays unused.
    if (!c || c->capacity - c->used < bytes) {
        // A request larger than a normal chunk gets a chunk of its own size, so a long string
        // needs no special path.
        size_t capacity = bytes > JSON_CHUNK_BYTES ? bytes : (size_t)JSON_CHUNK_BYTES;
        if (capacity > SIZE_MAX - sizeof(JsonChunk)) return nullptr;
        c = (JsonChunk*)malloc(sizeof(JsonChunk) + capacity);
        if (!c) return nullptr;
        c->previous = doc->newest;
        c->used = 0;
        c->capacity = capacity;
        doc->newest = c;
        doc->arena_bytes += sizeof(JsonChunk) + capacity;
    }
    void* at = (char*)(c + 1) + c->used;
    c->used += bytes;
    return at;
}

// Each decoded text carries its length in the 4 bytes before it, so that a key holding a NUL
// (from "\u0000") can't pass for the shorter key it starts with.
static uint32_t text_length(const char* text) {
    uint32_t n;
    memcpy(&n, text - 4, 4);
    return n;
}

// ---------------------------------------------------------------------------------------------
// The parser

namespace {
struct Parser {
    // The next unread byte. It may equal end, so it is compared with end before each read; the
    // buffer has no terminator.
    const unsigned char* at;
    const unsigned char* end;
    JsonDoc* doc;
    bool error;
};
}  // namespace

static bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

static void skip_space(Parser* p) {
    while (p->at < p->end && is_space(*p->at)) p->at++;
}

static int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hex digits at s, all before stop; -1 when they are not there.
static long hex4(const unsigned char* s, const unsigned char* stop) {
    if (stop - s < 4) return -1;
    long v = 0;
    for (int i = 0; i < 4; i++) {
        int h = hex_value(s[i]);
        if (h < 0) return -1;
        // Each digit shifts the earlier ones up four bits: "00e9" gives 14 * 16 + 9 = 233.
        v = v << 4 | h;
    }
    return v;
}

// Writes one to four bytes and returns the position after them. For U+00E9 these are C3 (C0 | 3)
// and A9 (80 | 29). Room in the output is the caller's concern.
static char* put_utf8(char* out, unsigned long cp) {
    if (cp < 0x80) {
        *out++ = (char)cp;
    } else if (cp < 0x800) {
        *out++ = (char)(0xC0 | cp >> 6);
        *out++ = (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = (char)(0xE0 | cp >> 12);
        *out++ = (char)(0x80 | (cp >> 6 & 0x3F));
        *out++ = (char)(0x80 | (cp & 0x3F));
    } else {
        *out++ = (char)(0xF0 | cp >> 18);
        *out++ = (char)(0x80 | (cp >> 12 & 0x3F));
        *out++ = (char)(0x80 | (cp >> 6 & 0x3F));
        *out++ = (char)(0x80 | (cp & 0x3F));
    }
    return out;
}

// A string at p->at (on its opening quote), decoded into the arena; null on error.
static const char* parse_string(Parser* p) {
    const unsigned char* s = p->at + 1;
    // The first quote ends the string unless a backslash stands before it; plain strings are thus
    // found and copied without a byte-by-byte scan.
    const unsigned char* quote = (const unsigned char*)memchr(s, '"', (size_t)(p->end - s));
    if (!quote) {
        p->error = true;
        return nullptr;
    }
    bool escapes = memchr(s, '\\', (size_t)(quote - s)) != nullptr;
    if (escapes) {  // a backslash makes the scan skip the byte after it
        const unsigned char* q = s;
        // Starts over from the beginning, since the quote found above may be an escaped one. In
        // "a\"b" the backslash and its quote are skipped as a pair and the scan stops at the last
        // quote.
        while (q < p->end && *q != '"') {
            if (*q != '\\') q++;
            else if (p->end - q >= 2) q += 2;
            else q = p->end;
        }
        if (q >= p->end) {
            p->error = true;
            return nullptr;
        }
        quote = q;
    }
    size_t raw = (size_t)(quote - s);
    // The length is stored in 32 bits, so a longer text could not be recorded.
    if (raw > 0xFFFFFFF0u) {
        p->error = true;
        return nullptr;
    }
    char* block = (char*)arena_take(p->doc, 4 + raw + 1);
    if (!block) {
        p->error = true;
        return nullptr;
    }
    char* text = block + 4;
    char* out = text;
    if (!escapes) {
        memcpy(out, s, raw);
        out += raw;
    } else {
        const unsigned char* q = s;
        while (q < quote) {
            unsigned char c = *q++;
            if (c != '\\') {
                *out++ = (char)c;
                continue;
            }
            // A byte always follows the backslash before quote, because the scan above stepped
            // over escapes in pairs.
            unsigned char e = *q++;
            switch (e) {
                case 'b': *out++ = '\b'; break;
                case 'f': *out++ = '\f'; break;
                case 'n': *out++ = '\n'; break;
                case 'r': *out++ = '\r'; break;
                case 't': *out++ = '\t'; break;
                case 'u': {
                    long cp = hex4(q, quote);
                    if (cp < 0) {
                        p->error = true;
                        return nullptr;
                    }
                    q += 4;
                    // Code points above U+FFFF are written as two escapes, a high and a low
                    // surrogate. If the second is not a low surrogate, q stays put and the next
                    // pass decodes it by itself.
                    if (cp >= 0xD800 && cp <= 0xDBFF && quote - q >= 6 && q[0] == '\\' && q[1] == 'u') {
                        long low = hex4(q + 2, quote);
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            // For D83D DE00: 10000 + (3D << 10 = F400) + 200 = 1F600, all in
                            // hexadecimal.
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                            q += 6;
                        }
                    }
                    out = put_utf8(out, (unsigned long)cp);
                    break;
                }
                // Covers the quote, the backslash and the slash, which stand for themselves; an
                // unknown escape also yields its own letter.
                default: *out++ = (char)e; break;
            }
        }
    }
    *out = 0;
    uint32_t n = (uint32_t)(out - text);
    memcpy(block, &n, 4);
    p->at = quote + 1;
    return text;
}

static bool is_number_char(unsigned char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Takes the whole run of number characters, even where strtod uses only its start: "1-2" reads as
// 1. A run longer than the limit leaves its remaining characters unread, and these then fail the
// parse, as neither a comma nor a closing bracket follows.
static double parse_number(Parser* p) {
    char run[JSON_NUMBER_MAX_CHARS + 1];
    int n = 0;
    while (n < JSON_NUMBER_MAX_CHARS && p->at < p->end && is_number_char(*p->at)) run[n++] = (char)*p->at++;
    run[n] = 0;
    // strtod takes exactly the longest leading decimal number here: the run holds no letters but
    // e and E, so neither "inf", "nan" nor hexadecimal forms can appear; no number part gives 0.
    return strtod(run, nullptr);
}

static JsonValue* parse_value(Parser* p, int depth);

static JsonValue* parse_container(Parser* p, JsonValue* node, int depth) {
    bool object = node->kind == JSON_OBJECT;
    unsigned char close = object ? '}' : ']';
    p->at++;
    skip_space(p);
    // The one place where the closing bracket may come without a value before it, so "[1,]" and a
    // trailing comma in an object are errors.
    if (p->at < p->end && *p->at == close) {
        p->at++;
        return node;
    }
    JsonValue* last = nullptr;
    // Leaving the loop by break means an error; success returns from inside.
    for (;;) {
        const char* key = nullptr;
        if (object) {
            skip_space(p);
            if (p->at >= p->end || *p->at != '"') break;
            key = parse_string(p);
            if (!key) break;
            skip_space(p);
            if (p->at >= p->end || *p->at != ':') break;
            p->at++;
        }
        JsonValue* child = parse_value(p, depth + 1);
        if (!child || node->child_count == INT32_MAX) break;
        child->key = key;
        // Appending at the tail keeps the document's order. Duplicate keys are all kept, and
        // json_member finds the first.
        if (last) last->next = child;
        else node->first_child = child;
        last = child;
        node->child_count++;
        skip_space(p);
        if (p->at >= p->end) break;
        unsigned char c = *p->at++;
        if (c == ',') continue;
        if (c == close) return node;
        break;
    }
    p->error = true;
    return nullptr;
}

static JsonValue* parse_value(Parser* p, int depth) {
    // Each level of nesting uses stack through parse_container, so the limit keeps deeply nested
    // input from exhausting it. The root is at depth 0.
    if (depth > JSON_MAX_DEPTH) {
        p->error = true;
        return nullptr;
    }
    skip_space(p);
    if (p->at >= p->end) {
        p->error = true;
        return nullptr;
    }
    JsonValue* v = (JsonValue*)arena_take(p->doc, sizeof(JsonValue));
    if (!v) {
        p->error = true;
        return nullptr;
    }
    // Arena memory holds old bytes; zeroing gives null links, a null key and a child count of 0,
    // which the list building relies on.
    memset(v, 0, sizeof *v);
    size_t left = (size_t)(p->end - p->at);
    unsigned char c = *p->at;
    if (c == '{' || c == '[') {
        v->kind = c == '{' ? JSON_OBJECT : JSON_ARRAY;
        return parse_container(p, v, depth);
    }
    if (c == '"') {
        v->kind = JSON_STRING;
        v->text = parse_string(p);
        return v->text ? v : nullptr;
    }
    // The byte after the word is not looked at here; in "truex" the x fails in the container or at
    // the end of the document.
    if (left >= 4 && memcmp(p->at, "true", 4) == 0) {
        v->kind = JSON_TRUE;
        p->at += 4;
        return v;
    }
    if (left >= 5 && memcmp(p->at, "false", 5) == 0) {
        v->kind = JSON_FALSE;
        p->at += 5;
        return v;
    }
    if (left >= 4 && memcmp(p->at, "null", 4) == 0) {
        v->kind = JSON_NULL;
        p->at += 4;
        return v;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
        v->kind = JSON_NUMBER;
        v->number = parse_number(p);
        return v;
    }
    p->error = true;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Documents

JsonDoc* json_parse_bytes(const void* data, size_t size) {
    const unsigned char* bytes = (const unsigned char*)data;
    if (!bytes || size < 1) return nullptr;
    JsonDoc* doc = (JsonDoc*)calloc(1, sizeof(JsonDoc));
    if (!doc) return nullptr;
    Parser p = {bytes, bytes + size, doc, false};
    // Skips a UTF-8 byte order mark, which would otherwise fail as the start of a value.
    if (size > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) p.at += 3;
    const JsonValue* root = parse_value(&p, 0);
    skip_space(&p);
    // Anything but white space after the root makes the whole document invalid, and the tree built
    // so far is freed.
    if (!root || p.error || p.at != p.end) {
        json_free(doc);
        return nullptr;
    }
    doc->root = root;
    return doc;
}

JsonDoc* json_parse_file(const char* path) {
    if (!path || file_info(path).is_folder) return nullptr;  // posix opens a folder and gives it a huge length
    FILE* f = open_file(path, "rb");
    if (!f) return nullptr;
    long length = -1;
    if (fseek(f, 0, SEEK_END) == 0) length = ftell(f);
    // A failed seek or tell leaves length at -1, so it ends here together with an empty file.
    if (length < 1 || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return nullptr;
    }
    unsigned char* buffer = (unsigned char*)malloc((size_t)length);
    bool read = buffer && fread(buffer, 1, (size_t)length, f) == (size_t)length;
    fclose(f);
    JsonDoc* doc = read ? json_parse_bytes(buffer, (size_t)length) : nullptr;
    // The document keeps no pointer into the buffer: strings were copied into the arena and
    // numbers converted.
    free(buffer);
    return doc;
}

// Nodes and texts all live in the chunks, so every pointer got from the document is invalid
// afterwards.
void json_free(JsonDoc* doc) {
    if (!doc) return;
    JsonChunk* c = doc->newest;
    while (c) {
        // The link is read before the chunk that holds it is freed.
        JsonChunk* previous = c->previous;
        free(c);
        c = previous;
    }
    free(doc);
}

// ---------------------------------------------------------------------------------------------
// Accessors: each accepts none and answers none or the fallback

const JsonValue* json_root(const JsonDoc* doc) { return doc ? doc->root : nullptr; }

const JsonValue* json_member(const JsonValue* value, const char* key) {
    if (!value || value->kind != JSON_OBJECT || !key) return nullptr;
    size_t n = strlen(key);
    for (const JsonValue* m = value->first_child; m; m = m->next)
        if (text_length(m->key) == n && memcmp(m->key, key, n) == 0) return m;
    return nullptr;
}

const char* json_string(const JsonValue* value, const char* fallback) {
    // An empty string is returned as it is; the fallback is for a missing value or another kind.
    // The text belongs to the document.
    return value && value->kind == JSON_STRING ? value->text : fallback;
}

double json_number(const JsonValue* value, double fallback) {
    // A number written as a string is not converted; it gives the fallback.
    return value && value->kind == JSON_NUMBER ? value->number : fallback;
}
