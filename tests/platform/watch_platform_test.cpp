// The calls behind the watch of a running game: a started process is seen running until it ends;
// on Windows its id, its job and the windows can be asked about, elsewhere they say so.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "platform/platform.h"
#include "support/test_support.h"

#ifndef SOFA_WRITE_ARGS
#error "the build passes the stand-in game's path as SOFA_WRITE_ARGS"
#endif

// Starts a real helper program and follows it from running to ended through its process and job
// handles, then asks about handles that name nothing. The Windows branches also check which
// processes the job holds and how its counts change when the program ends. Waiting has to come
// before the "ended" checks, and the handles are closed last because those checks still use them.
TEST(WatchCalls, AStartedProcessRunsUntilItEnds) {
    std::string dir = scratch_folder("watch_calls");
    // The path is quoted because it may contain spaces; the program has to stay alive until the
    // checks before process_wait are done.
    std::string line = std::string("\"") + SOFA_WRITE_ARGS + "\" --run 3";
    ProcessStarted started;
    uint32_t error = 0;
    ASSERT_TRUE(process_start(line.c_str(), dir.c_str(), &started, &error)) << error;
    EXPECT_TRUE(process_running(started.process, nullptr));
#if defined(SOFA_WIN32)
    EXPECT_EQ(job_active_processes(started.job, nullptr), 1);
    uint32_t id = process_id_of(started.process, nullptr);
    EXPECT_NE(id, 0u);
    bool in_job = false;
    error = 0;
    EXPECT_TRUE(process_id_in_job(id, started.job, &in_job, &error)) << error;
    EXPECT_TRUE(in_job);
    EXPECT_TRUE(process_id_in_job(current_process_id(), started.job, &in_job, nullptr));
    EXPECT_FALSE(in_job) << "the test program itself is not in the game's job";
#endif
    ASSERT_TRUE(process_wait(started.process, 30000, nullptr));
    EXPECT_FALSE(process_running(started.process, nullptr));
#if defined(SOFA_WIN32)
    EXPECT_EQ(job_active_processes(started.job, nullptr), 0);
    int total = 0;
    // The return value counts processes still active, while total counts each one the job has
    // held, so after the end they are 0 and 1.
    EXPECT_EQ(job_process_counts(started.job, &total, nullptr), 0);
    EXPECT_EQ(total, 1) << "an ended job still counts the process it held";
#endif
    process_close(&started.process);
    job_close(&started.job);
    ProcessHandle none = {nullptr};
    // Cleared so that the code checked below must come from asking about the null handle.
    error = 0;
    EXPECT_FALSE(process_running(none, &error));
    EXPECT_NE(error, 0u);
}

TEST(WatchCalls, WindowsAreListedOnWindowsOnly) {
    EXPECT_NE(current_process_id(), 0u);
    uint32_t error = 0;
    int n = window_list([](Window, const WindowFacts*, void*) { return true; }, nullptr, &error);
    WindowFacts facts;
    Window gone = {nullptr};
#if defined(SOFA_WIN32)
    EXPECT_GE(n, 0) << error;
    EXPECT_FALSE(window_facts(gone, &facts, &error));
#else
    // -1 sets "can't list windows here" apart from an empty list, which would be 0.
    EXPECT_EQ(n, -1);
    EXPECT_EQ(error, (uint32_t)PLAT_NOT_SUPPORTED);
    error = 0;
    EXPECT_FALSE(window_facts(gone, &facts, &error));
    EXPECT_EQ(error, (uint32_t)PLAT_NOT_SUPPORTED);
    EXPECT_FALSE(window_give_foreground(gone, &error));
    // Starts as true to show that the output is set to false even when the call fails.
    bool in_job = true;
    EXPECT_FALSE(process_id_in_job(1, JobHandle{nullptr}, &in_job, &error));
    EXPECT_FALSE(in_job);
#endif
}
