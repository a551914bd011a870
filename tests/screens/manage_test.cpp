// The Manage menu: the name's tidying and capitals, the custom cover's names, the hide timing and
// the emulator cycle as tables; then the menu through update_frame over a game page, with marks.txt,
// settings.txt and the custom pictures checked on disk. A running scan stands in for the library's
// (so that asking for one only notes it).
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "../draw/test_font.h"
#include "core/app.h"
#include "draw/font.h"
#include "draw/jpeg_writer.h"
#include "draw/renderer.h"
#include "input/input.h"
#include "platform/platform.h"
#include "screens/manage.h"
#include "screens/shelves.h"
#include "state/marks.h"
#include "support/test_support.h"
#include "screen_rig.h"

// ---- tables -----------------------------------------------------------------------------------------

TEST(ManageTexts, RenameTidyingAndCapitals) {
    std::string e63(21, 'x');
    std::string euro = "\xe2\x82\xac";  // three bytes
    std::string at_limit;
    for (int i = 0; i < 21; i++) at_limit += euro;  // 63 bytes exactly
    // The controller flag decides whether capitalise_words runs after tidy_rename. The limit is 63
    // bytes: "a" and 21 euro signs make 64, so the last sign goes whole and 1 + 20 * 3 = 61 bytes
    // stay. The split literal "\x01""c" keeps the c from being read as part of the hex escape.
    struct {
        const char* what;
        std::string typed;
        bool controller;
        std::string want;
    } cases[] = {
        {"small letters by controller", "the legend of zelda", true, "The Legend Of Zelda"},
        {"after - and :", "half-life: alyx", true, "Half-Life: Alyx"},
        {"by the keyboard as typed", "the legend of zelda", false, "the legend of zelda"},
        {"a capital keeps it all", "the Legend of zelda", true, "the Legend of zelda"},
        {"spaces around", "   doom  ", true, "Doom"},
        {"only spaces", "     ", true, ""},
        {"control characters become spaces", "a\tb\x01""c\n", false, "a b c"},
        {"multi-byte at 63 bytes kept whole", at_limit, true, at_limit},
        {"a character across 63 bytes dropped whole", "a" + at_limit, true, "A" + at_limit.substr(0, 60)},
        {"non-ASCII letters unchanged", "\xc3\xa9t\xc3\xa9 \xc3\xa0 paris", true, "\xc3\xa9t\xc3\xa9 \xc3\xa0 Paris"},
    };
    for (const auto& c : cases) {
        char text[400];
        snprintf(text, sizeof text, "%s", c.typed.c_str());
        tidy_rename(text);
        if (c.controller) capitalise_words(text);
        EXPECT_EQ(std::string(text), c.want) << c.what;
    }
}

TEST(ManageTexts, CustomCoverNames) {
    // FNV-1a 32 over "Steam" then "400".
    EXPECT_EQ(custom_cover_hash("Steam", "400"), 0xd53ca3edu);
    // The name is the hash in eight hex digits, then the time and the number passed in. The
    // backdrop's name is made from the cover's by putting "-wide" before ".jpg", so a mark that
    // holds one name leads to both files.
    char name[64], wide[80];
    custom_cover_name("Steam", "400", 1800000000, 2, name);
    EXPECT_STREQ(name, "d53ca3ed-1800000000-2.jpg");
    custom_backdrop_name(name, wide);
    EXPECT_STREQ(wide, "d53ca3ed-1800000000-2-wide.jpg");
}

TEST(ManageTexts, HideTiming) {
    // Half a second after arming already counts as the second press, while exactly three seconds
    // no longer does. A clock that went backwards arms again and hides nothing.
    struct {
        double armed_at, now;
        HidePress want;
    } cases[] = {
        {-9, 10, HIDE_PRESS_ARM},      // not armed
        {10, 10.2, HIDE_PRESS_IGNORE}, // too soon: a doubled press
        {10, 10.5, HIDE_PRESS_RUN},
        {10, 12.99, HIDE_PRESS_RUN},
        {10, 13.0, HIDE_PRESS_ARM},    // too late: armed afresh
        {10, 9, HIDE_PRESS_ARM},       // a clock behind the arming
    };
    for (const auto& c : cases) EXPECT_EQ(hide_press(c.armed_at, c.now), c.want) << c.armed_at << " " << c.now;
}

