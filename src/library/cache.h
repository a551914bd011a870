// library.cache: the games as last read, so that the library shows at once at start-up. This
// file owns the byte layout, its hash, and reading and writing it; when to write is the scan's.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "library/game.h"

struct Model;

enum {
    CACHE_HEADER_SIZE = 24,
    CACHE_RECORD_SIZE = 4088,
};

// FNV-1a over the store records, then the folder records, as they are written.
uint64_t library_hash(const Game* stores, int store_count, const Game* folders, int folder_count);

// Writes the whole cache through "%s.part" and a replacing move. A failure deletes the part file,
// leaves the old cache and is logged.
bool write_library_cache(const char* path, const Game* stores, int store_count, const Game* folders,
                         int folder_count, uint64_t hash);

// Start-up, before the first scan: fills the shown lists from "%s/library.cache" of the data
// folder and remembers its hash. A missing, short or foreign file is ignored (and logged) and
// leaves the library empty; damaged text fields are cut at their last byte.
bool read_library_cache(Model* model);
