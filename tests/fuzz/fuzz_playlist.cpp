// .m3u playlists as anyone might write them, read against a folder that does not exist.
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>

#include "emulation/rom_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<Playlist> p(new Playlist());
    parse_playlist((const char*)data, size, "/nonexistent/sofa-fuzz", p.get());
    if (p->count < 0 || p->count > PLAYLIST_ENTRIES_MAX) __builtin_trap();
    for (int i = 0; i < p->count; i++)
        if (strlen(p->entries[i]) >= PLAYLIST_PATH_WIDTH) __builtin_trap();
    char name[128];
    std::string file((const char*)data, size < 300 ? size : 300);
    clean_rom_name(file.c_str(), (size & 1) != 0, name);
    if (strlen(name) > 127) __builtin_trap();
    return 0;
}
