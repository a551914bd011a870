// GOG's and the Microsoft Store's answers read from bytes: the fields taken, the release dates,
// the Poster-over-BoxArt rule and sizes, answers that are empty, not JSON or missing members.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "art/catalogues.h"

namespace {

// Feeds literal JSON to the two catalogue readers and checks what lands in a GameDetails, for the
// texts, and in a CatalogueFind, for the picture and screenshot addresses. The sample answers are
// held in memory and handed over with their length, so no test needs a network. They mix decoys
// with the good entries, such as empty names, unusable addresses and one entry too many, so an
// expected value often shows what was passed over as well as what was taken. The later tests cover
// refused answers, then call the date writer and the two id checks directly. The tests share only
// the constant samples, so they can run in any order.
const char GOG_ANSWER[] = R"({
  "inDevelopment": {"active": false},
  "copyrights": "CD PROJEKT",
  "isUsingDosBox": false,
  "description": "<p>Geralt &amp; Ciri</p><ul><li>One</li></ul>",
  "overview": "",
  "_links": {
    "self": {"href": "https://api.gog.com/v2/games/1207664643?locale=en-US"},
    "store": {"href": "https://www.gog.com/game/the_witcher_3"},
    "backgroundImage": {"href": "https://images.gog-statics.com/bg.jpg"},
    "boxArtImage": {"href": "https://images.gog-statics.com/box.jpg"},
    "logo": {"href": "javascript:void"},
    "icon": {"href": "https://images.gog-statics.com/icon.png"}
  },
  "_embedded": {
    "product": {"id": 1207664643, "title": "The Witcher 3", "isAvailableForSale": true,
                "globalReleaseDate": "2015-03-05T22:00:00+03:00", "isSecret": false},
    "productType": "GAME",
    "tags": [{"id": "1", "name": "RPG", "slug": "rpg"}, {"id": "2", "name": "", "slug": "x"},
             {"id": "3", "name": "Open World", "slug": "ow"}, {"id": "4", "name": "Fourth", "slug": "f"}],
    "developers": [{"name": "CD PROJEKT RED"}, {"name": "Saber"}, {"name": "Third"}],
    "publisher": {"name": "CD PROJEKT"},
    "screenshots": [
      {"_links": {"self": {"href": "https://images.gog-statics.com/s0_{formatter}.jpg", "templated": true,
                           "formatters": ["ggvgl", "ggvgm"]}}},
      {"_links": {"self": {"href": "https://images.gog-statics.com/plain.jpg"}}},
      {"_links": {"self": {"href": "https://images.gog-statics.com/s1_{formatter}.jpg"}}},
      {"_links": {"self": {"href": "file:///C:/x_{formatter}.jpg"}}},
      {"_links": {"self": {"href": "https://images.gog-statics.com/s2_{formatter}.jpg"}}},
      {"_links": {"self": {"href": "https://images.gog-statics.com/s3_{formatter}.jpg"}}},
      {"_links": {"self": {"href": "https://images.gog-statics.com/s4_{formatter}.jpg"}}}
    ],
    "supportedOperatingSystems": [{"operatingSystem": {"name": "windows"}}]
  }
})";

