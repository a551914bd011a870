// The platform contract: the same cases against posix natively and win32 under Wine.
#include <gtest/gtest.h>
#include <errno.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>

#include "platform/platform.h"
#include "support/test_support.h"

#if defined(SOFA_POSIX)
#include <unistd.h>
#endif

// Checks the platform layer through real files, threads, clocks and environment variables, so each
// answer comes from the operating system and not from a fake. The file cases build their paths
// under a named scratch folder and compare what a call returns with what is then on disk. Where
// the systems differ, SOFA_POSIX and SOFA_WIN32 choose the expected answer. The helpers collect,
// bump and wait_a_while receive a pointer to a test's local variable as their context, so that
// local has to outlive the listing or the thread that uses it.
TEST(Files, ReadWholeFileReadsUpToTheLimitAndNoMore) {
    std::string dir = scratch_folder("read-whole");
    // The limit is inclusive: a file of exactly READ_WHOLE_FILE_LIMIT bytes is returned, while one
    // byte more gives null data instead of a cut text.
    std::string at_limit(READ_WHOLE_FILE_LIMIT, 'a');
    ASSERT_TRUE(write_test_file(dir + "/limit.bin", at_limit));
    ASSERT_TRUE(write_test_file(dir + "/over.bin", at_limit + "b"));
    ASSERT_TRUE(write_test_file(dir + "/empty.txt", ""));
    // The length 3 is spelled out because a std::string made from the literal alone would stop at
    // the zero byte and write just "a".
    ASSERT_TRUE(write_test_file(dir + "/zeros.bin", std::string("a\0b", 3)));

    FileText t = read_whole_file((dir + "/limit.bin").c_str());
    ASSERT_NE(t.data, nullptr);
    EXPECT_EQ(t.size, (size_t)READ_WHOLE_FILE_LIMIT);
    // Reading data[size] on a file at the limit means the buffer has room for the limit plus one
    // byte.
    EXPECT_EQ(t.data[t.size], 0) << "zero-terminated";
    free_file_text(&t);
    EXPECT_EQ(t.data, nullptr);

    EXPECT_EQ(read_whole_file((dir + "/over.bin").c_str()).data, nullptr);
    EXPECT_EQ(read_whole_file((dir + "/missing.txt").c_str()).data, nullptr);
    EXPECT_EQ(read_whole_file(dir.c_str()).data, nullptr) << "a folder is not a file";

    // An empty file gives non-null data with size 0, which is how a caller tells it from a failed
    // read.
    t = read_whole_file((dir + "/empty.txt").c_str());
    ASSERT_NE(t.data, nullptr);
    EXPECT_EQ(t.size, 0u);
    free_file_text(&t);
    t = read_whole_file((dir + "/zeros.bin").c_str());
    EXPECT_EQ(t.size, 3u);
    free_file_text(&t);
}

// The prefix puts kind and name in one string, so a folder reported as a file fails the
// comparison. A set hides an entry reported twice, which is why the returned count is checked as
// well.
static void collect(const char* name, bool is_folder, void* context) {
    ((std::set<std::string>*)context)->insert(std::string(is_folder ? "d:" : "f:") + name);
}

TEST(Files, ListFolderGivesEntriesButNotDotsOrFolderLinks) {
    std::string dir = scratch_folder("list");
    write_test_file(dir + "/a.txt", "a");
    write_test_file(dir + "/Sub Folder/b.txt", "b");
    write_test_file(dir + "/ünïcode.acf", "u");
#if defined(SOFA_POSIX)
    // The link leads to a folder that is already listed; reporting it would make the count 4 and
    // add a fourth name to the set.
    ASSERT_EQ(symlink((dir + "/Sub Folder").c_str(), (dir + "/link").c_str()), 0);
#endif
    std::set<std::string> seen;
    EXPECT_EQ(list_folder(dir.c_str(), collect, &seen), 3);
    EXPECT_EQ(seen, (std::set<std::string>{"f:a.txt", "d:Sub Folder", "f:ünïcode.acf"}));
    // A missing folder and a path that names a file both give -1, which keeps them apart from the
    // 0 of an empty folder below.
    EXPECT_EQ(list_folder((dir + "/missing").c_str(), collect, &seen), -1);
    EXPECT_EQ(list_folder((dir + "/a.txt").c_str(), collect, &seen), -1);
    std::string empty = dir + "/empty";
    make_folders(empty.c_str());
    EXPECT_EQ(list_folder(empty.c_str(), collect, &seen), 0);
}

