// The game record's helpers: store kinds and labels, path comparison and identities, and the
// common append of the registry and package scanners.
#include "library/game.h"

#include <string.h>

#include "emulation/systems.h"
#include "platform/platform.h"
#include "platform/text.h"

// ---- store kinds ------------------------------------------------------------------------------

static const char* const STORE_KINDS[STORE_KIND_COUNT] = {
    "Steam", "Epic", "Xbox", "GOG", "EA", "Ubisoft", "Battle.net", "Amazon", "Riot", "Rockstar", "PC",
    "GBA", "GBC", "Game Boy", "DS", "3DS", "Switch", "NES", "SNES", "N64", "Virtual Boy",
    "GameCube", "Wii", "Wii U", "PS1", "PS2", "PSP", "Xbox 360", "OG Xbox", "Genesis", "SMS",
    "Game Gear", "32X", "Sega CD", "Saturn", "Dreamcast", "PC Engine", "Atari 2600", "Lynx", "NGP",
    "WonderSwan",
};

static const struct {
    const char* store;
    const char* label;
} STORE_LABELS[] = {
    {"Epic", "Epic Games"},  {"PC", "Your folders"},  {"EA", "EA app"},
    {"Ubisoft", "Ubisoft Connect"}, {"Amazon", "Amazon Games"}, {"Riot", "Riot Games"},
    {"Rockstar", "Rockstar Games"},
};

const char* store_label(const char* store) {
    if (const System* s = system_by_short_name(store)) return s->full_name;
    for (const auto& e : STORE_LABELS)
        if (strcmp(e.store, store) == 0) return e.label;
    return store;
}

const char* const* store_kinds(int* count) {
    if (count) *count = STORE_KIND_COUNT;
    return STORE_KINDS;
}

// ---- texts and paths --------------------------------------------------------------------------

void copy_text(char* out, size_t width, const char* src) {
    if (width == 0) return;
    size_t n = src ? strlen(src) : 0;
    if (n > width - 1) n = width - 1;
    if (n) memcpy(out, src, n);
    out[n] = 0;
}

static char fold(char c) { return c == '\\' ? '/' : ascii_lower(c); }

bool same_path(const char* a, const char* b) {
    while (*a && *b && fold(*a) == fold(*b)) a++, b++;
    if (!*a && !*b) return true;
    // One side may carry a single extra slash at its very end.
    if (!*a) return fold(b[0]) == '/' && b[1] == 0;
    if (!*b) return fold(a[0]) == '/' && a[1] == 0;
    return false;
}

// FNV_PRIME to the n-th power (mod 2^64), by squaring.
static uint64_t prime_power(uint64_t n) {
    uint64_t result = 1, base = FNV_PRIME;
    for (; n; n >>= 1, base *= base)
        if (n & 1) result *= base;
    return result;
}

// A zero byte leaves the xor alone, so a run of n zeros multiplies the hash by the prime's n-th
// power: the records' mostly empty fixed-width fields cost a few multiplications each, not a
// dependent multiplication per byte. The result is FNV-1a's, bit for bit.
uint64_t fnv1a(uint64_t hash, const void* data, size_t size) {
    const unsigned char* p = (const unsigned char*)data;
    uint64_t zeros = 0;
    size_t i = 0;
    auto step = [&](unsigned char byte) {
        if (!byte) {
            zeros++;
            return;
        }
        if (zeros) hash *= prime_power(zeros);
        zeros = 0;
        hash ^= byte;
        hash *= FNV_PRIME;
    };
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        memcpy(&word, p + i, sizeof word);
        if (!word) {
            zeros += 8;
            continue;
        }
        for (size_t k = 0; k < 8; k++) step(p[i + k]);
    }
    for (; i < size; i++) step(p[i]);
    if (zeros) hash *= prime_power(zeros);
    return hash;
}

void path_id(char prefix, const char* path, char out[18]) {
    uint64_t hash = FNV_OFFSET;
    size_t taken = 0;
    char previous = 0;
    for (size_t i = 0; path[i]; i++) {
        char c = fold(path[i]);
        if (prefix == 'r') {
            if (taken >= 699) break;
            // Game files: runs of '/' after the first two characters collapse to one.
            if (c == '/' && previous == '/' && i >= 2) continue;
        }
        unsigned char byte = (unsigned char)c;
        hash = fnv1a(hash, &byte, 1);
        previous = c;
        taken++;
    }
    static const char HEX[] = "0123456789abcdef";
    out[0] = prefix;
    for (int i = 0; i < 16; i++) out[1 + i] = HEX[(hash >> (60 - 4 * i)) & 15];
    out[17] = 0;
}

// ---- the common append ------------------------------------------------------------------------

int library_add_store_game(Game* list, int count, int max, const Game* game) {
    if (count >= max || !game->name[0] || !game->id[0]) return count;
    for (int i = 0; i < count; i++) {
        const Game& g = list[i];
        if (strcmp(g.store, game->store) == 0 && strcmp(g.id, game->id) == 0) return count;
        if (g.install_dir[0] && game->install_dir[0] && same_path(g.install_dir, game->install_dir))
            return count;
    }
    Game& slot = list[count];
    slot = *game;
    if (game->install_dir[0]) {
        FileInfo info = file_info(game->install_dir);
        if (!info.exists || !info.is_folder) return count;
        if (slot.added == 0) slot.added = info.created;
    }
    return count + 1;
}
