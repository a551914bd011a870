// Stores found through the registry: Ubisoft Connect from its install keys, and one pass over
// Windows' three Uninstall roots for EA app, Battle.net, Amazon Games, Riot and Rockstar games.
// What reaches a link or a command line is checked here; launching is play/'s.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "library/store_text.h"
#include "library/stores.h"
#include "platform/platform.h"

// On 64-bit Windows the machine-wide keys of 32-bit programs sit under WOW6432Node, so both places
// are read. scan_ubisoft counts to two by hand: another root here needs that loop changed as well.
static const char* const UBISOFT_ROOTS[] = {
    "HKLM\\SOFTWARE\\WOW6432Node\\Ubisoft\\Launcher\\Installs",
    "HKLM\\SOFTWARE\\Ubisoft\\Launcher\\Installs",
};
// The order matters: ubisoft_display_name reads the first two entries only, which are the
// machine-wide ones. The full passes go on to HKCU, where installs made for one user are
// registered.
static const char* const UNINSTALL_ROOTS[] = {
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
};
// Must equal the number of entries in UNINSTALL_ROOTS. The Rockstar loop in find_clients counts by
// it because it also stops on a found flag; the range loops need no number.
enum { UNINSTALL_ROOT_COUNT = 3 };
// Tried before the launcher's own Uninstall entry, and read through a value named InstallFolder
// where the Uninstall keys have InstallLocation.
static const char ROCKSTAR_LAUNCHER_KEY[] = "HKLM\\SOFTWARE\\WOW6432Node\\Rockstar Games\\Launcher";
// Stays in place when no Uninstall root gives a usable Battle.net folder. find_clients does not
// look whether the program is really there.
static const char DEFAULT_BATTLE_NET[] = "C:/Program Files (x86)/Battle.net/Battle.net.exe";
// Riot's client wants a patchline; its uninstall commands for released games name "live".
static const char DEFAULT_RIOT_PATCHLINE[] = "live";
static const char ID_EXTRA[] = "._-";
// The id list may reach 287 bytes: 31 for the link's start, 287 for the ids and 1 for the closing
// zero make 319, which fits the 320-byte link. Raising this means widening the link too.
enum { EA_LINK_IDS_LIMIT = 288 };

// Left is the uid as it stands in the uninstall command, right the code the Battle.net client is
// given to launch that game. The uid is compared with its case, so it must be written here exactly
// as the command has it.
static const char* const BATTLE_NET_PRODUCTS[][2] = {
    {"wow", "WoW"},       {"wow_classic", "WoWC"}, {"diablo3", "D3"},    {"s1", "S1"},       {"s2", "S2"},
    {"w3", "W3"},         {"hs_beta", "WTCG"},     {"heroes", "Hero"},   {"prometheus", "Pro"}, {"fenris", "Fen"},
    {"osi", "OSI"},       {"odin", "ODIN"},        {"viper", "VIPR"},    {"zeus", "ZEUS"},   {"fore", "FORE"},
    {"auks", "AUKS"},     {"wlby", "WLBY"},        {"anbs", "ANBS"},     {"rtro", "RTRO"},   {"pinta", "PNTA"},
    {"lazarus", "LAZR"},  {"gryphon", "GRY"},      {"aris", "ARIS"},     {"scorpio", "SCOR"}, {"arkansas", "ARK"},
    {"libra", "LBRA"},    {"aqua", "AQUA"},        {"w1r", "W1R"},       {"w2r", "W2R"},
};

// Matched anywhere inside a file name that is_helper_program has reduced to lower-case letters and
// digits. An entry with a capital, a space, a dot or an underscore would therefore match nothing.
// Short words reach far: "ndp" also hits a name that merely contains those letters.
static const char* const HELPER_WORDS[] = {
    "unins",     "setup",     "install",   "crash",    "redist",       "vcredist",   "dxsetup",  "dotnet",
    "report",    "helper",    "updater",   "update",   "config",       "benchmark",  "prereq",   "cleanup",
    "server",    "editor",    "uploader",  "touchup",  "cefsharp",     "subprocess", "notification", "overlay",
    "dxweb",     "vc2",       "physx",     "oalinst",  "ndp",          "uplay",      "easyanticheat", "anticheat",
    "battleye",  "beservice", "vulkan",    "openal",   "directx",      "xnafx",      "eadesktop", "originthin",
};

