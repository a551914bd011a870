// The table of the thirty game systems whose games are played in emulators, and the naming of a
// system by the folders that hold a file. Folder scanning, identification and box art read it.
#pragma once

#include <stddef.h>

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

int system_count();  // 30
// The field of the index-th system, "" for an index outside the table.
const char* system_full_name(int index);
const char* system_id(int index);
const char* system_short_name(int index);
// The id of the system with that short name, or "".
const char* system_id_of(const char* short_name);
// The libretro-thumbnails folder of the system with that short name, or "".
const char* system_libretro_name(const char* short_name);
// The index of the system with that id, or -1.
int system_index_of_id(const char* id);

enum { FOLDER_KEY_WIDTH = 200 };
// A folder name reduced to its key: lower-case a-z and 0-9 only, at most 199 characters.
void folder_name_key(const char* name, size_t length, char out[FOLDER_KEY_WIDTH]);
// The system id that a folder key names, or null.
const char* system_of_folder_key(const char* key);
// The system named by the nearest folder above the file that names one, or null.
const char* system_from_folders(const char* path);
