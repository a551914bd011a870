// Start-up and ending: the single-instance rule, the folders, the log, the command line, the
// window and the order in which every subsystem is brought up. The loop of frames is loop.cpp.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "core/app.h"
#include "core/log.h"
#include "core/loop.h"
#include "core/sound.h"
#include "draw/font.h"
#include "draw/renderer.h"
#include "input/input.h"
#include "library/game.h"
#include "library/scan.h"
#include "platform/platform.h"

static const char* const WINDOW_CLASS = "Sofabay";

// ---- folders and the log --------------------------------------------------------------------------

// The data folder is the program folder when a log can be written there, else
// "%LOCALAPPDATA%/Sofabay"; without either the program runs with no log.
static void choose_data_folder(AppPaths* paths) {
    char log_path[320];
    snprintf(paths->data_dir, sizeof paths->data_dir, "%s", paths->program_dir);
    snprintf(log_path, sizeof log_path, "%s/launcher.log", paths->program_dir);
    if (log_open(log_path)) return;

    char local[260];
    int n = env_get("LOCALAPPDATA", local, sizeof local);
    if (n < 1 || n > 259) return;
    for (char* p = local; *p; p++)
        if (*p == '\\') *p = '/';
    snprintf(paths->data_dir, sizeof paths->data_dir, "%s/Sofabay", local);
    make_folders(paths->data_dir);
    snprintf(log_path, sizeof log_path, "%s/launcher.log", paths->data_dir);
    log_open(log_path);
}

// "Nov 29 2026" and "14:37:47" of the build, as the compiler gives them (__DATE__ pads the day).
static void build_stamp(char* date, size_t width) {
    const char* d = __DATE__;
    if (d[4] == ' ')
        snprintf(date, width, "%.4s%s", d, d + 5);
    else
        snprintf(date, width, "%s", d);
}

// ---- start-up ---------------------------------------------------------------------------------------

int app_main(const char* command_line) {
    // Value-initialised: the state starts all zero, and its locks are constructed.
    AppState* app = new AppState();
    app->started.start = hires_counter();
    process_setup();

    bool another = false;
    instance_claim("Local\\Sofabay", &another, nullptr);
    if (another && !strstr(command_line, "--bench")) {
        instance_raise(WINDOW_CLASS);
        return 0;
    }
    timer_resolution_begin();

    program_folder(app->paths.program_dir, sizeof app->paths.program_dir);
    choose_data_folder(&app->paths);
    snprintf(app->paths.assets_dir, sizeof app->paths.assets_dir, "%s/assets", app->paths.program_dir);
    snprintf(app->paths.cache_dir, sizeof app->paths.cache_dir, "%s/cache", app->paths.data_dir);
    parse_command_line(command_line, &app->options);

    char date[16];
    build_stamp(date, sizeof date);
    log_line("Sofabay " SOFA_VERSION " (built %s %s), assets %s, its data %s%s", date, __TIME__,
             app->paths.assets_dir, app->paths.data_dir, app->options.windowed ? ", windowed" : "");

    WindowDesc desc = {WINDOW_CLASS, "Sofabay", app->options.windowed, 1600, 900, loop_window_event, app};
    uint32_t error = 0;
    app->window = window_create(&desc, &error);
    if (!app->window.handle) log_line("the window couldn't be made (%lu)", (unsigned long)error);

    if (!renderer_start(app->window, &app->renderer)) {
        message_box("This PC's graphics driver didn't give OpenGL 2.1.", "Sofabay", MESSAGE_ERROR);
        return 1;
    }
    app->started.gl_ready = hires_counter();

    load_sounds(app->paths.assets_dir, app->options.mute);

    fonts_start(app->renderer, app->paths.assets_dir, app->fonts);
    srand((unsigned)time(nullptr));
    bool have_library = frame_start_library(app);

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
    if (app->loop) input_shutdown(&app->loop->input);
    timer_resolution_end();
    log_text("closed");
    renderer_release(app->window, app->renderer);
    // The other threads are not joined: nothing is left to save, every change was written when made.
    return 0;
}
