// GOG games: the registry's list of installs, each read from its folder's goggame-*.info files
// (the base game's before any DLC's), else from the registry's own "exe" and "gameName".
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "art/json.h"
#include "library/store_text.h"
#include "library/stores.h"
#include "platform/platform.h"

// Finds installed games from registry keys and turns each into a record that starts its program
// directly. The install folder's info files are tried first, because they also give arguments and
// a working folder; the key's own values are the fallback. Paths and arguments are checked before
// they enter a record. Finished records go through library_add_store_game, which drops repeated
// ids and folders and installs whose folder is gone.
static const char GOG_GAMES_KEY[] = "HKLM\\SOFTWARE\\WOW6432Node\\GOG.com\\Games";

// ---- goggame-*.info files -----------------------------------------------------------------------

struct InfoFiles {
    // Names are gathered before any file is opened, because the choice between them needs more
    // than one pass.
    char names[GOG_MAX_INFO_FILES][260];
    int count;
};

// Only s is folded, so tail must be given in lower case: ".INFO" matches ".info". The "goggame-"
// prefix is compared elsewhere, with case.
static bool ends_with_nocase(const char* s, const char* tail) {
    size_t n = strlen(s), t = strlen(tail);
    if (n < t) return false;
    for (size_t i = 0; i < t; i++) {
        char c = s[n - t + i];
        if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
        if (c != tail[i]) return false;
    }
    return true;
}

static void visit_info_file(const char* name, bool is_folder, void* context) {
    InfoFiles* files = (InfoFiles*)context;
    if (is_folder || files->count >= GOG_MAX_INFO_FILES) return;
    if (strncmp(name, "goggame-", 8) != 0 || !ends_with_nocase(name, ".info")) return;
    // A name that does not fit is skipped, since a cut one would point to a different file.
    if (strlen(name) >= sizeof files->names[0]) return;
    snprintf(files->names[files->count++], sizeof files->names[0], "%s", name);
}

static bool only_digits(const char* s) { return is_plain_word(s, "") && strspn(s, "0123456789") == strlen(s); }

// A string member, or a whole number written as a number (older files), as text.
static void member_text(const JsonValue* object, const char* key, char* out, size_t width) {
    // Below 1e15 a double holds whole numbers exactly, so 1207658924 comes out with the same
    // digits.
    const JsonValue* v = json_member(object, key);
    if (v && v->kind == JSON_NUMBER && v->number >= 0 && v->number < 1e15)
        snprintf(out, width, "%.0f", v->number);
    else
        snprintf(out, width, "%s", json_string(v, ""));
}

// The play task to start: the first with a "path", or a later one with a "path" marked primary.
static const JsonValue* chosen_task(const JsonValue* root) {
    // With tasks A (path), B (primary, no path) and C (path, primary), A is taken, B skipped and C
    // replaces A. If several with a path are primary, the last wins. The result points into the
    // parsed document and must be used before json_free.
    const JsonValue* tasks = json_member(root, "playTasks");
    if (!tasks || tasks->kind != JSON_ARRAY) return nullptr;
    const JsonValue* chosen = nullptr;
    for (const JsonValue* t = tasks->first_child; t; t = t->next) {
        const JsonValue* path = json_member(t, "path");
        if (!path || path->kind != JSON_STRING) continue;
        const JsonValue* primary = json_member(t, "isPrimary");
        if (!chosen || (primary && primary->kind == JSON_TRUE)) chosen = t;
    }
    return chosen;
}

