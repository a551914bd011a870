// The home screen's navigation rules: focus moves, edge bumps, fast scroll and the letter badge,
// the double Escape, the row's scroll, pointer regions and the Shelves screen's list.
#include <gtest/gtest.h>

#include <string.h>

#include "screens/home_nav.h"

static NavKeys keys(const char* which) {
    NavKeys k = {};
    for (const char* p = which; *p; p++) {
        switch (*p) {
            case 'U': k.up = true; break;
            case 'D': k.down = true; break;
            case 'L': k.left = true; break;
            case 'R': k.right = true; break;
            case '[': k.page_left = true; break;
            case ']': k.page_right = true; break;
        }
    }
    return k;
}

struct Nav {
    HomeMotion m;
    int focus = 0;
    int shelf = 0;
    Nav() { home_motion_reset(&m); }
    NavResult press(const char* which, double now, int n = 30, int shelves = 5) {
        NavResult r = home_navigate(&m, keys(which), focus, n, shelf, shelves, now);
        focus = r.focus;
        if (r.go_to_shelf >= 0) shelf = r.go_to_shelf;
        return r;
    }
};

TEST(HomeNavigation, MovesAlongTheShelfAndBetweenShelves) {
    struct Case {
        const char* keys;
        int focus, shelf;  // before
        int want_focus, want_shelf;
        bool move, edge;
    } cases[] = {
        {"R", 0, 0, 1, -1, true, false},
        {"L", 3, 0, 2, -1, true, false},
        {"]", 3, 0, 9, -1, true, false},
        {"]", 27, 0, 29, -1, true, false},   // not beyond the last
        {"[", 4, 0, 0, -1, true, false},     // not below 0
        {"D", 4, 1, 4, 2, false, false},
        {"U", 4, 1, 4, 0, false, false},
        {"L", 0, 1, 0, -1, false, true},     // bump at the start
        {"]", 29, 1, 29, -1, false, true},   // bump at the end
        {"U", 2, 0, 2, -1, false, true},     // bump on the first shelf
        {"D", 2, 4, 2, -1, false, true},     // bump on the last shelf
    };
    for (const Case& c : cases) {
        Nav nav;
        nav.focus = c.focus;
        nav.shelf = c.shelf;
        NavResult r = home_navigate(&nav.m, keys(c.keys), c.focus, 30, c.shelf, 5, 10.0);
        EXPECT_EQ(r.focus, c.want_focus) << c.keys << " from " << c.focus;
        EXPECT_EQ(r.go_to_shelf, c.want_shelf) << c.keys;
        EXPECT_EQ(r.play_move, c.move) << c.keys;
        EXPECT_EQ(r.play_edge, c.edge) << c.keys;
    }
}

TEST(HomeNavigation, MoveRecordsDirectionForTheNudge) {
    Nav nav;
    nav.focus = 5;
    nav.press("L", 3.0);
    EXPECT_EQ(nav.m.move_at, 3.0);
    EXPECT_EQ(nav.m.move_direction, -1);
    nav.press("]", 4.0);
    EXPECT_EQ(nav.m.move_direction, 1);
    EXPECT_EQ(nav.focus, 10);
}

TEST(HomeNavigation, HoldingRightAtTheEndBumpsOnceUntilLetGoFor600ms) {
    Nav nav;
    nav.focus = 29;
    int bumps = 0;
    // The key repeats every 0.1 s for two seconds: one bump.
    for (double t = 1.0; t < 3.0; t += 0.1) bumps += nav.press("R", t).play_edge;
    EXPECT_EQ(bumps, 1);
    EXPECT_EQ(nav.m.bump_direction, 1);
    EXPECT_FALSE(nav.m.bump_vertical);
    // Let go for 0.6 s and a little more: the next press bumps again.
    EXPECT_TRUE(nav.press("R", 2.9 + 0.61).play_edge);
}

TEST(HomeNavigation, ThreeQuickMovesMakeAFastScrollTwoDoNot) {
    Nav two;
    two.press("R", 1.0);
    two.press("R", 1.2);
    EXPECT_EQ(letter_badge_alpha(&two.m, true, 1.25), 0.0f);

    Nav three;
    three.press("R", 1.0);
    three.press("R", 1.2);
    three.press("R", 1.5);
    EXPECT_EQ(three.m.fast_scroll_at, 1.5);
    EXPECT_EQ(letter_badge_alpha(&three.m, true, 1.6), 1.0f);
    EXPECT_EQ(letter_badge_alpha(&three.m, false, 1.6), 0.0f);  // only on by-name shelves

    Nav slow;
    slow.press("R", 1.0);
    slow.press("R", 1.3);
    slow.press("R", 1.56);
    EXPECT_EQ(letter_badge_alpha(&slow.m, true, 1.6), 0.0f);

    Nav page;
    page.press("]", 5.0);
    EXPECT_EQ(letter_badge_alpha(&page.m, true, 5.1), 1.0f);
}

