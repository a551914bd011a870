// The Win32 implementation of the platform seam: files, environment, time, threads, registry,
// single instance and message boxes. The process runs with UTF-8 as its code page, so the ANSI
// ("A") functions take and give UTF-8.
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"

// Carries the platform calls out through Win32 and the C runtime, and hands failures back as
// false, a null or a negative value, with the system's code in os_error where a function takes
// one. The folder-relative functions join the entry's name to the path kept in the handle and pass
// the result to the path-based ones. Folder, thread and registry handles belong to the caller, who
// ends each with its close, join or detach call; those calls null the handle they are given, but
// not copies of it. File times pass through one conversion to Unix seconds, and registry keys
// opened by name can be redirected by an environment variable.
static void fix_slashes(char* s) {
    for (; *s; s++)
        if (*s == '/') *s = '\\';
}

// A FILETIME counts 100 ns steps from 1601: dividing by 10,000,000 gives seconds, and
// 11,644,473,600 of them lie between 1601 and 1970. So 116444736000000000 becomes 0. An unset
// (zero) time also stays 0 instead of turning into a date in 1601.
static int64_t filetime_to_unix(FILETIME ft) {
    uint64_t v = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    if (v == 0) return 0;
    return (int64_t)(v / 10000000ull) - 11644473600ll;
}

// ---- files ------------------------------------------------------------------------------------

FileText read_whole_file(const char* path) {
    FileText out = {nullptr, 0};
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return out;
    LARGE_INTEGER size;
    // The size is tested at full 64-bit width, before it is narrowed to a DWORD below.
    if (!GetFileSizeEx(f, &size) || size.QuadPart > READ_WHOLE_FILE_LIMIT) {
        CloseHandle(f);
        return out;
    }
    DWORD n = (DWORD)size.QuadPart;
    char* data = (char*)malloc((size_t)n + 1);
    DWORD got = 0;
    // A short read counts as a failure, so a caller never gets part of a file. An empty file skips
    // the read and returns a non-null "" with size 0, which tells it apart from a failure's null
    // data. The extra byte allocated holds the terminator.
    if (data && (n == 0 || (ReadFile(f, data, n, &got, nullptr) && got == n))) {
        data[n] = 0;
        out.data = data;
        out.size = n;
    } else {
        free(data);
    }
    CloseHandle(f);
    return out;
}