TEST(GogRead, TakesTheFieldsTheShotsAndThePictures) {
    GameDetails d;
    CatalogueFind f;
    // ASSERT stops the test here, as the field checks below mean nothing after a failed read. The
    // length comes from strlen because sizeof would also count the closing NUL.
    ASSERT_EQ(gog_read_details(GOG_ANSWER, strlen(GOG_ANSWER), &d, &f), CATALOGUE_READ_OK);
    EXPECT_STREQ(d.genres, "RPG, Open World");  // the first three tags, the empty one left out
    // Two developers at most: the sample's third is dropped.
    EXPECT_STREQ(d.developers, "CD PROJEKT RED, Saber");
    EXPECT_STREQ(d.publishers, "CD PROJEKT");
    EXPECT_STREQ(d.release_date, "Mar 5, 2015");
    // Tags are stripped, entities decoded, and a list item starts its own line with a dash.
    EXPECT_STREQ(d.description, "Geralt & Ciri\n- One");
    EXPECT_STREQ(d.summary, "Geralt & Ciri\n- One");  // an empty overview: the description's start
    // Seven entries give four shots: the plain one has no {formatter} to fill in, the file: one is
    // not a web address, and s4 would be the fifth usable one. This must be an ASSERT, since the
    // lines below index the shots.
    ASSERT_EQ(f.shot_count, 4);
    EXPECT_STREQ(f.shots[0], "https://images.gog-statics.com/s0_ggvgl.jpg");
    // This entry lists no formatters, yet ggvgl is still filled in. It also moves up to index 1,
    // as skipped entries leave no gaps.
    EXPECT_STREQ(f.shots[1], "https://images.gog-statics.com/s1_ggvgl.jpg");
    EXPECT_STREQ(f.shots[3], "https://images.gog-statics.com/s3_ggvgl.jpg");
    EXPECT_STREQ(f.pictures[CATALOGUE_BACKDROP], "https://images.gog-statics.com/bg.jpg");
    EXPECT_STREQ(f.pictures[CATALOGUE_COVER], "https://images.gog-statics.com/box.jpg");
    EXPECT_STREQ(f.pictures[CATALOGUE_LOGO], "");  // not a web address
}

// The order of the images matters: BoxArt stands before the Posters, and there is a second Poster
// and a second hero picture, so the expected addresses show which entry wins. Changing the order
// changes what the test proves.
const char MS_ANSWER[] = R"({
  "Path": "/v9.0/products/9PINEPEAK001",
  "ExpiryUtc": "2026-12-20T00:00:00.0000000Z",
  "Payload": {
    "ProductId": "9PINEPEAK001", "Title": "Pine Peak", "Type": "ProductDetails",
    "DeveloperName": "Pine Studio", "PublisherName": "Pine Publishing",
    "Categories": ["Action & adventure", "Platformer"],
    "ReleaseDateUtc": "2021-11-30T00:00:00.0000000Z",
    "ShortDescription": "<b>Climb</b>",
    "Description": "A long &quot;climb&quot;.",
    "Images": [
      {"ImageType": "BoxArt", "Url": "https://store-images.s-microsoft.com/box", "Width": 1080, "Height": 1080},
      {"ImageType": "Screenshot", "Url": "http://store-images.s-microsoft.com/plain-http"},
      {"ImageType": "Poster", "Url": "https://store-images.s-microsoft.com/poster", "Width": 720, "Height": 1080},
      {"ImageType": "Poster", "Url": "https://store-images.s-microsoft.com/poster2"},
      {"ImageType": "SuperHeroArt", "Url": "https://store-images.s-microsoft.com/hero"},
      {"ImageType": "hero", "Url": "https://store-images.s-microsoft.com/hero2"},
      {"ImageType": "screenshot", "Url": "https://store-images.s-microsoft.com/s0"},
      {"ImageType": "Screenshot", "Url": "https://store-images.s-microsoft.com/s1"},
      {"ImageType": "Logo", "Url": "https://store-images.s-microsoft.com/logo"}
    ],
    "Platforms": ["Windows.Desktop"], "AverageRating": 4.5
  }
})";

TEST(MsStoreRead, TakesTheFieldsAndThePosterOverTheBoxArt) {
    GameDetails d;
    CatalogueFind f;
    ASSERT_EQ(msstore_read_details(MS_ANSWER, strlen(MS_ANSWER), &d, &f), CATALOGUE_READ_OK);
    EXPECT_STREQ(d.developers, "Pine Studio");
    EXPECT_STREQ(d.publishers, "Pine Publishing");
    EXPECT_STREQ(d.genres, "Action & adventure, Platformer");
    EXPECT_STREQ(d.release_date, "Nov 30, 2021");
    EXPECT_STREQ(d.summary, "Climb");
    EXPECT_STREQ(d.description, "A long \"climb\".");
    // The Poster wins although the BoxArt comes first in the list, and the first Poster is kept
    // over the second. The size wanted is added to the address as a query, 600 by 900 for an
    // upright cover.
    EXPECT_STREQ(f.pictures[CATALOGUE_COVER], "https://store-images.s-microsoft.com/poster?w=600&h=900&q=90&format=jpg");
    EXPECT_STREQ(f.pictures[CATALOGUE_BACKDROP], "https://store-images.s-microsoft.com/hero?w=1920&q=85&format=jpg");
    // The sample does have a Logo image with an https address, but this reader leaves the logo
    // empty.
    EXPECT_STREQ(f.pictures[CATALOGUE_LOGO], "");
    ASSERT_EQ(f.shot_count, 2);  // the http:// one skipped
    // The type is spelled "screenshot" in this entry and "Screenshot" in the next; both count, so
    // the type's value is matched in any case too.
    EXPECT_STREQ(f.shots[0], "https://store-images.s-microsoft.com/s0?w=1280&q=85&format=jpg");
}

