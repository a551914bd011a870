// Win32 processes: starting a program inside a job object, counting a job's or a name's
// processes, and handing a link to the shell's registered handler. Which program or link is
// started, and when, is play/'s business.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <stdlib.h>
#include <string.h>
#include <tlhelp32.h>

#include "platform/platform.h"

// ---- starting a program -----------------------------------------------------------------------

bool process_start(const char* command_line, const char* folder, ProcessStarted* out,
                   uint32_t* os_error) {
    *out = ProcessStarted{};
    // CreateProcessA may write into the command line, so it gets a copy.
    size_t n = strlen(command_line);
    char* line = (char*)malloc(n + 1);
    if (!line) {
        if (os_error) *os_error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    memcpy(line, command_line, n + 1);
    char dir[MAX_PATH + 8];
    // A null or empty folder becomes the current directory. The copy is cut to fit and always
    // terminated.
    lstrcpynA(dir, folder && folder[0] ? folder : ".", (int)sizeof dir);
    for (char* p = dir; *p; p++)
        if (*p == '/') *p = '\\';

    // A job is wanted but not required: without one the program still starts, and the reason goes
    // to job_error.
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    uint32_t job_error = job ? 0 : GetLastError();

    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    ZeroMemory(&info, sizeof info);
    BOOL made = CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                               dir, &startup, &info);
    // Read at once, since free and CloseHandle below may change the last error.
    DWORD error = made ? 0 : GetLastError();
    free(line);
    if (!made) {
        if (job) CloseHandle(job);
        if (os_error) *os_error = error;
        return false;
    }
    // Assigned while suspended, so that nothing it starts can escape the job.
    if (job && !AssignProcessToJobObject(job, info.hProcess)) {
        // The process is already made, so it is kept and runs outside any job of ours. The caller
        // gets true, a null job handle and this error.
        job_error = GetLastError();
        CloseHandle(job);
        job = nullptr;
    }
    // The main thread was created suspended and would never run without this call.
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    // Both handles now belong to the caller, who gives them back through process_close and
    // job_close.
    out->process.handle = info.hProcess;
    out->job.handle = job;
    out->job_error = job ? 0 : job_error;
    return true;
}

// A negative ms waits without limit and 0 only polls. False covers a null handle, a timeout and a
// failed wait alike, and leaves *exit_code untouched.
bool process_wait(ProcessHandle process, int ms, uint32_t* exit_code) {
    if (!process.handle) return false;
    if (WaitForSingleObject((HANDLE)process.handle, ms < 0 ? INFINITE : (DWORD)ms) != WAIT_OBJECT_0)
        return false;
    DWORD code = 0;
    GetExitCodeProcess((HANDLE)process.handle, &code);
    if (exit_code) *exit_code = code;
    return true;
}

// Closing gives up the handle and doesn't end the process. The handle is nulled, so a second call
// on the same struct does nothing.
void process_close(ProcessHandle* process) {
    if (process->handle) CloseHandle((HANDLE)process->handle);
    process->handle = nullptr;
}

// process_start sets no limits on the job, so closing its handle leaves the processes in it
// running.
void job_close(JobHandle* job) {
    if (job->handle) CloseHandle((HANDLE)job->handle);
    job->handle = nullptr;
}

// Returns the processes running now, or -1 on failure, so that 0 can mean an empty job. *total
// also counts those that have ended: a launcher that starts one program and exits gives a total of
// 2 and returns 1.
int job_process_counts(JobHandle job, int* total, uint32_t* os_error) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info;
    if (total) *total = 0;
    if (!job.handle || !QueryInformationJobObject((HANDLE)job.handle, JobObjectBasicAccountingInformation,
                                                  &info, sizeof info, nullptr)) {
        if (os_error) *os_error = job.handle ? GetLastError() : ERROR_INVALID_HANDLE;
        return -1;
    }
    if (total) *total = (int)info.TotalProcesses;
    return (int)info.ActiveProcesses;
}

int job_active_processes(JobHandle job, uint32_t* os_error) { return job_process_counts(job, nullptr, os_error); }

// ---- processes by name ------------------------------------------------------------------------

int process_count_named(const char* file_name, uint32_t* os_error) {
    wchar_t wanted[MAX_PATH];
    // The length -1 converts the terminator too. A name that doesn't fit in MAX_PATH wide
    // characters fails here instead of being cut and matching something else.
    if (!MultiByteToWideChar(CP_UTF8, 0, file_name, -1, wanted, MAX_PATH)) {
        if (os_error) *os_error = GetLastError();
        return -1;
    }
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        if (os_error) *os_error = GetLastError();
        return -1;
    }
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless the size is filled in beforehand.
    entry.dwSize = sizeof entry;
    int count = 0;
    // Whole file names are compared without regard to case, so "Game.EXE" matches "game.exe",
    // while a name given with a folder matches nothing.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (CompareStringOrdinal(entry.szExeFile, -1, wanted, -1, TRUE) == CSTR_EQUAL) count++;
    CloseHandle(snapshot);
    return count;
}

// ---- the shell --------------------------------------------------------------------------------

void allow_foreground_to_any() {
    AllowSetForegroundWindow(ASFW_ANY);
}

// Tests only that a key of this name opens under the classes root, not that it holds a working
// command. Registry calls return their error code, so r is reported rather than the last error.
bool scheme_registered(const char* scheme, uint32_t* os_error) {
    HKEY key = nullptr;
    LONG r = RegOpenKeyExA(HKEY_CLASSES_ROOT, scheme, 0, KEY_READ, &key);
    if (r != ERROR_SUCCESS) {
        if (os_error) *os_error = (uint32_t)r;
        return false;
    }
    RegCloseKey(key);
    return true;
}

// The result is ShellExecuteA's own: above 32 the link was handed over, otherwise it is an error
// code.
int shell_open_link(const char* link) {
    // The shell's handlers may use COM; each opener thread gets its own apartment.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    HINSTANCE r = ShellExecuteA(nullptr, "open", link, nullptr, nullptr, SW_SHOWNORMAL);
    // Each successful initialisation, including one on a thread that already had this apartment
    // type, needs its own uninitialise; a failed one must not be balanced.
    if (SUCCEEDED(com)) CoUninitialize();
    return (int)(INT_PTR)r;
}
