// The renderer: OpenGL bring-up through the platform's context, the shader program, the quad batch
// and the atlas. Every OpenGL entry point is loaded at run time, so this file links without an
// OpenGL library and its portable parts (packer, dirty list, transform, batch) run natively.
#include "draw/renderer.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"

// ---- the OpenGL names this file uses -----------------------------------------------------------

#if defined(_WIN32)
#define SOFA_GLAPI __stdcall
#else
#define SOFA_GLAPI
#endif

typedef unsigned int GLenum;
typedef unsigned int GLuint;
typedef int GLint;
typedef int GLsizei;
typedef float GLfloat;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef char GLchar;
typedef ptrdiff_t GLsizeiptr;

enum {
    GL_VERSION_ = 0x1F02,
    GL_RENDERER_ = 0x1F01,
    GL_COLOR_BUFFER_BIT_ = 0x4000,
    GL_BLEND_ = 0x0BE2,
    GL_ONE_ = 1,
    GL_ONE_MINUS_SRC_ALPHA_ = 0x0303,
    GL_TEXTURE_2D_ = 0x0DE1,
    GL_TEXTURE_MAG_FILTER_ = 0x2800,
    GL_TEXTURE_MIN_FILTER_ = 0x2801,
    GL_TEXTURE_WRAP_S_ = 0x2802,
    GL_TEXTURE_WRAP_T_ = 0x2803,
    GL_LINEAR_ = 0x2601,
    GL_CLAMP_TO_EDGE_ = 0x812F,
    GL_UNPACK_ALIGNMENT_ = 0x0CF5,
    GL_UNPACK_ROW_LENGTH_ = 0x0CF2,
    GL_PACK_ALIGNMENT_ = 0x0D05,
    GL_RGBA_ = 0x1908,
    GL_UNSIGNED_BYTE_ = 0x1401,
    GL_FLOAT_ = 0x1406,
    GL_TRIANGLES_ = 0x0004,
    GL_TEXTURE0_ = 0x84C0,
    GL_ARRAY_BUFFER_ = 0x8892,
    GL_STREAM_DRAW_ = 0x88E0,
    GL_VERTEX_SHADER_ = 0x8B31,
    GL_FRAGMENT_SHADER_ = 0x8B30,
    GL_COMPILE_STATUS_ = 0x8B81,
};

