// Identification: extensions, header bytes at their offsets, disc descriptors, cue sheets, zip
// directories and folder names, from small files made here.
#include <gtest/gtest.h>

#include <string.h>

#include "emulation/identify.h"
#include "emulation/systems.h"
#include "rom_fixtures.h"
#include "support/test_support.h"

using namespace fixtures;

namespace {

// Makes small files with chosen bytes and checks which system each is taken for, by extension,
// header, disc contents, cue sheet, zip directory or the folders above it. Most cases go through
// id_of, which passes the path with its lower-case extension to the identification and turns the
// answer into one text: "-" for no system, otherwise its id, with "+zip" when the game is inside
// an archive. The other cases call one step directly, on bytes in memory or on a path as plain
// text. Folder names are part of the input, so a case's folder is chosen with care.
std::string id_of(const std::string& path) {
    const char* dot = strrchr(path.c_str(), '.');
    std::string ext = dot ? dot + 1 : "";
    for (char& c : ext) c = (char)tolower((unsigned char)c);
    bool zip = false;
    int s = identify_game_file(path.c_str(), ext.c_str(), &zip);
    if (s < 0) return "-";
    return std::string(system_id(s)) + (zip ? "+zip" : "");
}

TEST(Systems, TableLookupsAndOutOfRange) {
    EXPECT_EQ(system_count(), 30);
    EXPECT_STREQ(system_id(6), "ps2");
    EXPECT_STREQ(system_full_name(29), "WonderSwan");
    // With 30 systems the valid numbers are 0 to 29. One past the end and -1 both give an empty
    // string, not null, and so does a name the table cannot answer for.
    EXPECT_STREQ(system_short_name(30), "");
    EXPECT_STREQ(system_full_name(-1), "");
    EXPECT_STREQ(system_id_of("OG Xbox"), "xbox");
    EXPECT_STREQ(system_id_of("Steam"), "");
    EXPECT_STREQ(system_libretro_name("Switch"), "");
    EXPECT_STREQ(system_libretro_name("Genesis"), "Sega - Mega Drive - Genesis");
}

TEST(Systems, FolderNamesAsPeopleWriteThem) {
    // Some names contain others: "Wii U" holds "wii", "SNES" holds "nes" and "PlayStation
    // Portable" holds "PlayStation". The longer one has to be tried first, or D:/Wii U would come
    // out as wii. Extra words such as Games do no harm.
    const struct {
        const char* path;
        const char* system;  // null: none
    } cases[] = {
        {"D:/Games/PS1/x.chd", "ps1"},
        {"D:/Games/PS2 Games/x.iso", "ps2"},
        {"D:/Roms/Nintendo - Game Boy Advance/x.zip", "gba"},
        {"D:/Roms/Sony - PlayStation/x.cue", "ps1"},
        {"D:/Roms/Sony - PlayStation Portable/x.iso", "psp"},
        {"D:/Wii U/x.iso", "wiiu"},           // before "wii"
        {"D:/Nintendo 3DS/x", "3ds"},         // before "ds"
        {"D:/SNES/x", "snes"},                // before "nes"
        {"D:/NES/x", "nes"},
        {"D:/DS/x", "nds"},
        {"D:/Xbox/x.iso", "xbox"},
        {"D:/Xbox 360/x.iso", "x360"},
        {"D:/GameCube/x.iso", "gc"},
        {"D:/Sega Mega-CD/x.chd", "scd"},
        {"D:/PS2/Disc images/x.iso", "ps2"},  // the nearest naming folder wins, going up
        {"D:/PS2/PSX/x.cue", "ps1"},
        {"D:/Games/Various/x.iso", nullptr},
        {"x.iso", nullptr},
    };
    for (const auto& c : cases) {
        // Null means that no folder in the path names a system. The last part is not a folder, so
        // x.iso alone gives null.
        const char* got = system_from_folders(c.path);
        if (!c.system) EXPECT_EQ(got, nullptr) << c.path;
        else EXPECT_STREQ(got ? got : "(none)", c.system) << c.path;
    }
}

TEST(Identify, CartridgesByExtensionAndHeader) {
    // Misc names no system, so the folder cannot help and each answer comes from the extension and
    // the bytes.
    std::string d = scratch_folder("identify-carts") + "/Misc";
    // Some extensions settle it alone: Game.gba holds junk and Game.GBC is empty. Others need
    // proof in the header, such as the bytes AA BB at offset 8 of Copier.smd, and a file too short
    // to hold it gives no system. For .vb the size decides: 65536 zeros pass and 65537 do not.
    const struct {
        const char* name;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"Game.gba", "junk that is never opened", "gba"},
        {"Game.GBC", "", "gbc"},
        {"Sonic.md", mega_drive(), "md"},
        {"Shifted.gen", mega_drive(true), "md"},
        {"NoSega.md", zeros(512), "-"},
        {"Short.md", "SEG", "-"},  // a header cut short
        {"Copier.smd", std::string(8, '\0') + "\xAA\xBB" + zeros(300), "md"},
        {"Cart.3ds", three_ds(), "3ds"},
        {"Fake.3ds", zeros(1024), "-"},
        {"Boy.vb", zeros(65536), "vb"},
        {"OddSize.vb", zeros(65537), "-"},
        {"Swan.wsc", zeros(1000), "-"},
        {"Notes.txt", "hello", "-"},
        {"NoExtension", "x", "-"},
    };
    for (const auto& c : cases) {
        std::string path = d + "/" + c.name;
        ASSERT_TRUE(write_test_file(path, c.bytes));
        EXPECT_EQ(id_of(path), c.expected) << c.name;
    }
}

