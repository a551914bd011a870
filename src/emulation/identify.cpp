// Identification of game files by extension, header bytes, disc descriptors, cue sheets, zip
// directories and, last, the folders that hold them. Every read is bounded and checked; a file
// that can't be read is simply not identified.
#include "emulation/identify.h"

#include <string.h>

#include <new>

#include "emulation/systems.h"
#include "platform/platform.h"
#include "platform/text.h"

// Limits on what is read or walked, so that odd numbers in a damaged file can't cause huge reads
// or allocations.
enum {
    // A zip's end record takes 22 bytes and its comment at most 65535, so the last 65557 bytes
    // hold the record wherever it starts.
    ZIP_TAIL_BYTES = 65557,
    ZIP_DIRECTORY_MAX = 4096,
    ZIP_ENTRIES_MAX = 6,
    CUE_READ_BYTES = 64 * 1024,
    CUE_LINE_MAX = 400,
    ISO_ROOT_BYTES = 8192,
    XISO_ROOT_MAX = 262144,
    XEX_HEADERS_MAX = 1000,
    XEX_HEADER_BYTES_MAX = 8192,
    RESOLVE_PARTS_MAX = 64,
};

// The space before the first and after the last word is needed, because list_holds matches a word
// only between two spaces.
const char* const DISC_IMAGE_EXTENSIONS = " iso ciso gcz rvz wia chd cso wad cue ";
static const char XBOX_MEDIA[] = "MICROSOFT*XBOX*MEDIA";
// Byte offsets where an Xbox volume may start, tried in this order by xiso_find; 0 is the image
// that begins with the volume itself.
static const int64_t XBOX_PARTITIONS[] = {0x2080000, 0xFD90000, 0x18300000, 0};

// ---- byte sources ---------------------------------------------------------------------------

ByteSource file_source(const char* path) { return ByteSource{path, nullptr, -1}; }

// The bytes are borrowed, not copied, so they must outlive the source.
ByteSource memory_source(const void* data, size_t size) {
    return ByteSource{nullptr, (const uint8_t*)data, (int64_t)size};
}

// Reading less than asked is no error here: the count says how much arrived, and memory gives 0 at
// or past its end. Callers that need all the bytes use read_exact.
int64_t source_read(const ByteSource* source, int64_t offset, void* out, size_t size) {
    if (offset < 0) return -1;
    if (!source->data) return read_file_at(source->path, offset, out, size);
    if (offset >= source->size) return 0;
    int64_t n = source->size - offset;
    if ((int64_t)size < n) n = (int64_t)size;
    memcpy(out, source->data + offset, (size_t)n);
    return n;
}

// The size is looked up on the first call and kept in the source, which is why the source isn't
// const. A missing file or a folder counts as 0 bytes.
int64_t source_size(ByteSource* source) {
    if (source->size < 0 && !source->data) {
        FileInfo info = file_info(source->path);
        source->size = info.exists && !info.is_folder ? info.size : 0;
    }
    return source->size;
}

static bool read_exact(const ByteSource* source, int64_t offset, void* out, size_t size) {
    return source_read(source, offset, out, size) == (int64_t)size;
}

