// The POSIX implementation of the platform seam: files, environment, time, threads. What POSIX
// has no counterpart for (registry, windows, OpenGL through WGL) answers "not supported".
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"

static std::string fix_slashes(const char* path) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// ---- files ------------------------------------------------------------------------------------

// Reads an open file whole and closes it.
static FileText read_open_file(int fd) {
    FileText out = {nullptr, 0};
    if (fd < 0) return out;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > READ_WHOLE_FILE_LIMIT) {
        close(fd);
        return out;
    }
    size_t size = (size_t)st.st_size;
    char* data = (char*)malloc(size + 1);
    size_t got = 0;
    while (data && got < size) {
        ssize_t n = read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += (size_t)n;
    }
    if (data && got == size) {
        data[size] = 0;
        out.data = data;
        out.size = size;
    } else {
        free(data);
    }
    close(fd);
    return out;
}

FileText read_whole_file(const char* path) {
    // Plain descriptor calls: a stdio stream would add a buffer and a second fstat per file, and
    // scans read thousands of small files.
    return read_open_file(open(fix_slashes(path).c_str(), O_RDONLY | O_CLOEXEC));
}

int list_folder(const char* folder, FolderVisitor visit, void* context) {
    std::string base = fix_slashes(folder);
    DIR* dir = opendir(base.c_str());
    if (!dir) return -1;
    int count = 0;
    while (struct dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        // The entry's type comes with it on most file systems; only links and unknown types are
        // asked about, so a folder of thousands of files costs no call per entry.
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            std::string full = base + "/" + e->d_name;
            struct stat lst;
            if (lstat(full.c_str(), &lst) != 0) continue;
            if (S_ISLNK(lst.st_mode)) {
                // A link to a folder stands for a junction: never followed; a link to a file is a file.
                struct stat st;
                if (stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
                type = DT_REG;
            } else {
                type = S_ISDIR(lst.st_mode) ? DT_DIR : DT_REG;
            }
        }
        visit(e->d_name, type == DT_DIR, context);
        count++;
    }
    closedir(dir);
    return count;
}

int list_folder_entries(const char* folder, FolderEntryVisitor visit, void* context) {
    std::string base = fix_slashes(folder);
    DIR* dir = opendir(base.c_str());
    if (!dir) return -1;
    int fd = dirfd(dir);
    int count = 0;
    while (struct dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        struct stat lst;
        if (fstatat(fd, e->d_name, &lst, AT_SYMLINK_NOFOLLOW) != 0) continue;
        bool is_folder = S_ISDIR(lst.st_mode);
        if (S_ISLNK(lst.st_mode)) {
            // As in list_folder: a link to a folder stands for a junction and is left out.
            if (fstatat(fd, e->d_name, &lst, 0) != 0 || S_ISDIR(lst.st_mode)) continue;
        }
        FolderEntry entry = {e->d_name, is_folder, is_folder ? 0 : (int64_t)lst.st_size,
                             (int64_t)lst.st_ctime};
        visit(&entry, context);
        count++;
    }
    closedir(dir);
    return count;
}

// ---- open folders ----------------------------------------------------------------------------

// The handle holds the descriptor plus one, so that zero stays "none".
static int folder_fd(FolderHandle folder) { return (int)(intptr_t)folder.value - 1; }