struct GlFunctions {
    // OpenGL 1.1, exported by the system's library
    const unsigned char*(SOFA_GLAPI* GetString)(GLenum);
    void(SOFA_GLAPI* Viewport)(GLint, GLint, GLsizei, GLsizei);
    void(SOFA_GLAPI* ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat);
    void(SOFA_GLAPI* Clear)(GLbitfield);
    void(SOFA_GLAPI* Enable)(GLenum);
    void(SOFA_GLAPI* BlendFunc)(GLenum, GLenum);
    void(SOFA_GLAPI* GenTextures)(GLsizei, GLuint*);
    void(SOFA_GLAPI* BindTexture)(GLenum, GLuint);
    void(SOFA_GLAPI* TexParameteri)(GLenum, GLenum, GLint);
    void(SOFA_GLAPI* PixelStorei)(GLenum, GLint);
    void(SOFA_GLAPI* TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                 const void*);
    void(SOFA_GLAPI* TexSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                                    const void*);
    void(SOFA_GLAPI* DrawArrays)(GLenum, GLint, GLsizei);
    void(SOFA_GLAPI* ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    void(SOFA_GLAPI* Finish)();
    void(SOFA_GLAPI* DeleteTextures)(GLsizei, const GLuint*);
    // Those that OpenGL 1.1 lacks, in the order they are loaded
    void(SOFA_GLAPI* ActiveTexture)(GLenum);
    void(SOFA_GLAPI* AttachShader)(GLuint, GLuint);
    void(SOFA_GLAPI* BindAttribLocation)(GLuint, GLuint, const GLchar*);
    void(SOFA_GLAPI* BindBuffer)(GLenum, GLuint);
    void(SOFA_GLAPI* BufferData)(GLenum, GLsizeiptr, const void*, GLenum);
    void(SOFA_GLAPI* CompileShader)(GLuint);
    GLuint(SOFA_GLAPI* CreateProgram)();
    GLuint(SOFA_GLAPI* CreateShader)(GLenum);
    void(SOFA_GLAPI* DeleteBuffers)(GLsizei, const GLuint*);
    void(SOFA_GLAPI* EnableVertexAttribArray)(GLuint);
    void(SOFA_GLAPI* GenBuffers)(GLsizei, GLuint*);
    GLint(SOFA_GLAPI* GetAttribLocation)(GLuint, const GLchar*);
    void(SOFA_GLAPI* GetShaderInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
    void(SOFA_GLAPI* GetShaderiv)(GLuint, GLenum, GLint*);
    GLint(SOFA_GLAPI* GetUniformLocation)(GLuint, const GLchar*);
    void(SOFA_GLAPI* LinkProgram)(GLuint);
    void(SOFA_GLAPI* ShaderSource)(GLuint, GLsizei, const GLchar* const*, const GLint*);
    void(SOFA_GLAPI* Uniform1f)(GLint, GLfloat);
    void(SOFA_GLAPI* Uniform1i)(GLint, GLint);
    void(SOFA_GLAPI* UniformMatrix4fv)(GLint, GLsizei, GLboolean, const GLfloat*);
    void(SOFA_GLAPI* UseProgram)(GLuint);
    void(SOFA_GLAPI* VertexAttribPointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*);
};

// Each vertex carries its tint with the opacity in it, so neither a change of opacity nor of
// colour ends a draw call, and one white shape serves every colour.
static const char* const VERTEX_SHADER =
    "#version 120\n"
    "attribute vec4 a_vertex;\n"
    "attribute vec4 a_colour;\n"
    "uniform mat4 u_modelViewMatrix, u_projectionMatrix, u_textureSpaceMatrix;\n"
    "varying vec2 v_texCoord;\n"
    "varying vec4 v_colour;\n"
    "void main() {\n"
    "  v_texCoord = (u_textureSpaceMatrix * vec4(a_vertex.zw, 0.0, 1.0)).xy;\n"
    "  v_colour = a_colour;\n"
    "  gl_Position = u_projectionMatrix * u_modelViewMatrix * vec4(a_vertex.xy, 0.0, 1.0);\n"
    "}\n";

static const char* const FRAGMENT_SHADER =
    "#version 120\n"
    "uniform sampler2D s_sampler;\n"
    "varying vec2 v_texCoord;\n"
    "varying vec4 v_colour;\n"
    "void main() { gl_FragColor = texture2D(s_sampler, v_texCoord) * v_colour; }\n";

// Flat colours, gradients and round glows skip the texture: a software driver samples every texel
// of a quad (with filtering), and that costs it about ten times the blend of a plain colour.
static const char* const FLAT_FRAGMENT_SHADER =
    "#version 120\n"
    "varying vec4 v_colour;\n"
    "void main() { gl_FragColor = v_colour; }\n";

static const int PAGE_BYTES = ATLAS_PAGE_SIZE * ATLAS_PAGE_SIZE * 4;
static const int ROW_BYTES = ATLAS_PAGE_SIZE * 4;
static const int MERGE_WASTE = 4096;

static double no_clock() { return 0.0; }

// ---- bring-up ----------------------------------------------------------------------------------

bool gl_version_at_least_21(const char* version) {
    if (!version || !version[0]) return false;
    if (version[0] > '2') return true;
    return version[0] == '2' && version[1] && version[2] > '0';
}

static void renderer_reset_state(Renderer* r) {
    r->screen_opacity = 1.0f;
    r->item_opacity = 1.0f;
    r->transform = transform_none();
    r->clock = no_clock;
}

Renderer* renderer_create_headless() {
    Renderer* r = (Renderer*)calloc(1, sizeof(Renderer));
    if (!r) return NULL;
    renderer_reset_state(r);
    r->clock = hires_seconds;
    return r;
}

// The entry points beyond OpenGL 1.1, in the order bring-up asks for them.
#define SOFA_GL_LOAD(field, name) {(void**)&fns->field, name}
static bool load_functions(GlFunctions* fns) {
    struct Entry {
        void** slot;
        const char* name;
    };
    const Entry entries[] = {
        SOFA_GL_LOAD(Viewport, "glViewport"),
        SOFA_GL_LOAD(ClearColor, "glClearColor"),
        SOFA_GL_LOAD(Clear, "glClear"),
        SOFA_GL_LOAD(Enable, "glEnable"),
        SOFA_GL_LOAD(BlendFunc, "glBlendFunc"),
        SOFA_GL_LOAD(GenTextures, "glGenTextures"),
        SOFA_GL_LOAD(BindTexture, "glBindTexture"),
        SOFA_GL_LOAD(TexParameteri, "glTexParameteri"),
        SOFA_GL_LOAD(PixelStorei, "glPixelStorei"),
        SOFA_GL_LOAD(TexImage2D, "glTexImage2D"),
        SOFA_GL_LOAD(TexSubImage2D, "glTexSubImage2D"),
        SOFA_GL_LOAD(DrawArrays, "glDrawArrays"),
        SOFA_GL_LOAD(ReadPixels, "glReadPixels"),
        SOFA_GL_LOAD(Finish, "glFinish"),
        SOFA_GL_LOAD(DeleteTextures, "glDeleteTextures"),
        SOFA_GL_LOAD(ActiveTexture, "glActiveTexture"),
        SOFA_GL_LOAD(AttachShader, "glAttachShader"),
        SOFA_GL_LOAD(BindAttribLocation, "glBindAttribLocation"),
        SOFA_GL_LOAD(BindBuffer, "glBindBuffer"),
        SOFA_GL_LOAD(BufferData, "glBufferData"),
        SOFA_GL_LOAD(CompileShader, "glCompileShader"),
        SOFA_GL_LOAD(CreateProgram, "glCreateProgram"),
        SOFA_GL_LOAD(CreateShader, "glCreateShader"),
        SOFA_GL_LOAD(DeleteBuffers, "glDeleteBuffers"),
        SOFA_GL_LOAD(EnableVertexAttribArray, "glEnableVertexAttribArray"),
        SOFA_GL_LOAD(GenBuffers, "glGenBuffers"),
        SOFA_GL_LOAD(GetAttribLocation, "glGetAttribLocation"),
        SOFA_GL_LOAD(GetShaderInfoLog, "glGetShaderInfoLog"),
        SOFA_GL_LOAD(GetShaderiv, "glGetShaderiv"),
        SOFA_GL_LOAD(GetUniformLocation, "glGetUniformLocation"),
        SOFA_GL_LOAD(LinkProgram, "glLinkProgram"),
        SOFA_GL_LOAD(ShaderSource, "glShaderSource"),
        SOFA_GL_LOAD(Uniform1f, "glUniform1f"),
        SOFA_GL_LOAD(Uniform1i, "glUniform1i"),
        SOFA_GL_LOAD(UniformMatrix4fv, "glUniformMatrix4fv"),
        SOFA_GL_LOAD(UseProgram, "glUseProgram"),
        SOFA_GL_LOAD(VertexAttribPointer, "glVertexAttribPointer"),
    };
    bool all = true;
    for (size_t i = 0; i < sizeof entries / sizeof entries[0]; i++) {
        *entries[i].slot = gl_proc(entries[i].name);
        if (!*entries[i].slot) all = false;
    }
    return all;
}
#undef SOFA_GL_LOAD

static GLuint compile_shader(GlFunctions* gl, GLenum kind, const char* source) {
    GLuint shader = gl->CreateShader(kind);
    gl->ShaderSource(shader, 1, &source, NULL);
    gl->CompileShader(shader);
    GLint ok = 0;
    gl->GetShaderiv(shader, GL_COMPILE_STATUS_, &ok);
    if (!ok) {
        char info[1024];
        GLsizei length = 0;
        gl->GetShaderInfoLog(shader, (GLsizei)sizeof info, &length, info);
        if (length < 0) length = 0;
        if (length > (GLsizei)sizeof info - 1) length = (GLsizei)sizeof info - 1;
        info[length] = 0;
        log_line("shader: %s", info);
    }
    return shader;
}

static uint32_t link_program(GlFunctions* gl, GLuint vs, const char* fragment, ProgramSlots* slots) {
    GLuint fs = compile_shader(gl, GL_FRAGMENT_SHADER_, fragment);
    GLuint program = gl->CreateProgram();
    gl->AttachShader(program, vs);
    gl->AttachShader(program, fs);
    // Every program reads one vertex layout, so the attributes are set up once for any of them.
    gl->BindAttribLocation(program, 0, "a_vertex");
    gl->BindAttribLocation(program, 1, "a_colour");
    gl->LinkProgram(program);
    slots->vertex = gl->GetAttribLocation(program, "a_vertex");
    slots->colour = gl->GetAttribLocation(program, "a_colour");
    slots->model_view = gl->GetUniformLocation(program, "u_modelViewMatrix");
    slots->projection = gl->GetUniformLocation(program, "u_projectionMatrix");
    slots->texture_space = gl->GetUniformLocation(program, "u_textureSpaceMatrix");
    slots->sampler = gl->GetUniformLocation(program, "s_sampler");
    return program;
}

static void build_program(Renderer* r) {
    // Both programs run the same vertex stage: compiled once, linked into each.
    GLuint vs = compile_shader(r->gl, GL_VERTEX_SHADER_, VERTEX_SHADER);
    r->program = link_program(r->gl, vs, FRAGMENT_SHADER, &r->textured);
    r->flat_program = link_program(r->gl, vs, FLAT_FRAGMENT_SHADER, &r->flat);
}

static void matrix_identity(float m[16]);

// One quad over one pixel with each program, in the state a frame draws with (the blend, the
// vertex layout, a linear clamped texture), into the back buffer that the first frame clears;
// then what it made is deleted. A software driver compiles a program's code for each state at
// its first draw: done here, beside the start-up thread's work, not inside the first frame.
static void draw_once_with_each(Renderer* r) {
    GlFunctions* gl = r->gl;
    float quad[6 * VERTEX_FLOATS];
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 6; i++) {
        float* v = &quad[i * VERTEX_FLOATS];
        v[0] = corners[i][0];
        v[1] = corners[i][1];
        v[2] = (corners[i][0] + 1) / 2;
        v[3] = (corners[i][1] + 1) / 2;
        for (int c = 4; c < VERTEX_FLOATS; c++) v[c] = 0.0f;  // a clear tint: the pixel stays as it is
    }
    const uint8_t texel[4] = {0, 0, 0, 0};
    GLuint texture = 0, buffer = 0;
    gl->GenTextures(1, &texture);
    gl->ActiveTexture(GL_TEXTURE0_);
    gl->BindTexture(GL_TEXTURE_2D_, texture);
    gl->TexParameteri(GL_TEXTURE_2D_, GL_TEXTURE_MIN_FILTER_, GL_LINEAR_);
    gl->TexParameteri(GL_TEXTURE_2D_, GL_TEXTURE_MAG_FILTER_, GL_LINEAR_);
    gl->TexParameteri(GL_TEXTURE_2D_, GL_TEXTURE_WRAP_S_, GL_CLAMP_TO_EDGE_);
    gl->TexParameteri(GL_TEXTURE_2D_, GL_TEXTURE_WRAP_T_, GL_CLAMP_TO_EDGE_);
    gl->PixelStorei(GL_UNPACK_ALIGNMENT_, 4);
    gl->TexImage2D(GL_TEXTURE_2D_, 0, GL_RGBA_, 1, 1, 0, GL_RGBA_, GL_UNSIGNED_BYTE_, texel);
    gl->GenBuffers(1, &buffer);
    gl->BindBuffer(GL_ARRAY_BUFFER_, buffer);
    gl->BufferData(GL_ARRAY_BUFFER_, (GLsizeiptr)sizeof quad, quad, GL_STREAM_DRAW_);
    gl->Viewport(0, 0, 1, 1);
    gl->Enable(GL_BLEND_);
    gl->BlendFunc(GL_ONE_, GL_ONE_MINUS_SRC_ALPHA_);
    const GLsizei stride = VERTEX_FLOATS * sizeof(float);
    const ProgramSlots* slots[2] = {&r->textured, &r->flat};
    const uint32_t programs[2] = {r->program, r->flat_program};
    float identity[16];
    matrix_identity(identity);
    for (int i = 0; i < 2; i++) {
        const ProgramSlots* p = slots[i];
        if (p->vertex < 0 || p->colour < 0) continue;
        gl->UseProgram(programs[i]);
        gl->EnableVertexAttribArray((GLuint)p->vertex);
        gl->EnableVertexAttribArray((GLuint)p->colour);
        gl->VertexAttribPointer((GLuint)p->vertex, 4, GL_FLOAT_, 0, stride, NULL);
        gl->VertexAttribPointer((GLuint)p->colour, 4, GL_FLOAT_, 0, stride, (const void*)(4 * sizeof(float)));
        if (p->model_view >= 0) gl->UniformMatrix4fv(p->model_view, 1, 0, identity);
        if (p->texture_space >= 0) gl->UniformMatrix4fv(p->texture_space, 1, 0, identity);
        if (p->projection >= 0) gl->UniformMatrix4fv(p->projection, 1, 0, identity);
        if (p->sampler >= 0) gl->Uniform1i(p->sampler, 0);
        gl->DrawArrays(GL_TRIANGLES_, 0, 6);
    }
    gl->Finish();
    gl->UseProgram(0);
    gl->BindBuffer(GL_ARRAY_BUFFER_, 0);
    gl->BindTexture(GL_TEXTURE_2D_, 0);
    gl->DeleteBuffers(1, &buffer);
    gl->DeleteTextures(1, &texture);
}

// Null with *context_out set to the context handle (or null) when OpenGL 2.1 isn't there. OpenGL
// goes onto `existing` when given (it is left alone on failure), else onto a new renderer.
static Renderer* bring_up(Window window, void** context_out, Renderer* existing) {
    *context_out = NULL;
    uint32_t os_error = 0;
    GlContext context = gl_create(window, &os_error);
    *context_out = context.context;
    if (!context.context) {
        gl_release(window, &context);  // gives back the device context it may have taken
        return NULL;
    }

    GlFunctions* fns = (GlFunctions*)calloc(1, sizeof(GlFunctions));
    if (!fns) {
        gl_release(window, &context);
        return NULL;
    }
    fns->GetString = (const unsigned char*(SOFA_GLAPI*)(GLenum))gl_proc("glGetString");
    const char* version = fns->GetString ? (const char*)fns->GetString(GL_VERSION_) : NULL;
    if (!gl_version_at_least_21(version) || !load_functions(fns)) {
        free(fns);
        gl_release(window, &context);
        return NULL;
    }
    const char* renderer_name = (const char*)fns->GetString(GL_RENDERER_);
    log_line("GL %s, %s", version, renderer_name ? renderer_name : "");
    gl_set_swap_interval(1);

    Renderer* r = existing ? existing : renderer_create_headless();
    if (!r) {
        free(fns);
        gl_release(window, &context);
        return NULL;
    }
    r->context = context;
    r->gl = fns;
    build_program(r);
    return r;
}

void renderer_warm_up(Renderer* r) {
    if (r && r->gl) draw_once_with_each(r);
}

Renderer* renderer_create_gl(Window window) {
    void* context = NULL;
    return bring_up(window, &context, NULL);
}

bool renderer_start(Window window, Renderer** out) {
    void* context = NULL;
    Renderer* r = bring_up(window, &context, *out);
    if (!r) {
        log_line("no OpenGL 2.1 here (context %p)", context);
        return false;
    }
    *out = r;
    return true;
}

void renderer_destroy(Renderer* r) {
    if (!r) return;
    for (int i = 0; i < r->atlas.page_count; i++) free(r->atlas.pages[i].pixels);
    free(r->shapes);
    free(r->gl);
    free(r);
}

void renderer_release(Window window, Renderer* r) {
    if (!r) return;
    gl_release(window, &r->context);
}

// ---- the atlas: packer and dirty list ----------------------------------------------------------

void skyline_reset(AtlasPage* page) {
    page->skyline[0].x = 0;
    page->skyline[0].y = 0;
    page->skyline[0].width = ATLAS_PAGE_SIZE;
    page->skyline_count = 1;
    page->used = 0;
}

// The lowest y at which a w x h rectangle can stand with its left edge on node `index`.
static bool skyline_fit(const AtlasPage* page, int index, int w, int h, int* out_y) {
    int x = page->skyline[index].x;
    if (x + w > ATLAS_PAGE_SIZE) return false;
    int y = 0;
    int remaining = w;
    for (int i = index; remaining > 0; i++) {
        if (i >= page->skyline_count) return false;
        if (page->skyline[i].y > y) y = page->skyline[i].y;
        if (y + h > ATLAS_PAGE_SIZE) return false;
        remaining -= page->skyline[i].width;
    }
    *out_y = y;
    return true;
}

bool skyline_place(AtlasPage* page, int w, int h, int* out_x, int* out_y) {
    if (w <= 0 || h <= 0 || w > ATLAS_PAGE_SIZE || h > ATLAS_PAGE_SIZE) return false;
    // A full node list refuses rather than losing track of the page's free space.
    if (page->skyline_count >= ATLAS_SKYLINE_NODES) return false;
    int best = -1, best_y = 0, best_width = 0;
    for (int i = 0; i < page->skyline_count; i++) {
        int y;
        if (!skyline_fit(page, i, w, h, &y)) continue;
        if (best < 0 || y < best_y || (y == best_y && page->skyline[i].width < best_width)) {
            best = i;
            best_y = y;
            best_width = page->skyline[i].width;
        }
    }
    if (best < 0) return false;

    int x = page->skyline[best].x;
    SkylineNode* nodes = page->skyline;
    memmove(&nodes[best + 1], &nodes[best], (size_t)(page->skyline_count - best) * sizeof(SkylineNode));
    nodes[best].x = x;
    nodes[best].y = best_y + h;
    nodes[best].width = w;
    page->skyline_count++;

    int right = x + w;
    int i = best + 1;
    while (i < page->skyline_count && nodes[i].x < right) {
        if (nodes[i].x + nodes[i].width > right) {
            int overlap = right - nodes[i].x;
            nodes[i].x = right;
            nodes[i].width -= overlap;
            break;
        }
        memmove(&nodes[i], &nodes[i + 1], (size_t)(page->skyline_count - i - 1) * sizeof(SkylineNode));
        page->skyline_count--;
    }
    for (int j = 0; j + 1 < page->skyline_count;) {
        if (nodes[j].y == nodes[j + 1].y) {
            nodes[j].width += nodes[j + 1].width;
            memmove(&nodes[j + 1], &nodes[j + 2],
                    (size_t)(page->skyline_count - j - 2) * sizeof(SkylineNode));
            page->skyline_count--;
        } else {
            j++;
        }
    }
    page->used += (int64_t)w * h;
    *out_x = x;
    *out_y = best_y;
    return true;
}

static int64_t rect_area(DirtyRect a) { return (int64_t)(a.x1 - a.x0) * (a.y1 - a.y0); }

static DirtyRect rect_union(DirtyRect a, DirtyRect b) {
    DirtyRect u;
    u.x0 = a.x0 < b.x0 ? a.x0 : b.x0;
    u.y0 = a.y0 < b.y0 ? a.y0 : b.y0;
    u.x1 = a.x1 > b.x1 ? a.x1 : b.x1;
    u.y1 = a.y1 > b.y1 ? a.y1 : b.y1;
    return u;
}

void dirty_mark(AtlasPage* page, DirtyRect rect) {
    if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) return;
    if (rect.y1 > page->written_top) page->written_top = rect.y1;
    int best = -1;
    int64_t best_waste = 0;
    for (int i = 0; i < page->dirty_count; i++) {
        int64_t waste = rect_area(rect_union(page->dirty[i], rect)) - rect_area(page->dirty[i]) - rect_area(rect);
        if (best < 0 || waste < best_waste) {
            best = i;
            best_waste = waste;
        }
    }
    if (best >= 0 && (best_waste <= MERGE_WASTE || page->dirty_count >= ATLAS_DIRTY_RECTS)) {
        page->dirty[best] = rect_union(page->dirty[best], rect);
        return;
    }
    page->dirty[page->dirty_count++] = rect;
}

