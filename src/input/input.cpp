// Input: turns window messages, the press script, the XInput pad and the PlayStation pad into one
// InputFrame per turn; owns the PlayStation reader thread and its atomic state word. The OS calls
// live behind platform.h (or a test's PadSource); what the frame means is the screens' business.
#include "input/input.h"

#include <string.h>

#include "core/log.h"

enum {
    MOUSE_MOVE_MIN = 4,     // pixels (horizontal plus vertical) before a move counts
    WHEEL_NOTCH = 120,
    STICK_PAST = 16000,     // XInput stick deflection that counts as a direction
    TRIGGER_PAST = 128,
    PS_STICK_LOW = 50,      // PlayStation stick bytes: 128 is centred
    PS_STICK_HIGH = 205,
    PS_READER_STACK = 64 * 1024,
    PS_READER_WAIT_MS = 200,
};

static const double REPEAT_DELAY = 0.38;
static const double REPEAT_EVERY = 0.1;
static const double REPEAT_FAST_AFTER = 1.6;
static const double REPEAT_FAST_EVERY = 0.05;
static const double PAD_SEARCH_EVERY = 1.0;
static const double SHADOW_AFTER_PS = 0.3;  // keyboard input this soon after a PlayStation event is dropped
static const double PAD_HOLD = 1.0;         // the active pad keeps the floor this long after its last event
static const double NOTICES_FROM = 2.0;
static const double NOTICE_GAP = 1.5;
static const double KEYBOARD_PROMPT_FROM = 1.5;

// XInput's buttons word.
enum : uint16_t {
    XI_DPAD_UP = 0x0001,
    XI_DPAD_DOWN = 0x0002,
    XI_DPAD_LEFT = 0x0004,
    XI_DPAD_RIGHT = 0x0008,
    XI_START = 0x0010,
    XI_BACK = 0x0020,
    XI_LEFT_SHOULDER = 0x0100,
    XI_RIGHT_SHOULDER = 0x0200,
    XI_A = 0x1000,
    XI_B = 0x2000,
    XI_X = 0x4000,
    XI_Y = 0x8000,
};

// Bits of the PlayStation state word above the hat.
enum : uint32_t {
    PS_SQUARE = 1u << 4,
    PS_CROSS = 1u << 5,
    PS_CIRCLE = 1u << 6,
    PS_TRIANGLE = 1u << 7,
    PS_OPTIONS = 1u << 8,
    PS_L1 = 1u << 9,
    PS_R1 = 1u << 10,
    PS_SHARE = 1u << 11,
    PS_L2 = 1u << 12,
    PS_R2 = 1u << 13,
};

// ---------------------------------------------------------------------------------------------
// The frame

// Field by field: the record has padding, which a whole-record compare would read.
bool input_frame_empty(const InputFrame* f) {
    return !(f->up | f->down | f->left | f->right | f->confirm | f->back | f->button_y | f->menu | f->button_x |
             f->page_left | f->page_right | f->view | f->trigger | f->erase | f->pointer_moved | f->click |
             f->right_click | f->escape) &&
           f->wheel == 0 && f->pointer_x == 0 && f->pointer_y == 0 && f->typed[0] == 0 && f->device == 0 &&
           f->connected == 0 && f->disconnected == 0;
}

static void frame_type(InputFrame* frame, char c) {
    size_t n = strlen(frame->typed);
    if (n < INPUT_TYPED_MAX) {
        frame->typed[n] = c;
        frame->typed[n + 1] = 0;
    }
}

