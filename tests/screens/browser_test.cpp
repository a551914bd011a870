// The file browser's listing rules over a real folder tree (hidden names, folders first, the
// modes' files, the 3,000 cap and its count, system folders at a root), walking in and out with
// the selection kept, the depth limit, and the screen's answers through update_frame.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/app.h"
#include "draw/renderer.h"
#include "input/input.h"
#include "platform/platform.h"
#include "screens/browser.h"
#include "screens/shelves.h"
#include "support/test_support.h"
#include "screen_rig.h"

// Tests the browser at two levels. The BrowserTree tests set a mode and a path on a bare
// FileBrowser and call the listing and walking functions directly, while BrowserScreen builds a
// whole AppState on the same tree and presses pad keys through update_frame. Both levels read real
// folders, so what they expect follows from the tree made in SetUp. The listing is compared as one
// text, with a slash after each folder, which checks order, kind and completeness together.
static std::string names(const FileBrowser* b, int from = 0, int count = 1 << 30) {
    std::string out;
    for (int i = from; i < b->entry_count && i < from + count; i++) {
        if (i > from) out += ",";
        out += b->entries[i].entry_name;
        if (b->entries[i].is_folder) out += "/";
    }
    return out;
}

// A failed ASSERT leaves only this helper, so the test itself goes on and reports its own failures
// as well.
static void make_file(const std::string& path) { ASSERT_TRUE(write_test_file(path, "x")) << path; }
static void make_folder(const std::string& path) { make_folders(path.c_str()); }

struct BrowserTree : ::testing::Test {
    std::string root;
    // Starts out zeroed, so TearDown can free the entries even in a test that never lists a
    // folder.
    FileBrowser b = {};
    void SetUp() override {
        root = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        make_folder(root + "/Games");
        make_folder(root + "/games old");
        make_folder(root + "/Windows");
        make_folder(root + "/$Recycle.Bin");
        make_folder(root + "/.cache");
        // The name is in UTF-8. The space after the last escape matters, since a hex digit there
        // would be read as part of it.
        make_folder(root + "/Caf\xc3\xa9 Jeux");
        make_file(root + "/zeta.EXE");
        make_file(root + "/alpha.exe");
        make_file(root + "/.exe");
        make_file(root + "/a.exe.txt");
        make_file(root + "/Shot.PNG");
        make_file(root + "/cover.jpeg");
        make_file(root + "/photo.JFIF");
        make_file(root + "/notes.txt");
        make_file(root + "/.hidden.png");
        make_file(root + "/$secret.png");
        make_file(root + "/odd.png.backup");
    }
    void TearDown() override { browser_free_entries(&b); }
    // Mode and path are the input of browser_list and have to be set before it. The same browser
    // is listed again and again, so each listing has to replace the one before.
    void list(int mode, const std::string& path) {
        b.mode = mode;
        snprintf(b.path, sizeof b.path, "%s", path.c_str());
        browser_list(&b);
    }
};

// Order ignores case, so alpha.exe comes before zeta.EXE and photo.JFIF before Shot.PNG. Names
// starting with a dot or a dollar sign are left out for folders and files alike, and only the last
// extension counts, which drops a.exe.txt and odd.png.backup. Windows is listed because this
// folder is not a root.
TEST_F(BrowserTree, EachModeListsFoldersFirstAndOnlyWhatItCanUse) {
    struct Case {
        int mode;
        const char* expected;
    } cases[] = {
        {BROWSE_GAME_FOLDER, "Caf\xc3\xa9 Jeux/,Games/,games old/,Windows/"},
        {BROWSE_ONE_GAME, "Caf\xc3\xa9 Jeux/,Games/,games old/,Windows/,alpha.exe,zeta.EXE"},
        {BROWSE_PICTURE, "Caf\xc3\xa9 Jeux/,Games/,games old/,Windows/,cover.jpeg,photo.JFIF,Shot.PNG"},
        {BROWSE_EMULATOR, "Caf\xc3\xa9 Jeux/,Games/,games old/,Windows/,alpha.exe,zeta.EXE"},
    };
    for (const Case& c : cases) {
        list(c.mode, root);
        EXPECT_FALSE(b.cannot_open);
        EXPECT_FALSE(b.at_root);
        EXPECT_EQ(names(&b), c.expected) << "mode " << c.mode;
    }
}

