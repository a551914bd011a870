// library.cache: a 24-byte little-endian header ("SBC2", record size, store and folder counts,
// FNV-1a hash) followed by the Game records byte for byte. The scan decides when to write it.
#include "library/cache.h"

#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "library/model.h"
#include "library/scan.h"
#include "platform/platform.h"
#include "platform/text.h"

// Turns the two lists of games into one file and back. Writing fills a part file, flushes and
// closes it, and only then moves it over the old cache. Reading checks the header first, loads the
// records straight into the library's own arrays, compares the hash, ends the texts and then joins
// both lists into the shown one. The hash from the file is kept in the scan's state, and the
// library's counts are set last, once the records are in place.
static const char CACHE_MAGIC[4] = {'S', 'B', 'C', '2'};

// One hash runs through both lists, the second call continuing from the first's result, so order
// matters. Padding inside Game counts too: equal games hash alike only if those bytes agree. Two
// empty lists give FNV_OFFSET.
uint64_t library_hash(const Game* stores, int store_count, const Game* folders, int folder_count) {
    uint64_t hash = FNV_OFFSET;
    if (store_count > 0) hash = fnv1a(hash, stores, (size_t)store_count * sizeof(Game));
    if (folder_count > 0) hash = fnv1a(hash, folders, (size_t)folder_count * sizeof(Game));
    return hash;
}

