// POSIX sound: no player yet, so every request answers "not supported" and returns at once.
// The sound table and the decision to play belong to core/sound.cpp.
#include "platform/platform.h"

bool sound_play_memory(const void* wav, size_t size, uint32_t* os_error) {
    if (os_error) *os_error = PLAT_NOT_SUPPORTED;
    return false;
}

void sound_stop() {}