TEST(MsStoreRead, BoxArtAloneIsTheSquareCoverAndKeysAreReadInAnyCase) {
    // This makes an address of 337 characters. The reader passes over such a Poster whole instead
    // of cutting it, which would give a broken address, and so the BoxArt becomes the cover.
    std::string long_url = "https://store-images.s-microsoft.com/" + std::string(300, 'a');
    // The first three categories, joined by a comma and a space, take 40 + 2 + 40 + 2 + 10 = 94
    // characters; the fourth would bring that to 116. Changing the length of a name here moves the
    // point where the list stops.
    std::string json = R"({"payload":{"images":[{"imagetype":"Poster","url":")" + long_url +
                       R"("},{"IMAGETYPE":"BoxArt","URL":"https://store-images.s-microsoft.com/box"}],)"
                       R"("shortDescription":"","description":")" + std::string(900, 'x') +
                       R"(","categories":["A123456789012345678901234567890123456789","B123456789012345678901234567890123456789",)"
                       R"("C123456789","D1234567890123456789"],"releaseDateUtc":"2100-01-01"}})";
    GameDetails d;
    CatalogueFind f;
    ASSERT_EQ(msstore_read_details(json.data(), json.size(), &d, &f), CATALOGUE_READ_OK);
    EXPECT_STREQ(f.pictures[CATALOGUE_COVER], "https://store-images.s-microsoft.com/box?w=900&h=900&q=90&format=jpg");
    // The short description is empty, so the summary is taken from the 900 characters of the
    // description and stops at 400.
    EXPECT_EQ(strlen(d.summary), 400u);
    // Each category only while the whole text stays under 96 bytes: the long fourth one is left out.
    EXPECT_STREQ(d.genres,
                 "A123456789012345678901234567890123456789, B123456789012345678901234567890123456789, C123456789");
    EXPECT_STREQ(d.release_date, "");  // after 2099
}