// The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24 doesn't
// fit a signed int.
static uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
static uint32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
static uint32_t be32(const uint8_t* p) { return ((uint32_t)p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Whether a list like " gba agb " holds the word.
static bool list_holds(const char* list, const char* word, size_t length) {
    // Each space is tried as the start of a word and the character after the match must be a space
    // too, so "gb" isn't found in " gba agb ".
    for (const char* p = list; (p = strchr(p, ' ')) != nullptr; p++) {
        if (strncmp(p + 1, word, length) == 0 && p[1 + length] == ' ') return true;
    }
    return false;
}

static bool list_holds(const char* list, const char* word) { return list_holds(list, word, strlen(word)); }

static bool is_power_of_two_between(int64_t n, int64_t low, int64_t high) {
    // A power of two has one bit set, so n & (n - 1) clears it: 65536 & 65535 is 0. Zero would
    // pass that test as well, so low must be above 0.
    return n >= low && n <= high && (n & (n - 1)) == 0;
}

// ---- paths named by files -------------------------------------------------------------------

static bool starts_with_folder(const char* path, const char* folder) {
    size_t n = strlen(folder);
    while (n > 0 && folder[n - 1] == '/') n--;
    for (size_t i = 0; i < n; i++)
        if (ascii_lower(path[i]) != ascii_lower(folder[i])) return false;
    // The next character must be a slash, or "/games2/a" would count as inside "/games". The
    // folder itself is not inside itself.
    return path[n] == '/';
}

// Works on the text alone: drops "." and doubled slashes and lets ".." remove the part before it,
// so "/a/./b/../c" becomes "/a/c". The parts point into path until they are copied, so out must
// not overlap it.
static bool normalise(const char* path, char* out, size_t width) {
    const char* parts[RESOLVE_PARTS_MAX];
    size_t lengths[RESOLVE_PARTS_MAX];
    int count = 0;
    size_t prefix = 0;  // "/" or "X:" kept in front and never climbed over
    if (path[0] == '/') prefix = 1;
    else if (((path[0] | 32) >= 'a' && (path[0] | 32) <= 'z') && path[1] == ':') prefix = 2;
    const char* p = path + prefix;
    while (*p) {
        while (*p == '/') p++;
        if (!*p) break;
        const char* end = strchr(p, '/');
        size_t n = end ? (size_t)(end - p) : strlen(p);
        if (n == 1 && p[0] == '.') {
        } else if (n == 2 && p[0] == '.' && p[1] == '.') {
            // Climbing above the start fails instead of being ignored, so the caller never gets a
            // path other than the one named.
            if (count == 0) return false;
            count--;
        } else {
            if (count == RESOLVE_PARTS_MAX) return false;
            parts[count] = p;
            lengths[count++] = n;
        }
        p += n;
    }
    size_t at = 0;
    if (prefix + 1 > width) return false;
    memcpy(out, path, prefix);
    at = prefix;
    for (int i = 0; i < count; i++) {
        // The prefix "/" already ends in a slash, but after "X:" one has to be put back, because
        // the loop above skipped it.
        bool slash = at > 0 && out[at - 1] != '/';
        // The extra 1 keeps room for the closing zero.
        if (at + slash + lengths[i] + 1 > width) return false;
        if (slash) out[at++] = '/';
        memcpy(out + at, parts[i], lengths[i]);
        at += lengths[i];
    }
    out[at] = 0;
    return true;
}

// Turns a name found inside a file into a full path and accepts it only below folder. With
// "/games/a", the name "sub\..\x.bin" gives "/games/a/x.bin", while "..\b.bin" gives
// "/games/b.bin" and is refused.
bool resolve_inside(const char* folder, const char* name, char* out, size_t width) {
    char joined[1024];
    size_t n = strlen(name);
    if (n == 0 || n >= 600) return false;
    char fixed[600];
    for (size_t i = 0; i <= n; i++) fixed[i] = name[i] == '\\' ? '/' : name[i];
    // Two leading slashes name a network share on Windows; normalise would fold them into one and
    // make a different path of it.
    if (fixed[0] == '/' && fixed[1] == '/') return false;
    // An absolute name is taken as it stands, not joined to the folder, but it still has to pass
    // the same test at the end.
    bool absolute = fixed[0] == '/' || (((fixed[0] | 32) >= 'a' && (fixed[0] | 32) <= 'z') && fixed[1] == ':');
    int w = absolute ? snprintf(joined, sizeof joined, "%s", fixed) : snprintf(joined, sizeof joined, "%s/%s", folder, fixed);
    if (w < 0 || (size_t)w >= sizeof joined) return false;
    char base[1024];
    // The folder is normalised as well, since a "." or ".." left in it would make the comparison
    // fail for files that do lie inside.
    if (!normalise(folder, base, sizeof base)) return false;
    if (!normalise(joined, out, width)) return false;
    return starts_with_folder(out, base);
}

// ---- cartridges -----------------------------------------------------------------------------

bool cartridge_looks_right(ByteSource* source, const char* extension) {
    if (strcmp(extension, "md") == 0 || strcmp(extension, "gen") == 0 || strcmp(extension, "smd") == 0) {
        uint8_t b[8] = {};
        // A short read is allowed here, so got must be checked before each comparison: 4 bytes for
        // the text at 256, 5 for the text at 257.
        int64_t got = source_read(source, 256, b, sizeof b);
        if (got >= 4 && memcmp(b, "SEGA", 4) == 0) return true;
        if (got >= 5 && memcmp(b + 1, "SEGA", 4) == 0) return true;
        // An .smd dump may start with a copier header, marked by AA BB at bytes 8 and 9, and its
        // interleaved data needn't show "SEGA" at 256.
        if (strcmp(extension, "smd") == 0) {
            uint8_t h[2];
            if (read_exact(source, 8, h, 2) && h[0] == 0xAA && h[1] == 0xBB) return true;
        }
        return false;
    }
    if (strcmp(extension, "3ds") == 0) {
        uint8_t b[4];
        return read_exact(source, 256, b, 4) && memcmp(b, "NCSD", 4) == 0;
    }
    // These are judged by size alone: a power of two from 64 KiB to 16 MiB.
    if (list_holds(" vb vboy ws wsc ", extension))
        return is_power_of_two_between(source_size(source), 65536, 16777216);
    // Any other extension is accepted without opening the file.
    return true;
}

// ---- cue sheets -----------------------------------------------------------------------------

bool cue_data_file(const char* text, size_t size, char* out, size_t width) {
    // Finds the name after the first usable FILE keyword; FILE "Game (Track 1).bin" BINARY gives
    // Game (Track 1).bin. The text needn't end in a zero, so every step is held within size.
    size_t at = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && text[end] != '\n') end++;
        size_t length = end - at;
        // Only the first 399 characters of a line are searched; the step to the next line still
        // uses the true end.
        if (length > CUE_LINE_MAX - 1) length = CUE_LINE_MAX - 1;
        const char* line = text + at;
        for (size_t i = 0; i + 5 < length; i++) {
            // Sheets are written in any letter case; the keyword must stand as a word.
            if (ascii_lower(line[i]) != 'f' || ascii_lower(line[i + 1]) != 'i' || ascii_lower(line[i + 2]) != 'l' ||
                ascii_lower(line[i + 3]) != 'e' || line[i + 4] != ' ')
                continue;
            // A byte of 0x80 or more may stand before the keyword, which lets through a UTF-8 byte
            // order mark at the start of the sheet. "MYFILE " is not taken.
            if (i > 0 && line[i - 1] != ' ' && line[i - 1] != '\t' && (unsigned char)line[i - 1] < 0x80) continue;
            size_t s = i + 5;
            while (s < length && line[s] == ' ') s++;
            size_t e;
            if (s < length && line[s] == '"') {
                s++;
                e = s;
                while (e < length && line[e] != '"') e++;
                // Without a closing quote on the line this is no name, and the search goes on.
                if (e >= length) continue;
            } else {
                // Unquoted names (legal in sheets without spaces in the name) run to a space.
                e = s;
                while (e < length && line[e] != ' ' && line[e] != '\t' && line[e] != '\r') e++;
            }
            // An empty name, or one too long for out, ends the whole search; later FILE lines are
            // not tried instead.
            if (e == s || e - s >= width) return false;
            memcpy(out, line + s, e - s);
            out[e - s] = 0;
            // A zero byte inside the name would make it end early for everything that reads it as
            // a string.
            for (size_t k = 0; k < e - s; k++)
                if (out[k] == 0) return false;
            return true;
        }
        at = end + 1;
    }
    return false;
}

