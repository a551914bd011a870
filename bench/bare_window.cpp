// The floor for the first frame: a bare Win32 program that opens a 1,600 by 900 window, makes a
// WGL context with the launcher's pixel format, clears once and swaps, timed from the top of
// WinMain as the launcher times itself from the top of its start-up. Prints
// "first frame N ms after starting; the process was made M ms before WinMain" (M: the loader's
// work, its DLLs among it). A bench program of its own, so it talks to Win32 directly.
// With "--hold SECONDS" it keeps clearing and swapping that long: the memory bench's floor.
#if defined(_WIN32)
#include <windows.h>
#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static LRESULT CALLBACK bare_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CLOSE) return 0;
    return DefWindowProcA(w, m, wp, lp);
}

static double ms_since(LARGE_INTEGER from) {
    LARGE_INTEGER now, freq;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    return (double)(now.QuadPart - from.QuadPart) * 1000.0 / (double)freq.QuadPart;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    FILETIME created, ended, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    GetSystemTimePreciseAsFileTime(&now);
    SetProcessDPIAware();
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = bare_proc;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = "SofabayBareWindow";
    RegisterClassA(&wc);
    RECT rect = {0, 0, 1600, 900};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowA("SofabayBareWindow", "bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 8;
    SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
    HGLRC context = wglCreateContext(dc);
    if (!context || !wglMakeCurrent(dc, context)) {
        printf("no OpenGL context\n");
        return 1;
    }
    ShowWindow(window, SW_SHOWNOACTIVATE);
    glClearColor(5 / 255.0f, 7 / 255.0f, 13 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SwapBuffers(dc);
    auto ticks = [](FILETIME t) { return ((ULONGLONG)t.dwHighDateTime << 32) | t.dwLowDateTime; };
    printf("first frame %.0f ms after starting; the process was made %.0f ms before WinMain\n", ms_since(start),
           (double)(ticks(now) - ticks(created)) / 1e4);
    fflush(stdout);
    const char* hold = command_line ? strstr(command_line, "--hold ") : nullptr;
    if (hold) {
        DWORD until = GetTickCount() + (DWORD)(atof(hold + 7) * 1000.0);
        while ((LONG)(until - GetTickCount()) > 0) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            glClear(GL_COLOR_BUFFER_BIT);
            SwapBuffers(dc);
            Sleep(16);
        }
    }
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, dc);
    return 0;
}
#else
#include <stdio.h>
int main() {
    printf("bare_window is a Windows program: build it with the mingw-w64 tree and run it under Wine\n");
    return 0;
}
#endif
