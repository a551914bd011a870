// The InputFrame built turn by turn: keys, characters, the mouse, the press script, direction
// repeat, the pads (stand-in sources), the active pad, keyboard shadowing, device and notices.
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/log.h"
#include "input/input.h"
#include "support/test_support.h"

// ---------------------------------------------------------------------------------------------
// Stand-in pads: four XInput slots and one HID pad whose reports the test hands over one by one

struct FakePads {
    // The lock is not taken for these three fields: fake_xinput and the Rig methods use them bare,
    // so they belong to the thread that runs the turns.
    bool xinput_present[4];
    uint8_t xinput_bytes[4][16];
    int xinput_queries;

    // Held by the fake HID functions and the Rig methods whenever they use the fields below,
    // because fake_read blocks on a reader thread while the test changes them.
    std::mutex lock;
    // Serves both directions: the reader sleeps on it for a report or an end, and Rig::dualsense
    // sleeps on it until the reader is back. That is why notify_all is used; notify_one could wake
    // the wrong side.
    std::condition_variable wake;
    bool hid_present;
    HidPad hid;
    int finds;
    std::deque<std::vector<uint8_t>> reports;
    bool pulled_out;
    bool cancelled;
    // True once fake_read has found the queue empty and is about to sleep. Rig::dualsense uses it
    // to know that the previous report has been dealt with.
    bool reader_waiting;
    int closes;
};
// The PadSource functions get no context argument, so they reach the pads through this pointer. It
// holds one Rig at a time; two living Rigs in a test would share the later one's pads.
static FakePads* fake;

static uint32_t fake_xinput(int index, uint8_t* state, int width) {
    fake->xinput_queries++;
    // The same answer an empty slot gives on the real platform, so a missing pad and an index
    // outside 0 to 3 look alike to the caller.
    if (index < 0 || index > 3 || !fake->xinput_present[index]) return 1167;
    // Copies 16 bytes whatever the width, so the caller's buffer must have room for a whole
    // record.
    memcpy(state, fake->xinput_bytes[index], 16);
    return 0;
}

static bool fake_find(HidPad* out, uint32_t* os_error) {
    std::lock_guard<std::mutex> hold(fake->lock);
    // Counted before the result is known, so a search that finds nothing counts too. The tests on
    // search timing rely on this.
    fake->finds++;
    if (!fake->hid_present) return false;
    // Both end marks outlast the read they ended. Without clearing them here, the first read on a
    // newly opened pad would fail at once.
    fake->pulled_out = false;
    fake->cancelled = false;
    *out = fake->hid;
    return true;
}

// Blocks like a real device read: returns the byte count of one report, or -1 with an error once
// the pad is pulled out or cancelled. The loop checks everything again after each wake, so a wake
// meant for the other waiter or a spurious one does no harm.
static int fake_read(HidPad* pad, uint8_t* buffer, int width, uint32_t* os_error) {
    std::unique_lock<std::mutex> hold(fake->lock);
    for (;;) {
        // Checked before the queue, so a report still queued when the pad goes away is not
        // delivered.
        if (fake->pulled_out || fake->cancelled) {
            fake->reader_waiting = false;
            fake->wake.notify_all();
            *os_error = 1167;
            return -1;
        }
        if (!fake->reports.empty()) {
            std::vector<uint8_t> r = fake->reports.front();
            fake->reports.pop_front();
            // Stays false while the input code works on this report, and turns true only when the
            // next read finds the queue empty.
            fake->reader_waiting = false;
            // A report longer than the buffer is cut: 78 bytes read into 64 give 64, and the rest
            // is lost with the popped report.
            int n = (int)r.size() < width ? (int)r.size() : width;
            memcpy(buffer, r.data(), (size_t)n);
            return n;
        }
        // Set under the lock just before wait releases it, so the thread in Rig::dualsense cannot
        // see the flag and queue a report before this thread is able to be woken.
        fake->reader_waiting = true;
        fake->wake.notify_all();
        fake->wake.wait(hold);
    }
}

static void fake_cancel(HidPad* pad) {
    std::lock_guard<std::mutex> hold(fake->lock);
    // The mark stays set until the next successful find, so a cancel that arrives between two
    // reads still ends the next one.
    fake->cancelled = true;
    fake->wake.notify_all();
}

static void fake_close(HidPad* pad) {
    std::lock_guard<std::mutex> hold(fake->lock);
    fake->closes++;
    pad->handle = nullptr;
}

// Filled by position, so the order must follow the members of PadSource.
static const PadSource fake_source = {fake_xinput, fake_find, fake_read, fake_cancel, fake_close};

struct Rig {
    FakePads pads{};
    bool bluetooth = false;
    InputState state;
    InputFrame frame{};
    std::vector<PressEvent> script;