void folder_of(const char* path, char* out, size_t width) {
    // Cuts at the last slash of either kind and writes forward slashes: "C:\games\a.cue" gives
    // "C:/games". A path without a folder gives "", and one too long for out is cut, so width must
    // be at least 1.
    size_t n = strlen(path);
    while (n > 0 && path[n - 1] != '/' && path[n - 1] != '\\') n--;
    if (n > 0) n--;
    if (n >= width) n = width - 1;
    memcpy(out, path, n);
    out[n] = 0;
    for (size_t i = 0; i < n; i++)
        if (out[i] == '\\') out[i] = '/';
}

// Follows the sheet to its data file and looks for the PlayStation mark there. Any step that fails
// gives null, so the caller falls back on the folder names.
static const char* cue_system(ByteSource* source, const char* path) {
    static const size_t CAP = CUE_READ_BYTES;
    char* text = new (std::nothrow) char[CAP];
    if (!text) return nullptr;
    int64_t got = source_read(source, 0, text, CAP);
    char name[CUE_NAME_WIDTH];
    bool named = got > 0 && cue_data_file(text, (size_t)got, name, sizeof name);
    delete[] text;
    if (!named || !path) return nullptr;
    char folder[CUE_NAME_WIDTH], data_path[CUE_NAME_WIDTH];
    folder_of(path, folder, sizeof folder);
    if (!resolve_inside(folder, name, data_path, sizeof data_path)) return nullptr;
    uint8_t b[20];
    ByteSource data = file_source(data_path);
    // The track holds raw sectors of 2352 bytes, with 24 bytes before the data in each. The volume
    // descriptor is in sector 16, so it starts at 16 * 2352 + 24 = 37656.
    if (!read_exact(&data, 37656, b, sizeof b)) return nullptr;
    if (memcmp(b + 1, "CD001", 5) != 0 || memcmp(b + 8, "PLAYSTATION", 11) != 0) return nullptr;
    // The mark alone doesn't tell the two consoles apart here, so the folders decide, and without
    // a word from them it is ps1.
    const char* folders = system_from_folders(path);
    return folders && strcmp(folders, "ps2") == 0 ? "ps2" : "ps1";
}

