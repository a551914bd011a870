// The renderer: the OpenGL 2.1 bring-up, the two shader programs (textured, flat), the quad batch,
// opacity and the drawing transform, and the five-page texture atlas with its dirty-rectangle uploads.
// Leaves glyphs to font.h, pictures and shapes to their own modules, the pacing of frames to core/loop.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"


enum {
    CANVAS_WIDTH = 1920,
    CANVAS_HEIGHT = 1080,
    ATLAS_PAGE_SIZE = 2048,
    ATLAS_MAX_PAGES = 5,
    ATLAS_SKYLINE_NODES = 512,
    ATLAS_DIRTY_RECTS = 24,
    BATCH_MAX_QUADS = 8192,
    VERTEX_BUFFERS = 8,
    VERTEX_FLOATS = 8,  // x, y, u, v and the tint (premultiplied R, G, B, A, opacity applied)
    QUAD_FLOATS = 6 * VERTEX_FLOATS,
    GLOW_GRID_CELLS = 40,  // a glow's grid across each side: within a 255th of its fade at any size
    GLOW_GRID_MIN_CELLS = 8,  // a faint glow's fewest
};

static const uint32_t CLEAR_COLOUR = 0xff0d0705u;

// A place in the atlas: the content's top-left pixel (inside its one-pixel border) and size.
struct AtlasRegion {
    int page;
    int x, y;
    int width, height;
};

struct SkylineNode {
    int x, y, width;
};

struct DirtyRect {
    int x0, y0, x1, y1;  // end exclusive
};

struct AtlasPage {
    uint8_t* pixels;  // 2,048 x 2,048 RGBA, premultiplied; null until the page is made
    uint32_t texture;
    int texture_rows;  // the texture's height: the page's written rows, rounded up
    int written_top;   // the rows ever marked dirty since the page was made or cleared
    SkylineNode skyline[ATLAS_SKYLINE_NODES];
    int skyline_count;
    DirtyRect dirty[ATLAS_DIRTY_RECTS];
    int dirty_count;
    int64_t used;
    uint32_t clears;  // how many times the page was emptied (caches of its regions compare it)
};

struct Atlas {
    AtlasPage pages[ATLAS_MAX_PAGES];
    int page_count;
    int glyph_page;  // index plus one; 0 while there is none
    int64_t bytes_uploaded;
    int64_t uploads;
    double upload_seconds;
};

struct Transform {
    float scale;
    float origin_x, origin_y;
    float offset_x, offset_y;
};

// What a quad belongs to, for the bench's count of the pixels each kind of drawing fills.
enum DrawKind { DRAW_OTHER, DRAW_TEXT, DRAW_ICON, DRAW_PANEL, DRAW_OUTLINE, DRAW_SHADOW, DRAW_TILE, DRAW_KINDS };

struct FrameStats {
    double upload_seconds;  // the atlas uploads: "pictures"
    double bind_seconds;
    double uniform_seconds;
    double buffer_seconds;
    double draw_seconds;
    double flush_seconds;   // all of every flush: "sent to OpenGL"
    int quads;
    int draw_calls;
    int texture_changes;
    // Canvas pixels covered (cut to the canvas): sampled from a texture, by kind; and plain colour.
    // A software driver pays about ten times as much for a sampled pixel as for a plain one.
    double textured_area[DRAW_KINDS];
    double flat_area;
};

struct Viewport {
    int x, y, width, height;
    float scale;  // the display scale: canvas units to device pixels, 1 when the window is empty
};

struct GlFunctions;  // the loaded entry points, private to renderer.cpp

// Where a program's attributes and uniforms are (-1: not used by it).
struct ProgramSlots {
    int vertex, colour;
    int model_view, projection, texture_space, sampler;
};

// Runs without a texture: plain colours, gradients and meshes (glows among them: a fade worked
// out per pixel costs a software driver on every pixel it covers, so draw_radial carries it on a
// mesh's corners).
enum { FLAT_PAGE = -1 };

