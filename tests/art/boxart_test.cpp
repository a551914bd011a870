// Box art for emulator games: match keys and name forms, the listing reader with hostile names,
// region matching, and the lookup against a table of collection answers (complete, cut-short and
// missing listings, link pictures, refusals, the marker files and their ages).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/boxart.h"
#include "core/log.h"
#include "emulation/rom_fixtures.h"
#include "library/game.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// ---- names ----------------------------------------------------------------------------------------

TEST(BoxartNames, MatchKeys) {
    // A key is the name in lower case without bracketed parts, the article, spaces and
    // punctuation. The article must be a whole word, so ", Theo" keeps its letters. Bytes above
    // ASCII pass through. When brackets hold the entire name their content is used: "(USA)" gives
    // "usa", while "the " gives an empty key.
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"Super Mario World (USA)", "supermarioworld"},
        {"Legend of Zelda, The - A Link to the Past (USA)", "legendofzeldaalinktothepast"},
        {"Legend of Zelda, The (Europe)", "legendofzelda"},
        {"The Lion King [b]", "lionking"},
        {"Thexder", "thexder"},
        {"Zelda, Theo", "zeldatheo"},
        {"the ", ""},
        {"(USA)", "usa"},
        {"Pok\xc3\xa9mon - Red Version (USA, Europe)", "pok\xc3\xa9monredversion"},
        {"Sonic & Knuckles [!] (World)", "sonicknuckles"},
    };
    for (const auto& c : cases) {
        char key[BOXART_KEY_BYTES];
        art_name_key(c.name, key, sizeof key);
        EXPECT_STREQ(key, c.key) << c.name;
    }
}

// Forbidden characters each become one underscore, so the last four, quote, backslash, backtick
// and asterisk, give four. The address form does the same first and then percent-encodes, which is
// why & ends as _ and not as %26, while a percent sign becomes %25.
TEST(BoxartNames, FileAndAddressForms) {
    char file[300], url[900];
    art_file_name("Ratchet & Clank: Size Matters? <x>|\"y\"\\`*", file, sizeof file);
    EXPECT_STREQ(file, "Ratchet _ Clank_ Size Matters_ _x___y____");
    art_file_url_name("Sonic & Knuckles: 100% (USA)", url, sizeof url);
    EXPECT_STREQ(url, "Sonic%20_%20Knuckles_%20100%25%20%28USA%29");
    art_file_url_name("Pok\xc3\xa9mon", url, sizeof url);
    EXPECT_STREQ(url, "Pok%C3%A9mon");
    // Five bytes hold four characters and the end mark. "abc" takes three, and the three of %25 do
    // not fit in the one left, so the escape is left out whole.
    art_file_url_name("abc%", url, 5);  // no half-written escape at the end
    EXPECT_STREQ(url, "abc");
}

// A score is a region value less an eighth of the name's length, rounded down. The first flag
// prefers Europe, the second Japan: a 23-character USA name scores 60 - 2 = 58 without flags and
// 18 when Europe is wanted. Beta and prototype marks cost 200 once, not once each: 40 - 200 - 3 =
// -163 for 27 characters.
TEST(BoxartNames, RegionScores) {
    EXPECT_EQ(region_score("Super Mario World (USA)", false, false), 60 - 23 / 8);
    EXPECT_EQ(region_score("Super Mario World (USA)", true, false), 20 - 2);
    EXPECT_EQ(region_score("Game (Europe)", true, false), 70 - 1);
    EXPECT_EQ(region_score("Game (Japan)", false, true), 70 - 1);
    EXPECT_EQ(region_score("Game (World) (Beta) (Proto)", false, false), 40 - 200 - 3);
}

// ---- the listing reader ---------------------------------------------------------------------------

struct ReadCase {
    const char* what;
    const char* listing;
    // False takes what follows "Named_Boxarts/" in a string; true takes the value of each "path",
    // for a listing of that folder alone, whose names carry no folder.
    bool path_marker;
    std::vector<std::string> names;
    bool truncated;
};