TEST(HomeNavigation, LetterBadgeIsFullFor400msAndGoneAt700ms) {
    HomeMotion m;
    home_motion_reset(&m);
    m.fast_scroll_at = 10.0;
    EXPECT_EQ(letter_badge_alpha(&m, true, 10.4), 1.0f);
    EXPECT_NEAR(letter_badge_alpha(&m, true, 10.55), 0.5f, 1e-3);
    EXPECT_NEAR(letter_badge_alpha(&m, true, 10.7), 0.0f, 1e-6);
}

TEST(HomeNavigation, LetterBadgeText) {
    struct {
        const char* title;
        const char* want;
    } cases[] = {
        {"The Witcher 3", "W"}, {"the walking dead", "W"}, {"Theatrhythm", "T"},
        {"portal", "P"},        {"7 Days to Die", "#"},    {"\xc3\x89lite", "\xc3\x89"},
        {"\xe5\xa4\xa7\xe7\xa5\x9e", "\xe5\xa4\xa7"},     {"", "#"},
        {"The ", "#"},          {"\xc3", "#"},  // a character cut short is not shown half
    };
    for (const auto& c : cases) {
        char out[5];
        letter_badge_text(c.title, out);
        EXPECT_STREQ(out, c.want) << c.title;
    }
}

TEST(HomeNavigation, EscapeTwiceWithin1500msQuits) {
    double at = 0.0;
    EXPECT_FALSE(home_escape(&at, 10.0));
    EXPECT_TRUE(home_escape(&at, 11.4));

    at = 0.0;
    EXPECT_FALSE(home_escape(&at, 10.0));
    EXPECT_FALSE(home_escape(&at, 11.6));           // too late: starts again
    EXPECT_GT(escape_pill_alpha(at, 11.7), 0.99f);  // and the pill shows again
    EXPECT_TRUE(home_escape(&at, 12.0));
}

TEST(HomeNavigation, FirstEscapeEarlyInTheRunDoesNotQuit) {
    double at = 0.0;
    EXPECT_FALSE(home_escape(&at, 0.5));
}

TEST(HomeNavigation, EscapePillFadesOverItsLast300ms) {
    EXPECT_EQ(escape_pill_alpha(0.0, 0.5), 0.0f);
    EXPECT_EQ(escape_pill_alpha(5.0, 6.2), 1.0f);
    EXPECT_NEAR(escape_pill_alpha(5.0, 6.45), 0.5f, 1e-3);
    EXPECT_NEAR(escape_pill_alpha(5.0, 6.6), 0.0f, 1e-6);
}

TEST(HomeRow, ScrollKeepsTheFocusThirdUntilTheEnd) {
    EXPECT_EQ(row_scroll_target(30, 0), 0.0f);
    EXPECT_EQ(row_scroll_target(30, 2), 0.0f);
    EXPECT_EQ(row_scroll_target(30, 5), 3 * 214.0f);
    EXPECT_EQ(row_scroll_target(30, 29), 30 * 214.0f - 26 - 1728);  // the end stops it
    EXPECT_EQ(row_scroll_target(5, 4), 0.0f);                        // a short row never scrolls
}

TEST(HomeRow, OnlyCoversOnScreenAreDrawn) {
    int first, end;
    row_visible_range(3000, row_scroll_target(3000, 1500), &first, &end);
    EXPECT_LE(end - first, 11);
    EXPECT_LE(first, 1500);
    EXPECT_GT(end, 1500);
    row_visible_range(4, 0.0f, &first, &end);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 4);
}

