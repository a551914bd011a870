// The floor for a frame on this machine's OpenGL driver: a bare Win32 program with a 1,920 by 1,080
// window (the home screen's size) that, for each case in turn, clears and swaps, then also draws K
// full-screen textured quads (blended or not, linear or nearest), and prints frames a second and
// the mean and worst frame. So the present's cost and one full-screen layer's cost are known.
//   bare_draw [frames per case] [swap interval]
#if defined(_WIN32)
#include <windows.h>
#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>

#ifndef GL_CLAMP_TO_EDGE
// Windows' gl.h stops at OpenGL 1.1 and this wrap mode came with 1.2, so the value is supplied
// when the header lacks it.
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

// Entry points newer than OpenGL 1.1 are fetched at run time with wglGetProcAddress. These types
// must keep WINAPI/APIENTRY: on 32-bit Windows a wrong calling convention would unbalance the
// stack.
typedef BOOL(WINAPI* SwapIntervalFunction)(int);
typedef char GLchar;
typedef GLuint(APIENTRY* CreateShaderF)(GLenum);
typedef void(APIENTRY* ShaderSourceF)(GLuint, GLsizei, const GLchar* const*, const GLint*);
typedef void(APIENTRY* CompileShaderF)(GLuint);
typedef GLuint(APIENTRY* CreateProgramF)();
typedef void(APIENTRY* AttachShaderF)(GLuint, GLuint);
typedef void(APIENTRY* LinkProgramF)(GLuint);
typedef void(APIENTRY* UseProgramF)(GLuint);
typedef void(APIENTRY* BindAttribLocationF)(GLuint, GLuint, const GLchar*);
typedef void(APIENTRY* VertexAttrib4fF)(GLuint, GLfloat, GLfloat, GLfloat, GLfloat);

// The launcher's own shader pair, and a flat one without the texture, and one that picks per vertex.
static const char* const VERTEX =
    "#version 120\n"
    "attribute vec4 a_vertex;\n"
    "attribute vec4 a_colour;\n"
    "varying vec2 v_texCoord;\n"
    "varying vec4 v_colour;\n"
    "void main() { v_texCoord = a_vertex.zw; v_colour = a_colour;\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * vec4(a_vertex.xy, 0.0, 1.0); }\n";
// Each of these is linked with VERTEX, in this order, into programs[0] to programs[2]. The sampler
// is never set, so it stays at 0, the texture unit the picture is bound to. The last shader takes
// a negative x coordinate to mean "no texture"; main sends -1 at all four corners, so the
// interpolated value stays negative over the whole quad.
static const char* const FRAGMENTS[] = {
    "#version 120\nuniform sampler2D s;\nvarying vec2 v_texCoord;\nvarying vec4 v_colour;\n"
    "void main() { gl_FragColor = texture2D(s, v_texCoord) * v_colour; }\n",
    "#version 120\nvarying vec2 v_texCoord;\nvarying vec4 v_colour;\n"
    "void main() { gl_FragColor = v_colour; }\n",
    "#version 120\nuniform sampler2D s;\nvarying vec2 v_texCoord;\nvarying vec4 v_colour;\n"
    "void main() { if (v_texCoord.x < 0.0) gl_FragColor = v_colour;\n"
    "  else gl_FragColor = texture2D(s, v_texCoord) * v_colour; }\n",
};

// Swallowing WM_CLOSE keeps DefWindowProcA from destroying the window while main still draws
// through its DC.
static LRESULT CALLBACK bare_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CLOSE) return 0;
    return DefWindowProcA(w, m, wp, lp);
}

// The counter starts at an arbitrary point, so only the difference between two calls means
// anything.
static double seconds() {
    LARGE_INTEGER now, freq;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    return (double)now.QuadPart / (double)freq.QuadPart;
}

struct Case {
    const char* name;
    bool clear;
    int layers;
    bool blend;
    bool linear;
    // With the fixed pipeline this turns texturing off. It does not choose a shader, so a row has
    // to pair it with a suitable one; for shader 3 it decides which branch runs.
    bool flat;  // untextured: a vertex colour alone
    // For example, 3 selects programs[2], the branching shader.
    int shader;  // 0: fixed function; 1 + index into FRAGMENTS
};