// ---- small helpers ----------------------------------------------------------------------------

static char lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c; }

// Folds ASCII letters only; bytes of other UTF-8 characters must be equal as they are.
static bool same_nocase(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (lower(*a) != lower(*b)) return false;
    // The loop ends when either text does, so this is true only if both ended together: "Play"
    // against "Player" compares a zero with 'e' and fails.
    return *a == *b;
}

static bool starts_nocase(const char* s, const char* prefix) {
    // A text shorter than the prefix fails at its closing zero, before anything past it is read.
    // An empty prefix matches every text.
    for (; *prefix; s++, prefix++)
        if (!*s || lower(*s) != lower(*prefix)) return false;
    return true;
}

static bool ends_nocase(const char* s, const char* tail) {
    size_t n = strlen(s), t = strlen(tail);
    // The length test has to come first: with a tail longer than the text, s + n - t would point
    // before the text's start.
    return n >= t && same_nocase(s + n - t, tail);
}

// The word after `marker` in a command: spaces and double quotes skipped, then up to the next
// space, double quote or end, at most width - 1 bytes. Empty when the marker is missing.
static void word_after(const char* command, const char* marker, char* out, size_t width) {
    // Set before the search, so callers can test the first byte to learn whether the marker was
    // there. The width must be at least 1.
    out[0] = 0;
    const char* p = strstr(command, marker);
    if (!p) return;
    p += strlen(marker);
    while (*p == ' ' || *p == '"') p++;
    size_t n = 0;
    while (p[n] && p[n] != ' ' && p[n] != '"') n++;
    // A longer word is cut, not refused, so the caller checks what is left of it.
    if (n > width - 1) n = width - 1;
    memcpy(out, p, n);
    out[n] = 0;
}

static void key_path(char* out, size_t width, const char* root, const char* name) {
    snprintf(out, width, "%s\\%s", root, name);
}

// ---- helper programs and display icons ----------------------------------------------------------

bool is_helper_program(const char* file_name) {
    // Folding drops everything but letters and digits, so spelling variants meet one word:
    // "VC_redist.x64.exe" becomes "vcredistx64exe" and hits "vcredist". The extension loses its
    // dot and stays as "exe". Only the first 199 kept characters are looked at.
    char folded[200];
    size_t n = 0;
    for (const char* p = file_name; *p && n < sizeof folded - 1; p++) {
        char c = lower(*p);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) folded[n++] = c;
    }
    folded[n] = 0;
    for (const char* word : HELPER_WORDS)
        if (strstr(folded, word)) return true;
    return false;
}

// Turns a DisplayIcon value into a program path. For "C:\Games\X\x.exe",0 with its quotes, the
// opening quote is skipped, the ",0" cut at the comma and the closing quote cut after that, which
// leaves C:/Games/X/x.exe. On false, out is an empty string if it has any room.
bool exe_from_icon(const char* display_icon, char* out, size_t width) {
    if (width) out[0] = 0;
    char value[400];
    snprintf(value, sizeof value, "%s", display_icon[0] == '"' ? display_icon + 1 : display_icon);
    // The last comma counts as the start of an icon index only when it comes after the last dot. A
    // folder name such as "Big, Small" before "game.exe" keeps its comma.
    char* comma = strrchr(value, ',');
    char* dot = strrchr(value, '.');
    if (comma && (!dot || comma > dot)) *comma = 0;  // an icon index
    char* quote = strchr(value, '"');
    if (quote) *quote = 0;
    forward_slashes(value);
    size_t n = strlen(value);
    // An icon taken from an .ico or .dll file names no program to start.
    if (n <= 3 || !ends_nocase(value, ".exe")) return false;
    const char* slash = strrchr(value, '/');
    // Only the file name is tested, so a folder called "Setup" or "Server" does not rule out the
    // game inside it.
    if (is_helper_program(slash ? slash + 1 : value)) return false;
    // It becomes a program we start: only a plain drive path will do.
    if (!is_safe_store_path(value) || n >= width) return false;
    memcpy(out, value, n + 1);
    return true;
}