    Rig() {
        // Must come before input_init, which is given functions that read through this pointer.
        fake = &pads;
        input_init(&state, &fake_source);
    }
    ~Rig() {
        // Shut down before the pointer is cleared: a reader may still be inside fake_read, and the
        // close also goes through fake.
        input_shutdown(&state);
        fake = nullptr;
    }
    InputFrame& turn(double t, bool active = true) {
        // The whole script is passed every turn; the InputState keeps track of which entries have
        // been used. The result is a reference to the one frame, overwritten by the next turn, so
        // tests that need older values copy it.
        input_frame(&state, t, active, script.empty() ? nullptr : script.data(), (int)script.size(), &frame);
        return frame;
    }
    void event(WindowEventKind kind, int value = 0, bool repeat = false, int x = 0, int y = 0) {
        WindowEvent e = {kind, value, repeat, x, y};
        // Every event uses the same letterbox: the picture starts at x = 80 and is drawn at half
        // size. Window x = 502 therefore becomes (502 - 80) / 0.5 = 844.
        InputViewport viewport = {80, 0, 0.5f};
        input_window_event(&state, &e, &viewport);
    }
    // Writes a pad record by hand, low byte first, and leaves bytes 0 to 3 and the right stick at
    // zero. For lx = 30000 (0x7530), b[8] is 0x30 and b[9] is 0x75. The state stays as it is until
    // the next call, so a button is held over as many turns as the test runs.
    void xinput(int index, uint16_t buttons, int16_t lx = 0, int16_t ly = 0, uint8_t lt = 0, uint8_t rt = 0) {
        uint8_t* b = pads.xinput_bytes[index];
        memset(b, 0, 16);
        b[4] = (uint8_t)buttons;
        b[5] = (uint8_t)(buttons >> 8);
        b[6] = lt;
        b[7] = rt;
        b[8] = (uint8_t)lx;
        b[9] = (uint8_t)((uint16_t)lx >> 8);
        b[10] = (uint8_t)ly;
        b[11] = (uint8_t)((uint16_t)ly >> 8);
        pads.xinput_present[index] = true;
    }
    // Only makes the pad available. It is opened by the next turn that searches, so a turn must
    // come between this call and the first dualsense report.
    void plug_dualsense(bool bluetooth, uint32_t full_report_error = 0) {
        std::lock_guard<std::mutex> hold(pads.lock);
        pads.hid = HidPad{};
        pads.hid.handle = (void*)0x1;
        pads.hid.kind = HID_PAD_DUALSENSE;
        pads.hid.bluetooth = bluetooth;
        pads.hid.report_length = bluetooth ? 78 : 64;
        pads.hid.vendor = 0x054c;
        pads.hid.product = 0x0ce6;
        snprintf(pads.hid.name, sizeof pads.hid.name, "DualSense");
        pads.hid.full_report_error = full_report_error;
        pads.hid_present = true;
        // Remembered for dualsense, which has to build its reports in the layout of this
        // connection.
        this->bluetooth = bluetooth;
    }
    // Hands one report (buttons byte, second buttons byte) to the reader and waits until it has
    // been taken and the reader is back in its read.
    void dualsense(uint8_t buttons, uint8_t more = 0) {
        std::vector<uint8_t> r(bluetooth ? 78 : 64, 0);
        int at = bluetooth ? 2 : 1;  // Bluetooth: the full report 0x31 after a sequence byte
        r[0] = bluetooth ? 0x31 : 0x01;
        // Both sticks centred. Left at zero they would read as pushed fully up and left.
        r[at] = r[at + 1] = r[at + 2] = r[at + 3] = 0x80;
        // The low four bits are the direction pad (8 is released, 4 is down) and the high four are
        // buttons, so Cross alone is 0x20 | 0x08 = 0x28. The byte is at index 8 over USB and 9
        // over Bluetooth.
        r[at + 7] = buttons;
        r[at + 8] = more;
        std::unique_lock<std::mutex> hold(pads.lock);
        pads.reports.push_back(r);
        pads.reader_waiting = false;
        pads.wake.notify_all();
        // An empty queue alone is not enough: the report is popped before the input code has
        // handled it. Once the reader waits again, the next turn is sure to see it. There is no
        // time limit, so a reader must be running.
        pads.wake.wait(hold, [&] { return pads.reports.empty() && pads.reader_waiting; });
    }
    void pull_out() {
        {
            std::lock_guard<std::mutex> hold(pads.lock);
            // Also makes the following search fail; otherwise the same pad would be found again at
            // once.
            pads.hid_present = false;
            pads.pulled_out = true;
            pads.wake.notify_all();
        }
        // The reader ends on its own thread, so this polls for up to 2000 sleeps of 1 ms, outside
        // the lock that the reader needs to wake. If it runs out, the caller's checks fail instead
        // of the test hanging.
        for (int i = 0; i < 2000 && input_ps_connected(&state); i++) sleep_ms(1);
    }
};