static bool read_info_file(const char* folder, const char* name, bool base_only, Game* game) {
    char path[700];
    if (!join_path(path, sizeof path, folder, name)) return false;
    FileText file = read_whole_file(path);
    if (!file.data) return false;
    JsonDoc* doc = json_parse_bytes(file.data, file.size);
    free_file_text(&file);
    if (!doc) return false;

    const JsonValue* root = json_root(doc);
    const JsonValue* task = chosen_task(root);
    char id[96], root_id[96], title[400], program[400], arguments[640], install[400];
    member_text(root, "gameId", id, sizeof id);
    member_text(root, "rootGameId", root_id, sizeof root_id);
    // A file without a root id counts as its own root, and so as a base game.
    if (!root_id[0]) snprintf(root_id, sizeof root_id, "%s", id);
    snprintf(title, sizeof title, "%s", json_string(json_member(root, "name"), ""));
    // For a base game both ids are equal; a DLC names another game as its root, and is refused
    // while base_only is set.
    bool ok = task && title[0] && only_digits(id) && (!base_only || strcmp(root_id, id) == 0);
    if (ok) {
        ok = join_path(program, sizeof program, folder, json_string(json_member(task, "path"), ""));
        // The arguments go onto the command line as they are: nothing that could change it.
        int n = snprintf(arguments, sizeof arguments, "%s", json_string(json_member(task, "arguments"), ""));
        // A length of 640 or more means the text was cut, and the file is refused: shortened
        // arguments could mean something else.
        ok = ok && n >= 0 && (size_t)n < sizeof arguments && is_safe_argument_text(arguments);
        // The working folder is taken relative to the install folder; without one the install
        // folder itself is used.
        const char* work = json_string(json_member(task, "workingDir"), "");
        if (work[0])
            ok = ok && join_path(install, sizeof install, folder, work);
        else
            snprintf(install, sizeof install, "%s", folder);
    }
    // The values needed are in local arrays by now, so the document can go whether or not they
    // passed.
    json_free(doc);
    if (!ok) return false;
    forward_slashes(program);
    forward_slashes(install);
    trim_trailing_slashes(install);
    // The paths are checked in the final form that the record will hold, after joining and slash
    // changes.
    if (!is_safe_store_path(program) || !is_safe_store_path(install)) return false;

    // Written only after the last check, so a refused file leaves the caller's record alone and
    // the next file can be tried with it. launch_url stays empty.
    memset(game, 0, sizeof *game);
    COPY_FIELD(game->store, "GOG");
    COPY_FIELD(game->id, id);
    COPY_FIELD(game->name, title);
    COPY_FIELD(game->program_path, program);
    COPY_FIELD(game->arguments, arguments);
    COPY_FIELD(game->install_dir, install);
    return true;
}

// Say a DLC with id 2 and root 1 is listed before the base game with id 1. The first pass refuses
// the DLC and takes the base game. Only if no base file can be used does the second pass accept
// the DLC's. An empty folder gives false.
bool gog_info_game(const char* folder, Game* game) {
    InfoFiles files;
    files.count = 0;
    if (list_folder(folder, visit_info_file, &files) < 0) return false;
    // The base game's file first, whatever order the folder lists them in; then any that reads.
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < files.count; i++)
            if (read_info_file(folder, files.names[i], pass == 0, game)) return true;
    return false;
}

// ---- the registry's list ----------------------------------------------------------------------

static bool read_gog_install(const char* name, Game* g) {
    char key[600], folder[400];
    snprintf(key, sizeof key, "%s\\%s", GOG_GAMES_KEY, name);
    if (!reg_string(key, "path", folder, sizeof folder, nullptr)) return false;
    forward_slashes(folder);
    trim_trailing_slashes(folder);
    if (!is_safe_store_path(folder)) return false;
    if (gog_info_game(folder, g)) return true;

    // Reached when no info file could be used. Both values are required here, and the record gets
    // no arguments.
    char exe[400], title[400];
    if (!reg_string(key, "exe", exe, sizeof exe, nullptr) || !reg_string(key, "gameName", title, sizeof title, nullptr))
        return false;
    forward_slashes(exe);
    // The key's name stands as the id and goes into the store's web addresses.
    if (!is_safe_store_path(exe) || !is_plain_word(name, "")) return false;
    memset(g, 0, sizeof *g);
    COPY_FIELD(g->store, "GOG");
    COPY_FIELD(g->id, name);
    COPY_FIELD(g->name, title);
    COPY_FIELD(g->program_path, exe);
    COPY_FIELD(g->install_dir, folder);
    return true;
}

int scan_gog(Game* list, int count, int max) {
    RegName* names = (RegName*)malloc(sizeof(RegName) * GOG_MAX_KEYS);
    Game* g = (Game*)malloc(sizeof(Game));
    if (names && g) {
        // The count moves only when a game is really added, so refused keys use up no room in the
        // list.
        int n = reg_subkeys(GOG_GAMES_KEY, names, GOG_MAX_KEYS, nullptr);
        for (int i = 0; i < n && count < max; i++)
            if (read_gog_install(names[i].text, g)) count = library_add_store_game(list, count, max, g);
    }
    // Either pointer may be null here if its allocation failed; free accepts that.
    free(g);
    free(names);
    return count;
}