// Null means the uid is not in the table; try_blizzard then falls back to the program named by the
// display icon.
const char* battle_net_code(const char* uid) {
    for (const auto& row : BATTLE_NET_PRODUCTS)
        if (strcmp(row[0], uid) == 0) return row[1];
    return nullptr;
}

// ---- EA installer data ------------------------------------------------------------------------

bool read_ea_installer_data(char* data, size_t size, EaInstallerData* out) {
    memset(out, 0, sizeof *out);
    char* owned = nullptr;
    const char* text = text_as_utf8(data, size, &owned);
    if (!text) return false;
    size_t used = 0;
    // Each step searches on from one byte past the last tag, so an id that is refused does not
    // stop the walk. No further id is begun once 260 bytes are used.
    for (const char* p = strstr(text, "<contentID>"); p && used < 260; p = strstr(p + 1, "<contentID>")) {
        char id[64];
        if (!xml_element_text(p, "contentID", id, sizeof id)) continue;
        // Each id goes into the store's link unescaped.
        if (!is_plain_word(id, ID_EXTRA)) continue;
        size_t n = strlen(id);
        // Every id after the first needs one more byte for its comma: "1001" and then "1002" use 4
        // and 5 bytes, 9 in all.
        size_t need = n + (used ? 1 : 0);
        // The whole list goes into a 320-byte link after its 31-byte start.
        if (used + need >= EA_LINK_IDS_LIMIT) break;
        if (used) out->content_ids[used++] = ',';
        memcpy(out->content_ids + used, id, n + 1);
        used += n;
    }
    if (xml_element_text(text, "gameTitle", out->game_title, sizeof out->game_title))
        xml_decode_entities(out->game_title);
    char file_path[400];
    if (xml_element_text(text, "filePath", file_path, sizeof file_path)) {
        xml_decode_entities(file_path);
        const char* rest = file_path;
        const char* close = strchr(file_path, ']');
        // The path may begin with a bracketed registry reference that stands for the install
        // folder. "[...Install Dir]\bin\game.exe" becomes "bin\game.exe"; the slashes are dropped
        // as well, so that the rest can be joined to the folder.
        if (file_path[0] == '[' && close) rest = close + 1;
        while (*rest == '\\' || *rest == '/') rest++;
        COPY_FIELD(out->file_path, rest);
    }
    // Set only if text_as_utf8 had to make its own copy; the fields above were copied out of the
    // text before this.
    free(owned);
    return true;
}

// ---- Ubisoft Connect --------------------------------------------------------------------------

static bool ubisoft_display_name(const char* install, char* out, size_t width) {
    char key[600];
    // Only the two HKLM roots are asked. Install number 720, for example, is looked up as the key
    // "Uplay Install 720".
    for (int r = 0; r < 2; r++) {
        snprintf(key, sizeof key, "%s\\Uplay Install %s", UNINSTALL_ROOTS[r], install);
        if (reg_string(key, "DisplayName", out, width, nullptr)) return true;
    }
    return false;
}