static void frame_add_pad(InputFrame* frame, uint32_t fired) {
    if (fired & PAD_UP) frame->up = 1;
    if (fired & PAD_DOWN) frame->down = 1;
    if (fired & PAD_LEFT) frame->left = 1;
    if (fired & PAD_RIGHT) frame->right = 1;
    if (fired & PAD_CONFIRM) frame->confirm = 1;
    if (fired & PAD_BACK) frame->back = 1;
    if (fired & PAD_BUTTON_Y) frame->button_y = 1;
    if (fired & PAD_MENU) frame->menu = 1;
    if (fired & PAD_BUTTON_X) frame->button_x = 1;
    if (fired & PAD_PAGE_LEFT) frame->page_left = 1;
    if (fired & PAD_PAGE_RIGHT) frame->page_right = 1;
    if (fired & PAD_VIEW) frame->view = 1;
    if (fired & PAD_TRIGGER) frame->trigger = 1;
}

// ---------------------------------------------------------------------------------------------
// Decoding

static uint16_t read_u16(const uint8_t* p) {
    return (uint16_t)(p[0] | (p[1] << 8));
}

bool xinput_state_from_bytes(const uint8_t* bytes, int length, XInputState* out) {
    if (!bytes || length < XINPUT_STATE_BYTES) return false;
    out->packet = (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
                  ((uint32_t)bytes[3] << 24);
    out->buttons = read_u16(bytes + 4);
    out->left_trigger = bytes[6];
    out->right_trigger = bytes[7];
    out->left_x = (int16_t)read_u16(bytes + 8);
    out->left_y = (int16_t)read_u16(bytes + 10);
    out->right_x = (int16_t)read_u16(bytes + 12);
    out->right_y = (int16_t)read_u16(bytes + 14);
    return true;
}

uint32_t xinput_held(const XInputState* s) {
    uint32_t held = 0;
    uint16_t b = s->buttons;
    if ((b & XI_DPAD_UP) || s->left_y > STICK_PAST) held |= PAD_UP;
    if ((b & XI_DPAD_DOWN) || s->left_y < -STICK_PAST) held |= PAD_DOWN;
    if ((b & XI_DPAD_LEFT) || s->left_x < -STICK_PAST) held |= PAD_LEFT;
    if ((b & XI_DPAD_RIGHT) || s->left_x > STICK_PAST) held |= PAD_RIGHT;
    if (b & XI_A) held |= PAD_CONFIRM;
    if (b & XI_B) held |= PAD_BACK;
    if (b & XI_Y) held |= PAD_BUTTON_Y;
    if (b & XI_START) held |= PAD_MENU;
    if (b & XI_X) held |= PAD_BUTTON_X;
    if (b & XI_LEFT_SHOULDER) held |= PAD_PAGE_LEFT;
    if (b & XI_RIGHT_SHOULDER) held |= PAD_PAGE_RIGHT;
    if (b & XI_BACK) held |= PAD_VIEW;
    if (s->left_trigger > TRIGGER_PAST || s->right_trigger > TRIGGER_PAST) held |= PAD_TRIGGER;
    return held;
}

bool ps_report_decode(int kind, bool bluetooth, const uint8_t* report, int length, uint32_t* state) {
    if (!report || length < 1) return false;
    int sticks, buttons;
    bool skip_zero_sticks = false;
    uint8_t id = report[0];
    if (kind == HID_PAD_DUALSENSE && id == 0x01 && length >= 11) {
        sticks = 1;
        buttons = bluetooth ? 5 : 8;
    } else if (kind == HID_PAD_DUALSENSE && id == 0x31 && length >= 12) {
        sticks = 2;
        buttons = 9;
    } else if (kind == HID_PAD_DUALSHOCK4 && id == 0x01 && length >= 8) {
        sticks = 1;
        buttons = 5;
        skip_zero_sticks = true;
    } else if (kind == HID_PAD_DUALSHOCK4 && id == 0x11 && length >= 10) {
        sticks = 3;
        buttons = 7;
        skip_zero_sticks = true;
    } else {
        return false;
    }
    // A DualShock 4 over Bluetooth sends reports of zeros before it has been asked for full ones.
    if (skip_zero_sticks && !(report[sticks] | report[sticks + 1] | report[sticks + 2] | report[sticks + 3]))
        return false;
    uint8_t b = report[buttons], more = report[buttons + 1];
    uint32_t word = b;
    if (more & 0x20) word |= PS_OPTIONS;
    if (more & 0x01) word |= PS_L1;
    if (more & 0x02) word |= PS_R1;
    if (more & 0x10) word |= PS_SHARE;
    if (more & 0x04) word |= PS_L2;
    if (more & 0x08) word |= PS_R2;
    word |= (uint32_t)report[sticks] << 16;
    word |= (uint32_t)report[sticks + 1] << 24;
    *state = word;
    return true;
}

uint32_t ps_held(uint32_t s) {
    uint32_t held = 0;
    uint32_t hat = s & 0x0F;
    uint32_t x = (s >> 16) & 0xFF, y = (s >> 24) & 0xFF;
    if (hat == 7 || hat == 0 || hat == 1 || y < PS_STICK_LOW) held |= PAD_UP;
    if (hat == 3 || hat == 4 || hat == 5 || y > PS_STICK_HIGH) held |= PAD_DOWN;
    if (hat == 5 || hat == 6 || hat == 7 || x < PS_STICK_LOW) held |= PAD_LEFT;
    if (hat == 1 || hat == 2 || hat == 3 || x > PS_STICK_HIGH) held |= PAD_RIGHT;
    if (s & PS_CROSS) held |= PAD_CONFIRM;
    if (s & PS_CIRCLE) held |= PAD_BACK;
    if (s & PS_TRIANGLE) held |= PAD_BUTTON_Y;
    if (s & PS_OPTIONS) held |= PAD_MENU;
    if (s & PS_SQUARE) held |= PAD_BUTTON_X;
    if (s & PS_L1) held |= PAD_PAGE_LEFT;
    if (s & PS_R1) held |= PAD_PAGE_RIGHT;
    if (s & PS_SHARE) held |= PAD_VIEW;
    if (s & (PS_L2 | PS_R2)) held |= PAD_TRIGGER;
    return held;
}

// ---------------------------------------------------------------------------------------------
// Repeat and presses, the same for both pads

static bool repeat_step(DirectionRepeat* r, bool held, double t) {
    if (!held) {
        r->held = false;
        return false;
    }
    if (!r->held) {
        r->held = true;
        r->pressed_at = t;
        r->fired_at = t;
        return true;
    }
    double held_for = t - r->pressed_at;
    double every = held_for > REPEAT_FAST_AFTER ? REPEAT_FAST_EVERY : REPEAT_EVERY;
    if (held_for > REPEAT_DELAY && t - r->fired_at > every) {
        r->fired_at = t;
        return true;
    }
    return false;
}

// What a pad fired this turn. Without the pad nothing fires and its last buttons are kept; while
// the window is inactive directions count as released and buttons are tracked but not fired.
static uint32_t pad_step(PadTrack* pad, bool present, bool active, uint32_t held, double t) {
    static const uint32_t direction_bits[4] = {PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT};
    uint32_t fired = 0;
    for (int i = 0; i < 4; i++) {
        bool down = present && active && (held & direction_bits[i]);
        if (repeat_step(&pad->directions[i], down, t)) fired |= direction_bits[i];
    }
    if (!present) return fired;
    uint32_t buttons = held & ~PAD_DIRECTIONS;
    uint32_t pressed = buttons & ~pad->last_held;
    pad->last_held = buttons;
    if (active) fired |= pressed;
    return fired;
}

// ---------------------------------------------------------------------------------------------
// Window messages

void input_window_event(InputState* state, const WindowEvent* event, const InputViewport* viewport) {
    InputFrame* w = &state->window;
    switch (event->kind) {
    case WINDOW_KEY_DOWN: {
        int key = event->value;
        if (event->repeat && (key == KEY_TAB || key == KEY_RETURN || key == KEY_ESCAPE ||
                              key == KEY_SPACE || key == KEY_F2 || key == KEY_F5))
            return;
        bool known = true;
        switch (key) {
        case KEY_UP: w->up = 1; break;
        case KEY_DOWN: w->down = 1; break;
        case KEY_LEFT: w->left = 1; break;
        case KEY_RIGHT: w->right = 1; break;
        case KEY_RETURN: w->confirm = 1; break;
        case KEY_BACK:
            if (event->repeat) w->erase = 1;
            else w->back = 1;
            break;
        case KEY_SPACE: w->button_y = 1; break;
        case KEY_TAB:
        case KEY_F5: w->menu = 1; break;
        case KEY_F2: w->button_x = 1; break;
        case KEY_PRIOR: w->page_left = 1; break;
        case KEY_NEXT: w->page_right = 1; break;
        case KEY_F3: w->trigger = 1; break;
        case KEY_ESCAPE:
            w->escape = 1;
            known = false;  // Escape leaves the device as it was
            break;
        default: known = false; break;
        }
        if (known) w->device = 'k';
        return;
    }
    case WINDOW_CHAR: {
        int c = event->value;
        bool wanted = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == ' ' || c == '&' || c == '\'' || c == '-' || c == '.';
        if (!wanted) return;
        frame_type(w, (char)c);
        w->device = 'k';
        return;
    }
    case WINDOW_MOUSE_MOVE:
    case WINDOW_LBUTTON_DOWN:
    case WINDOW_RBUTTON_DOWN: {
        if (event->kind == WINDOW_MOUSE_MOVE) {
            if (state->last_mouse_x < 0 && state->last_mouse_y < 0) {
                state->last_mouse_x = event->x;
                state->last_mouse_y = event->y;
                return;
            }
            int dx = event->x - state->last_mouse_x, dy = event->y - state->last_mouse_y;
            if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) < MOUSE_MOVE_MIN) return;
        }
        state->last_mouse_x = event->x;
        state->last_mouse_y = event->y;
        float vx = viewport ? viewport->x : 0.0f, vy = viewport ? viewport->y : 0.0f;
        // A zero scale (no frame drawn yet, or a minimised window) would give infinities.
        float scale = viewport && viewport->scale > 0.0f ? viewport->scale : 1.0f;
        w->pointer_moved = 1;
        w->pointer_x = ((float)event->x - vx) / scale;
        w->pointer_y = ((float)event->y - vy) / scale;
        if (event->kind == WINDOW_LBUTTON_DOWN) w->click = 1;
        if (event->kind == WINDOW_RBUTTON_DOWN) w->right_click = 1;
        return;
    }
    case WINDOW_MOUSE_WHEEL:
        state->wheel_remainder += event->value;
        while (state->wheel_remainder >= WHEEL_NOTCH) {
            state->wheel_remainder -= WHEEL_NOTCH;
            w->wheel -= 1;
        }
        while (state->wheel_remainder <= -WHEEL_NOTCH) {
            state->wheel_remainder += WHEEL_NOTCH;
            w->wheel += 1;
        }
        return;
    case WINDOW_ACTIVATE_APP:
        state->last_mouse_x = -1;
        state->last_mouse_y = -1;
        return;
    case WINDOW_DEVICE_CHANGE:
        state->ps_look_again.store(true);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// The press script

static void apply_press(InputFrame* f, const PressEvent* e) {
    char c = e->letter;
    switch (c) {
    case 'U': f->up = 1; break;
    case 'D': f->down = 1; break;
    case 'L': f->left = 1; break;
    case 'R': f->right = 1; break;
    case 'A': f->confirm = 1; break;
    case 'B': f->back = 1; break;
    case 'Y': f->button_y = 1; break;
    case 'S': f->menu = 1; break;
    case 'F': f->button_x = 1; break;
    case '[': f->page_left = 1; break;
    case ']': f->page_right = 1; break;
    case 'Q': f->view = 1; break;
    case 'H': f->trigger = 1; break;
    case 'E': f->escape = 1; break;
    case 'N':
        f->confirm = 1;
        f->device = 'k';
        return;
    case '@':
        f->pointer_moved = 1;
        f->click = 1;
        f->pointer_x = e->x;
        f->pointer_y = e->y;
        return;
    case '%':
        f->pointer_moved = 1;
        f->pointer_x = e->x;
        f->pointer_y = e->y;
        return;
    case '~': f->right_click = 1; return;
    case '+': f->wheel = 1; return;
    case '-': f->wheel = -1; return;
    default:
        if ((c >= 'a' && c <= 'z') || c == '_') {
            frame_type(f, c == '_' ? ' ' : c);
            f->device = 'k';
        }
        return;
    }
    f->device = 'x';
}

// Typed letters only add text; every other press is a button, the pointer or a key of its own.
static bool press_is_typing(const PressEvent* e) {
    return (e->letter >= 'a' && e->letter <= 'z') || e->letter == '_';
}

// Presses that fall due in one frame (a slow frame, or presses close together) would merge: two
// Downs in one frame are one Down. So a frame takes at most one press that is not typing, and the
// rest wait, in order, for the frames after it. Typed letters due together share a frame while
// its text has room. A press handed over after a stall (the program held up for a while) moves
// the presses after it by as much, so that they keep their spacing: two Escapes 1.7 s apart stay
// 1.7 s apart even when the first came late.
enum { SCRIPT_STALL_MS = 250 };
static void apply_script(InputState* state, InputFrame* f, double t, const PressEvent* script, int count) {
    if (!script) return;
    if (count > INPUT_SCRIPT_MAX) count = INPUT_SCRIPT_MAX;
    bool took_press = false;
    for (int i = 0; i < count; i++) {
        if (state->script_applied[i]) continue;
        double due = script[i].time + state->script_delay;
        if (t < due) break;
        bool typing = press_is_typing(&script[i]);
        size_t typed = strlen(f->typed);
        if (took_press || (!typing && typed > 0) || (typing && typed >= INPUT_TYPED_MAX)) break;
        state->script_applied[i] = true;
        apply_press(f, &script[i]);
        // Held up: no turn came between the press falling due and now (waiting behind other
        // presses for a turn of its own is not a stall).
        double since = due > state->script_last_t ? due : state->script_last_t;
        if (t - since > SCRIPT_STALL_MS / 1000.0) state->script_delay += t - since;
        if (!typing) took_press = true;
    }
    state->script_last_t = t;
}

// ---------------------------------------------------------------------------------------------
// XInput

// Queries the pad in use, or searches for one at most once a second; returns what it fired.
static uint32_t poll_xinput(InputState* state, double t, bool active) {
    uint8_t bytes[XINPUT_STATE_BYTES];
    XInputState pad = {};
    bool have = false;
    if (state->xinput_index >= 0) {
        if (state->source.xinput_state(state->xinput_index, bytes, XINPUT_STATE_BYTES) == 0) {
            have = xinput_state_from_bytes(bytes, XINPUT_STATE_BYTES, &pad);
        } else {
            state->xinput_index = -1;
            state->xinput_searched_at = -9;
        }
    }
    if (state->xinput_index < 0 && t - state->xinput_searched_at > PAD_SEARCH_EVERY) {
        state->xinput_searched_at = t;
        for (int i = 0; i < 4; i++) {
            if (state->source.xinput_state(i, bytes, XINPUT_STATE_BYTES) == 0) {
                state->xinput_index = i;
                have = xinput_state_from_bytes(bytes, XINPUT_STATE_BYTES, &pad);
                break;
            }
        }
    }
    return pad_step(&state->xinput, have, active, have ? xinput_held(&pad) : 0, t);
}

// ---------------------------------------------------------------------------------------------
// The PlayStation pad: its reader thread and the search on the main thread

static void ps_reader_main(void* argument) {
    InputState* state = (InputState*)argument;
    // Its own copy: the main thread may forget the device once this reader has been given up on.
    HidPad device = state->ps_device;
    uint8_t report[HID_PAD_REPORT_MAX];
    int length = device.report_length;
    if (length <= 0 || length > HID_PAD_REPORT_MAX) length = HID_PAD_REPORT_MAX;
    while (state->ps_connected.load()) {
        uint32_t error = 0;
        int n = state->source.hid_read(&device, report, length, &error);
        if (n <= 0) break;
        uint32_t word;
        if (ps_report_decode(device.kind, device.bluetooth, report, n, &word))
            state->ps_state.store(word);
    }
    state->ps_connected.store(false);
    state->ps_look_again.store(true);
}

// Waits for the old reader and closes the old device; the handle is closed only once the reader
// has stopped or PS_READER_WAIT_MS have passed.
static void ps_release(InputState* state) {
    if (state->ps_reader.handle && !thread_join_for(&state->ps_reader, PS_READER_WAIT_MS))
        thread_detach(&state->ps_reader);
    if (state->ps_device.handle) state->source.hid_close(&state->ps_device);
    state->ps_device = HidPad{};
}

static void ps_search(InputState* state, double t) {
    if (state->ps_connected.load() || !state->ps_look_again.load()) return;
    if (t - state->ps_searched_at <= PAD_SEARCH_EVERY) return;
    state->ps_look_again.store(false);
    state->ps_searched_at = t;
    ps_release(state);

    HidPad pad = {};
    uint32_t error = 0;
    if (!state->source.hid_find(&pad, &error)) return;
    if (pad.report_length <= 0 || pad.report_length > HID_PAD_REPORT_MAX) {
        state->source.hid_close(&pad);
        return;
    }
    if (pad.bluetooth && pad.full_report_error)
        log_line("controller: no full reports (%lu)", (unsigned long)pad.full_report_error);
    state->ps_device = pad;
    state->ps_state.store(PS_STATE_IDLE);
    state->ps_connected.store(true);
    uint32_t thread_error = 0;
    state->ps_reader = thread_start(ps_reader_main, state, PS_READER_STACK, &thread_error);
    if (!state->ps_reader.handle) {
        state->ps_connected.store(false);
        state->source.hid_close(&state->ps_device);
        state->ps_device = HidPad{};
        log_line("controller: no reader thread (%lu)", (unsigned long)thread_error);
        return;
    }
    log_line("controller: %s (%04x:%04x), %s, report %d bytes", pad.name, (unsigned)pad.vendor,
             (unsigned)pad.product, pad.bluetooth ? "Bluetooth" : "USB", pad.report_length);
}

static uint32_t poll_ps(InputState* state, double t, bool active) {
    ps_search(state, t);
    bool present = state->ps_connected.load();
    uint32_t held = 0, previous = state->ps_last_state;
    if (present) {
        state->ps_last_state = state->ps_state.load();
        held = ps_held(state->ps_last_state);
    }
    uint32_t fired = pad_step(&state->ps, present, active, held, t);
    // Each trigger is a button of its own: R2 pressed while L2 is held is a press too.
    if (present && active && (state->ps_last_state & ~previous & (PS_L2 | PS_R2))) fired |= PAD_TRIGGER;
    return fired;
}

// ---------------------------------------------------------------------------------------------
// The turn

void input_init(InputState* state, const PadSource* source) {
    state->source = source ? *source : pad_source_platform();
    state->window = InputFrame{};
    state->last_mouse_x = -1;
    state->last_mouse_y = -1;
    state->wheel_remainder = 0;
    state->xinput_index = -1;
    state->xinput_searched_at = -9;
    state->xinput = PadTrack{};
    state->ps_connected.store(false);
    state->ps_state.store(PS_STATE_IDLE);
    state->ps_look_again.store(true);
    state->ps_device = HidPad{};
    state->ps_reader = Thread{};
    state->ps_searched_at = -9;
    state->ps_last_state = PS_STATE_IDLE;
    state->ps = PadTrack{};
    state->active_pad = 0;
    state->active_event_at = -99;
    state->ps_event_at = -99;
    state->prompt_device = 0;
    state->xinput_was_connected = false;
    state->ps_was_connected = false;
    state->notice_at = -99;
    memset(state->script_applied, 0, sizeof state->script_applied);
    state->script_delay = 0;
    state->script_last_t = 0;
    state->pads_ready = nullptr;
}

PadSource pad_source_platform() {
    PadSource s;
    s.xinput_state = xinput_get_state;
    s.hid_find = hid_pad_find;
    s.hid_read = hid_pad_read;
    s.hid_cancel = hid_pad_cancel;
    s.hid_close = hid_pad_close;
    return s;
}

void input_frame(InputState* state, double t, bool active, const PressEvent* script, int script_count,
                 InputFrame* out) {
    InputFrame f = state->window;
    state->window = InputFrame{};

    apply_script(state, &f, t, script, script_count);

    // A PlayStation pad can also drive Windows' mouse and keys (touchpad, helper tools); its own
    // events win for a moment after each use.
    if (state->ps_connected.load() && state->active_pad == 'p' && t - state->ps_event_at < SHADOW_AFTER_PS) {
        char device = f.device;
        f = InputFrame{};
        if (device != 'k') f.device = device;
    }

    const bool pads = !state->pads_ready || state->pads_ready->load(std::memory_order_acquire);
    uint32_t x_fired = pads ? poll_xinput(state, t, active) : 0;
    uint32_t p_fired = pads ? poll_ps(state, t, active) : 0;

    bool recent = t - state->active_event_at <= PAD_HOLD;
    if (x_fired) {
        if (!(state->active_pad == 'p' && recent)) state->active_pad = 'x';
    } else if (p_fired) {
        if (!(state->active_pad == 'x' && recent)) state->active_pad = 'p';
    }
    uint32_t merged = state->active_pad == 'x' ? x_fired : state->active_pad == 'p' ? p_fired : 0;
    if (merged) {
        frame_add_pad(&f, merged);
        f.device = state->active_pad;
        state->active_event_at = t;
        if (state->active_pad == 'p') state->ps_event_at = t;
    }

    bool x_now = state->xinput_index >= 0, p_now = state->ps_connected.load();
    char suggest = 0;
    if (x_now && !state->xinput_was_connected) suggest = 'x';
    else if (p_now && !state->ps_was_connected) suggest = 'p';
    bool allowed = t > NOTICES_FROM && active && t - state->notice_at > NOTICE_GAP;
    if (suggest && allowed) f.connected = suggest;
    char lost = 0;
    if (!x_now && state->xinput_was_connected) lost = 'x';
    else if (!p_now && state->ps_was_connected) lost = 'p';
    if (lost) {
        if (state->active_pad == lost) state->active_pad = 0;
        if (state->prompt_device == 0 || state->prompt_device == lost)
            suggest = x_now ? 'x' : p_now ? 'p' : 'k';
        if (allowed && !f.connected) f.disconnected = lost;
    }
    if (!suggest && !state->prompt_device && !x_now && !p_now && t > KEYBOARD_PROMPT_FROM) suggest = 'k';
    if (f.connected || f.disconnected) state->notice_at = t;
    if (suggest && !f.device) f.device = suggest;
    if (f.device) state->prompt_device = f.device;
    state->xinput_was_connected = x_now;
    state->ps_was_connected = p_now;

    *out = f;
}

char input_prompt_device(const InputState* state) {
    return state->prompt_device;
}

bool input_ps_connected(const InputState* state) {
    return state->ps_connected.load();
}

void input_shutdown(InputState* state) {
    state->ps_connected.store(false);
    if (state->ps_device.handle) state->source.hid_cancel(&state->ps_device);
    if (state->ps_reader.handle) {
        if (!thread_join_for(&state->ps_reader, PS_READER_WAIT_MS)) {
            thread_detach(&state->ps_reader);
            return;  // still inside its read: leave the device to it rather than close under it
        }
    }
    if (state->ps_device.handle) state->source.hid_close(&state->ps_device);
    state->ps_device = HidPad{};
}