TEST(Identify, DiscImagesByContentThenFolders) {
    std::string root = scratch_folder("identify-discs");
    // Mixed names no system, so there the contents must decide; under a system's folder the name
    // can fill in when they do not. The same 40000 zeros give nothing in Mixed and ps2 in PS2
    // Games. A BOOT2 line makes a PlayStation disc ps2, and a BOOT line ps1. Byte strings that
    // hold zeros are given with their length, because otherwise they would end at the first zero.
    const struct {
        const char* path;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"Mixed/Cube.iso", nintendo_disc(false), "gc"},
        {"Mixed/Wii.iso", nintendo_disc(true), "wii"},
        {"Mixed/Wii.ciso", nintendo_disc(true, 32768), "wii"},
        {"Mixed/PS2.iso", playstation_iso("PLAYSTATION", "BOOT2 = cdrom0:\\SLUS_203.12;1\r\nVER = 1.00\r\n"), "ps2"},
        {"Mixed/PS1.iso", playstation_iso("PLAYSTATION", "BOOT = cdrom:\\SLUS_000.67;1\r\n"), "ps1"},
        {"Mixed/PSP.iso", playstation_iso("PSP GAME", ""), "psp"},
        {"Mixed/360.iso", xbox_disc(0, {"default.xex"}, 0x4D5307E6), "x360"},
        {"Mixed/OG.iso", xbox_disc(0, {"media", "default.xbe"}), "xbox"},
        {"Mixed/Unknown.iso", zeros(40000), "-"},
        {"Mixed/Channel.wad", std::string("\0\0\0\x20\x49\x73", 6) + zeros(64), "wii"},
        {"Wii/NotChannel.wad", zeros(64), "-"},  // not looked up by folder
        {"Mixed/Game.chd", zeros(64), "-"},
        {"PS2 Games/Game.chd", zeros(64), "ps2"},
        {"PS2 Games/Plain.iso", zeros(40000), "ps2"},
        {"Wii U/Plain.iso", zeros(40000), "-"},  // Wii U games are not disc images
        {"Mixed/Game.rvz", zeros(72) + std::string("\0\0\0\x02", 4), "wii"},
        {"PSP/Game.cso", zeros(64), "psp"},
        {"Mixed/Short.iso", "CD0", "-"},
    };
    for (const auto& c : cases) {
        std::string path = root + "/" + c.path;
        ASSERT_TRUE(write_test_file(path, c.bytes));
        EXPECT_EQ(id_of(path), c.expected) << c.path;
    }
}