FolderHandle folder_open(const char* path) {
    int fd = open(fix_slashes(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return FolderHandle{fd < 0 ? nullptr : (void*)(intptr_t)(fd + 1)};
}

void folder_close(FolderHandle* folder) {
    if (folder->value) close(folder_fd(*folder));
    folder->value = nullptr;
}

FileText read_whole_file_in(FolderHandle folder, const char* name) {
    if (!folder.value) return FileText{nullptr, 0};
    return read_open_file(openat(folder_fd(folder), name, O_RDONLY | O_CLOEXEC));
}

// One listed entry as list_folder gives it; false when it is left out (a link to a folder, or
// one that vanished). Only links and unknown types are asked about.
static bool entry_kind(int dir, const char* name, unsigned char type, bool* is_folder) {
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) return false;
    if (type == DT_UNKNOWN || type == DT_LNK) {
        struct stat st;
        if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISLNK(st.st_mode)) {
            if (fstatat(dir, name, &st, 0) != 0 || S_ISDIR(st.st_mode)) return false;
            type = DT_REG;
        } else {
            type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
    }
    *is_folder = type == DT_DIR;
    return true;
}

int list_folder_in(FolderHandle folder, const char* name, FolderVisitor visit, void* context) {
    if (!folder.value) return -1;
    int fd = openat(folder_fd(folder), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int count = 0;
    bool is_folder = false;
#if defined(__linux__)
    // The raw listing call: opendir would add a status call and a 32 KB buffer per folder, and a
    // scan lists a thousand small folders.
    alignas(8) char buffer[8192];
    for (;;) {
        ssize_t n = getdents64(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const struct dirent64* e = (const struct dirent64*)(buffer + at);
            at += e->d_reclen;
            if (!entry_kind(fd, e->d_name, e->d_type, &is_folder)) continue;
            visit(e->d_name, is_folder, context);
            count++;
        }
    }
    close(fd);
#else
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return -1;
    }
    while (struct dirent* e = readdir(dir)) {
        if (!entry_kind(fd, e->d_name, e->d_type, &is_folder)) continue;
        visit(e->d_name, is_folder, context);
        count++;
    }
    closedir(dir);
#endif
    return count;
}

int64_t read_file_at(const char* path, int64_t offset, void* out, size_t size) {
    int fd = open(fix_slashes(path).c_str(), O_RDONLY);
    if (fd < 0) return -1;
    struct stat st;
    int64_t got = -1;
    if (offset >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        got = 0;
        while ((size_t)got < size) {
            ssize_t n = pread(fd, (char*)out + got, size - (size_t)got, (off_t)(offset + got));
            if (n < 0) {
                if (errno == EINTR) continue;
                got = -1;
                break;
            }
            if (n == 0) break;
            got += n;
        }
    }
    close(fd);
    return got;
}

static FileInfo info_of(const struct stat& st) {
    FileInfo info = {};
    info.exists = true;
    info.is_folder = S_ISDIR(st.st_mode);
    // As Windows' read-only attribute: no write bit at all. An access check would cost a second
    // call per file, and scans ask about thousands of files.
    info.read_only = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    info.size = (int64_t)st.st_size;
    info.modified = (int64_t)st.st_mtime;
    // POSIX keeps no creation time; the status change time is the nearest stand-in.
    info.created = (int64_t)st.st_ctime;
    return info;
}

FileInfo file_info(const char* path) {
    struct stat st;
    if (stat(fix_slashes(path).c_str(), &st) != 0) return FileInfo{};
    return info_of(st);
}

FileInfo file_info_in(FolderHandle folder, const char* name) {
    struct stat st;
    if (!folder.value || fstatat(folder_fd(folder), name, &st, 0) != 0) return FileInfo{};
    return info_of(st);
}

bool listing_has_created_times() { return false; }

bool create_folder(const char* path) {
    return mkdir(fix_slashes(path).c_str(), 0755) == 0;
}

FILE* open_file(const char* path, const char* mode) {
    return fopen(fix_slashes(path).c_str(), mode);
}

FILE* open_file_for_reading(const char* path, bool* missing, uint32_t* os_error) {
    FILE* f = fopen(fix_slashes(path).c_str(), "rb");
    int error = f ? 0 : errno;
    if (missing) *missing = error == ENOENT || error == ENOTDIR;
    if (os_error) *os_error = (uint32_t)error;
    return f;
}

uint32_t last_file_error() {
    return (uint32_t)errno;
}

void clear_file_error() {
    errno = 0;
}

bool file_flush_to_disk(FILE* file, uint32_t* os_error) {
    if (fflush(file) == 0 && fsync(fileno(file)) == 0) return true;
    // A character device such as /dev/full can't be synced; the flush failing is what counts.
    if (errno == EINVAL || errno == EROFS) return true;
    if (os_error) *os_error = (uint32_t)errno;
    return false;
}

bool replace_file(const char* from, const char* to, uint32_t* os_error) {
    if (rename(fix_slashes(from).c_str(), fix_slashes(to).c_str()) == 0) {
        // Written through: the folder entry reaches the disk as MOVEFILE_WRITE_THROUGH asks.
        std::string target = fix_slashes(to);
        size_t slash = target.find_last_of('/');
        int fd = open(slash == std::string::npos ? "." : target.substr(0, slash ? slash : 1).c_str(), O_RDONLY);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
        return true;
    }
    if (os_error) *os_error = (uint32_t)errno;
    return false;
}

bool delete_file(const char* path) {
    return unlink(fix_slashes(path).c_str()) == 0;
}

bool remove_folder(const char* path) {
    return rmdir(fix_slashes(path).c_str()) == 0;
}

bool program_folder(char* out, size_t width) {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return false;
    buffer[n] = 0;
    char* slash = strrchr(buffer, '/');
    if (slash) *slash = 0;
    if (strlen(buffer) >= width) return false;
    strcpy(out, buffer);
    return true;
}

// ---- environment ------------------------------------------------------------------------------

int env_get(const char* name, char* out, size_t width) {
    if (width) out[0] = 0;
    const char* v = getenv(name);
    if (!v) return -1;
    size_t n = strlen(v);
    if (n + 1 > width) return -2;
    memcpy(out, v, n + 1);
    return (int)n;
}

bool env_exists(const char* name) {
    return getenv(name) != nullptr;
}

void env_set(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

// ---- time -------------------------------------------------------------------------------------

int64_t hires_counter() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

int64_t hires_frequency() {
    return 1000000000;
}

double process_cpu_seconds() {
    struct rusage u;
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    return (double)(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (double)(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// /proc/self/stat's 22nd field is the start in clock ticks after boot; CLOCK_BOOTTIME counts the same.
double process_age_seconds() {
    FILE* f = fopen("/proc/self/stat", "rb");
    if (!f) return -1;
    char text[1024];
    size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    text[n] = 0;
    const char* p = strrchr(text, ')');  // the program's name may hold spaces and brackets
    if (!p) return -1;
    unsigned long long start = 0;
    int field = 2;
    for (p++; *p && field < 22; p++)
        if (*p == ' ') field++;
    if (field != 22 || sscanf(p, "%llu", &start) != 1) return -1;
    long hz = sysconf(_SC_CLK_TCK);
    struct timespec ts;
    if (hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return -1;
    double age = (double)ts.tv_sec + (double)ts.tv_nsec / 1e9 - (double)start / (double)hz;
    return age < 0 ? 0 : age;
}

uint64_t tick_ms() {
    return (uint64_t)(hires_counter() / 1000000);
}

int64_t wall_seconds() {
    return (int64_t)time(nullptr);
}

void sleep_ms(int ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void cpu_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

LocalTime local_time() {
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    LocalTime out = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
    return out;
}

void timer_resolution_begin() {}
void timer_resolution_end() {}

PaceTimer pace_timer_create() {
    PaceTimer t = {nullptr};
    return t;
}

bool pace_timer_wait(PaceTimer timer, double seconds) {
    return false;
}

// ---- threads ----------------------------------------------------------------------------------

struct ThreadStart {
    ThreadFunction function;
    void* argument;
};

static void* thread_entry(void* p) {
    ThreadStart start = *(ThreadStart*)p;
    free(p);
    start.function(start.argument);
    return nullptr;
}

Thread thread_start(ThreadFunction function, void* argument, size_t stack_bytes, uint32_t* os_error) {
    Thread t = {nullptr};
    ThreadStart* start = (ThreadStart*)malloc(sizeof(ThreadStart));
    if (!start) return t;
    start->function = function;
    start->argument = argument;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // The sanitizers need more stack than the program's own figures; never go below 1 MiB here.
    size_t stack = stack_bytes < (1u << 20) ? (1u << 20) : stack_bytes;
    pthread_attr_setstacksize(&attr, stack);
    pthread_t* id = (pthread_t*)malloc(sizeof(pthread_t));
    int rc = id ? pthread_create(id, &attr, thread_entry, start) : ENOMEM;
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        if (os_error) *os_error = (uint32_t)rc;
        free(start);
        free(id);
        return t;
    }
    t.handle = id;
    return t;
}

void thread_join(Thread* thread) {
    if (!thread->handle) return;
    pthread_join(*(pthread_t*)thread->handle, nullptr);
    free(thread->handle);
    thread->handle = nullptr;
}

bool thread_join_for(Thread* thread, int ms) {
    if (!thread->handle) return true;
    struct timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += (long)(ms % 1000) * 1000000;
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec++;
        deadline.tv_nsec -= 1000000000;
    }
    if (pthread_timedjoin_np(*(pthread_t*)thread->handle, nullptr, &deadline) != 0) return false;
    free(thread->handle);
    thread->handle = nullptr;
    return true;
}

void thread_detach(Thread* thread) {
    if (!thread->handle) return;
    pthread_detach(*(pthread_t*)thread->handle);
    free(thread->handle);
    thread->handle = nullptr;
}

// ---- registry: none here ----------------------------------------------------------------------

RegKey reg_open(const char*) {
    RegKey k = {nullptr};
    return k;
}
void reg_close(RegKey* key) {
    key->handle = nullptr;
}
bool reg_subkeys(RegKey, int, char*, size_t) {
    return false;
}
bool reg_string(RegKey, const char*, char*, size_t) {
    return false;
}
bool reg_dword(RegKey, const char*, uint32_t*) {
    return false;
}
bool reg_get_string(RegRoot, const char*, const char*, char*, size_t) {
    return false;
}
bool reg_get_dword(RegRoot, const char*, const char*, uint32_t*) {
    return false;
}

// ---- single instance and messages -------------------------------------------------------------

bool instance_claim(const char* name, bool* already_running, uint32_t* os_error) {
    *already_running = false;
    std::string lock = std::string("/tmp/") + name;
    for (size_t i = 5; i < lock.size(); i++)
        if (lock[i] == '/' || lock[i] == '\\') lock[i] = '_';
    int fd = open((lock + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0) {
        if (os_error) *os_error = (uint32_t)errno;
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *already_running = errno == EWOULDBLOCK;
        close(fd);
        return *already_running;
    }
    return true;  // the descriptor stays open for the life of the process
}

bool instance_raise(const char*) {
    return false;
}

void message_box(const char* text, const char* caption, MessageIcon) {
    fprintf(stderr, "%s: %s\n", caption, text);
}

void process_setup() {}

bool file_set_modified(const char* path, int64_t seconds) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = (time_t)seconds;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, fix_slashes(path).c_str(), times, 0) == 0;
}

uint32_t fixed_drives(uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return 0;
}

uint32_t browsable_drives(uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return 0;
}
