// Input: keyboard, mouse, the press script, the XInput pad and the PlayStation pad turned into one
// InputFrame per turn of the loop. The OS side (window messages, xinput1_4.dll, HID) is reached
// through platform.h; the loop owns the window and decides when a turn happens.
#pragma once

#include <stdint.h>

#include <atomic>

#include "input/options.h"
#include "platform/platform.h"

// One turn's logical buttons. Flags are 0 or 1; `device`, `connected` and `disconnected` hold
// 'k' (keyboard and mouse), 'x' (XInput pad), 'p' (PlayStation pad) or 0.
struct InputFrame {
    uint8_t up;
    uint8_t down;
    uint8_t left;
    uint8_t right;
    uint8_t confirm;
    uint8_t back;
    uint8_t button_y;
    uint8_t menu;
    uint8_t button_x;
    uint8_t page_left;
    uint8_t page_right;
    uint8_t view;
    uint8_t trigger;
    uint8_t erase;
    uint8_t pointer_moved;
    uint8_t click;
    uint8_t right_click;
    int32_t wheel;      // one notch away from the user is -1
    float pointer_x;    // canvas units (1,920 by 1,080)
    float pointer_y;
    char typed[12];     // zero-terminated, at most 11
    char device;
    char connected;     // a notice: a pad of this kind was just connected
    char disconnected;  // a notice: a pad of this kind was just lost
    uint8_t escape;
};

enum { INPUT_TYPED_MAX = 11 };

// True when nothing at all happened in the frame (the loop's test for a turn at rest).
bool input_frame_empty(const InputFrame* frame);

// ---------------------------------------------------------------------------------------------
// Pure decoding of the pads' raw states, shared by the polling code and the tests

// Logical buttons held on a pad, as bits.
enum PadBits : uint32_t {
    PAD_UP = 1u << 0,
    PAD_DOWN = 1u << 1,
    PAD_LEFT = 1u << 2,
    PAD_RIGHT = 1u << 3,
    PAD_CONFIRM = 1u << 4,
    PAD_BACK = 1u << 5,
    PAD_BUTTON_Y = 1u << 6,
    PAD_MENU = 1u << 7,
    PAD_BUTTON_X = 1u << 8,
    PAD_PAGE_LEFT = 1u << 9,
    PAD_PAGE_RIGHT = 1u << 10,
    PAD_VIEW = 1u << 11,
    PAD_TRIGGER = 1u << 12,
};
enum : uint32_t { PAD_DIRECTIONS = PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT };

// XInput's state record as the DLL fills it (16 bytes, little-endian).
struct XInputState {
    uint32_t packet;
    uint16_t buttons;
    uint8_t left_trigger;
    uint8_t right_trigger;
    int16_t left_x, left_y, right_x, right_y;
};
// Reads the record from its bytes; false when fewer than XINPUT_STATE_BYTES are given.
bool xinput_state_from_bytes(const uint8_t* bytes, int length, XInputState* out);
// The logical buttons held: directions from the D-pad or the left stick past 16,000, the
// buttons, and PAD_TRIGGER while either trigger is above 128.
uint32_t xinput_held(const XInputState* state);

// The PlayStation state word: bits 0-7 the button byte (hat in 0-3, 8 released; Square, Cross,
// Circle, Triangle in 4-7), 8 Options, 9 L1, 10 R1, 11 Share/Create, 12 L2, 13 R2, 16-23 left
// stick x, 24-31 left stick y. PS_STATE_IDLE is nothing pressed, the hat released and the stick
// centred (a stick byte of 0 would read as pushed up and left until the first report).
enum : uint32_t { PS_STATE_IDLE = 0x80800008u };
// Turns one HID input report of the given pad (HID_PAD_DUALSHOCK4 or HID_PAD_DUALSENSE) into
// the state word; false when the report is ignored (unknown number, too short, or a
// DualShock 4 report whose four stick bytes are all 0).
bool ps_report_decode(int kind, bool bluetooth, const uint8_t* report, int length, uint32_t* state);
// The logical buttons held in a state word.
uint32_t ps_held(uint32_t state);

// ---------------------------------------------------------------------------------------------
// Where the pads are read from: the platform's functions, or a test's stand-ins

struct PadSource {
    uint32_t (*xinput_state)(int index, uint8_t* state, int width);
    bool (*hid_find)(HidPad* out, uint32_t* os_error);
    int (*hid_read)(HidPad* pad, uint8_t* buffer, int width, uint32_t* os_error);
    void (*hid_cancel)(HidPad* pad);
    void (*hid_close)(HidPad* pad);
};
PadSource pad_source_platform();

// ---------------------------------------------------------------------------------------------
// The process-wide input state (main thread, except the atomics the reader thread writes)

// Where the canvas lies in the window: the letterboxed viewport's corner and the display scale.
struct InputViewport {
    float x, y;
    float scale;
};

struct DirectionRepeat {
    bool held;
    double pressed_at;
    double fired_at;
};

struct PadTrack {
    uint32_t last_held;  // the buttons (not directions) held at the last read
    DirectionRepeat directions[4];
};

enum { INPUT_SCRIPT_MAX = 96 };

struct InputState {
    PadSource source;

    InputFrame window;  // filled by input_window_event between turns
    int last_mouse_x, last_mouse_y;  // (-1, -1): forgotten
    int wheel_remainder;

    int xinput_index;  // 0 to 3, or -1
    double xinput_searched_at;
    PadTrack xinput;

    std::atomic<bool> ps_connected;
    std::atomic<uint32_t> ps_state;
    std::atomic<bool> ps_look_again;
    HidPad ps_device;
    Thread ps_reader;
    double ps_searched_at;
    uint32_t ps_last_state;
    PadTrack ps;

    char active_pad;  // 'x', 'p' or 0
    double active_event_at;
    double ps_event_at;
    char prompt_device;  // 'k', 'x', 'p' or 0: the device the screens show hints for
    bool xinput_was_connected;
    bool ps_was_connected;
    double notice_at;

    // Null: the pads are asked from the first turn. Else they are left alone until it holds true:
    // their DLLs are being loaded on another thread, and asking now would load them on this one.
    const std::atomic<bool>* pads_ready;

    bool script_applied[INPUT_SCRIPT_MAX];
    double script_delay;   // seconds the script's later presses were moved by stalls so far
    double script_last_t;  // the previous turn's time
};

// Sets the state up for the first turn; source null means the platform's pads.
void input_init(InputState* state, const PadSource* source);

// The window procedure's events: keys, characters, the mouse, ACTIVATE_APP (forgets the last
// mouse position) and DEVICE_CHANGE (look for PlayStation pads again). Others are ignored.
void input_window_event(InputState* state, const WindowEvent* event, const InputViewport* viewport);

// One turn: takes the window's input, applies the due press-script entries, drops keyboard
// input that shadows a PlayStation pad, polls XInput, looks for and reads the PlayStation pad,
// chooses the active pad and works out the device and the notices. Pads count only while
// window_active (in front, or a bench run).
void input_frame(InputState* state, double loop_time, bool window_active, const PressEvent* script,
                 int script_count, InputFrame* out);

// The device the screens show button hints for: 'k', 'x', 'p' or 0.
char input_prompt_device(const InputState* state);
bool input_ps_connected(const InputState* state);

// At the end: stops the PlayStation reader (clears its flag, cancels its read) and waits up to
// 200 ms for it; the device is closed once it has stopped.
void input_shutdown(InputState* state);
