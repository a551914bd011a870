// Test helpers built on the platform layer, so they behave the same natively and under Wine.
#include "support/test_support.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "platform/platform.h"

std::string fixture_path(const char* relative) {
    return std::string(SOFA_FIXTURES) + "/" + relative;
}

// Works depth first: files and sub-folders go before the folder that holds them. Results of the
// deletions are not checked, so this is best effort.
static void remove_tree(const std::string& path) {
    struct Ctx {
        std::string base;
    } ctx{path};
    list_folder(
        path.c_str(),
        [](const char* name, bool is_folder, void* c) {
            std::string p = ((Ctx*)c)->base + "/" + name;
            if (is_folder)
                remove_tree(p);
            else
                delete_file(p.c_str());
        },
        &ctx);
    remove_folder(path.c_str());
}

bool make_many_folders(const std::string& folder, int count) {
    make_folders(folder.c_str());
    // With count 250 this makes g0 and g1 with a hundred folders each, then g2 with fifty; a count
    // of 0 makes only the outer folder.
    for (int group = 0; group * 100 < count; group++) {
        std::string sub = folder + "/g" + std::to_string(group);
        if (!create_folder(sub.c_str())) return false;
        for (int i = 0; i < 100 && group * 100 + i < count; i++)
            if (!create_folder((sub + "/f" + std::to_string(i)).c_str())) return false;
    }
    return true;
}

std::string scratch_folder(const char* name) {
    // Atomic, so calls from several threads of one process still get different numbers.
    static std::atomic<int> serial{0};
    char base[300];
    if (env_get("SOFA_TEST_TMP", base, sizeof base) <= 0) {
#if defined(SOFA_WIN32)
        if (env_get("TEMP", base, sizeof base) <= 0) snprintf(base, sizeof base, "C:/windows/temp");
#else
        snprintf(base, sizeof base, "/tmp");
#endif
    }
    // Callers join and split these paths on forward slashes, and write_test_file looks for nothing
    // else when it finds the parent folder.
    for (char* p = base; *p; p++)
        if (*p == '\\') *p = '/';
    char path[600];
    snprintf(path, sizeof path, "%s/sofa-test-%lld-%d-%s", base, (long long)wall_seconds() % 100000,
             serial++, name);
    // The seconds wrap at 100000 and the serial restarts with each process, so a path can come
    // round again; clearing it first keeps old files out of the new test.
    remove_tree(path);
    make_folders(path);
    return path;
}

bool write_test_file(const std::string& path, const std::string& bytes) {
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) make_folders(path.substr(0, slash).c_str());
    FILE* f = open_file(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, and its result counts because buffered bytes may only
    // fail when flushed.
    return fclose(f) == 0 && ok;
}

std::string read_test_file(const std::string& path) {
    FILE* f = open_file(path.c_str(), "rb");
    if (!f) return "";
    std::string out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    fclose(f);
    return out;
}

bool copy_tree(const std::string& from, const std::string& to) {
    make_folders(to.c_str());
    struct Ctx {
        std::string from, to;
        bool ok;
    } ctx{from, to, true};
    int n = list_folder(
        from.c_str(),
        [](const char* name, bool is_folder, void* c) {
            Ctx* x = (Ctx*)c;
            std::string a = x->from + "/" + name, b = x->to + "/" + name;
            if (is_folder)
                x->ok = copy_tree(a, b) && x->ok;
            else
                x->ok = write_test_file(b, read_test_file(a)) && x->ok;
        },
        &ctx);
    return n >= 0 && ctx.ok;
}