TEST(Identify, CueSheetsFollowTheirDataTrackInsideTheirFolder) {
    std::string root = scratch_folder("identify-cue");
    // The same track goes into two folders. Its bytes show a PlayStation disc but do not settle
    // which one, so it is ps1 in Mixed and ps2 under PS2.
    ASSERT_TRUE(write_test_file(root + "/Mixed/Game (Track 1).bin", playstation_raw_track()));
    ASSERT_TRUE(write_test_file(root + "/PS2/Game (Track 1).bin", playstation_raw_track()));
    ASSERT_TRUE(write_test_file(root + "/Mixed/Audio.bin", zeros(40000)));
    // Keywords are read in any letter case, after a byte order mark too. That mark is a separate
    // string because the f of file is a hex digit and would join the escape before it. Climb.cue
    // names a track that does exist, so its "-" comes from refusing to leave the folder and not
    // from a missing file. Self.cue must not be followed into itself.
    const struct {
        const char* path;
        std::string sheet;
        const char* expected;
    } cases[] = {
        {"Mixed/Game.cue", "FILE \"Game (Track 1).bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n", "ps1"},
        {"PS2/Game.cue", "\xEF\xBB\xBF" "file \"Game (Track 1).bin\" binary\n", "ps2"},
        {"Mixed/Unquoted.cue", "FILE Audio.bin BINARY\n", "-"},
        {"Mixed/NoFile.cue", "TRACK 01 AUDIO\n", "-"},
        {"Mixed/Missing.cue", "FILE \"gone.bin\" BINARY\n", "-"},
        {"Mixed/Self.cue", "FILE \"Self.cue\" BINARY\n", "-"},
        {"Mixed/Climb.cue", "FILE \"../PS2/Game (Track 1).bin\" BINARY\n", "-"},
        {"Mixed/Unc.cue", "FILE \"\\\\server\\share\\Game (Track 1).bin\" BINARY\n", "-"},
        {"Mixed/Junk.cue", std::string("\0\xff\x01FILE \"", 8) + zeros(500), "-"},
    };
    for (const auto& c : cases) {
        std::string path = root + "/" + c.path;
        ASSERT_TRUE(write_test_file(path, c.sheet));
        EXPECT_EQ(id_of(path), c.expected) << c.path;
    }
}

TEST(Identify, XboxDiscsAndTitleIds) {
    // The first name's file starts at sector 0x28 and the second's at 0x2A, in sectors of 2048
    // bytes. With Media listed first, DEFAULT.XEX is the second, so it is found at 42 * 2048 =
    // 86016.
    const struct {
        uint32_t start;
        std::vector<std::string> names;
        uint32_t title;
        int64_t xex_at;  // -1: none
        const char* title_text;
    } cases[] = {
        {0, {"default.xex"}, 0x4D5307E6, 0x28 * 2048, "4D5307E6"},
        {0, {"Media", "DEFAULT.XEX"}, 0x1234ABCD, 0x2A * 2048, "1234ABCD"},  // any letter case
        {0, {"default.xex"}, 0, 0x28 * 2048, ""},                           // a zero id is none
        {0, {"default.xbe"}, 0, -1, ""},
    };
    for (const auto& c : cases) {
        std::string bytes = xbox_disc(c.start, c.names, c.title);
        ByteSource src = memory_source(bytes.data(), bytes.size());
        EXPECT_EQ(xiso_find(&src, "default.xex"), c.xex_at);
        // Eight hex digits and the ending zero.
        char id[9];
        EXPECT_EQ(xbox360_title_id(&src, id), c.title_text[0] != 0);
        // Checked after a failure as well: with no title the text must be set to empty, not left
        // as it was.
        EXPECT_STREQ(id, c.title_text);
    }
    // A root folder size out of range ends the search.
    std::string bad = xbox_disc(0, {"default.xex"});
    // 0x10000 is sector 32, where the header of a disc starting at 0 lies, and the root folder's
    // size is at byte 24 in it. A size of 0 counts as out of range, so nothing is found although
    // the file's name is still on the disc.
    put_le32(bad, 0x10000 + 24, 0);
    ByteSource src = memory_source(bad.data(), bad.size());
    EXPECT_EQ(xiso_find(&src, "default.xex"), -1);
}

