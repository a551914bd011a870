/*
 * Writes a library cache from sample games, then checks the file byte by byte, damages it, or
 * reads it back into an AppState. The fixture gives each test a scratch folder, empty game lists
 * and an open log, because many outcomes are checked in the log as well as in return values. Most
 * tests start from good_cache, whose intact bytes they compare or alter before read_library_cache
 * takes them in. Offsets are written as plain numbers, so a change to the record layout shows up
 * here.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "core/app.h"
#include "core/log.h"
#include "library/cache.h"
#include "platform/platform.h"
#include "play/launch.h"
#include "support/test_support.h"

namespace {

// Fills the text fields with fixed values and adds n to the numbers, so that records can be told
// apart: with n = 1 the size ends in byte 09 instead of 08 and the minutes are 4243.
Game sample(const char* store, const char* id, const char* name, int n) {
    Game g;
    // Zeroes the tails of the text fields and the gaps between members as well. Records are hashed
    // and compared as raw bytes, so leftover stack contents there would change the result from run
    // to run.
    memset(&g, 0, sizeof g);
    COPY_FIELD(g.name, name);
    COPY_FIELD(g.store, store);
    COPY_FIELD(g.id, id);
    COPY_FIELD(g.launch_url, "steam://rungameid/1");
    COPY_FIELD(g.cover_path, "C:/cover.jpg");
    COPY_FIELD(g.backdrop_path, "C:/hero.jpg");
    COPY_FIELD(g.logo_path, "C:/logo.png");
    COPY_FIELD(g.header_path, "C:/header.jpg");
    // The eight bytes all differ, so a swapped or shifted byte cannot go unnoticed when the field
    // is read back from the file.
    g.size_bytes = 0x0102030405060708LL + n;
    g.last_played = 1765400000 + n;
    g.last_updated = 1765000000 + n;
    g.added = 1764000000 + n;
    g.minutes_played = 4242 + n;
    COPY_FIELD(g.program_path, "D:/Games/x.exe");
    COPY_FIELD(g.arguments, "-windowed");
    COPY_FIELD(g.install_dir, "D:/Games");
    COPY_FIELD(g.game_file, "D:/roms/a.gba");
    COPY_FIELD(g.emulator_name, "mGBA");
    g.via_store_program = 1;
    return g;
}

// Reads four bytes, lowest first, by starting at the highest: F8 0F 00 00 gives 0x0FF8, which is
// 4088. The cast matters where char is signed, since a byte above 127 would otherwise set all the
// bits above it. The caller must keep at + 3 inside the string.
uint32_t u32_at(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = v << 8 | (unsigned char)b[at + i];
    return v;
}
uint64_t u64_at(const std::string& b, size_t at) { return (uint64_t)u32_at(b, at + 4) << 32 | u32_at(b, at); }
// Stops at the first zero byte, so a field compares equal only if its text is also terminated
// where expected.
std::string text_at(const std::string& b, size_t at) { return std::string(b.c_str() + at); }

class Cache : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        path = dir + "/library.cache";
        app.reset(new AppState());
        COPY_FIELD(app->paths.data_dir, dir.c_str());
        // AppState holds these lists as plain pointers. TearDown frees them while app still
        // exists, since the unique_ptr releases only the AppState itself.
        app->library.games = (Game*)calloc(MAX_GAMES, sizeof(Game));
        app->library.folder_games = (Game*)calloc(MAX_GAMES, sizeof(Game));
        log_open((dir + "/launcher.log").c_str());
    }
    void TearDown() override {
        log_close();
        free(app->library.games);
        free(app->library.folder_games);
    }
    std::string log() { return read_test_file(dir + "/launcher.log"); }
    // Returns the bytes of a cache with two store games, one folder game and a matching hash, and
    // leaves that file at path. It uses EXPECT_TRUE because the ASSERT macros return without a
    // value and so do not compile in a function that returns a string.
    std::string good_cache() {
        Game stores[2] = {sample("Steam", "10", "Amber Road", 0), sample("GOG", "20", "Birch Hollow", 1)};
        Game folders[1] = {sample("PC", "x0123456789abcdef", "Cedar", 2)};
        EXPECT_TRUE(write_library_cache(path.c_str(), stores, 2, folders, 1, library_hash(stores, 2, folders, 1)));
        return read_test_file(path);
    }
    std::string dir, path;
    std::unique_ptr<AppState> app;
};

}  // namespace

TEST_F(Cache, WrittenByteForByteAsLaidOut) {
    std::string b = good_cache();
    // A header of 24 bytes and three records make 12288 bytes. This is an ASSERT because the reads
    // below index into the string without checking its length.
    ASSERT_EQ(b.size(), 24u + 3u * 4088u);
    EXPECT_EQ(b.substr(0, 4), "SBC2");
    EXPECT_EQ(u32_at(b, 4), 4088u);
    EXPECT_EQ(u32_at(b, 8), 2u);
    EXPECT_EQ(u32_at(b, 12), 1u);
    // FNV-1a is worked out here without library_hash, so that a mistake in that function cannot
    // confirm itself. It starts at byte 24: the header, with its counts, is not part of the hash.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 24; i < b.size(); i++) hash = (hash ^ (unsigned char)b[i]) * 0x100000001b3ull;
    EXPECT_EQ(u64_at(b, 16), hash);

    // The second record was made with n = 1, so its numbers differ from the first record's and a
    // wrong record offset would show.
    const size_t r = 24 + 4088;  // the second store record
    EXPECT_EQ(text_at(b, r + 0), "Birch Hollow");
    EXPECT_EQ(text_at(b, r + 128), "GOG");
    EXPECT_EQ(text_at(b, r + 140), "20");
    EXPECT_EQ(text_at(b, r + 236), "steam://rungameid/1");
    EXPECT_EQ(text_at(b, r + 556), "C:/cover.jpg");
    EXPECT_EQ(text_at(b, r + 956), "C:/hero.jpg");
    EXPECT_EQ(text_at(b, r + 1356), "C:/logo.png");
    EXPECT_EQ(text_at(b, r + 1756), "C:/header.jpg");
    EXPECT_EQ(u32_at(b, r + 2156), 0u);
    EXPECT_EQ(u64_at(b, r + 2160), 0x0102030405060709ull);
    EXPECT_EQ(u64_at(b, r + 2168), 1765400001ull);
    EXPECT_EQ(u64_at(b, r + 2176), 1765000001ull);
    EXPECT_EQ(u64_at(b, r + 2184), 1764000001ull);
    EXPECT_EQ(u32_at(b, r + 2192), 4243u);
    EXPECT_EQ(text_at(b, r + 2196), "D:/Games/x.exe");
    EXPECT_EQ(text_at(b, r + 2596), "-windowed");
    EXPECT_EQ(text_at(b, r + 3236), "D:/Games");
    EXPECT_EQ(text_at(b, r + 3636), "D:/roms/a.gba");
    EXPECT_EQ(text_at(b, r + 4036), "mGBA");
    EXPECT_EQ((unsigned char)b[r + 4084], 1);
    EXPECT_EQ(b.substr(r + 4085, 3), std::string(3, '\0'));
    EXPECT_EQ(text_at(b, 24 + 2 * 4088 + 140), "x0123456789abcdef");  // the folder game follows
    // Nothing may be left under the temporary name once a write has succeeded.
    EXPECT_FALSE(path_exists((path + ".part").c_str()));
    EXPECT_NE(log().find("library.cache written: 2 store game(s), 1 folder game(s)"), std::string::npos);

    ASSERT_TRUE(read_library_cache(app.get()));
    EXPECT_EQ(app->library.count, 3);
    EXPECT_EQ(app->library.store_count, 2);
    EXPECT_EQ(app->library.folder_count, 1);
    EXPECT_STREQ(app->library.games[2].name, "Cedar");
    // The record in memory and the record in the file are the same 4088 bytes, gaps included, so
    // any change to Game's members also changes the file format.
    EXPECT_EQ(memcmp(&app->library.games[1], b.data() + r, 4088), 0);
    EXPECT_EQ(app->scan.cache_hash, hash);
}

TEST_F(Cache, DamagedOrForeignFilesAreIgnoredWhole) {
    std::string good = good_cache();
    // Each call starts from a fresh copy of the good file, so a case carries just one damaged
    // number. The value is stored lowest byte first, matching u32_at.
    auto with_u32 = [&](size_t at, uint32_t v) {
        std::string b = good;
        for (int i = 0; i < 4; i++) b[at + i] = (char)(v >> (8 * i));
        return b;
    };
    // The cases damage the header or the length, and none of them may yield even part of a
    // library. 0xffffffff is -1 when read as a signed count, so a check for too large a count
    // alone would let it through.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"store count 3001", with_u32(8, 3001)},
        {"folder count 3001", with_u32(12, 3001)},
        {"negative count", with_u32(12, 0xffffffffu)},
        {"another magic", "SBC1" + good.substr(4)},
        {"another record size", with_u32(4, 4087)},
        {"short of its records", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, 24)},
        {"short header", good.substr(0, 10)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        write_test_file(path, c.bytes);
        // A made-up count shows that a refused file resets the library to empty, where a reader
        // that merely returned early would leave 77.
        app->library.count = 77;
        EXPECT_FALSE(read_library_cache(app.get())) << c.what;
        EXPECT_EQ(app->library.count, 0) << c.what;
        EXPECT_EQ(app->library.folder_count, 0) << c.what;
    }
    std::string l = log();
    size_t lines = 0;
    // Counts the matching log lines, moving one character past each hit. Every refused file must
    // leave exactly one.
    for (size_t at = l.find("library.cache ignored: "); at != std::string::npos;
         at = l.find("library.cache ignored: ", at + 1))
        lines++;
    EXPECT_EQ(lines, sizeof cases / sizeof cases[0]);
}

TEST_F(Cache, ATextWithoutItsEndIsCutAndTheFileWrittenAgain) {
    std::string b = good_cache();
    // The name takes all 128 bytes of its field and the id all 96 of its own, so neither has a
    // terminator and a plain strlen would run on into the next field.
    memset(&b[24 + 0], 'A', 128);    // the name fills its field
    memset(&b[24 + 140], '7', 96);   // so does the id
    write_test_file(path, b);
    ASSERT_TRUE(read_library_cache(app.get()));
    // The last byte of each field gives way to the terminator, leaving 127 and 95 characters,
    // while the store name between them is untouched.
    EXPECT_EQ(strlen(app->library.games[0].name), 127u);
    EXPECT_EQ(strlen(app->library.games[0].id), 95u);
    EXPECT_STREQ(app->library.games[0].store, "Steam");
    EXPECT_NE(log().find("library.cache does not match its hash"), std::string::npos);
    EXPECT_EQ(app->scan.cache_hash, 0u);  // whatever the scan reads differs: the file is replaced
}

TEST_F(Cache, AFailedWriteLeavesTheOldCacheAndSaysSo) {
    std::string before = good_cache();
    // A folder already has the name the writer needs for its temporary file, which makes the write
    // fail before the real cache is touched.
    make_folders((path + ".part").c_str());  // the part file cannot be made
    Game one = sample("Steam", "99", "New", 9);
    EXPECT_FALSE(write_library_cache(path.c_str(), &one, 1, nullptr, 0, library_hash(&one, 1, nullptr, 0)));
    EXPECT_EQ(read_test_file(path), before);
    EXPECT_NE(log().find("library.cache not written"), std::string::npos);
}

// A cache with a good header and a wrong hash is shown until the scan replaces it, but a record
// whose link its store would never make launches nothing.
TEST_F(Cache, ARecordOfADamagedCacheLaunchesNothingItsStoreWouldNotMake) {
    Game stores[2] = {sample("Xbox", "9NBLGGH4R315", "Forged", 0), sample("Steam", "10", "Amber Road", 1)};
    for (Game& g : stores) {
        // With no program, no game file and the flag cleared, the link is all that is left to
        // start these games with.
        g.program_path[0] = 0;
        g.game_file[0] = 0;
        g.via_store_program = 0;
    }
    COPY_FIELD(stores[0].launch_url, "shell:AppsFolder\\..\\x.exe");
    // The writer stores the hash it is given without comparing it to the records, which is how a
    // wrong one gets into the file. Reading still succeeds, because a hash mismatch alone does not
    // reject a cache.
    ASSERT_TRUE(write_library_cache(path.c_str(), stores, 2, nullptr, 0, 12345));  // not its hash
    ASSERT_TRUE(read_library_cache(app.get()));
    ASSERT_EQ(app->library.count, 2);

    LaunchState launch;
    launch_reset(&launch);
    LaunchChoices choices = {false, false, nullptr};
    EXPECT_FALSE(start_game(&launch, app->library.games, app->library.count, 0, 1.0, nullptr, &choices));
    EXPECT_STREQ(launch.launch_text, "Sofabay only opens the stores' links, not this one.");
    // The log must name the refused link in full, and the whole log is printed if it does not.
    EXPECT_NE(log().find("open shell:AppsFolder\\..\\x.exe: refused, not the link its store makes for this game"),
              std::string::npos) << log();
}
