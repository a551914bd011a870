/*
 * Pins down the small rules that game records depend on: when two paths are the same, how an id is
 * made from a path, what the hash yields, how stores are ordered and labelled, and when a store's
 * game may join the list. Most tests run a table of inputs against fixed results. Ids and hash are
 * linked, as the id of an empty path is FNV-1a's starting value in hex after the prefix. Only the
 * last test needs folders on disk.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "emulation/systems.h"
#include "library/game.h"
#include "platform/platform.h"
#include "support/test_support.h"

// Each pair is tried in both orders, since the answer must not depend on which path comes first.
// One trailing slash is dropped and no more: "foo//" becomes "foo/" and still differs from "foo",
// while "/" becomes empty and equals "".
TEST(SamePath, FoldsCaseAndSlashesAndOneTrailingSlash) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"C:/Games/Foo/", "c:\\games\\foo", true},
        {"c:/games/foo", "C:/GAMES/FOO/", true},
        {"c:/games/foo//", "c:/games/foo", false},
        {"c:/games/foo", "c:/games/fo", false},
        {"c:/games/foo", "c:/games/foo", true},
        {"", "", true},
        {"", "/", true},
        {"C:/Spiel/Über", "c:/SPIEL/Über", true},
        {"C:/Spiel/Über", "c:/spiel/über", false},  // only A to Z fold
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " vs " << c.b;
        EXPECT_EQ(same_path(c.b, c.a), c.same) << c.b << " vs " << c.a;
    }
}

TEST(PathId, HashesTheFoldedPath) {
    struct Case {
        char prefix;
        const char* path;
        const char* id;
    } cases[] = {
        {'x', "", "xcbf29ce484222325"},
        {'x', "C:\\Games\\A\\b.EXE", "x1427a22483b1fc8b"},
        {'x', "c:/games/a/b.exe", "x1427a22483b1fc8b"},
        {'r', "D:/roms//a.gba", "r8f7f6af8d426b205"},   // runs of '/' collapse for game files
        {'r', "//nas/roms/a.gba", "rffcaa00fa881cb9d"},  // but not the first two characters
        {'x', "d:/roms//a.gba", nullptr},               // programs keep them
    };
    for (const Case& c : cases) {
        // One prefix character, sixteen hex digits and the terminator make 18.
        char id[18];
        // Where the table has no id, the test only requires that the digits differ from those of
        // the same path with its slashes collapsed, which the 'r' row for D:/roms//a.gba gives.
        path_id(c.prefix, c.path, id);
        if (c.id)
            EXPECT_STREQ(id, c.id) << c.path;
        else
            EXPECT_STRNE(id, "x8f7f6af8d426b205") << c.path;
    }
    // Only the first 699 characters of a game file's path count.
    std::string a(699, 'a'), b = a + "bbb";
    char ida[18], idb[18];
    path_id('r', a.c_str(), ida);
    path_id('r', b.c_str(), idb);
    EXPECT_STREQ(ida, idb);
}

// The hash skips runs of zero bytes by multiplying with a power of the prime: it must give what
// the byte-by-byte definition gives for every placement of zeros, runs and unaligned tails.
TEST(Fnv1a, MatchesTheByteByByteDefinition) {
    // The reference version, one byte at a time, against which the faster one is compared.
    auto plain = [](uint64_t h, const unsigned char* p, size_t n) {
        for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 0x100000001b3ull;
        return h;
    };
    // The 12301 bytes are not a multiple of eight, so a run to the end also covers an odd tail.
    std::vector<unsigned char> bytes(3 * 4096 + 13, 0);
    // A fixed seed gives the same bytes in every run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    // Text, then a field's zero padding, then a number: the shape of the records.
    for (size_t i = 0; i < bytes.size(); i++)
        if (next() % 9 == 0 || (i % 400) < 20) bytes[i] = (unsigned char)(next() >> 8);
    bytes[4095] = 7;  // a lone byte inside a long run
    // Starts such as 3, 5, 7 and 9 are not on an eight-byte boundary, and the range from 4000
    // crosses the lone byte at 4095.
    const struct {
        size_t from, size;
    } cases[] = {{0, 0}, {0, 1}, {3, 5}, {0, 8}, {1, 8}, {5, 17}, {0, 64}, {0, 4088},
                 {7, 4088}, {4000, 4096}, {0, bytes.size()}, {9, bytes.size() - 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(fnv1a(FNV_OFFSET, bytes.data() + c.from, c.size), plain(FNV_OFFSET, bytes.data() + c.from, c.size))
            << c.from << "+" << c.size;
    }
    // A zero byte leaves the xor without effect, so n zeros must equal n multiplications by the
    // prime. Lengths 7, 8 and 9 lie on both sides of an eight-byte step, and the start of 42 shows
    // that the incoming hash is respected.
    std::vector<unsigned char> zeros(10000, 0);
    for (size_t n : {1, 7, 8, 9, 63, 4088, 10000})
        EXPECT_EQ(fnv1a(42, zeros.data(), n), plain(42, zeros.data(), n)) << n;
}

TEST(StoreKinds, CanonicalOrderAndLabels) {
    int n = 0;
    const char* const* kinds = store_kinds(&n);
    ASSERT_EQ(n, 41);
    EXPECT_STREQ(kinds[0], "Steam");
    EXPECT_STREQ(kinds[10], "PC");
    EXPECT_STREQ(kinds[11], "GBA");
    EXPECT_STREQ(kinds[40], "WonderSwan");
    // From index 11 on, each kind must be the short name of a known emulated system, so adding one
    // to only one of the two lists fails here.
    for (int i = 11; i < n; i++) EXPECT_NE(system_by_short_name(kinds[i]), nullptr) << kinds[i];
    EXPECT_STREQ(store_label("Epic"), "Epic Games");
    EXPECT_STREQ(store_label("PC"), "Your folders");
    EXPECT_STREQ(store_label("GBA"), "Game Boy Advance");
    EXPECT_STREQ(store_label("PS1"), "PlayStation");
    EXPECT_STREQ(store_label("Steam"), "Steam");
    // A kind without a label of its own is returned as it stands.
    EXPECT_STREQ(store_label("Whatever"), "Whatever");
}

TEST(CopyText, ALongTitleIsCutToItsField) {
    Game g = {};
    std::string title(150, 't');
    COPY_FIELD(g.name, title.c_str());
    EXPECT_EQ(strlen(g.name), 127u);
}

// Adds an install folder to the record made by the three-argument make_game.
static Game make_game(const char* store, const char* id, const char* name, const std::string& dir) {
    Game g = make_game(store, id, name);
    COPY_FIELD(g.install_dir, dir.c_str());
    return g;
}

TEST(LibraryAddStoreGame, DropsDuplicatesMissingFoldersAndOverflow) {
    std::string root = scratch_folder("add-store-game");
    std::string a = root + "/Games/Alpha", b = root + "/Games/Beta";
    make_folders(a.c_str());
    make_folders(b.c_str());
    std::string a_other_spelling = a;
    // Produces the same folder in capitals with backslashes. The cast is needed because toupper is
    // undefined for negative values other than EOF.
    for (char& c : a_other_spelling) c = c == '/' ? '\\' : (char)toupper((unsigned char)c);

    std::vector<Game> list(4);
    int n = 0;
    Game alpha = make_game("GOG", "42", "Alpha", a);
    // The function returns the new count, which the caller must keep: an unchanged count is the
    // only sign here that a game was dropped.
    n = library_add_store_game(list.data(), n, 4, &alpha);
    ASSERT_EQ(n, 1);
    EXPECT_NE(list[0].added, 0) << "added comes from the install folder's creation time";

    struct Case {
        Game game;
        int expect;
        const char* why;
    } cases[] = {
        {make_game("GOG", "42", "Alpha again"), 1, "same store and id"},
        {make_game("Epic", "x", "Alpha moved", a_other_spelling), 1, "same folder, other spelling"},
        {make_game("Epic", "y", "Gone", root + "/Games/Gone"), 1, "install folder missing"},
        {make_game("Epic", "", "No id"), 1, "empty id"},
        {make_game("Epic", "z", ""), 1, "empty name"},
        {make_game("Steam", "42", "Same id, other store", b), 2, "another store's id is another game"},
        {make_game("Amazon", "k", "No folder"), 3, "no install folder is fine"},
        {make_game("Amazon", "m", "Fourth"), 4, "fills the list"},
        {make_game("Amazon", "n", "Fifth"), 4, "the list is full"},
    };
    // The rows depend on their order, because n and the list carry over. The count goes from 1 to
    // 4 as three games are accepted, and the last row, valid in itself, finds no free slot.
    for (Case& c : cases) {
        n = library_add_store_game(list.data(), n, 4, &c.game);
        EXPECT_EQ(n, c.expect) << c.why;
    }
}
