// Small game files made by the tests: the real header bytes at the real offsets and nothing
// else, so that identification sees what it would see in a real image.
#pragma once

#include <ctype.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace fixtures {

inline void put(std::string& s, size_t at, const std::string& bytes) {
    if (s.size() < at + bytes.size()) s.resize(at + bytes.size(), '\0');
    s.replace(at, bytes.size(), bytes);
}
inline void put_le32(std::string& s, size_t at, uint32_t v) {
    put(s, at, std::string{(char)(v & 255), (char)(v >> 8 & 255), (char)(v >> 16 & 255), (char)(v >> 24)});
}
inline void put_be32(std::string& s, size_t at, uint32_t v) {
    put(s, at, std::string{(char)(v >> 24), (char)(v >> 16 & 255), (char)(v >> 8 & 255), (char)(v & 255)});
}
inline std::string zeros(size_t n) { return std::string(n, '\0'); }

// A Mega Drive cartridge: "SEGA" at 256 (or at 257 when shifted).
inline std::string mega_drive(bool shifted = false) {
    std::string s = zeros(512);
    put(s, shifted ? 257 : 256, "SEGA MEGA DRIVE");
    return s;
}
inline std::string three_ds() {
    std::string s = zeros(1024);
    put(s, 256, "NCSD");
    return s;
}
// A disc header with the Wii or GameCube magic at 24 / 28 (plus `offset` for a CISO's index).
inline std::string nintendo_disc(bool wii, size_t offset = 0) {
    std::string s = zeros(offset + 1024);
    if (wii) put(s, offset + 24, "\x5D\x1C\x9E\xA3");
    else put(s, offset + 28, "\xC2\x33\x9F\x3D");
    return s;
}

// An ISO 9660 image whose system identifier is `system`, with SYSTEM.CNF holding `cnf`.
inline std::string playstation_iso(const std::string& system, const std::string& cnf) {
    std::string s = zeros(22 * 2048);
    size_t d = 16 * 2048;
    put(s, d, "\x01" "CD001\x01");
    put(s, d + 8, system + std::string(32 - system.size(), ' '));
    put_le32(s, d + 158, 20);
    size_t root = 20 * 2048;
    // "." then SYSTEM.CNF;1
    put(s, root, std::string{34});
    put(s, root + 32, std::string{1});
    size_t r = root + 34;
    std::string name = "SYSTEM.CNF;1";
    put(s, r, std::string{(char)(33 + name.size() + 1)});
    put_le32(s, r + 2, 21);
    put(s, r + 32, std::string{(char)name.size()});
    put(s, r + 33, name);
    put(s, 21 * 2048, cnf);
    return s;
}

// A raw 2352-byte-sector data track with a PlayStation volume descriptor in sector 16.
inline std::string playstation_raw_track() {
    std::string s = zeros(37656 + 2048);
    put(s, 37656, "\x01" "CD001");
    put(s, 37656 + 8, "PLAYSTATION");
    return s;
}

// An Xbox disc (XDVDFS) with its partition at `start` and the given root files; "default.xex"
// gets an executable whose title id is `title_id`.
inline std::string xbox_disc(uint32_t start, const std::vector<std::string>& names, uint32_t title_id = 0) {
    std::string s = zeros(start + 0x16000);
    put(s, start + 0x10000, "MICROSOFT*XBOX*MEDIA");
    put_le32(s, start + 0x10000 + 20, 0x24);   // root folder's sector
    put_le32(s, start + 0x10000 + 24, 2048);   // its size
    size_t at = start + 0x24 * 2048, pos = 0;
    uint32_t sector = 0x28;
    for (const std::string& n : names) {
        put_le32(s, at + pos + 4, sector);
        put(s, at + pos + 13, std::string{(char)n.size()});
        put(s, at + pos + 14, n);
        std::string lower = n;
        for (char& c : lower) c = (char)tolower((unsigned char)c);
        if (lower == "default.xex") {
            size_t xex = start + (size_t)sector * 2048;
            put(s, xex, "XEX2");
            put_be32(s, xex + 20, 1);
            put_be32(s, xex + 24, 0x00040006);
            put_be32(s, xex + 28, 0x100);
            put_be32(s, xex + 0x100 + 12, title_id);
        }
        sector += 2;
        pos += (14 + n.size() + 3) & ~(size_t)3;
    }
    return s;
}

struct ZipEntry {
    std::string name;
    uint32_t size;  // the uncompressed size the directory claims
    bool encrypted = false;
};

// A zip archive's local headers, central directory and end record (stored, no data).
inline std::string zip(const std::vector<ZipEntry>& entries) {
    std::string s, directory;
    for (const ZipEntry& e : entries) {
        std::string local = zeros(30);
        put_le32(local, 0, 0x04034B50);
        put(local, 26, std::string{(char)(e.name.size() & 255), (char)(e.name.size() >> 8)});
        uint32_t offset = (uint32_t)s.size();
        s += local + e.name;
        std::string c = zeros(46);
        put_le32(c, 0, 0x02014B50);
        if (e.encrypted) put(c, 8, "\x01");
        put_le32(c, 24, e.size);
        put(c, 28, std::string{(char)(e.name.size() & 255), (char)(e.name.size() >> 8)});
        put_le32(c, 42, offset);
        directory += c + e.name;
    }
    std::string end = zeros(22);
    put_le32(end, 0, 0x06054B50);
    put(end, 8, std::string{(char)entries.size(), 0, (char)entries.size(), 0});
    put_le32(end, 12, (uint32_t)directory.size());
    put_le32(end, 16, (uint32_t)s.size());
    return s + directory + end;
}

}  // namespace fixtures