TEST(HomeRow, ShineStaysWithinItsCover) {
    // A cover at x 96, 188 wide: the band is 78.96 wide and sweeps from its left to its right.
    for (float p : {0.0f, 0.1f, 0.5f, 0.93f, 1.0f}) {
        ShineSpan spans[2];
        shine_spans(96, 188, p, spans);
        for (const ShineSpan& s : spans) {
            if (s.x1 <= s.x0) continue;
            EXPECT_GE(s.x0, 96.0f) << p;
            EXPECT_LE(s.x1, 284.0f) << p;  // late in the sweep its middle lies past the edge
            for (float a : {s.a0, s.a1}) {
                EXPECT_GE(a, -1e-5f) << p;
                EXPECT_LE(a, 1.0f + 1e-5f) << p;
            }
        }
    }
    ShineSpan mid[2];
    shine_spans(96, 188, 0.5f, mid);  // in the middle the peak stands at the cover's centre
    EXPECT_NEAR(mid[0].x1, 190.0f, 1e-3);
    EXPECT_NEAR(mid[0].a1, 1.0f, 1e-5);
    EXPECT_NEAR(mid[1].x0, 190.0f, 1e-3);
    EXPECT_NEAR(mid[1].a0, 1.0f, 1e-5);
    EXPECT_NEAR(mid[0].a0, 0.0f, 1e-5);
    ShineSpan late[2];
    shine_spans(96, 188, 0.93f, late);  // the cut half ends below the peak
    EXPECT_NEAR(late[0].x1, 284.0f, 1e-3);
    EXPECT_LT(late[0].a1, 1.0f);
    EXPECT_LE(late[1].x1, late[1].x0);
}

TEST(HomeRow, PlaceholderColourComesFromTheIdsHash) {
    // FNV-1a 32 of "" is the offset basis 0x811c9dc5, 2166136261 % 6 = 1.
    EXPECT_EQ(placeholder_colour(""), 0xffff863au);
    // "a": 0xe40c292c = 3826002220, % 6 = 4.
    EXPECT_EQ(placeholder_colour("a"), 0xffdc5a96u);
    EXPECT_EQ(darken_third(0xffff863au), 0xff552c13u);
}

TEST(HomePointer, TheLastRegionDrawnWins) {
    static HitList list;
    list.count = 0;
    hit_list_add(&list, 0, 0, 100, 100, HIT_COVER, 1);
    hit_list_add(&list, 50, 50, 100, 100, HIT_COVER, 2);
    EXPECT_EQ(hit_list_find(&list, 60, 60)->value, 2);
    EXPECT_EQ(hit_list_find(&list, 10, 10)->value, 1);
    EXPECT_EQ(hit_list_find(&list, 160, 160), nullptr);
    for (int i = 0; i < 300; i++) hit_list_add(&list, 500, 500, 10, 10, HIT_SHELF_TAB, i);
    EXPECT_EQ(list.count, MAX_HIT_REGIONS);
}

static int shelves_press(int n, int selection, ShelvesKeys k) {
    bool moved;
    shelves_input(k, n, &selection, &moved);
    return selection;
}

TEST(ShelvesScreen, ListInput) {
    ShelvesKeys up = {}, down = {}, left = {}, right = {}, pl = {}, pr = {}, both = {};
    up.up = true;
    down.down = true;
    left.left = true;
    right.right = true;
    pl.page_left = true;
    pr.page_right = true;
    both.page_left = both.page_right = true;
    struct {
        int n, from;
        ShelvesKeys k;
        int want;
    } cases[] = {
        {5, 4, down, 4},    {5, 0, up, 0},      {5, 2, down, 3},   {5, 2, up, 1},
        {5, 1, right, 1},   // one column: nothing to the right
        {20, 3, right, 13}, {20, 13, left, 3},  {20, 3, left, 3},
        {21, 9, right, 20},  // 11 rows: 9 + 11 = 20, the last
        {21, 10, right, 20},  // past the end, but the last shelf is in the next column
        {21, 12, right, 12},  // already in the last column
        {20, 7, pl, 0},     {20, 7, pr, 19},    {20, 7, both, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shelves_press(c.n, c.from, c.k), c.want) << "n " << c.n << " from " << c.from;
}

TEST(ShelvesScreen, ConfirmGoesAndBackCloses) {
    ShelvesKeys k = {};
    int sel = 2;
    bool moved;
    k.confirm = true;
    EXPECT_EQ(shelves_input(k, 5, &sel, &moved), SHELVES_GO);
    k = {};
    k.close = true;
    EXPECT_EQ(shelves_input(k, 5, &sel, &moved), SHELVES_CLOSE);
    EXPECT_FALSE(moved);
}

TEST(ShelvesScreen, RowsStayOnScreenWithFortyShelves) {
    float x, y;
    shelves_row_position(5, 0, &x, &y);
    EXPECT_EQ(x, 96.0f);
    EXPECT_EQ(y, (750.0f - 5 * 50) / 2 + 168);
    shelves_row_position(20, 12, &x, &y);
    EXPECT_EQ(x, 96.0f + 520.0f);
    shelves_row_position(40, 19, &x, &y);
    EXPECT_LT(y + 46, 1000.0f);  // above the hints at 1,014
}