// The reader picks names out of the text without needing well-formed JSON, so a listing that
// breaks off still gives its last name. Other folders and numeric paths are passed over. A name is
// refused when it is empty, is "..", or holds a slash, a backslash or a control character, because
// it later becomes part of an address.
TEST(BoxartListing, ReadsNamesFromBothShapes) {
    const ReadCase cases[] = {
        {"recursive tree",
         R"({"sha":"x","url":"u","tree":[{"path":"Named_Boxarts","mode":"040000","type":"tree"},)"
         R"({"path":"Named_Boxarts/Super Mario World (USA).png","mode":"100644","type":"blob","size":9},)"
         R"({"path":"Named_Snaps/Super Mario World (USA).png","type":"blob"},)"
         R"({"path":"Named_Boxarts/Pok\u00e9mon \"Red\".png","type":"blob"}],"truncated":false})",
         false,
         {"Super Mario World (USA)", "Pok\xc3\xa9mon \"Red\""},
         false},
        {"cut short, spaced",
         "{\"tree\": [{\"path\": \"Named_Boxarts/A.png\"}], \"truncated\": true}", false, {"A"}, true},
        {"subtree with the path marker, CRLF and spaces",
         "{\r\n  \"tree\" : [\r\n    { \"path\" :  \"Zelda (Japan).png\" },\r\n    { \"path\": \"Ys \\u2160.png\" },\r\n"
         "    { \"path\": 12 },\r\n    { \"path\": \"noext\" } ],\r\n  \"truncated\":false\r\n}",
         true,
         {"Zelda (Japan)", "Ys \xe2\x85\xa0", "noext"},
         false},
        {"hostile names passed over",
         R"({"tree":[{"path":"Named_Boxarts/../../x.png"},{"path":"Named_Boxarts/...png"},)"
         R"({"path":"Named_Boxarts/a\\b.png"},{"path":"Named_Boxarts/\u0001.png"},{"path":"Named_Boxarts/.png"},)"
         R"({"path":"Named_Boxarts/Fine.png"},{"path":"Named_Boxarts/unterminated)",
         false,
         {"Fine", "unterminated"},
         false},
        {"not JSON at all", "<html>404: Not Found</html>", false, {}, false},
        {"empty", "", true, {}, false},
    };
    for (const auto& c : cases) {
        BoxartList list = {};
        boxart_read_listing(c.listing, strlen(c.listing), c.path_marker, &list);
        std::vector<std::string> got;
        for (int i = 0; i < list.count; i++) got.push_back(boxart_name(&list, i));
        EXPECT_EQ(got, c.names) << c.what;
        EXPECT_EQ(list.truncated, c.truncated) << c.what;
        boxart_list_free(&list);
    }
}

// A name is cut to BOXART_NAME_BYTES - 1 characters plus the end mark. Then ten names too many are
// offered and the list stops at its limit with the order kept. The same list is read into again
// after being freed, so freeing must leave it empty and usable.
TEST(BoxartListing, LongNamesAreCutAndHugeListingsStayBounded) {
    std::string listing = "\"Named_Boxarts/" + std::string(1000, 'a') + ".png\"";
    BoxartList list = {};
    boxart_read_listing(listing.data(), listing.size(), false, &list);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(strlen(boxart_name(&list, 0)), (size_t)BOXART_NAME_BYTES - 1);
    boxart_list_free(&list);

    std::string many;
    for (int i = 0; i < BOXART_MAX_NAMES + 10; i++) many += "\"Named_Boxarts/G" + std::to_string(i) + ".png\"";
    boxart_read_listing(many.data(), many.size(), false, &list);
    EXPECT_EQ(list.count, BOXART_MAX_NAMES);
    EXPECT_STREQ(boxart_name(&list, 12345), "G12345");
    boxart_list_free(&list);
}

// ---- matching -------------------------------------------------------------------------------------