TEST(ManageTexts, EmulatorCycleEndsAtTheSystemsOwn) {
    // The result is an index into this list. -1 stands for the system's own emulator, reached
    // after the last choice, or at once when the list is empty.
    const char choices[3][48] = {"Snes9x", "bsnes", "RetroArch:snes9x"};
    EXPECT_EQ(next_emulator_choice(choices, 3, ""), 0);
    EXPECT_EQ(next_emulator_choice(choices, 3, "Snes9x"), 1);
    EXPECT_EQ(next_emulator_choice(choices, 3, "bsnes"), 2);
    EXPECT_EQ(next_emulator_choice(choices, 3, "RetroArch:snes9x"), -1);
    EXPECT_EQ(next_emulator_choice(choices, 3, "Gone"), 0);  // a choice no longer here counts as none
    EXPECT_EQ(next_emulator_choice(choices, 0, ""), -1);
}

// ---- through the frame ------------------------------------------------------------------------------

static std::string picture_file(const std::string& path, int w, int h) {
    // The bytes follow a pattern that repeats after 251, so the picture has detail and isn't one
    // flat colour. The cast to size_t comes first so that the product is worked out in the wider
    // type.
    std::string rgb((size_t)w * h * 3, 0);
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = (char)(i * 7 % 251);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!encode_jpeg((const uint8_t*)rgb.data(), w, h, 90, &bytes, &size)) return "";
    // The string takes its own copy of the encoded bytes, which are then freed here whether or not
    // the write worked. An empty path returned tells the caller that no picture was made.
    bool ok = write_test_file(path, std::string((const char*)bytes, size));
    free(bytes);
    return ok ? path : "";
}