// ---- discs ----------------------------------------------------------------------------------

static const char* nintendo_magic(const uint8_t b[8]) {
    // b holds bytes 24 to 31 of the disc: the Wii mark is at 24, the GameCube mark at 28.
    static const uint8_t WII[4] = {0x5D, 0x1C, 0x9E, 0xA3}, GC[4] = {0xC2, 0x33, 0x9F, 0x3D};
    if (memcmp(b, WII, 4) == 0) return "wii";
    if (memcmp(b + 4, GC, 4) == 0) return "gc";
    return nullptr;
}

// Looks in the disc's root folder for SYSTEM.CNF and tells the console by its boot line. Only the
// first 8192 bytes of the folder, four sectors, are searched.
static const char* playstation_boot(ByteSource* source, const uint8_t* descriptor) {
    // The root folder's record starts at byte 156 of the descriptor, and its first sector number 2
    // bytes further on.
    int64_t root = le32(descriptor + 158);
    uint8_t* folder = new (std::nothrow) uint8_t[ISO_ROOT_BYTES];
    if (!folder) return nullptr;
    int64_t got = source_read(source, root * 2048, folder, ISO_ROOT_BYTES);
    const char* answer = nullptr;
    int64_t pos = 0;
    while (got > 0 && pos < got) {
        uint32_t length = folder[pos];
        if (length == 0) {
            // Records don't cross sectors, so a zero length means the rest of this one is padding:
            // from 2010 the walk goes on at 2048. It also keeps the loop from standing still.
            pos = (pos / 2048 + 1) * 2048;
            continue;
        }
        if (pos + length > got) break;
        uint32_t name_length = length > 32 ? folder[pos + 32] : 0;
        // Only the first 10 characters are compared, because names on the disc usually carry a
        // version, as in "SYSTEM.CNF;1".
        if (name_length >= 10 && 33 + name_length <= length && memcmp(folder + pos + 33, "SYSTEM.CNF", 10) == 0) {
            // One byte more than is read, so the text ends in a zero even when all 64 arrive.
            char cnf[65] = {};
            if (source_read(source, (int64_t)le32(folder + pos + 2) * 2048, cnf, 64) > 0) {
                // Zero bytes become spaces, or strstr would stop at the first of them.
                for (int i = 0; i < 64; i++)
                    if (cnf[i] == 0) cnf[i] = ' ';
                // BOOT2 must be tested first; a plain BOOT counts for ps1 only when a space or "="
                // follows it.
                if (strstr(cnf, "BOOT2")) answer = "ps2";
                else
                    for (const char* b = cnf; (b = strstr(b, "BOOT")) != nullptr; b += 4)
                        if (b[4] == ' ' || b[4] == '=') answer = "ps1";
            }
            break;
        }
        pos += length;
    }
    delete[] folder;
    return answer;
}

