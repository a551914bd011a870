// The stores' registry keys by full name, with the SOFA_REG_ROOT redirection. The wide-character
// calls are used so that non-ASCII key names and values reach us as UTF-8 whatever the code page.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"

enum { KEY_NAME_LIMIT = 699, WIDE_NAME = 400, WIDE_VALUE = 4096 };

static bool to_wide(const char* text, wchar_t* out, int width) {
    return MultiByteToWideChar(CP_UTF8, 0, text, -1, out, width) > 0;
}

// The key opened for reading in the 64-bit view; null with the reason in *error.
static HKEY open_store_key(const char* key_name, uint32_t* error) {
    HKEY root;
    if (strncmp(key_name, "HKLM\\", 5) == 0)
        root = HKEY_LOCAL_MACHINE;
    else if (strncmp(key_name, "HKCU\\", 5) == 0)
        root = HKEY_CURRENT_USER;
    else {
        *error = ERROR_INVALID_NAME;
        return nullptr;
    }
    char full[KEY_NAME_LIMIT + 1];
    char redirect[300];
    if (env_get("SOFA_REG_ROOT", redirect, sizeof redirect) > 0) {
        // Every key the scanners read can be laid under one key of the current user.
        snprintf(full, sizeof full, "%s\\%s", redirect, key_name);
        root = HKEY_CURRENT_USER;
    } else {
        snprintf(full, sizeof full, "%s", key_name + 5);
    }
    wchar_t wide[KEY_NAME_LIMIT + 1];
    if (!to_wide(full, wide, KEY_NAME_LIMIT + 1)) {
        *error = GetLastError();
        return nullptr;
    }
    HKEY key = nullptr;
    LONG r = RegOpenKeyExW(root, wide, 0, KEY_READ | KEY_WOW64_64KEY, &key);
    if (r != ERROR_SUCCESS) {
        *error = (uint32_t)r;
        return nullptr;
    }
    return key;
}

int reg_subkeys(const char* key_name, RegName* out, int max, uint32_t* os_error) {
    uint32_t error = 0;
    HKEY key = open_store_key(key_name, &error);
    if (os_error) *os_error = error;
    if (!key) return 0;
    int count = 0;
    for (DWORD index = 0; count < max; index++) {
        wchar_t name[WIDE_NAME];
        DWORD n = WIDE_NAME;
        LONG r = RegEnumKeyExW(key, index, name, &n, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_MORE_DATA) continue;  // far too long a name: left out
        if (r != ERROR_SUCCESS) break;
        int bytes = WideCharToMultiByte(CP_UTF8, 0, name, -1, out[count].text, REG_NAME_WIDTH, nullptr, nullptr);
        if (bytes <= 1) continue;  // empty, or 160 bytes or more in UTF-8
        count++;
    }
    RegCloseKey(key);
    return count;
}

// One value of an open key into out; false with the reason in *error.
static bool read_value(HKEY key, const char* value, char* out, size_t width, wchar_t* text, uint32_t* error) {
    if (width) out[0] = 0;
    wchar_t wide_value[WIDE_NAME];
    static wchar_t const empty[1] = {0};
    DWORD bytes = WIDE_VALUE * sizeof(wchar_t);
    if (!to_wide(value ? value : "", wide_value, WIDE_NAME)) {
        *error = GetLastError();
        return false;
    }
    // RRF_RT_REG_SZ without RRF_NOEXPAND also takes REG_EXPAND_SZ, expanded.
    LONG r = RegGetValueW(key, nullptr, value && value[0] ? wide_value : empty, RRF_RT_REG_SZ, nullptr, text, &bytes);
    if (r != ERROR_SUCCESS) {
        *error = (uint32_t)r;
        return false;
    }
    if (!text[0] || width < 2) {
        *error = ERROR_FILE_NOT_FOUND;  // present but empty counts as missing
        return false;
    }
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, (int)width, nullptr, nullptr);
    if (n > 1) return true;
    *error = GetLastError();
    out[0] = 0;
    return false;
}

bool reg_strings(const char* key_name, RegValueRead* reads, int count, uint32_t* os_error) {
    uint32_t error = 0;
    for (int i = 0; i < count; i++) {
        reads[i].found = false;
        if (reads[i].width) reads[i].out[0] = 0;
    }
    HKEY key = open_store_key(key_name, &error);
    if (key) {
        // The value text may be long; it lives on the heap so a scan's stack stays small.
        wchar_t* text = (wchar_t*)malloc(WIDE_VALUE * sizeof(wchar_t));
        if (!text) error = ERROR_NOT_ENOUGH_MEMORY;
        for (int i = 0; text && i < count; i++)
            reads[i].found = read_value(key, reads[i].value, reads[i].out, reads[i].width, text, &error);
        free(text);
        RegCloseKey(key);
    }
    if (os_error) *os_error = error;
    return key != nullptr;
}

bool reg_string(const char* key_name, const char* value, char* out, size_t width, uint32_t* os_error) {
    RegValueRead read = {value, out, width, false};
    reg_strings(key_name, &read, 1, os_error);
    return read.found;
}