static bool page_make(Atlas* atlas) {
    if (atlas->page_count >= ATLAS_MAX_PAGES) return false;
    AtlasPage* page = &atlas->pages[atlas->page_count];
    page->pixels = (uint8_t*)calloc(1, (size_t)PAGE_BYTES);
    if (!page->pixels) return false;
    page->texture = 0;
    page->dirty_count = 0;
    page->written_top = 0;
    skyline_reset(page);
    atlas->page_count++;
    return true;
}

static void copy_into_page(AtlasPage* page, int x, int y, int width, const uint8_t* pixels,
                           int first_row, int rows) {
    for (int row = 0; row < rows; row++) {
        memcpy(page->pixels + (size_t)(y + first_row + row) * ROW_BYTES + (size_t)x * 4,
               pixels + (size_t)(first_row + row) * width * 4, (size_t)width * 4);
    }
}

static bool alloc_on(Renderer* r, int page_index, int width, int height, const uint8_t* pixels,
                     AtlasRegion* out) {
    AtlasPage* page = &r->atlas.pages[page_index];
    int x, y;
    if (!skyline_place(page, width + 2, height + 2, &x, &y)) return false;
    out->page = page_index;
    out->x = x + 1;
    out->y = y + 1;
    out->width = width;
    out->height = height;
    // A region given out empty (a picture slot) is sent when it is first written: until then it
    // costs no texture rows, and it is never drawn before.
    if (pixels) {
        copy_into_page(page, out->x, out->y, width, pixels, 0, height);
        DirtyRect rect = {x, y, x + width + 2, y + height + 2};
        dirty_mark(page, rect);
    }
    return true;
}

