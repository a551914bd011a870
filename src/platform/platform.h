// The one seam to the operating system: every operation the rest of the program asks of the OS.
// Plain functions over small records; a call that can fail says so in its result and, where the
// OS gives one, hands back its error code so that the log can say why. Never includes <windows.h>.
//
// Each operation is marked [both] (win32 and posix), [win32] (posix answers "not supported"),
// or [one] (one portable implementation in platform_common.cpp).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "platform/result.h"

// ---------------------------------------------------------------------------------------------
// Results

// The error code that posix implementations return for an operation this OS does not offer.
enum { PLAT_NOT_SUPPORTED = 0x7fff0001u };

// ---------------------------------------------------------------------------------------------
// Files and folders (paths are UTF-8, forward or back slashes both accepted)

enum { READ_WHOLE_FILE_LIMIT = 8 * 1024 * 1024 };

// A whole file, zero-terminated; data is null when nothing was read.
struct FileText {
    char* data;
    size_t size;
};

// [both] The whole file, or nothing when it can't be opened, can't be read whole or is longer
// than READ_WHOLE_FILE_LIMIT. Free with free_file_text.
FileText read_whole_file(const char* path);
void free_file_text(FileText* text);  // [one]

// [both] Calls visit(name, is_folder, context) for each entry, leaving out "." and ".." and any
// folder entry that is a symbolic link or a junction. Returns the number of entries visited, or
// -1 when the folder can't be opened.
typedef void (*FolderVisitor)(const char* name, bool is_folder, void* context);
int list_folder(const char* folder, FolderVisitor visit, void* context);

// One entry of a listing with what the listing itself tells, so a walk need not ask again.
struct FolderEntry {
    const char* name;
    bool is_folder;
    int64_t size;     // 0 for folders
    int64_t created;  // seconds since 1970, 0 when unknown
};
// [both] Like list_folder (same entries left out), with each entry's size and creation time.
typedef void (*FolderEntryVisitor)(const FolderEntry* entry, void* context);
int list_folder_entries(const char* folder, FolderEntryVisitor visit, void* context);

// A folder held open, so that the files and folders in it are reached without walking its
// whole path again: a scan opens thousands of entries of one folder. Zero is none.
struct FolderHandle {
    void* value;
};
// [both] A null value when the folder can't be opened. Close with folder_close.
FolderHandle folder_open(const char* path);
void folder_close(FolderHandle* folder);  // [both]
// [both] read_whole_file and list_folder for the entry `name` (no separators) of an open folder.
FileText read_whole_file_in(FolderHandle folder, const char* name);
int list_folder_in(FolderHandle folder, const char* name, FolderVisitor visit, void* context);

// [both] Reads up to `size` bytes at a 64-bit offset of a regular file: the count read (short at
// the end of the file), or -1 when it can't be opened or read.
int64_t read_file_at(const char* path, int64_t offset, void* out, size_t size);

struct FileInfo {
    bool exists;
    bool is_folder;
    bool read_only;
    int64_t size;
    int64_t created;   // seconds since 1970, 0 when unknown
    int64_t modified;  // seconds since 1970, 0 when unknown
};

// [both] Attributes, size and times of a file or folder; exists is false when it isn't there.
FileInfo file_info(const char* path);
// [both] file_info for the entry `name` (no separators) of an open folder, links followed.
FileInfo file_info_in(FolderHandle folder, const char* name);
// [both] Whether list_folder_entries has each entry's creation time from the listing itself
// (win32), or asks for it entry by entry (posix), where file_info_in on the few names wanted
// costs less than a listing of the whole folder.
bool listing_has_created_times();
bool path_exists(const char* path);  // [one]
bool folder_exists(const char* path);  // [one]

// [one] Create a folder and every missing parent: the path (cut at 267 characters) is walked
// from its fourth character on and each prefix ending before a slash is created, errors ignored.
void make_folders(const char* path);
bool create_folder(const char* path);  // [both] one folder; its parent must exist

// [both] Open a file by its UTF-8 path; mode as fopen's (always pass "b": text files use LF).
FILE* open_file(const char* path, const char* mode);

