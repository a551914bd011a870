// PC games in the user's folders: the walk that decides which folder is one game, the choice of
// the program that starts it, GOG installs taken from their info files, and single games. The
// emulation walk appends its games to the same list afterwards; the summary line is its too.
#include "library/pc_games.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "emulation/emulators.h"
#include "library/stores.h"
#include "platform/platform.h"
#include "platform/text.h"

// Folding only drops characters, so a name or path below 400 bytes fits its folded buffer.
// GAME_NAME_WIDTH counts the closing NUL, hence the cut at 127.
enum { FOLDED_WIDTH = 400, ENGINE_COMPARED = 62, GAME_NAME_WIDTH = 128 };

// Folders no game lives in: systems, stores' own libraries, runtimes and a game's own clutter.
static const char* const NEVER_ENTERED[] = {
    "windows", "programfiles", "programfilesx86", "programdata", "users", "recyclebin",
    "systemvolumeinformation", "recovery", "perflogs", "epicgames", "steamlibrary", "steamapps", "steam",
    "origingames", "eagames", "ubisoft", "ubisoftgamelauncher", "battlenet", "riotgames", "xboxgames",
    "windowsapps", "goggalaxy", "amazongames", "itch", "msbuild", "nvidia", "amd", "intel", "commonredist",
    "redist", "redistributables", "directx", "dotnet", "vcredist", "support", "installers", "installer",
    "prereqs", "prerequisites", "easyanticheat", "battleye", "logs", "saves", "screenshots", "mods",
    "shadercache", "cache", "dosdevices", "compatdata",
};
// A comma left out between two words would join them into one string without an error; the count
// then no longer agrees and the build stops. Change the number with the list.
static_assert(sizeof NEVER_ENTERED / sizeof NEVER_ENTERED[0] == 49, "49 folders never entered");

// Folders that belong to the game above them rather than being games of their own.
static const char* const PART_OF_GAME[] = {
    "bin", "bin32", "bin64", "binwin64", "binwin32", "x64", "x86", "win64", "win32", "binaries", "binary",
    "game", "games", "release", "build", "exe", "windows", "win", "pc", "retail", "client", "app", "program",
    "64bit", "32bit", "shipping", "engine", "data", "content", "main", "launcher", "dist", "x64vk", "x64dx12",
    "x64dx11", "win64dx12", "dx12", "dx11", "vk", "steam", "gog", "epic",
};
static_assert(sizeof PART_OF_GAME / sizeof PART_OF_GAME[0] == 42, "42 part-of-a-game folders");

// These words are in PART_OF_GAME too, so such a folder is walked under its parent's name, and
// make_pc_game also weighs its program against the parent's.
static const char* const SIXTY_FOUR_BIT[] = {"x64", "bin64", "win64", "64bit", "binwin64"};

// ---- names ----------------------------------------------------------------------------------

void fold_name(const char* text, char* out, size_t width) {
    // "Bin-Win64" becomes "binwin64". Bytes outside ASCII are dropped, so a name written wholly in
    // another script folds to an empty string, which callers must allow for. A width of 0 writes
    // nothing.
    size_t n = 0;
    for (const char* p = text; *p && n + 1 < width; p++) {
        char c = ascii_lower(*p);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out[n++] = c;
    }
    if (width) out[n] = 0;
}

// The match is on the whole word and the case matters, so the caller has to pass a name that went
// through fold_name.
template <size_t N>
static bool in_list(const char* const (&list)[N], const char* folded) {
    for (const char* word : list)
        if (strcmp(word, folded) == 0) return true;
    return false;
}

bool is_never_entered_folder(const char* folded) { return in_list(NEVER_ENTERED, folded); }
bool is_part_of_game_folder(const char* folded) { return in_list(PART_OF_GAME, folded); }
bool is_64_bit_folder(const char* folded) { return in_list(SIXTY_FOUR_BIT, folded); }

static bool ends_with_exe(const char* name) {
    size_t n = strlen(name);
    // More than four bytes are asked for, so a file named just ".exe" is refused and the indices
    // below stay inside the name.
    return n > 4 && name[n - 4] == '.' && ascii_lower(name[n - 3]) == 'e' && ascii_lower(name[n - 2]) == 'x' &&
           ascii_lower(name[n - 1]) == 'e';
}