TEST(Files, InfoMakeFoldersAndTimes) {
    std::string dir = scratch_folder("info");
    // The path mixes both separators and none of its folders below the scratch folder is made
    // beforehand, so make_folders has to create the parents on the way down.
    std::string deep = dir + "/one/two\\three/four";
    make_folders(deep.c_str());
    EXPECT_TRUE(folder_exists(deep.c_str()));
    FileInfo info = file_info(deep.c_str());
    EXPECT_TRUE(info.exists && info.is_folder);
    int64_t now = wall_seconds();
    // Two minutes of slack allow for a file system clock that differs a little from the wall
    // clock, yet still catch a wrong unit or epoch.
    EXPECT_LT(std::llabs(info.created - now), 120) << info.created;

    write_test_file(dir + "/f.txt", "12345");
    // A fixed time in whole seconds can be read back exactly, so a conversion that is off by an
    // epoch or a time zone shows at once.
    ASSERT_TRUE(file_set_modified((dir + "/f.txt").c_str(), 1700000000));
    info = file_info((dir + "/f.txt").c_str());
    EXPECT_TRUE(info.exists);
    EXPECT_FALSE(info.is_folder);
    EXPECT_EQ(info.size, 5);
    EXPECT_EQ(info.modified, 1700000000);
    EXPECT_FALSE(file_info((dir + "/nothing").c_str()).exists);
    EXPECT_FALSE(path_exists((dir + "/nothing").c_str()));
}

TEST(Files, WriteWholeReplacesAtOnceAndAFailedWriteKeepsTheOldFile) {
    std::string dir = scratch_folder("write-whole");
    std::string path = dir + "/settings.txt";
    ASSERT_TRUE(write_file_whole(path.c_str(), "first", 5));
    ASSERT_TRUE(write_file_whole(path.c_str(), "second", 6));
    EXPECT_EQ(read_test_file(path), "second");
    // The new text goes to a ".part" file first; after a success nothing of it may be left behind.
    EXPECT_FALSE(path_exists((path + ".part").c_str()));
    // A folder in the way of the part file: the write fails and the old file stays.
    make_folders((path + ".part").c_str());
    EXPECT_FALSE(write_file_whole(path.c_str(), "third", 5));
    EXPECT_EQ(read_test_file(path), "second");
    // Writing does not create missing parent folders; that is left to make_folders.
    EXPECT_FALSE(write_file_whole((dir + "/no/such/folder/x.txt").c_str(), "x", 1));
}

TEST(Results, EachKindIsSaidInTheLog) {
    char out[80];
    EXPECT_STREQ(result_text(result_ok(), out, sizeof out), "done");
    EXPECT_STREQ(result_text(result_os(5), out, sizeof out), "error 5");
    EXPECT_STREQ(result_text(result_sofa(SOFA_TOO_LONG), out, sizeof out), "it is too long");
    // A value that has no text of its own gets the fallback wording.
    EXPECT_STREQ(result_text(result_sofa((SofaReason)200), out, sizeof out), "no reason given");
    // A Result converts to bool by its kind, not by its error number, so result_os(0) below still
    // counts as a failure.
    EXPECT_TRUE(result_ok());
    EXPECT_FALSE(result_os(0));  // an OS failure without a code is still a failure
    Result r = write_file_whole((scratch_folder("results") + "/no/such/folder/x.txt").c_str(), "x", 1);
    EXPECT_EQ(r.kind, RESULT_SOFA);
    EXPECT_EQ(r.reason, SOFA_PART_NOT_MADE);
}

// A full disk was logged as "error 0": the reason of the failing write, flush or close is kept.
TEST(Files, AFullDiskKeepsItsReasonAndTheOldFile) {
#if defined(SOFA_POSIX)
    std::string dir = scratch_folder("write-full");
    std::string path = dir + "/marks.txt";
    ASSERT_TRUE(write_file_whole(path.c_str(), "kept", 4));
    // The part file is a way into /dev/full, which takes every write and then fails it.
    ASSERT_EQ(symlink("/dev/full", (path + ".part").c_str()), 0);
    Result r = write_file_whole(path.c_str(), "lost", 4);
    // Here the part file opens and storing the bytes fails, so the system's code is reported; when
    // the part file can't be made at all, the kind is RESULT_SOFA.
    EXPECT_EQ(r.kind, RESULT_OS);
    EXPECT_EQ(r.os_error, (uint32_t)ENOSPC);
    EXPECT_EQ(read_test_file(path), "kept");
#else
    GTEST_SKIP() << "no device that fills up on Windows";
#endif
}