int list_folder(const char* folder, FolderVisitor visit, void* context) {
    // Sized in bytes for UTF-8: the OS's own limit counts characters, and it says when it is passed.
    char pattern[MAX_PATH * 3 + 8];
    if (snprintf(pattern, sizeof pattern, "%s/*", folder) >= (int)sizeof pattern) return -1;
    WIN32_FIND_DATAA fd;
    // No short names to make and a larger fetch per call: both cost per entry in big folders.
    HANDLE h = FindFirstFileExA(pattern, FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    // A folder that can't be listed gives -1, so it is not confused with a count of 0.
    if (h == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    do {
        // In a do-while, continue jumps to the condition, so FindNextFileA still advances past a
        // skipped entry.
        if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0) continue;
        bool is_folder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Links and junctions to folders are never followed, so no scan can loop.
        if (is_folder && (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            (fd.dwReserved0 == IO_REPARSE_TAG_SYMLINK || fd.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT))
            continue;
        // The name lies in fd, which the next FindNextFileA overwrites: a visitor that wants to
        // keep it must copy it.
        visit(fd.cFileName, is_folder, context);
        count++;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return count;
}

// The same walk as list_folder, but each entry also brings its size and creation time. Both come
// from the find data, so no file has to be opened for them.
int list_folder_entries(const char* folder, FolderEntryVisitor visit, void* context) {
    // Sized in bytes for UTF-8: the OS's own limit counts characters, and it says when it is passed.
    char pattern[MAX_PATH * 3 + 8];
    if (snprintf(pattern, sizeof pattern, "%s/*", folder) >= (int)sizeof pattern) return -1;
    WIN32_FIND_DATAA fd;
    // The basic level skips the short 8.3 names, and large fetches cut the trips to the driver.
    HANDLE h = FindFirstFileExA(pattern, FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    do {
        if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0) continue;
        bool is_folder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // dwReserved0 holds a reparse tag only when the reparse attribute is set, so that is
        // tested first. Folders with other tags are still reported.
        if (is_folder && (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            (fd.dwReserved0 == IO_REPARSE_TAG_SYMLINK || fd.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT))
            continue;
        // The size arrives as two 32-bit halves: high 1 and low 5 make 4294967301. The entry and
        // the name it points to last only for the duration of the visit.
        FolderEntry entry = {fd.cFileName, is_folder,
                             is_folder ? 0 : (int64_t)(((uint64_t)fd.nFileSizeHigh << 32) | fd.nFileSizeLow),
                             filetime_to_unix(fd.ftCreationTime)};
        visit(&entry, context);
        count++;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return count;
}

// ---- open folders ----------------------------------------------------------------------------

// The handle holds the folder's path: the ANSI calls take whole paths, so an entry is reached by
// joining its name to it (a handle-relative open would need the native API).
FolderHandle folder_open(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it must be ruled
    // out before that bit is tested.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FolderHandle{nullptr};
    // The copied path belongs to the handle until folder_close. If the copy can't be allocated,
    // the caller sees the same null handle as for a missing folder.
    return FolderHandle{_strdup(path)};
}

// Handles are passed around by value and copies share one string, so after this call no copy may
// be used. Closing the same variable twice does nothing, since its value is null by then.
void folder_close(FolderHandle* folder) {
    free(folder->value);
    folder->value = nullptr;
}

// The path of an entry of an open folder; false when there is no folder or it doesn't fit.
static bool entry_path(FolderHandle folder, const char* name, char* out, size_t width) {
    if (!folder.value) return false;
    int n = snprintf(out, width, "%s/%s", (const char*)folder.value, name);
    // snprintf returns the untruncated length, so n equal to width already means the terminator
    // had no room.
    return n > 0 && (size_t)n < width;
}

FileText read_whole_file_in(FolderHandle folder, const char* name) {
    char path[MAX_PATH * 3 + 8];
    if (!entry_path(folder, name, path, sizeof path)) return FileText{nullptr, 0};
    return read_whole_file(path);
}

int list_folder_in(FolderHandle folder, const char* name, FolderVisitor visit, void* context) {
    char path[MAX_PATH * 3 + 8];
    if (!entry_path(folder, name, path, sizeof path)) return -1;
    return list_folder(path, visit, context);
}

// Returns how many bytes were read: fewer than size when the file ends first, and 0 when offset
// lies at or past the end. Any failure gives -1, even after some bytes have already been written
// to out.
int64_t read_file_at(const char* path, int64_t offset, void* out, size_t size) {
    if (offset < 0) return -1;
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return -1;
    int64_t got = -1;
    LARGE_INTEGER at;
    at.QuadPart = offset;
    // Only disk files have a position to seek to; pipes and devices are turned away here and leave
    // got at -1.
    if (GetFileType(f) == FILE_TYPE_DISK && SetFilePointerEx(f, at, nullptr, FILE_BEGIN)) {
        got = 0;
        while ((size_t)got < size) {
            // ReadFile takes a 32-bit count, so a large request is split into pieces of at most
            // 256 MiB: 600 MiB is read as 256, 256 and 88.
            DWORD want = (DWORD)((size - (size_t)got) > 0x10000000 ? 0x10000000 : size - (size_t)got);
            DWORD n = 0;
            if (!ReadFile(f, (char*)out + got, want, &n, nullptr)) {
                got = -1;
                break;
            }
            // A successful read of zero bytes is the end of the file, not an error.
            if (n == 0) break;
            got += n;
        }
    }
    CloseHandle(f);
    return got;
}

FileInfo file_info(const char* path) {
    FileInfo info = {};
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Any failure, not just a missing file, returns the zeroed info with exists false.
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return info;
    info.exists = true;
    info.is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    info.size = ((int64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    info.created = filetime_to_unix(data.ftCreationTime);
    info.modified = filetime_to_unix(data.ftLastWriteTime);
    return info;
}

FileInfo file_info_in(FolderHandle folder, const char* name) {
    char path[MAX_PATH * 3 + 8];
    if (!entry_path(folder, name, path, sizeof path)) return FileInfo{};
    return file_info(path);
}

bool listing_has_created_times() { return true; }

bool create_folder(const char* path) {
    return CreateDirectoryA(path, nullptr) != 0;
}

FILE* open_file(const char* path, const char* mode) {
    return fopen(path, mode);
}

FILE* open_file_for_reading(const char* path, bool* missing, uint32_t* os_error) {
    // Shared like read_whole_file, so that only another program's lock stops the read.
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    FILE* f = nullptr;
    if (h != INVALID_HANDLE_VALUE) {
        // Ownership moves up one layer at a time: the descriptor takes over the handle, then the
        // FILE takes over the descriptor. Each failure below therefore closes only the outermost
        // layer reached, and after success the caller's fclose closes all of them.
        int fd = _open_osfhandle((intptr_t)h, _O_RDONLY | _O_BINARY);
        if (fd < 0) {
            error = ERROR_TOO_MANY_OPEN_FILES;
            CloseHandle(h);
        } else if (!(f = _fdopen(fd, "rb"))) {
            error = ERROR_TOO_MANY_OPEN_FILES;
            _close(fd);
        }
    }
    // Both outputs are written on success too, as false and 0, so the caller need not preset them.
    if (missing) *missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    if (os_error) *os_error = error;
    return f;
}

uint32_t last_file_error() {
    // The C runtime keeps the system's code of its last failed call beside errno.
    if (_doserrno) return (uint32_t)_doserrno;
    // errno has its own numbering, which differs from the system's. A full disk is translated to
    // the system's code; other values are passed on as they are.
    return errno == ENOSPC ? ERROR_DISK_FULL : (uint32_t)errno;
}

// The C runtime sets these on failure but does not reset them on success. Clear them before the
// calls to be checked, or last_file_error may report an older failure.
void clear_file_error() {
    errno = 0;
    _doserrno = 0;
}

bool file_flush_to_disk(FILE* file, uint32_t* os_error) {
    // The runtime's own buffer must be emptied first: FlushFileBuffers only knows about bytes that
    // have already reached the system.
    if (fflush(file) != 0) {
        if (os_error) *os_error = last_file_error();
        return false;
    }
    if (FlushFileBuffers((HANDLE)_get_osfhandle(_fileno(file)))) return true;
    if (os_error) *os_error = GetLastError();
    return false;
}

// With write-through the call doesn't return before the move has reached the disk. Copying is not
// allowed as a fallback, so from and to must be on the same volume.
bool replace_file(const char* from, const char* to, uint32_t* os_error) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    if (os_error) *os_error = GetLastError();
    return false;
}

bool delete_file(const char* path) {
    return DeleteFileA(path) != 0;
}

// Only an empty folder can be removed this way; one with entries makes the call fail.
bool remove_folder(const char* path) {
    return RemoveDirectoryA(path) != 0;
}

bool program_folder(char* out, size_t width) {
    char buffer[260];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A path that doesn't fit is truncated and reported as the full buffer size, so n >= sizeof
    // buffer means the path is incomplete.
    if (n == 0 || n >= sizeof buffer) return false;
    // Dropping the last part leaves the folder without a trailing slash: "C:\Games\app.exe" ends
    // up as "C:/Games". out is written only once the result is known to fit.
    char* cut = strrchr(buffer, '\\');
    if (cut) *cut = 0;
    for (char* p = buffer; *p; p++)
        if (*p == '\\') *p = '/';
    if (strlen(buffer) >= width) return false;
    strcpy(out, buffer);
    return true;
}

// ---- environment ------------------------------------------------------------------------------

int env_get(const char* name, char* out, size_t width) {
    if (width) out[0] = 0;
    // A return of 0 means either an empty value or no variable, and only the last error tells them
    // apart. It is cleared first so that an earlier call's error can't be mistaken for this one's.
    // The results are the length, 0 for empty, -1 for not set and -2 for too long.
    SetLastError(0);
    DWORD n = GetEnvironmentVariableA(name, out, (DWORD)width);
    if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return -1;
        return 0;
    }
    // When the value doesn't fit, n is the size needed with the terminator; when it fits, n is the
    // length without it. With width 4, "abc" gives 3 and is kept, while "abcd" gives 5 and becomes
    // -2.
    if (n >= width) {
        if (width) out[0] = 0;
        return -2;
    }
    return (int)n;
}

bool env_exists(const char* name) {
    char one[2];
    SetLastError(0);
    // Two bytes are enough, as the value itself isn't wanted: a longer one still returns its
    // required size, which is above 0. An empty one returns 0 and is recognised by the error.
    DWORD n = GetEnvironmentVariableA(name, one, sizeof one);
    return n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

// A null value removes the variable.
void env_set(const char* name, const char* value) {
    SetEnvironmentVariableA(name, value);
}

// ---- time -------------------------------------------------------------------------------------

int64_t hires_counter() {
    LARGE_INTEGER v;
    QueryPerformanceCounter(&v);
    return v.QuadPart;
}

// The frequency is fixed while the system runs, so it is asked once and kept; 0 marks it as not
// asked yet.
int64_t hires_frequency() {
    static int64_t frequency;
    if (!frequency) {
        LARGE_INTEGER v;
        QueryPerformanceFrequency(&v);
        frequency = v.QuadPart;
    }
    return frequency;
}

// Kernel and user time are summed over the threads of the process, so on several cores the result
// can grow faster than the clock.
double process_cpu_seconds() {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
    auto ticks = [](FILETIME t) { return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime; };
    return (double)(ticks(kernel) + ticks(user)) / 1e7;  // 100 ns units
}

double process_age_seconds() {
    FILETIME created, ended, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return -1;
    GetSystemTimePreciseAsFileTime(&now);
    auto ticks = [](FILETIME t) { return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime; };
    // Wall time can be set back to before the process started. The values are unsigned, so without
    // this test the subtraction would wrap to a huge age.
    if (ticks(now) < ticks(created)) return -1;
    return (double)(ticks(now) - ticks(created)) / 1e7;
}

uint64_t tick_ms() {
    return GetTickCount64();
}

int64_t wall_seconds() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return filetime_to_unix(ft);
}

void sleep_ms(int ms) {
    // A negative int would become a huge DWORD, and -1 would be INFINITE, a sleep without end.
    Sleep(ms < 0 ? 0 : (DWORD)ms);
}

void cpu_pause() {
    YieldProcessor();
}

LocalTime local_time() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    LocalTime out = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
    return out;
}

// Each call needs a matching timer_resolution_end, which must pass the same period.
void timer_resolution_begin() {
    timeBeginPeriod(1);
}

void timer_resolution_end() {
    timeEndPeriod(1);
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// SDK headers from before this flag existed don't define it.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// A system that doesn't know the high-resolution flag refuses the timer and leaves a null handle.
// pace_timer_wait then returns false at once, without having waited.
PaceTimer pace_timer_create() {
    PaceTimer t = {CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS)};
    return t;
}

bool pace_timer_wait(PaceTimer timer, double seconds) {
    if (!timer.handle) return false;
    LARGE_INTEGER due;
    // A negative due time counts from now: 0.004 seconds becomes -40000.
    due.QuadPart = -(LONGLONG)(seconds * 1e7);  // relative, in 100 ns units
    if (!SetWaitableTimer(timer.handle, &due, 0, nullptr, nullptr, FALSE)) return false;
    // The wait is capped at 100 ms and its result is not looked at, so true means that the timer
    // was set and waited on, not that a longer time has fully passed.
    WaitForSingleObject(timer.handle, 100);
    return true;
}

// ---- threads ----------------------------------------------------------------------------------

struct ThreadStart {
    ThreadFunction function;
    void* argument;
};

static unsigned __stdcall thread_entry(void* p) {
    // The record was allocated by thread_start and belongs to this thread once it runs. It is
    // copied and freed first, so it isn't held for as long as the function runs.
    ThreadStart start = *(ThreadStart*)p;
    free(p);
    start.function(start.argument);
    return 0;
}

Thread thread_start(ThreadFunction function, void* argument, size_t stack_bytes, uint32_t* os_error) {
    Thread t = {nullptr};
    ThreadStart* start = (ThreadStart*)malloc(sizeof(ThreadStart));
    if (!start) return t;
    start->function = function;
    start->argument = argument;
    // _beginthreadex sets up the C runtime's per-thread state, which a bare CreateThread leaves
    // out. The flag makes stack_bytes the reserved size; without it, it would be the amount
    // committed at the start.
    uintptr_t h = _beginthreadex(nullptr, (unsigned)stack_bytes, thread_entry, start,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!h) {
        if (os_error) *os_error = GetLastError();
        // No thread was started to free the record, so it is still owned here.
        free(start);
        return t;
    }
    t.handle = (void*)h;
    return t;
}

void thread_join(Thread* thread) {
    // The handle is null after a join, a detach or a failed start, so joining again returns at
    // once.
    if (!thread->handle) return;
    WaitForSingleObject(thread->handle, INFINITE);
    CloseHandle(thread->handle);
    thread->handle = nullptr;
}

// True means the thread has ended and its handle is closed, or that there was none. On a timeout
// the handle is kept, so the thread can be waited for again; ms 0 only asks whether it has ended.
bool thread_join_for(Thread* thread, int ms) {
    if (!thread->handle) return true;
    if (WaitForSingleObject(thread->handle, (DWORD)ms) != WAIT_OBJECT_0) return false;
    CloseHandle(thread->handle);
    thread->handle = nullptr;
    return true;
}

// Closing the handle doesn't stop the thread. It runs on, but can no longer be joined or waited
// for through this handle.
void thread_detach(Thread* thread) {
    if (!thread->handle) return;
    CloseHandle(thread->handle);
    thread->handle = nullptr;
}

// ---- registry ---------------------------------------------------------------------------------

static HKEY root_key(RegRoot root) {
    switch (root) {
        case REG_ROOT_HKLM: return HKEY_LOCAL_MACHINE;
        case REG_ROOT_HKCU: return HKEY_CURRENT_USER;
        default: return HKEY_CLASSES_ROOT;
    }
}

RegKey reg_open(const char* key_name) {
    RegKey out = {nullptr};
    char full[700];
    char redirect[300];
    HKEY root;
    const char* sub;
    // A non-empty SOFA_REG_ROOT moves the lookup below that key of the current user, with the
    // root's name kept as part of the path. With "Software\Test", the key "HKLM/SOFTWARE/App" is
    // opened as HKCU\Software\Test\HKLM\SOFTWARE\App.
    if (env_get("SOFA_REG_ROOT", redirect, sizeof redirect) > 0) {
        if (snprintf(full, sizeof full, "%s\\%s", redirect, key_name) < 0) return out;
        root = HKEY_CURRENT_USER;
        sub = full;
    } else {
        // A name is four letters of root, one separator and the rest. Requiring five characters
        // keeps key_name + 5 inside the string: "HKLM/" points at its terminator and opens the
        // root itself, while "HKLM" is refused.
        if (strlen(key_name) < 5) return out;
        if (strncmp(key_name, "HKLM", 4) == 0)
            root = HKEY_LOCAL_MACHINE;
        else if (strncmp(key_name, "HKCU", 4) == 0)
            root = HKEY_CURRENT_USER;
        else if (strncmp(key_name, "HKCR", 4) == 0)
            root = HKEY_CLASSES_ROOT;
        else
            return out;
        snprintf(full, sizeof full, "%s", key_name + 5);
        sub = full;
    }
    // Callers may write keys with forward slashes, but the registry separates only by backslashes.
    // The copy in full is changed, not the caller's string.
    fix_slashes(full);
    HKEY key;
    // The 64-bit view is asked for explicitly, so a 32-bit build sees the same keys; those of
    // 32-bit programs must then be named through WOW6432Node.
    if (RegOpenKeyExA(root, sub, 0, KEY_READ | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) out.handle = key;
    return out;
}

void reg_close(RegKey* key) {
    if (key->handle) RegCloseKey((HKEY)key->handle);
    key->handle = nullptr;
}

// Meant to be called with index 0, 1, 2 and so on until it returns false. False also comes back
// for a name that doesn't fit in width.
bool reg_subkeys(RegKey key, int index, char* out, size_t width) {
    if (!key.handle || width == 0) return false;
    DWORD n = (DWORD)width;
    return RegEnumKeyExA((HKEY)key.handle, (DWORD)index, out, &n, nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

bool reg_string(RegKey key, const char* value, char* out, size_t width) {
    if (!key.handle || width == 0) return false;
    DWORD n = (DWORD)width;
    // RRF_NOEXPAND returns references such as %ProgramFiles% as written. RegGetValueA also makes
    // sure the string is terminated, which a plain query does not, and it fails if the value
    // doesn't fit.
    if (RegGetValueA((HKEY)key.handle, nullptr, value, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                     nullptr, out, &n) != ERROR_SUCCESS) {
        out[0] = 0;
        return false;
    }
    return true;
}

bool reg_dword(RegKey key, const char* value, uint32_t* out) {
    if (!key.handle) return false;
    DWORD v, n = sizeof v;
    // A value of another type is refused rather than converted, and out keeps its old content on
    // failure.
    if (RegGetValueA((HKEY)key.handle, nullptr, value, RRF_RT_REG_DWORD, nullptr, &v, &n) != ERROR_SUCCESS)
        return false;
    *out = v;
    return true;
}

// Opens, reads and closes in one call. Unlike reg_open it takes no notice of SOFA_REG_ROOT,
// doesn't turn slashes round and doesn't ask for the 64-bit view, so path needs backslashes.
bool reg_get_string(RegRoot root, const char* path, const char* value, char* out, size_t width) {
    if (width == 0) return false;
    DWORD n = (DWORD)width;
    if (RegGetValueA(root_key(root), path, value, RRF_RT_REG_SZ, nullptr, out, &n) != ERROR_SUCCESS) {
        out[0] = 0;
        return false;
    }
    return true;
}

bool reg_get_dword(RegRoot root, const char* path, const char* value, uint32_t* out) {
    DWORD v, n = sizeof v;
    if (RegGetValueA(root_key(root), path, value, RRF_RT_REG_DWORD, nullptr, &v, &n) != ERROR_SUCCESS) return false;
    *out = v;
    return true;
}

// ---- single instance and messages -------------------------------------------------------------

bool instance_claim(const char* name, bool* already_running, uint32_t* os_error) {
    *already_running = false;
    HANDLE m = CreateMutexA(nullptr, TRUE, name);
    // Must be read straight after CreateMutexA: an existing mutex still gives a valid handle, and
    // only the last error tells that another process made it. The function therefore returns true
    // in that case as well, and callers must look at already_running.
    DWORD error = GetLastError();
    if (!m) {
        if (os_error) *os_error = error;
        return false;
    }
    *already_running = error == ERROR_ALREADY_EXISTS;
    return true;  // never released: it ends with the process
}

bool instance_raise(const char* window_class) {
    HWND w = FindWindowA(window_class, nullptr);
    if (!w) return false;
    // SW_SHOW brings back a hidden window and SW_RESTORE a minimized one. Windows may refuse the
    // foreground request, so true means only that a window was found.
    ShowWindow(w, SW_SHOW);
    ShowWindow(w, SW_RESTORE);
    SetForegroundWindow(w);
    return true;
}

void message_box(const char* text, const char* caption, MessageIcon icon) {
    // The thread's active window, if there is one, becomes the owner and is disabled until the box
    // is closed; the call blocks until then.
    MessageBoxA(GetActiveWindow(), text, caption, icon == MESSAGE_ERROR ? MB_ICONERROR : MB_ICONINFORMATION);
}

void process_setup() {
    // DPI awareness has to be set before the process creates its first window.
    SetProcessDPIAware();
    // With these modes, missing media or a file that can't be opened makes the call fail instead
    // of raising a system dialog. Child processes inherit the mode by default.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // No COM here: it costs tens of milliseconds before the first frame (hundreds on a cold
    // start) and only the link opener needs it, which starts its own apartment.
}

bool file_set_modified(const char* path, int64_t seconds) {
    // Backup semantics are what allow a folder to be opened as well as a file. Only the right to
    // write attributes is requested, not access to the content.
    HANDLE f = CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    // The reverse of filetime_to_unix: 0 seconds becomes 116444736000000000. The casts below split
    // it into its low and high halves.
    uint64_t v = (uint64_t)(seconds + 11644473600ll) * 10000000ull;
    FILETIME ft = {(DWORD)v, (DWORD)(v >> 32)};
    // The two nulls leave the creation and last access times as they are.
    bool ok = SetFileTime(f, nullptr, nullptr, &ft) != 0;
    CloseHandle(f);
    return ok;
}

// Bit 0 is A:, bit 2 is C:, so fixed drives C: and D: give 4 + 8 = 12. A result of 0 can be a
// failure or simply no fixed drive; os_error is written only on failure, so a caller who wants to
// tell them apart must clear it first.
uint32_t fixed_drives(uint32_t* os_error) {
    DWORD mask = GetLogicalDrives();
    if (mask == 0) {
        if (os_error) *os_error = GetLastError();
        return 0;
    }
    uint32_t fixed = 0;
    for (int i = 0; i < 26; i++) {
        if (!(mask & (1u << i))) continue;
        char root[4] = {(char)('A' + i), ':', '\\', 0};
        if (GetDriveTypeA(root) == DRIVE_FIXED) fixed |= 1u << i;
    }
    return fixed;
}

uint32_t browsable_drives(uint32_t* os_error) {
    // No error dialog for an empty card reader or disc drive while its type is asked.
    UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS);
    DWORD mask = GetLogicalDrives();
    if (mask == 0) {
        if (os_error) *os_error = GetLastError();
        // The error mode belongs to the whole process, so both ways out put the old one back.
        // GetLastError is read before that call, which could change it.
        SetErrorMode(old_mode);
        return 0;
    }
    uint32_t drives = 0;
    for (int i = 0; i < 26; i++) {
        if (!(mask & (1u << i))) continue;
        char root[4] = {(char)('A' + i), ':', '\\', 0};
        UINT type = GetDriveTypeA(root);
        // Unlike fixed_drives this lets removable drives in; network and optical drives stay out.
        // The bits have the same meaning in both functions.
        if (type == DRIVE_FIXED || type == DRIVE_REMOVABLE) drives |= 1u << i;
    }
    SetErrorMode(old_mode);
    return drives;
}
