// Start-up and ending: the single-instance rule, the folders, the log, the command line, the
// window and the order in which every subsystem is brought up. The loop of frames is loop.cpp.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>

#include "core/app.h"

#include "art/art.h"
#include "art/boxart.h"
#include "core/log.h"
#include "core/pc.h"
#include "core/loop.h"
#include "core/sound.h"
#include "draw/font.h"
#include "draw/icons.h"
#include "draw/pictures.h"
#include "draw/renderer.h"
#include "emulation/launch_command.h"
#include "emulation/rom_scan.h"
#include "input/input.h"
#include "library/game.h"
#include "library/scan.h"
#include "library/stores.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "play/launch.h"
#include "play/watch.h"
#include "screens/home.h"

static const char* const WINDOW_CLASS = "Sofabay";
enum { LINK_WAIT_MS = 2000, START_WORK_STACK = 1 << 20, DRIVER_LOAD_STACK = 1 << 20 };

// ---- folders and the log --------------------------------------------------------------------------

// The data folder is the program folder when a log can be written there, else
// "%LOCALAPPDATA%/Sofabay"; without either the program runs with no log.
static void choose_data_folder(AppPaths* paths) {
    char log_path[sizeof paths->data_dir + 16];
    COPY_FIELD(paths->data_dir, paths->program_dir);
    if (path_join(log_path, sizeof log_path, paths->program_dir, "launcher.log") && log_open(log_path)) return;

    char local[sizeof paths->program_dir];
    int n = env_get("LOCALAPPDATA", local, sizeof local);
    if (n < 1 || n >= (int)sizeof local) return;
    for (char* p = local; *p; p++)
        if (*p == '\\') *p = '/';
    if (!path_join(paths->data_dir, sizeof paths->data_dir, local, "Sofabay")) return;
    make_folders(paths->data_dir);
    if (path_join(log_path, sizeof log_path, paths->data_dir, "launcher.log")) log_open(log_path);
}

// "Nov 29 2026" and "14:37:47" of the build, as the compiler gives them (__DATE__ pads the day).
// A game for an emulator that ended as handed off: its emulator's "closed right away" notice.
static bool closed_right_away_text(const Model* model, const char* store, const char* id, char* out, size_t width) {
    return emulator_closed_message(model->library.games, model->library.count, store, id, out, width);
}

static void build_stamp(char* date, size_t width) {
    const char* d = __DATE__;
    if (d[4] == ' ')
        snprintf(date, width, "%.4s%s", d, d + 5);
    else
        snprintf(date, width, "%s", d);
}

// ---- the art cache as the shelves' details source ----------------------------------------------

static bool shelf_facts_from_art(void*, const Game* game, ShelfFacts* out) {
    return art_facts(game, out->genres, out->controller_support, &out->metacritic);
}

static int found_count_from_art(void*) { return art_found_total(); }

static void request_from_art(void*, const Game* game, double priority, bool wants_shots) {
    art_request(game, priority, wants_shots);
}

static void pictures_from_art(void*, const Game* game, ArtPictures* out) { art_pictures(game, out); }

static uint32_t changes_from_art(void*) { return art_changes(); }

// ---- start-up ---------------------------------------------------------------------------------------

struct StartWork {
    AppState* app;
    LogHold held;  // its lines, written in start-up's order once it is done
    bool have_library;
    std::atomic<bool> done;  // set last: the main thread may look before it joins
    float scale;  // the first frame's display scale, from the window's planned size
};

// Runs beside the window's and OpenGL's making; touches only the renderer's atlas, the fonts, the
// sounds and the library, none of which the main thread touches until it is joined.
static void start_work(void* argument) {
    StartWork* w = (StartWork*)argument;
    AppState* app = w->app;
    log_hold_begin(&w->held);
    load_sounds(app->paths.assets_dir, app->options.mute);
    // At the first frame's scale, so that frame neither paints the icons again nor drops the glyphs.
    set_display_scale(w->scale);
    fonts_start(app->renderer, app->paths.assets_dir, app->fonts);
    app->pictures = pictures_create(app->renderer, true);
    if (!app->pictures) log_text("no memory for the picture pools: drawn covers only");
    icons_set_scale(app->renderer, w->scale);
    home_load_logo(app);  // a picture to decode and scale twice: not in the first frame
    w->have_library = frame_start_library(app);
    app->settings.autostart = starts_with_windows();  // the registry, not settings.txt, says
    log_hold_end();
    w->done.store(true, std::memory_order_release);
}

// Loading the OpenGL driver takes about as long as making the window: on a thread, beside it.
static void load_gl_driver(void*) {
    gl_load_driver(nullptr);
}

