// The Steam answers read from bytes, the name keys and matching, the search term, HTML to text.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "art/steam_store.h"

namespace {

// The default capacity is the size of the local buffer, and a larger one would allow writes past
// it. Returning a std::string copies the text before the buffer goes away.
std::string text_of(const char* html, size_t capacity = 2400) {
    char out[2400];
    html_to_text(html, out, capacity);
    return out;
}

// Typographic characters turn into plain ones: the curly apostrophe becomes ' and the long dash
// becomes a hyphen with a space on each side. The emoji and the control character &#1; vanish,
// while &#233; becomes UTF-8. A name that isn't known, such as &eacute;, stays as written, and so
// does a bare ampersand. Runs of blanks and line breaks shrink to one, with none left at the end,
// and a tag that never closes swallows the rest.
TEST(HtmlToText, Cases) {
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"", ""},
        {"<p>Hello&nbsp;<b>world</b></p><ul><li>One</li><li>Two</li></ul>", "Hello world\n- One\n- Two"},
        {"it&#8217;s", "it's"},
        {"smile &#x1F600;!", "smile !"},
        {"&eacute;t&eacute;", "&eacute;t&eacute;"},
        {"fish &chips and more; ok", "fish &chips and more; ok"},
        {"A&mdash;B", "A - B"},
        {"&lt;tag&gt; &amp; &quot;q&quot; &copy;", "<tag> & \"q\" \xC2\xA9"},
        {"caf&#233; &#x2014; &#1;x", "caf\xC3\xA9 - x"},
        {"line<br>next<br/>  <br>last   \n", "line\nnext\nlast"},
        {"<h2>Title</h2>Body", "Title\nBody"},
        {"text then <unclosed tag and more", "text then"},
        {"  many   \t spaces\r\n here ", "many spaces here"},
        {"<img src=\"a.jpg\">x<br>", "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(c.html), c.text) << c.html;
}

TEST(HtmlToText, LongInputStaysInsideItsCapacity) {
    // Each pass adds 32 bytes, so the text ends at 6016, well over the largest capacity. The
    // pieces mix entities with a tag left open, so different capacities cut at different places.
    std::string html;
    while (html.size() < 6000) html += "&amp;&hellip;<b>bold &#x263A; <i";
    // Capacity 1 has room for the terminator alone, so the text must come out empty.
    for (size_t cap : {size_t(1), size_t(8), size_t(9), size_t(480), size_t(2400)}) {
        // The 16 extra bytes hold a marker value, so a write past the capacity shows up as a
        // changed byte instead of damaging other memory.
        std::string buf(cap + 16, '\x7f');
        html_to_text(html.c_str(), &buf[0], cap);
        size_t len = strlen(buf.c_str());
        // If the function wrote no terminator, strlen would run on through the marker bytes and
        // the length would not be below the capacity.
        EXPECT_LT(len, cap) << cap;
        EXPECT_EQ(buf[cap], '\x7f') << "wrote past the capacity " << cap;
    }
}

// Keys keep letters and digits in lower case and drop the rest, so a name of nothing but
// punctuation has an empty key. Equal keys score 3, an edition ending such as hd or vr scores 1,
// and a sequel mark such as 2, ii or iv scores 0, since that is another game. Two empty keys are
// equal but still score 0; otherwise all names made of punctuation would match each other.
TEST(SteamName, KeysAndScores) {
    char key[STEAM_KEY_BYTES];
    steam_name_key("Half-Life 2", key);
    EXPECT_STREQ(key, "halflife2");
    steam_name_key("!!! ???", key);
    EXPECT_STREQ(key, "");
    struct Case {
        const char* name;
        const char* item;
        int score;
    } cases[] = {
        {"portal", "portal", 3},   {"portal", "portal2", 0},   {"portal", "portalii", 0}, {"portal", "portalx", 0},
        {"portal", "portalhd", 1}, {"portal", "portalvr", 1},  {"portal", "portalremix", 0},
        {"", "", 0},               {"portal", "port", 0},      {"portal", "portaliv", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(steam_match_score(c.name, c.item), c.score) << c.name << " / " << c.item;
}

TEST(SteamName, SearchTermEncoding) {
    // The encoded term may run a little past the limit, so the buffer has 8 bytes more than that.
    char term[STEAM_TERM_LIMIT + 8];
    steam_encode_term("Half-Life 2", term, sizeof term);
    EXPECT_STREQ(term, "Half%2DLife%202");
    std::string long_name(400, '&');
    steam_encode_term(long_name.c_str(), term, sizeof term);
    // 400 characters at three bytes each would need 1200 bytes. The term has to be cut, but not
    // before it has reached the limit.
    EXPECT_GE(strlen(term), (size_t)STEAM_TERM_LIMIT);
    EXPECT_LT(strlen(term), sizeof term);
    // Sixteen hex digits and the terminator.
    char hash[17];
    steam_search_hash("", hash);
    EXPECT_STREQ(hash, "cbf29ce484222325");
}

// The total stays 3 however many items are passed, so the rows also show that the reader goes by
// the items themselves.
std::string search_answer(const char* items) {
    return std::string("{\"total\":3,\"items\":[") + items + "]}";
}

// An exact name wins even after a near one: "Portal HD" with 77 comes first, yet 400 is taken.
// Alone, the near match is good enough. An item counts only if its name is a string and its id a
// number, so "400" in quotes is passed over. A missing type does no harm.
TEST(SteamSearch, PicksTheFirstExactElseTheFirstNearMatch) {
    struct Case {
        const char* name;
        const char* items;
        const char* appid;  // "" nothing
    } cases[] = {
        {"Portal", "{\"type\":\"app\",\"name\":\"Portal 2\",\"id\":620},{\"type\":\"app\",\"name\":\"Portal\",\"id\":400}", "400"},
        {"Portal", "{\"name\":\"Portal 2\",\"id\":620},{\"name\":\"Portal II\",\"id\":1},{\"name\":\"Portal X\",\"id\":2}", ""},
        {"Portal", "{\"name\":\"Portal HD\",\"id\":77},{\"name\":\"Portal\",\"id\":400}", "400"},
        {"Portal", "{\"name\":\"Portal HD\",\"id\":77}", "77"},
        {"Portal", "{\"name\":\"???\",\"id\":5},{\"name\":\"...\",\"id\":6}", ""},
        {"!!!", "{\"name\":\"!!!\",\"id\":5}", ""},
        {"Portal", "{\"name\":\"Portal\",\"id\":\"400\"},{\"name\":7,\"id\":8},{\"name\":\"Portal\"}", ""},
    };
    for (const Case& c : cases) {
        std::string json = search_answer(c.items);
        char appid[32];
        bool parsed = false;
        bool found = steam_read_search(json.data(), json.size(), c.name, appid, &parsed);
        // Parsed tells an answer that was read but held no match from one that was not JSON at
        // all; the rows that find nothing still expect true.
        EXPECT_TRUE(parsed);
        EXPECT_EQ(found, c.appid[0] != 0) << c.items;
        // When nothing is found, appid must be an empty string and not left unset.
        EXPECT_STREQ(appid, c.appid) << c.items;
    }
    char appid[32];
    // Starts as true so that the check below proves the call wrote false.
    bool parsed = true;
    EXPECT_FALSE(steam_read_search("<html>", 6, "Portal", appid, &parsed));
    EXPECT_FALSE(parsed);
}

// Built to go over each limit: three developers, four genres with one blank, and five screenshots
// of which the second has no full path. In a raw string the \" stays as typed, so the JSON parser
// sees it as an escape.
const char* const FULL_DETAILS = R"({"620":{"success":true,"data":{"type":"game","name":"Portal 2","steam_appid":620,
"required_age":0,"is_free":false,"controller_support":"full",
"about_the_game":"<h1>About</h1><p>The &quot;Perpetual Testing Initiative&quot; &amp; more.</p><ul class=\"bb_ul\"><li>Co-op</li><li>Solo</li></ul>",
"short_description":"The sequel to Portal&trade;.",
"developers":["Valve","Second","Third"],"publishers":["Valve"],
"metacritic":{"score":95,"url":"https://www.metacritic.com/game/pc/portal-2"},
"genres":[{"id":"1","description":"Action"},{"id":"25","description":""},{"id":"2","description":"Adventure"},{"id":"3","description":"Puzzle"}],
"screenshots":[{"id":0,"path_thumbnail":"t0","path_full":"https://cdn.example/ss0.jpg"},{"id":1},{"id":2,"path_full":"https://cdn.example/ss2.jpg"},
{"id":3,"path_full":"https://cdn.example/ss3.jpg"},{"id":4,"path_full":"https://cdn.example/ss4.jpg"}],
"release_date":{"coming_soon":false,"date":"18 Apr, 2011"},"platforms":{"windows":true}}}})";

