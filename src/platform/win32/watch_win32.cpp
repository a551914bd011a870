// Win32 calls of the watch of a running game: whether its process runs, whether a process is in
// its job, the top-level windows and the foreground hand-off. Which window is the game's, and
// when to act, is play/watch's.
#include <windows.h>

#include <string.h>

#include "platform/platform.h"

// ---- processes --------------------------------------------------------------------------------

bool process_running(ProcessHandle process, uint32_t* os_error) {
    if (!process.handle) {
        if (os_error) *os_error = ERROR_INVALID_HANDLE;
        return false;
    }
    // A process handle is signalled once the process has ended, so a wait of 0 ms that times out
    // means it still runs.
    DWORD r = WaitForSingleObject((HANDLE)process.handle, 0);
    if (r == WAIT_FAILED && os_error) *os_error = GetLastError();
    // False means ended or unknown. *os_error is written only for a null handle or a failed wait,
    // so a caller who needs the difference must clear it first.
    return r == WAIT_TIMEOUT;
}

// 0 stands for failure.
uint32_t process_id_of(ProcessHandle process, uint32_t* os_error) {
    DWORD id = process.handle ? GetProcessId((HANDLE)process.handle) : 0;
    if (!id && os_error) *os_error = process.handle ? GetLastError() : ERROR_INVALID_HANDLE;
    return id;
}

uint32_t current_process_id() {
    return GetCurrentProcessId();
}

// The return value tells whether the question could be answered, *in_job what the answer is. A
// process that can't be opened gives false for both, with the reason in *os_error.
bool process_id_in_job(uint32_t process_id, JobHandle job, bool* in_job, uint32_t* os_error) {
    *in_job = false;
    if (!job.handle) {
        if (os_error) *os_error = ERROR_INVALID_HANDLE;
        return false;
    }
    // Wine's IsProcessInJob asks for the full query right; Windows is content with the limited one.
    static const DWORD RIGHTS[2] = {PROCESS_QUERY_LIMITED_INFORMATION, PROCESS_QUERY_INFORMATION};
    DWORD error = 0;
    // The narrower right goes first because it is granted for more processes. A failed open, or a
    // query refused for lack of access, moves on to the second.
    for (DWORD rights : RIGHTS) {
        HANDLE p = OpenProcess(rights, FALSE, process_id);
        if (!p) {
            error = GetLastError();
            continue;
        }
        BOOL member = FALSE;
        BOOL ok = IsProcessInJob(p, (HANDLE)job.handle, &member);
        // Taken before CloseHandle, which may change the last error.
        error = ok ? 0 : GetLastError();
        CloseHandle(p);
        if (ok) {
            *in_job = member != FALSE;
            return true;
        }
        // Any other error would not be cured by a wider right.
        if (error != ERROR_ACCESS_DENIED) break;
    }
    if (os_error) *os_error = error;
    return false;
}

// ---- windows ----------------------------------------------------------------------------------

Window window_foreground() {
    Window w = {GetForegroundWindow()};
    return w;
}

