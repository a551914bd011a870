// POSIX processes: a program started with fork and exec from a Windows-style command line, in
// its working folder. Job objects, process names and the shell's link handlers are Windows
// things: those calls answer "not supported".
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/platform.h"

// Splits a command line as Windows programs do: the program is the first word, taken to its
// closing quote when it opens with one; then words split at blanks, where a quote toggles
// quoting, "" inside quotes is a quote, and backslashes escape only a following quote.
static std::vector<std::string> split_command_line(const char* line) {
    std::vector<std::string> words;
    const char* p = line;
    std::string word;
    if (*p == '"') {
        for (p++; *p && *p != '"'; p++) word += *p;
        if (*p == '"') p++;
    } else {
        for (; *p && *p != ' ' && *p != '\t'; p++) word += *p;
    }
    words.push_back(word);
    for (;;) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p) break;
        word.clear();
        bool quoted = false;
        for (; *p && (quoted || (*p != ' ' && *p != '\t'));) {
            if (*p == '\\') {
                size_t slashes = 0;
                while (*p == '\\') slashes++, p++;
                if (*p == '"') {
                    word.append(slashes / 2, '\\');
                    if (slashes % 2) word += '"', p++;
                } else {
                    word.append(slashes, '\\');
                }
            } else if (*p == '"') {
                if (quoted && p[1] == '"') {
                    word += '"';
                    p += 2;
                } else {
                    quoted = !quoted;
                    p++;
                }
            } else {
                word += *p++;
            }
        }
        words.push_back(word);
    }
    return words;
}

bool process_start(const char* command_line, const char* folder, ProcessStarted* out,
                   uint32_t* os_error) {
    *out = ProcessStarted{};
    out->job_error = PLAT_NOT_SUPPORTED;
    std::vector<std::string> words = split_command_line(command_line);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    // The child reports a failed chdir or exec through a close-on-exec pipe: nothing read
    // means exec worked.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        if (os_error) *os_error = (uint32_t)errno;
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        int e = errno;
        close(report[0]);
        close(report[1]);
        if (os_error) *os_error = (uint32_t)e;
        return false;
    }
    if (pid == 0) {
        int e = 0;
        if (folder && *folder && chdir(folder) != 0) {
            e = errno;
        } else {
            execv(argv[0], argv.data());
            e = errno;
        }
        ssize_t ignored = write(report[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int child_error = 0;
    ssize_t got;
    do {
        got = read(report[0], &child_error, sizeof child_error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == (ssize_t)sizeof child_error) {
        waitpid(pid, nullptr, 0);
        if (os_error) *os_error = (uint32_t)child_error;
        return false;
    }
    out->process.handle = (void*)(intptr_t)pid;
    return true;
}

bool process_wait(ProcessHandle process, int ms, uint32_t* exit_code) {
    if (!process.handle) return false;
    pid_t pid = (pid_t)(intptr_t)process.handle;
    for (int waited = 0;; waited += 5) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (exit_code) *exit_code = WIFEXITED(status) ? (uint32_t)WEXITSTATUS(status) : 128u + (uint32_t)WTERMSIG(status);
            return true;
        }
        if (r < 0 || (ms >= 0 && waited >= ms)) return false;
        struct timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

void process_close(ProcessHandle* process) {
    // Reaps it when it has already ended; one still running is left to run.
    if (process->handle) waitpid((pid_t)(intptr_t)process->handle, nullptr, WNOHANG);
    process->handle = nullptr;
}

void job_close(JobHandle* job) {
    job->handle = nullptr;
}

int job_active_processes(JobHandle job, uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return -1;
}

int job_process_counts(JobHandle job, int* total, uint32_t* os_error) {
    if (total) *total = 0;
    return job_active_processes(job, os_error);
}

int process_count_named(const char* file_name, uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return -1;
}

void allow_foreground_to_any() {}

bool scheme_registered(const char* scheme, uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}

int shell_open_link(const char* link) {
    return -1;
}
