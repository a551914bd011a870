// The program's one window: class, creation, the window procedure and the queries the loop
// makes of it. Input is handed to the handler given at creation; the loop owns what it means.
#include <windows.h>

#include "platform/platform.h"

// Win32 messages for the program's single window are turned into WindowEvents, and the rest of the
// code creates, shows and queries that window. The class procedure gets no object pointer of its
// own, so the handler, its context and the cursor choice sit in one static record that
// window_create fills. window_pump dispatches queued messages to window_procedure, which calls the
// handler through send before returning. The queries take a Window handle and mostly ask Windows
// afresh instead of keeping copies.
struct WindowBackend {
    HWND hwnd;
    WindowHandler handler;
    void* context;
    bool cursor_shown;
};

static WindowBackend g_window;

static void send(WindowEventKind kind, int value, bool repeat, int x, int y) {
    if (!g_window.handler) return;
    WindowEvent e = {kind, value, repeat, x, y};
    g_window.handler(&e, g_window.context);
}

// Returning directly marks a message as handled; breaking out of the switch also passes it to
// DefWindowProcA, as display changes do after being reported.
static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CLOSE:
        case WM_DESTROY:
            send(WINDOW_CLOSE, 0, false, 0, 0);
            return 0;  // the window is not destroyed here
        case WM_ACTIVATEAPP:
            send(WINDOW_ACTIVATE_APP, wparam != 0, false, 0, 0);
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lparam) == HTCLIENT) {
                // Setting a null cursor hides the pointer. Borders and title bar fall through to
                // the default procedure, so resize arrows still work there.
                SetCursor(g_window.cursor_shown ? LoadCursorA(nullptr, (LPCSTR)IDC_ARROW) : nullptr);
                return TRUE;
            }
            break;
        case WM_MOUSEACTIVATE:
            // The click that brings the window forward is not taken as input.
            return GetForegroundWindow() == hwnd ? MA_ACTIVATE : MA_ACTIVATEANDEAT;
        case WM_DISPLAYCHANGE:
            send(WINDOW_DISPLAY_CHANGE, 0, false, 0, 0);
            break;
        case WM_DEVICECHANGE:
            send(WINDOW_DEVICE_CHANGE, 0, false, 0, 0);
            return TRUE;
        case WM_KEYDOWN:
            // Bit 30 of lparam holds the key's previous state: set means it was already down, so
            // this is an auto-repeat.
            send(WINDOW_KEY_DOWN, (int)wparam, (lparam & (1 << 30)) != 0, 0, 0);
            return 0;
        case WM_CHAR:
            send(WINDOW_CHAR, (int)wparam, false, 0, 0);
            return 0;
        case WM_MOUSEMOVE:
            // The cast to short keeps the sign: a pointer 5 pixels left of the client area arrives
            // as 65531 and must become -5.
            send(WINDOW_MOUSE_MOVE, 0, false, (short)LOWORD(lparam), (short)HIWORD(lparam));
            return 0;
        case WM_LBUTTONDOWN:
            send(WINDOW_LBUTTON_DOWN, 0, false, (short)LOWORD(lparam), (short)HIWORD(lparam));
            return 0;
        case WM_RBUTTONDOWN:
            send(WINDOW_RBUTTON_DOWN, 0, false, (short)LOWORD(lparam), (short)HIWORD(lparam));
            return 0;
        case WM_MOUSEWHEEL:
            // The delta is signed, 120 per wheel notch; its lparam holds screen coordinates,
            // unlike the other mouse messages, and is not passed on.
            send(WINDOW_MOUSE_WHEEL, GET_WHEEL_DELTA_WPARAM(wparam), false, 0, 0);
            return 0;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

static RECT primary_monitor() {
    POINT origin = {0, 0};
    MONITORINFO mi = {sizeof mi};
    // On failure the rectangle is emptied, so callers see a size of 0 by 0.
    if (!GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &mi)) SetRectEmpty(&mi.rcMonitor);
    return mi.rcMonitor;
}

// Gives the size before a window exists. Full screen returns false when the monitor can't be read,
// with zeros written to both outputs.
bool window_planned_size(const WindowDesc* desc, int* width, int* height) {
    if (desc->windowed) {
        *width = desc->client_width;
        *height = desc->client_height;
        return true;
    }
    RECT m = primary_monitor();
    *width = m.right - m.left;
    *height = m.bottom - m.top;
    return *width > 0 && *height > 0;
}