static bool alloc_size_ok(int width, int height) {
    return width > 0 && height > 0 && width + 2 <= ATLAS_PAGE_SIZE && height + 2 <= ATLAS_PAGE_SIZE;
}

bool atlas_alloc(Renderer* r, int width, int height, const uint8_t* pixels, AtlasRegion* out) {
    if (!alloc_size_ok(width, height)) return false;
    Atlas* atlas = &r->atlas;
    for (int i = 0; i < atlas->page_count; i++) {
        if (i == atlas->glyph_page - 1) continue;
        if (alloc_on(r, i, width, height, pixels, out)) return true;
    }
    if (!page_make(atlas)) return false;
    return alloc_on(r, atlas->page_count - 1, width, height, pixels, out);
}

bool atlas_alloc_on_page(Renderer* r, int page, int width, int height, const uint8_t* pixels,
                         AtlasRegion* out) {
    if (!alloc_size_ok(width, height)) return false;
    if (page < 0 || page >= r->atlas.page_count) return false;
    return alloc_on(r, page, width, height, pixels, out);
}

static bool region_ok(const Renderer* r, const AtlasRegion* region) {
    return region && region->page >= 0 && region->page < r->atlas.page_count && region->width > 0 &&
           region->height > 0 && region->x >= 0 && region->y >= 0 &&
           region->x + region->width <= ATLAS_PAGE_SIZE && region->y + region->height <= ATLAS_PAGE_SIZE;
}