// Three kinds of answer: a system id, null when the image doesn't tell and the folders may decide,
// and "" when the file is surely no game and the folders must not be asked.
const char* disc_system(ByteSource* source, const char* path, const char* extension) {
    if (strcmp(extension, "cue") == 0) return cue_system(source, path);
    if (strcmp(extension, "rvz") == 0 || strcmp(extension, "wia") == 0) {
        uint8_t b[4];
        if (!read_exact(source, 72, b, 4)) return nullptr;
        return b[3] == 1 ? "gc" : b[3] == 2 ? "wii" : nullptr;
    }
    if (strcmp(extension, "wad") == 0) {
        static const uint8_t WAD[6] = {0, 0, 0, 0x20, 0x49, 0x73};
        uint8_t b[6];
        // A wad without this header gets "", so that an unrelated .wad in a folder named after a
        // console isn't taken for a game.
        return read_exact(source, 0, b, 6) && memcmp(b, WAD, 6) == 0 ? "wii" : "";
    }
    if (strcmp(extension, "ciso") == 0) {
        uint8_t b[8];
        // The disc's data begin after a 32768-byte header, so disc byte 24 is at 32792.
        return read_exact(source, 32792, b, 8) ? nintendo_magic(b) : nullptr;
    }
    // The extensions left over (gcz, chd, cso) hold packed data with no disc header at a fixed
    // place, so they are left to the folders.
    if (strcmp(extension, "iso") != 0) return nullptr;

    uint8_t b[8];
    if (read_exact(source, 24, b, 8))
        if (const char* s = nintendo_magic(b)) return s;
    uint8_t descriptor[2048];
    // Sector 16 of 2048 bytes each, 16 * 2048 = 32768, holds the volume descriptor.
    if (read_exact(source, 32768, descriptor, sizeof descriptor) && memcmp(descriptor + 1, "CD001", 5) == 0) {
        if (memcmp(descriptor + 8, "PSP GAME", 8) == 0) return "psp";
        // A PlayStation disc without a readable boot line isn't decided here and goes on through
        // the tests below.
        if (memcmp(descriptor + 8, "PLAYSTATION", 11) == 0)
            if (const char* s = playstation_boot(source, descriptor)) return s;
    }
    char media[20];
    // A volume at either of these two offsets means x360 whatever it contains, so this comes
    // before the search by program name. The media mark is 0x10000 bytes, 32 sectors, into the
    // volume.
    if ((read_exact(source, 0x2080000 + 0x10000, media, 20) && memcmp(media, XBOX_MEDIA, 20) == 0) ||
        (read_exact(source, 0xFD90000 + 0x10000, media, 20) && memcmp(media, XBOX_MEDIA, 20) == 0))
        return "x360";
    if (xiso_find(source, "default.xbe") >= 0) return "xbox";
    if (xiso_find(source, "default.xex") >= 0) return "x360";
    return nullptr;
}

// ---- Xbox discs -----------------------------------------------------------------------------

int64_t xiso_find(ByteSource* source, const char* name) {
    // Returns the byte offset of a file in the volume's root folder, or -1. Only the first volume
    // with the media mark is searched; when the name isn't in it, the later offsets are not tried.
    size_t wanted = strlen(name);
    for (int64_t start : XBOX_PARTITIONS) {
        uint8_t head[28];
        if (!read_exact(source, start + 0x10000, head, sizeof head) || memcmp(head, XBOX_MEDIA, 20) != 0) continue;
        int64_t sector = le32(head + 20);
        uint32_t size = le32(head + 24);
        // The size comes from the image, so it is bounded before memory is asked for.
        if (size < 1 || size > XISO_ROOT_MAX) return -1;
        uint8_t* folder = new (std::nothrow) uint8_t[size];
        if (!folder) return -1;
        int64_t found = -1;
        if (read_exact(source, start + sector * 2048, folder, size)) {
            uint32_t pos = 0;
            // Entries are read in the order they are stored, not through the tree links at their
            // start. An entry has 14 bytes before its name, with the first sector at 4 and the
            // name's length at 13.
            while (pos + 14 <= size) {
                if (folder[pos] == 0xFF && folder[pos + 1] == 0xFF) {
                    // FF FF marks the unused rest of a sector.
                    pos = (pos / 2048 + 1) * 2048;
                    continue;
                }
                uint32_t length = folder[pos + 13];
                if (pos + 14 + length > size) break;
                if (length == wanted) {
                    bool same = true;
                    for (size_t i = 0; i < wanted && same; i++) same = ascii_lower((char)folder[pos + 14 + i]) == ascii_lower(name[i]);
                    if (same) {
                        // Sectors count from the start of the volume, so start is added: sector
                        // 100 of a volume at 0 is byte 204800.
                        found = (int64_t)le32(folder + pos + 4) * 2048 + start;
                        break;
                    }
                }
                // Entries start at multiples of 4 bytes: an 11-letter name makes 14 + 11 = 25, so
                // the next one is 28 bytes on.
                pos += (14 + length + 3) & ~3u;
            }
        }
        delete[] folder;
        return found;
    }
    return -1;
}