// [both] Opens a file for reading. When it can't, *missing tells whether it is simply not there
// (the file or its folder) and *os_error gives the OS error, so that a locked or unreadable file
// is never mistaken for an absent one.
FILE* open_file_for_reading(const char* path, bool* missing, uint32_t* os_error);
// [both] The OS error of the last failed read, write, flush or close of a FILE on this thread
// (errno, or on win32 the system error the C runtime kept); 0 when none is known.
uint32_t last_file_error();
void clear_file_error();  // [both] forgets it, before a run of calls whose failure is asked for
// [both] Flushes the stream and asks the OS to put the file's bytes on the disk, so that a power
// cut after a replacing move can't leave an empty or zero-filled file.
bool file_flush_to_disk(FILE* file, uint32_t* os_error);

// [both] Move `from` over `to`, replacing it, written through to the disk.
bool replace_file(const char* from, const char* to, uint32_t* os_error);
bool delete_file(const char* path);  // [both]
bool remove_folder(const char* path);  // [both] an empty folder
// [both] Sets a file's modification time (seconds since 1970).
bool file_set_modified(const char* path, int64_t seconds);

// [one] Write a file whole through "%s.part" and a replacing move; on any failure the part file
// is removed, the old file stays, and the result says why (the OS's code for the move).
Result write_file_whole(const char* path, const void* data, size_t size);

// [both] The folder of the running program, forward slashes, no trailing slash.
bool program_folder(char* out, size_t width);

// ---------------------------------------------------------------------------------------------
// Environment

// [both] Copies the variable's value into out. Returns its length, or -1 when it is not set,
// or -2 when it does not fit in width - 1 bytes (out is then empty).
int env_get(const char* name, char* out, size_t width);
bool env_exists(const char* name);  // [both]
// [both] Sets (or with value null, removes) a variable of this process; tests use it.
void env_set(const char* name, const char* value);

// [win32] The fixed drives: bit n set for drive letter 'A' + n. posix: 0, PLAT_NOT_SUPPORTED.
uint32_t fixed_drives(uint32_t* os_error);
// [win32] The drives a person may browse: removable and fixed ones (a drive with no medium in it
// is still listed; opening it fails). Bit n for 'A' + n. posix: 0, PLAT_NOT_SUPPORTED.
uint32_t browsable_drives(uint32_t* os_error);

// ---------------------------------------------------------------------------------------------
// Time

int64_t hires_counter();    // [both] the high-resolution counter
int64_t hires_frequency();  // [both] its ticks per second
double hires_seconds();     // [one] counter / frequency
uint64_t tick_ms();         // [both] milliseconds since some fixed point (GetTickCount64)
int64_t wall_seconds();     // [both] seconds since 1970, UTC
void sleep_ms(int ms);      // [both]
void cpu_pause();           // [both] a processor pause for spin-waits
double process_cpu_seconds();  // [both] user and kernel time of this process so far (benches)
// [both] Seconds since this process was made (before the loader brought in its DLLs); benches.
// -1 when the system does not say.
double process_age_seconds();

struct LocalTime {
    int year, month, day, hour, minute, second;
};
LocalTime local_time();  // [both]

// [both] Timer resolution of 1 ms for the life of the loop (timeBeginPeriod / timeEndPeriod).
void timer_resolution_begin();
void timer_resolution_end();

// [win32] A high-resolution waitable timer for frame pacing; zero handle when none.
struct PaceTimer {
    void* handle;
};
PaceTimer pace_timer_create();
// [win32] Sleep about `seconds` on the timer (at most 100 ms). False when there is no timer.
bool pace_timer_wait(PaceTimer timer, double seconds);

// ---------------------------------------------------------------------------------------------
// Threads (locks are std::mutex and std::condition_variable; flags are std::atomic)

struct Thread {
    void* handle;  // zero: none
};
typedef void (*ThreadFunction)(void* argument);

// [both] Starts a thread with the given stack size; a zero handle when it could not be started.
Thread thread_start(ThreadFunction function, void* argument, size_t stack_bytes, uint32_t* os_error);
void thread_join(Thread* thread);  // [both] waits for its end and releases the handle
// [both] Waits up to ms for its end; true (and the handle released) when it ended.
bool thread_join_for(Thread* thread, int ms);
void thread_detach(Thread* thread);  // [both] forgets the handle; the thread runs on

// ---------------------------------------------------------------------------------------------
// Registry [win32]: posix answers that there is none.

enum RegRoot { REG_ROOT_HKLM, REG_ROOT_HKCU, REG_ROOT_HKCR };

struct RegKey {
    void* handle;  // zero: not open
};