Window window_create(const WindowDesc* desc, uint32_t* os_error) {
    Window out = {nullptr};
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    if (!wc.hIcon) wc.hIcon = LoadIconA(nullptr, (LPCSTR)IDI_APPLICATION);
    // With a class cursor, Windows would put it back on each mouse move and undo a hidden pointer.
    wc.hCursor = nullptr;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = desc->class_name;
    // An already registered class is accepted, so a repeated call can go on to create its window.
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        if (os_error) *os_error = GetLastError();
        return out;
    }
    // Must precede CreateWindowExA, which sends messages to window_procedure before it returns;
    // the handler can therefore run during creation.
    g_window.handler = desc->handler;
    g_window.context = desc->context;
    g_window.cursor_shown = true;

    DWORD style;
    int x, y, w, h;
    if (desc->windowed) {
        style = WS_OVERLAPPEDWINDOW;
        RECT r = {0, 0, desc->client_width, desc->client_height};
        // Grows the rectangle by the frame around the wanted client area; left and top turn
        // negative, hence the subtractions below.
        AdjustWindowRect(&r, style, FALSE);
        x = CW_USEDEFAULT;
        y = CW_USEDEFAULT;
        w = r.right - r.left;
        h = r.bottom - r.top;
    } else {
        style = WS_POPUP;
        RECT m = primary_monitor();
        x = m.left;
        y = m.top;
        w = m.right - m.left;
        h = m.bottom - m.top;
    }
    // Neither style includes WS_VISIBLE, so the window stays hidden until window_show or
    // window_bring_to_front.
    HWND hwnd = CreateWindowExA(0, desc->class_name, desc->title, style, x, y, w, h, nullptr, nullptr, instance,
                                nullptr);
    if (!hwnd) {
        if (os_error) *os_error = GetLastError();
        return out;
    }
    g_window.hwnd = hwnd;
    out.handle = hwnd;
    return out;
}

void window_show(Window window, bool activate) {
    HWND hwnd = (HWND)window.handle;
    if (!hwnd) return;
    if (activate) {
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(hwnd);
    } else {
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }
}

// Empties the queue without waiting. It must run on the thread that created the window, since
// PeekMessageA sees only its own thread's messages.
void window_pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Posts the WM_CHAR for a key press, which this same loop then picks up.
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool window_is_foreground(Window window) {
    // The handle is tested first because GetForegroundWindow can return null, which would match a
    // null handle.
    return window.handle && GetForegroundWindow() == (HWND)window.handle;
}

bool window_is_visible(Window window) {
    HWND hwnd = (HWND)window.handle;
    // A minimized window still counts as visible to IsWindowVisible, hence the IsIconic test.
    return hwnd && IsWindowVisible(hwnd) && !IsIconic(hwnd);
}

void window_client_size(Window window, int* width, int* height) {
    RECT r = {0, 0, 0, 0};
    if (window.handle) GetClientRect((HWND)window.handle, &r);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
}

void window_set_cursor_shown(Window window, bool shown) {
    if (g_window.cursor_shown == shown) return;
    g_window.cursor_shown = shown;
    POINT p;
    // WM_SETCURSOR comes only with mouse activity, so a resting pointer is changed at once, but
    // only over this window.
    if (window.handle && GetCursorPos(&p) && WindowFromPoint(p) == (HWND)window.handle)
        SetCursor(shown ? LoadCursorA(nullptr, (LPCSTR)IDC_ARROW) : nullptr);
}

int window_refresh_rate(Window window) {
    HMONITOR monitor = MonitorFromWindow((HWND)window.handle, MONITOR_DEFAULTTONEAREST);
    MONITORINFOEXA mi;
    // The larger size tells GetMonitorInfoA to fill in szDevice too, which names the display for
    // the next query.
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoA(monitor, &mi)) return 0;
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(mi.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return 0;
    return (int)mode.dmDisplayFrequency;
}

bool window_covered_by_full_screen(Window window) {
    HWND front = GetForegroundWindow();
    if (!front || front == (HWND)window.handle || IsIconic(front)) return false;
    char cls[64] = "";
    GetClassNameA(front, cls, sizeof cls);
    // The desktop and taskbar windows are excluded: the desktop spans the monitor without being a
    // full-screen program.
    if (!strcmp(cls, "Progman") || !strcmp(cls, "WorkerW") || !strcmp(cls, "Shell_TrayWnd")) return false;
    MONITORINFO mi = {sizeof mi};
    if (!GetMonitorInfoA(MonitorFromWindow((HWND)window.handle, MONITOR_DEFAULTTONEAREST), &mi)) return false;
    RECT r;
    if (!GetWindowRect(front, &r)) return false;
    // On a 1920 by 1080 monitor, a window at 0, 0, 1920, 1080 covers it. One maximized above a
    // 40-pixel taskbar, at -8, -8, 1928, 1048, fails the bottom test.
    return r.left <= mi.rcMonitor.left && r.top <= mi.rcMonitor.top && r.right >= mi.rcMonitor.right &&
           r.bottom >= mi.rcMonitor.bottom;
}

void window_hide(Window window) {
    if (window.handle) ShowWindow((HWND)window.handle, SW_HIDE);
}

void window_bring_to_front(Window window) {
    HWND hwnd = (HWND)window.handle;
    if (!hwnd) return;
    ShowWindow(hwnd, SW_SHOW);
    // SW_SHOW leaves a minimized window minimized, so it needs restoring before it can come
    // forward.
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    SetForegroundWindow(hwnd);
}