TEST(SteamDetails, ReadsTheFieldsItNeeds) {
    GameDetails d;
    char shots[ART_MAX_SHOTS][ART_PATH_BYTES];
    // A value no answer can give, so an unwritten count is noticed.
    int count = -1;
    ASSERT_EQ(steam_read_details(FULL_DETAILS, strlen(FULL_DETAILS), "620", &d, shots, &count), STEAM_READ_OK);
    // The blank genre is skipped and the list ends after two names, so Puzzle is left out.
    EXPECT_STREQ(d.genres, "Action, Adventure");
    EXPECT_STREQ(d.developers, "Valve, Second");
    EXPECT_STREQ(d.publishers, "Valve");
    EXPECT_STREQ(d.release_date, "18 Apr, 2011");
    EXPECT_STREQ(d.controller_support, "full");
    EXPECT_EQ(d.metacritic, 95);
    EXPECT_STREQ(d.summary, "The sequel to Portal\xE2\x84\xA2.");
    EXPECT_STREQ(d.description, "About\nThe \"Perpetual Testing Initiative\" & more.\n- Co-op\n- Solo");
    // Four of the five screenshots are taken. This is asserted because the lines below read up to
    // index 3.
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(shots[0], "https://cdn.example/ss0.jpg");
    // A screenshot without a full path keeps its place as an empty string, so later ones don't
    // move up.
    EXPECT_STREQ(shots[1], "");
    EXPECT_STREQ(shots[3], "https://cdn.example/ss3.jpg");
}