// Writes the id as 8 hex digits and a zero. out is emptied first and filled only on success, so it
// is "" whenever this returns false.
bool xbox360_title_id(ByteSource* source, char out[9]) {
    out[0] = 0;
    int64_t xex = xiso_find(source, "default.xex");
    if (xex < 0) return false;
    uint8_t head[24];
    if (!read_exact(source, xex, head, sizeof head) || memcmp(head, "XEX2", 4) != 0) return false;
    uint32_t count = be32(head + 20);
    if (count > XEX_HEADERS_MAX) return false;
    // 24 bytes of fixed header, then 8 for each entry, a key and a value; 1000 entries make 8024
    // bytes, which fit the buffer.
    size_t want = 24 + 8 * (size_t)count;
    if (want > XEX_HEADER_BYTES_MAX) want = XEX_HEADER_BYTES_MAX;
    uint8_t headers[XEX_HEADER_BYTES_MAX];
    int64_t got = source_read(source, xex, headers, want);
    if (got < 24) return false;
    for (int64_t at = 24; at + 8 <= got; at += 8) {
        // The value beside this key is an offset from the start of the program, not of the disc
        // image, so xex is added below.
        if (be32(headers + at) != 0x00040006) continue;
        uint8_t info[24];
        if (!read_exact(source, xex + be32(headers + at + 4), info, sizeof info)) return false;
        uint32_t id = be32(info + 12);
        if (id == 0) return false;
        static const char HEX[] = "0123456789ABCDEF";
        // The highest four bits come first and leading zeros are kept: 0xABCD gives "0000ABCD".
        for (int i = 0; i < 8; i++) out[i] = HEX[(id >> (28 - 4 * i)) & 15];
        out[8] = 0;
        return true;
    }
    return false;
}

// ---- zip archives ---------------------------------------------------------------------------

static bool readme_like(const char* name, size_t length) {
    // Compares the file's own name without folders, reduced to lower-case letters and digits:
    // "docs/READ-ME.md" becomes "readmemd" and matches "readme". This matters because .md is also
    // the extension of plain text documents.
    size_t start = length;
    while (start > 0 && name[start - 1] != '/' && name[start - 1] != '\\') start--;
    char key[16];
    size_t n = 0;
    for (size_t i = start; i < length && n < 15; i++) {
        char c = ascii_lower(name[i]);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key[n++] = c;
    }
    key[n] = 0;
    static const char* const WORDS[] = {"readme", "changelog", "licen", "notes", "credits", "history"};
    for (const char* w : WORDS)
        if (strncmp(key, w, strlen(w)) == 0) return true;
    return false;
}

// Stands in for the header check on a packed entry, whose contents are not unpacked here; only its
// unpacked size is known.
static bool plausible_size(const char* ext, int64_t size) {
    const int64_t KIB = 1024, MIB = 1024 * 1024;
    if (strcmp(ext, "3ds") == 0) return size >= 8 * MIB && size % 512 == 0;
    // The mask leaves out the bit for 512, so whole 16 KiB blocks pass with or without a 512-byte
    // header: 524288 and 524800 are both accepted.
    if (strcmp(ext, "smd") == 0) return size >= 128 * KIB && size <= 16 * MIB && (size & 0x3DFF) == 0;
    if (strcmp(ext, "md") == 0 || strcmp(ext, "gen") == 0)
        return size >= 128 * KIB && size <= 16 * MIB && size % 2048 == 0;
    return is_power_of_two_between(size, 64 * KIB, 16 * MIB);
}