// Quads of one page that follow each other in the batch: one draw call.
struct BatchRun {
    int page;  // FLAT_PAGE for untextured quads
    int first;  // the first quad's index in the batch
    int quads;
};

struct Renderer {
    GlContext context;
    GlFunctions* gl;  // null: no OpenGL (batches are counted and dropped; tests of the portable parts)
    uint32_t program;       // texels times the vertex colour
    uint32_t flat_program;  // the vertex colour alone
    ProgramSlots textured, flat;
    uint32_t current_program;

    Atlas atlas;

    // The frame's quads so far, drawn at the end of the frame or when the batch is full.
    float batch[BATCH_MAX_QUADS * QUAD_FLOATS];
    int batch_quads;
    BatchRun runs[BATCH_MAX_QUADS];
    int run_count;

    float screen_opacity, item_opacity;
    Transform transform;

    uint32_t buffers[VERTEX_BUFFERS];
    bool buffers_made;
    int next_buffer;
    uint32_t last_texture;
    int texture_space_rows;  // the texture height the texture-space matrix is set for

    struct ShapeCache* shapes;  // draw/shapes: made on first use, freed with the renderer

    int draw_kind;  // DrawKind of the quads being pushed
    double (*clock)();
    FrameStats stats;     // this frame so far
    FrameStats snapshot;  // the last ended frame
};

// ---- bring-up ----------------------------------------------------------------------------------

// A renderer without OpenGL: the atlas and the batch work, flushes are counted but draw nothing.
// Free with renderer_destroy.
Renderer* renderer_create_headless();
// OpenGL 2.1 on the window (pixel format, context, version test, the entry points, the
// programs). On success *out is set and "GL <version>, <renderer>" logged. On failure logs
// "no OpenGL 2.1 here (context %p)" and returns false; the caller tells the user and exits.
// A headless renderer already in *out (its atlas filled while the window was made) gets OpenGL
// in place; its textures are made at its first flush.
bool renderer_start(Window window, Renderer** out);
// Draws one clear pixel with each program, so that a software driver compiles their code now
// rather than inside the first frame: for a wait that has nothing else to do.
void renderer_warm_up(Renderer* r);
// Brings up OpenGL on any window (the tests' own); null when OpenGL 2.1 is missing.
Renderer* renderer_create_gl(Window window);
void renderer_destroy(Renderer* r);
// The end of the program: releases the context (wglMakeCurrent none, delete, ReleaseDC).
void renderer_release(Window window, Renderer* r);
// The version test on GL_VERSION's text: 2.1 or later.
bool gl_version_at_least_21(const char* version);

// ---- per frame ---------------------------------------------------------------------------------

void begin_frame(Renderer* r, int canvas_width, int canvas_height, uint32_t clear_colour);
// The letterbox of the canvas in a client area of width x height pixels.
Viewport letterbox(int width, int height);
void set_viewport(Renderer* r, Viewport v);
// A page rectangle (u0, v0, u1, v1 in page pixels) drawn over (x, y, width, height) of the canvas.
void draw_quad(Renderer* r, int page, float u0, float v0, float u1, float v1, float x, float y,
               float width, float height);
// The same tinted: the texels are multiplied by the colour (0xAABBGGRR, straight alpha).
void draw_quad_tinted(Renderer* r, int page, float u0, float v0, float u1, float v1, float x, float y,
                      float width, float height, uint32_t colour);
// The same with a colour at each corner (top left, top right, bottom left, bottom right), blended
// across the quad: gradients.
void draw_quad_corners(Renderer* r, int page, float u0, float v0, float u1, float v1, float x, float y,
                       float width, float height, const uint32_t colours[4]);
