// Name matching and ranking, the on-screen keyboard's text and moves, and the search screen
// through update_frame as the loop drives it (a renderer without OpenGL stands in).
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "core/app.h"
#include "draw/renderer.h"
#include "input/input.h"
#include "screens/keyboard.h"
#include "screens/search.h"
#include "screens/search_match.h"
#include "screens/shelves.h"
#include "screens/text_entry.h"
#include "state/marks.h"
#include "support/test_support.h"
#include "screen_rig.h"

// ---- matching --------------------------------------------------------------------------------------

TEST(SearchMatch, Normalise) {
    struct Case {
        const char* text;
        const char* out;
    } cases[] = {
        {"Spider-Man: Miles Morales", "spider man miles morales"},
        {"  Assassin's Creed  II ", "assassins creed ii"},
        {"Baldur's Gate 3", "baldurs gate 3"},
        {"...", ""},
        {"Pok\xc3\xa9mon Caf\xc3\xa9 ReMix!", "pok\xc3\xa9mon caf\xc3\xa9 remix"},
        {"A&B", "a b"},
    };
    for (const Case& c : cases) {
        char out[MATCH_NAME_MAX];
        normalise(c.text, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.text;
    }
    // Cut to size - 1 bytes, never inside a UTF-8 sequence.
    char small[6];
    normalise("ab\xc3\xa9\xc3\xa9", small, sizeof small);
    EXPECT_STREQ(small, "ab\xc3\xa9");
}

TEST(SearchMatch, Scores) {
    struct Case {
        const char* name;
        const char* typed;
        int score;
    } cases[] = {
        {"Hollow Knight", "", 1},
        {"Hollow Knight", "hol", 4},
        {"Hollow Knight", "kni", 3},
        {"Hollow Knight", "llow", 2},
        {"Hollow Knight", "owkn", 2},               // across the space
        {"Spider-Man Remastered", "spider man", 4},  // a hyphen typed as a space
        {"The Spider-Man", "spider man", 3},
        {"Assassin's Creed", "assassins", 4},  // the apostrophe dropped
        {"Assassin's Creed", "assassin's", 4},
        {"Star Wars Jedi Fallen Order Deluxe Extra", "swjfode", 1},  // seven initials
        {"Star Wars Jedi Fallen Order Deluxe Extra", "swjfodx", 0},
        {"Star Wars", "s", 4},
        {"Wars Star", "w", 4},
        {"Grand Theft Auto", "g", 4},
        {"Grand Theft Auto", "x", 0},
        {"Grand Theft Auto", "t", 3},
        {"Ori and the Blind Forest", "a", 3},
        {"Mass Effect", "me", 1},   // initials of two letters
        {"Mass Effect", "m", 4},
        {"Mass Effect", "e", 3},
        {"Mass Effect", "f", 2},
        {"Red Dead Redemption", "red redemption", 1},  // every word somewhere
        {"Red Dead Redemption", "red halo", 0},
        {"Half-Life 2", "hl2", 1},
        {"Half-Life 2", "zz", 0},
    };
    for (const Case& c : cases) {
        char q[MATCH_QUERY_MAX];
        normalise(c.typed, q, sizeof q);
        EXPECT_EQ(name_match_score(c.name, q), c.score) << c.name << " / " << c.typed;
    }
}

TEST(SearchMatch, OneLetterNeverScoresByInitials) {
    // "x" is no initial here and nowhere in the name; it must not score through the initials rule.
    EXPECT_EQ(name_match_score("Alpha Bravo", "x"), 0);
    EXPECT_EQ(name_match_score("xylophone", "x"), 4);
}

// ---- the keyboard's text ----------------------------------------------------------------------------

TEST(Keyboard, SpacesAndTheByteLimit) {
    OnScreenKeyboard kb;
    keyboard_reset(&kb, false, 0);
    EXPECT_FALSE(keyboard_type(&kb, ' '));  // a space first types nothing
    EXPECT_TRUE(keyboard_type(&kb, 'a'));
    EXPECT_TRUE(keyboard_type(&kb, ' '));
    EXPECT_FALSE(keyboard_type(&kb, ' '));  // nor two in a row
    EXPECT_FALSE(keyboard_type(&kb, '\n'));
    EXPECT_FALSE(keyboard_type(&kb, (char)0xc3));  // a lone byte of a longer character
    keyboard_reset(&kb, false, 0);
    for (int i = 0; i < 100; i++) keyboard_type(&kb, 'x');
    EXPECT_EQ(strlen(kb.text), 63u);  // the 64th byte is refused

    keyboard_reset(&kb, true, 400);
    for (int i = 0; i < 500; i++) keyboard_type(&kb, 'y');
    EXPECT_EQ(strlen(kb.text), 399u);
}

TEST(Keyboard, MultiByteTextIsNeverCut) {
    // Every character of the initial text is whole or absent, whatever the limit meets.
    const char* emoji = "\xf0\x9f\x8e\xae";  // four bytes
    for (int cap = 2; cap <= 70; cap++) {
        OnScreenKeyboard kb;
        keyboard_reset(&kb, false, cap);
        std::string text;
        for (int i = 0; i < 40; i++) text += (i % 3 == 0) ? emoji : (i % 3 == 1) ? "\xc3\xa9" : "a";
        keyboard_type_text(&kb, text.c_str());
        size_t len = strlen(kb.text);
        EXPECT_LT((int)len, cap);
        EXPECT_EQ(text.compare(0, len, kb.text), 0);
        EXPECT_TRUE(len == text.size() || ((unsigned char)text[len] & 0xc0) != 0x80) << "cut at " << len;
        // Deleting takes whole characters off until nothing is left.
        while (keyboard_delete(&kb)) {
            size_t l = strlen(kb.text);
            EXPECT_TRUE(l == 0 || ((unsigned char)text[l] & 0xc0) != 0x80);
        }
    }
    OnScreenKeyboard kb;
    keyboard_reset(&kb, false, 0);
    keyboard_type_text(&kb, "a\xff\xc3(b\nc\x7f");  // stray and control bytes are dropped
    EXPECT_STREQ(kb.text, "a(bc");
}

// ---- the keyboard's moves ---------------------------------------------------------------------------

struct Move {
    const char* keys;  // L R U D A X Y
    int row, column;
    bool right_edge;
    const char* text;
};

static KeyboardNavigation step(OnScreenKeyboard* kb, char key) {
    KeyboardInput in = {key == 'L', key == 'R', key == 'U', key == 'D', key == 'A', key == 'X', key == 'Y'};
    return keyboard_navigate(kb, &in);
}

TEST(Keyboard, Moves) {
    Move shorts[] = {
        {"", 0, 0, false, ""},
        {"L", 0, 0, false, ""},
        {"U", 0, 0, false, ""},
        {"RRRRRRRRR", 0, 9, false, ""},
        {"RRRRRRRRRR", 0, 9, true, ""},
        {"DDDD", 4, 0, false, ""},      // the action row: Space
        {"DDDDD", 4, 0, false, ""},     // not below it
        {"RRRRRDDDD", 4, 4, false, ""}, // column 5 lands on Delete, which starts at 4
        {"DDDDRR", 4, 7, false, ""},    // Space, Delete, Clear
        {"DDDDRRR", 4, 7, true, ""},
        {"DDDDRRL", 4, 4, false, ""},
        {"DDDDRRU", 3, 7, false, ""},   // up keeps the key's column
        {"A", 0, 0, false, "a"},
        {"RAY", 0, 1, false, "b "},
        {"AYYA", 0, 0, false, "a a"},
        {"AAX", 0, 0, false, "a"},
        {"DDRRRRRRRA", 2, 7, false, "-"},
        {"DDDRRRA", 3, 3, false, "4"},
        {"ADDDDA", 4, 0, false, "a "},      // Space
        {"AADDDDRA", 4, 4, false, "a"},     // Delete
        {"AADDDDRRA", 4, 7, false, ""},     // Clear
    };
    for (const Move& m : shorts) {
        OnScreenKeyboard kb;
        keyboard_reset(&kb, false, 0);
        bool edge = false;
        for (const char* k = m.keys; *k; k++) edge = step(&kb, *k).right_edge;
        EXPECT_EQ(kb.key_row, m.row) << m.keys;
        EXPECT_EQ(kb.key_column, m.column) << m.keys;
        EXPECT_EQ(edge, m.right_edge) << m.keys;
        EXPECT_STREQ(kb.text, m.text) << m.keys;
    }
    Move extended[] = {
        {"DDDDA", 4, 0, false, "{"},
        {"DDDDRRRRRA", 4, 5, false, "\\"},
        {"DDDDDA", 5, 0, false, ""},          // Shift
        {"DDDDDAUUUUUA", 0, 0, false, "A"},   // a capital while Shift is on
        {"DDDDDRRR", 5, 7, false, ""},        // Shift, Space, Delete, Clear
        {"DDDDDRRRR", 5, 7, true, ""},
        {"RRRRRRDDDDD", 5, 5, false, ""},     // column 6 is in Delete (5-6)
    };
    for (const Move& m : extended) {
        OnScreenKeyboard kb;
        keyboard_reset(&kb, true, 400);
        bool edge = false;
        for (const char* k = m.keys; *k; k++) edge = step(&kb, *k).right_edge;
        EXPECT_EQ(kb.key_row, m.row) << m.keys;
        EXPECT_EQ(kb.key_column, m.column) << m.keys;
        EXPECT_EQ(edge, m.right_edge) << m.keys;
        EXPECT_STREQ(kb.text, m.text) << m.keys;
    }
}

TEST(Keyboard, MovedFlagOnlyWhenTheKeyChanges) {
    OnScreenKeyboard kb;
    keyboard_reset(&kb, false, 0);
    EXPECT_FALSE(step(&kb, 'L').moved);
    EXPECT_TRUE(step(&kb, 'D').moved);
    for (int i = 0; i < 3; i++) step(&kb, 'D');
    EXPECT_FALSE(step(&kb, 'L').moved);  // already on the first action key
    EXPECT_FALSE(step(&kb, 'D').moved);
}

// ---- the search screen ------------------------------------------------------------------------------

struct SearchFixture : ScreenFixture {
    void make(const std::vector<std::pair<const char*, int64_t>>& games) {
        start(false);
        int i = 0;
        for (const auto& g : games) {
            Game* game = &app->library.games[i];
            COPY_FIELD(game->name, g.first);
            COPY_FIELD(game->store, "Steam");
            snprintf(game->id, sizeof game->id, "%d", 100 + i);
            snprintf(game->launch_url, sizeof game->launch_url, "steam://rungameid/%d", 100 + i);
            game->last_played = g.second;
            i++;
        }
        app->library.count = i;
        load_marks(&app->marks, test_folder().c_str());
        build_shelves(app, "", "", true);
        frame({});
    }
    void TearDown() override {
        if (app) search_free(app);
        ScreenFixture::TearDown();
    }
    void type(const char* text) {
        InputFrame in = {};
        snprintf(in.typed, sizeof in.typed, "%s", text);
        in.device = 'k';
        frame(in);
    }
    void key(uint8_t InputFrame::*button) {
        InputFrame in = {};
        in.*button = 1;
        in.device = 'k';
        frame(in);
    }
    std::string result_names() {
        std::string out;
        for (int i = 0; i < app->search.result_count; i++) {
            if (i) out += ",";
            out += app->library.games[app->search.results[i]].name;
        }
        return out;
    }
};

TEST_F(SearchFixture, EmptyQueryListsVisibleGamesLatestPlayedFirst) {
    make({{"Beta", 0}, {"Alpha", 0}, {"Gamma", 1700000100}, {"Delta", 1700000200}, {"Secret", 1700000300}});
    Result saved = result_ok();
    ASSERT_TRUE(toggle_mark(&app->marks, 'h', &app->library.games[4], true, &saved));
    build_shelves(app, "", "", false);
    type("");  // nothing typed yet: view opens it
    pad("Q");
    ASSERT_TRUE(app->search.open);
    EXPECT_EQ(result_names(), "Delta,Gamma,Alpha,Beta");
}

TEST_F(SearchFixture, TypedTextRanksAndBackspaceClosesOnlyWhenEmpty) {
    make({{"Mass Effect", 10}, {"Effective Games", 20}, {"Some Mass", 30}, {"Halo", 40}});
    type("Ma");  // typing on the home screen opens the search with it, capitals made small
    ASSERT_TRUE(app->search.open);
    EXPECT_STREQ(app->search.keyboard.text, "ma");
    EXPECT_EQ(result_names(), "Mass Effect,Some Mass");
    type("ss e");  // "Some Mass" holds both words somewhere
    EXPECT_EQ(result_names(), "Mass Effect,Some Mass");
    for (int i = 0; i < 10; i++) key(&InputFrame::erase);  // Backspace held
    EXPECT_STREQ(app->search.keyboard.text, "");
    EXPECT_TRUE(app->search.open) << "the auto-repeat alone closed the search";
    key(&InputFrame::back);
    EXPECT_FALSE(app->search.open);
}

TEST_F(SearchFixture, APasteSizedBurstStopsAtTheByteLimit) {
    make({{"Halo", 1}});
    for (int i = 0; i < 9; i++) type("abcdefghijk");  // eleven a frame, as the input gives them
    EXPECT_EQ(strlen(app->search.keyboard.text), 63u);
    EXPECT_EQ(app->search.result_count, 0);
    EXPECT_TRUE(app->search.open);
}

TEST_F(SearchFixture, ControllerTypesMovesToResultsAndStartsTheGame) {
    make({{"Celeste", 5}, {"Hades", 6}, {"Hollow Knight", 7}});
    pad("Q");
    pad("DARRRRRRRRRA");  // "k", then along the row to "t"
    EXPECT_STREQ(app->search.keyboard.text, "kt");
    EXPECT_EQ(app->search.result_count, 0);
    pad("R");  // at the right edge with no results: stays on the keyboard
    EXPECT_FALSE(app->search.results_focused);
    pad("X");  // "k" alone: "Hollow Knight" by its second word
    EXPECT_EQ(result_names(), "Hollow Knight");
    pad("R");
    EXPECT_TRUE(app->search.results_focused);
    pad("A");
    EXPECT_FALSE(app->search.open);
    EXPECT_EQ(app->launch.launch_game, 2);
    const Shelf* shelf = &app->shelves.shelves[app->shelves.current_shelf];
    EXPECT_STREQ(shelf->title, "All games");
    EXPECT_EQ(shelf->items[shelf->focus], 2);
}

TEST_F(SearchFixture, ResultsKeepTheSelectedGameWhenTheListIsRemade) {
    make({{"Aa", 1}, {"Ab", 2}, {"Ac", 3}});
    pad("Q");
    pad("]D");  // the results, then the second one ("Ab")
    ASSERT_STREQ(app->search.selected_id, "101");
    // The list is replaced with the games in another order: the selection follows the game.
    std::swap(app->library.games[0], app->library.games[2]);
    note_games_changed(app, true);
    frame({});
    EXPECT_STREQ(app->library.games[app->search.results[app->search.result_selected]].name, "Ab");
}

TEST_F(SearchFixture, ARenamedGameIsFoundByItsNewName) {
    make({{"Halo", 1}, {"Hades", 2}});
    type("ha");
    ASSERT_EQ(result_names(), "Hades,Halo");
    COPY_FIELD(app->library.games[0].name, "Zelda");  // the names' forms are kept between keystrokes
    note_games_changed(app, false);
    frame({});
    EXPECT_EQ(result_names(), "Hades");
}

// ---- the text-entry screen --------------------------------------------------------------------------

struct Saved {
    std::string text;
    int calls = 0;
};
static void on_saved(FrameState*, const char* text, void* ctx) {
    Saved* s = (Saved*)ctx;
    s->text = text;
    s->calls++;
}

TEST_F(SearchFixture, TextEntrySavesWithMenuAndCancelsWithBack) {
    make({{"Halo", 1}});
    Saved saved;
    // A rename starts with the name cut to 63 bytes at a character boundary.
    std::string name(61, 'n');
    name += "\xc3\xa9\xc3\xa9";
    TextEntryRequest req = {"Rename", name.c_str(), 64, on_saved, &saved, TEXT_ENTRY_RENAME, nullptr};
    text_entry_open(app, &req, now);
    EXPECT_EQ(strlen(app->text_entry.keyboard.text), 63u);
    pad("X");  // deletes the whole last character
    EXPECT_EQ(strlen(app->text_entry.keyboard.text), 61u);
    pad("B");
    EXPECT_FALSE(app->text_entry.open);
    EXPECT_EQ(saved.calls, 0);

    TextEntryRequest opts = {"Launch options", "-f", 400, on_saved, &saved, TEXT_ENTRY_PLAIN, nullptr};
    text_entry_open(app, &opts, now);
    pad("YA");  // a space, then "a"
    InputFrame in = {};
    in.menu = 1;
    in.device = 'x';
    frame(in);
    EXPECT_FALSE(app->text_entry.open);
    EXPECT_EQ(saved.calls, 1);
    EXPECT_EQ(saved.text, "-f a");
    EXPECT_EQ(app->text_entry.kind, TEXT_ENTRY_LAUNCH_OPTIONS);  // its look taken from the limit
}