// An entry that would land outside the folder it is unpacked in marks a hostile archive.
static bool unsafe_entry_name(const char* name, size_t length) {
    if (length == 0 || name[0] == '/' || name[0] == '\\') return true;
    if (length >= 2 && name[1] == ':') return true;
    // ".." counts only as a whole part between slashes of either kind: "a/../b.gba" is refused,
    // "a..b.gba" is not.
    for (size_t i = 0; i < length; i++) {
        if (name[i] == 0) return true;
        bool starts = i == 0 || name[i - 1] == '/' || name[i - 1] == '\\';
        if (starts && i + 1 < length && name[i] == '.' && name[i + 1] == '.' &&
            (i + 2 == length || name[i + 2] == '/' || name[i + 2] == '\\'))
            return true;
    }
    return false;
}

// Names the system when exactly one entry looks like a cartridge game, from the archive's
// directory alone. Null covers all else: no game, several, too many entries or a damaged
// directory.
const char* zip_system(ByteSource* source) {
    int64_t size = source_size(source);
    if (size <= 21) return nullptr;
    int64_t tail_length = size < (int64_t)ZIP_TAIL_BYTES ? size : (int64_t)ZIP_TAIL_BYTES;
    uint8_t* tail = new (std::nothrow) uint8_t[(size_t)tail_length];
    if (!tail) return nullptr;
    const char* answer = nullptr;
    uint8_t directory[ZIP_DIRECTORY_MAX];
    int64_t sig = -1;
    if (read_exact(source, size - tail_length, tail, (size_t)tail_length)) {
        // The search runs backwards, as the record is the last thing in the file, and starts 22
        // bytes before the end so that all its fields lie within the tail.
        for (int64_t i = tail_length - 22; i >= 0; i--)
            if (tail[i] == 0x50 && tail[i + 1] == 0x4B && tail[i + 2] == 5 && tail[i + 3] == 6) {
                sig = i;
                break;
            }
    }
    uint32_t entries = 0, dir_size = 0, dir_offset = 0;
    if (sig >= 0) {
        entries = le16(tail + sig + 10);
        dir_size = le32(tail + sig + 12);
        dir_offset = le32(tail + sig + 16);
    }
    delete[] tail;
    // dir_size must be checked before the read below, which fills a fixed buffer of 4096 bytes.
    if (sig < 0 || entries < 1 || entries > ZIP_ENTRIES_MAX || dir_size > ZIP_DIRECTORY_MAX) return nullptr;
    if (!read_exact(source, dir_offset, directory, dir_size)) return nullptr;

    int taken = 0;
    const char* taken_system = nullptr;
    uint32_t pos = 0;
    for (uint32_t e = 0; e < entries; e++) {
        if (pos + 46 > dir_size || le32(directory + pos) != 0x02014B50) return nullptr;
        const uint8_t* h = directory + pos;
        uint32_t name_length = le16(h + 28), extra = le16(h + 30), comment = le16(h + 32);
        if (pos + 46 + name_length > dir_size) return nullptr;
        const char* name = (const char*)h + 46;
        // Encrypted games can't be opened by an emulator; hostile names mean a hostile archive.
        if ((le16(h + 8) & 1) || unsafe_entry_name(name, name_length)) return nullptr;
        int64_t entry_size = le32(h + 24);
        // The position moves on before the tests below, as they may skip the entry. If extra or
        // comment runs past the directory, the check at the next entry catches it.
        pos += 46 + name_length + extra + comment;

        // dot ends just after the last dot of the last part. A slash met first means no extension,
        // which also skips folder entries.
        size_t dot = name_length;
        while (dot > 0 && name[dot - 1] != '.' && name[dot - 1] != '/') dot--;
        if (dot == 0 || name[dot - 1] != '.') continue;
        size_t ext_length = name_length - dot;
        if (ext_length == 0 || ext_length > 14) continue;
        char ext[16];
        for (size_t i = 0; i < ext_length; i++) ext[i] = ascii_lower(name[dot + i]);
        ext[ext_length] = 0;
        for (int s = 0; s < SYSTEM_COUNT; s++) {
            const System& sys = SYSTEMS[s];
            // Disc images in a zip don't count. The first cartridge system in the table that lists
            // the extension settles the entry, so each is counted at most once.
            if (sys.disc_based || !list_holds(sys.extensions, ext)) continue;
            if (!list_holds(" md gen smd 3ds vb vboy ws wsc ", ext) ||
                (plausible_size(ext, entry_size) && !readme_like(name, name_length))) {
                taken++;
                taken_system = sys.id;
            }
            break;
        }
    }
    // Two games in one archive leave open which would be played, so there is no answer.
    if (taken == 1) answer = taken_system;
    return answer;
}