// A plain colour or a gradient: the colour at each corner as above, with no texture sampled.
void draw_flat_corners(Renderer* r, float x, float y, float width, float height, const uint32_t colours[4]);
// A cell's colour at one of its corners (x, y), premultiplied RGBA from 0 to 1 before the
// opacity; (mid_x, mid_y) is the cell's middle, for colours that stop at one of its lines.
typedef void (*MeshColour)(const void* context, float x, float y, float mid_x, float mid_y, float out[4]);
// A mesh of plain colours: the cells between the lines xs[0..nx) and ys[0..ny) (each rising), each
// with its corners' colours blended linearly across its two triangles. Cells clear at all four
// corners, and cells off the canvas, are left out.
void draw_flat_mesh(Renderer* r, const float* xs, int nx, const float* ys, int ny, MeshColour colour,
                    const void* context);
// A vertex's tint: the colour's red, green and blue times its alpha times opacity, and that alpha.
void colour_tint(uint32_t colour, float opacity, float out[4]);
// A round soft glow filling the ellipse inside the rectangle: the colour at its centre, fading to
// nothing at its edge as radial_fade. Drawn as a grid of plain colours: GLOW_GRID_CELLS a side at
// full strength, fewer for a fainter glow (within the same 255th).
void draw_radial(Renderer* r, float x, float y, float width, float height, uint32_t colour);
// The glow's strength at (u, v), the ellipse's half-sides being 1: smoothstep(1 - the distance
// from the centre), 1 in the middle and 0 from the edge out.
float radial_fade(float u, float v);
// Line i (0 to GLOW_GRID_CELLS) of a full-strength glow's grid from start over length.
float glow_grid_line(float start, float length, int i);
// A region drawn whole at (x, y) with the given size.
void draw_region(Renderer* r, const AtlasRegion* region, float x, float y, float width, float height);
void renderer_flush(Renderer* r);
void end_frame(Renderer* r);
// The last ended frame's statistics.
FrameStats frame_stats(const Renderer* r);

// ---- opacity and transform ---------------------------------------------------------------------

void set_screen_opacity(Renderer* r, float value);
void set_opacity(Renderer* r, float value);
float effective_opacity(const Renderer* r);
void set_transform(Renderer* r, Transform t);
Transform get_transform(const Renderer* r);
// Composes a zoom by f about (px, py), shifted by (sx, sy), inside the current transform.
void push_zoom(Renderer* r, float f, float px, float py, float sx, float sy);
// Where the transform puts a canvas point.
void transform_point(const Transform* t, float x, float y, float* out_x, float* out_y);
Transform transform_none();

// ---- the atlas ---------------------------------------------------------------------------------

// A region of width x height with a one-pixel empty border, on any page but the glyph page;
// pixels (RGBA, premultiplied, width * 4 bytes a row) are copied in when given.
bool atlas_alloc(Renderer* r, int width, int height, const uint8_t* pixels, AtlasRegion* out);
bool atlas_alloc_on_page(Renderer* r, int page, int width, int height, const uint8_t* pixels,
                         AtlasRegion* out);
void atlas_write(Renderer* r, const AtlasRegion* region, const uint8_t* pixels);
// Rows [first, first + count) of an image of the region's size; count is cut at its height.
void atlas_write_rows(Renderer* r, const AtlasRegion* region, const uint8_t* pixels, int first,
                      int count);
void atlas_clear_page(Renderer* r, int page);
// The page kept for glyphs, made on the first call; -1 when none can be made.
int atlas_glyph_page(Renderer* r);
void atlas_stats(const Renderer* r, int* pages, int64_t* used);
// Bytes sent to OpenGL and the number of uploads since the start.
void atlas_upload_stats(const Renderer* r, int64_t* bytes, int64_t* uploads);
// Reads back the window's pixels (bottom-up rows, RGBA); false without OpenGL.
bool renderer_read_pixels(Renderer* r, int x, int y, int width, int height, uint8_t* out);
// The pixels of a page (tests read them back); null when the page doesn't exist.
const uint8_t* atlas_page_pixels(const Renderer* r, int page);

// The pure parts of the atlas, over one page's records (the packer and the dirty list).
void skyline_reset(AtlasPage* page);
bool skyline_place(AtlasPage* page, int width, int height, int* out_x, int* out_y);
void dirty_mark(AtlasPage* page, DirtyRect rect);
