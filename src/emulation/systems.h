// The table of the thirty game systems whose games are played in emulators.
// Folder scanning, disc identification and box art read it; this file owns only the data.
#pragma once

enum { SYSTEM_COUNT = 30 };

struct System {
    const char* id;             // used by the emulator catalogue, settings.txt and the discs folder
    const char* short_name;     // the `store` text of its games
    const char* full_name;      // shown on shelves and in messages
    const char* libretro_name;  // folder in the libretro-thumbnails collection, "" when none
    const char* extensions;     // " gba agb ", "" for systems known by disc content only
    bool disc_based;
};

extern const System SYSTEMS[SYSTEM_COUNT];

// The system whose short name is `short_name`, or null.
const System* system_by_short_name(const char* short_name);