TEST(Identify, ZipArchivesHoldingOneGame) {
    std::string d = scratch_folder("identify-zip") + "/Any";
    const uint32_t K = 1024;
    // The name and size in the zip's directory decide; a third value of true marks the entry as
    // encrypted. A Mega Drive game must be a multiple of 2048 bytes: 128 K is, 131000 is not, and
    // a .smd may have 512 more for its header. README.md has a fitting size, so its name alone
    // rules it out. Folder entries do not count as games, and seven.zip fails through its number
    // of entries although it holds just one game.
    const struct {
        const char* name;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"gba.zip", zip({{"Game (USA).gba", 4 * K * K}, {"readme.txt", 100}}), "gba+zip"},
        {"two.zip", zip({{"A.gba", 4 * K * K}, {"B.gba", 4 * K * K}}), "-"},
        {"md131000.zip", zip({{"Game.md", 131000}}), "-"},  // not a multiple of 2048
        {"md128.zip", zip({{"Game.md", 128 * K}}), "md+zip"},
        {"smdheader.zip", zip({{"Game.smd", 512 * K + 512}}), "md+zip"},
        {"readme.zip", zip({{"README.md", 256 * K}}), "-"},  // a read-me, not a Mega Drive game
        {"nes.zip", zip({{"folder/", 0}, {"Game.nes", 40 * K}}), "nes+zip"},
        {"iso.zip", zip({{"Game.iso", 4 * K * K}}), "-"},  // disc systems are not kept in zips
        {"encrypted.zip", zip({{"Game.gba", 4 * K * K, true}}), "-"},
        {"climb.zip", zip({{"../../x.gba", 4 * K * K}}), "-"},
        {"absolute.zip", zip({{"/x.gba", 4 * K * K}}), "-"},
        {"seven.zip", zip({{"1.txt", 1}, {"2.txt", 1}, {"3.txt", 1}, {"4.txt", 1}, {"5.txt", 1}, {"6.txt", 1}, {"7.gba", 1}}), "-"},
        {"empty.zip", zip({}), "-"},
        {"tiny.zip", "PK\x05\x06", "-"},
        {"junk.zip", std::string(5000, '\x50'), "-"},
    };
    for (const auto& c : cases) {
        std::string path = d + "/" + c.name;
        ASSERT_TRUE(write_test_file(path, c.bytes));
        EXPECT_EQ(id_of(path), c.expected) << c.name;
    }
    // Cut archives, zip64 markers and a directory pointing past the end give no system.
    std::string good = zip({{"Game.gba", 4 * K * K}});
    // A zip ends with a record of 22 bytes when it has no comment. Five bytes fewer leave that
    // record incomplete.
    std::string cut = good.substr(0, good.size() - 5);
    std::string zip64 = good;
    // The record starts 22 bytes from the end, and its two entry counts of two bytes each are at
    // offset 8. All ones there mean that the real numbers are in a zip64 record.
    put(zip64, zip64.size() - 22 + 8, "\xff\xff\xff\xff");
    std::string past = good;
    // Offset 16 of the same record says where the directory starts. This value is about 2 GB into
    // an archive far smaller than that.
    put_le32(past, past.size() - 22 + 16, 0x7fffff00);
    for (const std::string* bytes : {&cut, &zip64, &past}) {
        ByteSource src = memory_source(bytes->data(), bytes->size());
        EXPECT_EQ(zip_system(&src), nullptr);
    }
}

TEST(Identify, ResolvingNamesStaysInsideTheFolder) {
    // None of these files are created, so a name is resolved as text alone. Going up is allowed
    // while the result stays inside: ./sub/../Game.bin ends in the folder, and sub/../../Game.bin
    // ends one above it. A full path is accepted when it lies under the folder in any letter case,
    // and keeps its own spelling. Backslashes become slashes.
    const struct {
        const char* name;
        const char* expected;  // null: refused
    } cases[] = {
        {"Game.bin", "D:/PS1/Game.bin"},
        {"sub\\Game.bin", "D:/PS1/sub/Game.bin"},
        {"./sub/../Game.bin", "D:/PS1/Game.bin"},
        {"d:/ps1/Game.bin", "d:/ps1/Game.bin"},
        {"../Other/Game.bin", nullptr},
        {"sub/../../Game.bin", nullptr},
        {"C:/Windows/win.ini", nullptr},
        {"\\\\server\\share\\Game.bin", nullptr},
        {"//server/share/Game.bin", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        char out[400];
        bool ok = resolve_inside("D:/PS1", c.name, out, sizeof out);
        // The answer is checked for every name, but the text in out only after a success; what a
        // refusal leaves there is not relied on.
        EXPECT_EQ(ok, c.expected != nullptr) << c.name;
        if (ok && c.expected) EXPECT_STREQ(out, c.expected) << c.name;
    }
}

}  // namespace
