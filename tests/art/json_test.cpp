/*
 * Runs JSON text through the parser and checks the tree that comes back. Byte strings go in
 * through a small helper that passes their length along, or through files in a scratch folder, and
 * a null document means the text was refused. Accepted documents are read from the root by member
 * lookup and sibling links, with a fallback for a missing or wrongly typed value. The document
 * owns its tree, so each test frees it after its last read.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>

#include "art/json.h"
#include "support/test_support.h"

namespace {

// The bytes are a std::string because some rows hold a NUL, which a plain C string would end at.
// Such rows pass their length to the constructor: the five bytes of a quoted a, NUL, b need the
// explicit 5.
struct DocCase {
    const char* name;
    std::string bytes;
    bool valid;
};

// The size goes along with the pointer, so a NUL inside the text reaches the parser as data. The
// caller frees the result.
JsonDoc* parse(const std::string& s) { return json_parse_bytes(s.data(), s.size()); }

// nested(2, "1") gives [[1]]; an empty inner text leaves the innermost array without a value.
std::string nested(int depth, const char* inner) {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

}  // namespace

// The depth rows pin one limit from both sides: a value may stand inside at most 64 arrays. A
// number in 64 arrays parses and in 65 it does not, while 65 arrays with nothing inside parse
// because the innermost array itself stands in only 64. The 100,000-deep rows must come back as a
// plain refusal, not as an exhausted stack. Numbers are taken as a run of number characters, so
// "1+-e" passes, and the run may be 63 characters long but not 64.
TEST(Json, WhichDocumentsParse) {
    const DocCase cases[] = {
        {"empty", "", false},
        {"only whitespace", " \t\r\n", false},
        {"only a BOM", "\xEF\xBB\xBF", false},
        {"BOM then value", "\xEF\xBB\xBF{}", true},
        {"BOM of two bytes then value", "\xEF\xBB", false},
        {"true alone", "true", true},
        {"false alone", " false\n", true},
        {"null alone", "null", true},
        {"true then a letter", "truex", false},
        {"truncated literal", "tru", false},
        {"capitalised literal", "True", false},
        {"trailing comma in array", "[1,2,]", false},
        {"trailing comma in object", "{\"a\":1,}", false},
        {"missing comma", "[1 2]", false},
        {"member without colon", "{\"a\" 1}", false},
        {"key without quotes", "{a:1}", false},
        {"number as key", "{1:1}", false},
        {"wrong closing bracket", "[1}", false},
        {"unclosed array", "[1,2", false},
        {"unclosed string", "\"abc", false},
        {"escaped closing quote only", "\"abc\\\"", false},
        {"backslash at the very end", "\"\\", false},
        {"two roots", "{} {}", false},
        {"single quotes", "'a'", false},
        {"plus sign first", "+1", false},
        {"dot first", ".5", false},
        {"lone minus", "-", true},
        {"number run with junk signs", "1+-e", true},
        {"64 arrays around a number", nested(64, "1"), true},
        {"65 arrays around a number", nested(65, "1"), false},
        {"65 arrays, innermost empty", nested(65, ""), true},
        {"66 arrays, innermost empty", nested(66, ""), false},
        {"100,000 deep", nested(100000, "1"), false},
        {"100,000 deep, unclosed", std::string(100000, '['), false},
        {"unicode escape of two digits", "\"\\u41\"", false},
        {"unicode escape with a bad digit", "\"\\u00G1\"", false},
        {"63-digit number", std::string(63, '7'), true},
        {"64-digit number", std::string(64, '7'), false},
        {"10,000-digit number", std::string(10000, '9'), false},
        {"10,000-digit number in an array", "[" + std::string(10000, '9') + "]", false},
        {"control byte inside a string", std::string("\"a\x01\tb\""), true},
        {"NUL byte inside a string", std::string("\"a\0b\"", 5), true},
        {"NUL byte after the value", std::string("1\0", 2), false},
    };
    for (const DocCase& c : cases) {
        JsonDoc* doc = parse(c.bytes);
        EXPECT_EQ(doc != nullptr, c.valid) << c.name;
        // An accepted document has a root, whatever its kind; the accessors in the other tests
        // build on that.
        if (doc) EXPECT_NE(json_root(doc), nullptr) << c.name;
        // Reached with null for each refused row, so json_free has to accept null.
        json_free(doc);
    }
}

// A surrogate pair joins into one code point: D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200 =
// 0x1F600, four bytes in UTF-8. Half a pair is kept as its own three bytes instead of failing the
// document. An unknown escape such as \q gives the letter itself. One expected text is written as
// two literals because the A would otherwise be read as another hex digit of \xBD.
TEST(Json, StringsDecode) {
    struct Case {
        const char* json;
        std::string text;
    } cases[] = {
        {"\"\\u00e9\"", "\xC3\xA9"},
        {"\"\\u00E9\"", "\xC3\xA9"},
        {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
        {"\"\\uD83D\"", "\xED\xA0\xBD"},                  // a lone high surrogate: its own 3 bytes
        {"\"\\uDE00x\"", "\xED\xB8\x80x"},                // a lone low surrogate
        {"\"\\uD83D\\u0041\"", "\xED\xA0\xBD" "A"},       // a high one not followed by a low one
        {"\"\\u20AC\"", "\xE2\x82\xAC"},
        {"\"\\u0041\\u07FF\"", "A\xDF\xBF"},
        {"\"\\b\\f\\n\\r\\t\"", "\b\f\n\r\t"},
        {"\"\\\"\\\\\\/\\q\"", "\"\\/q"},
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
        {"\"\xFF\xFE bad \xC3\"", "\xFF\xFE bad \xC3"},  // invalid UTF-8 is kept as it came
        {"\"\"", ""},
    };
    for (const Case& c : cases) {
        JsonDoc* doc = parse(c.json);
        ASSERT_NE(doc, nullptr) << c.json;
        // The expected side is a std::string, so this compares contents, not pointers. No row
        // expects the word "fallback", so a root of the wrong kind shows up, also in the row where
        // the text is empty.
        EXPECT_EQ(json_string(json_root(doc), "fallback"), c.text) << c.json;
        json_free(doc);
    }
}

// Only the leading part that makes a number counts: "1-2" and "1e" both read as 1, and a lone
// minus reads as 0. Leading zeros don't mean octal, so "00012" is 12.
TEST(Json, NumbersRead) {
    struct Case {
        const char* json;
        double value;
    } cases[] = {
        {"0", 0},         {"-12.5", -12.5},  {"1e3", 1000},        {"2E-2", 0.02},
        {"-", 0},         {"1.", 1},         {"1e", 1},            {"1.5e+2x", NAN},
        {"00012", 12},    {"1-2", 1},        {"123456789012", 123456789012.0},
    };
    for (const Case& c : cases) {
        JsonDoc* doc = parse(c.json);
        // NAN in the table marks text that must not parse. It needs isnan because NAN never
        // compares equal, not even to itself.
        if (isnan(c.value)) {
            EXPECT_EQ(doc, nullptr) << c.json;  // the letter after the run is not a number
        } else {
            ASSERT_NE(doc, nullptr) << c.json;
            // No row holds -99, so getting it back would mean the root was not a number.
            EXPECT_EQ(json_number(json_root(doc), -99), c.value) << c.json;
        }
        json_free(doc);
    }
    // Both are beyond the largest double, about 1.8e308, so they become infinities with their sign
    // kept instead of failing the document.
    JsonDoc* doc = parse("[1e400, -1e400]");
    ASSERT_NE(doc, nullptr);
    const JsonValue* a = json_root(doc)->first_child;
    EXPECT_TRUE(isinf(json_number(a, 0)) && json_number(a, 0) > 0);
    EXPECT_TRUE(isinf(json_number(a->next, 0)) && json_number(a->next, 0) < 0);
    json_free(doc);
}

// One document with nested objects, a repeated key, an array of mixed kinds and empty containers,
// so lookups and sibling links are checked against the same tree.
TEST(Json, TreeShapeAndAccessors) {
    JsonDoc* doc = parse(
        " {\"data\": {\"release_date\": {\"date\": \"12 Mar, 2020\", \"coming_soon\": false}},\n"
        "  \"n\": 7, \"s\": \"7\", \"dup\": 1, \"dup\": 2, \"list\": [true, null, \"x\", {}],\n"
        "  \"Case\": 1, \"e\": [], \"o\": {}}\r\n");
    ASSERT_NE(doc, nullptr);
    const JsonValue* root = json_root(doc);
    EXPECT_EQ(root->kind, JSON_OBJECT);
    EXPECT_EQ(root->key, nullptr);
    // Both "dup" members count: data, n, s, dup, dup, list, Case, e and o make nine.
    EXPECT_EQ(root->child_count, 9);
    // Lookups nest without a check at each level because json_member takes null and returns null,
    // and json_string then gives its fallback.
    EXPECT_STREQ(json_string(json_member(json_member(json_member(root, "data"), "release_date"), "date"), ""),
                 "12 Mar, 2020");
    // Siblings are linked in the order of the text, so the one after "date" is "coming_soon".
    EXPECT_EQ(json_member(json_member(root, "data"), "release_date")->first_child->next->kind, JSON_FALSE);
    // No conversion between kinds: a quoted number and a number read as text give the fallback.
    EXPECT_EQ(json_number(json_member(root, "s"), -1), -1);
    EXPECT_STREQ(json_string(json_member(root, "n"), "fb"), "fb");
    EXPECT_EQ(json_number(json_member(root, "n"), -1), 7);
    // The first of two members with the same key wins.
    EXPECT_EQ(json_number(json_member(root, "dup"), -1), 1);
    // Keys are matched with their case: the document has "Case", not "case".
    EXPECT_EQ(json_member(root, "case"), nullptr);
    EXPECT_EQ(json_member(root, "missing"), nullptr);
    EXPECT_EQ(json_member(root, ""), nullptr);

    const JsonValue* list = json_member(root, "list");
    // Asserted, not just expected: the loop below indexes a table of four kinds by position.
    ASSERT_EQ(list->child_count, 4);
    const JsonKind kinds[] = {JSON_TRUE, JSON_NULL, JSON_STRING, JSON_OBJECT};
    int i = 0;
    for (const JsonValue* v = list->first_child; v; v = v->next, i++) {
        EXPECT_EQ(v->kind, kinds[i]);
        EXPECT_EQ(v->key, nullptr);
    }
    EXPECT_EQ(i, 4);
    EXPECT_EQ(json_member(list, "x"), nullptr);  // arrays have no members
    EXPECT_EQ(json_member(root, "e")->first_child, nullptr);
    EXPECT_EQ(json_member(root, "o")->child_count, 0);

    // Every accessor takes none and chains.
    EXPECT_EQ(json_root(nullptr), nullptr);
    EXPECT_EQ(json_member(nullptr, "a"), nullptr);
    EXPECT_STREQ(json_string(nullptr, "fb"), "fb");
    EXPECT_EQ(json_number(nullptr, 3.5), 3.5);
    json_free(nullptr);
    json_free(doc);
}

// The member with the longer key comes first, and lookup takes the first match. If its key were
// compared only up to the NUL it would pass for "url" and give "evil".
TEST(Json, KeyWithNulDoesNotPassForItsPrefix) {
    static const char raw[] = "{\"url\0x\": \"evil\", \"url\": \"good\"}";
    // sizeof counts the NUL inside the literal as well as the closing one; the minus 1 drops only
    // the closing one.
    const std::string raw_nul(raw, sizeof raw - 1);
    const char* escaped = "{\"url\\u0000x\": \"evil\", \"url\": \"good\"}";
    for (const std::string& s : {raw_nul, std::string(escaped)}) {
        JsonDoc* doc = parse(s);
        ASSERT_NE(doc, nullptr) << s;
        EXPECT_STREQ(json_string(json_member(json_root(doc), "url"), ""), "good");
        json_free(doc);
    }
}

TEST(Json, FilesAreReadWhole) {
    std::string dir = scratch_folder("json_files");
    EXPECT_EQ(json_parse_file((dir + "/missing.json").c_str()), nullptr);
    ASSERT_TRUE(write_test_file(dir + "/empty.json", ""));
    EXPECT_EQ(json_parse_file((dir + "/empty.json").c_str()), nullptr);
    EXPECT_EQ(json_parse_file(dir.c_str()), nullptr);  // a folder

    // A byte order mark at the start and CRLF line ends, as Windows editors write them, must not
    // disturb the parse.
    ASSERT_TRUE(write_test_file(dir + "/bom_crlf.json", "\xEF\xBB\xBF{\r\n  \"version\": \"0.2.0\"\r\n}\r\n"));
    JsonDoc* doc = json_parse_file((dir + "/bom_crlf.json").c_str());
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(json_string(json_member(json_root(doc), "version"), ""), "0.2.0");
    json_free(doc);

    // One 50 MB string: one arena chunk of its own size, read back whole.
    std::string big = "\"" + std::string(50 * 1000 * 1000, 'a') + "\"";
    ASSERT_TRUE(write_test_file(dir + "/big.json", big));
    doc = json_parse_file((dir + "/big.json").c_str());
    ASSERT_NE(doc, nullptr);
    // A cut or partly read file would give a shorter length here.
    EXPECT_EQ(strlen(json_string(json_root(doc), "")), 50u * 1000 * 1000);
    // The file is 50,000,002 bytes with its quotes, so the arena must stay under 100,000,004.
    EXPECT_LT(doc->arena_bytes, 2 * big.size());
    json_free(doc);
}