// Opens a key by its full name, "HKLM\\...", "HKCU\\..." or "HKCR\\...", for reading in the
// 64-bit view. With SOFA_REG_ROOT set and non-empty, "%s\\%s" of it and the whole name is opened
// under HKEY_CURRENT_USER instead, so tests can lay every key the scanners read under one key.
RegKey reg_open(const char* key_name);
void reg_close(RegKey* key);
// The name of the index-th sub-key; false past the last one.
bool reg_subkeys(RegKey key, int index, char* out, size_t width);
// A REG_SZ or REG_EXPAND_SZ value (empty name: the default value); false when missing.
bool reg_string(RegKey key, const char* value, char* out, size_t width);
bool reg_dword(RegKey key, const char* value, uint32_t* out);
// One value of the real registry (never redirected), read with RegGetValueA.
bool reg_get_string(RegRoot root, const char* path, const char* value, char* out, size_t width);
bool reg_get_dword(RegRoot root, const char* path, const char* value, uint32_t* out);

// The stores' keys, by their full name "HKLM\\..." or "HKCU\\..." (any other beginning fails),
// redirected under SOFA_REG_ROOT like reg_open; names and values come back as UTF-8.
enum { REG_NAME_WIDTH = 160 };
struct RegName {
    char text[REG_NAME_WIDTH];
};
// The key's sub-key names in enumeration order, leaving out names of REG_NAME_WIDTH bytes or
// more; at most max. 0 when the key can't be opened, with the reason in os_error (posix:
// PLAT_NOT_SUPPORTED).
int reg_subkeys(const char* key_name, RegName* out, int max, uint32_t* os_error);
// A REG_SZ or REG_EXPAND_SZ value (environment references expanded). True only when it exists,
// is non-empty and fits in width - 1 bytes; out is emptied otherwise, the reason in os_error.
bool reg_string(const char* key_name, const char* value, char* out, size_t width, uint32_t* os_error);
// Several values of one key, read as reg_string reads each, with the key opened once.
struct RegValueRead {
    const char* value;
    char* out;
    size_t width;
    bool found;
};
// False when the key can't be opened (every read then not found), the reason in os_error.
bool reg_strings(const char* key_name, RegValueRead* reads, int count, uint32_t* os_error);

// ---------------------------------------------------------------------------------------------
// Single instance and messages to the user

// [both] Claims the named instance lock (never released). already_running is set when another
// process holds it. On posix a lock file under the temporary folder stands for the mutex.
bool instance_claim(const char* name, bool* already_running, uint32_t* os_error);
// [win32] Finds the running instance's window by class, shows, restores and raises it.
bool instance_raise(const char* window_class);

enum MessageIcon { MESSAGE_ERROR, MESSAGE_INFO };
// [both] A blocking message box; on posix a line on standard error.
void message_box(const char* text, const char* caption, MessageIcon icon);

// Process-wide switches of start-up: DPI awareness, no critical-error boxes. COM is started by
// the calls that need it, on their own thread.
void process_setup();  // [both]

// ---------------------------------------------------------------------------------------------
// The window and its messages

// Keys that the input code understands; the values are the Windows virtual-key codes.
enum KeyCode {
    KEY_BACK = 0x08,
    KEY_TAB = 0x09,
    KEY_RETURN = 0x0D,
    KEY_ESCAPE = 0x1B,
    KEY_SPACE = 0x20,
    KEY_PRIOR = 0x21,
    KEY_NEXT = 0x22,
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,
    KEY_F2 = 0x71,
    KEY_F3 = 0x72,
    KEY_F5 = 0x74,
};

enum WindowEventKind {
    WINDOW_CLOSE,          // WM_CLOSE or WM_DESTROY
    WINDOW_ACTIVATE_APP,   // value: 1 active, 0 not
    WINDOW_DISPLAY_CHANGE,
    WINDOW_DEVICE_CHANGE,
    WINDOW_KEY_DOWN,       // value: key code; repeat: bit 30 of lParam
    WINDOW_CHAR,           // value: the character (UTF-16 unit)
    WINDOW_MOUSE_MOVE,     // x, y in client pixels
    WINDOW_LBUTTON_DOWN,
    WINDOW_RBUTTON_DOWN,
    WINDOW_MOUSE_WHEEL,    // value: the wheel delta (120 a notch, positive away from the user)
};

