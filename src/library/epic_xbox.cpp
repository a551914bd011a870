// Epic games from the launcher's .item manifests, and Xbox / Microsoft Store games from the
// package repository's keys with each package's MicrosoftGame.config and AppxManifest.xml.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "library/store_text.h"
#include "library/stores.h"
#include "platform/platform.h"

// Two scanners add games to the caller's list and return the new count. The Epic one lists a
// folder of manifests and appends a record for each complete one through a callback. The Xbox one
// walks registry keys, joins what the key and two XML files say about a package, and leaves
// duplicates and missing folders to library_add_store_game. Both put ids into launch links without
// escaping, so the words are checked before a link is built. An entry that fails a check is
// skipped and the scan goes on.
static const char XBOX_PACKAGES_KEY[] =
    "HKCU\\Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";

// Ids that go into a link unescaped: letters, digits, '.', '_' and '-' only.
static const char LINK_WORD_EXTRA[] = "._-";

// ---- Epic -------------------------------------------------------------------------------------

struct EpicWalk {
    // The walk's state, passed through list_folder's context pointer. The list belongs to the
    // caller, and count starts at the games already in it, so new ones go after them.
    char folder[400];
    Game* list;
    int count;
    int max;
};

// The length test comes first: without it a short name would make the comparison start before the
// text.
static bool ends_with(const char* s, const char* tail) {
    size_t n = strlen(s), t = strlen(tail);
    return n >= t && memcmp(s + n - t, tail, t) == 0;
}

static void read_epic_manifest(EpicWalk* walk, const char* file_name) {
    char path[600];
    if (!join_path(path, sizeof path, walk->folder, file_name)) return;
    FileText file = read_whole_file(path);
    if (!file.data) return;
    // The text may lie in the file's bytes or in this separate buffer, so both are kept until the
    // last value is read and then freed on success and failure alike.
    char* owned = nullptr;
    const char* text = text_as_utf8(file.data, file.size, &owned);

    Game g;
    memset(&g, 0, sizeof g);
    // Read wider than their fields: a cut id would name another game in the link.
    char app_name[256], space[256], item[256], incomplete[16], size[32];
    bool ok = text != nullptr;
    if (ok) {
        manifest_value(text, "DisplayName", g.name, sizeof g.name);
        manifest_value(text, "AppName", app_name, sizeof app_name);
        manifest_value(text, "CatalogNamespace", space, sizeof space);
        manifest_value(text, "CatalogItemId", item, sizeof item);
        // A manifest without this key counts as a complete install.
        if (!manifest_value(text, "bIsIncompleteInstall", incomplete, sizeof incomplete)) incomplete[0] = 0;
        manifest_value(text, "InstallLocation", g.install_dir, sizeof g.install_dir);
        if (manifest_value(text, "InstallSize", size, sizeof size)) g.size_bytes = strtoll(size, nullptr, 10);
        // The limits refuse an overlong id instead of cutting it; g.id holds 95 characters and the
        // ending zero.
        ok = g.name[0] && strlen(app_name) < sizeof g.id && strlen(space) < 96 && strlen(item) < 96 &&
             is_plain_word(app_name, LINK_WORD_EXTRA) && is_plain_word(space, LINK_WORD_EXTRA) &&
             is_plain_word(item, LINK_WORD_EXTRA) && strcmp(incomplete, "true") != 0;
    }
    free(owned);
    free_file_text(&file);
    if (!ok) return;
    if (g.size_bytes < 0) g.size_bytes = 0;

    COPY_FIELD(g.store, "Epic");
    COPY_FIELD(g.id, app_name);
    // The doubled percent sign prints one, so the words "ns", "it" and "app" become
    // "ns%3Ait%3Aapp". The fixed parts take 62 characters; three words of 95 would make 347, more
    // than launch_url holds, which is why the length is checked as well.
    int n = snprintf(g.launch_url, sizeof g.launch_url,
                     "com.epicgames.launcher://apps/%s%%3A%s%%3A%s?action=launch&silent=true", space, item, app_name);
    if (n < 0 || (size_t)n >= sizeof g.launch_url) return;  // a cut link would open something else
    // A missing folder does not drop the game here; its added time just stays 0.
    if (g.install_dir[0]) {
        FileInfo info = file_info(g.install_dir);
        if (info.exists) g.added = info.created;
    }
    walk->list[walk->count++] = g;
}

// The callback returns nothing and so can't end the listing: once the list is full, further
// entries are passed over. Six characters is ".item" with at least one before it.
static void visit_epic_entry(const char* name, bool is_folder, void* context) {
    EpicWalk* walk = (EpicWalk*)context;
    if (is_folder || walk->count >= walk->max) return;
    if (strlen(name) < 6 || !ends_with(name, ".item")) return;
    read_epic_manifest(walk, name);
}

int scan_epic(Game* list, int count, int max) {
    EpicWalk walk;
    char data[300];
    if (env_get("PROGRAMDATA", data, sizeof data) < 1) snprintf(data, sizeof data, "C:/ProgramData");
    forward_slashes(data);
    snprintf(walk.folder, sizeof walk.folder, "%s/Epic/EpicGamesLauncher/Data/Manifests", data);
    walk.list = list;
    walk.count = count;
    walk.max = max;
    // The result is not needed: if no entry is visited, the count goes back as it came.
    list_folder(walk.folder, visit_epic_entry, &walk);
    return walk.count;
}

// ---- Xbox and the Microsoft Store ---------------------------------------------------------------

