// The systems table, in the order that extensions are looked up and summaries list them, and
// the folder names that name a system.
#include "emulation/systems.h"

#include <string.h>

// Holds the fixed table of systems, answers lookups in it by position, id or short name, and works
// out a system's id from the folder names in a path. For a path, the folders are taken from the
// innermost outwards; each is reduced to a key of plain letters and digits and tried against an
// ordered list of rules until one matches. The rules give ids, which system_index_of_id turns into
// positions in the table. Everything shared here is constant, so the calls need no set order, and
// the strings returned are static and must not be freed.
const System SYSTEMS[SYSTEM_COUNT] = {
    {"gba", "GBA", "Game Boy Advance", "Nintendo - Game Boy Advance", " gba agb ", false},
    {"gbc", "GBC", "Game Boy Color", "Nintendo - Game Boy Color", " gbc cgb ", false},
    {"gb", "Game Boy", "Game Boy", "Nintendo - Game Boy", " gb dmg ", false},
    {"gc", "GameCube", "GameCube", "Nintendo - GameCube", " gcm ", true},
    {"wii", "Wii", "Wii", "Nintendo - Wii", " wbfs ", true},
    {"wiiu", "Wii U", "Wii U", "Nintendo - Wii U", " wua wud wux ", false},
    {"ps2", "PS2", "PlayStation 2", "Sony - PlayStation 2", "", true},
    {"x360", "Xbox 360", "Xbox 360", "Microsoft - Xbox 360", " zar ", true},
    {"ps1", "PS1", "PlayStation", "Sony - PlayStation", "", true},
    {"psp", "PSP", "PlayStation Portable", "Sony - PlayStation Portable", " pbp ", false},
    {"nds", "DS", "Nintendo DS", "Nintendo - Nintendo DS", " nds ", false},
    {"3ds", "3DS", "Nintendo 3DS", "Nintendo - Nintendo 3DS", " 3ds cci cxi 3dsx zcci ", false},
    {"switch", "Switch", "Nintendo Switch", "", " nsp xci ", false},
    {"nes", "NES", "NES", "Nintendo - Nintendo Entertainment System", " nes ", false},
    {"snes", "SNES", "Super Nintendo", "Nintendo - Super Nintendo Entertainment System", " sfc smc ", false},
    {"n64", "N64", "Nintendo 64", "Nintendo - Nintendo 64", " n64 z64 v64 ", false},
    {"vb", "Virtual Boy", "Virtual Boy", "Nintendo - Virtual Boy", " vb vboy ", false},
    {"md", "Genesis", "Genesis", "Sega - Mega Drive - Genesis", " md gen smd ", false},
    {"sms", "SMS", "Master System", "Sega - Master System - Mark III", " sms ", false},
    {"gg", "Game Gear", "Game Gear", "Sega - Game Gear", " gg ", false},
    {"32x", "32X", "Sega 32X", "Sega - 32X", " 32x ", false},
    {"scd", "Sega CD", "Sega CD", "Sega - Mega-CD - Sega CD", "", true},
    {"saturn", "Saturn", "Saturn", "Sega - Saturn", "", true},
    {"dc", "Dreamcast", "Dreamcast", "Sega - Dreamcast", " gdi cdi ", true},
    {"xbox", "OG Xbox", "Original Xbox", "Microsoft - Xbox", " xiso ", true},
    {"pce", "PC Engine", "PC Engine", "NEC - PC Engine - TurboGrafx 16", " pce sgx ", false},
    {"a2600", "Atari 2600", "Atari 2600", "Atari - 2600", " a26 ", false},
    {"lynx", "Lynx", "Atari Lynx", "Atari - Lynx", " lnx ", false},
    {"ngp", "NGP", "Neo Geo Pocket", "SNK - Neo Geo Pocket Color", " ngp ngc ngpc ", false},
    {"ws", "WonderSwan", "WonderSwan", "Bandai - WonderSwan Color", " ws wsc ", false},
};

// The match is exact and case-sensitive, so "gba" does not find "GBA".
const System* system_by_short_name(const char* short_name) {
    for (const System& s : SYSTEMS)
        if (strcmp(s.short_name, short_name) == 0) return &s;
    return nullptr;
}

int system_count() { return SYSTEM_COUNT; }

// These three accept any index: the -1 that system_index_of_id gives for an unknown id comes back
// as an empty string, not a read outside the table.
const char* system_full_name(int index) { return index >= 0 && index < SYSTEM_COUNT ? SYSTEMS[index].full_name : ""; }
const char* system_id(int index) { return index >= 0 && index < SYSTEM_COUNT ? SYSTEMS[index].id : ""; }
const char* system_short_name(int index) { return index >= 0 && index < SYSTEM_COUNT ? SYSTEMS[index].short_name : ""; }

const char* system_id_of(const char* short_name) {
    const System* s = system_by_short_name(short_name);
    return s ? s->id : "";
}

const char* system_libretro_name(const char* short_name) {
    const System* s = system_by_short_name(short_name);
    return s ? s->libretro_name : "";
}

// The index is the row's place in SYSTEMS, so moving a row changes the number for its id.
int system_index_of_id(const char* id) {
    for (int i = 0; i < SYSTEM_COUNT; i++)
        if (strcmp(SYSTEMS[i].id, id) == 0) return i;
    return -1;
}