struct WindowEvent {
    WindowEventKind kind;
    int value;
    bool repeat;
    int x, y;
};

// Called by the window procedure on the main thread, while messages are pumped.
typedef void (*WindowHandler)(const WindowEvent* event, void* context);

struct WindowDesc {
    const char* class_name;  // "Sofabay"
    const char* title;       // "Sofabay"
    bool windowed;           // 1,600 by 900 client area with a frame, else borderless full screen
    int client_width;        // windowed client size
    int client_height;
    WindowHandler handler;
    void* context;
};

struct Window {
    void* handle;  // zero: none
};

Window window_create(const WindowDesc* desc, uint32_t* os_error);  // [win32] not shown yet
// [both] The client size window_create will give for desc, known before the window is made:
// the windowed size, or the primary monitor's (win32); false when it can't be told.
bool window_planned_size(const WindowDesc* desc, int* width, int* height);
// [win32] Show it: without activating it (bench runs), or shown and brought to the front.
void window_show(Window window, bool activate);
// [win32] Empties the message queue, dispatching to the handler.
void window_pump();
bool window_is_foreground(Window window);   // [win32]
bool window_is_visible(Window window);      // [win32] visible and not minimised
void window_client_size(Window window, int* width, int* height);  // [win32]
// [win32] Whether the pointer is shown over the client area (WM_SETCURSOR); applies it at once
// when the cursor is over the window.
void window_set_cursor_shown(Window window, bool shown);
// [win32] The refresh rate of the window's monitor in hertz, 0 when it can't be read.
int window_refresh_rate(Window window);
// [win32] True when another program's window, not minimised and not the desktop or task bar,
// covers the whole monitor that ours is on.
bool window_covered_by_full_screen(Window window);
void window_hide(Window window);           // [win32]
void window_bring_to_front(Window window);  // [win32]

// ---------------------------------------------------------------------------------------------
// OpenGL context (draw/ owns the use of it)

struct GlContext {
    void* device;   // zero: none
    void* context;  // zero: none
};
// [win32] A pixel format with double buffering and an OpenGL context made current on the window.
GlContext gl_create(Window window, uint32_t* os_error);
void* gl_proc(const char* name);             // [win32] wglGetProcAddress, then opengl32's export
bool gl_set_swap_interval(int interval);     // [win32] wglSwapIntervalEXT when present
void gl_swap(GlContext context);             // [win32] SwapBuffers
void gl_release(Window window, GlContext* context);  // [win32]
// [win32] On any thread, before the window exists: asks the screen for gl_create's pixel format,
// which loads the OpenGL driver, so that gl_create on the window later finds it loaded.
bool gl_load_driver(uint32_t* os_error);
// [win32] A borderless window of the drawing tests' own, client area width x height, shown
// without being activated (an unmapped window's pixels are undefined); zero handle on failure.
Window gl_test_window(int width, int height);
void gl_test_window_close(Window window);  // [win32]

// ---------------------------------------------------------------------------------------------
// Controllers: XInput state and PlayStation controllers over HID (input/ owns the use of them)

enum { XINPUT_STATE_BYTES = 16 };

// [win32] The state record of XInput user index 0 to 3, through ordinal 2 of xinput1_4.dll
// (loaded on first use). 0 when a pad answers there, with the 16 bytes copied into state; else
// the error: 1167 no pad there, or the loader's error when the DLL or its entry is missing.
uint32_t xinput_get_state(int index, uint8_t* state, int width);
// [win32] Loads XInput on the calling thread and asks it once, so that its own start (a search of
// the devices) is over before the main thread's first xinput_get_state. Leaves that call's state
// alone. False with the loader's error when the DLL or its entry is missing; posix: false,
// PLAT_NOT_SUPPORTED.
bool xinput_prepare(uint32_t* os_error);

enum HidPadKind { HID_PAD_NONE, HID_PAD_DUALSHOCK4, HID_PAD_DUALSENSE };
enum { HID_PAD_REPORT_MAX = 1024 };

struct HidPad {
    void* handle;         // zero: none
    int kind;             // HidPadKind
    bool bluetooth;       // input reports longer than 64 bytes
    int report_length;    // input report length, 1 to HID_PAD_REPORT_MAX
    uint16_t vendor, product;
    char name[32];        // "DualShock 4" or "DualSense"
    uint32_t full_report_error;  // Bluetooth: why asking for full reports failed; 0 when it worked
};