TEST(Files, OpeningForReadingTellsAbsentFromUnreadable) {
    std::string dir = scratch_folder("open-for-reading");
    write_test_file(dir + "/here.txt", "x");
    // Both outputs start with the opposite of what is expected, which proves that a successful
    // open writes them too.
    bool missing = true;
    uint32_t error = 1;
    FILE* f = open_file_for_reading((dir + "/here.txt").c_str(), &missing, &error);
    ASSERT_TRUE(f);
    EXPECT_EQ(fgetc(f), 'x');
    fclose(f);
    EXPECT_FALSE(missing);
    EXPECT_EQ(error, 0u);
    // Windows has separate error codes for a missing file and a missing folder on the way to it;
    // both have to count as missing.
    for (const char* absent : {"/nothing.txt", "/no/folder/nothing.txt"}) {
        EXPECT_FALSE(open_file_for_reading((dir + absent).c_str(), &missing, &error)) << absent;
        EXPECT_TRUE(missing) << absent;
        EXPECT_NE(error, 0u) << absent;
    }
}

TEST(Environment, ValuesLengthsAndAbsence) {
    env_set("SOFA_TEST_VALUE", "hello");
    // "hello" needs 5 bytes and the terminating zero, so 6 is the smallest buffer that works and
    // the 5 bytes used below are one short.
    char out[6];
    EXPECT_EQ(env_get("SOFA_TEST_VALUE", out, sizeof out), 5);
    EXPECT_STREQ(out, "hello");
    char small[5];
    // -2 means the value exists but does not fit, and the buffer is then made empty instead of
    // holding a cut value; -1 below means there is no such variable.
    EXPECT_EQ(env_get("SOFA_TEST_VALUE", small, sizeof small), -2);
    EXPECT_STREQ(small, "");
    EXPECT_TRUE(env_exists("SOFA_TEST_VALUE"));
    // A null value removes the variable.
    env_set("SOFA_TEST_VALUE", nullptr);
    EXPECT_EQ(env_get("SOFA_TEST_VALUE", out, sizeof out), -1);
    EXPECT_FALSE(env_exists("SOFA_TEST_VALUE"));
}

// How far the clocks move over a sleep is measured by bench/clock.cpp; here only that they never
// go back and that a sleep moves them at all.
TEST(Time, ClocksMoveForward) {
    EXPECT_GT(hires_frequency(), 0);
    int64_t a = hires_counter();
    uint64_t ta = tick_ms();
    int64_t previous = a;
    uint64_t previous_tick = ta;
    for (int i = 0; i < 1000; i++) {
        int64_t now = hires_counter();
        uint64_t tick = tick_ms();
        ASSERT_GE(now, previous);
        ASSERT_GE(tick, previous_tick);
        previous = now;
        previous_tick = tick;
    }
    // 60 ms is long enough to cross a step even of a tick counter that moves every 10 to 16 ms.
    sleep_ms(60);
    EXPECT_GT(hires_counter(), a);
    EXPECT_GT(tick_ms(), ta);
    LocalTime t = local_time();
    // The year is the full one, not the count from 1900 that struct tm holds.
    EXPECT_GE(t.year, 2024);
    EXPECT_TRUE(t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60);
    EXPECT_GT(wall_seconds(), 1700000000);
}

TEST(Time, ProcessCpuTimeGrowsWithWork) {
    double before = process_cpu_seconds();
    // Volatile keeps the compiler from removing the loop's work, and the five-second end stops a
    // CPU clock that stands still from hanging the test.
    volatile uint64_t x = 0;
    uint64_t end = tick_ms() + 5000;
    while (process_cpu_seconds() - before < 0.05 && tick_ms() < end) x = x + 1;
    EXPECT_GE(process_cpu_seconds() - before, 0.05);
}