// ---- the whole decision ---------------------------------------------------------------------

// Every system's extensions in table order, made once: the walk asks for each file it meets.
struct ExtensionIndex {
    // At most 7 characters and a closing zero, which is there because the whole index starts
    // zeroed.
    char extensions[96][8];
    int systems[96];
    int count;
};

static ExtensionIndex make_extension_index() {
    ExtensionIndex index = {};
    for (int s = 0; s < SYSTEM_COUNT; s++) {
        for (const char* p = SYSTEMS[s].extensions; *p;) {
            while (*p == ' ') p++;
            if (!*p) break;
            size_t n = strcspn(p, " ");
            // A longer extension, or one beyond the 96th, is left out of the index.
            if (n < sizeof index.extensions[0] && index.count < 96) {
                memcpy(index.extensions[index.count], p, n);
                index.systems[index.count++] = s;
            }
            p += n;
        }
    }
    return index;
}

static int system_of_extension(const char* extension, size_t length) {
    // Built on the first call; C++ makes sure that happens once even when several threads arrive
    // together.
    static const ExtensionIndex index = make_extension_index();
    // Keeps the comparison below, which covers length + 1 bytes, within a row of 8.
    if (length >= sizeof index.extensions[0]) return -1;
    // The closing zero is compared too, so "gb" doesn't match "gba". When systems share an
    // extension, the first in the table wins. The comparison is exact, so the extension must come
    // in lower case.
    for (int i = 0; i < index.count; i++)
        if (index.extensions[i][0] == extension[0] && memcmp(index.extensions[i], extension, length + 1) == 0)
            return index.systems[i];
    return -1;
}

int identify_game_file(const char* path, const char* extension, bool* is_zip) {
    // -1 stands for a size not known yet; it is looked up only if a check asks for it.
    return identify_listed_file(path, extension, -1, is_zip);
}

// Returns an index into SYSTEMS, or -1. A size already known from a folder listing saves asking
// the file system again.
int identify_listed_file(const char* path, const char* extension, int64_t size, bool* is_zip) {
    if (is_zip) *is_zip = false;
    size_t length = strlen(extension);
    if (length == 0) return -1;
    ByteSource source = file_source(path);
    source.size = size;
    int s = system_of_extension(extension, length);
    // An extension the table lists is settled here: when the check fails, neither the disc tests
    // nor the folders are tried.
    if (s >= 0) return cartridge_looks_right(&source, extension) ? s : -1;
    if (list_holds(DISC_IMAGE_EXTENSIONS, extension, length)) {
        const char* id = disc_system(&source, path, extension);
        if (id) return id[0] ? system_index_of_id(id) : -1;
        id = system_from_folders(path);
        if (!id) return -1;
        s = system_index_of_id(id);
        // The folders may only name a system that uses discs, or psp: an .iso in a folder for gba
        // stays unidentified.
        return s >= 0 && (SYSTEMS[s].disc_based || strcmp(id, "psp") == 0) ? s : -1;
    }
    if (strcmp(extension, "zip") == 0) {
        const char* id = zip_system(&source);
        if (!id) return -1;
        // Set only once a game was found in the archive, so for any other zip it stays false.
        if (is_zip) *is_zip = true;
        return system_index_of_id(id);
    }
    return -1;
}
