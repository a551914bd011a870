// The platform contract for listings with sizes, reads at an offset and the entries of an open folder.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/platform.h"
#include "support/test_support.h"

#if defined(SOFA_POSIX)
#include <unistd.h>
#endif

// Runs the platform's file calls on real files made in a scratch folder and compares the results
// with what was written. Listings come back through a callback and a context pointer: the
// callbacks here copy what they are handed into a map keyed by name, and the tests check that map
// beside the returned count. The tests on an open folder pass names relative to one handle, which
// has to stay open until the last of those calls. Symbolic links are made only on POSIX builds, so
// the expected counts differ there.
struct Seen {
    bool is_folder;
    int64_t size;
    int64_t created;
};

// The context must point to a map of exactly this type, as the cast checks nothing. The name is
// copied into the key, and a name reported twice would leave one entry.
static void collect_entry(const FolderEntry* e, void* context) {
    (*(std::map<std::string, Seen>*)context)[e->name] = Seen{e->is_folder, e->size, e->created};
}

TEST(Files, ListFolderEntriesGivesSizesAndLeavesFolderLinksOut) {
    std::string dir = scratch_folder("list-entries");
    ASSERT_TRUE(write_test_file(dir + "/a.bin", std::string(5000, 'a')));
    // Sub counts as one entry and b.txt as none, since a listing goes one level deep: a.bin, Sub
    // and the .gba file make 3, and the link to a file makes 4.
    ASSERT_TRUE(write_test_file(dir + "/Sub/b.txt", "b"));
    ASSERT_TRUE(write_test_file(dir + "/ゲーム.gba", ""));
#if defined(SOFA_POSIX)
    ASSERT_EQ(symlink((dir + "/Sub").c_str(), (dir + "/link").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/a.bin").c_str(), (dir + "/file-link").c_str()), 0);
#endif
    std::map<std::string, Seen> seen;
    int n = list_folder_entries(dir.c_str(), collect_entry, &seen);
#if defined(SOFA_POSIX)
    EXPECT_EQ(n, 4);
    ASSERT_EQ(seen.count("file-link"), 1u);  // a link to a file is listed, like a file
    EXPECT_FALSE(seen["file-link"].is_folder);
#else
    EXPECT_EQ(n, 3);
#endif
    // Asked with count, because indexing the map would insert the missing name.
    EXPECT_EQ(seen.count("link"), 0u);
    EXPECT_EQ(seen["a.bin"].size, 5000);
    EXPECT_FALSE(seen["a.bin"].is_folder);
    EXPECT_GT(seen["a.bin"].created, 1600000000);
    EXPECT_TRUE(seen["Sub"].is_folder);
    EXPECT_EQ(seen["ゲーム.gba"].size, 0);
    EXPECT_EQ(list_folder_entries((dir + "/missing").c_str(), collect_entry, &seen), -1);
}

TEST(Files, ReadFileAtReadsWhatIsThereAndNoMore) {
    std::string dir = scratch_folder("read-at");
    std::string bytes;
    // Bytes step by 7 modulo 256 and repeat only every 256, so a read that starts a few bytes off
    // gives different text.
    for (int i = 0; i < 70000; i++) bytes += (char)(i * 7);
    ASSERT_TRUE(write_test_file(dir + "/data.bin", bytes));
    std::string path = dir + "/data.bin";
    char buffer[16];
    EXPECT_EQ(read_file_at(path.c_str(), 65536, buffer, 16), 16);
    EXPECT_EQ(std::string(buffer, 16), bytes.substr(65536, 16));
    // 70000 - 69990 leaves 10 bytes of the 16 asked for.
    EXPECT_EQ(read_file_at(path.c_str(), 69990, buffer, 16), 10);  // short at the end
    // The low 32 bits of this offset are all zero: cut to 32 bits it would read the start of the
    // file and return 16.
    EXPECT_EQ(read_file_at(path.c_str(), 1ll << 33, buffer, 16), 0);  // past the end
    EXPECT_EQ(read_file_at(path.c_str(), -1, buffer, 16), -1);
    EXPECT_EQ(read_file_at((dir + "/missing").c_str(), 0, buffer, 16), -1);
    EXPECT_EQ(read_file_at(dir.c_str(), 0, buffer, 16), -1);  // a folder is not a file
}

static void collect_name(const char* name, bool is_folder, void* context) {
    (*(std::map<std::string, bool>*)context)[name] = is_folder;
}

TEST(Files, AnOpenFolderReadsAndListsItsEntries) {
    std::string dir = scratch_folder("open-folder");
    ASSERT_TRUE(write_test_file(dir + "/manifest.acf", "\"AppState\"\n"));
    ASSERT_TRUE(write_test_file(dir + "/empty.txt", ""));
    ASSERT_TRUE(write_test_file(dir + "/pictures/header.jpg", "h"));
    ASSERT_TRUE(write_test_file(dir + "/pictures/ゲーム.png", "g"));
    ASSERT_TRUE(write_test_file(dir + "/pictures/3f9a1c0b7e/library_hero.jpg", "x"));
    // Enough long names that a listing takes several calls into the OS.
    std::string many = dir + "/many";
    for (int i = 0; i < 600; i++)
        ASSERT_TRUE(write_test_file(many + "/" + std::string(40, 'n') + std::to_string(i) + ".jpg", ""));
#if defined(SOFA_POSIX)
    ASSERT_EQ(symlink((dir + "/pictures/3f9a1c0b7e").c_str(), (dir + "/pictures/folder-link").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/pictures/header.jpg").c_str(), (dir + "/pictures/file-link").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/pictures/3f9a1c0b7e").c_str(), (dir + "/folder-link").c_str()), 0);
#endif

    FolderHandle folder = folder_open(dir.c_str());
    ASSERT_NE(folder.value, nullptr);
    FileText t = read_whole_file_in(folder, "manifest.acf");
    ASSERT_NE(t.data, nullptr);
    EXPECT_EQ(std::string(t.data, t.size), "\"AppState\"\n");
    free_file_text(&t);
    t = read_whole_file_in(folder, "empty.txt");
    // An empty file still gives a pointer, so null data means only that the read failed.
    ASSERT_NE(t.data, nullptr);
    EXPECT_EQ(t.size, 0u);
    free_file_text(&t);
    EXPECT_EQ(read_whole_file_in(folder, "missing.acf").data, nullptr);
    EXPECT_EQ(read_whole_file_in(folder, "pictures").data, nullptr) << "a folder is not a file";

    std::map<std::string, bool> seen;
    int n = list_folder_in(folder, "pictures", collect_name, &seen);
    std::map<std::string, bool> expected = {{"header.jpg", false}, {"ゲーム.png", false}, {"3f9a1c0b7e", true}};
#if defined(SOFA_POSIX)
    expected["file-link"] = false;  // a link to a file is listed, a link to a folder is not
#endif
    EXPECT_EQ(n, (int)expected.size());
    EXPECT_EQ(seen, expected);
    // The callback only adds, so without this the names from pictures would be counted with the
    // 600.
    seen.clear();
    EXPECT_EQ(list_folder_in(folder, "many", collect_name, &seen), 600);
    // The return value alone would not show a name given twice in place of another; the map holds
    // distinct names.
    EXPECT_EQ(seen.size(), 600u);
    EXPECT_EQ(list_folder_in(folder, "missing", collect_name, &seen), -1);
    EXPECT_EQ(list_folder_in(folder, "manifest.acf", collect_name, &seen), -1);

    // An entry's status as its whole path gives it, links followed.
    for (const char* name : {"manifest.acf", "pictures", "missing.acf"
#if defined(SOFA_POSIX)
                             , "folder-link"
#endif
         }) {
        FileInfo by_path = file_info((dir + "/" + name).c_str());
        FileInfo in = file_info_in(folder, name);
        EXPECT_EQ(in.exists, by_path.exists) << name;
        EXPECT_EQ(in.is_folder, by_path.is_folder) << name;
        EXPECT_EQ(in.size, by_path.size) << name;
        EXPECT_EQ(in.created, by_path.created) << name;
    }
    EXPECT_TRUE(file_info_in(folder, "pictures").is_folder);
    // Two quotes, eight letters and the newline make 11.
    EXPECT_EQ(file_info_in(folder, "manifest.acf").size, 11);
    EXPECT_FALSE(file_info_in(folder, "missing.acf").exists);
    folder_close(&folder);
    EXPECT_EQ(folder.value, nullptr);

    // A handle that failed to open may still be passed on: each call reports its usual failure,
    // and closing it is allowed.
    FolderHandle none = folder_open((dir + "/missing").c_str());
    EXPECT_EQ(none.value, nullptr);
    EXPECT_EQ(folder_open((dir + "/manifest.acf").c_str()).value, nullptr) << "a file is not a folder";
    EXPECT_EQ(read_whole_file_in(none, "manifest.acf").data, nullptr);
    EXPECT_EQ(list_folder_in(none, "pictures", collect_name, &seen), -1);
    EXPECT_FALSE(file_info_in(none, "manifest.acf").exists);
    folder_close(&none);
}