// Turns the set fields into one string, so a comparison also catches fields that should have
// stayed 0. The order is that of the table, not of the events. The wheel, typed text and device
// are not included and need their own checks.
static std::string flags(const InputFrame& f) {
    std::string s;
    const struct {
        uint8_t v;
        const char* name;
    } all[] = {{f.up, "up"},           {f.down, "down"},         {f.left, "left"},
               {f.right, "right"},     {f.confirm, "confirm"},   {f.back, "back"},
               {f.button_y, "y"},      {f.menu, "menu"},         {f.button_x, "x"},
               {f.page_left, "pl"},    {f.page_right, "pr"},     {f.view, "view"},
               {f.trigger, "trigger"}, {f.erase, "erase"},       {f.pointer_moved, "moved"},
               {f.click, "click"},     {f.right_click, "rclick"}, {f.escape, "escape"}};
    for (const auto& a : all)
        if (a.v) s += s.empty() ? a.name : std::string(" ") + a.name;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Keyboard, characters and mouse

struct KeyCase {
    int key;
    bool repeat;
    // The exact flags() string, so an empty one means that nothing at all may fire.
    const char* fired;
    // The device suggested in that turn: 'k' for the keyboard, 0 for none.
    char device;
};

TEST(Keyboard, KeysAndTheirRepeats) {
    // Directions, paging and F3 act on repeats as well, while Return, Space, Tab, F5, F2 and
    // Escape act only on the first press. Back changes its meaning: a press goes back, a repeat
    // erases.
    const KeyCase cases[] = {
        {KEY_UP, false, "up", 'k'},          {KEY_UP, true, "up", 'k'},
        {KEY_DOWN, true, "down", 'k'},       {KEY_LEFT, false, "left", 'k'},
        {KEY_RIGHT, true, "right", 'k'},     {KEY_RETURN, false, "confirm", 'k'},
        {KEY_RETURN, true, "", 0},           {KEY_BACK, false, "back", 'k'},
        {KEY_BACK, true, "erase", 'k'},      {KEY_SPACE, false, "y", 'k'},
        {KEY_SPACE, true, "", 0},            {KEY_TAB, false, "menu", 'k'},
        {KEY_TAB, true, "", 0},              {KEY_F5, false, "menu", 'k'},
        {KEY_F5, true, "", 0},               {KEY_F2, false, "x", 'k'},
        {KEY_F2, true, "", 0},               {KEY_PRIOR, true, "pl", 'k'},
        {KEY_NEXT, false, "pr", 'k'},        {KEY_F3, true, "trigger", 'k'},
        {KEY_ESCAPE, false, "escape", 0},    {KEY_ESCAPE, true, "", 0},
        {0x41, false, "", 0},  // 'A' as a key: typed through WM_CHAR, not a button
    };
    for (const KeyCase& c : cases) {
        Rig rig;
        rig.event(WINDOW_KEY_DOWN, c.key, c.repeat);
        // Half a second is early enough that the 'k' suggested after 1.5 s without a pad cannot be
        // mistaken for one caused by the key.
        InputFrame& f = rig.turn(0.5);
        EXPECT_EQ(flags(f), c.fired) << "key " << c.key << (c.repeat ? " repeat" : "");
        EXPECT_EQ(f.device, c.device) << "key " << c.key << (c.repeat ? " repeat" : "");
    }
}

TEST(Keyboard, TypedCharactersAreFilteredAndStopAtEleven) {
    Rig rig;
    // The last four characters (! ? _ and tab) are the ones filtered out; the eight before them
    // are kept.
    for (const char* p = "Ab9 &'-.!?_\t"; *p; p++) rig.event(WINDOW_CHAR, (unsigned char)*p);
    rig.event(WINDOW_CHAR, 0xe9);  // é: only plain letters are typed
    InputFrame f = rig.turn(0.5);
    EXPECT_STREQ(f.typed, "Ab9 &'-.");
    EXPECT_EQ(f.device, 'k');

    // Twelve letters in one turn: the last is dropped for good, as the next turn's empty text
    // shows. The press script behaves differently and carries the rest over.
    for (const char* p = "abcdefghijkl"; *p; p++) rig.event(WINDOW_CHAR, *p);
    f = rig.turn(0.6);
    EXPECT_STREQ(f.typed, "abcdefghijk");

    // A filtered character leaves no trace, so it does not suggest the keyboard either.
    rig.event(WINDOW_CHAR, '!');
    f = rig.turn(0.7);
    EXPECT_STREQ(f.typed, "");
    EXPECT_EQ(f.device, 0);
}

TEST(Mouse, MovesClicksAndTheLetterbox) {
    Rig rig;  // viewport at (80, 0), scale 0.5
    rig.event(WINDOW_MOUSE_MOVE, 0, false, 500, 300);
    EXPECT_EQ(flags(rig.turn(0.1)), "") << "the first move after forgetting is only remembered";
    // The distance is the sum over both axes: 2 + 1 = 3. A move this small does not replace the
    // remembered (500, 300), or a slow drag would never count as a move.
    rig.event(WINDOW_MOUSE_MOVE, 0, false, 502, 301);
    EXPECT_EQ(flags(rig.turn(0.2)), "") << "3 pixels is not a move";
    // Measured from (500, 300) again: 2 + 2 = 4, which is enough.
    rig.event(WINDOW_MOUSE_MOVE, 0, false, 502, 302);
    InputFrame f = rig.turn(0.3);
    EXPECT_EQ(flags(f), "moved") << "4 pixels from the remembered position is";
    EXPECT_FLOAT_EQ(f.pointer_x, 844.0f);
    EXPECT_FLOAT_EQ(f.pointer_y, 604.0f);
    EXPECT_EQ(f.device, 0);

    rig.event(WINDOW_LBUTTON_DOWN, 0, false, 503, 302);
    EXPECT_EQ(flags(rig.turn(0.4)), "moved click") << "a click counts however small the move";
    // The window position of the picture's left edge, which maps to pointer x = 0.
    rig.event(WINDOW_RBUTTON_DOWN, 0, false, 80, 0);
    f = rig.turn(0.5);
    EXPECT_EQ(flags(f), "moved rclick");
    EXPECT_FLOAT_EQ(f.pointer_x, 0.0f);

    rig.event(WINDOW_ACTIVATE_APP, 1);
    rig.event(WINDOW_MOUSE_MOVE, 0, false, 900, 900);
    EXPECT_EQ(flags(rig.turn(0.6)), "") << "switching back forgets the last position";
}

TEST(Mouse, WheelCountsWholeNotchesAndKeepsTheRest) {
    Rig rig;
    // A notch is 120. Two halves of 60 make one, and the sign is turned round on the way to the
    // frame.
    rig.event(WINDOW_MOUSE_WHEEL, 60);
    EXPECT_EQ(rig.turn(0.1).wheel, 0);
    rig.event(WINDOW_MOUSE_WHEEL, 60);
    EXPECT_EQ(rig.turn(0.2).wheel, -1) << "away from the user is -1";
    rig.event(WINDOW_MOUSE_WHEEL, -240);
    // -240 and -100 make -340: two whole notches, with -100 kept for the next turn.
    rig.event(WINDOW_MOUSE_WHEEL, -100);
    EXPECT_EQ(rig.turn(0.3).wheel, 2);
    rig.event(WINDOW_MOUSE_WHEEL, -20);
    EXPECT_EQ(rig.turn(0.4).wheel, 1) << "-100 left over plus -20 makes one notch";
}

// ---------------------------------------------------------------------------------------------
// The press script

struct PressCase {
    char letter;
    const char* fired;
    char device;
};

TEST(PressScript, EachLetterSetsItsFieldAndDevice) {
    // Button letters suggest the XInput pad; N is the one confirm that counts as the keyboard. A
    // capital with no meaning, such as Z, does nothing.
    const PressCase cases[] = {
        {'U', "up", 'x'},      {'D', "down", 'x'}, {'L', "left", 'x'},     {'R', "right", 'x'},
        {'A', "confirm", 'x'}, {'B', "back", 'x'}, {'Y', "y", 'x'},        {'S', "menu", 'x'},
        {'F', "x", 'x'},       {'[', "pl", 'x'},   {']', "pr", 'x'},       {'Q', "view", 'x'},
        {'H', "trigger", 'x'}, {'E', "escape", 'x'}, {'N', "confirm", 'k'}, {'~', "rclick", 0},
        {'Z', "", 0},
    };
    for (const PressCase& c : cases) {
        Rig rig;
        rig.script = {{1.0, c.letter, 0, 0}};
        EXPECT_EQ(flags(rig.turn(0.9)), "") << c.letter << " before its time";
        // An entry is due from its exact time on, not only after it.
        InputFrame& f = rig.turn(1.0);
        EXPECT_EQ(flags(f), c.fired) << c.letter;
        EXPECT_EQ(f.device, c.device) << c.letter;
        EXPECT_EQ(flags(rig.turn(1.1)), "") << c.letter << " is applied once";
    }
}

TEST(PressScript, PointerWheelAndTyping) {
    Rig rig;
    // '@' moves and clicks, '%' only moves, and '_' types a space. The coordinates are taken as
    // they are, without the viewport mapping that window events go through.
    rig.script = {{1.0, '@', 640, 360}, {2.0, '%', 10.5f, 20}, {3.0, '+', 0, 0}, {4.0, '-', 0, 0},
                  {5.0, 'h', 0, 0},     {5.0, '_', 0, 0},      {5.0, 'i', 0, 0}};
    InputFrame f = rig.turn(1.0);
    EXPECT_EQ(flags(f), "moved click");
    EXPECT_EQ(f.pointer_x, 640.0f);
    EXPECT_EQ(f.pointer_y, 360.0f);
    f = rig.turn(2.0);
    EXPECT_EQ(flags(f), "moved");
    EXPECT_EQ(f.pointer_x, 10.5f);
    EXPECT_EQ(rig.turn(3.0).wheel, 1);
    EXPECT_EQ(rig.turn(4.0).wheel, -1);
    f = rig.turn(5.0);
    EXPECT_STREQ(f.typed, "h i");
    EXPECT_EQ(f.device, 'k');
}

TEST(PressScript, PressesDueTogetherTakeOneTurnEachInOrder) {
    Rig rig;
    // Each button needs a turn of its own, but neighbouring letters may share one. The five
    // entries therefore take four turns: D, D, bc, A.
    rig.script = {{1.0, 'D', 0, 0}, {1.05, 'D', 0, 0}, {1.1, 'b', 0, 0}, {1.12, 'c', 0, 0}, {1.15, 'A', 0, 0}};
    InputFrame f = rig.turn(1.2);  // an ordinary slow turn: five entries fell due since the last one
    EXPECT_EQ(flags(f), "down") << "two Downs in one turn would be one";
    f = rig.turn(1.3);
    EXPECT_EQ(flags(f), "down");
    f = rig.turn(1.4);
    EXPECT_EQ(flags(f), "") << "letters due together share a turn";
    EXPECT_STREQ(f.typed, "bc");
    EXPECT_EQ(f.device, 'k');
    f = rig.turn(1.5);
    EXPECT_EQ(flags(f), "confirm") << "a button after typing waits for its own turn";
    EXPECT_STREQ(f.typed, "");
}

TEST(PressScript, AfterAStallThePressesKeepTheirSpacing) {
    Rig rig;
    // The first Escape is due at 2.0 but applied at 3.7, so the rest moves 1.7 s later as well:
    // the second Escape to 5.4 and the D to 5.5.
    rig.script = {{2.0, 'E', 0, 0}, {3.7, 'E', 0, 0}, {3.8, 'D', 0, 0}};
    EXPECT_EQ(flags(rig.turn(1.3)), "");
    InputFrame f = rig.turn(3.7);  // the program was held up for 2.4 s
    EXPECT_EQ(f.escape, 1);
    EXPECT_EQ(rig.turn(3.75).escape, 0) << "the second Escape is 1.7 s after the first, not the next turn";
    EXPECT_EQ(rig.turn(5.3).escape, 0);
    EXPECT_EQ(rig.turn(5.41).escape, 1);
    EXPECT_EQ(flags(rig.turn(5.45)), "");
    EXPECT_EQ(flags(rig.turn(5.5)), "down");
}

TEST(PressScript, TypingBeyondElevenCharactersGoesOnNextTurn) {
    Rig rig;
    // Thirteen letters due at the same moment: eleven fit the first turn and two wait.
    for (int i = 0; i < 13; i++) rig.script.push_back({1.0, (char)('a' + i), 0, 0});
    EXPECT_STREQ(rig.turn(1.0).typed, "abcdefghijk");
    EXPECT_STREQ(rig.turn(1.1).typed, "lm") << "nothing typed is dropped";
}

// ---------------------------------------------------------------------------------------------
// Direction repeat and pad buttons (XInput stand-in)

enum { XI_A = 0x1000, XI_B = 0x2000, XI_START = 0x0010, XI_DPAD_UP = 0x0001 };

// Runs turns at a fixed step, both ends included, and returns when right fired, counted from the
// start. The time is computed from i instead of added up, so rounding errors do not build up.
static std::vector<double> right_fires(Rig& rig, double from, double until, double step) {
    std::vector<double> fires;
    for (int i = 0;; i++) {
        double t = from + i * step;
        if (t > until) break;
        if (rig.turn(t).right) fires.push_back(t - from);
    }
    return fires;
}

TEST(DirectionRepeat, HoldingTheStickRightRepeatsFasterOverTime) {
    const double step = 1.0 / 64;  // exact in binary, so the thresholds are tested, not rounding
    Rig rig;
    // Set once and never changed: every later fire comes from the repeat, not from a new push.
    rig.xinput(0, 0, 30000, 0);
    std::vector<double> fires = right_fires(rig, 10.0, 13.0, step);
    ASSERT_GE(fires.size(), 10u);
    EXPECT_EQ(fires[0], 0.0) << "fires at once on the press";
    // At 64 turns a second the first turn past 0.38 s is the 25th, at 0.390625 s.
    EXPECT_GT(fires[1], 0.38);
    EXPECT_LE(fires[1], 0.38 + step);
    int slow = 0, fast = 0;
    for (size_t i = 2; i < fires.size(); i++) {
        // This gap starts at one pace and ends at the other, so neither limit fits it.
        if (fires[i - 1] <= 1.6 && fires[i] > 1.6) continue;  // the change of pace
        double every = fires[i] > 1.6 ? 0.05 : 0.1;
        (every > 0.06 ? slow : fast)++;
        double gap = fires[i] - fires[i - 1];
        // A repeat comes on the first turn after the interval has passed. For 0.1 s that is 7
        // turns (0.109375 s), for 0.05 s it is 4 (0.0625 s).
        EXPECT_GT(gap, every) << "fire " << i << " at " << fires[i];
        EXPECT_LE(gap, every + step) << "fire " << i << " at " << fires[i];
    }
    // The loop above would also pass with hardly any fires; these counts make sure that both paces
    // were really seen.
    EXPECT_GE(slow, 8);
    EXPECT_GE(fast, 15);
    EXPECT_GT(fires.back(), 2.9);
}

TEST(DirectionRepeat, ReleaseAndAnInactiveWindowResetIt) {
    Rig rig;
    rig.xinput(0, XI_DPAD_UP);
    EXPECT_TRUE(rig.turn(10.0).up);
    // 0.2 s is still inside the first delay of 0.38 s.
    EXPECT_FALSE(rig.turn(10.2).up);
    rig.xinput(0, 0);
    EXPECT_FALSE(rig.turn(10.25).up);
    rig.xinput(0, XI_DPAD_UP);
    EXPECT_TRUE(rig.turn(10.3).up) << "pressed again: fires at once";
    EXPECT_FALSE(rig.turn(10.5, false).up) << "inactive: released";
    // Only 0.25 s after the fire at 10.3, so a plain repeat could not explain it.
    EXPECT_TRUE(rig.turn(10.55).up) << "back in front while held: a new press";
}

TEST(PadButtons, FireOnThePressOnly) {
    Rig rig;
    rig.xinput(0, XI_A);
    EXPECT_EQ(flags(rig.turn(10.0)), "confirm");
    for (int i = 1; i < 100; i++) ASSERT_EQ(flags(rig.turn(10.0 + i * 0.016)), "") << "holding A fires once";
    // A is still down from before, so only B and the trigger are new presses.
    rig.xinput(0, XI_A | XI_B, 0, 0, 200, 0);
    EXPECT_EQ(flags(rig.turn(12.0)), "back trigger");
    rig.xinput(0, XI_A | XI_B, 0, 0, 200, 255);
    EXPECT_EQ(flags(rig.turn(12.1)), "") << "the second trigger while one is in fires nothing";
    rig.xinput(0, 0);
    // This turn lets the input see everything released; without it the next Start and trigger
    // could not count as new presses.
    rig.turn(12.2);
    rig.xinput(0, XI_START, 0, 0, 0, 129);
    EXPECT_EQ(flags(rig.turn(12.3)), "menu trigger");

    rig.xinput(0, XI_START, 0, 0, 0, 129);
    rig.turn(12.4, false);
    rig.xinput(0, 0);
    rig.turn(12.5, false);
    // Pressed while inactive and held until the window is back. The press is noted but not fired
    // later, unlike a held direction, which counts as new on return.
    rig.xinput(0, XI_B);
    EXPECT_EQ(flags(rig.turn(12.6, false)), "") << "pad buttons are not taken while inactive";
    EXPECT_EQ(flags(rig.turn(12.7)), "") << "nor fired on coming back while still held";
}

TEST(XInputPolling, SearchesAtMostOnceASecondAndThenQueriesOneIndex) {
    Rig rig;
    const double step = 1.0 / 64;  // exact in binary: a second is 64 turns
    // A search without a pad asks all four slots. It runs at turns 0, 65 and 130, because exactly
    // 64 turns is not yet more than a second.
    for (int i = 0; i <= 192; i++) rig.turn(i * step);  // three seconds with no pad
    EXPECT_EQ(rig.pads.xinput_queries, 3 * 4) << "searches at 0, just past 1 and just past 2 s";

    rig.xinput(2, 0);
    rig.pads.xinput_queries = 0;
    for (int i = 193; i <= 256; i++) rig.turn(i * step);
    // The search at turn 195 stops at the slot that answers (0, 1, 2), and turns 196 to 256 ask
    // once each.
    EXPECT_EQ(rig.pads.xinput_queries, 3 + 61) << "found at index 2 by the search at 195, then one query a turn";

    rig.pads.xinput_present[2] = false;
    rig.xinput(3, XI_A);
    rig.pads.xinput_queries = 0;
    InputFrame f = rig.turn(4.01);
    // One query finds slot 2 empty, and the search that follows asks all four before finding slot
    // 3. Its held A already counts in the same turn.
    EXPECT_EQ(rig.pads.xinput_queries, 1 + 4) << "a lost pad is searched for again at once";
    EXPECT_TRUE(f.confirm);
}

// While another thread still loads the pads' DLLs, no pad is asked (asking would load them on the
// main thread); the turn they are ready, both are searched for at once, not a second later.
TEST(XInputPolling, PadsAreLeftAloneUntilTheyAreReady) {
    Rig rig;
    std::atomic<bool> ready{false};
    rig.state.pads_ready = &ready;
    rig.xinput(1, XI_A);
    rig.plug_dualsense(false);
    // The last of these turns is at 0.9. If they counted as searches, the turn at 1.05 would be
    // too early for another.
    for (int i = 0; i < 10; i++) EXPECT_FALSE(rig.turn(0.1 * i).confirm);
    EXPECT_EQ(rig.pads.xinput_queries, 0);
    EXPECT_EQ(rig.pads.finds, 0);

    ready.store(true);
    EXPECT_TRUE(rig.turn(1.05).confirm);
    EXPECT_EQ(rig.pads.xinput_queries, 2) << "indexes 0 and 1";
    EXPECT_EQ(rig.pads.finds, 1);
}

// ---------------------------------------------------------------------------------------------
// The PlayStation pad, the active pad and keyboard shadowing

enum : uint8_t { DS_IDLE = 0x08, DS_CROSS = 0x28, DS_CIRCLE = 0x48, DS_HAT_DOWN = 0x04 };

static std::string read_log(const std::string& path) {
    // Closed first so that the file is complete when read. Nothing can be logged to it afterwards,
    // so this belongs at the end of a test.
    log_close();
    return read_test_file(path);
}

TEST(PlayStationPad, ConnectsReadsAndIsLost) {
    std::string log_path = scratch_folder("input_ps") + "/launcher.log";
    ASSERT_TRUE(log_open(log_path.c_str()));
    Rig rig;
    // The 31 is the error of asking for full reports. The pad still works, and the error shows up
    // only in the log.
    rig.plug_dualsense(true, 31);
    // Late enough for a notice to be given; a pad found in the first moments gets none.
    InputFrame f = rig.turn(3.0);
    ASSERT_TRUE(input_ps_connected(&rig.state));
    EXPECT_EQ(f.connected, 'p');
    EXPECT_EQ(f.device, 'p');

    rig.dualsense(DS_CROSS);
    EXPECT_EQ(flags(rig.turn(3.1)), "confirm");
    EXPECT_EQ(flags(rig.turn(3.2)), "") << "held Cross fires once";
    rig.dualsense(DS_HAT_DOWN);
    f = rig.turn(3.3);
    EXPECT_EQ(flags(f), "down");
    EXPECT_EQ(f.device, 'p');
    rig.dualsense(DS_IDLE, 0x20);
    EXPECT_EQ(flags(rig.turn(3.4)), "menu") << "Options";

    int finds = rig.pads.finds;
    rig.pull_out();
    // More than 1 s after the search and more than 1.5 s after the notice, both at 3.0, so neither
    // limit holds anything back.
    f = rig.turn(4.6);
    EXPECT_EQ(f.disconnected, 'p');
    EXPECT_EQ(f.device, 'k') << "no pad left: the hints go back to the keyboard";
    EXPECT_EQ(input_prompt_device(&rig.state), 'k');
    EXPECT_EQ(rig.pads.finds, finds + 1) << "the ended reader asks for a search";
    rig.turn(5.0);
    EXPECT_EQ(rig.pads.finds, finds + 1) << "nothing found: no search until the next device change";
    // The request is kept, not lost: at 5.2 only 0.6 s have passed since the search at 4.6, and at
    // 5.7 it is carried out.
    rig.event(WINDOW_DEVICE_CHANGE);
    rig.turn(5.2);
    EXPECT_EQ(rig.pads.finds, finds + 1) << "at most one search a second";
    rig.turn(5.7);
    EXPECT_EQ(rig.pads.finds, finds + 2);

    std::string log = read_log(log_path);
    EXPECT_NE(log.find("controller: no full reports (31)\n"
                       "controller: DualSense (054c:0ce6), Bluetooth, report 78 bytes\n"),
              std::string::npos)
        << log;
}

TEST(PlayStationPad, ConnectingDoesNotPushUpAndLeftBeforeTheFirstReport) {
    Rig rig;
    rig.plug_dualsense(true);
    // Five seconds of turns without a report, long enough to show direction repeats as well as a
    // first press.
    for (int i = 0; i < 100; i++) ASSERT_EQ(flags(rig.turn(3.0 + i * 0.05)), "") << "turn " << i;
    EXPECT_EQ(ps_held(PS_STATE_IDLE), 0u);
}

TEST(PlayStationPad, UsbPadLogsNoFullReportLine) {
    std::string log_path = scratch_folder("input_ps_usb") + "/launcher.log";
    ASSERT_TRUE(log_open(log_path.c_str()));
    Rig rig;
    rig.plug_dualsense(false);
    rig.turn(0.5);
    std::string log = read_log(log_path);
    // Compares the whole log, so any additional line fails the test.
    EXPECT_EQ(log, "controller: DualSense (054c:0ce6), USB, report 64 bytes\n");
}

TEST(PlayStationPad, SecondTriggerPressedWhileTheFirstIsHeldFires) {
    Rig rig;
    rig.plug_dualsense(false);
    rig.turn(3.0);
    rig.dualsense(DS_IDLE, 0x04);  // L2
    EXPECT_EQ(flags(rig.turn(3.1)), "trigger");
    EXPECT_EQ(flags(rig.turn(3.2)), "") << "held L2 fires once";
    // Each trigger has its own press here, unlike on the XInput pad, where a second one fires
    // nothing while the first is in.
    rig.dualsense(DS_IDLE, 0x0c);  // R2 pressed, L2 still held
    EXPECT_EQ(flags(rig.turn(3.3)), "trigger");
    rig.dualsense(DS_IDLE, 0x08);  // L2 let go, R2 held
    EXPECT_EQ(flags(rig.turn(3.4)), "");
}

TEST(ActivePad, TheOtherPadIsIgnoredUntilTheActiveOneIsStillForASecond) {
    Rig rig;
    rig.xinput(0, 0);
    rig.plug_dualsense(false);
    rig.turn(3.0);
    // A stays held to the end of the test. Holding is not a new event, so the second is counted
    // from the press at 3.1.
    rig.xinput(0, XI_A);
    InputFrame f = rig.turn(3.1);
    EXPECT_EQ(f.device, 'x');
    EXPECT_TRUE(f.confirm);

    rig.dualsense(DS_CIRCLE);
    f = rig.turn(3.5);
    EXPECT_EQ(flags(f), "") << "the PlayStation pad within a second of the XInput pad";
    rig.dualsense(DS_IDLE);
    // The ignored Circle is not saved up. It has to be released, with a turn that sees it, before
    // it can be pressed again.
    rig.turn(3.6);
    rig.dualsense(DS_CIRCLE);
    f = rig.turn(4.1);
    EXPECT_EQ(flags(f), "") << "exactly one second is still within";
    rig.dualsense(DS_IDLE);
    rig.turn(4.11);
    rig.dualsense(DS_CIRCLE);
    f = rig.turn(4.2);
    EXPECT_EQ(flags(f), "back");
    EXPECT_EQ(f.device, 'p');

    rig.xinput(0, XI_B);
    f = rig.turn(4.5);
    EXPECT_EQ(flags(f), "") << "and now the XInput pad waits in turn";
    EXPECT_EQ(input_prompt_device(&rig.state), 'p');
}

TEST(KeyboardShadowing, KeysSoonAfterAPlayStationEventAreDropped) {
    Rig rig;
    rig.plug_dualsense(false);
    rig.turn(3.0);
    rig.dualsense(DS_CROSS);
    EXPECT_EQ(rig.turn(3.1).device, 'p');

    // A key, a character and a click, all 0.25 s after the press at 3.1 and so inside the 0.3 s
    // window.
    rig.event(WINDOW_KEY_DOWN, KEY_RETURN);
    rig.event(WINDOW_CHAR, 'a');
    rig.event(WINDOW_LBUTTON_DOWN, 0, false, 10, 10);
    InputFrame f = rig.turn(3.35);
    EXPECT_EQ(flags(f), "");
    EXPECT_STREQ(f.typed, "");
    EXPECT_EQ(f.device, 0) << "the keyboard's device is dropped too";
    EXPECT_EQ(input_prompt_device(&rig.state), 'p');

    rig.script = {{3.36, 'A', 0, 0}};
    f = rig.turn(3.36);
    EXPECT_EQ(flags(f), "") << "the press script is shadowed as well";
    EXPECT_EQ(f.device, 'x') << "but a device other than the keyboard is kept";

    // Cross is still held, but the window runs from its press: 3.41 is 0.31 s later.
    rig.event(WINDOW_KEY_DOWN, KEY_RETURN);
    f = rig.turn(3.41);
    EXPECT_EQ(flags(f), "confirm") << "0.3 s after the last PlayStation event";
    EXPECT_EQ(f.device, 'k');
}

TEST(KeyboardShadowing, OnlyWhileThePlayStationPadIsActive) {
    Rig rig;
    rig.xinput(0, 0);
    rig.plug_dualsense(false);
    rig.turn(3.0);
    rig.xinput(0, XI_A);
    rig.turn(3.1);
    // Only 0.05 s after the XInput press. A connected PlayStation pad is not enough to shadow the
    // keyboard; it must be the active one.
    rig.event(WINDOW_KEY_DOWN, KEY_RETURN);
    InputFrame f = rig.turn(3.15);
    EXPECT_EQ(flags(f), "confirm") << "the XInput pad never shadows the keyboard";
    EXPECT_EQ(f.device, 'k');
}

// ---------------------------------------------------------------------------------------------
// Device and notices

TEST(Notices, NoPadMeansTheKeyboardAfterASecondAndAHalf) {
    Rig rig;
    // The limit itself is still too early. The frame's device is a suggestion for one turn, while
    // input_prompt_device keeps the last choice.
    EXPECT_EQ(rig.turn(1.5).device, 0);
    EXPECT_EQ(rig.turn(1.51).device, 'k');
    EXPECT_EQ(input_prompt_device(&rig.state), 'k');
    EXPECT_EQ(rig.turn(1.6).device, 0) << "suggested once; the prompt device stays";
    EXPECT_EQ(input_prompt_device(&rig.state), 'k');
}

TEST(Notices, ConnectingEarlyGivesNoNoticeButTheHintsFollow) {
    Rig rig;
    rig.xinput(1, 0);
    InputFrame f = rig.turn(0.5);
    EXPECT_EQ(f.connected, 0);
    EXPECT_EQ(f.device, 'x');
    EXPECT_EQ(input_prompt_device(&rig.state), 'x');
}

TEST(Notices, ConnectAndDisconnectAreSpacedAndOnlyInFront) {
    Rig rig;
    // Uses up a search without a pad, so the one plugged in next is found as new and after the
    // quiet start.
    rig.turn(2.5);
    rig.xinput(0, 0);
    InputFrame f = rig.turn(3.6);  // the first search after the one at 2.5
    EXPECT_EQ(f.connected, 'x');
    EXPECT_EQ(f.device, 'x');

    rig.pads.xinput_present[0] = false;
    // Only 1.0 s after the notice at 3.6. The notice is held back, but the change of hints is not.
    f = rig.turn(4.6);
    EXPECT_EQ(f.disconnected, 0) << "within 1.5 s of the last notice";
    EXPECT_EQ(f.device, 'k');

    rig.xinput(0, 0);
    f = rig.turn(5.7, false);
    EXPECT_EQ(f.connected, 0) << "not while another program is in front";
    EXPECT_EQ(f.device, 'x');

    rig.pads.xinput_present[0] = false;
    // 3.9 s after the last notice that was really given. The connection at 5.7 that got none is
    // not reported late.
    f = rig.turn(7.5);
    EXPECT_EQ(f.disconnected, 'x');
    EXPECT_EQ(f.connected, 0);
}

TEST(Notices, LosingOnePadSuggestsTheOther) {
    Rig rig;
    rig.xinput(0, 0);
    rig.plug_dualsense(false);
    rig.turn(3.0);
    // Both pads connect in the same turn; this press settles that the XInput pad is the prompted
    // one.
    rig.xinput(0, XI_A);
    rig.turn(3.1);
    EXPECT_EQ(input_prompt_device(&rig.state), 'x');
    rig.pads.xinput_present[0] = false;
    InputFrame f = rig.turn(6.0);
    EXPECT_EQ(f.disconnected, 'x');
    EXPECT_EQ(f.device, 'p');

    rig.dualsense(DS_CIRCLE);
    f = rig.turn(6.1);
    EXPECT_EQ(flags(f), "back") << "the lost pad no longer holds the floor";
}

TEST(Notices, LosingAPadThatIsNotPromptedKeepsTheHints) {
    Rig rig;
    rig.xinput(0, 0);
    rig.turn(3.0);
    // Moves the prompt to the keyboard while the pad stays connected, so its loss is worth a
    // notice but no new hints.
    rig.event(WINDOW_KEY_DOWN, KEY_DOWN);
    rig.turn(3.1);
    EXPECT_EQ(input_prompt_device(&rig.state), 'k');
    rig.pads.xinput_present[0] = false;
    InputFrame f = rig.turn(6.0);
    EXPECT_EQ(f.disconnected, 'x');
    EXPECT_EQ(f.device, 0);
    EXPECT_EQ(input_prompt_device(&rig.state), 'k');
}

// The real platform: natively it says "not supported", under Wine XInput answers 1167 and no HID
// device is there. Either way there is no pad and nothing breaks.
TEST(PlatformPads, NoPadMeansKeyboardOnly) {
    InputState state;
    // A null source selects the platform's own pad functions.
    input_init(&state, nullptr);
    InputFrame f;
    // Turns at 0 to 2.0 s, past the 1.5 s after which the keyboard is suggested.
    for (int i = 0; i < 5; i++) input_frame(&state, i * 0.5, true, nullptr, 0, &f);
    EXPECT_FALSE(input_ps_connected(&state));
    EXPECT_EQ(input_prompt_device(&state), 'k');
    WindowEvent e = {WINDOW_KEY_DOWN, KEY_RETURN, false, 0, 0};
    // No viewport is given: a key event has no position to map.
    input_window_event(&state, &e, nullptr);
    input_frame(&state, 3.0, true, nullptr, 0, &f);
    EXPECT_TRUE(f.confirm);
    input_shutdown(&state);
}

TEST(PlatformPads, MissingPadsAreAnAnswerNotACrash) {
    uint8_t bytes[XINPUT_STATE_BYTES];
    // Slots run from 0 to 3, so 4 must be refused on every platform.
    EXPECT_NE(xinput_get_state(4, bytes, sizeof bytes), 0u);
    EXPECT_NE(xinput_get_state(0, bytes, 8), 0u) << "a buffer too small for the record";
    uint32_t answer = xinput_get_state(0, bytes, sizeof bytes);
#if defined(SOFA_POSIX)
    EXPECT_EQ(answer, (uint32_t)PLAT_NOT_SUPPORTED);
#else
    // A pad may really be plugged in where the test runs, so 0 is accepted too.
    if (answer != 0) EXPECT_EQ(answer, 1167u) << "with xinput1_4.dll present, an empty slot is 1167";
#endif
    HidPad pad;
    uint32_t error = 0;
    if (hid_pad_find(&pad, &error)) {
        EXPECT_GT(pad.report_length, 0);
        hid_pad_close(&pad);
    } else {
        // The pad was not initialised before the call, so a failed find must itself set the handle
        // to null.
        EXPECT_EQ(pad.handle, nullptr);
    }
    // A pad without a handle: the read must fail at once instead of blocking, and cancel and close
    // must do nothing. For those two, getting to the end of the test is the check.
    HidPad none = {};
    uint8_t report[64];
    EXPECT_EQ(hid_pad_read(&none, report, sizeof report, &error), -1);
    hid_pad_cancel(&none);
    hid_pad_close(&none);
}