void atlas_write(Renderer* r, const AtlasRegion* region, const uint8_t* pixels) {
    atlas_write_rows(r, region, pixels, 0, region ? region->height : 0);
}

void atlas_write_rows(Renderer* r, const AtlasRegion* region, const uint8_t* pixels, int first,
                      int count) {
    if (!pixels || !region_ok(r, region) || first < 0 || first >= region->height || count <= 0) return;
    if (count > region->height - first) count = region->height - first;
    AtlasPage* page = &r->atlas.pages[region->page];
    copy_into_page(page, region->x, region->y, region->width, pixels, first, count);
    // The empty border goes with the rows (sampling at the region's edge reads it): its columns
    // always, its top and bottom rows with the first and the last row.
    DirtyRect rect = {region->x - 1, region->y + first - (first == 0 ? 1 : 0), region->x + region->width + 1,
                      region->y + first + count + (first + count == region->height ? 1 : 0)};
    dirty_mark(page, rect);
}

void atlas_clear_page(Renderer* r, int index) {
    if (index < 0 || index >= r->atlas.page_count) return;
    renderer_flush(r);  // quads already given this frame still show the page as it was
    AtlasPage* page = &r->atlas.pages[index];
    // Nothing was ever written below the skyline's highest node: only those rows are zeroed, so
    // a page that was little used isn't made resident whole.
    int top = 0;
    for (int i = 0; i < page->skyline_count; i++)
        if (page->skyline[i].y > top) top = page->skyline[i].y;
    memset(page->pixels, 0, (size_t)top * ROW_BYTES);
    skyline_reset(page);
    page->written_top = 0;
    // No upload of the whole page: what the texture still holds is never drawn from, and every
    // region given out from now on is marked dirty (its border included) and sent with its zeroes.
    page->dirty_count = 0;
    page->clears++;
}

int atlas_glyph_page(Renderer* r) {
    if (r->atlas.glyph_page > 0) return r->atlas.glyph_page - 1;
    if (!page_make(&r->atlas)) return -1;
    r->atlas.glyph_page = r->atlas.page_count;
    return r->atlas.glyph_page - 1;
}

void atlas_stats(const Renderer* r, int* pages, int64_t* used) {
    int64_t sum = 0;
    for (int i = 0; i < r->atlas.page_count; i++) sum += r->atlas.pages[i].used;
    if (pages) *pages = r->atlas.page_count;
    if (used) *used = sum;
}

void atlas_upload_stats(const Renderer* r, int64_t* bytes, int64_t* uploads) {
    if (bytes) *bytes = r->atlas.bytes_uploaded;
    if (uploads) *uploads = r->atlas.uploads;
}

const uint8_t* atlas_page_pixels(const Renderer* r, int page) {
    if (page < 0 || page >= r->atlas.page_count) return NULL;
    return r->atlas.pages[page].pixels;
}

// ---- textures and uploads ----------------------------------------------------------------------

// The rows a page has sent or will send: nothing below them is ever drawn from.
static int page_top(const AtlasPage* page) { return page->written_top; }

// A page's texture holds only the rows written, rounded up to 64 (a power of two would leave
// up to half of it unused), and grows by at least 256 rows at a time, since growing sends the
// page again. The driver keeps a zeroed copy of every texture: a whole page costs 16 MiB.
static int texture_rows_for(int top, int current) {
    int rows = (top + 63) / 64 * 64;
    if (current > 0 && rows < current + 256) rows = current + 256;
    if (rows < 256) rows = 256;
    return rows > ATLAS_PAGE_SIZE ? ATLAS_PAGE_SIZE : rows;
}

// Makes the page's texture, or makes it taller when the page has grown past it; a new or
// re-specified texture is empty, so everything the page has given out is sent again.
static void make_texture(Renderer* r, int index) {
    AtlasPage* page = &r->atlas.pages[index];
    int top = page_top(page);
    int rows = texture_rows_for(top, page->texture ? page->texture_rows : 0);
    if (page->texture && page->texture_rows > 0) {
        page->dirty[0] = DirtyRect{0, 0, ATLAS_PAGE_SIZE, top};
        page->dirty_count = top > 0 ? 1 : 0;
    }
    page->texture_rows = rows;
    if (r->gl) {
        GlFunctions* gl = r->gl;
        GLuint name = page->texture;
        if (!name) gl->GenTextures(1, &name);
        gl->BindTexture(GL_TEXTURE_2D_, name);
        gl->TexParameteri(GL_TEXTURE_2D_, GL_TEXTURE_MIN_FILTER_, GL_LINEAR_);
        gl->TexParameteri(GL_TEXTURE_2D_, GL_TEXTURE_MAG_FILTER_, GL_LINEAR_);
        gl->TexParameteri(GL_TEXTURE_2D_, GL_TEXTURE_WRAP_S_, GL_CLAMP_TO_EDGE_);
        gl->TexParameteri(GL_TEXTURE_2D_, GL_TEXTURE_WRAP_T_, GL_CLAMP_TO_EDGE_);
        gl->PixelStorei(GL_UNPACK_ALIGNMENT_, 4);
        // Made empty: every pixel ever given out is on the dirty list (the border included), so
        // the next upload sends what is used instead of 16 MiB of mostly zeroes.
        gl->TexImage2D(GL_TEXTURE_2D_, 0, GL_RGBA_, ATLAS_PAGE_SIZE, rows, 0, GL_RGBA_, GL_UNSIGNED_BYTE_, NULL);
        page->texture = name;
        r->last_texture = name;
    } else {
        page->texture = (uint32_t)index + 1;  // without OpenGL a page's name stands for its texture
        r->last_texture = page->texture;
    }
}

