// The platform contract for listings with sizes and for reads at an offset.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/platform.h"
#include "support/test_support.h"

#if defined(SOFA_POSIX)
#include <unistd.h>
#endif

struct Seen {
    bool is_folder;
    int64_t size;
    int64_t created;
};

static void collect_entry(const FolderEntry* e, void* context) {
    (*(std::map<std::string, Seen>*)context)[e->name] = Seen{e->is_folder, e->size, e->created};
}

TEST(Files, ListFolderEntriesGivesSizesAndLeavesFolderLinksOut) {
    std::string dir = scratch_folder("list-entries");
    ASSERT_TRUE(write_test_file(dir + "/a.bin", std::string(5000, 'a')));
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
    for (int i = 0; i < 70000; i++) bytes += (char)(i * 7);
    ASSERT_TRUE(write_test_file(dir + "/data.bin", bytes));
    std::string path = dir + "/data.bin";
    char buffer[16];
    EXPECT_EQ(read_file_at(path.c_str(), 65536, buffer, 16), 16);
    EXPECT_EQ(std::string(buffer, 16), bytes.substr(65536, 16));
    EXPECT_EQ(read_file_at(path.c_str(), 69990, buffer, 16), 10);  // short at the end
    EXPECT_EQ(read_file_at(path.c_str(), 1ll << 33, buffer, 16), 0);  // past the end
    EXPECT_EQ(read_file_at(path.c_str(), -1, buffer, 16), -1);
    EXPECT_EQ(read_file_at((dir + "/missing").c_str(), 0, buffer, 16), -1);
    EXPECT_EQ(read_file_at(dir.c_str(), 0, buffer, 16), -1);  // a folder is not a file
}