// "Name_Version_Arch_Resource_Publisher" gives "Name_Publisher"; false without two distinct '_'.
static bool family_name(const char* full_name, char* out, size_t width) {
    // "A.Game_1.0_x64__pub" gives "A.Game_pub": the part before the first '_' and the part from
    // the last one on, with its '_'.
    const char* first = strchr(full_name, '_');
    const char* last = strrchr(full_name, '_');
    if (!first || first == last) return false;
    int n = snprintf(out, width, "%.*s%s", (int)(first - full_name), full_name, last);
    return n > 0 && (size_t)n < width && (size_t)n < 200;
}

// Such texts name a resource to look up and are not themselves a title.
static bool unusable_display_name(const char* s) {
    return !s[0] || s[0] == '@' || strncmp(s, "ms-resource:", 12) == 0;
}

// Reads a package's XML file as UTF-8 text; false when it can't be read.
struct XmlFile {
    FileText file;
    char* owned;
    const char* text;
};

// The members are cleared before the first return, so free_xml may follow any result. It has to
// follow a failure too, since the bytes may be loaded although no text came of them.
static bool read_xml(const char* folder, const char* name, XmlFile* out) {
    char path[600];
    out->file = FileText{nullptr, 0};
    out->owned = nullptr;
    out->text = nullptr;
    if (!join_path(path, sizeof path, folder, name)) return false;
    out->file = read_whole_file(path);
    if (!out->file.data) return false;
    out->text = text_as_utf8(out->file.data, out->file.size, &out->owned);
    return out->text != nullptr;
}

static void free_xml(XmlFile* x) {
    free(x->owned);
    free_file_text(&x->file);
}

static bool read_xbox_package(const char* full_name, Game* g) {
    char key[600];
    char root[400];
    if (snprintf(key, sizeof key, "%s\\%s", XBOX_PACKAGES_KEY, full_name) >= (int)sizeof key) return false;
    char key_name[400];
    RegValueRead reads[] = {{"PackageRootFolder", root, sizeof root, false}, {"DisplayName", key_name, sizeof key_name, false}};
    reg_strings(key, reads, 2, nullptr);
    if (!reads[0].found) return false;
    forward_slashes(root);
    trim_trailing_slashes(root);

    char family[200];
    if (!family_name(full_name, family, sizeof family) || !is_plain_word(family, LINK_WORD_EXTRA)) return false;

    XmlFile config;
    if (!read_xml(root, "MicrosoftGame.config", &config)) {
        free_xml(&config);
        return false;
    }
    // This points into the file's text, so name and store_id are copied out before free_xml.
    const char* c = config.text;
    // Add-ons and downloadable content carry these; an app without an executable is not a game.
    bool game = !strstr(c, "<MainPackageDependency") && !strstr(c, "<AllowedProducts") &&
                !strstr(c, "TargetDeviceFamilyForDLC") && strstr(c, "<Executable");
    char name[400] = "";
    char store_id[32] = "";
    if (game) {
        snprintf(name, sizeof name, "%s", key_name);
        // The registry's name is preferred, then the config's DefaultDisplayName, then its
        // Identity name. Whichever is taken is tested once more after decoding.
        if (unusable_display_name(name)) {
            if (!xml_attribute(c, "ShellVisuals", "DefaultDisplayName", name, sizeof name) ||
                unusable_display_name(name))
                xml_attribute(c, "Identity", "Name", name, sizeof name);
        }
        xml_decode_entities(name);
        xml_element_text(c, "StoreId", store_id, sizeof store_id);
    }
    free_xml(&config);
    if (!game || unusable_display_name(name)) return false;

    XmlFile manifest;
    char app_id[96] = "";
    // If the manifest can't be read, app_id stays empty and goes to the check below like any other
    // value.
    if (read_xml(root, "AppxManifest.xml", &manifest)) xml_attribute(manifest.text, "Application", "Id", app_id, sizeof app_id);
    free_xml(&manifest);
    if (!is_plain_word(app_id, LINK_WORD_EXTRA)) return false;

    // The caller's record is untouched until every check has passed. It is reused from package to
    // package, so clearing it keeps the last game's values out.
    memset(g, 0, sizeof *g);
    COPY_FIELD(g->name, name);
    COPY_FIELD(g->store, "Xbox");
    // The StoreId also goes into the catalogue's web address: only a plain one is taken.
    COPY_FIELD(g->id, is_plain_word(store_id, "") ? store_id : family);
    // This always fits: 17 fixed characters, a family of at most 199, '!' and an app id of at most
    // 95 make 312, below the field's 320.
    snprintf(g->launch_url, sizeof g->launch_url, "shell:AppsFolder\\%s!%s", family, app_id);
    COPY_FIELD(g->install_dir, root);
    return true;
}

int scan_xbox(Game* list, int count, int max) {
    RegName* names = (RegName*)malloc(sizeof(RegName) * XBOX_MAX_PACKAGES);
    if (!names) return count;
    int n = reg_subkeys(XBOX_PACKAGES_KEY, names, XBOX_MAX_PACKAGES, nullptr);
    // One record serves all packages; if it can't be allocated, the loop does not start and the
    // count is unchanged.
    Game* g = (Game*)malloc(sizeof(Game));
    for (int i = 0; g && i < n && count < max; i++)
        if (read_xbox_package(names[i].text, g)) count = library_add_store_game(list, count, max, g);
    free(g);
    free(names);
    return count;
}