TEST(BoxartMatch, FormsRegionsAndUserNames) {
    const char* names[] = {"Super Mario World (Japan)", "Super Mario World (Europe)", "Super Mario World (USA)",
                           "Super Mario World (USA) (Beta)", "Sonic _ Knuckles (World)", "Ratchet _ Clank_ Going",
                           "Legend of Zelda, The - A Link to the Past (USA)", "Metroid Prime (USA) (Rev 1)",
                           "Metroid Prime 2 - Echoes (USA)"};
    BoxartList list = {};
    for (const char* n : names) {
        std::string entry = std::string("\"Named_Boxarts/") + n + ".png\"";
        // The reader adds to what the list already holds, so one call per name builds a single
        // list in this order. That is also why a new list has to start zeroed.
        boxart_read_listing(entry.data(), entry.size(), false, &list);
    }
    // Keys are compared first, then region scores choose among equals: without a region the USA
    // picture beats Japan, Europe and the beta, and a wanted region beats USA. Matching by the
    // beginning of a key is allowed only with from_user set; three letters are too few for it, and
    // a word from inside a title does not count.
    const struct {
        const char* game;
        bool from_user;
        const char* want;  // null: no match
    } cases[] = {
        {"Super Mario World (USA)", false, "Super Mario World (USA)"},
        {"Super Mario World", false, "Super Mario World (USA)"},
        {"Super Mario World (Europe) (En,Fr,De)", false, "Super Mario World (Europe)"},
        {"Super Mario World (Japan) (Rev 1)", false, "Super Mario World (Japan)"},
        {"Sonic & Knuckles", false, "Sonic _ Knuckles (World)"},
        {"Ratchet & Clank: Going", false, "Ratchet _ Clank_ Going"},
        {"The Legend of Zelda - A Link to the Past", false, "Legend of Zelda, The - A Link to the Past (USA)"},
        {"Metroid", false, nullptr},
        {"Metroid", true, "Metroid Prime (USA) (Rev 1)"},
        {"Met", true, nullptr},
        {"Zelda", true, nullptr},
    };
    for (const auto& c : cases) {
        int i = boxart_match_in(&list, c.game, c.from_user);
        EXPECT_STREQ(i < 0 ? "(none)" : boxart_name(&list, i), c.want ? c.want : "(none)") << c.game;
    }
    EXPECT_EQ(boxart_match_in(nullptr, "x", true), -1);
    boxart_list_free(&list);
}

// ---- the lookup against a table of answers --------------------------------------------------------

struct Answer {
    std::string part;
    uint32_t status;
    std::string body;
};
std::mutex g_lock;
std::vector<Answer> g_answers;
std::vector<std::string> g_asked;

// The first answer whose part occurs in the address is given, so the order of adding decides when
// two fit. Only a 200 writes the file, and an unprepared address is a 404.
bool fake_fetch(const char* url, const char* dest, uint32_t* status) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_asked.push_back(url);
    for (const Answer& a : g_answers) {
        if (!strstr(url, a.part.c_str())) continue;
        *status = a.status;
        if (a.status != 200) return false;
        return write_test_file(dest, a.body);
    }
    *status = 404;
    return false;
}

// Whether the last cover made had its folder's info.json beside it already.
bool g_info_before_cover = false;

// Stands in for the drawing layer: only a "PNG" picture (or a cover made from one) decodes.
bool fake_make(const char* picture, const char* destination) {
    std::string to = destination;
    // "/cover.jpg" has 10 characters, so the last ten of the destination are compared, and cutting
    // them off gives the folder. info.json is looked for before the cover is written, which is
    // what records their order.
    if (to.size() > 10 && to.compare(to.size() - 10, 10, "/cover.jpg") == 0)
        g_info_before_cover = file_info((to.substr(0, to.size() - 10) + "/info.json").c_str()).exists;
    std::string bytes = read_test_file(picture);
    if (bytes.compare(0, 4, "\x89PNG") != 0 && bytes.compare(0, 9, "JPEG from") != 0) return false;
    // The source's bytes are kept behind the prefix, so a test can tell from a cover which
    // download it was made from.
    return write_test_file(destination, "JPEG from " + bytes);
}

const std::string PNG = "\x89PNG picture";

// Builds a recursive listing: the folder's own entry first, which has no slash after its name and
// so is not a picture, then one file per name. Names go in unescaped and must hold no quotes. The
// truncated flag says whether a missing name proves absence.
std::string tree(const std::vector<std::string>& names, bool truncated) {
    std::string s = R"({"sha":"0000000000000000000000000000000000000000","url":"https://api.github.com/x","tree":[)";
    s += R"({"path":"Named_Boxarts","mode":"040000","type":"tree","sha":"1111111111111111111111111111111111111111"})";
    for (const auto& n : names)
        s += R"(,{"path":"Named_Boxarts/)" + n + R"(.png","mode":"100644","type":"blob","size":31337,"sha":"2222222222222222222222222222222222222222"})";
    s += std::string("],\"truncated\":") + (truncated ? "true" : "false") + "}";
    return s;
}

class BoxartLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        log_open((dir + "/launcher.log").c_str());
        {
            std::lock_guard<std::mutex> hold(g_lock);
            g_answers.clear();
            g_asked.clear();
        }
        art_set_fetch_for_tests(fake_fetch);
        art_set_time_scale(0);
        boxart_set_cache_dir((dir + "/cache").c_str());
        boxart_set_makers(fake_make, fake_make);
        // Listings stay in memory between lookups and would carry over from one test to the next.
        // Called in mid-test with the files left in place, this imitates a new start.
        boxart_forget_lists();
        folder = dir + "/cache/roms/g1";
    }
    void TearDown() override {
        boxart_forget_lists();
        log_close();
    }
    void answer(const std::string& part, uint32_t status, const std::string& body) {
        std::lock_guard<std::mutex> hold(g_lock);
        g_answers.push_back({part, status, body});
    }
    std::vector<std::string> asked() {
        std::lock_guard<std::mutex> hold(g_lock);
        return g_asked;
    }
    void forget_asked() {
        std::lock_guard<std::mutex> hold(g_lock);
        g_asked.clear();
    }
    // Runs one lookup for the current folder and keeps its cover path, empty when none was found.
    // True means settled, with or without a picture; false with deferred set means that the
    // question has to be asked again later.
    bool look(const char* system, const char* game, bool* deferred, std::string* matched = nullptr) {
        GameDetails d = {};
        char m[BOXART_MATCH_BYTES];
        bool settled = rom_art_lookup(system, game, folder.c_str(), &d, m, deferred, false);
        cover = d.cover_file;
        if (matched) *matched = m;
        return settled;
    }
    std::string dir, folder, cover;
};

const char* SNES = "Nintendo - Super Nintendo Entertainment System";

// The path of a full success: listing, choice of the USA picture, download, cover and backdrop
// made from it, name.txt written and the downloaded box.png removed. The listing is kept under the
// system's name with underscores for spaces.
TEST_F(BoxartLookup, CompleteListFindsTheRegionPictureAndKeepsIt) {
    answer("/repos/libretro-thumbnails/Nintendo_-_Super_Nintendo_Entertainment_System/git/trees/master?recursive=1", 200,
           tree({"Super Mario World (Europe)", "Super Mario World (USA)", "Super Mario World (Japan)"}, false));
    answer("/Named_Boxarts/Super%20Mario%20World%20%28USA%29.png", 200, PNG);
    bool deferred = true;
    std::string matched;
    ASSERT_TRUE(look(SNES, "Super Mario World", &deferred, &matched));
    EXPECT_FALSE(deferred);
    EXPECT_EQ(matched, "Super Mario World (USA)");
    EXPECT_EQ(cover, folder + "/cover.jpg");
    EXPECT_EQ(read_test_file(folder + "/name.txt"), "Super Mario World (USA)");
    EXPECT_TRUE(file_info((folder + "/backdrop.jpg").c_str()).exists);
    EXPECT_FALSE(file_info((folder + "/box.png").c_str()).exists);
    EXPECT_TRUE(file_info((dir + "/cache/roms/lists/Nintendo_-_Super_Nintendo_Entertainment_System.json").c_str()).exists);

    forget_asked();
    boxart_forget_lists();
    ASSERT_TRUE(look(SNES, "Super Mario World", &deferred, &matched));
    EXPECT_EQ(matched, "Super Mario World (USA)");
    EXPECT_TRUE(asked().empty());

    char shot[ART_PATH_BYTES];
    ASSERT_TRUE(rom_shot_url(SNES, "Named_Snaps", matched.c_str(), shot, sizeof shot));
    EXPECT_STREQ(shot, "https://raw.githubusercontent.com/libretro-thumbnails/Nintendo_-_Super_Nintendo_Entertainment_System/"
                       "master/Named_Snaps/Super%20Mario%20World%20%28USA%29.png");
}