// Appends to list from position count on and returns the new count. Without memory for the key
// names or the record, it returns the count it was given.
int scan_ubisoft(Game* list, int count, int max) {
    RegName* names = (RegName*)malloc(sizeof(RegName) * UBISOFT_MAX_KEYS);
    Game* g = (Game*)malloc(sizeof(Game));
    for (int r = 0; names && g && r < 2; r++) {
        int n = reg_subkeys(UBISOFT_ROOTS[r], names, UBISOFT_MAX_KEYS, nullptr);
        for (int i = 0; i < n && count < max; i++) {
            const char* install = names[i].text;
            // The install number goes into the link.
            if (!is_plain_word(install, "")) continue;
            char key[600], dir[400];
            key_path(key, sizeof key, UBISOFT_ROOTS[r], install);
            if (!reg_string(key, "InstallDir", dir, sizeof dir, nullptr)) continue;
            forward_slashes(dir);
            trim_trailing_slashes(dir);
            if (!is_safe_store_path(dir)) continue;
            memset(g, 0, sizeof *g);
            char name[400];
            // Without a DisplayName the install folder's last part serves as the name, with
            // underscores as spaces: "D:/Games/Far_Land" becomes "Far Land".
            if (!ubisoft_display_name(install, name, sizeof name)) {
                const char* slash = strrchr(dir, '/');
                snprintf(name, sizeof name, "%s", slash ? slash + 1 : dir);
                for (char* p = name; *p; p++)
                    if (*p == '_') *p = ' ';
            }
            COPY_FIELD(g->name, name);
            COPY_FIELD(g->store, "Ubisoft");
            COPY_FIELD(g->id, install);
            snprintf(g->launch_url, sizeof g->launch_url, "uplay://launch/%s/0", install);
            COPY_FIELD(g->install_dir, dir);
            count = library_add_store_game(list, count, max, g);
        }
    }
    free(g);
    free(names);
    return count;
}

// ---- the store clients ------------------------------------------------------------------------

struct StoreClients {
    char battle_net[460];
    char rockstar[460];  // empty: no launcher
};

// Reads one folder value and makes it ready for joining with a file name. A path that fails the
// check is emptied again, so out never keeps a refused folder.
static bool read_client_folder(const char* key, const char* value, char* out, size_t width) {
    if (!reg_string(key, value, out, width, nullptr)) return false;
    forward_slashes(out);
    trim_trailing_slashes(out);
    if (is_safe_store_path(out)) return true;
    out[0] = 0;
    return false;
}

static void find_clients(StoreClients* c) {
    char folder[400], key[600];
    snprintf(c->battle_net, sizeof c->battle_net, "%s", DEFAULT_BATTLE_NET);
    for (const char* root : UNINSTALL_ROOTS) {
        key_path(key, sizeof key, root, "Battle.net");
        if (read_client_folder(key, "InstallLocation", folder, sizeof folder)) {
            // The first root with a usable folder wins. A folder "D:/Battle.net" gives
            // "D:/Battle.net/Battle.net.exe".
            snprintf(c->battle_net, sizeof c->battle_net, "%s/Battle.net.exe", folder);
            break;
        }
    }
    c->rockstar[0] = 0;
    bool found = read_client_folder(ROCKSTAR_LAUNCHER_KEY, "InstallFolder", folder, sizeof folder);
    for (int r = 0; !found && r < UNINSTALL_ROOT_COUNT; r++) {
        key_path(key, sizeof key, UNINSTALL_ROOTS[r], "Rockstar Games Launcher");
        found = read_client_folder(key, "InstallLocation", folder, sizeof folder);
    }
    if (found) snprintf(c->rockstar, sizeof c->rockstar, "%s/Launcher.exe", folder);
}

// ---- the Uninstall keys -----------------------------------------------------------------------

struct UninstallEntry {
    const char* key_name;
    char display_icon[400];
    char uninstall[600];
    const StoreClients* clients;
};

// NOT_THIS_STORE lets the next test look at the entry, so a test must return it before writing to
// the record. PASS_OVER ends the search for this key, and what was written by then is dropped.
// TAKE hands the filled record over.
enum Outcome { NOT_THIS_STORE, PASS_OVER, TAKE };