// Shared by window_facts and list_one. The window may vanish between two of these calls; whatever
// can't be read then stays zero or false, and no error is reported.
static void read_facts(HWND hwnd, WindowFacts* out) {
    memset(out, 0, sizeof *out);
    out->visible = IsWindowVisible(hwnd) != FALSE;
    out->owned = GetWindow(hwnd, GW_OWNER) != nullptr;
    out->tool_window = (GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
    out->minimised = IsIconic(hwnd) != FALSE;
    out->hung = IsHungAppWindow(hwnd) != FALSE;
    GetClassNameA(hwnd, out->class_name, (int)sizeof out->class_name);
    // Zeroed beforehand so that a failed GetWindowRect yields a size of 0 by 0.
    RECT r = {0, 0, 0, 0};
    GetWindowRect(hwnd, &r);
    // Edges are screen coordinates and may be negative: left -8 and right 1928 give a width of
    // 1936.
    out->width = r.right - r.left;
    out->height = r.bottom - r.top;
    DWORD pid = 0;
    out->thread_id = GetWindowThreadProcessId(hwnd, &pid);
    out->process_id = pid;
}

bool window_facts(Window window, WindowFacts* out, uint32_t* os_error) {
    memset(out, 0, sizeof *out);
    // A handle can outlive its window, so it is checked for existence as well as for null.
    if (!window.handle || !IsWindow((HWND)window.handle)) {
        if (os_error) *os_error = ERROR_INVALID_WINDOW_HANDLE;
        return false;
    }
    read_facts((HWND)window.handle, out);
    return true;
}

// Carries the visitor and the running count through the single LPARAM that EnumWindows passes on.
struct ListWalk {
    WindowListVisitor visit;
    void* context;
    int count;
};

// The facts live on this stack frame, so a visitor must copy what it wants to keep. Counting comes
// before the visit, so a visitor that stops at the third window makes window_list return 3.
static BOOL CALLBACK list_one(HWND hwnd, LPARAM argument) {
    ListWalk* walk = (ListWalk*)argument;
    WindowFacts facts;
    read_facts(hwnd, &facts);
    walk->count++;
    Window w = {hwnd};
    return walk->visit(w, &facts, walk->context) ? TRUE : FALSE;
}

int window_list(WindowListVisitor visit, void* context, uint32_t* os_error) {
    ListWalk walk = {visit, context, 0};
    // Clears an error left by an earlier call, which would make a stopped walk look like a failed
    // one.
    SetLastError(0);
    // EnumWindows also answers FALSE when the visitor stopped it; only a set error is a failure.
    if (!EnumWindows(list_one, (LPARAM)&walk) && GetLastError() != 0) {
        if (os_error) *os_error = GetLastError();
        return -1;
    }
    return walk.count;
}

// Foreground changes are refused to a thread that does not share the input of the one in front.
static bool with_input_of(DWORD thread, bool attach) {
    DWORD own = GetCurrentThreadId();
    // False means nothing was attached, which tells the callers not to detach later.
    if (!thread || thread == own) return false;
    return AttachThreadInput(own, thread, attach ? TRUE : FALSE) != FALSE;
}

// Joins the input of the target window's own thread, where window_take_foreground joins that of
// the window now in front.
bool window_give_foreground(Window window, uint32_t* os_error) {
    HWND hwnd = (HWND)window.handle;
    if (!hwnd || !IsWindow(hwnd)) {
        if (os_error) *os_error = ERROR_INVALID_WINDOW_HANDLE;
        return false;
    }
    DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    bool attached = with_input_of(thread, true);
    // Becoming the foreground window doesn't restore a minimised one, so that is done first.
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    BOOL ok = SetForegroundWindow(hwnd);
    // Read before the calls below can overwrite it; they run even after a refusal.
    if (!ok && os_error) *os_error = GetLastError();
    BringWindowToTop(hwnd);
    // Undoes the attachment, as the two threads would otherwise go on sharing input state.
    if (attached) with_input_of(thread, false);
    return ok != FALSE;
}

void window_show_again(Window window) {
    HWND hwnd = (HWND)window.handle;
    if (!hwnd) return;
    // SW_SHOW brings back a hidden window, then SW_RESTORE one that is minimised; a maximised
    // window returns to its normal size.
    ShowWindow(hwnd, SW_SHOW);
    ShowWindow(hwnd, SW_RESTORE);
}

bool window_take_foreground(Window window, uint32_t* os_error) {
    HWND hwnd = (HWND)window.handle;
    if (!hwnd) {
        if (os_error) *os_error = ERROR_INVALID_WINDOW_HANDLE;
        return false;
    }
    HWND front = GetForegroundWindow();
    // There may be no foreground window at all; thread 0 then makes with_input_of skip the
    // attachment.
    DWORD thread = front ? GetWindowThreadProcessId(front, nullptr) : 0;
    bool attached = with_input_of(thread, true);
    BOOL ok = SetForegroundWindow(hwnd);
    if (!ok && os_error) *os_error = GetLastError();
    BringWindowToTop(hwnd);
    // SetFocus works only on a window attached to the calling thread's message queue, and its
    // result doesn't affect the return value.
    SetFocus(hwnd);
    if (attached) with_input_of(thread, false);
    return ok != FALSE;
}