// The bitwise CRC-32 that PNG chunks carry. 0u - (c & 1) is all ones when the low bit is set and
// zero otherwise, so the polynomial is mixed in without a branch.
static uint32_t crc32_of(const std::string& bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}
// PNG keeps its numbers with the highest byte first: 13 becomes 00 00 00 0d.
static std::string be32(uint32_t v) {
    return std::string{(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}
// A PNG whose header claims a picture far past any size worth decoding.
static std::string huge_png_header(uint32_t w, uint32_t h) {
    // The length 5 is given because the bytes contain zeros, and a plain C string would end at the
    // first. The chunk's type is part of this string since its checksum covers type and data,
    // while the length of 13 counts only the data: 4 + 4 + 5.
    std::string ihdr = "IHDR" + be32(w) + be32(h) + std::string("\x08\x02\x00\x00\x00", 5);
    std::string iend = "IEND";
    // The checksums are right, so the claimed size is what the reader has to turn down, not a
    // damaged header. No pixel data follows.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc32_of(ihdr)) + be32(0) + iend +
           be32(crc32_of(iend));
}

// An empty file counts as missing too.
static bool exists(const std::string& path) { return !read_test_file(path).empty(); }

// The context is the caller's int, raised once for each entry whatever the bool says. If no entry
// is reported the count stays 0.
static void count_entry(const char*, bool, void* context) { ++*(int*)context; }
static int files_in(const std::string& folder) {
    int n = 0;
    list_folder(folder.c_str(), count_entry, &n);
    return n;
}

// A menu over three games that differ in what Manage offers: games[0] from Steam with a backdrop
// path, games[1] from GOG with no art, games[2] a SNES game with an emulator. Many tests rely on
// these indexes, and marks, settings and custom pictures all land under dir.
struct ManageFixture : ScreenFixture {
    std::string dir;

    void SetUp() override {
        wall = 1800000000.0;
        start(true);
        dir = test_folder();
        // The data folder must be set before anything is saved, since the tests read marks.txt,
        // settings.txt and custom/ back from it.
        snprintf(app->paths.data_dir, sizeof app->paths.data_dir, "%s", dir.c_str());
        Game* g = app->library.games;
        g[0] = make_game("Steam", "400", "Portal");
        snprintf(g[0].backdrop_path, sizeof g[0].backdrop_path, "%s/hero.jpg", dir.c_str());
        g[1] = make_game("GOG", "1207658924", "Gothic");
        g[2] = make_game("SNES", "r0123456789abcdef", "Chrono Trigger");
        snprintf(g[2].game_file, sizeof g[2].game_file, "%s/roms/Chrono Trigger.sfc", dir.c_str());
        snprintf(g[2].emulator_name, sizeof g[2].emulator_name, "First");
        app->library.count = 3;
        app->settings.sounds = false;
        app->scan.scanning = true;
        load_marks(&app->marks, dir.c_str());
        build_shelves(app, "", "", true);
        frame({});
    }
    // The page and the Manage menu of games[index].
    void open_manage(int index) {
        open_game_page(app, index, now);
        press("X");
        // A failed ASSERT in a helper leaves only the helper; the test that called it goes on.
        ASSERT_TRUE(app->manage.open);
    }
    // Rows shift with the game and its marks, so the row is looked up in a freshly built list and
    // not fixed in the tests. -1 means the item isn't offered.
    int row_of(int kind) {
        ManageItem items[MANAGE_MAX_ITEMS];
        int n = manage_items(app, &app->library.games[app->page.game], now, items);
        for (int i = 0; i < n; i++)
            if (items[i].kind == kind) return i;
        return -1;
    }
    void go_to(int kind) {
        int row = row_of(kind);
        ASSERT_GE(row, 0);
        // One row per press, towards the target. The bound ends the loop if the selection doesn't
        // move, and the check below then reports it.
        for (int i = 0; i < MANAGE_MAX_ITEMS && app->manage.row != row; i++) press(app->manage.row < row ? "D" : "U");
        ASSERT_EQ(app->manage.row, row);
    }
    std::string notice() { return app->home.notice_text; }
    std::string marks_file() { return read_test_file(dir + "/marks.txt"); }
    const Game& game(int i) { return app->library.games[i]; }
};

TEST_F(ManageFixture, ItemsFollowTheGamesState) {
    // The labels are joined with a bar, so one comparison covers their wording, order and number.
    // Only the game that isn't from a store gets the emulator item, and the Steam game has no
    // search for its art.
    struct {
        int game;
        const char* labels;
    } cases[] = {
        {0, "Rename|Cover from a picture|Add to Favourites|Hide|"},
        {1, "Rename|Cover from a picture|Look for its art again|Add to Favourites|Hide|"},
        {2, "Rename|Cover from a picture|Look for its art again|Play it with First|Add to Favourites|Hide|"},
    };
    for (const auto& c : cases) {
        ManageItem items[MANAGE_MAX_ITEMS];
        int n = manage_items(app, &game(c.game), now, items);
        std::string labels;
        for (int i = 0; i < n; i++) labels += std::string(items[i].label) + "|";
        EXPECT_EQ(labels, c.labels) << c.game;
    }
}

TEST_F(ManageFixture, RenameSavesTheMarkAndBringsTheOwnNameBack) {
    open_manage(1);
    press("A");  // Rename is the first item
    ASSERT_TRUE(app->text_entry.open);
    EXPECT_FALSE(app->manage.open);
    EXPECT_STREQ(app->text_entry.keyboard.text, "Gothic");

    // save_rename is called directly with the finished text, which spares typing it key by key on
    // the screen's keyboard.
    save_rename(app, "Gothic", now);  // unchanged: nothing
    EXPECT_EQ(marks_file(), "");
    save_rename(app, "", now);  // empty without a name mark: nothing
    EXPECT_EQ(marks_file(), "");

    // The trailing space goes and the double space inside stays. The words get capitals because no
    // keyboard input came before.
    save_rename(app, "gothic  gold edition ", now);
    EXPECT_STREQ(game(1).name, "Gothic  Gold Edition");
    EXPECT_EQ(notice(), "Renamed. Its art is looked for by the new name.");
    // A name mark is one line with tabs between its kind, store, id, the new name and the game's
    // own name. The last field is what makes the way back possible.
    EXPECT_EQ(marks_file(), "n\tGOG\t1207658924\tGothic  Gold Edition\tGothic\n");

    // A second rename keeps the first own name.
    app->manage.rename_start_text[0] = 0;
    save_rename(app, "Gothic 1", now);
    EXPECT_EQ(marks_file(), "n\tGOG\t1207658924\tGothic 1\tGothic\n");
    ManageItem items[MANAGE_MAX_ITEMS];
    manage_items(app, &game(1), now, items);
    EXPECT_STREQ(items[0].description, "Its own name: Gothic");

    // An empty name is the way back to the own name, but only with a name mark: the same call
    // further up, without one, did nothing. Here it puts "Gothic" back and removes the mark, which
    // leaves the file empty.
    snprintf(app->manage.rename_start_text, sizeof app->manage.rename_start_text, "Gothic 1");
    save_rename(app, "", now);
    EXPECT_STREQ(game(1).name, "Gothic");
    EXPECT_EQ(notice(), "Its own name again.");
    EXPECT_EQ(marks_file(), "");
}

TEST_F(ManageFixture, RenamingASteamGameKeepsItsArtAndTheKeyboardKeepsSmallLetters) {
    // The path is filled in by hand, so that a rename which emptied it would be noticed. No
    // picture has to exist there.
    snprintf(app->library.games[0].cover_path, sizeof game(0).cover_path, "%s/cover.jpg", dir.c_str());
    open_manage(0);
    press("A");
    // A frame from the keyboard makes it the device last used, and save_rename then keeps the
    // letters as typed. Without it this name would get capitals, as in the test before.
    InputFrame typed = {};
    typed.device = 'k';
    frame(typed);
    save_rename(app, "portal: still alive", now);
    EXPECT_STREQ(game(0).name, "portal: still alive");
    EXPECT_EQ(notice(), "Renamed.");
    EXPECT_NE(game(0).cover_path[0], 0);  // a store's own art stays
    EXPECT_NE(game(0).backdrop_path[0], 0);
}

TEST_F(ManageFixture, CoverFromAPictureReplacedOnASecondChoiceAndGoneWithItsOwnAgain) {
    std::string picture = picture_file(dir + "/pictures/shot.jpg", 320, 200);
    ASSERT_FALSE(picture.empty());
    open_manage(1);
    go_to(MANAGE_COVER);
    press("A");
    EXPECT_TRUE(app->browser.open);
    EXPECT_FALSE(app->manage.open);
    // The picture is handed over directly, in place of walking through the browser that the menu
    // item opened. Success closes the browser.
    make_custom_cover(app, picture.c_str(), now);
    EXPECT_EQ(notice(), "Cover changed.");
    EXPECT_FALSE(app->browser.open);
    int mark = find_mark(&app->marks, 'c', "GOG", "1207658924");
    ASSERT_GE(mark, 0);
    // The mark holds only the file's name; the folder is custom/ under the data folder.
    std::string first = dir + "/custom/" + app->marks.marks[mark].text;
    // Cuts the four characters of ".jpg" and adds the wide ending, the same rule as
    // custom_backdrop_name.
    std::string first_wide = first.substr(0, first.size() - 4) + "-wide.jpg";
    EXPECT_TRUE(exists(first));
    EXPECT_TRUE(exists(first_wide));
    EXPECT_EQ(std::string(game(1).cover_path), first);
    EXPECT_EQ(std::string(game(1).backdrop_path), first_wide);  // not a Steam game: the wide one too

    // No frame runs in between, so both calls get the same time. The names must differ all the
    // same, or removing the old pair would take the new cover with it.
    make_custom_cover(app, picture.c_str(), now);
    mark = find_mark(&app->marks, 'c', "GOG", "1207658924");
    std::string second = dir + "/custom/" + app->marks.marks[mark].text;
    EXPECT_NE(second, first);
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(first_wide));
    EXPECT_TRUE(exists(second));

    // Its file deleted by hand meanwhile: its own cover again still clears the mark.
    delete_file(second.c_str());
    frame({});
    // The game page is still open beneath, so X brings the Manage menu back.
    press("X");
    go_to(MANAGE_ART);
    ManageItem items[MANAGE_MAX_ITEMS];
    manage_items(app, &game(1), now, items);
    // One kind of item serves two purposes: with a custom cover it takes that cover away, without
    // one it looks for art again.
    EXPECT_STREQ(items[row_of(MANAGE_ART)].label, "Its own cover again");
    press("A");
    EXPECT_EQ(notice(), "Its own cover again.");
    EXPECT_EQ(find_mark(&app->marks, 'c', "GOG", "1207658924"), -1);
    // The wide picture is removed although the cover beside it was already gone.
    EXPECT_FALSE(exists(second.substr(0, second.size() - 4) + "-wide.jpg"));
    // This game had no cover before the custom one, so its path goes back to empty.
    EXPECT_STREQ(game(1).cover_path, "");
    EXPECT_EQ(marks_file(), "");
}

TEST_F(ManageFixture, ASteamGameKeepsItsStoreBackdropWithACustomCover) {
    std::string picture = picture_file(dir + "/p.jpg", 64, 64);
    // A copy of the text, since the comparison below has to be with the path as it was before the
    // change.
    std::string hero = game(0).backdrop_path;
    open_manage(0);
    make_custom_cover(app, picture.c_str(), now);
    EXPECT_EQ(notice(), "Cover changed.");
    EXPECT_EQ(std::string(game(0).backdrop_path), hero);
}

TEST_F(ManageFixture, APictureThatCannotBeReadChangesNothing) {
    write_test_file(dir + "/notes.jpg", "this is text, not a picture");
    ASSERT_FALSE(picture_file(dir + "/whole.jpg", 64, 64).empty());
    // The first 300 bytes of a real JPEG: it begins like a picture and then breaks off.
    write_test_file(dir + "/cut.jpg", read_test_file(dir + "/whole.jpg").substr(0, 300));
    write_test_file(dir + "/huge.png", huge_png_header(60000, 60000));
    // Four ways to fail: text under a picture's name, a file cut short, a size too large to
    // decode, and a path that doesn't exist. Each must leave both the marks and the cover path as
    // they were.
    for (std::string bad : {dir + "/notes.jpg", dir + "/cut.jpg", dir + "/huge.png", dir + "/gone/drive/x.png"}) {
        open_manage(1);
        make_custom_cover(app, bad.c_str(), now);
        EXPECT_EQ(notice(), "That picture couldn't be read. Try a PNG or JPG.") << bad;
        EXPECT_EQ(find_mark(&app->marks, 'c', "GOG", "1207658924"), -1) << bad;
        EXPECT_STREQ(game(1).cover_path, "") << bad;
        // Back twice closes the menu and then the page, so the next round opens both from the home
        // screen.
        press("B");
        press("B");
    }
}

TEST_F(ManageFixture, HideNeedsASecondPressAfterHalfASecondAndMovingDisarms) {
    open_manage(0);
    go_to(MANAGE_HIDE);
    press("A");
    ManageItem items[MANAGE_MAX_ITEMS];
    manage_items(app, &game(0), now, items);
    EXPECT_STREQ(items[row_of(MANAGE_HIDE)].label, "Press again to hide it");
    press("A", 0.2);  // too soon
    EXPECT_EQ(find_mark(&app->marks, 'h', "Steam", "400"), -1);
    // Hide is the last row, so the way off it and back is up, then down.
    press("U");
    press("D");  // moved: disarmed, so this press arms again
    press("A");
    press("A", 3.1);  // too late: armed afresh
    EXPECT_EQ(find_mark(&app->marks, 'h', "Steam", "400"), -1);
    EXPECT_TRUE(app->manage.open);
    // One second after the late press armed it again, which is inside the window, so this one
    // hides the game and closes both the menu and the page.
    press("A", 1.0);
    EXPECT_GE(find_mark(&app->marks, 'h', "Steam", "400"), 0);
    EXPECT_FALSE(app->manage.open);
    EXPECT_FALSE(app->page.open);
    EXPECT_EQ(notice(), "Hidden. Settings can bring it back.");
    EXPECT_EQ(marks_file(), "h\tSteam\t400\tPortal\n");
}

TEST_F(ManageFixture, FavouriteFlipsAndSaysSo) {
    open_manage(1);
    go_to(MANAGE_FAVOURITE);
    press("A");
    EXPECT_EQ(notice(), "Added to Favourites.");
    EXPECT_EQ(marks_file(), "f\tGOG\t1207658924\tGothic\n");
    // The favourite item closed the menu but not the page, so X is enough to open it again.
    press("X");
    go_to(MANAGE_FAVOURITE);
    press("A");
    EXPECT_EQ(notice(), "Taken out of Favourites.");
    // Taking a favourite out removes its line; no second line records the change.
    EXPECT_EQ(marks_file(), "");
}

TEST_F(ManageFixture, EmulatorCycleThroughThreeAndBackToTheSystems) {
    for (const char* name : {"First", "Second", "Third"}) {
        std::string program = dir + "/emus/" + name + ".exe";
        write_test_file(program, "MZ stand-in");
        EmulatorEntry* e = find_emulator_entry(&app->settings, name, true);
        ASSERT_NE(e, nullptr);
        e->added_by_user = true;
        snprintf(e->program, sizeof e->program, "%s", program.c_str());
        snprintf(e->systems, sizeof e->systems, " snes ");
    }
    open_manage(2);
    go_to(MANAGE_EMULATOR);
    const char* want[] = {"It plays in First now.", "It plays in Second now.", "It plays in Third now.",
                          "It plays as its system's games do."};
    // The cycle goes by the choice saved for the game, not by the emulator_name it shows. Nothing
    // is saved at first, so the first press gives "First" although the game already names it. The
    // empty string at the end means no choice is kept.
    const char* saved[] = {"First", "Second", "Third", ""};
    for (int i = 0; i < 4; i++) {
        // Cleared in each round, so that the check below proves this very press asked for a scan.
        app->scan.scan_again = false;
        press("A");
        EXPECT_EQ(notice(), want[i]);
        EXPECT_STREQ(game_choice(&app->settings, game(2).id), saved[i]);
        EXPECT_TRUE(app->scan.scan_again);  // a scan is asked for
        EXPECT_TRUE(app->manage.open);      // the menu stays
    }
    EXPECT_NE(read_test_file(dir + "/settings.txt"), "");

    // A .zip game: only emulators that open one.
    snprintf(app->library.games[2].game_file, sizeof game(2).game_file, "%s/roms/Chrono Trigger.zip", dir.c_str());
    // The menu stayed open on the emulator's row, so one press is enough. None of the three
    // entries counts as opening a .zip, and the cycle has nothing to offer.
    press("A");
    EXPECT_EQ(notice(), "No other emulator here plays it.");
}

TEST_F(ManageFixture, WithEveryMarkTakenEachActionSaysSo) {
    std::string lines;
    // Favourites for ids that no game here has: they fill the table without changing the games
    // under test.
    for (int i = 0; i < MAX_MARKS; i++) lines += "f\tSteam\tfill" + std::to_string(i) + "\tFiller\n";
    write_test_file(dir + "/marks.txt", lines);
    load_marks(&app->marks, dir.c_str());
    ASSERT_EQ(app->marks.count, MAX_MARKS);
    std::string picture = picture_file(dir + "/p.jpg", 64, 64);

    open_manage(1);
    save_rename(app, "Gothic Gold", now);
    EXPECT_EQ(notice(), "That's as many changes as it keeps.");
    // A name that can't be kept in a mark must not stay on the game either, or it would be lost at
    // the next start.
    EXPECT_STREQ(game(1).name, "Gothic");

    // The notice is emptied between the actions because they share one text; a leftover from the
    // last would pass for the next.
    app->home.notice_text[0] = 0;
    make_custom_cover(app, picture.c_str(), now);
    EXPECT_EQ(notice(), "That's as many changes as it keeps.");
    EXPECT_STREQ(game(1).cover_path, "");
    EXPECT_EQ(files_in(dir + "/custom"), 0);  // no picture left behind

    app->home.notice_text[0] = 0;
    // The two failures left the menu open, so Hide can be reached without opening it again.
    ASSERT_TRUE(app->manage.open);
    go_to(MANAGE_HIDE);
    press("A");
    press("A", 1.0);
    EXPECT_EQ(notice(), "That's as many changes as it keeps.");
    // The file is the same byte for byte, so none of the failed actions dropped or replaced a mark
    // already there.
    EXPECT_EQ(read_test_file(dir + "/marks.txt"), lines);
}