// A complete listing proves a name absent, so none.txt is written and no guess at a picture
// address is made. A cut-short or missing listing could not justify the marker.
TEST_F(BoxartLookup, NotInACompleteListWritesNoneAndAsksNothingForTwoWeeks) {
    answer("?recursive=1", 200, tree({"Other Game (USA)"}, false));
    bool deferred = true;
    ASSERT_TRUE(look(SNES, "Missing Game (USA)", &deferred));
    EXPECT_TRUE(cover.empty());
    EXPECT_EQ(read_test_file(folder + "/none.txt"), "none\n");
    for (const auto& a : asked()) EXPECT_EQ(a.find("Named_Boxarts/"), std::string::npos) << a;

    forget_asked();
    boxart_forget_lists();
    ASSERT_TRUE(look(SNES, "Missing Game (USA)", &deferred));
    EXPECT_TRUE(asked().empty());

    // Fifteen days on, the listing and the marker have aged out: asked again.
    int64_t old = wall_seconds() - 15 * 86400;
    file_set_modified((folder + "/none.txt").c_str(), old);
    // The listing has to age along with the marker; a fresh one on disk would be used without a
    // request.
    file_set_modified((dir + "/cache/roms/lists/Nintendo_-_Super_Nintendo_Entertainment_System.json").c_str(), old);
    boxart_forget_lists();
    look(SNES, "Missing Game (USA)", &deferred);
    EXPECT_FALSE(asked().empty());
}

TEST_F(BoxartLookup, CutShortTreeIsReadThroughTheBoxartsSubtree) {
    // Added first on purpose: the address with ?recursive=1 also contains /git/trees/master, so
    // behind the next answer it would never be used.
    answer("?recursive=1", 200, tree({"Named only in part (USA)"}, true));
    // The lookup takes the box art folder's id from this plain listing and asks for that subtree.
    // Another folder with its own id stands first, so name and id must come from the same entry.
    answer("/git/trees/master", 200,
           R"({"sha":"abc","tree":[{"path":"Named_Snaps","type":"tree","sha":"3333333333333333333333333333333333333333"},)"
           R"({"path":"Named_Boxarts","mode":"040000","type":"tree","sha": "4444444444444444444444444444444444444444"}]})");
    answer("/git/trees/4444444444444444444444444444444444444444", 200,
           R"({"sha":"4444","tree":[{"path":"Gran Turismo 4 (Europe).png"},{"path":"Gran Turismo 4 (USA).png"}],"truncated":false})");
    answer("/Named_Boxarts/Gran%20Turismo%204%20%28Europe%29.png", 200, PNG);
    bool deferred;
    std::string matched;
    ASSERT_TRUE(look("Sony - PlayStation 2", "Gran Turismo 4 (Europe, Australia) (En,Fr)", &deferred, &matched));
    EXPECT_EQ(matched, "Gran Turismo 4 (Europe)");
    EXPECT_TRUE(file_info((dir + "/cache/roms/lists/Sony_-_PlayStation_2.boxes.json").c_str()).exists);

    // The fresh subtree is used alone next time.
    forget_asked();
    boxart_forget_lists();
    // A second game folder holds no marker or cover of the first game, so the lookup needs the
    // listing again and must find it on disk as .boxes.json.
    std::string second_folder = folder + "b";
    folder = second_folder;
    answer("/Named_Boxarts/Gran%20Turismo%204%20%28USA%29.png", 200, PNG);
    ASSERT_TRUE(look("Sony - PlayStation 2", "Gran Turismo 4", &deferred, &matched));
    EXPECT_EQ(matched, "Gran Turismo 4 (USA)");
    for (const auto& a : asked()) EXPECT_EQ(a.find("git/trees"), std::string::npos) << a;
}

// Without a listing the name itself is tried, then shortened by one bracket at a time, then given
// common regions in a fixed order. (USA) is not repeated, which makes seven addresses. Nothing
// proves absence here, so the marker is guessed.txt, good for one day, and not none.txt.
TEST_F(BoxartLookup, WithoutAListGuessesAreTriedAndFailuresWaitADay) {
    answer("/git/trees/", 404, "{\"message\":\"Not Found\"}");
    answer("/Named_Boxarts/Chrono%20Trigger%20%28USA%2C%20Europe%29.png", 404, "");
    bool deferred;
    ASSERT_TRUE(look(SNES, "Chrono Trigger (USA) (Rev 1) (Hack)", &deferred));
    std::vector<std::string> tried;
    // "/Named_Boxarts/" is 15 characters long, so what is kept is just the file name.
    for (const auto& a : asked())
        if (a.find("/Named_Boxarts/") != std::string::npos) tried.push_back(a.substr(a.find("/Named_Boxarts/") + 15));
    const std::vector<std::string> want = {
        "Chrono%20Trigger%20%28USA%29%20%28Rev%201%29%20%28Hack%29.png", "Chrono%20Trigger%20%28USA%29%20%28Rev%201%29.png",
        "Chrono%20Trigger%20%28USA%29.png", "Chrono%20Trigger%20%28USA%2C%20Europe%29.png",
        "Chrono%20Trigger%20%28World%29.png", "Chrono%20Trigger%20%28Europe%29.png",
        "Chrono%20Trigger%20%28USA%2C%20Canada%29.png"};
    EXPECT_EQ(tried, want);
    EXPECT_EQ(read_test_file(folder + "/guessed.txt"), "none\n");
    EXPECT_FALSE(file_info((folder + "/none.txt").c_str()).exists);

    forget_asked();
    boxart_forget_lists();
    ASSERT_TRUE(look(SNES, "Chrono Trigger (USA) (Rev 1) (Hack)", &deferred));
    EXPECT_TRUE(asked().empty());
    file_set_modified((folder + "/guessed.txt").c_str(), wall_seconds() - 86401);
    look(SNES, "Chrono Trigger (USA) (Rev 1) (Hack)", &deferred);
    EXPECT_FALSE(asked().empty());
}

