/*
 * Runs tables of small inputs through the text helpers for launcher manifests, installer XML and
 * registry strings, and compares both the return value and the text they produce. Output buffers
 * mostly start as "junk", so a lookup that fails has to clear the buffer as well as report
 * failure. Helpers that take a writable buffer get a fresh copy of the row. The last test sends a
 * complete EA installer file through its reader, where ids, title and path each need several of
 * these rules at once.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "library/store_text.h"
#include "library/stores.h"

// The search settles on the first real tag of the element and doesn't go on to a later one: with
// Name only on the second Identity, the answer is "not found". Tags inside a comment and longer
// names such as IdentityX don't count as that first tag. An empty value and a value without its
// closing quote are both reported as not found.
TEST(XmlAttribute, FirstTagOfTheElementOnly) {
    struct Case {
        const char* text;
        const char* element;
        const char* attribute;
        const char* value;  // null: not found
    } cases[] = {
        {"<Identity Name=\"Studio.Game\" Version=\"1.0\"/>", "Identity", "Name", "Studio.Game"},
        {"<Identity\r\n  Version=\"1\"\r\n  Name=\"A\"/>", "Identity", "Name", "A"},
        {"<IdentityX Name=\"no\"/><Identity Name=\"yes\"/>", "Identity", "Name", "yes"},
        {"<Identity MyName=\"no\" Name=\"yes\"/>", "Identity", "Name", "yes"},  // a blank before the name
        {"<Identity Name = 'single' />", "Identity", "Name", "single"},
        {"<!-- <Identity Name=\"old\"/> --><Identity Name=\"new\"/>", "Identity", "Name", "new"},
        {"<Identity Version=\"1\"/><Identity Name=\"second\"/>", "Identity", "Name", nullptr},
        {"<Identity Name=\"\"/>", "Identity", "Name", nullptr},
        {"<Identity Name=\"cut", "Identity", "Name", nullptr},
        {"<Identity><x Name=\"inner\"/>", "Identity", "Name", nullptr},  // only inside the tag
        {"<Application Id=\"Game&amp;\"/>", "Application", "Id", "Game&amp;"},  // not decoded
        {"", "Identity", "Name", nullptr},
    };
    for (const Case& c : cases) {
        // Rows without a value expect "" here, so the old text must be gone even when the call
        // returns false.
        char out[64] = "junk";
        EXPECT_EQ(xml_attribute(c.text, c.element, c.attribute, out, sizeof out), c.value != nullptr) << c.text;
        EXPECT_STREQ(out, c.value ? c.value : "") << c.text;
    }
}

// The text runs to the next '<' or to the end of the input, so an element that is never closed
// still gives "no end". The tag may carry attributes, but StoreIds is a different element. Text
// that is empty after trimming counts as not found.
TEST(XmlElementText, TrimmedTextUpToTheNextTag) {
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {
        {"<StoreId>9NBLGGH4R315</StoreId>", "9NBLGGH4R315"},
        {"<StoreId>\r\n\t 9NB \r\n</StoreId>", "9NB"},
        {"<StoreIds><StoreId lang=\"x\">B</StoreId>", "B"},
        {"<StoreId/><StoreId>later</StoreId>", "later"},  // "<StoreId/" is not the element's tag
        {"<StoreId />", nullptr},
        {"<StoreId></StoreId>", nullptr},
        {"<StoreId>no end", "no end"},
        {"<!--<StoreId>A</StoreId>--><StoreId>B</StoreId>", "B"},
    };
    for (const Case& c : cases) {
        char out[64] = "junk";
        EXPECT_EQ(xml_element_text(c.text, "StoreId", out, sizeof out), c.value != nullptr) << c.text;
        EXPECT_STREQ(out, c.value ? c.value : "") << c.text;
    }
}

// An entity is replaced only when it is complete and names a real character; otherwise its bytes
// stay as they are. In "&&amp;amp;" the first '&' starts nothing, "&amp;" becomes '&', and the
// remaining "amp;" is not read again, which leaves "&&amp;".
TEST(XmlDecodeEntities, NamedAndNumericOnly) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"caf&#233;", "caf\xC3\xA9"},
        {"&#x1F3AE;&#X41;", "\xF0\x9F\x8E\xAE" "A"},
        {"&#x110000;", "&#x110000;"},       // past the last code point
        {"&#xD800;", "&#xD800;"},           // a surrogate is no character
        {"&#0;", "&#0;"},
        {"&#12", "&#12"},                   // no ';'
        {"&#;&#x;", "&#;&#x;"},
        {"&nbsp; &AMP;", "&nbsp; &AMP;"},
        {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"&&amp;amp;", "&&amp;"},           // decoded once
    };
    for (const Case& c : cases) {
        // Decoding happens in place, and a string literal must not be written to, so each row is
        // copied first. The call gets no size, so the result has to fit where the input was:
        // "&#233;" shrinks from six bytes to two.
        char buffer[64];
        snprintf(buffer, sizeof buffer, "%s", c.in);
        xml_decode_entities(buffer);
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
}

TEST(ManifestValue, ReadsEpicShapes) {
    const char* manifest =
        "\xEF\xBB\xBF{\r\n\t\"FormatVersion\": 0,\r\n"
        "\t\"bIsIncompleteInstall\": false,\r\n"
        "\t\"MainGameAppName\": \"Other\",\r\n"
        "\t\"LaunchCommand\": \"AppName\",\r\n"
        "\t\"appname\": \"Fir\",\r\n"
        "\t\"DisplayName\": \"Caf\\u00e9 \\\"Quoted\\\" \\ud83c\\udfae\",\r\n"
        "\t\"InstallLocation\": \"C:\\\\Games\\\\Fir\",\r\n"
        "\t\"InstallSize\": 1234567 ,\r\n"
        "\t\"Empty\": \"\"\r\n}";
    struct Case {
        const char* key;
        // Kept apart from the value because an empty string is a valid find: "Empty" gives true
        // and "Missing" gives false, both with "" in the buffer.
        bool found;
        const char* value;
    } cases[] = {
        {"AppName", true, "Fir"},  // not the value "AppName", not MainGameAppName; case ignored
        {"DisplayName", true, "Caf\xC3\xA9 \"Quoted\" \xF0\x9F\x8E\xAE"},
        {"InstallLocation", true, "C:\\Games\\Fir"},
        {"InstallSize", true, "1234567"},  // CRLF and blanks are not part of a bare value
        {"bIsIncompleteInstall", true, "false"},
        {"Empty", true, ""},
        {"Missing", false, ""},
    };
    for (const Case& c : cases) {
        char out[64] = "junk";
        EXPECT_EQ(manifest_value(manifest, c.key, out, sizeof out), c.found) << c.key;
        EXPECT_STREQ(out, c.value) << c.key;
    }
    char small[6];
    ASSERT_TRUE(manifest_value("{\"k\": \"ab\\u00e9\\u00e9\"}", "k", small, sizeof small));
    EXPECT_STREQ(small, "ab\xC3\xA9");  // never half a character
    // A string that ends without its closing quote is accepted here, unlike in xml_attribute.
    EXPECT_TRUE(manifest_value("{\"k\": \"cut", "k", small, sizeof small));
    EXPECT_STREQ(small, "cut");
}

TEST(TextAsUtf8, ByteOrderMarks) {
    struct Case {
        // A std::string with an explicit length, because UTF-16 text holds zero bytes that would
        // end a plain C string early.
        std::string bytes;
        const char* text;
    } cases[] = {
        {"plain", "plain"},
        {"\xEF\xBB\xBFutf8", "utf8"},
        {std::string("\xFF\xFE" "A\0\xE9\0", 6), "A\xC3\xA9"},
        {std::string("\xFE\xFF\0A\0\xE9", 6), "A\xC3\xA9"},
        {std::string("\xFF\xFE=\xD8\x00\xDE!\0", 8), "?" "?!"},  // a surrogate pair: one '?' a unit
        {std::string("\xFF\xFE" "A\0B", 5), "A"},             // an odd last byte is dropped
    };
    for (const Case& c : cases) {
        std::string copy = c.bytes;
        char* owned = nullptr;
        const char* text = text_as_utf8(&copy[0], copy.size(), &owned);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        // Freed only after the comparison, since text may point into this block. It stays null
        // when nothing was allocated, and free ignores null.
        free(owned);
    }
}

// A path must start with a drive or a single slash; two leading separators of either kind mean a
// network or device path. ".." is refused only as a whole path part, so "..foo" passes while a
// final ".." does not. Quotes and control characters are refused anywhere.
TEST(StorePaths, OnlyPlainDrivePaths) {
    struct Case {
        const char* path;
        bool safe;
    } cases[] = {
        {"C:/Games/Fir/fir.exe", true},
        {"d:\\Spiele\\Caf\xC3\xA9 & Co\\x.exe", true},
        {"C:/Games/..foo/x.exe", true},
        {"C:/Games/../Windows/x.exe", false},
        {"C:/Games/..", false},
        {"\\\\server\\share\\x.exe", false},
        {"//server/share/x.exe", false},
        {"\\\\?\\C:\\x.exe", false},
        {"Games/x.exe", false},
        {"/opt/games/x", true},
        {"/\\server\\x.exe", false},
        {"C:/Games/\"x.exe", false},
        {"C:/Games/x\n.exe", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_safe_store_path(c.path), c.safe) << c.path;

    // Stricter than the path check in one way: '&' is fine in a path but not in argument text.
    // Spaces and backslashes pass.
    EXPECT_TRUE(is_safe_argument_text("C:\\Games\\Grand Theft Auto V"));
    for (const char* bad : {"a\"b", "50%", "a&b", "a\tb"}) EXPECT_FALSE(is_safe_argument_text(bad)) << bad;
    // The second argument lists the punctuation allowed besides letters and digits. An empty word
    // is refused.
    EXPECT_TRUE(is_plain_word("Fir-1.2_x", "._-"));
    for (const char* bad : {"", "a b", "a%3A", "a&b", "a\"", "a/b"}) EXPECT_FALSE(is_plain_word(bad, "._-")) << bad;
}

// Quotes and a trailing icon index are cut off and backslashes become slashes. Only the last comma
// with its number goes, so the folder "v1,2" keeps its comma. Uninstallers, setup programs, other
// file types and paths that is_safe_store_path refuses give no program.
TEST(ExeFromIcon, ProgramOfADisplayIcon) {
    struct Case {
        const char* icon;
        const char* program;  // null: none
    } cases[] = {
        {"\"C:\\Games\\Fir\\Fir.exe\",0", "C:/Games/Fir/Fir.exe"},
        {"C:\\Games\\Fir\\Fir.EXE", "C:/Games/Fir/Fir.EXE"},
        {"C:\\Games\\v1,2\\Fir.exe,-101", "C:/Games/v1,2/Fir.exe"},
        {"\"C:\\Games\\Fir\\unins000.exe\",0", nullptr},
        {"C:\\Games\\Fir\\Setup_Fir.exe", nullptr},
        {"C:\\Games\\Fir\\Fir.ico", nullptr},
        {"C:\\Games\\Fir\\EasyAntiCheat_Setup.exe", nullptr},
        {"\\\\nas\\games\\Fir.exe", nullptr},
        {"C:\\Games\\..\\Fir.exe", nullptr},
        {".exe", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        char out[400] = "junk";
        EXPECT_EQ(exe_from_icon(c.icon, out, sizeof out), c.program != nullptr) << c.icon;
        // Without a program only the return value is checked; the buffer's content is left open.
        if (c.program) EXPECT_STREQ(out, c.program) << c.icon;
    }
    EXPECT_TRUE(is_helper_program("UnityCrashHandler64.exe"));
    EXPECT_TRUE(is_helper_program("vc_redist.x64.exe"));
    EXPECT_TRUE(is_helper_program("BattlEye_Launcher.exe"));  // folded before the search
    EXPECT_FALSE(is_helper_program("Fir.exe"));
    // This code ends up in the Battle.net client's arguments, as in "launch WoWC" for wow_classic.
    // An unknown uid gives null.
    EXPECT_STREQ(battle_net_code("wow_classic"), "WoWC");
    EXPECT_STREQ(battle_net_code("w2r"), "W2R");
    EXPECT_EQ(battle_net_code("WOW"), nullptr);  // uids are exact
}

TEST(EaInstallerData, Utf8AndUtf16) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<DiPManifest version=\"4.0\">\r\n"
        "<contentIDs>\r\n<contentID>Origin.OFR.50.0001</contentID>\r\n<contentID>A&amp;B</contentID>\r\n"
        "<contentID>71314</contentID>\r\n<contentID>has space</contentID>\r\n</contentIDs>\r\n"
        "<gameTitles><gameTitle locale=\"en_US\">Plants &amp; Zombies</gameTitle></gameTitles>\r\n"
        "<runtime><launcher><filePath>[HKEY_LOCAL_MACHINE\\SOFTWARE\\EA\\Install Dir]\\bin\\Game.exe</filePath>"
        "</launcher></runtime>\r\n</DiPManifest>\r\n";
    // A little-endian byte order mark, then each byte followed by a zero. This is valid UTF-16
    // only because the XML above is pure ASCII.
    std::string utf16("\xFF\xFE", 2);
    for (char c : xml) {
        utf16 += c;
        utf16 += '\0';
    }
    // The UTF-16 copy still declares encoding="utf-8", so the byte order mark has to win over the
    // declaration.
    for (std::string bytes : {xml, utf16}) {
        EaInstallerData ea;
        ASSERT_TRUE(read_ea_installer_data(&bytes[0], bytes.size(), &ea));
        EXPECT_STREQ(ea.content_ids, "Origin.OFR.50.0001,71314");  // '&' and spaces never reach the link
        EXPECT_STREQ(ea.game_title, "Plants & Zombies");
        EXPECT_STREQ(ea.file_path, "bin\\Game.exe");
    }
    // Many ids: the list stops before 300 bytes.
    std::string many;
    for (int i = 0; i < 100; i++) many += "<contentID>Origin.OFR.50." + std::to_string(1000 + i) + "</contentID>";
    EaInstallerData ea;
    ASSERT_TRUE(read_ea_installer_data(&many[0], many.size(), &ea));
    // Strictly less, to leave room for the terminator. The hundred ids of 18 characters and their
    // commas would need 1899 bytes.
    EXPECT_LT(strlen(ea.content_ids) + strlen("origin2://game/launch?offerIds="), sizeof(Game::launch_url));
    // 37 is two ids of 18 characters and one comma: ids are kept whole and in file order.
    EXPECT_EQ(strncmp(ea.content_ids, "Origin.OFR.50.1000,Origin.OFR.50.1001", 37), 0);
}
