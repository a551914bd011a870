// Pictures: decoding picture files off the main thread, cropping and scaling them to the fixed
// slot sizes of five pools with rounded corners, feeding the atlas a few rows per frame, the
// accent colour and luminance, whole pictures for logos, and covers and backdrops made from one
// picture. The atlas belongs to renderer.h; where the paths come from is the screens' business.
//
// Stable API for the screens: pictures_create once, pictures_step once a frame, then pool_get /
// pool_colour / pool_forget by path each frame a picture is wanted, full_picture for logos.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <mutex>

#include "draw/renderer.h"
#include "platform/platform.h"

enum {
    PICTURE_PATH_MAX = 256,        // a slot's path: up to 255 characters
    FULL_PICTURE_PATH_MAX = 400,   // a full picture's path: up to 399 characters
    POOL_MAX_SLOTS = 30,
    POOL_REQUESTS = 64,
    FULL_PICTURES = 16,
    FULL_PICTURE_SIDE = 900,       // logos are capped at this many pixels on their longer side
    // Picture files are outside input: anything larger is refused before a pixel is decoded.
    PICTURE_MAX_PIXELS = 24000000,            // 24 megapixels (6,000 x 4,000)
    PICTURE_MAX_FILE_BYTES = 16 * 1024 * 1024,
};

// The five pools, in the order they are made.
enum PoolId {
    POOL_COVERS,       // 256 x 384, the shelves' and search's covers
    POOL_HERO,         // 2,040 x 658, the home screen's backdrop
    POOL_LARGE_COVER,  // 400 x 600, the game page's cover
    POOL_SCREENSHOT,   // 1,280 x 720, the game page's large screenshot
    POOL_THUMBNAILS,   // 320 x 180, the game page's screenshot thumbnails
    POOL_COUNT,
};

// Decoded pixels: RGBA, 4 bytes a pixel, rows of width * 4 bytes. Free with free_picture.
struct Picture {
    uint8_t* pixels;
    int width, height;
};

struct PictureSlot {
    char path[PICTURE_PATH_MAX];
    AtlasRegion region;
    double loaded_at;
    uint32_t last_used;  // the pool's frame number when it was last asked for
    bool occupied;       // holds a picture or a failure
    bool failed;         // could not be decoded: draws nothing, not asked for again while it stays
    uint8_t accent[4];   // R, G, B, A
    float luminance;
};

struct PictureRequest {
    char path[PICTURE_PATH_MAX];
    uint32_t frame;  // 0: empty
};

enum DecoderState { DECODER_IDLE, DECODER_DECODING, DECODER_DECODED };

struct PicturePool {
    int slot_width, slot_height;
    int slot_count;    // slots reserved in the atlas
    int slots_wanted;
    bool reserved;     // the reservation was made (on the first pool_get)
    float corner_radius;
    int rows_per_frame;  // 0: the whole picture at once
    int budget;          // steps' budget per frame
    Renderer* renderer;
    PictureSlot slots[POOL_MAX_SLOTS];
    PictureRequest requests[POOL_REQUESTS];
    uint32_t frame;  // starts at 1

    // The decoder: shares state, path and pixels with the main thread under lock.
    std::mutex lock;
    std::condition_variable wake;
    int state;  // DecoderState
    char decoding_path[PICTURE_PATH_MAX];
    uint8_t* decoded;  // slot-sized premultiplied pixels; null when the file failed
    bool stopping;
    bool wants_thread;  // the decoder starts with the pool's first request
    bool has_thread;
    Thread thread;

    int upload_slot;  // -1 when none
    int upload_rows_done;
    uint8_t* upload_pixels;

    int64_t loads, hits, failures;
};

enum FullPictureState { FULL_QUEUED, FULL_DECODING, FULL_DECODED, FULL_PLACED, FULL_FAILED };

struct FullPicture {
    bool in_use;
    int state;  // FullPictureState
    double asked_at;
    char path[FULL_PICTURE_PATH_MAX];
    Picture picture;         // the decoded pixels until placed
    AtlasRegion region;      // once placed (display size in width and height)
    double placed_at;
};

struct Pictures {
    PicturePool pools[POOL_COUNT];
    FullPicture full[FULL_PICTURES];
    std::mutex lock;  // the picture lock: the 16 full-picture entries
    std::condition_variable wake;
    bool wants_loader;  // the loader starts with the first full picture asked for
    bool loader_running;
    bool stopping;
    Thread loader;
    Renderer* renderer;
};

// ---- loading and scaling (any thread) ------------------------------------------------------------