static void upload_dirty(Renderer* r) {
    Atlas* atlas = &r->atlas;
    double start = r->clock();
    bool any = false;
    for (int p = 0; p < atlas->page_count; p++) {
        AtlasPage* page = &atlas->pages[p];
        if (!page->texture || page->dirty_count == 0) continue;
        any = true;
        if (page_top(page) > page->texture_rows) make_texture(r, p);
        if (r->gl) r->gl->BindTexture(GL_TEXTURE_2D_, page->texture);
        r->last_texture = page->texture;
        for (int i = 0; i < page->dirty_count; i++) {
            DirtyRect d = page->dirty[i];
            int w = d.x1 - d.x0, h = d.y1 - d.y0;
            // Sent straight from the page, a page's row apart: a copy into a packed buffer first
            // cost a memcpy and a resident buffer as large as the largest rectangle.
            const uint8_t* source = page->pixels + (size_t)d.y0 * ROW_BYTES + (size_t)d.x0 * 4;
            if (r->gl) {
                r->gl->PixelStorei(GL_UNPACK_ROW_LENGTH_, ATLAS_PAGE_SIZE);
                r->gl->TexSubImage2D(GL_TEXTURE_2D_, 0, d.x0, d.y0, w, h, GL_RGBA_, GL_UNSIGNED_BYTE_, source);
                r->gl->PixelStorei(GL_UNPACK_ROW_LENGTH_, 0);
            }
            atlas->bytes_uploaded += (int64_t)w * h * 4;
            atlas->uploads++;
        }
        page->dirty_count = 0;
    }
    if (any) {
        double spent = r->clock() - start;
        atlas->upload_seconds += spent;
        r->stats.upload_seconds += spent;
    }
}

// ---- per frame ---------------------------------------------------------------------------------