static Outcome try_blizzard(const UninstallEntry* e, Game* g) {
    if (!strstr(e->uninstall, "Blizzard Uninstaller") || !strstr(e->uninstall, "--uid=")) return NOT_THIS_STORE;
    char uid[128];
    word_after(e->uninstall, "--uid=", uid, sizeof uid);
    if (!uid[0]) return NOT_THIS_STORE;
    // The prefix is enough: every uid that begins with "battle" is left out.
    if (strncmp(uid, "battle", 6) == 0) return PASS_OVER;  // the Battle.net client itself
    if (!is_plain_word(uid, ID_EXTRA)) return PASS_OVER;
    COPY_FIELD(g->store, "Battle.net");
    COPY_FIELD(g->id, uid);
    const char* code = battle_net_code(uid);
    if (code) {
        COPY_FIELD(g->program_path, e->clients->battle_net);
        // For the uid "wow" the arguments become --exec="launch WoW". The code comes from the
        // table, not from the registry, so nothing here needs quoting.
        snprintf(g->arguments, sizeof g->arguments, "--exec=\"launch %s\"", code);
    } else if (!exe_from_icon(e->display_icon, g->program_path, sizeof g->program_path)) {
        return PASS_OVER;
    }
    g->via_store_program = 1;
    return TAKE;
}

static Outcome try_amazon(const UninstallEntry* e, Game* g) {
    // The trailing space in "-p " is part of the marker, so a longer option that starts with -p is
    // not taken for it.
    if (!strstr(e->uninstall, "Amazon Game Remover") || !strstr(e->uninstall, "-p ")) return NOT_THIS_STORE;
    char product[128];
    word_after(e->uninstall, "-p ", product, sizeof product);
    if (!product[0]) return NOT_THIS_STORE;
    if (!is_plain_word(product, ID_EXTRA)) return PASS_OVER;  // it goes into the link
    COPY_FIELD(g->store, "Amazon");
    COPY_FIELD(g->id, product);
    snprintf(g->launch_url, sizeof g->launch_url, "amazon-games://play/%s", product);
    return TAKE;
}

// The command's program: the quoted text when it starts with a quote, else up to the first space.
static void first_word(const char* command, char* out, size_t width) {
    while (*command == ' ') command++;
    // A quoted program may contain spaces; an unquoted one ends at its first space. With a quote
    // that is never closed, the whole rest of the command is taken.
    const char* end;
    if (*command == '"') {
        command++;
        end = strchr(command, '"');
        if (!end) end = command + strlen(command);
    } else {
        end = strchr(command, ' ');
        if (!end) end = command + strlen(command);
    }
    size_t n = (size_t)(end - command);
    if (n > width - 1) n = width - 1;
    memcpy(out, command, n);
    out[n] = 0;
    forward_slashes(out);
}

static Outcome try_riot(const UninstallEntry* e, Game* g) {
    if (!strstr(e->uninstall, "RiotClientServices") || !strstr(e->uninstall, "--uninstall-product="))
        return NOT_THIS_STORE;
    char product[128], patchline[64], client[400];
    word_after(e->uninstall, "--uninstall-product=", product, sizeof product);
    if (!product[0]) return NOT_THIS_STORE;
    word_after(e->uninstall, "--uninstall-patchline=", patchline, sizeof patchline);
    // The patchline is optional in the uninstall command, while the product is not: without a
    // product the entry is not treated as Riot's at all.
    if (!patchline[0]) snprintf(patchline, sizeof patchline, "%s", DEFAULT_RIOT_PATCHLINE);
    // The client to start is the program of the uninstall command itself, so Riot needs no entry
    // in StoreClients.
    first_word(e->uninstall, client, sizeof client);
    // Both words go into the client's command line; the client is a program we start.
    if (!is_plain_word(product, ID_EXTRA) || !is_plain_word(patchline, ID_EXTRA) || !is_safe_store_path(client))
        return PASS_OVER;
    COPY_FIELD(g->store, "Riot");
    COPY_FIELD(g->id, product);
    COPY_FIELD(g->program_path, client);
    snprintf(g->arguments, sizeof g->arguments, "--launch-product=%s --launch-patchline=%s", product, patchline);
    g->via_store_program = 1;
    return TAKE;
}

// Carries the first match out of the folder listing; found must be emptied before the listing
// starts.
struct PlayWalk {
    char found[260];
};

