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

static PIXELFORMATDESCRIPTOR pixel_format_wanted() {
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 8;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

// The format the driver's load chose on the screen: the window, on the same display, has the same
// formats, and choosing again walks every one of them (a software driver lists hundreds).
static int g_screen_format;

static int window_pixel_format(HDC dc, const PIXELFORMATDESCRIPTOR* wanted, PIXELFORMATDESCRIPTOR* out) {
    const DWORD flags = wanted->dwFlags;
    int format = g_screen_format;
    if (format > 0 && DescribePixelFormat(dc, format, sizeof *out, out) && (out->dwFlags & flags) == flags &&
        out->iPixelType == wanted->iPixelType && out->cColorBits >= wanted->cColorBits &&
        out->cAlphaBits >= wanted->cAlphaBits)
        return format;
    *out = *wanted;
    return ChoosePixelFormat(dc, wanted);
}

GlContext gl_create(Window window, uint32_t* os_error) {
    GlContext out = {nullptr, nullptr};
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
    const PIXELFORMATDESCRIPTOR wanted = pixel_format_wanted();
    PIXELFORMATDESCRIPTOR pfd;
    int format = window_pixel_format(dc, &wanted, &pfd);
    if (!format || !SetPixelFormat(dc, format, &pfd)) {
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

bool gl_load_driver(uint32_t* os_error) {
    // The first pixel format question loads opengl32 and the display's OpenGL driver (a software
    // driver brings a whole compiler with it); the screen's device context can be asked it.
    HDC dc = GetDC(nullptr);
    if (!dc) {
        if (os_error) *os_error = GetLastError();
        return false;
    }
    PIXELFORMATDESCRIPTOR pfd = pixel_format_wanted();
    int format = ChoosePixelFormat(dc, &pfd);
    DWORD error = format ? 0 : GetLastError();
    ReleaseDC(nullptr, dc);
    g_screen_format = format;  // read by gl_create after this thread is joined
    if (os_error) *os_error = error;
    return format != 0;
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
