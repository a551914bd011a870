// Launch-options templates and file names of any shape: the line always fits and ends.
#include <stdint.h>
#include <string.h>

#include <string>

#include "emulation/launch_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string input((const char*)data + 1, size - 1);
    size_t split = input.find('\n');
    std::string templ = input.substr(0, split == std::string::npos ? input.size() : split);
    std::string file = split == std::string::npos ? "D:/x.gba" : input.substr(split + 1);
    templ = templ.c_str();  // the texts end at their first NUL, as fields do
    file = file.c_str();
    LaunchValues v = {file.c_str(), file.c_str(), "System", file.c_str(), file.c_str(), (data[0] & 1) != 0};
    char out[ARGUMENTS_WIDTH];
    size_t width = 1 + data[0] % ARGUMENTS_WIDTH;
    ExpandResult r = expand_launch_options(templ.c_str(), &v, out, width);
    if (r == EXPAND_OK && strlen(out) >= width) __builtin_trap();
    return 0;
}
