// Helpers shared by the test programs: fixture paths, scratch folders, small file writers.
#pragma once

#include <string>

// The fixtures folder, as the program under test sees it ("Z:/..." under Wine).
std::string fixture_path(const char* relative);
// A fresh empty scratch folder for one test, forward slashes, removed by nobody (left for a look).
std::string scratch_folder(const char* name);
// Writes bytes to a file, creating its folders; false on failure.
bool write_test_file(const std::string& path, const std::string& bytes);
// The whole file as bytes, "" when it can't be read.
std::string read_test_file(const std::string& path);