static void matrix_identity(float m[16]) {
    memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void begin_frame(Renderer* r, int canvas_width, int canvas_height, uint32_t clear_colour) {
    memset(&r->stats, 0, sizeof r->stats);
    r->batch_quads = 0;
    r->run_count = 0;
    r->screen_opacity = 1.0f;
    r->item_opacity = 1.0f;
    r->transform = transform_none();
    if (!r->gl) return;
    GlFunctions* gl = r->gl;
    gl->Viewport(0, 0, canvas_width, canvas_height);
    gl->ClearColor((clear_colour & 0xff) / 255.0f, ((clear_colour >> 8) & 0xff) / 255.0f,
                   ((clear_colour >> 16) & 0xff) / 255.0f, 1.0f);
    gl->Clear(GL_COLOR_BUFFER_BIT_);
    gl->Enable(GL_BLEND_);
    gl->BlendFunc(GL_ONE_, GL_ONE_MINUS_SRC_ALPHA_);
    float identity[16], projection[16];
    matrix_identity(identity);
    matrix_identity(projection);
    projection[0] = 2.0f / (float)canvas_width;
    projection[5] = -2.0f / (float)canvas_height;
    projection[10] = -1.0f;
    projection[12] = -1.0f;
    projection[13] = 1.0f;
    const uint32_t programs[2] = {r->flat_program, r->program};
    const ProgramSlots* slots[2] = {&r->flat, &r->textured};
    for (int i = 0; i < 2; i++) {
        const ProgramSlots* p = slots[i];
        gl->UseProgram(programs[i]);
        if (p->model_view >= 0) gl->UniformMatrix4fv(p->model_view, 1, 0, identity);
        if (p->texture_space >= 0) gl->UniformMatrix4fv(p->texture_space, 1, 0, identity);
        if (p->projection >= 0) gl->UniformMatrix4fv(p->projection, 1, 0, projection);
        if (p->sampler >= 0) gl->Uniform1i(p->sampler, 0);
    }
    r->current_program = r->program;
    r->texture_space_rows = ATLAS_PAGE_SIZE;
    if (r->textured.vertex >= 0) gl->EnableVertexAttribArray((GLuint)r->textured.vertex);
    if (r->textured.colour >= 0) gl->EnableVertexAttribArray((GLuint)r->textured.colour);
}

Viewport letterbox(int width, int height) {
    Viewport v = {0, 0, 0, 0, 1.0f};
    double sx = (double)width / CANVAS_WIDTH, sy = (double)height / CANVAS_HEIGHT;
    double s = sx < sy ? sx : sy;
    if (s < 0) s = 0;
    // The epsilon keeps an exact fit (1,000 / 1,920 x 1,920) from flooring to one pixel less.
    v.width = (int)floor(CANVAS_WIDTH * s + 1e-7);
    v.height = (int)floor(CANVAS_HEIGHT * s + 1e-7);
    v.x = (int)floor((width - v.width) / 2.0);
    v.y = (int)floor((height - v.height) / 2.0);
    v.scale = s > 0 ? (float)s : 1.0f;
    return v;
}

void set_viewport(Renderer* r, Viewport v) {
    if (r->gl) r->gl->Viewport(v.x, v.y, v.width, v.height);
}

// The frame's quads are kept until the end of the frame (or until the batch is full): the atlas is
// uploaded once before the first draw, because an upload into a texture that queued draws still
// read makes the driver wait for them. Then one buffer fill and one draw call per run of a page.
void renderer_flush(Renderer* r) {
    if (r->batch_quads == 0) return;
    double start = r->clock();
    for (int i = 0; i < r->run_count; i++)
        if (r->runs[i].page >= 0 && !r->atlas.pages[r->runs[i].page].texture) make_texture(r, r->runs[i].page);
    upload_dirty(r);

    double t0 = r->clock();
    if (r->gl) {
        GlFunctions* gl = r->gl;
        if (!r->buffers_made) {
            gl->GenBuffers(VERTEX_BUFFERS, r->buffers);
            r->buffers_made = true;
        }
        gl->BindBuffer(GL_ARRAY_BUFFER_, r->buffers[r->next_buffer]);
        r->next_buffer = (r->next_buffer + 1) % VERTEX_BUFFERS;
        gl->BufferData(GL_ARRAY_BUFFER_, (GLsizeiptr)r->batch_quads * QUAD_FLOATS * sizeof(float), r->batch,
                       GL_STREAM_DRAW_);
        const GLsizei stride = VERTEX_FLOATS * sizeof(float);
        if (r->textured.vertex >= 0) gl->VertexAttribPointer((GLuint)r->textured.vertex, 4, GL_FLOAT_, 0, stride, NULL);
        if (r->textured.colour >= 0)
            gl->VertexAttribPointer((GLuint)r->textured.colour, 4, GL_FLOAT_, 0, stride,
                                    (const void*)(4 * sizeof(float)));
        gl->ActiveTexture(GL_TEXTURE0_);
    }
    double t1 = r->clock();
    double bind = 0;
    for (int i = 0; i < r->run_count; i++) {
        const BatchRun* run = &r->runs[i];
        double b0 = r->clock();
        uint32_t program = run->page == FLAT_PAGE ? r->flat_program : r->program;
        if (program != r->current_program) {
            if (r->gl) r->gl->UseProgram(program);
            r->current_program = program;
        }
        if (run->page >= 0) {
            const AtlasPage* page = &r->atlas.pages[run->page];
            uint32_t texture = page->texture;
            if (r->gl) r->gl->BindTexture(GL_TEXTURE_2D_, texture);
            if (page->texture_rows != r->texture_space_rows) {
                r->texture_space_rows = page->texture_rows;
                if (r->gl && r->textured.texture_space >= 0) {
                    float m[16];
                    matrix_identity(m);
                    m[5] = (float)ATLAS_PAGE_SIZE / (float)page->texture_rows;
                    r->gl->UniformMatrix4fv(r->textured.texture_space, 1, 0, m);
                }
            }
            if (texture != r->last_texture) r->stats.texture_changes++;
            r->last_texture = texture;
        }
        bind += r->clock() - b0;
        if (r->gl) r->gl->DrawArrays(GL_TRIANGLES_, run->first * 6, run->quads * 6);
        r->stats.draw_calls++;
    }
    double t2 = r->clock();

    r->stats.buffer_seconds += t1 - t0;
    r->stats.bind_seconds += bind;
    r->stats.draw_seconds += t2 - t1 - bind;
    r->stats.flush_seconds += t2 - start;
    r->stats.quads += r->batch_quads;
    r->batch_quads = 0;
    r->run_count = 0;
}

void colour_tint(uint32_t c, float opacity, float out[4]) {
    float a = (float)(c >> 24) / 255.0f * opacity;
    out[0] = (float)(c & 0xff) / 255.0f * a;
    out[1] = (float)((c >> 8) & 0xff) / 255.0f * a;
    out[2] = (float)((c >> 16) & 0xff) / 255.0f * a;
    out[3] = a;
}

// Adds a quad to the batch, in the run of its page (FLAT_PAGE: untextured); s and t run 0 to 1;
// the corners' colours are premultiplied, before the opacity.
static void push_quad_tints(Renderer* r, int page, float s0, float t0, float s1, float t1, float x, float y,
                            float width, float height, const float tints[4][4]) {
    float opacity = r->screen_opacity * r->item_opacity;
    if (!(width > 0) || !(height > 0) || !(opacity > 0)) return;
    const Transform* t = &r->transform;
    if (t->scale != 1.0f || t->offset_x != 0.0f || t->offset_y != 0.0f) {
        transform_point(t, x, y, &x, &y);
        width *= t->scale;
        height *= t->scale;
    }
    float cut_w = fminf(x + width, (float)CANVAS_WIDTH) - fmaxf(x, 0.0f);
    float cut_h = fminf(y + height, (float)CANVAS_HEIGHT) - fmaxf(y, 0.0f);
    double area = cut_w > 0 && cut_h > 0 ? (double)cut_w * cut_h : 0.0;
    if (page < 0)
        r->stats.flat_area += area;
    else
        r->stats.textured_area[r->draw_kind >= 0 && r->draw_kind < DRAW_KINDS ? r->draw_kind : DRAW_OTHER] += area;
    if (r->batch_quads >= BATCH_MAX_QUADS) renderer_flush(r);
    if (r->run_count == 0 || r->runs[r->run_count - 1].page != page) {
        BatchRun* run = &r->runs[r->run_count++];
        run->page = page;
        run->first = r->batch_quads;
        run->quads = 0;
    }
    float x0 = x, y0 = y, x1 = x + width, y1 = y + height;
    float c[4][4];
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 4; k++) c[i][k] = tints[i][k] * opacity;
    const float corner[4][4] = {{x0, y0, s0, t0}, {x1, y0, s1, t0}, {x0, y1, s0, t1}, {x1, y1, s1, t1}};
    static const int ORDER[6] = {0, 1, 2, 2, 1, 3};
    float* v = &r->batch[r->batch_quads * QUAD_FLOATS];
    for (int i = 0; i < 6; i++, v += VERTEX_FLOATS) {
        memcpy(v, corner[ORDER[i]], 4 * sizeof(float));
        memcpy(v + 4, c[ORDER[i]], 4 * sizeof(float));
    }
    r->runs[r->run_count - 1].quads++;
    r->batch_quads++;
}

static void push_quad(Renderer* r, int page, float s0, float t0, float s1, float t1, float x, float y, float width,
                      float height, const uint32_t colours[4]) {
    float c[4][4];
    for (int i = 0; i < 4; i++) colour_tint(colours[i], 1.0f, c[i]);
    push_quad_tints(r, page, s0, t0, s1, t1, x, y, width, height, c);
}

void draw_quad_corners(Renderer* r, int page, float u0, float v0, float u1, float v1, float x, float y,
                       float width, float height, const uint32_t colours[4]) {
    if (page < 0 || page >= r->atlas.page_count) return;
    const float k = 1.0f / ATLAS_PAGE_SIZE;
    push_quad(r, page, u0 * k, v0 * k, u1 * k, v1 * k, x, y, width, height, colours);
}

void draw_flat_corners(Renderer* r, float x, float y, float width, float height, const uint32_t colours[4]) {
    push_quad(r, FLAT_PAGE, 0.5f, 0.5f, 0.5f, 0.5f, x, y, width, height, colours);
}