// An unknown app means the id's object is there but success is not a real true, or there is no
// data; the string "true" does not count. A missing id, an id that holds an array, or text that
// isn't JSON is a bad answer. Fields of the wrong kind don't spoil the rest: the answer is still
// OK and those fields stay blank.
TEST(SteamDetails, DamagedAndRefusedAnswers) {
    // Over 5000 bytes of entities and open tags for the description, and 400 entities for the
    // summary, to press on both fixed-size fields at once.
    std::string huge = "{\"9\":{\"success\":true,\"data\":{\"about_the_game\":\"";
    while (huge.size() < 5000) huge += "&lt;&amp;&#x2019;<b>unclosed <i";
    huge += "\",\"short_description\":\"";
    for (int i = 0; i < 400; i++) huge += "&hellip;";
    huge += "\"}}}";
    struct Case {
        std::string json;
        SteamRead want;
    } cases[] = {
        {R"({"9":{"success":false}})", STEAM_READ_UNKNOWN_APP},
        {R"({"9":{"success":true}})", STEAM_READ_UNKNOWN_APP},
        {R"({"9":{"success":"true","data":{}}})", STEAM_READ_UNKNOWN_APP},
        {R"({"10":{"success":true,"data":{}}})", STEAM_READ_BAD},
        {R"({"9":[]})", STEAM_READ_BAD},
        {"<html><body>502 Bad Gateway</body></html>", STEAM_READ_BAD},
        {"", STEAM_READ_BAD},
        {R"({"9":{"success":true,"data":{"genres":"Action","developers":[1,{"a":2},"Dev"],"metacritic":{"score":"95"},
            "release_date":"2011","screenshots":{"path_full":"x"},"about_the_game":null,"controller_support":7}}})",
         STEAM_READ_OK},
        {huge, STEAM_READ_OK},
    };
    for (const Case& c : cases) {
        GameDetails d;
        char shots[ART_MAX_SHOTS][ART_PATH_BYTES];
        int count = -1;
        EXPECT_EQ(steam_read_details(c.json.data(), c.json.size(), "9", &d, shots, &count), c.want) << c.json.substr(0, 80);
        EXPECT_EQ(count, 0);
        // Checked after refused answers as well, so both texts must be terminated on each path out
        // of the call.
        EXPECT_LT(strlen(d.description), sizeof d.description);
        EXPECT_LT(strlen(d.summary), sizeof d.summary);
    }
    GameDetails d;
    char shots[ART_MAX_SHOTS][ART_PATH_BYTES];
    int count;
    // Index 7 is the row with fields of the wrong kind; a row added above it would shift this.
    std::string wrong = cases[7].json;
    ASSERT_EQ(steam_read_details(wrong.data(), wrong.size(), "9", &d, shots, &count), STEAM_READ_OK);
    // The number and the object in the list are skipped, and the one string is kept.
    EXPECT_STREQ(d.developers, "Dev");
    EXPECT_STREQ(d.genres, "");
    EXPECT_EQ(d.metacritic, 0);
    EXPECT_STREQ(d.controller_support, "");
}

}  // namespace
