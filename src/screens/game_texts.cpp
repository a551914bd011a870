// Short texts about one game for the screens: last played, time played, size, how it starts.
// The game record and store labels come from library/game.h.
#include "screens/game_texts.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "emulation/emulators.h"
#include "library/game.h"

// Turns a game's times, size and launch fields into short texts in the caller's buffer, cut to its
// width; a width of 0 writes nothing. Play time and size come out empty when the value is not
// positive, and the facts grid drops them for that. page_facts also cuts off the leading "Played "
// and the trailing " played", so a change of wording here has to be matched there.
void last_played_text(int64_t last_played, int64_t now, char* out, size_t width) {
    if (width == 0) return;
    if (last_played <= 0) {
        snprintf(out, width, "Not played yet");
        return;
    }
    long long d = (long long)(now - last_played);
    // Divisions round down, and the limits keep each plural at two or more: 7199 s is "an hour
    // ago", 7200 s is "2 hours ago". A time later than now gives a negative d and reads as just
    // now.
    if (d < 120)
        snprintf(out, width, "Played just now");
    else if (d < 3600)
        snprintf(out, width, "Played %lld minutes ago", d / 60);
    else if (d < 7200)
        snprintf(out, width, "Played an hour ago");
    else if (d < 86400)
        snprintf(out, width, "Played %lld hours ago", d / 3600);
    else if (d < 172800)
        snprintf(out, width, "Played yesterday");
    else if (d < 2592000)
        snprintf(out, width, "Played %lld days ago", d / 86400);
    else {
        static const char* const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        time_t t = (time_t)last_played;
        struct tm local;
#if defined(_WIN32)
        // The Windows call takes its arguments the other way round and returns 0 on success.
        bool ok = localtime_s(&local, &t) == 0;
#else
        bool ok = localtime_r(&t, &local) != nullptr;
#endif
        if (ok && local.tm_mon >= 0 && local.tm_mon < 12)
            snprintf(out, width, "Played %s %d, %lld", MONTHS[local.tm_mon], local.tm_mday,
                     (long long)local.tm_year + 1900);
        else
            snprintf(out, width, "Played a while ago");
    }
}

void play_time_text(int minutes, char* out, size_t width) {
    if (width == 0) return;
    out[0] = 0;
    if (minutes <= 0) return;
    // 90 minutes gives "1.5 hours". From 600 on, adding 30 rounds to the nearest hour: 629 gives
    // 10, 630 gives 11.
    if (minutes < 60)
        snprintf(out, width, "%d minute%s played", minutes, minutes == 1 ? "" : "s");
    else if (minutes < 600)
        snprintf(out, width, "%.1f hours played", minutes / 60.0);
    else
        snprintf(out, width, "%d hours played", (int)(((int64_t)minutes + 30) / 60));  // minutes come from outside files
}

void size_text(int64_t size_bytes, char* out, size_t width) {
    if (width == 0) return;
    out[0] = 0;
    // Units are decimal. The added 1 keeps tiny sizes from reading "0 MB".
    if (size_bytes >= 1000000000)
        snprintf(out, width, "%.1f GB", (double)size_bytes / 1e9);
    else if (size_bytes >= 1)
        snprintf(out, width, "%d MB", (int)(size_bytes / 1000000) + 1);
}

void starts_text(const Game* g, char* out, size_t width) {
    if (width == 0) return;
    if (g->game_file[0]) {
        const char* emulator = g->emulator_name[0] ? g->emulator_name : catalogue_name_of_program(g->program_path);
        snprintf(out, width, "Opens in %s", emulator && emulator[0] ? emulator : "its emulator");
    } else if (strcmp(g->store, "Xbox") == 0) {
        snprintf(out, width, "Starts through Windows");
    } else if (g->via_store_program || (!g->program_path[0] && g->launch_url[0])) {
        snprintf(out, width, "Opens in %s", store_label(g->store));
    } else {
        snprintf(out, width, "Starts on its own");
    }
}
