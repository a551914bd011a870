// OpenGL through WGL: the pixel format, the context, entry points, the swap and its interval.
// What is drawn, and with which entry points, is draw/renderer's business.
#include <windows.h>

#include "platform/platform.h"

typedef BOOL(WINAPI* SwapIntervalFunction)(int);

// wglGetProcAddress answers these small values on some drivers instead of null.
static bool proc_missing(void* p) {
    intptr_t v = (intptr_t)p;
    return v == 0 || v == 1 || v == 2 || v == 3 || v == -1;
}

// Double-buffered 32-bit RGBA; the window and an early context's hidden window get the same one,
// which is what lets a context move from one to the other.
static bool set_pixel_format(HDC dc) {
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 8;
    pfd.iLayerType = PFD_MAIN_PLANE;
    int format = ChoosePixelFormat(dc, &pfd);
    return format && SetPixelFormat(dc, format, &pfd);
}

GlContext gl_create(Window window, uint32_t* os_error) {
    GlContext out = {nullptr, nullptr, nullptr};
    HWND hwnd = (HWND)window.handle;
    if (!hwnd) {
        if (os_error) *os_error = ERROR_INVALID_WINDOW_HANDLE;
        return out;
    }
    HDC dc = GetDC(hwnd);
    if (!dc) {
        if (os_error) *os_error = GetLastError();
        return out;
    }
    out.device = dc;
    if (!set_pixel_format(dc)) {
        if (os_error) *os_error = GetLastError();
        return out;
    }
    HGLRC context = wglCreateContext(dc);
    if (!context) {
        if (os_error) *os_error = GetLastError();
        return out;
    }
    if (!wglMakeCurrent(dc, context)) {
        if (os_error) *os_error = GetLastError();
        wglDeleteContext(context);
        return out;
    }
    out.context = context;
    return out;
}

// ---- a context made before the window ---------------------------------------------------------

GlContext gl_create_early(uint32_t* os_error) {
    GlContext out = {nullptr, nullptr, nullptr};
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "SofabayEarlyGl";
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        if (os_error) *os_error = GetLastError();
        return out;
    }
    // Never shown: a context needs a device context with a pixel format, not a visible window.
    HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                instance, nullptr);
    if (!hwnd) {
        if (os_error) *os_error = GetLastError();
        return out;
    }
    Window window = {hwnd};
    out = gl_create(window, os_error);
    if (!out.context) {
        gl_release(window, &out);
        DestroyWindow(hwnd);
        return out;
    }
    out.window = hwnd;
    return out;
}

void gl_let_go(GlContext* early) {
    HWND hwnd = (HWND)early->window;
    if (early->context && wglGetCurrentContext() == (HGLRC)early->context) wglMakeCurrent(nullptr, nullptr);
    if (early->device && hwnd) ReleaseDC(hwnd, (HDC)early->device);
    // A window can only be destroyed by its own thread: this one.
    if (hwnd) DestroyWindow(hwnd);
    early->device = nullptr;
    early->window = nullptr;
}

bool gl_move_to_window(GlContext* early, Window window, uint32_t* os_error) {
    HGLRC context = (HGLRC)early->context;
    HWND hwnd = (HWND)window.handle;
    early->device = nullptr;
    DWORD error = 0;
    HDC dc = hwnd ? GetDC(hwnd) : nullptr;
    if (!context)
        error = ERROR_INVALID_HANDLE;
    else if (!hwnd)
        error = ERROR_INVALID_WINDOW_HANDLE;
    else if (!dc)
        error = GetLastError();
    else if (!set_pixel_format(dc) || !wglMakeCurrent(dc, context))
        error = GetLastError();
    else {
        early->device = dc;
        return true;
    }
    if (dc) ReleaseDC(hwnd, dc);
    if (context) wglDeleteContext(context);
    early->context = nullptr;
    if (os_error) *os_error = error;
    return false;
}

void* gl_proc(const char* name) {
    void* p = (void*)wglGetProcAddress(name);
    if (!proc_missing(p)) return p;
    // OpenGL 1.1 entry points are exports of opengl32.dll, never answered by wglGetProcAddress.
    HMODULE library = GetModuleHandleA("opengl32.dll");
    p = library ? (void*)GetProcAddress(library, name) : nullptr;
    return proc_missing(p) ? nullptr : p;
}

bool gl_set_swap_interval(int interval) {
    void* p = (void*)wglGetProcAddress("wglSwapIntervalEXT");
    if (proc_missing(p)) return false;
    return ((SwapIntervalFunction)p)(interval) != FALSE;
}

void gl_swap(GlContext context) {
    if (context.device) SwapBuffers((HDC)context.device);
}

void gl_release(Window window, GlContext* context) {
    wglMakeCurrent(nullptr, nullptr);
    if (context->context) wglDeleteContext((HGLRC)context->context);
    if (context->device && window.handle) ReleaseDC((HWND)window.handle, (HDC)context->device);
    context->context = nullptr;
    context->device = nullptr;
}

// ---- a window of the tests' own ------------------------------------------------------------------

static LRESULT CALLBACK test_window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

Window gl_test_window(int width, int height) {
    Window out = {nullptr};
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = test_window_procedure;
    wc.hInstance = instance;
    wc.lpszClassName = "SofabayDrawTest";
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return out;
    HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "draw test", WS_POPUP, 0, 0, width,
                                height, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return out;
    // Shown, not activated: an unmapped window's pixels are undefined on some drivers.
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    out.handle = hwnd;
    return out;
}

void gl_test_window_close(Window window) {
    if (window.handle) DestroyWindow((HWND)window.handle);
}
