// Helpers shared by the test programs: fixture paths, scratch folders, small file writers.
#pragma once

#include <string>

#include "library/game.h"

// The fixtures folder, as the program under test sees it ("Z:/..." under Wine).
std::string fixture_path(const char* relative);
// A fresh empty scratch folder for one test, forward slashes, removed by nobody (left for a look).
std::string scratch_folder(const char* name);
// Writes bytes to a file, creating its folders; false on failure.
bool write_test_file(const std::string& path, const std::string& bytes);
// The whole file as bytes, "" when it can't be read.
std::string read_test_file(const std::string& path);

// Makes at least `count` empty folders under `folder` (and the folder), a hundred to a sub-folder:
// Wine looks through a whole folder for a name in another letter case before it makes one, so
// thousands in one folder take minutes there.
bool make_many_folders(const std::string& folder, int count);

// Copies a folder tree (files and folders, no links).
bool copy_tree(const std::string& from, const std::string& to);

// Lays the fixture Steam library out under dest: dest/Steam (the Steam folder, two accounts, the
// older one a day older) and dest/SteamLibrary2, with libraryfolders.vdf naming the second
// library with doubled backslashes and a third folder that does not exist. Returns dest/Steam.
std::string lay_steam_fixture(const std::string& dest);

// A zeroed game record with its store, id and name.
Game make_game(const char* store, const char* id, const char* name);

// A registry fixture laid under HKEY_CURRENT_USER\Software\SofabayTests\<root>, where
// SOFA_REG_ROOT then points (Windows only). Keys are named as the scanners name them.
struct RegFixture {
    std::string root;
    std::string text;
    explicit RegFixture(const std::string& root_name);
    RegFixture& key(const std::string& name);  // "HKLM\\SOFTWARE\\..."
    RegFixture& str(const std::string& value, const std::string& data);
    RegFixture& expand(const std::string& value, const std::string& data);  // REG_EXPAND_SZ
    RegFixture& dword(const std::string& value, unsigned data);
    // Imports it with regedit /S (as UTF-16 with its byte-order mark, as regedit writes .reg
    // files) and sets SOFA_REG_ROOT; false when that failed or there is no registry.
    bool import();
};