static void visit_play_program(const char* name, bool is_folder, void* context) {
    PlayWalk* walk = (PlayWalk*)context;
    // The listing cannot be stopped from here, so later names are ignored once one was kept.
    if (is_folder || walk->found[0]) return;
    if (starts_nocase(name, "Play") && ends_nocase(name, ".exe") && strlen(name) < sizeof walk->found)
        snprintf(walk->found, sizeof walk->found, "%s", name);
}

static Outcome try_rockstar(const UninstallEntry* e, Game* g) {
    if (!strstr(e->uninstall, "Rockstar Games") || !strstr(e->uninstall, "-uninstall=")) return NOT_THIS_STORE;
    char title[128];
    word_after(e->uninstall, "-uninstall=", title, sizeof title);
    if (!title[0]) return NOT_THIS_STORE;
    // The launcher and the Social Club have entries of the same form as the games. A game without
    // a folder is passed over too, since both ways of starting it below begin from that folder.
    if (same_nocase(title, "launcher") || same_nocase(title, "socialclub") || !g->install_dir[0]) return PASS_OVER;
    if (!is_safe_argument_text(title)) return PASS_OVER;
    COPY_FIELD(g->store, "Rockstar");
    COPY_FIELD(g->id, title);

    const char* launcher = e->clients->rockstar;
    FileInfo info = launcher[0] ? file_info(launcher) : FileInfo{};
    // The launcher is used only if its file is there and not empty, and only if the folder can
    // stand in an argument. Otherwise the game's own program is looked for.
    if (info.exists && !info.is_folder && info.size > 0 && is_safe_argument_text(g->install_dir)) {
        char folder[400];
        snprintf(folder, sizeof folder, "%s", g->install_dir);
        for (char* p = folder; *p; p++)
            if (*p == '/') *p = '\\';
        // A backslash right before the closing quote would escape it.
        const char* tail = folder[0] && folder[strlen(folder) - 1] == '\\' ? "\\" : "";
        COPY_FIELD(g->program_path, launcher);
        snprintf(g->arguments, sizeof g->arguments, "-launchTitleInFolder \"%s%s\"", folder, tail);
    } else {
        PlayWalk walk;
        walk.found[0] = 0;
        list_folder(g->install_dir, visit_play_program, &walk);
        // Second choice is a program in the install folder named Play*.exe, third the one from the
        // display icon. If neither gives a path, the game cannot be started and is left out.
        if (!walk.found[0] || !join_path(g->program_path, sizeof g->program_path, g->install_dir, walk.found)) {
            if (!exe_from_icon(e->display_icon, g->program_path, sizeof g->program_path)) return PASS_OVER;
        }
    }
    g->via_store_program = 1;
    return TAKE;
}

// Has to run last. It knows its games by a file in the install folder, not by the uninstall
// command, and so never answers NOT_THIS_STORE: it would end the search for entries that belong to
// a test behind it.
static Outcome try_ea(const UninstallEntry* e, Game* g) {
    if (!g->install_dir[0]) return PASS_OVER;
    char path[600];
    if (!join_path(path, sizeof path, g->install_dir, "__Installer/installerdata.xml")) return PASS_OVER;
    FileText file = read_whole_file(path);
    if (!file.data) return PASS_OVER;
    EaInstallerData ea;
    bool read = read_ea_installer_data(file.data, file.size, &ea);
    free_file_text(&file);
    if (!read) return PASS_OVER;

    if (ea.game_title[0]) COPY_FIELD(g->name, ea.game_title);
    if (ea.file_path[0]) {
        char program[400];
        if (join_path(program, sizeof program, g->install_dir, ea.file_path)) {
            forward_slashes(program);
            FileInfo info = file_info(program);
            // The path came from the XML, so the joined result is checked again and must be an
            // existing file. If it is not, the display icon can still supply the program.
            if (info.exists && !info.is_folder && is_safe_store_path(program)) COPY_FIELD(g->program_path, program);
        }
    }
    COPY_FIELD(g->store, "EA");
    if (ea.content_ids[0]) {
        char first[64];
        size_t length = strcspn(ea.content_ids, ",");
        snprintf(first, sizeof first, "%.*s", (int)length, ea.content_ids);
        COPY_FIELD(g->id, first);
        int n = snprintf(g->launch_url, sizeof g->launch_url, "origin2://game/launch?offerIds=%s", ea.content_ids);
        // A cut link would name the wrong ids, so the game is passed over instead.
        if (n < 0 || (size_t)n >= sizeof g->launch_url) return PASS_OVER;
        // With content ids the game starts through its link, and the program found above is
        // dropped. Without ids, the key's name becomes the id and a program is required.
        g->program_path[0] = 0;
        g->via_store_program = 0;
        return TAKE;
    }
    COPY_FIELD(g->id, e->key_name);
    if (!g->program_path[0] && !exe_from_icon(e->display_icon, g->program_path, sizeof g->program_path))
        return PASS_OVER;
    g->via_store_program = 1;
    return TAKE;
}