// Lowest byte first on any host: 4088 (0xFF8) is stored as F8 0F 00 00.
static void put_u32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = (unsigned char)(v >> (8 * i));
}
static void put_u64(unsigned char* p, uint64_t v) {
    for (int i = 0; i < 8; i++) p[i] = (unsigned char)(v >> (8 * i));
}
// Each byte is widened before its shift; otherwise a top byte of 0x80 or more would be shifted
// into the sign bit of an int.
static uint32_t get_u32(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static uint64_t get_u64(const unsigned char* p) { return (uint64_t)get_u32(p) | (uint64_t)get_u32(p + 4) << 32; }

bool write_library_cache(const char* path, const Game* stores, int store_count, const Game* folders,
                         int folder_count, uint64_t hash) {
    char part[340];
    // snprintf returns the length it wanted, so a path of 334 characters just fits with ".part"
    // and the ending zero, and one of 335 is refused.
    if (snprintf(part, sizeof part, "%s.part", path) >= (int)sizeof part) {
        log_line("library.cache not written: the path %s is too long", path);
        return false;
    }
    unsigned char header[CACHE_HEADER_SIZE];
    memcpy(header, CACHE_MAGIC, 4);
    put_u32(header + 4, CACHE_RECORD_SIZE);
    put_u32(header + 8, (uint32_t)store_count);
    put_u32(header + 12, (uint32_t)folder_count);
    put_u64(header + 16, hash);
    FILE* f = open_file(part, "wb");
    if (!f) {
        log_line("library.cache not written: %s could not be made; the old one stays", part);
        return false;
    }
    uint32_t error = 0;
    clear_file_error();
    bool ok = fwrite(header, 1, sizeof header, f) == sizeof header;
    if (ok && store_count > 0) ok = fwrite(stores, sizeof(Game), (size_t)store_count, f) == (size_t)store_count;
    if (ok && folder_count > 0) ok = fwrite(folders, sizeof(Game), (size_t)folder_count, f) == (size_t)folder_count;
    if (!ok) error = last_file_error();
    // The flush comes before the replacing move, so that the old cache is not given up for data
    // still waiting in memory.
    ok = ok && file_flush_to_disk(f, &error);
    // Closed on failure too, because the file can't be moved or deleted reliably while it is open
    // here. Closing may itself fail, and that also stops the move.
    bool closed = fclose(f) == 0;
    if (ok && !closed) error = last_file_error();
    // The move is tried only after a full write and a good close. An error code of 0 means the
    // system gave no reason, so the general write failure is reported instead.
    Result r = (!ok || !closed) ? (error ? result_os(error) : result_sofa(SOFA_WRITE_FAILED))
               : replace_file(part, path, &error) ? result_ok()
                                                  : result_os(error);
    if (r) {
        log_line("library.cache written: %d store game(s), %d folder game(s)", store_count, folder_count);
        return true;
    }
    delete_file(part);
    char why[80];
    log_line("library.cache not written (%s); the old one stays", result_text(r, why, sizeof why));
    return false;
}

// A damaged file must not leave a text without its end.
static void end_texts(Game* g) {
    // Only the last byte of an array changes: a shorter text stays whole, and an unended 128-byte
    // name keeps 127 bytes. A text field added to Game needs its line here.
    g->name[sizeof g->name - 1] = 0;
    g->store[sizeof g->store - 1] = 0;
    g->id[sizeof g->id - 1] = 0;
    g->launch_url[sizeof g->launch_url - 1] = 0;
    g->cover_path[sizeof g->cover_path - 1] = 0;
    g->backdrop_path[sizeof g->backdrop_path - 1] = 0;
    g->logo_path[sizeof g->logo_path - 1] = 0;
    g->header_path[sizeof g->header_path - 1] = 0;
    g->program_path[sizeof g->program_path - 1] = 0;
    g->arguments[sizeof g->arguments - 1] = 0;
    g->install_dir[sizeof g->install_dir - 1] = 0;
    g->game_file[sizeof g->game_file - 1] = 0;
    g->emulator_name[sizeof g->emulator_name - 1] = 0;
}

static bool read_cache_file(Model* app, const char* path) {
    Library* lib = &app->library;
    FILE* f = open_file(path, "rb");
    if (!f) {
        log_line("no library.cache to show: the library fills from the first reading of the stores");
        return false;
    }
    unsigned char header[CACHE_HEADER_SIZE];
    const char* why = nullptr;
    int32_t stores = 0, folders = 0;
    if (fread(header, 1, sizeof header, f) != sizeof header) {
        why = "it is shorter than its header";
    } else if (memcmp(header, CACHE_MAGIC, 4) != 0) {
        why = "it does not begin with SBC2";
    } else if (get_u32(header + 4) != CACHE_RECORD_SIZE) {
        why = "its record size is not 4088";
    } else {
        stores = (int32_t)get_u32(header + 8);
        folders = (int32_t)get_u32(header + 12);
        // These limits bound the two reads below. A stored count of 0x80000000 or more turns
        // negative in the cast and is refused as well.
        if (stores < 0 || stores > MAX_GAMES || folders < 0 || folders > MAX_GAMES)
            why = "a count is out of range";
        else if (folders > 0 && !lib->folder_games)
            why = "there is no room for its folder games";
    }
    if (!why && stores > 0 && fread(lib->games, sizeof(Game), (size_t)stores, f) != (size_t)stores)
        why = "it holds fewer games than it says";
    if (!why && folders > 0 && fread(lib->folder_games, sizeof(Game), (size_t)folders, f) != (size_t)folders)
        why = "it holds fewer games than it says";
    fclose(f);
    if (why) {
        log_line("library.cache ignored: %s", why);
        return false;
    }
    // Compare before end_texts runs, since the repair can change bytes that the hash covers.
    uint64_t hash = get_u64(header + 16);
    // Records that no longer match their hash are shown, repaired, and written again by the scan.
    if (library_hash(lib->games, stores, lib->folder_games, folders) != hash) {
        log_line("library.cache does not match its hash: its games are shown and written again");
        hash = 0;
    }
    for (int i = 0; i < stores; i++) end_texts(&lib->games[i]);
    for (int i = 0; i < folders; i++) end_texts(&lib->folder_games[i]);
    app->scan.cache_hash = hash;
    lib->store_count = stores;
    lib->folder_count = folders;
    lib->count = stores;
    // Store games take their places first. With 2,900 of them and 200 folder games, 100 are
    // appended and folder_count still says 200.
    for (int i = 0; i < folders && lib->count < MAX_GAMES; i++) lib->games[lib->count++] = lib->folder_games[i];
    return true;
}

bool read_library_cache(Model* app) {
    Library* lib = &app->library;
    if (!lib->games) return false;
    if (path_join(app->scan.cache_path, sizeof app->scan.cache_path, app->paths.data_dir, "library.cache") &&
        read_cache_file(app, app->scan.cache_path))
        return true;
    // A failed read may have overwritten part of the arrays, so the counts are cleared to keep
    // those records from being shown.
    lib->count = lib->store_count = lib->folder_count = 0;
    return false;
}