TEST_F(BrowserTree, SystemFoldersHideOnlyAtARoot) {
    // A path without "/" is a root as far as the browser goes (a drive such as "C:" is one).
    std::string rel = "browser_root_test";
    // Relative to the working directory, because the path of the scratch folder contains slashes
    // and so could not pass for a root.
    make_folder(rel + "/Windows");
    make_folder(rel + "/ProgramData");
    make_folder(rel + "/Games");
    list(BROWSE_GAME_FOLDER, rel);
    EXPECT_TRUE(b.at_root);
    EXPECT_EQ(names(&b), "Games/");
    list(BROWSE_GAME_FOLDER, rel + "/Games");
    EXPECT_FALSE(b.at_root);
    EXPECT_TRUE(browser_is_drive("C:"));
    // Neither a small letter nor a closing slash makes it anything else than a drive.
    EXPECT_TRUE(browser_is_drive("z:/"));
    EXPECT_FALSE(browser_is_drive("C:/Games"));
}

TEST_F(BrowserTree, AThousandsFolderListsTheFirst3000AndCountsTheRest) {
    std::string big = root + "/Pictures";
    make_folder(big);
    make_folder(big + "/zz sub");
    char name[64];
    for (int i = 0; i < 3100; i++) {
        snprintf(name, sizeof name, "/p%04d.png", i);
        make_file(big + name);
    }
    list(BROWSE_PICTURE, big);
    EXPECT_EQ(b.entry_count, 3000);
    // 3,100 pictures and one folder make 3,101 entries; with 3,000 listed, 101 are left over. The
    // folder takes one of the places, so 2,999 pictures are shown.
    EXPECT_EQ(b.more, 101);
    // Folders first, and never left out for files, even when the OS lists them last (Windows lists
    // by name, so "zz sub" comes after every picture there).
    EXPECT_STREQ(b.entries[0].entry_name, "zz sub");
    EXPECT_TRUE(b.entries[0].is_folder);
    EXPECT_FALSE(b.entries[1].is_folder);
    list(BROWSE_GAME_FOLDER, big);  // no files counted in a mode that lists none
    EXPECT_EQ(names(&b), "zz sub/");
    EXPECT_EQ(b.more, 0);
}

TEST_F(BrowserTree, UpSelectsTheFolderJustLeft) {
    list(BROWSE_GAME_FOLDER, root);
    b.selected = 2;  // "games old"
    ASSERT_TRUE(browser_open_selected(&b));
    EXPECT_EQ(b.path, root + "/games old");
    EXPECT_EQ(b.entry_count, 0);
    ASSERT_TRUE(browser_up(&b));
    EXPECT_EQ(b.path, root);
    // The folder is found again by its name in the fresh listing of the parent, where games old is
    // again at index 2.
    EXPECT_EQ(b.selected, 2);
    char path[BROWSER_PATH_MAX];
    ASSERT_TRUE(browser_selected_path(&b, path, sizeof path));
    EXPECT_EQ(std::string(path), root + "/games old");
    b.selected = 5;  // a file is not opened
    list(BROWSE_ONE_GAME, root);
    // The four folders take 0 to 3, so 4 is alpha.exe.
    b.selected = 4;
    EXPECT_FALSE(browser_open_selected(&b));

    // A path whose only "/" is its first character keeps it; a drive goes back to This PC.
    snprintf(b.path, sizeof b.path, "/tmp");
    // The path was overwritten without a listing, which is enough here because going up works from
    // the path.
    ASSERT_TRUE(browser_up(&b));
    EXPECT_STREQ(b.path, "/");
    snprintf(b.path, sizeof b.path, "C:");
    ASSERT_TRUE(browser_up(&b));
    EXPECT_STREQ(b.path, "");
    // The empty path stands for This PC, and nothing lies above it.
    EXPECT_FALSE(browser_up(&b));
}