// The game's name for a record: '_' as spaces, cut at 127 bytes without splitting a character.
static void game_name_of(const char* text, char out[GAME_NAME_WIDTH]) {
    size_t n = strlen(text);
    if (n > GAME_NAME_WIDTH - 1) {
        // text[n] is the first byte left out. While it is a UTF-8 continuation byte the cut would
        // fall inside a character, so it moves back: with a two-byte character at 126 and 127, n
        // goes from 127 to 126 and the whole character is dropped.
        n = GAME_NAME_WIDTH - 1;
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) n--;
    }
    for (size_t i = 0; i < n; i++) out[i] = text[i] == '_' ? ' ' : text[i];
    out[n] = 0;
}

static const char* last_component(const char* path) {
    // Only '/' counts, so backslashes must be converted beforehand. A path that ends in '/' gives
    // an empty string.
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// ---- the list -------------------------------------------------------------------------------

bool candidates_start(FolderCandidates* c, Game* games, int max, const Game* store_games, int store_game_count,
                      const Settings* settings) {
    // Clearing first leaves both heap pointers null until they are set, which candidates_end
    // relies on when an allocation fails.
    memset(c, 0, sizeof *c);
    c->games = games;
    c->max = max > 0 ? max : 0;
    c->store_games = store_games;
    c->store_game_count = store_game_count;
    c->settings = settings;
    // At least one element is asked for, because calloc may return null for a size of zero and
    // that would be taken for a lack of memory.
    c->keys = (char (*)[CANDIDATE_KEY_WIDTH])calloc((size_t)(c->max ? c->max : 1), CANDIDATE_KEY_WIDTH);
    c->scores = (double*)calloc((size_t)(c->max ? c->max : 1), sizeof(double));
    if (!c->keys || !c->scores) {
        // One of the two blocks may have been allocated; free ignores the null one.
        candidates_end(c);
        return false;
    }
    return true;
}

void candidates_end(FolderCandidates* c) {
    // The games array belongs to the caller and stays. The pointers are nulled below, so a second
    // call frees nothing.
    free(c->keys);
    free(c->scores);
    c->keys = nullptr;
    c->scores = nullptr;
}

// The first record that shares the key or the id decides: the new game either replaces it or is
// dropped, and no second record is made. `changes` moves only when the list did, which
// pc_folder_finish uses to learn whether a folder's sub-folders gave a game.
void add_candidate(FolderCandidates* c, const Game* game, const char* key, double score) {
    for (int i = 0; i < c->store_game_count; i++)
        if (strcmp(c->store_games[i].store, game->store) == 0 && strcmp(c->store_games[i].id, game->id) == 0) return;
    for (int i = 0; i < c->count; i++) {
        if (!same_path(c->keys[i], key) && strcmp(c->games[i].id, game->id) != 0) continue;
        // On equal scores the record found first stays.
        if (score > c->scores[i]) {
            c->games[i] = *game;
            // The date comes from the path used as the key, which is the game's top folder, or the
            // program itself for a single game. It overwrites whatever the record brought along.
            c->games[i].added = file_info(key).created;
            copy_text(c->keys[i], CANDIDATE_KEY_WIDTH, key);
            c->scores[i] = score;
            c->changes++;
        }
        return;
    }
    // This test comes after the search for duplicates, so a full list can still have a record
    // replaced by a better one.
    if (c->count >= c->max) return;
    c->games[c->count] = *game;
    c->games[c->count].added = file_info(key).created;
    copy_text(c->keys[c->count], CANDIDATE_KEY_WIDTH, key);
    c->scores[c->count] = score;
    c->count++;
    c->changes++;
}

// ---- one folder's listing -------------------------------------------------------------------

void sub_folders_free(SubFolders* s) {
    free(s->names);
    *s = SubFolders{};
}

const char* sub_folder_next(const SubFolders* s, size_t* next) {
    // Nothing marks the end of the names, so callers must stop after `count` of them. For "a" and
    // "bin" the offset goes 0, 2, 6.
    const char* name = s->names + *next;
    *next += strlen(name) + 1;
    return name;
}

// What visit_entry carries from one entry to the next. `best` points to the caller's buffer of
// PROGRAM_PATH_WIDTH bytes, and `subs` is null when sub-folders are not wanted.
struct ProgramSearch {
    const char* folder;
    char folded_game[FOLDED_WIDTH];
    char* best;
    double score;
    SubFolders* subs;
    bool failed;  // out of memory for the sub-folders' names
};

static bool starts_with(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

static void keep_sub_folder(ProgramSearch* s, const char* name) {
    size_t n = strlen(name);
    // A name that is too long is left out here, and pc_folder_sub then passes over that folder
    // because it meets only the names kept.
    if (n > SUB_FOLDER_NAME_MAX) return;
    SubFolders* subs = s->subs;
    if (subs->used + n + 1 > subs->room) {
        size_t room = subs->room ? subs->room * 2 : 1024;
        while (room < subs->used + n + 1) room *= 2;
        // The result goes to a separate pointer first: when realloc fails the old block still
        // exists, and `subs` must keep owning it so that it can be freed.
        char* names = (char*)realloc(subs->names, room);
        if (!names) {
            s->failed = true;
            return;
        }
        subs->names = names;
        subs->room = room;
    }
    memcpy(subs->names + subs->used, name, n + 1);
    subs->used += n + 1;
    subs->count++;
}

static void visit_entry(const FolderEntry* e, void* context) {
    ProgramSearch* s = (ProgramSearch*)context;
    const char* name = e->name;
    if (e->is_folder) {
        // This looks at the raw name because folding would drop these leading characters: ".steam"
        // would fold to "steam".
        if (!s->subs || name[0] == '$' || name[0] == '.' || name[0] == '_') return;
        char folded[FOLDED_WIDTH];
        fold_name(name, folded, sizeof folded);
        if (!is_never_entered_folder(folded)) keep_sub_folder(s, name);
        return;
    }
    size_t n = strlen(name);
    // "goggame-" and ".info" take 13 bytes, so n > 13 asks for at least one character between them
    // and keeps name + n - 5 within the name.
    if (s->subs && n > 13 && strncmp(name, "goggame-", 8) == 0 && same_ascii_nocase(name + n - 5, ".info"))
        s->subs->has_gog_info = true;
    if (!ends_with_exe(name) || is_helper_program(name)) return;
    char path[PROGRAM_PATH_WIDTH + 1];
    int m = snprintf(path, sizeof path, "%s/%s", s->folder, name);
    // A path of exactly 400 bytes would fit this buffer but not `best`, which needs one of its 400
    // bytes for the NUL.
    if (m < 0 || m >= PROGRAM_PATH_WIDTH) return;  // the whole path must stay below 400 bytes
    if (catalogue_name_of_program(path)[0]) return;
    // An empty file still scores 1, above the starting score of -1, so a lone program is found
    // whatever its size.
    double score = e->size > 0 ? (double)e->size : 1.0;
    char folded[FOLDED_WIDTH];
    fold_name(name, folded, sizeof folded);
    size_t f = strlen(folded);
    if (f >= 3) folded[f - 3] = 0;  // the "exe"
    // Either name may be the start of the other: folder "Portal 2" folds to "portal2" and
    // "portal.exe" to "portal", which match. Empty strings are kept out because an empty prefix
    // matches everything. The bonus of 1e12 outweighs the size of any file below about 999 GB.
    if (folded[0] && s->folded_game[0] &&
        (starts_with(folded, s->folded_game) || starts_with(s->folded_game, folded)))
        score += SCORE_NAME_MATCH;
    // A 50 MB "game64.exe" gets 1.05e9 and beats an 80 MB "game.exe" with 8e7, provided both or
    // neither have the name bonus.
    if (strstr(folded, "64")) score += SCORE_64_BIT;
    // A tie keeps the program listed first.
    if (score > s->score) {
        s->score = score;
        memcpy(s->best, path, (size_t)m + 1);
    }
}

static void listing_add(const FolderEntry* e, void* context) {
    FolderListing* l = (FolderListing*)context;
    // Once memory has run out the later entries are ignored, so a partial listing is the start of
    // the folder without gaps.
    if (l->failed) return;
    size_t n = strlen(e->name);
    if (l->count == l->capacity) {
        int capacity = l->capacity ? l->capacity * 2 : 64;
        ListedEntry* grown = (ListedEntry*)realloc(l->entries, (size_t)capacity * sizeof(ListedEntry));
        if (!grown) {
            l->failed = true;
            return;
        }
        l->entries = grown;
        l->capacity = capacity;
    }
    if (l->used + n + 1 > l->room) {
        size_t room = l->room ? l->room * 2 : 4096;
        while (room < l->used + n + 1) room *= 2;
        char* grown = (char*)realloc(l->names, room);
        if (!grown) {
            l->failed = true;
            return;
        }
        l->names = grown;
        l->room = room;
    }
    // Names are kept as offsets, not pointers, since growing the block may move it. The count
    // rises only after both blocks have room, so an entry never lacks its name.
    memcpy(l->names + l->used, e->name, n + 1);
    l->entries[l->count++] = ListedEntry{(uint32_t)l->used, e->is_folder, e->size, e->created};
    l->used += n + 1;
}

bool take_listing(const char* folder, FolderListing* l) {
    *l = FolderListing{};
    // Running out of memory still returns true, with `failed` set. After false the listing is
    // still fit for listing_free, which scan_pc_folder and best_program both call in either case.
    return list_folder_entries(folder, listing_add, l) >= 0;
}

void listing_free(FolderListing* l) {
    free(l->entries);
    free(l->names);
    *l = FolderListing{};
}

bool best_program_in(const FolderListing* l, const char* folder, const char* game_name, char best[PROGRAM_PATH_WIDTH],
                     double* score, SubFolders* subs) {
    // From here the caller owns the sub-folder names and must free them, also when the result is
    // false.
    if (subs) *subs = SubFolders{};
    best[0] = 0;
    *score = 0;
    ProgramSearch s = {};
    s.folder = folder;
    fold_name(game_name, s.folded_game, sizeof s.folded_game);
    s.best = best;
    s.score = -1;
    s.subs = subs;
    for (int i = 0; i < l->count; i++) {
        const ListedEntry& e = l->entries[i];
        FolderEntry entry = {listing_name(l, i), e.is_folder, e.size, e.created};
        visit_entry(&entry, &s);
    }
    // Without a program the score stays 0 instead of the internal -1.
    if (best[0]) *score = s.score;
    // False means that memory ran out, not that no program was found. The outputs then hold what
    // the part that was read gave.
    return !s.failed && !l->failed;
}

bool best_program(const char* folder, const char* game_name, char best[PROGRAM_PATH_WIDTH], double* score,
                  SubFolders* subs) {
    FolderListing l;
    bool listed = take_listing(folder, &l);
    bool ok = listed ? best_program_in(&l, folder, game_name, best, score, subs) : false;
    // best_program_in did not run, so its outputs are set here. Unlike there, `subs` must not be
    // null.
    if (!listed) {
        *subs = SubFolders{};
        best[0] = 0;
        *score = 0;
    }
    listing_free(&l);
    return ok;
}

// ---- the walk -------------------------------------------------------------------------------

static bool user_added_emulator(const Settings* settings, const char* program) {
    // Null settings mean no emulators to compare with. Only entries the user added are checked
    // here; programs known to the catalogue were already dropped in visit_entry.
    if (!settings) return false;
    for (int i = 0; i < settings->emulator_count; i++) {
        const EmulatorEntry& e = settings->emulators[i];
        if (e.added_by_user && e.program[0] && same_path(e.program, program)) return true;
    }
    return false;
}

// Turns a folder's best program into a record; a 64-bit build in a sub-folder may take its place.
static void make_pc_game(FolderCandidates* c, const char* folder, const SubFolders* subs, const char* best_in,
                         double best_score, const char* game_name, const char* top_folder, const ProgramProbe* probes,
                         int probe_count) {
    char best[PROGRAM_PATH_WIDTH];
    copy_text(best, sizeof best, best_in);
    size_t at = 0;
    for (int i = 0; i < subs->count; i++) {
        const char* name = sub_folder_next(subs, &at);
        char folded[FOLDED_WIDTH];
        fold_name(name, folded, sizeof folded);
        // Other sub-folders need no look here: either the walk has been through them without
        // adding a game, or this folder was taken as the game at once.
        if (!is_64_bit_folder(folded)) continue;
        char path[PROGRAM_PATH_WIDTH];
        int n = snprintf(path, sizeof path, "%s/%s", folder, name);
        if (n < 0 || n >= (int)sizeof path) continue;
        char inner[PROGRAM_PATH_WIDTH];
        double inner_score = 0;
        const ProgramProbe* probe = nullptr;
        for (int k = 0; k < probe_count && !probe; k++)
            if (probes[k].listed && strcmp(probes[k].name, name) == 0) probe = &probes[k];
        // A probe spares a second listing of the sub-folder. Without a listed one, as when
        // scan_pc_folder passes none, the folder is listed here.
        if (probe) {
            copy_text(inner, sizeof inner, probe->best);
            inner_score = probe->score;
        } else {
            SubFolders inner_subs;
            best_program(path, game_name, inner, &inner_score, &inner_subs);
            sub_folders_free(&inner_subs);
        }
        // The bonus lets a somewhat smaller 64-bit build win. With the name matched in both, 80 MB
        // here scores 1e12 + 8e7 and 60 MB in "Win64" reaches 1e12 + 6e7 + 1e9. A program there
        // without the name match stays far behind one that has it.
        if (inner[0] && inner_score + SCORE_64_BIT >= best_score) {
            copy_text(best, sizeof best, inner);
            best_score = inner_score + SCORE_64_BIT;
        }
    }
    // Checked after the choice above, because the 64-bit build may be the program the user
    // registered as an emulator. No record is made then.
    if (user_added_emulator(c->settings, best)) return;
    Game g = {};
    COPY_FIELD(g.store, "PC");
    // single_game builds its id the same way, so a program found by the walk and also chosen by
    // the user meets its own record in add_candidate.
    path_id('x', best, g.id);
    game_name_of(game_name, g.name);
    COPY_FIELD(g.program_path, best);
    const char* slash = strrchr(best, '/');
    // The install folder is where the chosen program lies, so it may be the 64-bit sub-folder
    // rather than the top folder.
    size_t dir = slash ? (size_t)(slash - best) : 0;
    if (dir >= sizeof g.install_dir) dir = sizeof g.install_dir - 1;
    memcpy(g.install_dir, best, dir);
    g.install_dir[dir] = 0;
    g.size_bytes = 0;
    // The key is the top folder, so programs found in several inner folders of one game compete
    // for a single record.
    add_candidate(c, &g, top_folder, best_score);
}

static bool is_store_install(const FolderCandidates* c, const char* folder) {
    for (int i = 0; i < c->store_game_count; i++) {
        const char* dir = c->store_games[i].install_dir;
        // Only the install folder itself is compared. That is enough when the walk comes from
        // above, since a refused folder is not walked below either.
        if (dir[0] && same_path(dir, folder)) return true;
    }
    return false;
}

static void ignore_entry(const char*, bool, void*) {}

// The walk's steps, in order: enter (limits, store installs), read (GOG install, best program,
// sub-folders, Unreal layout), each sub-folder, finish (the folder's own game). A folder that is a
// game is not walked below; its game is made once the walk is back, which changes no order since
// nothing below it is added.

bool pc_folder_enter(FolderCandidates* c, const char* folder, int depth) {
    // The user's folder has depth 0, so folders down to ten levels below it are still entered.
    if (c->count >= c->max || depth > PC_WALK_DEPTH_MAX) return false;
    // Store installs count as visited too. The 6,000th folder is still walked; the next one sets
    // `too_big`.
    if (++c->folders_visited > PC_WALK_FOLDERS_MAX) {
        c->too_big = true;
        return false;
    }
    return !is_store_install(c, folder);
}

void pc_folder_read(FolderCandidates* c, PcFolder* f, const char* folder, const FolderListing* l,
                    const char* game_name) {
    // The fields are set before the first return, because pc_folder_finish runs after each read
    // and must find valid values.
    f->best[0] = 0;
    f->score = 0;
    f->subs = SubFolders{};
    f->next_sub = 0;
    f->subs_met = 0;
    f->descend = f->unreal = f->game_now = false;
    f->changes_before = c->changes;
    if (!l) return;  // a folder that can't be listed gives nothing
    best_program_in(l, folder, game_name, f->best, &f->score, &f->subs);
    // On success both `descend` and `game_now` stay false, so nothing below is walked and no
    // second record is made. When the info file gives no game, the ordinary rules go on.
    if (f->subs.has_gog_info) {
        Game gog;
        if (gog_info_game(folder, &gog)) {
            add_candidate(c, &gog, folder, SCORE_GOG_IN_FOLDER);
            return;
        }
    }
    // Folders that are never entered are not in `subs`, so a folder with "game.exe", "saves" and
    // "redist" counts as having no sub-folders. A program that doesn't match the name while
    // sub-folders exist has to wait: pc_folder_finish uses it only if they give nothing.
    if (f->best[0] && (f->score >= SCORE_NAME_MATCH || f->subs.count == 0)) {
        f->game_now = true;
        return;
    }
    size_t at = 0;
    for (int i = 0; i < f->subs.count && !f->unreal; i++) {
        const char* name = sub_folder_next(&f->subs, &at);
        char folded[FOLDED_WIDTH];
        fold_name(name, folded, sizeof folded);
        folded[ENGINE_COMPARED] = 0;
        // The name alone is not enough; a "Binaries" folder that can be listed must lie inside it.
        if (strcmp(folded, "engine") != 0) continue;
        char binaries[PROGRAM_PATH_WIDTH];
        int n = snprintf(binaries, sizeof binaries, "%s/%s/Binaries", folder, name);
        f->unreal = n > 0 && n < (int)sizeof binaries && list_folder(binaries, ignore_entry, nullptr) >= 0;
    }
    f->descend = true;
    f->changes_before = c->changes;
}

bool pc_folder_sub(const FolderCandidates* c, PcFolder* f, const char* name, const char* path, const char* game_name,
                   const char* top_folder, const char** sub_game_name, const char** sub_top_folder) {
    if (!f->descend || f->subs_met >= f->subs.count) return false;
    // The offset is saved only after a match. With Bin, Saves and Data listed but only Bin and
    // Data kept, Saves is compared with Data and refused, and Data is still next in line. Calls
    // out of listing order would break this.
    size_t at = f->next_sub;
    if (strcmp(sub_folder_next(&f->subs, &at), name) != 0) return false;  // a folder the PC walk leaves out
    f->next_sub = at;
    // Counted before the checks below, so that a folder whose path doesn't fit is still used up
    // and the ones after it stay in step.
    f->subs_met++;
    // No stop at `too_big` here: the count of folders is per user folder, and the next one is walked.
    if (c->count >= c->max || !path) return false;
    char folded[FOLDED_WIDTH];
    fold_name(name, folded, sizeof folded);
    // An inner folder keeps the name and key from above: "Portal/bin" is walked as "Portal". Any
    // other folder starts a game of its own. The outputs borrow the caller's strings, which must
    // outlive the walk below.
    bool part_of_game = f->unreal || is_part_of_game_folder(folded);
    *sub_game_name = part_of_game ? game_name : name;
    *sub_top_folder = part_of_game ? top_folder : path;
    return true;
}

void pc_folder_finish(FolderCandidates* c, PcFolder* f, const char* folder, const char* game_name,
                      const char* top_folder, const ProgramProbe* probes, int probe_count) {
    // The second case is the fallback: the folder has a program without the name match, and no
    // record was added or replaced below it.
    if (f->game_now || (f->descend && f->best[0] && c->changes == f->changes_before))
        make_pc_game(c, folder, &f->subs, f->best, f->score, game_name, top_folder, probes, probe_count);
    sub_folders_free(&f->subs);
}

void scan_pc_folder(FolderCandidates* c, const char* folder, int depth, const char* game_name,
                    const char* top_folder) {
    // Nothing has been allocated yet, so there is nothing to free on this return.
    if (!pc_folder_enter(c, folder, depth)) return;
    FolderListing l;
    bool listed = take_listing(folder, &l);
    PcFolder f;
    pc_folder_read(c, &f, folder, listed ? &l : nullptr, game_name);
    // A failed listing has a count of 0, so the loop is skipped while the finish and the freeing
    // below still run.
    for (int i = 0; i < l.count && f.descend; i++) {
        if (!l.entries[i].is_folder) continue;
        const char* name = listing_name(&l, i);
        char path[PROGRAM_PATH_WIDTH];
        int n = snprintf(path, sizeof path, "%s/%s", folder, name);
        const char *sub_name, *sub_top;
        // `path` may have been cut short, but then null is passed and the answer is false, so the
        // cut path is never walked.
        if (pc_folder_sub(c, &f, name, n >= 0 && n < (int)sizeof path ? path : nullptr, game_name, top_folder, &sub_name,
                          &sub_top))
            scan_pc_folder(c, path, depth + 1, sub_name, sub_top);
    }
    pc_folder_finish(c, &f, folder, game_name, top_folder, nullptr, 0);
    // This comes last because the names handed down to the sub-folders point into the listing. One
    // listing per level stays in memory during the walk.
    listing_free(&l);
}

void pc_walk_start(const char* user_folder, char* folder, size_t width, char* name, size_t name_width) {
    copy_text(folder, width, user_folder);
    for (char* p = folder; *p; p++)
        if (*p == '\\') *p = '/';
    // "D:/Games//" becomes "D:/Games", while "D:/" has three bytes and keeps its slash.
    size_t n = strlen(folder);
    while (n > 3 && folder[n - 1] == '/') folder[--n] = 0;
    // For a drive's root the last component is empty, so the name is the folder itself, "D:/".
    const char* last = last_component(folder);
    copy_text(name, name_width, last[0] ? last : folder);
}

bool single_game(const char* program_path, Game* game) {
    char path[PROGRAM_PATH_WIDTH];
    copy_text(path, sizeof path, program_path);
    for (char* p = path; *p; p++)
        if (*p == '\\') *p = '/';
    char* slash = strrchr(path, '/');
    if (!slash) return false;
    char folder[PROGRAM_PATH_WIDTH];
    memcpy(folder, path, (size_t)(slash - path));
    folder[slash - path] = 0;

    // The info file describes the game, but the program the user picked is the one that starts it.
    if (gog_info_game(folder, game)) {
        COPY_FIELD(game->program_path, path);
        return true;
    }
    memset(game, 0, sizeof *game);
    COPY_FIELD(game->store, "PC");
    path_id('x', path, game->id);
    // bin/Win64 and the like are the game's insides: its name is the folder above them.
    char name_from[PROGRAM_PATH_WIDTH];
    copy_text(name_from, sizeof name_from, folder);
    for (;;) {
        // "D:/Games/Portal/bin/Win64" loses "Win64", then "bin", and stops at "Portal". In
        // "D:/bin" the slash found is the first one, so the loop ends and the name stays "bin".
        char* cut = strrchr(name_from, '/');
        if (!cut || !memchr(name_from, '/', (size_t)(cut - name_from))) break;  // a drive's root is no name
        char folded[FOLDED_WIDTH];
        fold_name(cut + 1, folded, sizeof folded);
        if (!is_part_of_game_folder(folded)) break;
        *cut = 0;
    }
    game_name_of(last_component(name_from), game->name);
    COPY_FIELD(game->program_path, path);
    COPY_FIELD(game->install_dir, folder);
    // The record is filled in even when the program is missing, so callers must go by the result.
    FileInfo info = file_info(path);
    return info.exists && !info.is_folder;
}

void scan_pc_games(FolderCandidates* c) {
    // The settings are read without a null check, so the scan needs them, although
    // user_added_emulator accepts null.
    const Settings* s = c->settings;
    for (int i = 0; i < s->folder_count && c->count < c->max; i++) {
        if (!s->folders[i][0]) continue;
        char folder[PROGRAM_PATH_WIDTH], name[GAME_NAME_WIDTH * 2];
        pc_walk_start(s->folders[i], folder, sizeof folder, name, sizeof name);
        // The limit applies to each user folder separately; `too_big` is not reset and so speaks
        // for the whole scan.
        c->folders_visited = 0;
        scan_pc_folder(c, folder, 0, name, folder);
    }
    // Their score of 3e12 lets them replace a record of the same program that the walk has already
    // made.
    add_single_games(c);
}

void add_single_games(FolderCandidates* c) {
    const Settings* s = c->settings;
    for (int i = 0; i < s->single_game_count; i++) {
        Game g;
        // The key is the program's path, not its folder, so two programs picked from one folder
        // can both be listed, unless their ids are the same.
        if (s->single_games[i][0] && single_game(s->single_games[i], &g))
            add_candidate(c, &g, g.program_path, SCORE_SINGLE_GAME);
    }
}