int main(int argc, char** argv) {
    int frames = argc > 1 ? atoi(argv[1]) : 120;
    // 0 lets swaps run without waiting for the display; 1 holds each to a refresh, which hides
    // differences between cases that all fit within one.
    int interval = argc > 2 ? atoi(argv[2]) : 1;
    // Text that is not a number reads as 0 and so also becomes 10. The means below divide by this
    // count.
    if (frames < 10) frames = 10;
    const int W = 1920, H = 1080;
    // This has to come before the window is made, or display scaling could stretch it and W x H
    // would no longer be real pixels.
    SetProcessDPIAware();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = bare_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "SofabayBareDraw";
    RegisterClassA(&wc);
    // A popup has no border or title, so the whole W x H is drawing area.
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "bare draw", WS_POPUP, 0, 0, W, H, nullptr,
                                  nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cAlphaBits = 8;
    // The pixel format must be set before the context is made, and a window's format can be set
    // only once.
    SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
    HGLRC context = wglCreateContext(dc);
    if (!context || !wglMakeCurrent(dc, context)) {
        printf("no OpenGL context\n");
        return 1;
    }
    // wglGetProcAddress works only with a current context, hence its place after wglMakeCurrent.
    // Null here means the driver lacks the extension, and the heading then prints "not available".
    SwapIntervalFunction swap_interval = (SwapIntervalFunction)(void*)wglGetProcAddress("wglSwapIntervalEXT");
    if (swap_interval) swap_interval(interval);

    // A 256 x 256 picture with some transparency, stretched over the screen as a backdrop is.
    static unsigned char pixels[256 * 256 * 4];
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            unsigned char* p = &pixels[(y * 256 + x) * 4];
            p[0] = (unsigned char)x;
            p[1] = (unsigned char)y;
            p[2] = (unsigned char)(x ^ y);
            // Alpha runs from 128 at the top left to 128 + 510 / 4 = 255 at the bottom right, so
            // it just fits a byte.
            p[3] = (unsigned char)(128 + (x + y) / 4);
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only level 0 is uploaded. The default minifying filter needs mipmaps, so the texture is
    // usable only once the case loop sets GL_LINEAR or GL_NEAREST.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Units are pixels with y growing downwards, as bottom is H and top is 0.
    glOrtho(0, W, H, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Rows are meant to be compared: the 4-layer mean less the 2-layer mean, halved, estimates one
    // blended layer.
    const Case cases[] = {
        {"clear and swap", true, 0, false, true, false, 0},
        {"swap alone (no clear)", false, 0, false, true, false, 0},
        {"1 opaque layer, no clear", false, 1, false, true, false, 0},
        {"clear + 1 layer blended, linear", true, 1, true, true, false, 0},
        {"clear + 2 layers blended, linear", true, 2, true, true, false, 0},
        {"clear + 4 layers blended, linear", true, 4, true, true, false, 0},
        {"clear + 4 layers blended, nearest", true, 4, true, false, false, 0},
        {"clear + 4 layers opaque, linear", true, 4, false, true, false, 0},
        {"clear + 4 flat layers blended", true, 4, true, true, true, 0},
        {"clear + 4 flat layers opaque", true, 4, false, true, true, 0},
        {"shader tex*colour, 4 blended", true, 4, true, true, false, 1},
        {"shader colour only, 4 blended", true, 4, true, true, true, 2},
        {"shader branch, 4 flat blended", true, 4, true, true, true, 3},
        {"shader branch, 4 textured blended", true, 4, true, true, false, 3},
    };
    GLuint programs[3] = {};
    CreateShaderF CreateShader = (CreateShaderF)(void*)wglGetProcAddress("glCreateShader");
    ShaderSourceF ShaderSource = (ShaderSourceF)(void*)wglGetProcAddress("glShaderSource");
    CompileShaderF CompileShader = (CompileShaderF)(void*)wglGetProcAddress("glCompileShader");
    CreateProgramF CreateProgram = (CreateProgramF)(void*)wglGetProcAddress("glCreateProgram");
    AttachShaderF AttachShader = (AttachShaderF)(void*)wglGetProcAddress("glAttachShader");
    LinkProgramF LinkProgram = (LinkProgramF)(void*)wglGetProcAddress("glLinkProgram");
    UseProgramF UseProgram = (UseProgramF)(void*)wglGetProcAddress("glUseProgram");
    BindAttribLocationF BindAttribLocation = (BindAttribLocationF)(void*)wglGetProcAddress("glBindAttribLocation");
    VertexAttrib4fF VertexAttrib4f = (VertexAttrib4fF)(void*)wglGetProcAddress("glVertexAttrib4f");
    for (int i = 0; i < 3; i++) {
        GLuint vs = CreateShader(0x8B31), fs = CreateShader(0x8B30);
        ShaderSource(vs, 1, &VERTEX, nullptr);
        ShaderSource(fs, 1, &FRAGMENTS[i], nullptr);
        CompileShader(vs);
        CompileShader(fs);
        programs[i] = CreateProgram();
        AttachShader(programs[i], vs);
        AttachShader(programs[i], fs);
        // Locations take effect at link time, so both are bound before LinkProgram. The position
        // needs location 0, because between glBegin and glEnd writing attribute 0 is what emits a
        // vertex.
        BindAttribLocation(programs[i], 0, "a_vertex");
        BindAttribLocation(programs[i], 1, "a_colour");
        LinkProgram(programs[i]);
    }
    printf("bare OpenGL at %d x %d, swap interval %d (%s), %d frames a case\n", W, H, interval,
           swap_interval ? "set" : "not available", frames);
    printf("  GL %s, %s\n", (const char*)glGetString(GL_VERSION), (const char*)glGetString(GL_RENDERER));
    for (const Case& c : cases) {
        GLint filter = c.linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // This switch affects only the fixed pipeline; a shader samples or not by its own code.
        if (c.flat)
            glDisable(GL_TEXTURE_2D);
        else
            glEnable(GL_TEXTURE_2D);
        if (c.blend) {
            glEnable(GL_BLEND);
            // The source is added as it is, and the destination is scaled by 1 - alpha. The shader
            // path therefore multiplies colour by alpha first: v = 0.5 with alpha 0.5 sends 0.25,
            // which over white gives 0.25 + 0.5 = 0.75.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        UseProgram(c.shader ? programs[c.shader - 1] : 0);
        double worst = 0, sum = 0, swap_sum = 0;
        // Five extra frames are drawn and left out of the figures, so exactly `frames` of them are
        // summed.
        for (int f = 0; f < frames + 5; f++) {
            double a = seconds();
            if (c.clear) {
                glClearColor(5 / 255.0f, 7 / 255.0f, 13 / 255.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            for (int k = 0; k < c.layers; k++) {
                // Brightness steps through 0.5 to 0.85 and differs between neighbouring layers and
                // frames: f = 3, k = 2 gives 0.75.
                float v = 0.5f + 0.05f * (float)((f + k) % 8);
                glColor4f(v, v, v, c.flat ? 0.5f : 1.0f);
                // The quad slides left by 0 to 15 pixels but is 16 wider than the window. At 15 it
                // spans -15 to 1921, so it still covers all 1,920 columns.
                float shift = (float)((f + k) % 16);
                if (c.shader) {
                    // This `a` is the layer's alpha and hides the frame's start time of the same
                    // name until the block ends.
                    float a = c.flat ? 0.5f : 1.0f, t0 = c.flat ? -1.0f : 0.0f, t1 = c.flat ? -1.0f : 1.0f;
                    glBegin(GL_QUADS);
                    // Colour goes before position at each corner, since the position write emits
                    // the vertex with the colour current at that moment.
                    VertexAttrib4f(1, v * a, v * a, v * a, a);
                    VertexAttrib4f(0, -shift, 0, t0, t0);
                    VertexAttrib4f(1, v * a, v * a, v * a, a);
                    VertexAttrib4f(0, W + 16 - shift, 0, t1, t0);
                    VertexAttrib4f(1, v * a, v * a, v * a, a);
                    VertexAttrib4f(0, W + 16 - shift, H, t1, t1);
                    VertexAttrib4f(1, v * a, v * a, v * a, a);
                    VertexAttrib4f(0, -shift, H, t0, t1);
                    glEnd();
                    continue;
                }
                glBegin(GL_QUADS);
                glTexCoord2f(0, 0);
                glVertex2f(-shift, 0);
                glTexCoord2f(1, 0);
                glVertex2f(W + 16 - shift, 0);
                glTexCoord2f(1, 1);
                glVertex2f(W + 16 - shift, H);
                glTexCoord2f(0, 1);
                glVertex2f(-shift, H);
                glEnd();
            }
            // The driver may queue the draw calls, so their cost can show up in the swap time (d -
            // b) rather than before it.
            double b = seconds();
            SwapBuffers(dc);
            double d = seconds();
            if (f < 5) continue;  // warm up: shaders are made on first use
            double frame = d - a;
            sum += frame;
            swap_sum += d - b;
            if (frame > worst) worst = frame;
        }
        // Sums are in seconds: 120 frames in 2.0 s print as 60.0 frames a second and a mean of
        // 16.7 ms.
        printf("  %-38s %6.1f frames a second, mean %6.1f ms (swap %6.1f), worst %6.1f ms\n", c.name,
               frames / sum, sum * 1000.0 / frames, swap_sum * 1000.0 / frames, worst * 1000.0);
        // Flushing shows each case as it finishes, even when the output goes to a pipe or file.
        fflush(stdout);
    }
    // The context is released from the thread before it is deleted, and the DC it drew through
    // goes last.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, dc);
    return 0;
}
#else
#include <stdio.h>
// Elsewhere the program still builds, prints this notice and exits with 0, so a calling script
// sees success without any figures.
int main() {
    printf("bare_draw is a Windows program: build it with the mingw-w64 tree and run it under Wine\n");
    return 0;
}
#endif