TEST_F(BrowserTree, APathOf400BytesIsNeverOpened) {
    list(BROWSE_GAME_FOLDER, root);
    // The sums below rest on this name: a slash and Games are 6 bytes, so 394 + 6 gives 400 and
    // 393 + 6 gives 399.
    ASSERT_STREQ(b.entries[1].entry_name, "Games");
    b.selected = 1;
    // The listing stays, and only the path is made long: "<path>/Games" is then 400 or 399 bytes.
    std::string at_limit(400 - 6, 'a'), below(399 - 6, 'a');
    snprintf(b.path, sizeof b.path, "%s", at_limit.c_str());
    EXPECT_FALSE(browser_open_selected(&b));
    // A refused folder leaves the path as it was, so the browser stays where it is.
    EXPECT_EQ(std::string(b.path), at_limit);
    snprintf(b.path, sizeof b.path, "%s", below.c_str());
    EXPECT_TRUE(browser_open_selected(&b));
    EXPECT_EQ(strlen(b.path), 399u);
    EXPECT_TRUE(b.cannot_open);  // no such folder: said, not a crash
}

TEST_F(BrowserTree, AFolderThatVanishesOrNeverWasCannotBeOpened) {
    make_folder(root + "/Gone");
    list(BROWSE_GAME_FOLDER, root + "/Gone");
    // An empty folder opens without trouble; having no entries is not the same as being unable to
    // open.
    EXPECT_FALSE(b.cannot_open);
    ASSERT_TRUE(remove_folder(std::string(root + "/Gone").c_str()));
    // The path still names the removed folder, so listing it again has to report that and leave no
    // old entries behind.
    browser_list(&b);
    EXPECT_TRUE(b.cannot_open);
    EXPECT_EQ(b.entry_count, 0);
    ASSERT_TRUE(browser_up(&b));  // and going up finds the parent without it
    EXPECT_EQ(names(&b).find("Gone"), std::string::npos);
}