// A file in the collection may be a link whose content is the path of another picture. The lookup
// fetches the picture it names and builds the cover from that, but the match stays the listed
// name, not the link's target.
TEST_F(BoxartLookup, LinkPictureLeadsToThePictureItNames) {
    answer("?recursive=1", 200, tree({"Sonic the Hedgehog 2 (World)"}, false));
    answer("/Named_Boxarts/Sonic%20the%20Hedgehog%202%20%28World%29.png", 200, "../Named_Boxarts/Sonic 2 (World) (Rev A).png\n");
    answer("/Named_Boxarts/Sonic%202%20%28World%29%20%28Rev%20A%29.png", 200, PNG);
    bool deferred;
    std::string matched;
    ASSERT_TRUE(look("Sega - Mega Drive - Genesis", "Sonic the Hedgehog 2 (World)", &deferred, &matched));
    EXPECT_EQ(matched, "Sonic the Hedgehog 2 (World)");
    EXPECT_EQ(read_test_file(folder + "/cover.jpg"), "JPEG from " + PNG);
}

TEST_F(BoxartLookup, ALookupCutShortByTheProgramEndingIsMadeAgain) {
    // The program ended after the cover was made but before name.txt: the downloaded box is still
    // there and the match is unknown.
    answer("?recursive=1", 200, tree({"Golden Sun (USA, Europe)"}, false));
    answer("/Named_Boxarts/Golden%20Sun%20%28USA%2C%20Europe%29.png", 200, PNG);
    make_folders(folder.c_str());
    // The contents differ from what fake_make writes, so a kept cover would show. Without name.txt
    // the lookup must not accept it.
    ASSERT_TRUE(write_test_file(folder + "/cover.jpg", "half made"));
    ASSERT_TRUE(write_test_file(folder + "/box.png", PNG));
    bool deferred;
    std::string matched;
    ASSERT_TRUE(look("Nintendo - Game Boy Advance", "Golden Sun (USA, Europe)", &deferred, &matched));
    EXPECT_EQ(matched, "Golden Sun (USA, Europe)");
    EXPECT_EQ(read_test_file(folder + "/cover.jpg"), "JPEG from " + PNG);
    EXPECT_EQ(read_test_file(folder + "/name.txt"), "Golden Sun (USA, Europe)");
    EXPECT_FALSE(file_info((folder + "/box.png").c_str()).exists);
}