void draw_flat_mesh(Renderer* r, const float* xs, int nx, const float* ys, int ny, MeshColour colour,
                    const void* context) {
    const Transform* t = &r->transform;
    for (int j = 0; j + 1 < ny; j++) {
        float top = ys[j], bottom = ys[j + 1], unused;
        if (!(bottom > top)) continue;
        transform_point(t, 0.0f, top, &unused, &top);
        transform_point(t, 0.0f, bottom, &unused, &bottom);
        if (bottom <= 0.0f || top >= (float)CANVAS_HEIGHT) continue;
        for (int i = 0; i + 1 < nx; i++) {
            float left = xs[i], right = xs[i + 1];
            if (!(right > left)) continue;
            transform_point(t, left, 0.0f, &left, &unused);
            transform_point(t, right, 0.0f, &right, &unused);
            if (right <= 0.0f || left >= (float)CANVAS_WIDTH) continue;
            float mx = (xs[i] + xs[i + 1]) / 2, my = (ys[j] + ys[j + 1]) / 2, c[4][4];
            colour(context, xs[i], ys[j], mx, my, c[0]);
            colour(context, xs[i + 1], ys[j], mx, my, c[1]);
            colour(context, xs[i], ys[j + 1], mx, my, c[2]);
            colour(context, xs[i + 1], ys[j + 1], mx, my, c[3]);
            if (c[0][3] <= 0.0f && c[1][3] <= 0.0f && c[2][3] <= 0.0f && c[3][3] <= 0.0f) continue;
            push_quad_tints(r, FLAT_PAGE, 0.5f, 0.5f, 0.5f, 0.5f, xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j], c);
        }
    }
}

float radial_fade(float u, float v) {
    float s = 1.0f - sqrtf(u * u + v * v);
    if (s <= 0.0f) return 0.0f;
    if (s >= 1.0f) return 1.0f;
    return s * s * (3.0f - 2.0f * s);
}

struct RadialGlow {
    float x, y, width, height;
    float tint[4];
};

static void radial_colour(const void* context, float x, float y, float, float, float out[4]) {
    const RadialGlow* g = (const RadialGlow*)context;
    float f = radial_fade((x - g->x) / g->width * 2.0f - 1.0f, (y - g->y) / g->height * 2.0f - 1.0f);
    for (int k = 0; k < 4; k++) out[k] = g->tint[k] * f;
}

// The fade is worked out at the corners of a grid and blended across its cells by the flat
// program: a software driver pays per pixel for the maths, and per vertex only a little. The
// cells outside the ellipse are left out.
void draw_radial(Renderer* r, float x, float y, float width, float height, uint32_t colour) {
    if (!(width > 0) || !(height > 0)) return;
    RadialGlow glow = {x, y, width, height, {0, 0, 0, 0}};
    colour_tint(colour, 1.0f, glow.tint);
    // The fade's error follows the cells per side, whatever the glow's size: it shrinks with the
    // square of their number and grows with the glow's brightest channel. A faint glow (most of
    // them) stays within the same 255th with fewer cells, and fewer vertices for the driver.
    float peak = 0.0f;
    for (int k = 0; k < 4; k++)
        if (glow.tint[k] > peak) peak = glow.tint[k];
    int cells = (int)ceilf((float)GLOW_GRID_CELLS * sqrtf(peak > 1.0f ? 1.0f : peak));
    if (cells < GLOW_GRID_MIN_CELLS) cells = GLOW_GRID_MIN_CELLS;
    if (cells > GLOW_GRID_CELLS) cells = GLOW_GRID_CELLS;
    float xs[GLOW_GRID_CELLS + 1], ys[GLOW_GRID_CELLS + 1];
    for (int i = 0; i <= cells; i++) {
        xs[i] = x + width * (float)i / (float)cells;
        ys[i] = y + height * (float)i / (float)cells;
    }
    draw_flat_mesh(r, xs, cells + 1, ys, cells + 1, radial_colour, &glow);
}

float glow_grid_line(float start, float length, int i) { return start + length * (float)i / (float)GLOW_GRID_CELLS; }

void draw_quad_tinted(Renderer* r, int page, float u0, float v0, float u1, float v1, float x, float y,
                      float width, float height, uint32_t colour) {
    const uint32_t c[4] = {colour, colour, colour, colour};
    draw_quad_corners(r, page, u0, v0, u1, v1, x, y, width, height, c);
}

void draw_quad(Renderer* r, int page, float u0, float v0, float u1, float v1, float x, float y,
               float width, float height) {
    draw_quad_tinted(r, page, u0, v0, u1, v1, x, y, width, height, 0xffffffffu);
}

void draw_region(Renderer* r, const AtlasRegion* region, float x, float y, float width, float height) {
    draw_quad(r, region->page, (float)region->x, (float)region->y, (float)(region->x + region->width),
              (float)(region->y + region->height), x, y, width, height);
}

void end_frame(Renderer* r) {
    renderer_flush(r);
    r->snapshot = r->stats;
}

FrameStats frame_stats(const Renderer* r) { return r->snapshot; }

// ---- opacity and transform ---------------------------------------------------------------------

static float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

void set_screen_opacity(Renderer* r, float value) { r->screen_opacity = clamp01(value); }
void set_opacity(Renderer* r, float value) { r->item_opacity = clamp01(value); }
float effective_opacity(const Renderer* r) { return r->screen_opacity * r->item_opacity; }

Transform transform_none() {
    Transform t = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    return t;
}

void set_transform(Renderer* r, Transform t) { r->transform = t; }
Transform get_transform(const Renderer* r) { return r->transform; }

void transform_point(const Transform* t, float x, float y, float* out_x, float* out_y) {
    *out_x = (x - t->origin_x) * t->scale + t->origin_x + t->offset_x;
    *out_y = (y - t->origin_y) * t->scale + t->origin_y + t->offset_y;
}

void push_zoom(Renderer* r, float f, float px, float py, float sx, float sy) {
    Transform old = r->transform;
    Transform t;
    t.scale = old.scale * f;
    t.origin_x = px;
    t.origin_y = py;
    t.offset_x = (px + sx - old.origin_x) * old.scale + old.origin_x + old.offset_x - px;
    t.offset_y = (py + sy - old.origin_y) * old.scale + old.origin_y + old.offset_y - py;
    r->transform = t;
}

// ---- test support ------------------------------------------------------------------------------

bool renderer_read_pixels(Renderer* r, int x, int y, int width, int height, uint8_t* out) {
    if (!r->gl) return false;
    r->gl->Finish();
    r->gl->PixelStorei(GL_PACK_ALIGNMENT_, 1);
    r->gl->ReadPixels(x, y, width, height, GL_RGBA_, GL_UNSIGNED_BYTE_, out);
    return true;
}