// [win32] Opens the first present DualShock 4 or DualSense (vendor 0x054C, a known product,
// usage page 1 with usage 4 or 5); over Bluetooth asks it for full reports. False when none.
bool hid_pad_find(HidPad* out, uint32_t* os_error);
// [win32] Loads what the search for HID devices needs and lists them once, opening none, so that
// the first frame's search is quick; for a start-up thread. posix: false with PLAT_NOT_SUPPORTED.
bool hid_prepare(uint32_t* os_error);
// [win32] Blocks until one input report arrives; its length, or -1 with the error.
int hid_pad_read(HidPad* pad, uint8_t* buffer, int width, uint32_t* os_error);
void hid_pad_cancel(HidPad* pad);  // [win32] makes a pending read return (from another thread)
void hid_pad_close(HidPad* pad);   // [win32]

// ---------------------------------------------------------------------------------------------
// Sound: playing a WAV held in memory

// [win32] Starts playing a whole WAV file image and returns at once (PlaySoundA with SND_MEMORY,
// SND_ASYNC and SND_NODEFAULT); a new sound cuts off the one playing. The bytes must stay valid
// until another sound starts or sound_stop is called. posix: false with PLAT_NOT_SUPPORTED.
bool sound_play_memory(const void* wav, size_t size, uint32_t* os_error);
void sound_stop();  // [win32] stops what plays, so that its bytes may be freed

// ---------------------------------------------------------------------------------------------
// Processes, job objects and the shell's link handlers (play/ owns the use of them)

struct ProcessHandle {
    void* handle;  // zero: none (posix: the process id)
};
struct JobHandle {
    void* handle;  // zero: none
};

struct ProcessStarted {
    ProcessHandle process;
    JobHandle job;       // zero when no job could be made or the process not put in it
    uint32_t job_error;  // why there is no job (posix: PLAT_NOT_SUPPORTED); 0 with a job
};

// [both] Starts a program from a whole command line: its path first, in double quotes, then the
// arguments as Windows splits them. The working folder must exist. On win32 the process starts
// suspended, goes into a new job object without limits and is then resumed, so that the job
// holds it and everything it starts; the environment is inherited, handles are not.
bool process_start(const char* command_line, const char* folder, ProcessStarted* out,
                   uint32_t* os_error);
// [both] Waits up to ms for the process to end; true and its exit code when it has.
bool process_wait(ProcessHandle process, int ms, uint32_t* exit_code);
void process_close(ProcessHandle* process);  // [both] forgets it; the process runs on
void job_close(JobHandle* job);              // [win32] the job's processes run on
// [win32] The job's processes that are still running, children included; -1 on failure.
int job_active_processes(JobHandle job, uint32_t* os_error);
// [win32] The same, and in total the processes the job has held, ended ones too (0 only when
// nothing ever ran in it); -1 on failure.
int job_process_counts(JobHandle job, int* total, uint32_t* os_error);
// [win32] The running processes whose file name equals file_name, ignoring letter case
// (a Toolhelp snapshot); -1 on failure.
int process_count_named(const char* file_name, uint32_t* os_error);
// [win32] Lets the program we start take the foreground from us (AllowSetForegroundWindow).
void allow_foreground_to_any();
// [win32] Whether a handler for the link scheme is registered under HKEY_CLASSES_ROOT.
bool scheme_registered(const char* scheme, uint32_t* os_error);
// [win32] Hands a link to its registered handler on the calling thread, with COM initialised
// for a single-threaded apartment around the call; ShellExecuteA's result (above 32: opened).
// posix: -1.
int shell_open_link(const char* link);

// ---------------------------------------------------------------------------------------------
// HTTP: one URL into one file (art/http owns the use of it: the offline switch, texts, the log)

enum {
    HTTP_BODY_LIMIT = 20971520,  // 20 MiB: a longer body fails
    HTTP_URL_UNITS = 1200,       // the whole URL in UTF-16 units, terminator included
};

enum HttpOutcome {
    HTTP_STORED,       // status 200 and the whole body in the destination
    HTTP_NO_SESSION,   // the shared session could not be opened (os_error says why)
    HTTP_TOO_LONG,     // the URL does not fit HTTP_URL_UNITS
    HTTP_NOT_ADDRESS,  // not an http or https address, or a part too long for its buffer
    HTTP_FAILED,       // no answer, a status other than 200, or a body that could not be stored
    HTTP_TOO_SLOW,     // the whole transfer went past its deadline
    HTTP_UNSUPPORTED,  // this platform has no HTTP layer
};

