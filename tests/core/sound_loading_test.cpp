// The sound table: which files are kept, what is logged for the ones that are not, and when a
// sound is held back (mute, the setting, no data).
#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "core/sound.h"
#include "support/test_support.h"

// A PCM WAV image: 8-bit mono, `samples` bytes of samples; `declared` overrides the data size.
static std::string wav(size_t samples, long declared = -1) {
    auto u32 = [](uint32_t v) {
        return std::string{(char)(v & 0xff), (char)(v >> 8 & 0xff), (char)(v >> 16 & 0xff), (char)(v >> 24)};
    };
    uint32_t data_size = declared < 0 ? (uint32_t)samples : (uint32_t)declared;
    std::string s = "RIFF" + u32(36 + data_size) + "WAVEfmt " + u32(16);
    s += std::string("\x01\x00\x01\x00", 4) + u32(22050) + u32(22050) + std::string("\x01\x00\x08\x00", 4);
    s += "data" + u32(data_size) + std::string(samples, '\x80');
    return s;
}

struct LogCapture {
    std::string path;
    explicit LogCapture(const std::string& folder) : path(folder + "/launcher.log") { log_open(path.c_str()); }
    ~LogCapture() { log_close(); }
    std::string text() { return read_test_file(path); }
};

TEST(Sounds, KeepsOnlyWholePlayableFilesOfTheAllowedSizeAndLogsTheRest) {
    std::string assets = scratch_folder("sounds");
    std::string dir = assets + "/sounds/";
    ASSERT_EQ(wav(1).size(), 45u);
    write_test_file(dir + "move.wav", wav(1));                        // the smallest kept
    write_test_file(dir + "shelf.wav", wav(0));                       // 44 bytes: header only
    write_test_file(dir + "select.wav", wav(100, 4000));              // truncated
    write_test_file(dir + "back.wav", std::string(200, 'x'));         // not a WAV at all
    // toggle.wav missing
    write_test_file(dir + "start.wav", wav(22050));
    write_test_file(dir + "edge.wav", wav(1048576 - 44));             // one byte too large
    LogCapture log(assets);

    EXPECT_EQ(load_sounds(assets.c_str(), false), 2);

    struct Case {
        int index;
        size_t size;
        const char* logged;
    } cases[] = {
        {SOUND_MOVE, 45, nullptr},
        {SOUND_SHELF, 0, "sound shelf: "},
        {SOUND_SELECT, 0, "sound select: "},
        {SOUND_BACK, 0, "sound back: "},
        {SOUND_TOGGLE, 0, "sound toggle: "},
        {SOUND_START, 22050 + 44, nullptr},
        {SOUND_EDGE, 0, "sound edge: "},
    };
    std::string text = log.text();
    for (const Case& c : cases) {
        size_t size = 99;
        const unsigned char* data = sound_data(c.index, &size);
        EXPECT_EQ(size, c.size) << sound_name(c.index);
        EXPECT_EQ(data != nullptr, c.size != 0) << sound_name(c.index);
        if (c.logged)
            EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        else
            EXPECT_EQ(text.find(std::string("sound ") + sound_name(c.index) + ":"), std::string::npos) << text;
    }
    EXPECT_NE(text.find("shelf.wav is 44 bytes, outside 45 to 1048575"), std::string::npos) << text;
    EXPECT_NE(text.find("select.wav is not played: it is cut short"), std::string::npos) << text;
    EXPECT_NE(text.find("back.wav is not played: not a RIFF WAVE file"), std::string::npos) << text;
    EXPECT_NE(text.find("toggle.wav is missing"), std::string::npos) << text;
    EXPECT_NE(text.find("edge.wav is 1048576 bytes"), std::string::npos) << text;
    EXPECT_NE(text.find("sounds: 2 of 7 loaded"), std::string::npos) << text;
    EXPECT_EQ(sound_data(7, nullptr), nullptr);
    EXPECT_EQ(sound_data(-1, nullptr), nullptr);

    // Loading again replaces the table: nothing of the first load is left behind.
    std::string empty = scratch_folder("no-sounds");
    EXPECT_EQ(load_sounds(empty.c_str(), false), 0);
    EXPECT_EQ(sound_data(SOUND_START, nullptr), nullptr);
}

TEST(Sounds, MuteSilencesEverySoundEvenWithTheSettingOn) {
    std::string assets = scratch_folder("sounds-mute");
    for (int i = 0; i < SOUND_COUNT; ++i)
        write_test_file(assets + "/sounds/" + sound_name(i) + ".wav", wav(2205));
    bool setting = true;

    ASSERT_EQ(load_sounds(assets.c_str(), true), SOUND_COUNT);
    for (int i = 0; i < SOUND_COUNT; ++i) EXPECT_EQ(play_sound_if_on(setting, i), SOUND_MUTED);
    EXPECT_EQ(play_sound(SOUND_START), SOUND_MUTED);

    ASSERT_EQ(load_sounds(assets.c_str(), false), SOUND_COUNT);
    setting = false;
    EXPECT_EQ(play_sound_if_on(setting, SOUND_SELECT), SOUND_SETTING_OFF);
    setting = true;
    EXPECT_EQ(play_sound(7), SOUND_NO_DATA);
    // Handed to the OS: it plays where there is a player, and says so where there is none.
    SoundResult r = play_sound_if_on(setting, SOUND_MOVE);
#if defined(SOFA_WIN32)
    EXPECT_TRUE(r == SOUND_PLAYING || r == SOUND_OS_FAILED);
#else
    EXPECT_EQ(r, SOUND_OS_FAILED);
#endif
    load_sounds(scratch_folder("sounds-none").c_str(), false);
}