// ---- folder names ---------------------------------------------------------------------------

void folder_name_key(const char* name, size_t length, char out[FOLDER_KEY_WIDTH]) {
    size_t n = 0;
    // The width limits the characters kept, not those read: dropped ones take no room, and one
    // byte stays free for the terminator.
    for (size_t i = 0; i < length && name[i] && n < FOLDER_KEY_WIDTH - 1; i++) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        // Spaces, punctuation and non-ASCII bytes are dropped, so "Game Boy Color" and
        // "game-boy_color" both become "gameboycolor". A name with no ASCII letter or digit gives
        // an empty key.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out[n++] = c;
    }
    out[n] = 0;
}

// One test on a key: "=" words must equal it, "~" words must be contained, "$" words must end it.
struct FolderRule {
    // Words must be written in lower case without punctuation, as keys are, or they can never
    // match.
    const char* words;  // space-separated, each led by its kind
    const char* system;
};

// The order matters: "wiiu" before "wii", "3ds" before "ds", "snes" before "nes".
static const FolderRule FOLDER_RULES[] = {
    {"~wiiu", "wiiu"},
    {"~3ds ~nintendo3ds", "3ds"},
    {"=switch ~nintendoswitch", "switch"},
    {"~dreamcast =dc", "dc"},
    {"~saturn", "saturn"},
    {"~segacd ~megacd", "scd"},
    {"~32x", "32x"},
    {"~gamegear =gg", "gg"},
    {"~mastersystem =sms", "sms"},
    {"~pcengine ~turbografx =tg16 =pce", "pce"},
    {"~atari2600 =2600 =a2600", "a2600"},
    {"~lynx", "lynx"},
    {"~neogeopocket =ngp =ngpc", "ngp"},
    {"~wonderswan", "ws"},
    {"~virtualboy", "vb"},
    {"~gba ~gameboyadvance ~gameboyadvanced", "gba"},
    {"~ps2 ~playstation2", "ps2"},
    {"~psp ~playstationportable", "psp"},
    {"~ps1 ~psx ~playstation1 ~psone $playstation", "ps1"},
    {"~xbox360 ~x360 =360", "x360"},
    {"=xbox =microsoftxbox ~originalxbox ~xboxoriginal ~ogxbox", "xbox"},
    {"~gamecube =gc =ngc", "gc"},
    {"~wii", "wii"},
    {"~gbc ~gameboycolor", "gbc"},
    {"=nds =ds ~nintendods", "nds"},
    {"~snes ~supernintendo ~superfamicom", "snes"},
    {"~n64 ~nintendo64", "n64"},
    {"=nes ~famicom ~nintendoentertainmentsystem", "nes"},
    {"~genesis ~megadrive", "md"},
};

// One matching word is enough for the rule to hold.
static bool rule_holds(const char* words, const char* key) {
    size_t key_length = strlen(key);
    for (const char* w = words; *w;) {
        while (*w == ' ') w++;
        if (!*w) break;
        // The kind is consumed here, so a word written without one would lose its first letter and
        // be tested as "contained".
        char kind = *w++;
        const char* end = strchr(w, ' ');
        size_t n = end ? (size_t)(end - w) : strlen(w);
        bool holds = false;
        // The lengths are compared first, which keeps memcmp inside the key; in the "$" test it
        // also keeps the unsigned subtraction from wrapping. "$playstation" accepts
        // "sonyplaystation" but not "playstation3".
        if (kind == '=') holds = n == key_length && memcmp(w, key, n) == 0;
        else if (kind == '$') holds = n <= key_length && memcmp(key + key_length - n, w, n) == 0;
        else {
            for (size_t i = 0; i + n <= key_length && !holds; i++) holds = memcmp(key + i, w, n) == 0;
        }
        if (holds) return true;
        // Leaves w on the space after the word or on the terminator, which ends the loop.
        w += n;
    }
    return false;
}

const char* system_of_folder_key(const char* key) {
    if (!key[0]) return nullptr;
    // The first rule that holds wins: "superfamicom" also contains "famicom", and gives "snes"
    // only because that rule stands before the one for "nes".
    for (const FolderRule& r : FOLDER_RULES)
        if (rule_holds(r.words, key)) return r.system;
    return nullptr;
}

// The nearest folder that names a system wins: for "D:\Games\PS2\Discs\a.iso" the key "discs"
// matches nothing, then "ps2" gives "ps2". A path without a slash gives nullptr.
const char* system_from_folders(const char* path) {
    size_t end = strlen(path);
    // The file's own name is not a folder.
    while (end > 0 && path[end - 1] != '/' && path[end - 1] != '\\') end--;
    while (end > 0) {
        // On each pass end stands just past a slash, so there is always a character to step back
        // over.
        size_t folder_end = end - 1;  // at the slash
        size_t start = folder_end;
        while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\') start--;
        char key[FOLDER_KEY_WIDTH];
        // The length is passed because the folder's name ends at a slash, not at a terminator. A
        // doubled or leading slash gives an empty key, which matches no rule.
        folder_name_key(path + start, folder_end - start, key);
        if (const char* id = system_of_folder_key(key)) return id;
        // Start is always below end, so each pass moves towards the root and the loop finishes.
        end = start;
    }
    return nullptr;
}