// Upper and lower case are the same, the last extension decides, and a bare .exe has no name in
// front of it and is refused. The two modes that look for programs take the same files, and the
// folder mode takes none.
TEST(BrowserFiles, ModesTakeTheirFiles) {
    struct Case {
        const char* name;
        bool game, picture;
    } cases[] = {
        {"a.exe", true, false},   {".exe", false, false}, {"GAME.EXE", true, false},  {"x.exe.bak", false, false},
        {"A.PNG", false, true},   {"b.JpG", false, true}, {"c.tga", false, true},     {"d.webp", false, false},
        {"e.gif", false, true},   {"noext", false, false}, {"f.bmp", false, true},    {"g.png.x", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(browser_mode_takes_file(BROWSE_ONE_GAME, c.name), c.game) << c.name;
        EXPECT_EQ(browser_mode_takes_file(BROWSE_EMULATOR, c.name), c.game) << c.name;
        EXPECT_EQ(browser_mode_takes_file(BROWSE_PICTURE, c.name), c.picture) << c.name;
        EXPECT_FALSE(browser_mode_takes_file(BROWSE_GAME_FOLDER, c.name)) << c.name;
    }
}

// ---- the screen ---------------------------------------------------------------------------------------

struct BrowserScreen : BrowserTree {
    // Its own browser list is separate from the member b of BrowserTree, which stays unused in
    // these tests.
    AppState* app = nullptr;
    double now = 1.0;
    void SetUp() override {
        BrowserTree::SetUp();
        app = new AppState();
        app->renderer = renderer_create_headless();
        // Room for the full MAX_GAMES, zeroed, as no library is started here that would provide
        // it.
        app->library.games = (Game*)calloc(MAX_GAMES, sizeof(Game));
        shelves_init(&app->shelves);
        snprintf(app->paths.data_dir, sizeof app->paths.data_dir, "%s", root.c_str());
        frame({});
    }
    // The parts go before the AppState that holds their pointers, and the base class comes last
    // because it owns the tree and b.
    void TearDown() override {
        browser_free(app);
        renderer_destroy(app->renderer);
        shelves_free(&app->shelves);
        free(app->library.games);
        delete app;
        BrowserTree::TearDown();
    }
    // The clock moves on by the same step that is passed as the frame's length, so timed behaviour
    // sees both agree. The wall clock stays fixed.
    void frame(InputFrame in, double step = 0.1) {
        now += step;
        update_frame(app, now, step, &in, 1700000000.0, "9:41 PM");
    }
    // One frame for each key, so a repeated key such as ]] counts as two presses.
    void pad(const char* keys) {
        for (const char* k = keys; *k; k++) {
            char one[2] = {*k, 0};
            frame(pad_input(one));
        }
    }
    void open_at(int mode, const std::string& folder) {
        // The request only borrows the folder's text, which lives until browser_open has returned.
        BrowserRequest req = {mode, nullptr, folder.c_str(), nullptr, nullptr};
        browser_open(app, &req, now);
        frame({});
    }
};

TEST_F(BrowserScreen, ConfirmOnTheEmptyHomeOpensItAndBackAtThisPCClosesIt) {
    pad("A");
    ASSERT_TRUE(app->browser.open);
    EXPECT_EQ(app->browser.list.mode, BROWSE_GAME_FOLDER);
    EXPECT_STREQ(app->browser.list.path, "");
    // The list at This PC can be empty on a system without drive letters, so the part about drives
    // is run only when there are some.
    if (app->browser.list.entry_count > 0) {  // Windows: the drives; X on one is refused
        EXPECT_EQ(app->browser.list.entries[0].entry_name[1], ':');
        pad("X");
        EXPECT_STREQ(app->home.notice_text, "Open the drive and choose the folder your games are in, not the whole drive.");
        EXPECT_EQ(app->settings.folder_count, 0);
    }
    pad("B");
    EXPECT_FALSE(app->browser.open);
}

// The 20 folders have indexes 0 to 19 and a page is 8 entries: 0, 8, 16, then 24 is held at 19.
// Going back gives 11 and 3, and then -5 is held at 0.
TEST_F(BrowserScreen, PagingHoldsAtTheEnds) {
    std::string big = root + "/Many";
    make_folder(big);
    for (int i = 0; i < 20; i++) make_folder(big + "/f" + std::to_string(100 + i));
    open_at(BROWSE_GAME_FOLDER, big);
    pad("]");
    EXPECT_EQ(app->browser.list.selected, 8);
    pad("]]");
    EXPECT_EQ(app->browser.list.selected, 19);
    pad("D");
    EXPECT_EQ(app->browser.list.selected, 19);
    pad("[");
    EXPECT_EQ(app->browser.list.selected, 11);
    pad("[");
    EXPECT_EQ(app->browser.list.selected, 3);
    pad("[");
    EXPECT_EQ(app->browser.list.selected, 0);
}

TEST_F(BrowserScreen, AddingAFolderAlreadyChosenSaysSo) {
    add_folder(&app->settings, (root + "/Games").c_str());
    open_at(BROWSE_GAME_FOLDER, root);
    // The selection starts on the first folder, the one with the accent, so one step down reaches
    // Games.
    pad("DX");  // "Games"
    EXPECT_TRUE(app->browser.open);
    EXPECT_STREQ(app->home.notice_text, "That folder is in the list already.");
    EXPECT_EQ(app->settings.folder_count, 1);
    pad("B");  // up from the folder: back at its parent
    EXPECT_TRUE(app->browser.open);
}
