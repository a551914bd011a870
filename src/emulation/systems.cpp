// The systems table, in the order that folder scanning tests them.
#include "emulation/systems.h"

#include <string.h>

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

const System* system_by_short_name(const char* short_name) {
    for (const System& s : SYSTEMS)
        if (strcmp(s.short_name, short_name) == 0) return &s;
    return nullptr;
}