// The age counts from the process's making, before main: never negative, never behind the wall
// clock's own steps (a unit mix-up of 100 ns ticks or clock ticks shows as a jump or a stall).
TEST(Time, ProcessAgeFollowsTheClock) {
    double a = process_age_seconds();
    ASSERT_GE(a, 0.0);
    EXPECT_LT(a, 3600.0);
    sleep_ms(120);
    double b = process_age_seconds();
    // The bound lies below the 120 ms slept to allow for coarse clock units; the upper one leaves
    // room for a busy machine.
    EXPECT_GT(b - a, 0.09);
    EXPECT_LT(b - a, 5.0);
}

TEST(Window, PlannedSizeOfAWindowedWindowIsItsClientArea) {
    WindowDesc desc = {"SofabayPlanTest", "plan", true, 1600, 900, nullptr, nullptr};
    int w = 0, h = 0;
    ASSERT_TRUE(window_planned_size(&desc, &w, &h));
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 900);
}

static void bump(void* p) {
    ((std::atomic<int>*)p)->fetch_add(1);
}

// Keeps its thread alive until the test sets the flag, so that a join can be made to run out of
// time.
static void wait_a_while(void* p) {
    while (!((std::atomic<bool>*)p)->load()) sleep_ms(1);
}

TEST(Threads, StartJoinAndJoinWithTimeLimit) {
    std::atomic<int> count{0};
    Thread t[4];
    for (Thread& th : t) {
        th = thread_start(bump, &count, 64 * 1024, nullptr);
        ASSERT_NE(th.handle, nullptr);
    }
    for (Thread& th : t) thread_join(&th);
    EXPECT_EQ(count.load(), 4);
    // Joining clears the handle, which marks the Thread as finished.
    EXPECT_EQ(t[0].handle, nullptr);

    std::atomic<bool> stop{false};
    Thread w = thread_start(wait_a_while, &stop, 64 * 1024, nullptr);
    // A join that runs out of time leaves the handle usable, so the same thread can be joined
    // again below.
    EXPECT_FALSE(thread_join_for(&w, 30));
    // This must come before the second join, and the thread must have ended before stop goes out
    // of scope, because the thread reads it.
    stop = true;
    EXPECT_TRUE(thread_join_for(&w, 5000));
}

TEST(Program, FolderIsKnownAndUsesForwardSlashes) {
    char dir[260];
    ASSERT_TRUE(program_folder(dir, sizeof dir));
    EXPECT_GT(strlen(dir), 0u);
    EXPECT_EQ(strchr(dir, '\\'), nullptr);
    // There is no trailing slash, so callers add "/" before a file name.
    EXPECT_NE(dir[strlen(dir) - 1], '/');
    EXPECT_TRUE(folder_exists(dir));
}

TEST(Instance, ASecondClaimSeesTheFirst) {
    // Starts as true so that the false expected below must have been written by the call.
    bool already = true;
    ASSERT_TRUE(instance_claim("Local\\SofabayContractTest", &already, nullptr));
    EXPECT_FALSE(already);
#if defined(SOFA_WIN32)
    // A mutex is per name, so a second claim from the same process sees the first.
    ASSERT_TRUE(instance_claim("Local\\SofabayContractTest", &already, nullptr));
    EXPECT_TRUE(already);
#endif
}

TEST(Registry, MissingKeysAnswerNothing) {
    RegKey k = reg_open("HKLM\\SOFTWARE\\Sofabay\\No\\Such\\Key");
    // A key that can't be opened is a null handle, and the calls below accept it: the reads answer
    // false and closing it does no harm.
    EXPECT_EQ(k.handle, nullptr);
    char out[32] = "x";
    EXPECT_FALSE(reg_string(k, "v", out, sizeof out));
    EXPECT_FALSE(reg_subkeys(k, 0, out, sizeof out));
    reg_close(&k);
}

// The start-up thread's early HID load: where Windows' HID stack is, the listing works (no pad
// needed); elsewhere it says so instead of pretending.
TEST(Pads, TheEarlyHidLoadAnswersForItsPlatform) {
    // A made-up value, so that the code checked below must come from the call.
    uint32_t error = 12345;
#if defined(SOFA_WIN32)
    EXPECT_TRUE(hid_prepare(&error)) << "error " << error;
#else
    EXPECT_FALSE(hid_prepare(&error));
    EXPECT_EQ(error, (uint32_t)PLAT_NOT_SUPPORTED);
    EXPECT_FALSE(gl_load_driver(&error));
    EXPECT_EQ(error, (uint32_t)PLAT_NOT_SUPPORTED);
#endif
}