TEST_F(BoxartLookup, UnusablePicturesAndRefusals) {
    // A picture that is neither a picture nor a link is never kept, and the game is settled.
    answer("?recursive=1", 200, tree({"Bad (USA)"}, false));
    answer("/Named_Boxarts/Bad%20%28USA%29.png", 200, "<html>rate limited</html>");
    bool deferred;
    // The page came with status 200, so it counts as an answer about this picture and the game is
    // settled. The 429 further down counts as no answer and leaves no marker.
    ASSERT_TRUE(look(SNES, "Bad (USA)", &deferred));
    EXPECT_FALSE(deferred);
    EXPECT_FALSE(file_info((folder + "/box.png").c_str()).exists);
    EXPECT_FALSE(file_info((folder + "/cover.jpg").c_str()).exists);
    EXPECT_EQ(read_test_file(folder + "/none.txt"), "none\n");

    // A refusal defers with no marker written.
    folder += "2";
    answer("/Named_Boxarts/Busy%20%28USA%29.png", 429, "");
    answer("?recursive=1", 200, tree({"Busy (USA)", "Bad (USA)"}, false));
    boxart_forget_lists();
    // The listing has to leave memory and disk alike, or the new tree with the second game would
    // not be fetched.
    delete_file((dir + "/cache/roms/lists/Nintendo_-_Super_Nintendo_Entertainment_System.json").c_str());
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_answers.erase(g_answers.begin());  // the first, shorter tree
    }
    EXPECT_FALSE(look(SNES, "Busy (USA)", &deferred));
    EXPECT_TRUE(deferred);
    EXPECT_FALSE(file_info((folder + "/none.txt").c_str()).exists);
    EXPECT_FALSE(file_info((folder + "/guessed.txt").c_str()).exists);
}

TEST_F(BoxartLookup, NoSystemNameOrUnanswerableListing) {
    bool deferred;
    EXPECT_TRUE(look("", "Anything", &deferred));
    EXPECT_TRUE(asked().empty());
    // A listing that is not JSON gives an empty list: the names are guessed.
    answer("/git/trees/", 200, "<html>oops</html>");
    answer("/Named_Boxarts/Anything.png", 200, PNG);
    std::string matched;
    ASSERT_TRUE(look(SNES, "Anything", &deferred, &matched));
    EXPECT_EQ(matched, "Anything");
}

// ---- Xbox 360 -------------------------------------------------------------------------------------

TEST_F(BoxartLookup, Xbox360ArtAndDetailsFromX360dbThenTheMarketplace) {
    std::string disc = dir + "/Halo 3.iso";
    ASSERT_TRUE(write_test_file(disc, fixtures::xbox_disc(0, {"default.xex"}, 0x4D5307E6)));
    answer("/x360db/main/titles/4D5307E6/artwork/boxart.jpg", 200, PNG);
    // More is given than is kept: three of the four genres, the year of the date, and the short
    // description without its tags.
    answer("/x360db/main/titles/4D5307E6/info.json", 200,
           R"({"title_id":"4D5307E6","title":"Halo 3","genre":["Shooter","Action","Sci-Fi","Fourth"],)"
           R"("developer":"Bungie","publisher":"Microsoft","release_date":"2007-09-25",)"
           R"("description":{"short":"Finish the <b>fight</b>.","full":"Master Chief returns &amp; more."},"media":[]})");
    GameDetails d = {};
    bool deferred = true, use_collection = true;
    ASSERT_TRUE(x360_art_lookup(disc.c_str(), folder.c_str(), &d, &deferred, &use_collection));
    EXPECT_FALSE(deferred);
    EXPECT_FALSE(use_collection);
    EXPECT_EQ(std::string(d.cover_file), folder + "/cover.jpg");
    EXPECT_EQ(std::string(d.backdrop_file), folder + "/backdrop.jpg");  // made from the cover: no background
    EXPECT_STREQ(d.genres, "Shooter, Action, Sci-Fi");
    EXPECT_STREQ(d.developers, "Bungie");
    EXPECT_STREQ(d.release_date, "2007");
    EXPECT_STREQ(d.summary, "Finish the fight.");
    EXPECT_FALSE(file_info((folder + "/box.jpg").c_str()).exists);
    EXPECT_TRUE(g_info_before_cover);  // the cover, which marks the lookup done, comes last

    // Known on disk: nothing is asked again.
    forget_asked();
    d = {};
    ASSERT_TRUE(x360_art_lookup(disc.c_str(), folder.c_str(), &d, &deferred, &use_collection));
    EXPECT_STREQ(d.publishers, "Microsoft");
    EXPECT_TRUE(asked().empty());

    // A lookup cut short before its cover was made (the box and the backdrop lie there) is made
    // again whole; one cut short after it only leaves its box, which goes.
    delete_file((folder + "/cover.jpg").c_str());
    // With the cover and the details gone nothing marks the lookup as done, although the backdrop
    // and a half-loaded box remain.
    delete_file((folder + "/info.json").c_str());
    ASSERT_TRUE(write_test_file(folder + "/box.jpg", "half"));
    forget_asked();
    d = {};
    ASSERT_TRUE(x360_art_lookup(disc.c_str(), folder.c_str(), &d, &deferred, &use_collection));
    EXPECT_STREQ(d.developers, "Bungie");
    EXPECT_EQ(read_test_file(folder + "/cover.jpg"), "JPEG from " + PNG);
    EXPECT_FALSE(asked().empty());
    ASSERT_TRUE(write_test_file(folder + "/box.jpg", "stray"));
    ASSERT_TRUE(x360_art_lookup(disc.c_str(), folder.c_str(), &d, &deferred, &use_collection));
    EXPECT_FALSE(file_info((folder + "/box.jpg").c_str()).exists);

    // Not in x360db: the marketplace, with the title id in lower case, over plain HTTP.
    folder += "-market";
    std::string other = dir + "/Other.iso";
    ASSERT_TRUE(write_test_file(other, fixtures::xbox_disc(0, {"default.xex"}, 0x1234ABCD)));
    // The title id 1234ABCD ends the long group of digits as 1234abcd. The x360db addresses have
    // no entry for this title, so they give 404 and the lookup moves on.
    answer("download.xbox.com/content/images/66acd000-77fe-1000-9115-d8021234abcd/1033/boxartlg.jpg", 200, PNG);
    d = {};
    ASSERT_TRUE(x360_art_lookup(other.c_str(), folder.c_str(), &d, &deferred, &use_collection));
    EXPECT_EQ(std::string(d.cover_file), folder + "/cover.jpg");
    // (With SOFA_HOSTS set, as the test command does, every address goes to its server instead.)
    bool plain = false;
    for (const auto& a : asked()) plain |= a.rfind("http://download.xbox.com/content/images/", 0) == 0;
    if (!getenv("SOFA_HOSTS")) EXPECT_TRUE(plain);
}