static bool read_uninstall_key(const char* root, const char* name, const StoreClients* clients,
                               UninstallEntry* e, Game* g) {
    char key[600], display[400], install[400];
    key_path(key, sizeof key, root, name);
    RegValueRead reads[] = {
        {"DisplayName", display, sizeof display, false},
        {"UninstallString", e->uninstall, sizeof e->uninstall, false},
        {"InstallLocation", install, sizeof install, false},
        {"DisplayIcon", e->display_icon, sizeof e->display_icon, false},
    };
    reg_strings(key, reads, 4, nullptr);
    // reads[0] is DisplayName: a key without one has no name to show, so it is dropped before the
    // stores are tried.
    if (!reads[0].found) return false;
    // Some installers write the folder in double quotes.
    size_t length = strlen(install);
    if (length >= 2 && install[0] == '"' && install[length - 1] == '"') {
        // For "D:\X" with its quotes, 6 characters, the 4 inner ones move to the front and the new
        // end is set at index 4. The ranges overlap, hence memmove.
        memmove(install, install + 1, length - 2);
        install[length - 2] = 0;
    }
    forward_slashes(install);
    trim_trailing_slashes(install);
    // The folder is where a program starts and what a launcher is told to open.
    if (install[0] && !is_safe_store_path(install)) return false;
    e->key_name = name;
    e->clients = clients;
    // The one record is used again for every key, so leftovers of the last key must go before the
    // tests fill it.
    memset(g, 0, sizeof *g);
    COPY_FIELD(g->name, display);
    COPY_FIELD(g->install_dir, install);

    typedef Outcome (*StoreTest)(const UninstallEntry*, Game*);
    static const StoreTest TESTS[] = {try_blizzard, try_amazon, try_riot, try_rockstar, try_ea};
    // The first test that answers TAKE or PASS_OVER decides.
    for (StoreTest test : TESTS) {
        Outcome o = test(e, g);
        if (o == TAKE) return true;
        if (o == PASS_OVER) return false;
    }
    return false;
}

int scan_uninstall_keys(Game* list, int count, int max) {
    RegName* names = (RegName*)malloc(sizeof(RegName) * UNINSTALL_MAX_KEYS);
    Game* g = (Game*)malloc(sizeof(Game));
    UninstallEntry* e = (UninstallEntry*)malloc(sizeof(UninstallEntry));
    if (names && g && e) {
        StoreClients clients;
        // Done once before the pass, as every Battle.net or Rockstar entry needs the same client
        // paths.
        find_clients(&clients);
        for (const char* root : UNINSTALL_ROOTS) {
            int n = reg_subkeys(root, names, UNINSTALL_MAX_KEYS, nullptr);
            for (int i = 0; i < n && count < max; i++)
                if (read_uninstall_key(root, names[i].text, &clients, e, g))
                    count = library_add_store_game(list, count, max, g);
        }
    }
    free(e);
    free(g);
    free(names);
    return count;
}