TEST(CatalogueRead, AnswersThatAreNotTheGameAreBadAndMissingMembersAreEmpty) {
    struct Case {
        const char* json;
        // The result expected from each reader for the same text. To be read at all, an answer
        // needs its outer member, _embedded for GOG or Payload for the Store, to be an object: an
        // empty object is enough, while an array or a string is bad.
        CatalogueRead gog, ms;
    } cases[] = {
        {"", CATALOGUE_READ_BAD, CATALOGUE_READ_BAD},
        {"not json at all", CATALOGUE_READ_BAD, CATALOGUE_READ_BAD},
        {"<html>404</html>", CATALOGUE_READ_BAD, CATALOGUE_READ_BAD},
        {"[]", CATALOGUE_READ_BAD, CATALOGUE_READ_BAD},
        {"null", CATALOGUE_READ_BAD, CATALOGUE_READ_BAD},
        {"{}", CATALOGUE_READ_BAD, CATALOGUE_READ_BAD},
        {R"({"_embedded": [], "Payload": "x"})", CATALOGUE_READ_BAD, CATALOGUE_READ_BAD},
        {R"({"_embedded": {}, "Payload": {}})", CATALOGUE_READ_OK, CATALOGUE_READ_OK},
        {R"({"_embedded": {"tags": "RPG", "developers": {"name": 1}, "publisher": 5, "product": [],
             "screenshots": {"a": 1}}, "description": 7, "_links": [],
            "Payload": {"Categories": "x", "Images": {"ImageType": "Poster"}, "DeveloperName": ["x"],
             "ReleaseDateUtc": 2020}})",
         CATALOGUE_READ_OK, CATALOGUE_READ_OK},
        {R"({"_embedded": {"tags": [1, null, {"name": 2}], "screenshots": [1, {"_links": 2}]},
            "Payload": {"Images": [1, null, {"Url": 3, "ImageType": "Poster"}], "Categories": [1, null]}})",
         CATALOGUE_READ_OK, CATALOGUE_READ_OK},
    };
    for (const Case& c : cases) {
        GameDetails d;
        CatalogueFind f;
        EXPECT_EQ(gog_read_details(c.json, strlen(c.json), &d, &f), c.gog) << c.json;
        // The first characters are ORed together, so the result is 0 only if all five texts are
        // empty. This is checked after a bad answer too: a reader must leave empty texts behind
        // when it fails.
        EXPECT_EQ(d.genres[0] | d.developers[0] | d.publishers[0] | d.release_date[0] | d.summary[0], 0) << c.json;
        EXPECT_EQ(f.shot_count, 0) << c.json;
        // The same d and f are used again, so the checks below see what this second read leaves in
        // them.
        EXPECT_EQ(msstore_read_details(c.json, strlen(c.json), &d, &f), c.ms) << c.json;
        EXPECT_EQ(d.genres[0] | d.developers[0] | d.publishers[0] | d.release_date[0] | d.summary[0], 0) << c.json;
        EXPECT_EQ(f.pictures[CATALOGUE_COVER][0] | f.pictures[CATALOGUE_BACKDROP][0], 0) << c.json;
    }
}

TEST(CatalogueRead, ReleaseDatesOfEveryLength) {
    struct Case {
        const char* text;
        // An empty string means that no date is written. A month out of range, as in 2015-13-01,
        // drops the whole date and does not fall back to the year.
        const char* date;
    } cases[] = {
        {"2015-03-05", "Mar 5, 2015"},
        {"2015-03-05T22:00:00+03:00", "Mar 5, 2015"},
        {"2015-12-31", "Dec 31, 2015"},
        {"2015", ""},            // no month
        {"2015-0", ""},          // six characters: no month yet
        {"2015-03", "Mar 2015"},  // no day: the month and the year
        {"2015-03-5", "Mar 2015"},
        {"2015-13-01", ""},
        {"2015-00-01", ""},
        {"1970-06-01", ""},
        {"1971-01-01", "Jan 1, 1971"},
        {"2099-02-03", "Feb 3, 2099"},
        {"2100-02-03", ""},
        {"", ""},
        {"soon", ""},
        {"TBA-TB-AA", ""},
        {"99999999999-01-01", ""},
    };
    for (const Case& c : cases) {
        char out[32];
        // Both years are inclusive: 1971 and 2099 give a date, 1970 and 2100 give none. In
        // 2015-03-5 the day lacks its second digit, so only the month and the year are written.
        catalogue_release_date(c.text, 1971, 2099, out, sizeof out);
        EXPECT_STREQ(out, c.date) << c.text;
    }
}

TEST(CatalogueRead, IdsThatGoIntoAddressesAndFileNames) {
    for (const char* id : {"1207664643", "1440164514", "abc_DEF-1"}) EXPECT_TRUE(gog_id_ok(id)) << id;
    // A slash or dots could lead a file name into another folder, and a question mark would begin
    // a query in an address. The last id has 41 characters and is refused for its length alone.
    for (const char* id : {"", "../1", "1/2", "1?x=2", "1 2", "12345678901234567890123456789012345678901"})
        EXPECT_FALSE(gog_id_ok(id)) << id;
    EXPECT_TRUE(msstore_id_ok("9PINEPEAK001"));
    // The accepted id has 12 characters; the second and third here have 11 and 13. The ones with
    // the slash and the \xC3 byte are 12 long, so only a check of the characters can refuse them.
    for (const char* id : {"", "9PINEPEAK00", "9PINEPEAK0012", "9PINE/EAK001", "PinePeak_8wekyb3d8bbwe", "9PINEPEAK00\xC3"})
        EXPECT_FALSE(msstore_id_ok(id)) << id;
}

}  // namespace
