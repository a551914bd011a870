// The sound table: the seven WAV files read whole at start-up and played from memory through
// the platform's player. Deciding when a sound fits (and the "Sounds" setting) is the screens'.
#include "core/sound.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "platform/platform.h"
#include "platform/text.h"

static const char* const SOUND_NAMES[SOUND_COUNT] = {"move",   "shelf", "select", "back",
                                                     "toggle", "start", "edge"};

struct SoundEntry {
    unsigned char* data;
    size_t size;
};

// Loaded on the main thread before any other thread runs, then only read: no lock.
struct SoundTable {
    SoundEntry entries[SOUND_COUNT];
    bool mute;
};
static SoundTable sounds;

// ---- checking a file --------------------------------------------------------------------------

static uint32_t u32le(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static uint16_t u16le(const unsigned char* p) {
    return (uint16_t)(p[0] | p[1] << 8);
}

// Null when the bytes are a RIFF WAVE file whose format the system player takes and whose
// samples all lie inside the file; otherwise what is wrong with it, for the log.
static const char* wav_problem(const unsigned char* d, size_t size) {
    if (size < 12 || memcmp(d, "RIFF", 4) != 0 || memcmp(d + 8, "WAVE", 4) != 0)
        return "not a RIFF WAVE file";
    bool have_format = false;
    size_t at = 12;
    while (at + 8 <= size) {
        uint32_t chunk = u32le(d + at + 4);
        size_t body = at + 8;
        if (memcmp(d + at, "fmt ", 4) == 0) {
            if (chunk < 16 || chunk > size - body) return "its format chunk is cut short";
            uint16_t tag = u16le(d + body);
            uint16_t channels = u16le(d + body + 2);
            uint32_t rate = u32le(d + body + 4);
            uint16_t align = u16le(d + body + 12);
            uint16_t bits = u16le(d + body + 14);
            // PCM, IEEE float, or the extensible header around either.
            if (tag != 1 && tag != 3 && tag != 0xFFFE) return "its samples are not PCM";
            if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000 || align == 0 ||
                (bits != 8 && bits != 16 && bits != 24 && bits != 32))
                return "its format chunk makes no sense";
            have_format = true;
        } else if (memcmp(d + at, "data", 4) == 0) {
            if (!have_format) return "its samples come before their format";
            if (chunk == 0) return "it holds no samples";
            if (chunk > size - body) return "it is cut short";
            return nullptr;
        }
        if (chunk > size - body) break;
        at = body + chunk + (chunk & 1);  // chunks are padded to an even length
    }
    return have_format ? "it has no samples chunk" : "it has no format chunk";
}

// ---- loading ----------------------------------------------------------------------------------

static void clear_table() {
    // The player may still be reading a sound's bytes.
    sound_stop();
    for (SoundEntry& e : sounds.entries) {
        free(e.data);
        e = SoundEntry{};
    }
}

static bool load_one(const char* path, const char* name, SoundEntry* out) {
    FileInfo info = file_info(path);
    if (!info.exists || info.is_folder) {
        log_line("sound %s: %s is missing", name, path);
        return false;
    }
    if (info.size < SOUND_MIN_BYTES || info.size > SOUND_MAX_BYTES) {
        log_line("sound %s: %s is %lld bytes, outside %d to %d", name, path, (long long)info.size,
                 SOUND_MIN_BYTES, SOUND_MAX_BYTES);
        return false;
    }
    size_t size = (size_t)info.size;
    unsigned char* data = (unsigned char*)malloc(size);
    FILE* f = data ? open_file(path, "rb") : nullptr;
    size_t got = f ? fread(data, 1, size, f) : 0;
    if (f) fclose(f);
    if (got != size) {
        log_line("sound %s: %s could not be read whole", name, path);
        free(data);
        return false;
    }
    const char* problem = wav_problem(data, size);
    if (problem) {
        log_line("sound %s: %s is not played: %s", name, path, problem);
        free(data);
        return false;
    }
    out->data = data;
    out->size = size;
    return true;
}

int load_sounds(const char* assets_dir, bool mute) {
    clear_table();
    sounds.mute = mute;
    int loaded = 0;
    for (int i = 0; i < SOUND_COUNT; ++i) {
        char path[400];
        Appender a = appender(path, sizeof path);
        if (!append_format(&a, "%s/sounds/%s.wav", assets_dir, SOUND_NAMES[i])) {
            log_line("sound %s not loaded: the assets folder's path is too long", SOUND_NAMES[i]);
            continue;
        }
        if (load_one(path, SOUND_NAMES[i], &sounds.entries[i])) loaded++;
    }
    log_line("sounds: %d of %d loaded%s", loaded, (int)SOUND_COUNT, mute ? ", muted" : "");
    return loaded;
}

// ---- playing ----------------------------------------------------------------------------------

SoundResult play_sound(int index) {
    if (sounds.mute) return SOUND_MUTED;
    size_t size = 0;
    const unsigned char* data = sound_data(index, &size);
    if (!data) return SOUND_NO_DATA;
    return sound_play_memory(data, size, nullptr) ? SOUND_PLAYING : SOUND_OS_FAILED;
}

SoundResult play_sound_if_on(bool sounds_setting, int index) {
    if (!sounds_setting) return SOUND_SETTING_OFF;
    return play_sound(index);
}

const unsigned char* sound_data(int index, size_t* size) {
    if (index < 0 || index >= SOUND_COUNT || !sounds.entries[index].data) {
        if (size) *size = 0;
        return nullptr;
    }
    if (size) *size = sounds.entries[index].size;
    return sounds.entries[index].data;
}

const char* sound_name(int index) {
    return index >= 0 && index < SOUND_COUNT ? SOUND_NAMES[index] : nullptr;
}
