// The home screen's own work per frame with 3,000 games while scrolling fast: Page Down held on
// "All games" (a press every other frame at 60 frames a second, as a keyboard repeats), then
// Page Up back, for the given number of frames. Prints update_frame's time (the launcher's own
// work, its batch flushes to OpenGL included), end_frame's, quads and draw calls per frame, and the
// pixels a frame fills: sampled from textures (by kind of drawing) and in plain colours.
//   bench_home [assets folder] [frames]   (under Wine on a real WGL context; natively without GL)
// With SOFA_BENCH_VERBOSE set, frames above 50 ms are listed with their atlas upload time.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "core/app.h"
#include "draw/font.h"
#include "draw/renderer.h"
#include "input/input.h"
#include "platform/platform.h"
#include "screens/home.h"
#include "screens/shelves.h"

static const char* const WORDS[] = {"Hollow", "Copper", "Glacier", "Neon", "Orbital", "Paper", "Quiet",
                                    "Starlit", "Sunken", "Kettle", "Moss", "Lantern", "Iron", "Velvet",
                                    "Crimson", "Echo", "Drift", "Harbour", "Knights", "Library"};

static double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = (size_t)(p * (double)(v.size() - 1));
    return v[i];
}

int main(int argc, char** argv) {
    int frames = argc > 2 ? atoi(argv[2]) : 1200;
    if (frames < 10) frames = 10;
    AppState* app = new AppState();
    snprintf(app->paths.assets_dir, sizeof app->paths.assets_dir, "%s", argc > 1 ? argv[1] : "assets");
    const char* where = "without OpenGL (the launcher's side alone)";
#if defined(_WIN32)
    Window window = gl_test_window(CANVAS_WIDTH, CANVAS_HEIGHT);
    app->renderer = renderer_create_gl(window);
    if (app->renderer) where = "OpenGL on this machine's driver";
#endif
    if (!app->renderer) app->renderer = renderer_create_headless();
    fonts_start(app->renderer, app->paths.assets_dir, app->fonts);
    if (!app->fonts[FONT_REGULAR]) fprintf(stderr, "no fonts under %s/fonts: text is not drawn\n", app->paths.assets_dir);

    app->library.games = (Game*)calloc(MAX_GAMES, sizeof(Game));
    if (!app->library.games) return 1;
    for (int i = 0; i < MAX_GAMES; i++) {
        Game* g = &app->library.games[i];
        snprintf(g->name, sizeof g->name, "%s %s %d", WORDS[(i * 7) % 20], WORDS[(i * 13 + 5) % 20], i);
        COPY_FIELD(g->store, "Steam");
        snprintf(g->id, sizeof g->id, "%d", 100000 + i);
        snprintf(g->launch_url, sizeof g->launch_url, "steam://rungameid/%d", 100000 + i);
        g->size_bytes = 1000000000ll + i * 1000000ll;
        if (i % 3 == 0) g->last_played = 1750000000 + i;
        g->minutes_played = i % 500;
    }
    app->library.count = MAX_GAMES;
    shelves_init(&app->shelves);
    double t0 = hires_seconds();
    build_shelves(app, "", "", true);
    double build_ms = (hires_seconds() - t0) * 1000.0;
    int all = -1;
    for (int i = 0; i < app->shelves.shelf_count; i++)
        if (strcmp(app->shelves.shelves[i].title, "All games") == 0) all = i;
    if (all < 0) return 1;

    const double dt = 1.0 / 60.0;
    double now = 2.0;  // past the start-up logo
    InputFrame none = {};
    // Warm up: glyphs and shapes are made once, then drawn from the atlas.
    for (int i = 0; i < 60; i++, now += dt) {
        begin_frame(app->renderer, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
        InputFrame in = none;
        in.device = 'k';
        update_frame(app, now, dt, &in, 1760000000.0, "9:41 PM");
        end_frame(app->renderer);
#if defined(_WIN32)
        if (app->renderer->gl) gl_swap(app->renderer->context);
#endif
    }
    go_to_shelf(app, all, now);

    std::vector<double> work, flush;
    long quads = 0, calls = 0;
    double textured[DRAW_KINDS] = {}, flat = 0;
    double scroll_start = hires_seconds(), worst_after_first_second = 0;
    bool forward = true;
    for (int f = 0; f < frames; f++, now += dt) {
        const Shelf* s = &app->shelves.shelves[app->shelves.current_shelf];
        if (forward && s->focus >= s->item_count - 1) forward = false;
        if (!forward && s->focus == 0) forward = true;
        InputFrame in = none;
        in.device = 'k';
        if (f % 2 == 0) (forward ? in.page_right : in.page_left) = 1;
        double frame_start = hires_seconds();
        begin_frame(app->renderer, CANVAS_WIDTH, CANVAS_HEIGHT, CLEAR_COLOUR);
        double a = hires_seconds();
        update_frame(app, now, dt, &in, 1760000000.0, "9:41 PM");
        double b = hires_seconds();
        end_frame(app->renderer);
        double c = hires_seconds();
#if defined(_WIN32)
        // As the loop does: the swap lets the driver finish the frame, so uploads don't wait on a queue.
        if (app->renderer->gl) gl_swap(app->renderer->context);
#endif
        double d = hires_seconds();
        if (frame_start - scroll_start > 1.0 && d - frame_start > worst_after_first_second)
            worst_after_first_second = d - frame_start;
        work.push_back((b - a) * 1000.0);
        flush.push_back((c - b) * 1000.0);
        FrameStats st = frame_stats(app->renderer);
        if (getenv("SOFA_BENCH_VERBOSE") && (b - a) > 0.05)
            fprintf(stderr, "frame %d: %.1f ms, uploads %.1f ms, flush %.1f ms, focus %d\n", f, (b - a) * 1000.0,
                    st.upload_seconds * 1000.0, st.flush_seconds * 1000.0,
                    app->shelves.shelves[app->shelves.current_shelf].focus);
        for (int k = 0; k < DRAW_KINDS; k++) textured[k] += st.textured_area[k];
        flat += st.flat_area;
        quads += st.quads;
        calls += st.draw_calls;
    }
    double scroll_seconds = hires_seconds() - scroll_start;
    double sum = 0;
    for (double w : work) sum += w;
    printf("home screen, 3,000 games, Page Down held on \"All games\", %d frames, %s\n", frames, where);
    printf("  build_shelves: %.2f ms\n", build_ms);
    printf("  update_frame (own work): mean %.3f ms, median %.3f, 95th %.3f, worst %.3f\n", sum / frames,
           percentile(work, 0.5), percentile(work, 0.95), percentile(work, 1.0));
    printf("  end_frame (last flush): median %.3f ms, 95th %.3f\n", percentile(flush, 0.5), percentile(flush, 0.95));
    printf("  per frame: %.0f quads, %.1f draw calls\n", (double)quads / frames, (double)calls / frames);
    printf("  whole frames, the swap included: %.1f a second; worst after the first second %.1f ms\n",
           frames / scroll_seconds, worst_after_first_second * 1000.0);
    // The pixels a frame fills, in screens of 1920 x 1080: what a software driver's time follows.
    const double screen = (double)CANVAS_WIDTH * CANVAS_HEIGHT * frames;
    static const char* const KINDS[DRAW_KINDS] = {"pictures and other", "text", "icons", "panels",
                                                  "outlines", "shadows", "drawn covers"};
    double all_textured = 0;
    for (double t : textured) all_textured += t;
    printf("  pixels per frame, in screens: %.2f sampled from textures, %.2f plain colours\n", all_textured / screen,
           flat / screen);
    printf("   sampled:");
    for (int k = 0; k < DRAW_KINDS; k++) printf(" %s %.3f%s", KINDS[k], textured[k] / screen, k + 1 < DRAW_KINDS ? "," : "\n");
    TextStats ts = text_stats();
    int pages = 0;
    int64_t used = 0;
    atlas_stats(app->renderer, &pages, &used);
    printf("  atlas: %d pages; glyphs: %d found no room, %d fresh starts\n", pages, ts.no_room, ts.fresh_starts);
    shelves_free(&app->shelves);
    free(app->library.games);
    delete app;
    return 0;
}