// Decodes a picture file to RGBA. Refuses, with a log line naming the file and the reason: a file
// that cannot be opened, is empty, larger than PICTURE_MAX_FILE_BYTES, text or HTML, not a PNG,
// JPEG, GIF or BMP, larger than PICTURE_MAX_PIXELS, cut short, or that stb_image cannot decode.
bool load_picture(const char* path, Picture* out);
// The same over bytes in memory; `name` is only for the log.
bool decode_picture(const uint8_t* data, size_t size, const char* name, Picture* out);
void free_picture(Picture* p);

// Box-filter scaling of straight RGBA (w x h) to new_w x new_h, premultiplied, with the rounded
// rectangle's coverage when radius > 0. Null when out of memory or a size is below 1.
uint8_t* scale_picture(const uint8_t* pixels, int width, int height, int new_width, int new_height,
                       float radius);
// The slot picture: crop to the slot's aspect about the centre, then scale_picture.
uint8_t* make_slot_picture(const Picture* p, int slot_width, int slot_height, float radius);
// The crop kept of a width x height picture for a slot of the given size.
void slot_crop(int width, int height, int slot_width, int slot_height, int* x, int* y, int* crop_w,
               int* crop_h);
// The size picture_to_atlas gives a picture whose longer side is capped at largest_side.
void fit_largest_side(int width, int height, int largest_side, int* out_w, int* out_h);

// Accent colour (R, G, B, 255) and luminance (0 to 1) of premultiplied slot pixels.
void picture_accent(const uint8_t* pixels, int width, int height, uint8_t accent[4], float* luminance);

// ---- into the atlas (main thread) ------------------------------------------------------------------

// Scales (keeping the aspect, longer side capped at largest_side; < 1 means no cap) and allocates
// the region with the pixels. False when it does not fit.
bool picture_to_atlas(Renderer* r, const Picture* p, int largest_side, float radius, AtlasRegion* out);
bool load_picture_to_atlas(Renderer* r, const char* path, int largest_side, float radius, AtlasRegion* out);

// ---- the pools -------------------------------------------------------------------------------------------

// Sets the pool up; with_thread, its decoder thread starts when the first picture is asked for.
// The slots' regions are reserved on the first pool_get (fewer when the atlas has no room; logged).
bool pool_init(PicturePool* pool, Renderer* r, int slot_width, int slot_height, int slots, float radius,
               int rows_per_frame, int budget, bool with_thread);
// Stops and joins the decoder, frees the pixels (tests and tools; the program never stops them).
void pool_stop(PicturePool* pool);
// The region of the slot holding path and the seconds since it was loaded, or null (not yet, or a
// failed picture). Call it every frame the picture is drawn: what is not asked for is not kept.
const AtlasRegion* pool_get(PicturePool* pool, const char* path, double now, double* seconds_loaded);
// The accent colour and luminance of a loaded slot; false when none holds path.
bool pool_colour(const PicturePool* pool, const char* path, uint8_t accent[4], float* luminance);
// Frees every slot holding path, so a changed file is loaded again.
void pool_forget(PicturePool* pool, const char* path);
// One frame's work with the given budget; true when it did some (the loop is not at rest).
bool pool_step(PicturePool* pool, double now, int budget);

// ---- the set held by the application ------------------------------------------------------------------

// The five pools and the full-picture loader (their threads start on first use); null without memory.
Pictures* pictures_create(Renderer* r, bool with_threads);
void pictures_destroy(Pictures* p);
// Once a frame: every pool with its budget, then at most one decoded full picture placed.
bool pictures_step(Pictures* p, double now);

// What the main thread sees of a full-picture request, copied under the picture lock.
struct FullPictureView {
    int state;           // FullPictureState
    AtlasRegion region;  // once placed: the display size in width and height
    double placed_at;
};
// The full-picture request for path: one already in use, or a new one when start_allowed (which
// first drops every still-queued entry). False when there is none.
bool full_picture(Pictures* p, const char* path, bool start_allowed, double now, FullPictureView* out);
// Entries for path that are placed or failed are freed.
void full_picture_forget(Pictures* p, const char* path);

// ---- made pictures ----------------------------------------------------------------------------------------

// A 960 x 310 backdrop / 600 x 900 cover made from one picture, written as a JPEG (quality 90)
// through "%s.part" and a replacing move. False leaves the destination untouched.
bool make_backdrop(const char* picture_path, const char* destination);
bool make_cover(const char* picture_path, const char* destination);
// Pure parts: the soft background (RGB) and the cover (RGB, 600 x 900) from decoded pixels.
uint8_t* soft_background(const Picture* p, int width, int height, float brightness);
uint8_t* compose_cover(const Picture* p, int* placed_x, int* placed_y, int* placed_w, int* placed_h);
