/*
 * Builds pretend installs out of scratch folders, manifest files and registry keys, runs the store
 * scanners over them and checks the Game records that come back. A scanner gets the list, the
 * number of entries already in it and its capacity, and returns the new number. Epic is found
 * through the PROGRAMDATA variable and runs on every platform; the registry-based stores are
 * tested on Windows only. There each test makes its folders, describes its keys, calls import()
 * and only then scans. The last test runs all registered scanners together and has to unregister
 * them again, because the registration outlives the test.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "library/stores.h"
#include "platform/platform.h"
#include "support/test_support.h"

// Looks only at the first count entries, because the lists are made larger than the expected
// result. Store and id must both match exactly. The pointer leads into the vector, so it is good
// only as long as the vector isn't resized.
static const Game* find_game(const std::vector<Game>& games, int count, const char* store, const char* id) {
    for (int i = 0; i < count; i++)
        if (strcmp(games[i].store, store) == 0 && strcmp(games[i].id, id) == 0) return &games[i];
    return nullptr;
}

// Keeps an environment variable for the length of a test and puts the old value back.
struct EnvScope {
    std::string name, old;
    // Tells a variable that was not set from one that was set to nothing: the first is removed
    // again at the end, the second is put back as an empty string.
    bool had;
    EnvScope(const char* n, const char* value) : name(n) {
        char buffer[600];
        had = env_get(n, buffer, sizeof buffer) >= 0;
        // Copied before env_set below replaces the value.
        if (had) old = buffer;
        env_set(n, value);
    }
    // Also runs when a failed ASSERT leaves the test early, so the changed variable doesn't leak
    // into later tests.
    ~EnvScope() { env_set(name.c_str(), had ? old.c_str() : nullptr); }
};

// ---- Epic -------------------------------------------------------------------------------------

static std::string epic_item(const char* app, const char* name, const char* extra = "") {
    // The arguments are pasted in without JSON escaping, so a caller who wants a quote in the name
    // must pass the backslash too. extra follows directly after the AppName value and therefore
    // has to begin with a comma.
    return std::string("{\r\n\t\"FormatVersion\": 0,\r\n\t\"DisplayName\": \"") + name +
           "\",\r\n\t\"InstallLocation\": \"C:\\\\Games\\\\" + app + "\",\r\n\t\"InstallSize\": 4096,\r\n" +
           "\t\"CatalogNamespace\": \"ns1\",\r\n\t\"CatalogItemId\": \"item-1\",\r\n\t\"AppName\": \"" + app +
           "\"" + extra + "\r\n}\r\n";
}

// One bad manifest must not stop the scan or cost the others their place. The id goes into a
// launch link, so an id with a space, percent sign or quote, or one of 120 letters, drops the
// game, while a display name that is too long is merely cut.
TEST(EpicScan, TakesGoodManifestsAndPassesOverBadOnes) {
    std::string data = scratch_folder("epic");
    // Has to be set before the scan, which finds the manifest folder through this variable.
    EnvScope program_data("PROGRAMDATA", data.c_str());
    std::string dir = data + "/Epic/EpicGamesLauncher/Data/Manifests/";
    std::string big = epic_item("Big", "Big");
    // Nine megabytes of trailing blanks leave the JSON itself valid, so the size of the file is
    // the reason this one is left out.
    big.append(9 * 1024 * 1024, ' ');
    std::string long_name(300, 'N');
    struct Case {
        const char* file;
        std::string text;
        const char* id;  // null: left out
    } cases[] = {
        {"A1.item", epic_item("Fir", "Fir"), "Fir"},
        {"A2.item", "\xEF\xBB\xBF" + epic_item("Bom", "With BOM"), "Bom"},
        {"A3.item", epic_item("Done", "Done", ",\r\n\t\"bIsIncompleteInstall\": false"), "Done"},
        {"A4.item", epic_item("Half", "Half", ",\r\n\t\"bIsIncompleteInstall\": true"), nullptr},
        {"A5.item", epic_item("Has Space", "Space"), nullptr},
        {"A6.item", epic_item("Per%41", "Percent"), nullptr},
        {"A7.item", epic_item("Quote\\\"", "Quote"), nullptr},
        {"A8.item", epic_item(std::string(120, 'x').c_str(), "Long id"), nullptr},
        {"A9.item", epic_item("LongName", long_name.c_str()), "LongName"},
        {"B1.item", epic_item("NoName", ""), nullptr},
        {"B2.item", "", nullptr},
        {"B3.item", epic_item("Cut", "Cut").substr(0, 60), nullptr},
        {"B4.item", big, nullptr},
        {"B5.item", std::string("\x00\xff\x13\"AppName\x01", 11), nullptr},
        {"B6.ITEM", epic_item("Upper", "Upper"), nullptr},  // the launcher writes ".item"
        {"B7.item.bak", epic_item("Bak", "Bak"), nullptr},
    };
    for (const Case& c : cases) ASSERT_TRUE(write_test_file(dir + c.file, c.text));
    // A folder whose name ends like a manifest must be passed over as well.
    make_folders((dir + "Folder.item").c_str());

    std::vector<Game> games(8);
    int n = scan_epic(games.data(), 1, 8);  // appends after what is there
    // Entry 0 counts as already taken, so the scan must leave it untouched.
    EXPECT_EQ(games[0].name[0], 0);
    int expected = 0;
    for (const Case& c : cases) {
        if (!c.id) continue;
        expected++;
        EXPECT_NE(find_game(games, n, "Epic", c.id), nullptr) << c.file;
    }
    // The loop looks only for the good ids; this count catches a bad manifest that got in. Four
    // rows have an id, so n is 5 with the entry that was there before.
    EXPECT_EQ(n - 1, expected);

    const Game* fir = find_game(games, n, "Epic", "Fir");
    ASSERT_NE(fir, nullptr);
    // Namespace, item id and app name are joined by "%3A", an escaped colon.
    EXPECT_STREQ(fir->launch_url, "com.epicgames.launcher://apps/ns1%3Aitem-1%3AFir?action=launch&silent=true");
    EXPECT_STREQ(fir->install_dir, "C:\\Games\\Fir");  // as written
    EXPECT_EQ(fir->size_bytes, 4096);
    EXPECT_EQ(fir->program_path[0], 0);
    const Game* long_one = find_game(games, n, "Epic", "LongName");
    ASSERT_NE(long_one, nullptr);
    // The 300 letters are cut to 127, and the game stays in the list.
    EXPECT_EQ(strlen(long_one->name), 127u);

    // The list's room is kept.
    EXPECT_EQ(scan_epic(games.data(), 7, 8), 8);
}

// Without a registry the scanners must still be callable and hand back the count they were given.
// On Windows the body is empty and the test passes.
TEST(RegistryStores, PosixHasNone) {
#if !defined(SOFA_WIN32)
    RegName names[4];
    uint32_t error = 0;
    EXPECT_EQ(reg_subkeys("HKLM\\SOFTWARE", names, 4, &error), 0);
    // The error tells "no registry here" from a key that just has no subkeys, since both return 0.
    EXPECT_EQ(error, (uint32_t)PLAT_NOT_SUPPORTED);
    std::vector<Game> games(4);
    EXPECT_EQ(scan_uninstall_keys(games.data(), 0, 4), 0);
    EXPECT_EQ(scan_xbox(games.data(), 0, 4), 0);
#endif
}

#if defined(SOFA_WIN32)

// ---- Xbox and the Microsoft Store -------------------------------------------------------------

static const char PACKAGES[] =
    "HKCU\\Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";

// Nine package keys lead to two games. A package counts when its folder has a game config without
// a main package dependency and a manifest with a usable application id, and when its key name can
// be split into name and publisher id.
TEST(XboxScan, GamesButNotAddOnsOrApps) {
    std::string root = scratch_folder("xbox");
    // Makes one package folder and returns its path for the registry value. An empty config or a
    // null app_id leaves out the matching file, which is how the incomplete packages below are
    // made.
    auto package = [&](const char* folder, const std::string& config, const char* app_id) {
        std::string dir = root + "/" + folder;
        make_folders(dir.c_str());
        if (!config.empty()) write_test_file(dir + "/MicrosoftGame.config", config);
        if (app_id)
            write_test_file(dir + "/AppxManifest.xml",
                            std::string("<?xml version=\"1.0\"?>\r\n<Package><Applications>\r\n<Application Id=\"") +
                                app_id + "\" Executable=\"game.exe\"/></Applications></Package>");
        return dir;
    };
    std::string game_config =
        "<?xml version=\"1.0\"?>\r\n<Game configVersion=\"1\">\r\n<Identity Name=\"Studio.Fir\" Publisher=\"CN=x\"/>\r\n"
        "<StoreId>9NFIR0000001</StoreId>\r\n<ExecutableList><Executable Name=\"fir.exe\" Id=\"Game\"/></ExecutableList>\r\n"
        "<ShellVisuals DefaultDisplayName=\"Fir &amp; Spruce\"/>\r\n</Game>";
    // No StoreId and a display name that is only a resource reference, so both the id and the name
    // have to come from elsewhere.
    std::string resource_config =
        "<Game><Identity Name=\"Studio.Oak\"/><Executable Name=\"oak.exe\"/>"
        "<ShellVisuals DefaultDisplayName=\"ms-resource:Title\"/></Game>";
    // It has an identity and an executable just as a game does; the MainPackageDependency is what
    // marks it as an add-on.
    std::string addon_config =
        "<Game><Identity Name=\"Studio.Fir.Pack\"/><MainPackageDependency Name=\"Studio.Fir\"/>"
        "<Executable Name=\"x.exe\"/></Game>";
    std::string fir = package("Fir", game_config, "Game");
    std::string oak = package("Oak", resource_config, "App");
    std::string pack = package("FirPack", addon_config, "Pack");
    // A manifest but no game config: an ordinary app.
    std::string calc = package("Calc", "", "App");
    std::string noapp = package("NoApp", game_config, nullptr);
    // The blank in the application id can't go into the launch link.
    std::string badid = package("BadId", resource_config, "App Id");

    // The keys are described one after another, and import() must follow the last of them and come
    // before the scan.
    RegFixture reg("xbox");
    reg.key(std::string(PACKAGES) + "\\Studio.Fir_1.0.0.0_x64__8wekyb3d8bbwe").str("PackageRootFolder", fir)
        .str("DisplayName", "@{Studio.Fir_1.0.0.0_x64__8wekyb3d8bbwe?ms-resource://Studio.Fir/Resources/Title}");
    // The trailing backslash must not show up in install_dir, which is compared with the plain
    // folder path below.
    reg.key(std::string(PACKAGES) + "\\Studio.Oak_2.1.0.0_x64__abc").str("PackageRootFolder", oak + "\\");
    reg.key(std::string(PACKAGES) + "\\Studio.Fir.Pack_1.0.0.0_x64__8wekyb3d8bbwe").str("PackageRootFolder", pack);
    reg.key(std::string(PACKAGES) + "\\Microsoft.Calc_1.0.0.0_x64__8wekyb3d8bbwe").str("PackageRootFolder", calc);
    reg.key(std::string(PACKAGES) + "\\Studio.NoApp_1.0.0.0_x64__q").str("PackageRootFolder", noapp);
    reg.key(std::string(PACKAGES) + "\\Studio.BadId_1.0.0.0_x64__q").str("PackageRootFolder", badid);
    // The folder is good, but without underscores the key name gives no family name.
    reg.key(std::string(PACKAGES) + "\\NoUnderscores").str("PackageRootFolder", fir);
    reg.key(std::string(PACKAGES) + "\\Studio.Gone_1_x64__q").str("PackageRootFolder", root + "/Gone");
    // A number where text is expected is treated as having no folder.
    reg.key(std::string(PACKAGES) + "\\Studio.NoRoot_1_x64__q").dword("PackageRootFolder", 7);
    ASSERT_TRUE(reg.import());

    std::vector<Game> games(16);
    int n = scan_xbox(games.data(), 0, 16);
    ASSERT_EQ(n, 2);
    const Game* f = find_game(games, n, "Xbox", "9NFIR0000001");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "Fir & Spruce");
    EXPECT_STREQ(f->launch_url, "shell:AppsFolder\\Studio.Fir_8wekyb3d8bbwe!Game");
    const Game* o = find_game(games, n, "Xbox", "Studio.Oak_abc");  // no StoreId: the family name
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->name, "Studio.Oak");  // both display names are resource references
    EXPECT_STREQ(o->install_dir, oak.c_str());
    EXPECT_NE(o->added, 0);
}

// ---- Ubisoft Connect --------------------------------------------------------------------------

TEST(UbisoftScan, NamesFromUninstallKeysElseTheFolder) {
    // Five install keys lead to two games: one folder is missing, one id is malformed and one
    // install is listed twice.
    std::string root = scratch_folder("ubisoft");
    for (const char* d : {"Far_Cry_6", "Anno", "Other"}) make_folders((root + "/" + d).c_str());
    RegFixture reg("ubisoft");
    const std::string ubi = "HKLM\\SOFTWARE\\WOW6432Node\\Ubisoft\\Launcher\\Installs\\";
    const std::string ubi64 = "HKLM\\SOFTWARE\\Ubisoft\\Launcher\\Installs\\";
    reg.key(ubi + "5266").str("InstallDir", root + "/Far_Cry_6/");
    reg.key(ubi + "4553").str("InstallDir", root + "/Anno");
    reg.key(ubi + "1111").str("InstallDir", root + "/Missing");
    // The folder exists, so it is the blank in the id that rules this key out.
    reg.key(ubi + "12 34").str("InstallDir", root + "/Other");
    reg.key(ubi64 + "4553").str("InstallDir", root + "/Anno");  // the same install in the other view
    // The id at the end of the key name ties this display name to install 4553. Install 5266 has
    // no such key and falls back to its folder name.
    reg.key("HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Uplay Install 4553")
        .str("DisplayName", "Anno 1800");
    ASSERT_TRUE(reg.import());

    std::vector<Game> games(8);
    int n = scan_ubisoft(games.data(), 0, 8);
    ASSERT_EQ(n, 2);
    const Game* far = find_game(games, n, "Ubisoft", "5266");
    ASSERT_NE(far, nullptr);
    // Taken from the folder Far_Cry_6, with underscores turned into blanks.
    EXPECT_STREQ(far->name, "Far Cry 6");
    EXPECT_STREQ(far->launch_url, "uplay://launch/5266/0");
    // The registry value ends in a slash; the stored folder does not.
    EXPECT_STREQ(far->install_dir, (root + "/Far_Cry_6").c_str());
    const Game* anno = find_game(games, n, "Ubisoft", "4553");
    ASSERT_NE(anno, nullptr);
    EXPECT_STREQ(anno->name, "Anno 1800");
}

// ---- the Uninstall keys -----------------------------------------------------------------------

static const char UNINSTALL[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// Where 64-bit Windows keeps the entries of 32-bit programs. All three prefixes end in a
// backslash, so a key name can be added directly.
static const char UNINSTALL32[] = "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
static const char UNINSTALL_USER[] = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Gives registry values the backslashes that Windows installers write. Program paths are expected
// back with forward slashes, so the tests also cover that conversion.
static std::string win(const std::string& path) {
    std::string s = path;
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// Nineteen keys from three registry roots lead to eight games. For most stores the uninstall
// command names both the store and the product; EA games are recognised by the installer data file
// in their folder. The client programs have entries too: they are not games, but the scan needs
// their folders to start the games.
TEST(UninstallScan, EveryStoreOfTheUninstallKeys) {
    std::string r = scratch_folder("uninstall");
    const char* folders[] = {"Battle.net", "WoW Classic", "Odd", "Amazon/Fir", "Riot Client", "Riot Games/VALORANT",
                             "Rockstar/Launcher", "Rockstar/GTAV", "Rockstar/RDR2", "EA/Sims", "EA/Oldie",
                             "EA/NoFile", "Dup"};
    // Only folders are made here. Battle.net.exe, Odd.exe and RiotClientServices.exe never exist,
    // yet their paths are expected below, so for these the scan goes by the registry alone.
    for (const char* f : folders) make_folders((r + "/" + f).c_str());
    // The file has to exist for games to start through the launcher; the Rockstar test further
    // down shows what happens without it.
    write_test_file(r + "/Rockstar/Launcher/Launcher.exe", "MZ");
    write_test_file(r + "/EA/Oldie/bin/Oldie.exe", "MZ");
    // Of the three ids, the one that decodes to "SIMS&X" is dropped. "&#8482;" is the trade mark
    // sign, three bytes in UTF-8.
    std::string ea_ids =
        "<DiPManifest><contentIDs><contentID>Origin.OFR.50.0002694</contentID><contentID>SIMS&amp;X</contentID>"
        "<contentID>1234</contentID></contentIDs><gameTitles><gameTitle locale=\"en_US\">The Sims&#8482; 4</gameTitle>"
        "</gameTitles></DiPManifest>";
    std::string utf16("\xFF\xFE", 2);
    // The zero byte is added as a string of length one, because appending the literal "\0" would
    // add nothing.
    for (char c : ea_ids) utf16 += std::string(1, c) + std::string(1, '\0');
    write_test_file(r + "/EA/Sims/__Installer/installerdata.xml", utf16);
    // There are no content ids, so no link can be built. The part after the bracketed registry
    // reference, joined to the install folder, gives the program, and the key name serves as the
    // id.
    write_test_file(r + "/EA/Oldie/__Installer/installerdata.xml",
                    "<DiPManifest><runtime><launcher><filePath>[HKEY_LOCAL_MACHINE\\SOFTWARE\\Oldie\\Install Dir]"
                    "bin\\Oldie.exe</filePath></launcher></runtime></DiPManifest>");

    RegFixture reg("uninstall");
    // The client itself. Its folder gives the program that starts World of Warcraft Classic below.
    reg.key(std::string(UNINSTALL) + "Battle.net").str("DisplayName", "Battle.net")
        .str("InstallLocation", win(r + "/Battle.net"))
        .str("UninstallString", "\"C:\\ProgramData\\Battle.net\\Agent\\Blizzard Uninstaller.exe\" --lang=enUS --uid=battle.net");
    reg.key(std::string(UNINSTALL) + "World of Warcraft Classic").str("DisplayName", "World of Warcraft Classic")
        .str("InstallLocation", win(r + "/WoW Classic"))
        .str("UninstallString", "\"C:\\ProgramData\\Battle.net\\Agent\\Blizzard Uninstaller.exe\" --lang=enUS --uid=wow_classic");
    // The quotes around the uid must be removed. This uid has no launch code, so the program comes
    // from the display icon and gets no arguments.
    reg.key(std::string(UNINSTALL) + "Odd").str("DisplayName", "Odd Game").str("InstallLocation", win(r + "/Odd"))
        .str("DisplayIcon", "\"" + win(r + "/Odd/Odd.exe") + "\",0")
        .str("UninstallString", "\"C:\\x\\Blizzard Uninstaller.exe\" --uid=\"odd_new\"");
    reg.key(std::string(UNINSTALL) + "AmazonFir").str("DisplayName", "Fir").str("InstallLocation", win(r + "/Amazon/Fir"))
        .str("UninstallString", "\"C:\\Amazon Games\\App\\Amazon Game Remover.exe\" -m Game -p amzn1.adg.product.1234-ab");
    reg.key(std::string(UNINSTALL) + "Riot Game valorant.live").str("DisplayName", "VALORANT")
        .str("InstallLocation", win(r + "/Riot Games/VALORANT"))
        .str("UninstallString", "\"" + win(r + "/Riot Client/RiotClientServices.exe") +
                                    "\" --uninstall-product=valorant --uninstall-patchline=live");
    // No patchline and no install folder: "live" is filled in and the entry still counts.
    reg.key(std::string(UNINSTALL) + "Riot Game bacon").str("DisplayName", "Legends of Runeterra")
        .str("UninstallString", "\"" + win(r + "/Riot Client/RiotClientServices.exe") + "\" --uninstall-product=bacon");
    // Yields the launcher's folder and no game. The trailing backslash must not end up doubled in
    // the program path.
    reg.key(std::string(UNINSTALL) + "Rockstar Games Launcher").str("DisplayName", "Rockstar Games Launcher")
        .str("InstallLocation", win(r + "/Rockstar/Launcher") + "\\")
        .str("UninstallString", "\"C:\\Program Files\\Rockstar Games\\Launcher\\uninstall.exe\" -uninstall=launcher");
    reg.key(std::string(UNINSTALL) + "Rockstar Games Social Club").str("DisplayName", "Social Club")
        .str("InstallLocation", win(r + "/Rockstar/Launcher"))
        .str("UninstallString", "\"C:\\Program Files\\Rockstar Games\\Launcher\\uninstall.exe\" -uninstall=socialclub");
    // The key name is a bare GUID, so the id has to come from the uninstall command. The
    // launcher's own entry is in the other registry view, so its folder must be known across
    // views.
    reg.key(std::string(UNINSTALL32) + "{5EFC6C07-6B87-43FC-9524-F9E967241741}").str("DisplayName", "Grand Theft Auto V")
        .str("InstallLocation", win(r + "/Rockstar/GTAV"))
        .str("UninstallString", "\"C:\\Program Files\\Rockstar Games\\Launcher\\uninstall.exe\" -uninstall=gta5");
    // The title inside the installer data wins over this display name.
    reg.key(std::string(UNINSTALL32) + "Sims4").str("DisplayName", "The Sims 4 (EA)").str("InstallLocation", win(r + "/EA/Sims"))
        .str("UninstallString", "\"C:\\Program Files\\Common Files\\EAInstaller\\Sims\\Cleanup.exe\" uninstall_game");
    reg.key(std::string(UNINSTALL32) + "Oldie").str("DisplayName", "Oldie").str("InstallLocation", win(r + "/EA/Oldie"));
    // The folder has no installer data, so nothing ties this entry to a store.
    reg.key(std::string(UNINSTALL32) + "NoFile").str("DisplayName", "Some Tool").str("InstallLocation", win(r + "/EA/NoFile"));
    // The same Amazon game in the user's root, and another entry for the WoW Classic folder.
    reg.key(std::string(UNINSTALL_USER) + "AmazonAgain").str("DisplayName", "Fir again")
        .str("UninstallString", "\"C:\\Amazon Games\\App\\Amazon Game Remover.exe\" -p amzn1.adg.product.1234-ab");
    reg.key(std::string(UNINSTALL_USER) + "SameFolder").str("DisplayName", "Same folder").str("InstallLocation", win(r + "/WoW Classic"))
        .str("UninstallString", "\"C:\\x\\Blizzard Uninstaller.exe\" --uid=wow");
    // Bad input: wrong types, paths that must not be used, ids that can't go into a link.
    reg.key(std::string(UNINSTALL_USER) + "Typed").dword("DisplayName", 5).str("InstallLocation", win(r + "/Dup"));
    reg.key(std::string(UNINSTALL_USER) + "Unc").str("DisplayName", "Unc").str("InstallLocation", "\\\\nas\\games\\Unc")
        .str("UninstallString", "\"C:\\Amazon Games\\App\\Amazon Game Remover.exe\" -p amzn1.unc");
    // It would resolve to the Sims folder, but a path with ".." in it is refused before that
    // matters.
    reg.key(std::string(UNINSTALL_USER) + "Dots").str("DisplayName", "Dots").str("InstallLocation", win(r + "/EA/../EA/Sims"));
    // A percent sign would read as an escape inside the link.
    reg.key(std::string(UNINSTALL_USER) + "Pct").str("DisplayName", "Pct")
        .str("UninstallString", "\"C:\\Amazon Games\\App\\Amazon Game Remover.exe\" -p amzn1%20x");
    // 453 characters: a path this long must neither overflow a field nor enter the list in
    // shortened form.
    reg.key(std::string(UNINSTALL_USER) + "LongPath").str("DisplayName", "Long").str("InstallLocation", "C:\\" + std::string(450, 'x'));
    ASSERT_TRUE(reg.import());

    std::vector<Game> games(32);
    int n = scan_uninstall_keys(games.data(), 0, 32);
    // Prints what was found, so a failing check below can be compared with the whole list.
    for (int i = 0; i < n; i++) printf("  %s | %s | %s\n", games[i].store, games[i].id, games[i].name);

    const Game* wow = find_game(games, n, "Battle.net", "wow_classic");
    ASSERT_NE(wow, nullptr);
    EXPECT_STREQ(wow->program_path, (r + "/Battle.net/Battle.net.exe").c_str());
    // The uid wow_classic is translated to the code WoWC; the uid itself is not what the client is
    // given.
    EXPECT_STREQ(wow->arguments, "--exec=\"launch WoWC\"");
    // Set for games started by running a program on the store's terms, even for Odd, whose own exe
    // is run. The EA game started by a link has 0.
    EXPECT_EQ(wow->via_store_program, 1);
    EXPECT_EQ(find_game(games, n, "Battle.net", "battle.net"), nullptr);
    EXPECT_EQ(find_game(games, n, "Battle.net", "wow"), nullptr);  // its folder is WoW Classic's

    const Game* odd = find_game(games, n, "Battle.net", "odd_new");
    ASSERT_NE(odd, nullptr);
    EXPECT_STREQ(odd->program_path, (r + "/Odd/Odd.exe").c_str());
    EXPECT_EQ(odd->arguments[0], 0);
    EXPECT_EQ(odd->via_store_program, 1);

    const Game* fir = find_game(games, n, "Amazon", "amzn1.adg.product.1234-ab");
    ASSERT_NE(fir, nullptr);
    EXPECT_STREQ(fir->name, "Fir");  // the first root wins
    EXPECT_STREQ(fir->launch_url, "amazon-games://play/amzn1.adg.product.1234-ab");

    const Game* val = find_game(games, n, "Riot", "valorant");
    ASSERT_NE(val, nullptr);
    EXPECT_STREQ(val->program_path, (r + "/Riot Client/RiotClientServices.exe").c_str());
    // The uninstall options are turned into launch options with the same product and patchline.
    EXPECT_STREQ(val->arguments, "--launch-product=valorant --launch-patchline=live");
    const Game* bacon = find_game(games, n, "Riot", "bacon");
    ASSERT_NE(bacon, nullptr);
    EXPECT_STREQ(bacon->arguments, "--launch-product=bacon --launch-patchline=live");

    const Game* gta = find_game(games, n, "Rockstar", "gta5");
    ASSERT_NE(gta, nullptr);
    EXPECT_STREQ(gta->program_path, (r + "/Rockstar/Launcher/Launcher.exe").c_str());
    // The folder keeps its backslashes and is quoted, while program_path uses forward slashes.
    EXPECT_STREQ(gta->arguments, ("-launchTitleInFolder \"" + win(r + "/Rockstar/GTAV") + "\"").c_str());
    EXPECT_EQ(find_game(games, n, "Rockstar", "launcher"), nullptr);
    EXPECT_EQ(find_game(games, n, "Rockstar", "socialclub"), nullptr);

    // The first usable content id becomes the game's id; the link carries all the usable ones.
    const Game* sims = find_game(games, n, "EA", "Origin.OFR.50.0002694");
    ASSERT_NE(sims, nullptr);
    EXPECT_STREQ(sims->name, "The Sims\xE2\x84\xA2 4");
    EXPECT_STREQ(sims->launch_url, "origin2://game/launch?offerIds=Origin.OFR.50.0002694,1234");
    EXPECT_EQ(sims->program_path[0], 0);
    EXPECT_EQ(sims->via_store_program, 0);
    const Game* oldie = find_game(games, n, "EA", "Oldie");
    ASSERT_NE(oldie, nullptr);
    EXPECT_STREQ(oldie->program_path, (r + "/EA/Oldie/bin/Oldie.exe").c_str());
    EXPECT_EQ(oldie->via_store_program, 1);

    // Each rejected entry is looked for under its key name or its product id, and under several
    // stores, so one filed in the wrong place is noticed too.
    for (const char* store : {"EA", "Amazon", "Battle.net"})
        for (const char* id : {"NoFile", "amzn1.unc", "Dots", "amzn1%20x", "Typed", "LongPath", "wow"})
            EXPECT_EQ(find_game(games, n, store, id), nullptr) << store << " " << id;
    // Two Battle.net, one Amazon, two Riot, one Rockstar and two EA games. The total catches extra
    // entries that no check above asks for.
    EXPECT_EQ(n, 8);
}

// With no launcher entry in the registry, the game folder itself is searched. Of the two programs
// there, the one starting with "Play" is taken, and its extension may be in capitals.
TEST(UninstallScan, RockstarWithoutItsLauncherTakesThePlayProgram) {
    std::string r = scratch_folder("rockstar");
    make_folders((r + "/RDR2").c_str());
    write_test_file(r + "/RDR2/RDR2.exe", "MZ");
    write_test_file(r + "/RDR2/PlayRDR2.EXE", "MZ");
    RegFixture reg("rockstar");
    reg.key(std::string(UNINSTALL) + "RDR2").str("DisplayName", "Red Dead Redemption 2").str("InstallLocation", win(r + "/RDR2"))
        .str("UninstallString", "\"C:\\Program Files\\Rockstar Games\\Launcher\\uninstall.exe\" -uninstall=rdr2");
    ASSERT_TRUE(reg.import());
    std::vector<Game> games(4);
    int n = scan_uninstall_keys(games.data(), 0, 4);
    const Game* rdr = find_game(games, n, "Rockstar", "rdr2");
    ASSERT_NE(rdr, nullptr);
    EXPECT_STREQ(rdr->program_path, (r + "/RDR2/PlayRDR2.EXE").c_str());
    EXPECT_EQ(rdr->via_store_program, 1);
}

// Checks the registry helpers directly and then the scan on top of them, with names outside ASCII,
// values holding environment variables and more keys than most machines have.
TEST(RegistryStores, ThousandsOfKeysNonAsciiNamesAndExpandedValues) {
    std::string r = scratch_folder("many");
    make_folders((r + "/Spi\xC3\xA9l").c_str());
    RegFixture reg("many");
    reg.key(std::string(UNINSTALL) + "Caf\xC3\xA9 \xE2\x84\xA2").str("DisplayName", "Caf\xC3\xA9 Spi\xC3\xA9l")
        .str("InstallLocation", win(r + "/Spi\xC3\xA9l"))
        .str("UninstallString", "\"C:\\Amazon Games\\App\\Amazon Game Remover.exe\" -p amzn1.cafe");
    // Stored with %SystemRoot% unexpanded; reading it has to put the real folder in.
    reg.key(std::string(UNINSTALL) + "Expanded").str("DisplayName", "Expanded")
        .expand("UninstallString", "\"%SystemRoot%\\Amazon Game Remover.exe\" -p amzn1.expanded");
    // Enough keys to fill the name list up to UNINSTALL_MAX_KEYS. They belong to no store, so they
    // must not use up the scan's eight places below.
    for (int i = 0; i < 3100; i++) reg.key(std::string(UNINSTALL32) + "Tool" + std::to_string(i)).str("DisplayName", "Tool");
    reg.key(std::string(UNINSTALL32) + std::string(170, 'k')).str("DisplayName", "Long key");
    ASSERT_TRUE(reg.import());

    // The checks up to delete[] are EXPECTs, which don't leave the test on failure, so the array
    // is freed either way.
    RegName* names = new RegName[UNINSTALL_MAX_KEYS];
    uint32_t error = 0;
    EXPECT_EQ(reg_subkeys("HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall", names,
                          UNINSTALL_MAX_KEYS, &error),
              UNINSTALL_MAX_KEYS);
    // Exactly the two keys made above, so the machine's own uninstall entries don't mix in.
    EXPECT_EQ(reg_subkeys("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", names, 4, &error), 2);
    bool cafe = false;
    // Both names are compared, so the test doesn't depend on the order in which keys are listed.
    for (int i = 0; i < 2; i++) cafe |= strcmp(names[i].text, "Caf\xC3\xA9 \xE2\x84\xA2") == 0;
    EXPECT_TRUE(cafe);
    delete[] names;

    char value[64];
    EXPECT_TRUE(reg_string("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Expanded", "UninstallString",
                           value, sizeof value, nullptr));
    EXPECT_EQ(strstr(value, "%SystemRoot%"), nullptr) << value;
    // "Expanded" needs nine bytes with its terminator, one more than there is.
    char tiny[8];
    EXPECT_FALSE(reg_string("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Expanded", "DisplayName",
                            tiny, sizeof tiny, nullptr));  // longer than the buffer: not cut
    // An unknown root name fails like a missing value.
    EXPECT_FALSE(reg_string("HKXX\\SOFTWARE", "x", value, sizeof value, &error));

    std::vector<Game> games(8);
    int n = scan_uninstall_keys(games.data(), 0, 8);
    const Game* g = find_game(games, n, "Amazon", "amzn1.cafe");
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "Caf\xC3\xA9 Spi\xC3\xA9l");
    EXPECT_NE(find_game(games, n, "Amazon", "amzn1.expanded"), nullptr);
}

#endif

#include "library/scan.h"

// Goes the whole way from registration through scan_stores to the summary text, with one Epic game
// as the only thing to find.
TEST(StoreScanners, TakeTheirPlaceInTheScanAndItsSummary) {
    std::string data = scratch_folder("summary");
    EnvScope program_data("PROGRAMDATA", data.c_str());
    // Points Steam at a folder that doesn't exist, and the next line does the same for the
    // registry, so games installed on the machine running the test can't change the count.
    EnvScope steam("SOFA_STEAM", (data + "/NoSteam").c_str());
    EnvScope reg_root("SOFA_REG_ROOT", "Software\\SofabayTests\\nothing-here");
    write_test_file(data + "/Epic/EpicGamesLauncher/Data/Manifests/A.item", epic_item("Fir", "Fir"));
    // Must come before scan_stores, which otherwise has no store scanners to call.
    register_store_scanners();
    std::vector<Game> games(MAX_GAMES);
    char summary[300];
    int n = scan_stores(games.data(), MAX_GAMES, summary, sizeof summary);
    // Unregistered before the checks, so later tests start without these scanners whatever the
    // outcome here.
    set_epic_scanner(nullptr);
    set_store_scanners(nullptr, 0);
    EXPECT_EQ(n, 1);
    // Epic is named even when it finds none; the others only when they add games.
    EXPECT_NE(strstr(summary, "; Epic: 1 game(s)"), nullptr) << summary;
    EXPECT_EQ(strstr(summary, "Xbox"), nullptr) << summary;
}