struct HttpResult {
    HttpOutcome outcome;
    uint32_t status;     // the HTTP status, 0 when none came
    long long bytes;     // body bytes received before the end or the failure
    uint32_t os_error;
};

// [win32] Downloads url into dest_path through "%s.part" and a replacing move over the one shared
// session (opened once, whichever thread asks first): the destination is either left as it was
// or replaced by the whole body. Each network step has its timeout; deadline_seconds bounds the
// whole transfer. posix: HTTP_UNSUPPORTED.
HttpResult http_download(const char* url, const char* dest_path, int deadline_seconds);
// [both] How many session handles this process has opened (a test hook: one at most).
int http_sessions_opened();

// ---------------------------------------------------------------------------------------------
// The PC: power, starting at sign-in, the battery (core/pc owns the use of them)

// [win32] Sleep through SetSuspendState (the shutdown privilege enabled first); false with the
// error when Windows refuses.
bool pc_sleep(uint32_t* os_error);
// [win32] Starts the system's shutdown.exe hidden with "/r /t 0" (restart) or "/s /t 0".
bool pc_shutdown(bool restart, uint32_t* os_error);
// [win32] Turns the display off (SC_MONITORPOWER) through the window's message queue.
void window_display_off(Window window);
// [win32] Sets (with this program's full path in double quotes) or deletes the value `name` of
// HKCU "Software\Microsoft\Windows\CurrentVersion\Run". *result gets the registry's result (0 on
// success; a missing value counts as deleted). False, result -1, when the key can't be opened.
bool run_value_set(const char* name, bool on, long* result);
bool run_value_exists(const char* name);  // [win32] as REG_SZ
// [win32] The system battery in percent, or false when there is none or it is unknown.
bool power_status(int* percent, bool* on_mains);
// Following a started game: its process, its job and its windows (play/watch owns the use of them)

// [both] Whether the process is still running: a wait with no time out times out. False once it
// has ended, and false with the error when it can't be asked.
bool process_running(ProcessHandle process, uint32_t* os_error);
// [win32] The process's id; 0 with the error when it can't be read.
uint32_t process_id_of(ProcessHandle process, uint32_t* os_error);
uint32_t current_process_id();  // [both]
// [win32] Whether the process with this id belongs to the job: opened with
// PROCESS_QUERY_LIMITED_INFORMATION, then IsProcessInJob. False with the error when it can't tell.
bool process_id_in_job(uint32_t process_id, JobHandle job, bool* in_job, uint32_t* os_error);

enum { WINDOW_CLASS_WIDTH = 32 };

// What the watch needs to know of a top-level window to choose the game's.
struct WindowFacts {
    bool visible;
    bool owned;        // it has an owner window
    bool tool_window;  // WS_EX_TOOLWINDOW
    bool minimised;
    bool hung;         // IsHungAppWindow
    char class_name[WINDOW_CLASS_WIDTH];  // cut to 31 bytes
    int width, height;  // its rectangle
    uint32_t process_id;
    uint32_t thread_id;
};

// [win32] The foreground window; zero handle when there is none.
Window window_foreground();
// [win32] The facts of one window; false with the error when it is gone.
bool window_facts(Window window, WindowFacts* out, uint32_t* os_error);
// Called for each top-level window in z-order; return false to stop.
typedef bool (*WindowListVisitor)(Window window, const WindowFacts* facts, void* context);
// [win32] Walks the top-level windows (EnumWindows). The count visited, or -1 with the error.
int window_list(WindowListVisitor visit, void* context, uint32_t* os_error);
// [win32] Puts another program's window in front: attached to its thread's input when that is
// not ours, restored when minimised, SetForegroundWindow, BringWindowToTop, then detached.
bool window_give_foreground(Window window, uint32_t* os_error);
// [win32] Shows our hidden window again: SW_SHOW, then SW_RESTORE.
void window_show_again(Window window);
// [win32] Takes the foreground back for our window: attached to the input of the foreground
// window's thread when another thread holds it, SetForegroundWindow, BringWindowToTop, SetFocus.
bool window_take_foreground(Window window, uint32_t* os_error);
