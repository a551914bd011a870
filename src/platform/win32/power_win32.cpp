// The PC's power, the Run value of the signed-in user and the battery, over Win32.
#include <windows.h>
#include <powrprof.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include "platform/platform.h"

static const char RUN_KEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Enabling the shutdown privilege is only a preparation: if the token can't be opened or the name
// isn't found, the suspend call is still tried, and its result alone decides the return value.
bool pc_sleep(uint32_t* os_error) {
    HANDLE token;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        TOKEN_PRIVILEGES tp = {};
        tp.PrivilegeCount = 1;
        tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &tp.Privileges[0].Luid))
            AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr);
        CloseHandle(token);
    }
    // The first FALSE asks for sleep rather than hibernation, the last leaves wake events enabled.
    if (SetSuspendState(FALSE, FALSE, FALSE)) return true;
    if (os_error) *os_error = GetLastError();
    return false;
}

bool pc_shutdown(bool restart, uint32_t* os_error) {
    char folder[MAX_PATH];
    UINT n = GetSystemDirectoryA(folder, sizeof folder);
    // Zero is a failure; above 259 it is the size the call would have needed, and folder holds no
    // usable path.
    if (n < 1 || n > 259) {
        if (os_error) *os_error = GetLastError();
        return false;
    }
    // The added name takes 13 characters, so the longest folder gives 259 + 13 + 1 = 273 bytes,
    // within the 276 here.
    char program[MAX_PATH + 16];
    snprintf(program, sizeof program, "%s\\shutdown.exe", folder);
    HINSTANCE r = ShellExecuteA(nullptr, "open", program, restart ? "/r /t 0" : "/s /t 0", nullptr, SW_HIDE);
    // ShellExecuteA reports success as a value above 32 and an error as the value itself. True
    // means that the program was launched, not that the shutdown went through.
    if ((INT_PTR)r > 32) return true;
    if (os_error) *os_error = (uint32_t)(INT_PTR)r;
    return false;
}

void window_display_off(Window window) {
    if (window.handle) PostMessageA((HWND)window.handle, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
}

// The return value tells only whether the key opened; the outcome of the write or delete is in
// *result, which stays -1 if it didn't open. Callers need both.
bool run_value_set(const char* name, bool on, long* result) {
    *result = -1;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
    LONG r;
    if (on) {
        char path[260];
        DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
        char quoted[264];
        if (n == 0 || n >= sizeof path) {
            r = (LONG)GetLastError();
            // A truncated path may leave no error set, and a 0 here would read as success.
            if (r == 0) r = ERROR_INSUFFICIENT_BUFFER;
        } else {
            // The quotes keep a path with spaces in one piece; 259 characters, two quotes and the
            // terminator make 262 bytes.
            snprintf(quoted, sizeof quoted, "\"%s\"", path);
            r = RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)quoted, (DWORD)strlen(quoted) + 1);
        }
    } else {
        r = RegDeleteValueA(key, name);
        // Switching off a value that isn't there counts as done.
        if (r == ERROR_FILE_NOT_FOUND) r = ERROR_SUCCESS;
    }
    RegCloseKey(key);
    *result = r;
    return true;
}

bool run_value_exists(const char* name) {
    DWORD size = 0;
    return RegGetValueA(HKEY_CURRENT_USER, RUN_KEY, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) == ERROR_SUCCESS;
}

bool power_status(int* percent, bool* on_mains) {
    SYSTEM_POWER_STATUS s;
    // Flag 128 means no battery, and an unknown charge is reported as 255. On false neither output
    // is written.
    if (!GetSystemPowerStatus(&s) || (s.BatteryFlag & 128) || s.BatteryLifePercent > 100) return false;
    *percent = s.BatteryLifePercent;
    *on_mains = s.ACLineStatus == 1;
    return true;
}