// Without a title id neither source can be asked, so use_collection hands the game on and
// x360none.txt keeps that result. The flag must be set on each call, also when the marker already
// exists, which is why the test clears it in between.
TEST_F(BoxartLookup, Xbox360DiscWithoutTitleIdAsksForTheCollection) {
    std::string disc = dir + "/Plain.iso";
    ASSERT_TRUE(write_test_file(disc, fixtures::xbox_disc(0, {"default.xbe"})));
    GameDetails d = {};
    bool deferred, use_collection = false;
    EXPECT_FALSE(x360_art_lookup(disc.c_str(), folder.c_str(), &d, &deferred, &use_collection));
    EXPECT_TRUE(use_collection);
    EXPECT_EQ(read_test_file(folder + "/x360none.txt"), "none\n");
    use_collection = false;
    EXPECT_FALSE(x360_art_lookup(disc.c_str(), folder.c_str(), &d, &deferred, &use_collection));
    EXPECT_TRUE(use_collection);
    EXPECT_TRUE(asked().empty());
}

// ---- through the worker ---------------------------------------------------------------------------

TEST_F(BoxartLookup, WorkerFindsAnEmulatorGameWithTwoScreenshots) {
    ASSERT_TRUE(art_start((dir + "/cache").c_str()));
    art_reset_for_tests((dir + "/cache").c_str());
    boxart_set_makers(fake_make, fake_make);
    answer("?recursive=1", 200, tree({"Super Metroid (Japan, USA) (En,Ja)"}, false));
    answer("/Named_Boxarts/Super%20Metroid%20%28Japan%2C%20USA%29%20%28En%2CJa%29.png", 200, PNG);
    answer("/Named_Snaps/", 200, "snap");
    // The title screen has its own text, which lets the last check show that it becomes the second
    // shot, index 1.
    answer("/Named_Titles/", 200, "title");
    Game g = make_game("SNES", "snes-1", "Super Metroid");
    COPY_FIELD(g.game_file, "/games/snes/Super Metroid.sfc");
    art_request(&g, 1, true);
    // This fixture does not wait for the worker in TearDown, so the test has to see it idle before
    // the log closes.
    ASSERT_TRUE(art_wait_idle_for_tests(20000));
    GameDetails d;
    art_details(&g, &d);
    EXPECT_EQ(d.state, ART_FOUND);
    EXPECT_NE(std::string(d.cover_file).find("/roms/snes-1/cover.jpg"), std::string::npos) << d.cover_file;
    EXPECT_EQ(d.shots_done, 2);
    EXPECT_EQ(read_test_file(d.shot_files[1]), "title");
}

}  // namespace
