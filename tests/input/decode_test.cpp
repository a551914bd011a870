// The pads' raw states: XInput's 16-byte record and the PlayStation pads' HID input reports, in
// the layouts the controllers send (USB and Bluetooth).
#include <gtest/gtest.h>

#include <vector>

#include "input/input.h"

// Builds a report of exactly the given length: the bytes that matter come first and the rest are
// zeros, so a case spells out only its header, sticks and buttons. A length below the head's would
// cut the head short.
static std::vector<uint8_t> report(int length, std::initializer_list<uint8_t> head) {
    std::vector<uint8_t> r(head);
    r.resize((size_t)length, 0);
    return r;
}

// One raw XInput record, with its numbers low byte first: packet count in bytes 0 to 3, buttons in
// 4 and 5, triggers in 6 and 7, then the left and right sticks as signed 16-bit pairs.
struct XCase {
    const char* what;
    uint8_t bytes[16];
    // The whole mask is compared, so a button held beyond these fails the case too.
    uint32_t held;
};

TEST(XInputDecode, CapturedStatesGiveTheHeldButtons) {
    // Limits are tested from both sides: 16000 is not a push and 16001 is, 128 is not a pull and
    // 129 is. Bytes 0xe0, 0xb1 make 0xb1e0, which is -20000 as a signed number, so left. Positive
    // y is up.
    const XCase cases[] = {
        {"resting, small stick drift", {0x34, 0x12, 0, 0, 0x00, 0x00, 0, 0, 0x10, 0x01, 0xf0, 0xfe, 0x20, 0x00, 0xe0, 0xff}, 0},
        {"A and D-pad down", {1, 0, 0, 0, 0x02, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, PAD_CONFIRM | PAD_DOWN},
        {"B, X, Y", {2, 0, 0, 0, 0x00, 0xe0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, PAD_BACK | PAD_BUTTON_X | PAD_BUTTON_Y},
        {"Start, Back, both shoulders", {3, 0, 0, 0, 0x30, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         PAD_MENU | PAD_VIEW | PAD_PAGE_LEFT | PAD_PAGE_RIGHT},
        {"thumb clicks are not buttons here", {4, 0, 0, 0, 0xc0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"left stick x -20000 and y 16001", {5, 0, 0, 0, 0, 0, 0, 0, 0xe0, 0xb1, 0x81, 0x3e, 0, 0, 0, 0}, PAD_LEFT | PAD_UP},
        {"left stick x 16000 and y -16000 are not past", {6, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3e, 0x80, 0xc1, 0, 0, 0, 0}, 0},
        {"left stick x 16001 and y -16001", {7, 0, 0, 0, 0, 0, 0, 0, 0x81, 0x3e, 0x7f, 0xc1, 0, 0, 0, 0}, PAD_RIGHT | PAD_DOWN},
        {"right stick alone moves nothing", {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80, 0xff, 0x7f}, 0},
        {"triggers at 128", {9, 0, 0, 0, 0, 0, 128, 128, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"right trigger at 129", {10, 0, 0, 0, 0, 0, 0, 129, 0, 0, 0, 0, 0, 0, 0, 0}, PAD_TRIGGER},
    };
    for (const XCase& c : cases) {
        XInputState s;
        // Stops the test on failure, since the state would then hold nothing worth decoding.
        ASSERT_TRUE(xinput_state_from_bytes(c.bytes, 16, &s)) << c.what;
        EXPECT_EQ(xinput_held(&s), c.held) << c.what;
    }
    // The fields themselves, read from the resting case: bytes 0xf0, 0xfe make 0xfef0, which must
    // come out as -272 and not 65264.
    XInputState s;
    EXPECT_EQ(xinput_state_from_bytes(cases[0].bytes, 16, &s), true);
    EXPECT_EQ(s.packet, 0x1234u);
    EXPECT_EQ(s.left_x, 0x0110);
    EXPECT_EQ(s.left_y, -272);
    // One byte less than the full record must be refused.
    EXPECT_FALSE(xinput_state_from_bytes(cases[0].bytes, 15, &s));
}

// One HID report with the pad and connection it came by. Both are needed: report 0x01 from a
// DualSense has its buttons at byte 8 over USB but at byte 5 over Bluetooth.
struct HidCase {
    const char* what;
    int kind;
    bool bluetooth;
    std::vector<uint8_t> bytes;
    bool taken;
    // Compared only when the report is taken; refused cases leave it at 0.
    uint32_t state;
};

TEST(HidDecode, ReportsOfBothPadsOverUsbAndBluetooth) {
    const int DS4 = HID_PAD_DUALSHOCK4, DS = HID_PAD_DUALSENSE;
    // The state word holds y in the top byte, x in the next and the buttons in the low 16 bits. In
    // the first case x 0x7f and y 0x81 give 0x817f; 0x22 is kept as it is, and 0x21 (L1 and
    // Options) is packed into 0x03, giving 0x817f0322.
    const HidCase cases[] = {
        // DualShock 4 over USB: sticks at 1, buttons at 5; Cross with the hat right, L1 and Options.
        {"DS4 USB", DS4, false, report(64, {0x01, 0x7f, 0x81, 0x82, 0x7d, 0x22, 0x21, 0xd4, 0, 0}), true, 0x817f0322u},
        {"DS4 USB idle", DS4, false, report(64, {0x01, 0x80, 0x80, 0x80, 0x80, 0x08, 0x00, 0x04}), true, 0x80800008u},
        // DualShock 4 over Bluetooth before full reports: the short layout, same as USB.
        {"DS4 BT short", DS4, true, report(10, {0x01, 0x80, 0x80, 0x80, 0x80, 0x18, 0x10}), true, 0x80800818u},
        // Full Bluetooth report: two header bytes, sticks at 3, buttons at 7; Triangle, L2 and R2.
        {"DS4 BT full", DS4, true, report(78, {0x11, 0xc0, 0x00, 0x80, 0x80, 0x7e, 0x83, 0x88, 0x0c}), true, 0x80803088u},
        {"DS4 all sticks 0", DS4, false, report(64, {0x01, 0, 0, 0, 0, 0x28, 0x00}), false, 0},
        {"DS4 BT full, sticks 0", DS4, true, report(78, {0x11, 0xc0, 0x00, 0, 0, 0, 0, 0x28}), false, 0},
        {"DS4 stick x at 0 alone is a real push", DS4, false, report(64, {0x01, 0x00, 0x80, 0x80, 0x80, 0x08}), true, 0x80000008u},
        {"DS4 short by one", DS4, false, report(7, {0x01, 0x80, 0x80, 0x80, 0x80, 0x08, 0x00}), false, 0},
        {"DS4 BT full short by one", DS4, true, report(9, {0x11, 0xc0, 0x00, 0x80, 0x80, 0x80, 0x80, 0x08, 0x00}), false, 0},
        // DualSense over USB: sticks at 1, triggers 5-6, counter 7, buttons at 8; Circle, hat left, Create.
        {"DualSense USB", DS, false, report(64, {0x01, 0x80, 0x7f, 0x80, 0x80, 0x00, 0x00, 0x3a, 0x46, 0x10, 0x00}), true, 0x7f800846u},
        // DualSense over Bluetooth, short layout (the driver hands it padded to the report length).
        {"DualSense BT short", DS, true, report(78, {0x01, 0x80, 0x80, 0x80, 0x80, 0x28, 0x20}), true, 0x80800128u},
        // Full Bluetooth report: a sequence byte, sticks at 2, buttons at 9; Square, hat up-right, R1.
        {"DualSense BT full", DS, true, report(78, {0x31, 0x21, 0x10, 0xf0, 0x80, 0x80, 0, 0, 0x5b, 0x11, 0x02}), true, 0xf0100411u},
        {"DualSense sticks 0 still count", DS, false, report(64, {0x01, 0, 0, 0, 0, 0, 0, 0, 0x08, 0}), true, 0x00000008u},
        {"DualSense short by one", DS, false, report(10, {0x01, 0x80, 0x80}), false, 0},
        {"DualSense BT full short by one", DS, true, report(11, {0x31, 0x21, 0x80, 0x80}), false, 0},
        {"unknown report number", DS, false, report(64, {0x05, 0x80, 0x80}), false, 0},
        {"a DualSense report from a DualShock 4", DS4, true, report(78, {0x31, 0x21, 0x10, 0xf0}), false, 0},
        {"empty", DS, false, {}, false, 0},
    };
    for (const HidCase& c : cases) {
        // A marker no case expects, so that a write to the state shows even when the report is
        // refused.
        uint32_t state = 0xdeadbeef;
        bool taken = ps_report_decode(c.kind, c.bluetooth, c.bytes.data(), (int)c.bytes.size(), &state);
        EXPECT_EQ(taken, c.taken) << c.what;
        // A refused report must leave the caller's state as it was, so the marker has to survive.
        if (c.taken) EXPECT_EQ(state, c.state) << c.what << std::hex << " got " << state;
        else EXPECT_EQ(state, 0xdeadbeefu) << c.what;
    }
}

// The second half of the path: a packed state word, as ps_report_decode makes it, and the buttons
// it stands for.
struct HeldCase {
    const char* what;
    uint32_t state;
    uint32_t held;
};

TEST(HidDecode, StateWordGivesTheHeldButtons) {
    // Packs a word by hand: buttons 2 with both sticks at 128 gives 0x80800002.
    auto word = [](uint32_t buttons, int x, int y) { return buttons | ((uint32_t)x << 16) | ((uint32_t)y << 24); };
    // A hat of 8 is released while 0 is up, so the stick and button cases start from 8. Stick
    // values from 50 to 205 are at rest on x. Here y grows downwards, the other way round from
    // XInput.
    const HeldCase cases[] = {
        {"idle", word(8, 128, 128), 0},
        {"hat up", word(0, 128, 128), PAD_UP},
        {"hat up-right", word(1, 128, 128), PAD_UP | PAD_RIGHT},
        {"hat right", word(2, 128, 128), PAD_RIGHT},
        {"hat down-right", word(3, 128, 128), PAD_DOWN | PAD_RIGHT},
        {"hat down", word(4, 128, 128), PAD_DOWN},
        {"hat down-left", word(5, 128, 128), PAD_DOWN | PAD_LEFT},
        {"hat left", word(6, 128, 128), PAD_LEFT},
        {"hat up-left", word(7, 128, 128), PAD_UP | PAD_LEFT},
        {"stick x 49 is left", word(8, 49, 128), PAD_LEFT},
        {"stick x 50 is not", word(8, 50, 128), 0},
        {"stick x 205 is not right", word(8, 205, 128), 0},
        {"stick x 206 is right", word(8, 206, 128), PAD_RIGHT},
        {"stick y 49 is up", word(8, 128, 49), PAD_UP},
        {"stick y 206 is down", word(8, 128, 206), PAD_DOWN},
        {"face buttons", word(8 | 0xf0, 128, 128), PAD_BUTTON_X | PAD_CONFIRM | PAD_BACK | PAD_BUTTON_Y},
        {"Options, L1, R1, Share", word(8 | 0xf00, 128, 128), PAD_MENU | PAD_PAGE_LEFT | PAD_PAGE_RIGHT | PAD_VIEW},
        {"L2", word(8 | 0x1000, 128, 128), PAD_TRIGGER},
        {"R2", word(8 | 0x2000, 128, 128), PAD_TRIGGER},
    };
    for (const HeldCase& c : cases) EXPECT_EQ(ps_held(c.state), c.held) << c.what;
}