int app_main(const char* command_line) {
    // Static: the state starts all zero, and its locks are constructed. Its 1.5 MB are zero pages
    // until written, where a value-initialised heap copy would write them all at once.
    static AppState state;
    AppState* app = &state;
    app->started.start = hires_counter();
    app->started.process_age = process_age_seconds();
    process_setup();

    bool another = false;
    uint32_t claim_error = 0;
    bool claimed = instance_claim("Local\\Sofabay", &another, &claim_error);
    if (another && !strstr(command_line, "--bench")) {
        instance_raise(WINDOW_CLASS);
        return 0;
    }
    timer_resolution_begin();

    // Without its own folder the program keeps its files in the working folder, never in "/".
    bool have_folder = program_folder(app->paths.program_dir, sizeof app->paths.program_dir);
    if (!have_folder) COPY_FIELD(app->paths.program_dir, ".");
    choose_data_folder(&app->paths);
    // Both fit: each is sized for its parent's longest path and its own name.
    path_join(app->paths.assets_dir, sizeof app->paths.assets_dir, app->paths.program_dir, "assets");
    path_join(app->paths.cache_dir, sizeof app->paths.cache_dir, app->paths.data_dir, "cache");
    parse_command_line(command_line, &app->options);
    uint32_t error = 0;
    Thread driver_load = thread_start(load_gl_driver, nullptr, DRIVER_LOAD_STACK, &error);

    char date[16];
    build_stamp(date, sizeof date);
    log_line("Sofabay " SOFA_VERSION " (built %s %s), assets %s, its data %s%s", date, __TIME__,
             app->paths.assets_dir, app->paths.data_dir, app->options.windowed ? ", windowed" : "");
    if (!claimed)
        log_line("the single-instance lock could not be claimed (error %lu): a second start is not caught",
                 (unsigned long)claim_error);
    // The loader's work before the entry point (its DLLs) is not in the first-frame line.
    if (app->options.bench && app->started.process_age >= 0)
        log_line("bench: the process was made %.0f ms before the start mark", app->started.process_age * 1000);
    if (!have_folder) log_line("the program's own folder could not be read: its files are kept in the working folder");

    // The work that needs neither the window nor OpenGL runs on a thread while this one makes them:
    // the sounds, the fonts, the picture pools and icons (into the atlas of a renderer that gets
    // OpenGL later), and the library from library.cache with its shelves.
    app->renderer = renderer_create_headless();
    if (!app->renderer) log_text("no memory for the renderer");
    if (!env_exists("SOFA_OFFLINE")) update_check_start(&app->update, app->paths.data_dir);
    srand((unsigned)time(nullptr));
    register_store_scanners();
    boxart_set_makers(make_cover, make_backdrop);
    char clock[32];
    // Bench runs may hurry the store clock (its spacing and pauses) to prove its order quickly.
    if (app->options.bench && env_get("SOFA_ART_CLOCK", clock, sizeof clock) > 0 && atof(clock) >= 0.01 &&
        atof(clock) <= 1) {
        art_set_time_scale(atof(clock));
        log_line("bench: the art worker's waits are %.2f of their length", atof(clock));
    }
    if (art_start(app->paths.cache_dir)) {
        static const ShelfDetails details = {shelf_facts_from_art, found_count_from_art, nullptr, request_from_art,
                                              pictures_from_art, changes_from_art};
        set_shelf_details(&details);
    }
    set_folder_scan(scan_user_folders);
    watch_set_closed_right_away(closed_right_away_text);
    WindowDesc desc = {WINDOW_CLASS, "Sofabay", app->options.windowed, 1600, 900, loop_window_event, app};
    int planned_width = 0, planned_height = 0;
    float scale = window_planned_size(&desc, &planned_width, &planned_height)
                      ? letterbox(planned_width, planned_height).scale
                      : 1.0f;
    StartWork work;
    work.app = app;
    work.held = {nullptr, 0, 0};
    work.have_library = false;
    work.done.store(false);
    work.scale = scale;
    Thread worker = {nullptr};
    if (app->renderer) worker = thread_start(start_work, &work, START_WORK_STACK, &error);

    app->window = window_create(&desc, &error);
    if (!app->window.handle) log_line("the window couldn't be made (%lu)", (unsigned long)error);
    Renderer* gl_renderer = app->renderer;  // the worker reads app->renderer: it is not written here
    thread_join(&driver_load);
    bool have_gl = gl_renderer && renderer_start(app->window, &gl_renderer);
    // Only when the start-up work is still running: its wait costs the programs' first draws
    // nothing, where the first frame would pay for them (more than its own compiling, measured).
    if (have_gl && worker.handle && !work.done.load(std::memory_order_acquire)) renderer_warm_up(gl_renderer);
    app->started.gl_ready = hires_counter();
    if (worker.handle)
        thread_join(&worker);
    else if (have_gl)
        start_work(&work);  // no thread to spare: the same work, in line
    log_hold_write(&work.held);
    if (!have_gl) {
        message_box("This PC's graphics driver didn't give OpenGL 2.1.", "Sofabay", MESSAGE_ERROR);
        return 1;
    }
    bool have_library = work.have_library;

    if (have_library)
        log_line("%s; %d shelf(s); covers %ld read; logos %d in", app->scan.status_text, app->shelves.shelf_count, 0L,
                 0);
    else
        log_text("no launcher");
    app->started.library_ready = hires_counter();

    loop_prepare(app);
    window_show(app->window, !(app->options.bench && app->options.bench_seconds > 0));
    run_loop(app);

    loop_log_summary(app, "at the end");
    if (app->renderer) atlas_log_line(app->renderer);
    // The threads end first: the pad reader, the scan (its cache write waits for the next start)
    // and a link still being handed over, given a moment.
    if (app->loop) input_shutdown(&app->loop->input);
    stop_scan(app);
    if (!launch_shutdown(LINK_WAIT_MS)) log_text("a store link is still being opened at the end");
    timer_resolution_end();
    log_text("closed");
    renderer_release(app->window, app->renderer);
    // A thread that could not be stopped (a pad read, the shell) ends with the process: the entry
    // point ends it without the static destructors, the log's lock among them.
    return 0;
}
