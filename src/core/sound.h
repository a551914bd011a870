// The seven interface sounds: read whole into memory at start-up from the assets folder and
// played from there without waiting. Which sound to play, and whether the user wants sounds at
// all (the "Sounds" setting), is the caller's choice; "--mute" is enforced here.
#pragma once

#include <stddef.h>

enum SoundIndex {
    SOUND_MOVE = 0,
    SOUND_SHELF = 1,
    SOUND_SELECT = 2,
    SOUND_BACK = 3,
    SOUND_TOGGLE = 4,
    SOUND_START = 5,
    SOUND_EDGE = 6,
    SOUND_COUNT = 7,
};

// A file is kept only when its size lies in this range (a bare 44-byte header has no samples).
enum { SOUND_MIN_BYTES = 45, SOUND_MAX_BYTES = 1048575 };

// Fills the table from "%s/sounds/%s.wav" of the assets folder, in table order, replacing what
// an earlier call loaded. A missing, mis-sized, truncated or damaged file leaves its sound
// silent and is logged. `mute` ("--mute") silences every later play_sound. Returns the number
// of sounds loaded.
int load_sounds(const char* assets_dir, bool mute);

enum SoundResult {
    SOUND_PLAYING,      // handed to the OS, which plays it in the background
    SOUND_MUTED,        // "--mute"
    SOUND_SETTING_OFF,  // the user's "Sounds" setting is off (play_sound_if_on)
    SOUND_NO_DATA,      // no such index, or its file was not loaded
    SOUND_OS_FAILED,    // the OS refused it or has no player ("not supported")
};

// Starts one sound and returns at once; a new sound cuts off the one playing.
SoundResult play_sound(int index);
// The check every caller makes first, in one call: nothing when the user's "Sounds" setting
// (Settings::sounds) is off.
SoundResult play_sound_if_on(bool sounds_setting, int index);

// The whole WAV file of one sound; null (and size 0) when not loaded or the index is past 6.
const unsigned char* sound_data(int index, size_t* size);
const char* sound_name(int index);  // "move" ... "edge"; null past 6