static void replace_all(std::string& s, const std::string& what, const std::string& with) {
    // The search resumes after the inserted text, so a replacement that contains the searched
    // text, as a doubled backslash contains a single one, can't loop for ever.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

std::string lay_steam_fixture(const std::string& dest) {
    std::string steam = dest + "/Steam", library2 = dest + "/SteamLibrary2";
    copy_tree(fixture_path("steam"), steam);
    copy_tree(fixture_path("steam_library2"), library2);
    std::string vdf = read_test_file(steam + "/steamapps/libraryfolders.vdf.in");
    std::string escaped = library2;
    // The literal is two backslashes, so C:/a/b becomes C:\\a\\b, the escaped form a .vdf string
    // needs.
    replace_all(escaped, "/", "\\\\");
    replace_all(vdf, "@STEAM@", steam);
    replace_all(vdf, "@LIBRARY2_ESCAPED@", escaped);
    replace_all(vdf, "@MISSING@", dest + "/NoSuchLibrary");
    write_test_file(steam + "/steamapps/libraryfolders.vdf", vdf);
    int64_t now = wall_seconds();
    // Times are set after the copying, since writing the files would stamp them with the present.
    file_set_modified((steam + "/userdata/111/config/localconfig.vdf").c_str(), now - 86400);
    file_set_modified((steam + "/userdata/222/config/localconfig.vdf").c_str(), now - 60);
    return steam;
}

Game make_game(const char* store, const char* id, const char* name) {
    Game g;
    memset(&g, 0, sizeof g);
    COPY_FIELD(g.store, store);
    COPY_FIELD(g.id, id);
    COPY_FIELD(g.name, name);
    return g;
}

// ---- registry fixtures ----------------------------------------------------------------------

static std::string reg_escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

RegFixture::RegFixture(const std::string& root_name) : root(root_name) {
    // The minus sign makes regedit delete the key and all below it, so values from an earlier
    // import don't linger. It must precede the key sections.
    text = "Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CURRENT_USER\\Software\\SofabayTests\\" + root + "]\r\n";
}

// Opens the section that later str, expand and dword calls fill, so call it before them.
// Backslashes in the name stay single, as section headers aren't escaped.
RegFixture& RegFixture::key(const std::string& name) {
    text += "\r\n[HKEY_CURRENT_USER\\Software\\SofabayTests\\" + root + "\\" + name + "]\r\n";
    return *this;
}

RegFixture& RegFixture::str(const std::string& value, const std::string& data) {
    text += "\"" + reg_escape(value) + "\"=\"" + reg_escape(data) + "\"\r\n";
    return *this;
}

RegFixture& RegFixture::expand(const std::string& value, const std::string& data) {
    char hex[8];
    std::string line = "\"" + reg_escape(value) + "\"=hex(2):";
    // The loop runs one step past the data to write the terminator: "A" gives 41,00,00,00, with no
    // comma after the last pair.
    for (size_t i = 0; i <= data.size(); i++) {  // ASCII data, as UTF-16 with its terminator
        unsigned char c = i < data.size() ? (unsigned char)data[i] : 0;
        snprintf(hex, sizeof hex, "%02x,00%s", c, i < data.size() ? "," : "");
        line += hex;
    }
    text += line + "\r\n";
    return *this;
}

RegFixture& RegFixture::dword(const std::string& value, unsigned data) {
    char hex[16];
    snprintf(hex, sizeof hex, "%08x", data);
    text += "\"" + reg_escape(value) + "\"=dword:" + hex + "\r\n";
    return *this;
}

// UTF-8 to UTF-16LE with a byte-order mark (no surrogates needed in fixtures beyond the BMP).
static std::string utf16_with_bom(const std::string& s) {
    std::string out("\xFF\xFE", 2);
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        unsigned cp;
        int n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else { cp = '?'; n = 1; }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes E9, written as E9
        // 00. The size check stops a sequence cut off at the end of the text.
        for (int k = 1; k < n && i + k < s.size(); k++) cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
        i += n;
        out += (char)(cp & 0xFF);
        out += (char)(cp >> 8);
    }
    return out;
}

bool RegFixture::import() {
#if defined(SOFA_WIN32)
    std::string folder = scratch_folder(("reg-" + root).c_str());
    std::string file = folder + "/fixture.reg";
    if (!write_test_file(file, utf16_with_bom(text))) return false;
    for (char& c : file)
        if (c == '/') c = '\\';
    std::string command = "\"C:\\windows\\regedit.exe\" /S \"" + file + "\"";
    ProcessStarted started;
    // The exit code starts as a failure, so only a zero stored by the wait counts as success.
    uint32_t error = 0, code = 1;
    if (!process_start(command.c_str(), "C:\\windows", &started, &error)) return false;
    bool ended = process_wait(started.process, 120000, &code);
    process_close(&started.process);
    job_close(&started.job);
    if (!ended || code != 0) return false;
    // Set only after a successful import, so a failed one leaves the variable as it was.
    env_set("SOFA_REG_ROOT", ("Software\\SofabayTests\\" + root).c_str());
    return true;
#else
    return false;
#endif
}
