/*
 * Fills a small game library by hand, has the home screen's shelves built from it, and checks
 * which shelves appear, in what order, with which games, and where focus and scroll end up after a
 * rebuild. A test adds games, sets marks or details, builds, and then reads the shelves back by
 * title. Shelves hold indexes into the library array, not games, so each name is looked up through
 * that array. Details reach the shelves through a source that is registered globally, so a test
 * that wants them registers it before building and the teardown removes it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/platform.h"
#include "screens/shelves.h"
#include "state/marks.h"
#include "support/test_support.h"

namespace {

// In seconds, like last_played and added; minutes_played is in minutes.
const int64_t DAY = 86400;

// Details handed to the shelves by a fake source, keyed by game name.
struct FakeDetails {
    // Games with the same name would share one entry, so tests that use details give each game its
    // own name.
    std::map<std::string, ShelfFacts> facts;
    // Set by hand and not taken from facts.size(), so a test decides when new details are
    // announced to the idle refresh.
    int found = 0;
};

// A game without an entry gives false and leaves *out as it was; clearing the map therefore makes
// all details disappear at the next build.
bool fake_facts(void* context, const Game* game, ShelfFacts* out) {
    FakeDetails* d = (FakeDetails*)context;
    auto it = d->facts.find(game->name);
    if (it == d->facts.end()) return false;
    *out = it->second;
    return true;
}
int fake_found(void* context) { return ((FakeDetails*)context)->found; }

// The tests reach into the application record directly, both to set focus and scroll and to read
// the result. Whatever a build leaves in the record is the starting state of the next build in the
// same test.
class Shelves : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        app.reset(new AppState());
        COPY_FIELD(app->paths.data_dir, dir.c_str());
        // Allocated once at full size and never moved, so the references that add() returns stay
        // valid while more games are added.
        app->library.games = (Game*)calloc(MAX_GAMES, sizeof(Game));
        // A failure here skips the test's body, so no test runs on shelves that were not set up.
        ASSERT_TRUE(shelves_init(&app->shelves));
        load_marks(&app->marks, dir.c_str());
        load_play_times(&app->play_times, dir.c_str());
        // Taken once per test, so all the times in a test are offsets from the same moment and
        // their distances are exact.
        now = wall_seconds();
    }
    void TearDown() override {
        // The registered source carries a pointer to this object's details, which end with the
        // test; left in place, it would dangle in the next one.
        set_shelf_details(nullptr);
        shelves_free(&app->shelves);
        free(app->library.games);
    }
    // The id follows from the name: "Cherry" gets "id-Cherry", which is what the focus tests pass
    // to build(). Marks and times can be set through the returned reference until the next build.
    Game& add(const char* name, const char* store = "Steam") {
        Game& g = app->library.games[app->library.count++];
        // Slots are used again when a test sets the count back to 0, so old play times must be
        // wiped here.
        memset(&g, 0, sizeof g);
        COPY_FIELD(g.name, name);
        COPY_FIELD(g.store, store);
        COPY_FIELD(g.id, (std::string("id-") + name).c_str());
        return g;
    }
    // The context is the details member itself, so facts added or cleared later are seen by the
    // next build without registering again.
    void use_details() {
        ShelfDetails source = {fake_facts, fake_found, &details};
        set_shelf_details(&source);
    }
    // Replaces an earlier entry of the same name and leaves the found count alone.
    void detail(const char* name, const char* genres, const char* controller = "", int metacritic = 0) {
        ShelfFacts f = {};
        COPY_FIELD(f.genres, genres);
        COPY_FIELD(f.controller_support, controller);
        f.metacritic = metacritic;
        details.facts[name] = f;
    }
    // With changed true the games count as a new list, and the focus is looked for by store and
    // id. With false the array is the same, and the focus is carried over from the shelves as they
    // stand.
    void build(bool changed = true, const char* store = "", const char* id = "") {
        build_shelves(app.get(), store, id, changed);
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (int i = 0; i < app->shelves.shelf_count; i++) out.push_back(app->shelves.shelves[i].title);
        return out;
    }
    // Null means that no shelf has exactly this title, which is how the tests check that one was
    // left out. The pointer is to be used before the next build.
    const Shelf* shelf(const char* title) const {
        for (int i = 0; i < app->shelves.shelf_count; i++)
            if (strcmp(app->shelves.shelves[i].title, title) == 0) return &app->shelves.shelves[i];
        return nullptr;
    }
    std::vector<std::string> names(const char* title) const {
        std::vector<std::string> out;
        const Shelf* s = shelf(title);
        // A name no game has, so a missing shelf can't pass for an empty one and shows up plainly
        // in a failed comparison.
        if (!s) return {"(no shelf)"};
        for (int i = 0; i < s->item_count; i++) out.push_back(app->library.games[s->items[i]].name);
        return out;
    }
    const Game* focused() const {
        // The result is an index into the library, or -1 when there is no shelf to focus.
        int g = shelf_focused_game(app.get());
        return g >= 0 ? &app->library.games[g] : nullptr;
    }
    // Returns a slot of the array, not a lasting handle: once a test swaps games, the same slot
    // holds another game.
    Game* find(const char* name) {
        for (int i = 0; i < app->library.count; i++)
            if (strcmp(app->library.games[i].name, name) == 0) return &app->library.games[i];
        return nullptr;
    }

    std::string dir;
    std::unique_ptr<AppState> app;
    FakeDetails details;
    int64_t now;
};

// Used in brackets inside the check macros, as in (Names{"A", "B"}), because a macro would
// otherwise split the list at its commas.
typedef std::vector<std::string> Names;

}  // namespace

// The case of '[' shows the direction of the folding: '[' is 91, below 'a' at 97 but above 'A' at
// 65, so it sorts first only if letters are made small. The accented name shows that bytes compare
// unsigned: 0xC3 is 195, after 'z', where a signed char would be negative and come first.
TEST(CompareByName, SkipsTheAndFoldsOnlyAsciiLetters) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"The Witness", "Unrest", 1},  // "Witness" > "Unrest"
        {"the witness", "Witness", 0},
        {"THE Witness", "witness", 0},
        {"Theatre", "The Atre", 1},  // "Theatre" has no space after "The"
        {"The  Two", "Two", -1},     // only one space is skipped
        {"abc", "ABCD", -1},         // the one that ends first comes first
        {"Zed", "alpha", 1},
        {"[Bracket]", "alpha", -1},  // '[' lies between the upper and lower case letters
        {"\xc3\x89" "clair", "Zebra", 1},  // bytes beyond ASCII are not folded
        {"", "", 0},
    };
    for (const Case& c : cases) {
        // Only the sign is compared, as the size of the result carries no meaning.
        int r = compare_by_name(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

// The games sit on both sides of each shelf's limits, so one build shows who gets in, the order,
// and how equal values are settled.
TEST_F(Shelves, FixedShelvesMembershipMinimumOrderAndTieBreak) {
    add("Zeta").last_played = now - 1 * DAY;
    add("Alpha").last_played = now - 3 * DAY;
    add("The Beta").last_played = now - 2 * DAY;
    Game& old1 = add("Old One");
    old1.last_played = now - 40 * DAY;
    old1.minutes_played = 300;
    Game& old2 = add("Old Two");
    old2.last_played = now - 31 * DAY;
    old2.minutes_played = 300;  // equal minutes: by name
    Game& mp = add("Marathon");
    // Exactly 60 minutes is enough for "Most played", while 5 days since the last session is too
    // recent for "Pick back up".
    mp.minutes_played = 60;
    mp.last_played = now - 5 * DAY;
    add("Fresh").added = now - 10;
    add("Skewed").added = now + 59 * 60;        // within the hour of skew
    add("Future").added = now + 2 * 3600;       // beyond it
    add("Thirty days").added = now - 2592000;   // exactly 30 days ago: out
    add("Same day B").added = now - DAY;
    add("Same day A").added = now - DAY;        // equal times: by name
    add("Epic never", "Epic");
    Game& zero_but_played = add("Zero minutes played");
    zero_but_played.last_played = now - 100;
    add("Unplayed");
    build();

    // There is no "Favourites" because nothing is marked, and the two store shelves appear because
    // both Steam and Epic have games.
    EXPECT_EQ(titles(), (Names{"Continue playing", "All games", "Recently added", "Most played", "Pick back up",
                               "Not played yet", "Steam", "Epic Games"}));
    // A last_played time alone is enough, even with no minutes. Newest first: 100 seconds ago,
    // then 1, 2, 3, 5, 31 and 40 days.
    EXPECT_EQ(names("Continue playing"),
              (Names{"Zero minutes played", "Zeta", "The Beta", "Alpha", "Marathon", "Old Two", "Old One"}));
    // Newest first puts the skewed game, 59 minutes ahead of the clock, before the one added 10
    // seconds ago.
    EXPECT_EQ(names("Recently added"), (Names{"Skewed", "Fresh", "Same day A", "Same day B"}));
    EXPECT_EQ(names("Most played"), (Names{"Old One", "Old Two", "Marathon"}));
    EXPECT_EQ(names("Pick back up"), (Names{"Old One", "Old Two"}));
    // With the details table but no details: all scores 0, so by name.
    EXPECT_EQ(names("Not played yet"), (Names{"Fresh", "Future", "Same day A", "Same day B", "Skewed", "Thirty days",
                                              "Unplayed"}));
    EXPECT_EQ(names("All games").front(), "Alpha");
    EXPECT_EQ(names("All games")[1], "The Beta");  // "The " is skipped
    EXPECT_TRUE(shelf("All games")->by_name);
    EXPECT_FALSE(shelf("Continue playing")->by_name);
    EXPECT_EQ(app->shelves.visible_count, app->library.count);
    EXPECT_EQ(app->shelves.current_shelf, 0);
}

// The five names agree for a long stretch, so an order decided on their first few characters alone
// would leave them mixed up. Digits compare as characters, not as numbers: "10" comes before "2"
// because '1' is below '2', and "1" comes before "10" because it ends first.
TEST_F(Shelves, TitlesThatShareALongBeginningStillSortByName) {
    const char* titles_[] = {"Chronicles of the Long Road 2", "Chronicles of the Long Road 10",
                             "The Chronicles of the Long Road 1", "chronicles of the long road", "Chronicles"};
    for (const char* t : titles_) add(t);
    build();
    EXPECT_EQ(names("All games"), (Names{"Chronicles", "chronicles of the long road", "The Chronicles of the Long Road 1",
                                         "Chronicles of the Long Road 10", "Chronicles of the Long Road 2"}));
}

// Each case changes one quantity and looks at one shelf, just below a minimum, at it, or above the
// limit of 20.
TEST_F(Shelves, MinimumsAndLimits) {
    struct Case {
        const char* what;
        int played, sixty_minutes, pick_back, unplayed_steam;
        const char* shelf;
        int expected;  // items, or -1: no shelf
    } cases[] = {
        {"nothing played", 0, 0, 0, 5, "Continue playing", -1},
        {"25 played: the 20 newest", 25, 0, 0, 0, "Continue playing", 20},
        {"two with an hour: no Most played", 0, 2, 0, 0, "Most played", -1},
        {"three with an hour", 0, 3, 0, 0, "Most played", 3},
        {"one to pick back up: none", 0, 0, 1, 0, "Pick back up", -1},
        {"one unplayed Steam game: none", 0, 0, 0, 1, "Not played yet", -1},
        {"30 with an hour: 20", 0, 30, 0, 0, "Most played", 20},
    };
    for (const Case& c : cases) {
        // Empties the library but keeps the array.
        app->library.count = 0;
        // A higher number was played later, so of 25 games the shelf keeps "Played 24" down to
        // "Played 5".
        for (int i = 0; i < c.played; i++) add(("Played " + std::to_string(i)).c_str()).last_played = now - 1000 + i;
        for (int i = 0; i < c.sixty_minutes; i++) add(("Hour " + std::to_string(i)).c_str()).minutes_played = 60 + i;
        for (int i = 0; i < c.pick_back; i++) {
            Game& g = add(("Back " + std::to_string(i)).c_str());
            g.minutes_played = 120;
            g.last_played = now - 40 * DAY;
        }
        for (int i = 0; i < c.unplayed_steam; i++) add(("New " + std::to_string(i)).c_str());
        // In the case with one unplayed Steam game this would be the second unplayed game, enough
        // for the shelf if the store were not checked.
        add("Epic game", "Epic");  // never on "Not played yet"
        build();
        const Shelf* s = shelf(c.shelf);
        EXPECT_EQ(s ? s->item_count : -1, c.expected) << c.what;
        if (c.played == 25) EXPECT_EQ(names("Continue playing").front(), "Played 24");
        // The loop variable is a reference, so comparing addresses picks out the first case, where
        // no played game puts a shelf ahead of "All games".
        if (&c == &cases[0]) EXPECT_EQ(titles().front(), "All games");
    }
}

// "Fav and hidden" has a play time and a favourite mark, so it would show up on two more shelves
// if hiding did not win over both.
TEST_F(Shelves, HiddenAndFavouriteGames) {
    add("Kept");
    add("Fav");
    add("Fav and hidden").last_played = now - 10;
    add("Hidden");
    ASSERT_TRUE(toggle_mark(&app->marks, 'f', find("Fav"), true));
    ASSERT_TRUE(toggle_mark(&app->marks, 'f', find("Fav and hidden"), true));
    ASSERT_TRUE(toggle_mark(&app->marks, 'h', find("Fav and hidden"), true));
    ASSERT_TRUE(toggle_mark(&app->marks, 'h', find("Hidden"), true));
    build();
    // No "Continue playing", since its only candidate is hidden. The two visible games are
    // unplayed Steam games, just enough for "Not played yet".
    EXPECT_EQ(titles(), (Names{"Favourites", "All games", "Not played yet"}));
    EXPECT_EQ(names("Favourites"), (Names{"Fav"}));
    EXPECT_EQ(names("All games"), (Names{"Fav", "Kept"}));
    EXPECT_EQ(app->shelves.visible_count, 2);

    // The last argument is the state wanted, not a flip: the two games already hidden stay hidden.
    for (int i = 0; i < app->library.count; i++) toggle_mark(&app->marks, 'h', &app->library.games[i], true);
    build(false);
    EXPECT_EQ(app->shelves.shelf_count, 0);
    EXPECT_EQ(app->shelves.visible_count, 0);
    EXPECT_EQ(shelf_focused_game(app.get()), -1);
}

TEST_F(Shelves, StoreShelvesNeedTwoCountedKinds) {
    add("S1");
    add("Saturn game", "Saturn");  // beyond the 32 counted kinds
    // Only Steam counts as a kind here, so neither store gets a shelf.
    build();
    EXPECT_EQ(shelf("Steam"), nullptr);
    EXPECT_EQ(shelf(store_label("Saturn")), nullptr);

    add("Mine", "PC");
    add("Advance", "GBA");
    Game& hidden_gog = add("Hidden GOG", "GOG");
    toggle_mark(&app->marks, 'h', &hidden_gog, true);
    build();
    EXPECT_EQ(names("Steam"), (Names{"S1"}));
    EXPECT_EQ(names("Your folders"), (Names{"Mine"}));
    EXPECT_EQ(names(store_label("GBA")), (Names{"Advance"}));
    EXPECT_EQ(shelf("GOG"), nullptr);  // counted, but every game hidden
    std::vector<std::string> t = titles();
    EXPECT_EQ(t.back(), store_label("GBA"));  // canonical order: Steam, PC, then the systems
}

// Genre shelves depend on how many games name the genre: one that all games share is passed over,
// and so is one named by too few. Three is enough, as RPG shows, and two is not.
TEST_F(Shelves, DetailShelvesFromGenresAndControllerSupport) {
    use_details();
    const char* names_[] = {"A", "B", "C", "D", "E", "F"};
    for (const char* n : names_) add(n);
    detail("A", "Action, Indie, RPG", "full");
    detail("B", "Action, Indie", "full");
    detail("C", "Action,Indie, Puzzle", "partial");  // no space: only "Action" lands
    // "Indie" stands last here and in the middle for A, so its place in the list must not matter.
    detail("D", "Action, RPG, Indie", "full");
    detail("E", "Action, RPG, Strategy", "");
    // Naming "Puzzle" twice counts once; counted twice, it would reach three like RPG and get a
    // shelf.
    detail("F", "Action, Puzzle, Puzzle", "full");
    // Action: 6 (every game: no shelf); Indie: 4; RPG: 3; Puzzle: 2 (too few).
    build();
    // Only "full" qualifies, which leaves out C with "partial" and E with nothing.
    EXPECT_EQ(names("Full controller support"), (Names{"A", "B", "D", "F"}));
    EXPECT_EQ(shelf("Action"), nullptr);
    EXPECT_EQ(names("Indie"), (Names{"A", "B", "D"}));  // C counted it, but its text has ",Indie"
    EXPECT_EQ(names("RPG"), (Names{"A", "D", "E"}));
    EXPECT_EQ(shelf("Puzzle"), nullptr);

    // Without any details found, no detail shelves at all.
    details.facts.clear();
    build();
    EXPECT_EQ(shelf("Full controller support"), nullptr);
    EXPECT_EQ(shelf("Indie"), nullptr);
}

TEST_F(Shelves, OnlyFourGenresAreTriedAndNotPlayedYetFollowsTheScore) {
    use_details();
    const char* genres[] = {"G1", "G2", "G3", "G4", "G5"};
    for (int i = 0; i < 12; i++) {
        std::string n = "Game " + std::string(1, (char)('A' + i));
        add(n.c_str());
        // G1 is named by 12 games, G2 by 11, ... G5 by 8.
        std::string text;
        // Genre g goes to the first 12 - g games: G2 to games A to K, G5 to games A to H.
        for (int g = 0; g < 5; g++)
            if (i < 12 - g) text += std::string(text.empty() ? "" : ", ") + genres[g];
        detail(n.c_str(), text.c_str(), "", 50 + i % 3);
    }
    build();
    // G1 is named by all twelve: skipped. G2..G5 are the four tried.
    EXPECT_EQ(shelf("G1"), nullptr);
    EXPECT_NE(shelf("G2"), nullptr);
    // G5 is the rarest, so its shelf proves that the skipped G1 did not use up one of the four
    // tries.
    EXPECT_NE(shelf("G5"), nullptr);
    Names np = names("Not played yet");
    // Stops the test if the count is wrong, because the next lines index into the list.
    ASSERT_EQ(np.size(), 12u);
    EXPECT_EQ(np[0], "Game C");  // score 52, then by name
    EXPECT_EQ(np[1], "Game F");
    EXPECT_FALSE(shelf("Not played yet")->by_name);
}

// Sets up more shelves than fit: 7 fixed, 1 for controllers, 4 genres and 32 stores make 44
// against a limit of 40. The 12 that come first leave room for 28 stores, so the last shelf, at
// 39, is the store at 27 in the list.
TEST_F(Shelves, FortyShelvesAtMostLaterOnesSilentlySkipped) {
    use_details();
    int kinds = 0;
    const char* const* list = store_kinds(&kinds);
    for (int k = 0; k < 32; k++) {
        std::string n = std::string("Kind ") + list[k];
        Game& g = add(n.c_str(), list[k]);
        g.last_played = now - 100 - k;
        g.minutes_played = 200;
        // The first 20 games name four genres and the other 12 name a fifth, so the four tries go
        // to the more common ones.
        detail(n.c_str(), k < 20 ? "Alpha, Beta, Gamma, Delta" : "Epsilon", "full");
    }
    // Two of these and two unplayed Steam games are needed, as "Pick back up" and "Not played yet"
    // don't appear for one game.
    Game& back1 = add("Back one");
    back1.last_played = now - 40 * DAY;
    back1.minutes_played = 200;
    Game& back2 = add("Back two");
    back2.last_played = now - 40 * DAY;
    back2.minutes_played = 200;
    add("Unplayed one").added = now - 5;
    add("Unplayed two");
    toggle_mark(&app->marks, 'f', &app->library.games[0], true);
    build();
    ASSERT_EQ(app->shelves.shelf_count, MAX_SHELVES);
    // 7 fixed, the controller shelf and 4 genres, then the store shelves until the 40th.
    EXPECT_EQ(titles()[7], "Full controller support");
    EXPECT_EQ(titles()[12], "Steam");
    EXPECT_EQ(titles()[39], store_label(list[27]));
}

TEST_F(Shelves, FocusKeptByStoreAndIdAfterAReorder) {
    for (const char* n : {"Apple", "Banana", "Cherry", "Damson"}) add(n);
    build();
    ASSERT_EQ(titles().front(), "All games");
    app->shelves.shelves[0].focus = 2;  // Cherry
    app->shelves.shelves[0].scroll = 300;
    ASSERT_STREQ(focused()->name, "Cherry");

    // The scan hands the games over in another order: the same game stays in focus.
    std::swap(app->library.games[0], app->library.games[3]);
    // The two swaps reverse the array: Cherry moves from slot 2 to slot 1, and slot 2 now holds
    // Banana. A focus kept as a library index would land on the wrong game.
    std::swap(app->library.games[1], app->library.games[2]);
    build(true, "Steam", "id-Cherry");
    ASSERT_NE(focused(), nullptr);
    EXPECT_STREQ(focused()->name, "Cherry");
    EXPECT_EQ(app->shelves.shelves[app->shelves.current_shelf].scroll, 300);
    // This is a library index too, so it has to be renewed with the focus after the games have
    // moved.
    EXPECT_EQ(app->shelves.animated_game, shelf_focused_game(app.get()));

    // A game gone from the list: the shelf stays, the focus goes to its start.
    build(true, "Steam", "id-Gone");
    EXPECT_EQ(app->shelves.shelves[app->shelves.current_shelf].focus, 0);
}

// One sequence in which each step starts from the shelves the last one left, so the steps can't be
// reordered.
TEST_F(Shelves, FocusKeptByIndexAfterAFavouriteToggleWithTheScrollRestored) {
    for (const char* n : {"Apple", "Banana", "Cherry", "Damson"}) add(n);
    add("Played").last_played = now - 50;
    build();
    ASSERT_EQ(titles(), (Names{"Continue playing", "All games", "Not played yet"}));
    // Comes before focus and scroll are set, because going to a shelf resets both to 0.
    go_to_shelf(app.get(), 1, 10.0);
    app->shelves.shelves[1].focus = 3;  // Damson
    app->shelves.shelves[1].scroll = 512;

    toggle_mark(&app->marks, 'f', find("Damson"), true);
    build(false);
    // "Favourites" now comes before "All games": the shelf is found by its title.
    ASSERT_EQ(titles(), (Names{"Continue playing", "Favourites", "All games", "Not played yet"}));
    EXPECT_EQ(app->shelves.current_shelf, 2);
    EXPECT_STREQ(focused()->name, "Damson");
    EXPECT_EQ(app->shelves.shelves[2].scroll, 512);

    // Hiding the focused game: the same place on the shelf, clamped to its end.
    toggle_mark(&app->marks, 'h', find("Damson"), true);
    // Damson was the only favourite, so "Favourites" goes as well and "All games" moves back one
    // place. Its fourth game, at index 3, is now Played.
    build(false);
    EXPECT_EQ(app->shelves.shelves[app->shelves.current_shelf].focus, 3);
    EXPECT_STREQ(focused()->name, "Played");
    toggle_mark(&app->marks, 'h', find("Played"), true);
    // This also removes "Continue playing". "All games" is down to Apple, Banana and Cherry, so
    // index 3 becomes 2.
    build(false);
    EXPECT_STREQ(app->shelves.shelves[app->shelves.current_shelf].title, "All games");
    EXPECT_EQ(app->shelves.shelves[app->shelves.current_shelf].focus, 2);  // clamped to the last

    // The favourite shelf was the one shown and goes away: by index, clamped to the last shelf.
    toggle_mark(&app->marks, 'h', find("Damson"), false);
    // With Damson visible again its favourite mark counts once more, and "Favourites" returns as
    // shelf 0.
    build(false);
    go_to_shelf(app.get(), 0, 20.0);  // Continue playing is gone; shelf 0 is Favourites
    ASSERT_STREQ(app->shelves.shelves[0].title, "Favourites");
    toggle_mark(&app->marks, 'f', find("Damson"), false);
    build(false);
    EXPECT_EQ(app->shelves.current_shelf, 0);
    EXPECT_STREQ(app->shelves.shelves[0].title, "All games");
}

TEST_F(Shelves, AReorderThatDropsTheShownShelfShowsTheFirst) {
    add("Apple").last_played = now - 10;
    add("Banana");
    add("Cherry");
    build();
    go_to_shelf(app.get(), 2, 1.0);
    ASSERT_STREQ(app->shelves.shelves[2].title, "Not played yet");
    // Leaves Cherry as the only unplayed game, one short of the minimum, so the shown shelf
    // disappears.
    find("Banana")->last_played = now - 5;  // the scan brought play time
    build(true, "Steam", "id-Cherry");
    EXPECT_EQ(titles(), (Names{"Continue playing", "All games"}));
    // Cherry is still on "All games", but focus does not follow it to another shelf. Keeping the
    // index and clamping it, as for an unchanged list, would have given 1.
    EXPECT_EQ(app->shelves.current_shelf, 0);
}

// There are two shelves, "Continue playing" and "All games", as Banana alone is too few for "Not
// played yet".
TEST_F(Shelves, GoToShelf) {
    add("Apple").last_played = now - 10;
    add("Banana");
    build();
    app->shelves.shelves[1].focus = 1;
    app->shelves.shelves[1].scroll = 90;
    // A refused move returns false and changes nothing, so shelf 0 is still the one shown for the
    // real move below.
    EXPECT_FALSE(go_to_shelf(app.get(), 0, 3.0));  // already there
    EXPECT_FALSE(go_to_shelf(app.get(), 7, 3.0));
    EXPECT_FALSE(go_to_shelf(app.get(), -1, 3.0));
    ASSERT_TRUE(go_to_shelf(app.get(), 1, 3.0));
    EXPECT_EQ(app->shelves.current_shelf, 1);
    EXPECT_EQ(app->shelves.previous_shelf, 0);
    EXPECT_EQ(app->shelves.shelf_switched_at, 3.0);
    EXPECT_EQ(app->shelves.shelves[1].focus, 0);
    EXPECT_EQ(app->shelves.shelves[1].scroll, 0);
    EXPECT_LT(app->shelves.last_focus_move, 0);
}

TEST_F(Shelves, IdleRefreshOnlyWhenQuietAndNewDetailsArrived) {
    use_details();
    for (const char* n : {"A", "B", "C", "D"}) add(n);
    build();
    ASSERT_EQ(shelf("Full controller support"), nullptr);
    for (const char* n : {"A", "B", "C"}) detail(n, "", "full");
    // The build above saw a count of 0; this difference is what tells the refresh that something
    // new has arrived.
    details.found = 3;
    struct Step {
        bool quiet;
        double now, last_input;
        bool refreshed;
    } steps[] = {
        {false, 100, 0, false},   // a screen is open
        {true, 100, 99, false},   // the user touched something 1 s ago
        {true, 100, 98, true},
        {true, 104, 0, false},    // within 5 s of the last refresh
        {true, 106, 0, false},    // nothing new since
    };
    // The steps share state, so their order matters. The refresh in the third step records its
    // time, 100, and the count, 3. The step at 104 is then too soon, while the one at 106 is late
    // enough and is held back only by the unchanged count.
    for (const Step& s : steps)
        EXPECT_EQ(shelves_idle_refresh(app.get(), s.quiet, s.now, s.last_input), s.refreshed) << s.now;
    EXPECT_NE(shelf("Full controller support"), nullptr);
}

TEST_F(Shelves, ANewListAsksForEveryGameOnceAndAKeptListAsksNothing) {
    struct Asked {
        std::vector<std::string> names;
        std::vector<double> priorities;
    } asked;
    // The source's context is the facts table; the requests go to a table of their own.
    static Asked* sink;
    // A lambda without captures can still use a static variable, which lets the callback reach the
    // local table. It is set here on each run because the table ends with the test.
    sink = &asked;
    ShelfDetails source = {fake_facts, fake_found, &details};
    source.request = [](void*, const Game* g, double priority, bool) {
        sink->names.push_back(g->name);
        sink->priorities.push_back(priority);
    };
    set_shelf_details(&source);
    for (const char* n : {"A", "B", "C"}) add(n);
    // Comes first so that the list is still empty for the second build, whose requests are then
    // the only ones recorded.
    build(false);
    EXPECT_TRUE(asked.names.empty()) << "a favourite toggle or a new play time asks nothing";
    build(true);
    // An exact comparison, so a game asked for twice would fail the test as surely as one left
    // out.
    EXPECT_EQ(asked.names, (Names{"A", "B", "C"}));
    EXPECT_EQ(asked.priorities, (std::vector<double>{0, 0, 0}));
}
