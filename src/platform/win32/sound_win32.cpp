// Win32 sound: one WAV image at a time, played from memory by the system's PlaySound.
// The sound table and the decision to play belong to core/sound.cpp.
#include <windows.h>
#include <mmsystem.h>

#include "platform/platform.h"

bool sound_play_memory(const void* wav, size_t size, uint32_t* os_error) {
    if (!wav || size == 0) {
        if (os_error) *os_error = ERROR_INVALID_PARAMETER;
        return false;
    }
    // SND_NODEFAULT: a sound the system can't play stays silent instead of the default beep.
    if (PlaySoundA((LPCSTR)wav, nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT)) return true;
    if (os_error) *os_error = GetLastError();
    return false;
}

void sound_stop() {
    PlaySoundA(nullptr, nullptr, 0);
}
