// Windows and OpenGL contexts are not offered natively yet: each call says so in its result.
#include "platform/platform.h"

// Answers window and OpenGL requests with fixed results and holds no state. Creation calls hand
// back null handles with PLAT_NOT_SUPPORTED, queries answer false or zero, and actions such as
// show or swap do nothing. Only the planned size is real: a windowed request gets its client size
// copied from the description, while any other returns false and leaves width and height as they
// were.
bool window_planned_size(const WindowDesc* desc, int* width, int* height) {
    if (!desc->windowed) return false;  // no screen to measure here
    *width = desc->client_width;
    *height = desc->client_height;
    return true;
}

Window window_create(const WindowDesc*, uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    Window w = {nullptr};
    return w;
}
void window_show(Window, bool) {}
void window_pump() {}
bool window_is_foreground(Window) {
    return false;
}
bool window_is_visible(Window) {
    return false;
}
void window_client_size(Window, int* width, int* height) {
    *width = 0;
    *height = 0;
}
void window_set_cursor_shown(Window, bool) {}
int window_refresh_rate(Window) {
    return 0;
}
bool window_covered_by_full_screen(Window) {
    return false;
}
void window_hide(Window) {}
void window_bring_to_front(Window) {}

GlContext gl_create(Window, uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    GlContext c = {nullptr, nullptr};
    return c;
}
bool gl_load_driver(uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}
void* gl_proc(const char*) {
    return nullptr;
}
bool gl_set_swap_interval(int) {
    return false;
}
void gl_swap(GlContext) {}
// Nulls both fields, leaving the context just as gl_create returns it.
void gl_release(Window, GlContext* context) {
    context->device = nullptr;
    context->context = nullptr;
}
