// Controllers on Win32: XInput's state query from xinput1_4.dll, loaded at run time, and the
// PlayStation pads found, opened and read through SetupAPI and hid.dll. What the bytes mean is
// input/'s business; a missing DLL or device is only "no pad".
#include <windows.h>
#include <setupapi.h>
// The HID headers don't declare C linkage themselves.
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}
#include <xinput.h>
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"

enum {
    SONY_VENDOR = 0x054C,
    USB_REPORT_MAX = 64,          // longer input reports mean the pad is on Bluetooth
    DETAIL_BYTES_MAX = 4096,      // a device interface path longer than this is not a pad's
    XINPUT_GET_STATE_ORDINAL = 2,
};

static_assert(sizeof(XINPUT_STATE) == XINPUT_STATE_BYTES, "XInput's state record is 16 bytes");

typedef DWORD(WINAPI* XInputGetStateFunction)(DWORD user_index, XINPUT_STATE* state);

// Everything this backend keeps; only the main thread touches the XInput part.
static struct PadsBackend {
    bool xinput_tried;
    HMODULE xinput_module;
    XInputGetStateFunction xinput_get;
    DWORD xinput_load_error;
} g_pads;

// ---- XInput -----------------------------------------------------------------------------------

static void xinput_load() {
    g_pads.xinput_tried = true;
    // From the system folder only: a DLL of that name beside the program is never picked up.
    g_pads.xinput_module = LoadLibraryExA("xinput1_4.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!g_pads.xinput_module) {
        g_pads.xinput_load_error = GetLastError();
        return;
    }
    FARPROC entry = GetProcAddress(g_pads.xinput_module, MAKEINTRESOURCEA(XINPUT_GET_STATE_ORDINAL));
    if (!entry) {
        g_pads.xinput_load_error = GetLastError();
        return;
    }
    g_pads.xinput_get = (XInputGetStateFunction)(void*)entry;
}

bool xinput_prepare(uint32_t* os_error) {
    // The module stays loaded (its count is kept), so the main thread's own load is a lookup.
    HMODULE module = LoadLibraryExA("xinput1_4.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    FARPROC entry = module ? GetProcAddress(module, MAKEINTRESOURCEA(XINPUT_GET_STATE_ORDINAL)) : nullptr;
    if (!entry) {
        if (os_error) *os_error = GetLastError();
        return false;
    }
    XINPUT_STATE raw;
    ((XInputGetStateFunction)(void*)entry)(0, &raw);
    return true;
}

uint32_t xinput_get_state(int index, uint8_t* state, int width) {
    if (index < 0 || index > 3 || !state || width < XINPUT_STATE_BYTES) return ERROR_BAD_ARGUMENTS;
    if (!g_pads.xinput_tried) xinput_load();
    if (!g_pads.xinput_get) return g_pads.xinput_load_error ? g_pads.xinput_load_error : ERROR_MOD_NOT_FOUND;
    XINPUT_STATE raw;
    memset(&raw, 0, sizeof raw);
    DWORD result = g_pads.xinput_get((DWORD)index, &raw);
    if (result == ERROR_SUCCESS) memcpy(state, &raw, XINPUT_STATE_BYTES);
    return result;
}

// ---- PlayStation pads over HID ----------------------------------------------------------------

static int sony_kind(USHORT product, const char** name) {
    switch (product) {
    case 0x05C4:
    case 0x09CC:
    case 0x0BA0:
        *name = "DualShock 4";
        return HID_PAD_DUALSHOCK4;
    case 0x0CE6:
    case 0x0DF2:
        *name = "DualSense";
        return HID_PAD_DUALSENSE;
    default:
        return HID_PAD_NONE;
    }
}

static bool is_sony_path(const char* path) {
    char lower[DETAIL_BYTES_MAX];
    size_t n = 0;
    for (; path[n] && n + 1 < sizeof lower; n++) lower[n] = (char)tolower((unsigned char)path[n]);
    lower[n] = 0;
    return strstr(lower, "vid_054c") || strstr(lower, "054c");
}

// Opens the interface at path and keeps it when it is a pad we read; false (and closed) otherwise.
static bool try_pad(const char* path, HidPad* out) {
    if (!is_sony_path(path)) return false;
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;

    HIDD_ATTRIBUTES attributes;
    memset(&attributes, 0, sizeof attributes);
    attributes.Size = sizeof attributes;
    const char* name = "";
    int kind = HID_PAD_NONE;
    if (HidD_GetAttributes(h, &attributes) && attributes.VendorID == SONY_VENDOR)
        kind = sony_kind(attributes.ProductID, &name);
    HIDP_CAPS caps;
    memset(&caps, 0, sizeof caps);
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    bool caps_ok = false;
    if (kind != HID_PAD_NONE && HidD_GetPreparsedData(h, &preparsed)) {
        caps_ok = HidP_GetCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS;
        HidD_FreePreparsedData(preparsed);
    }
    // A gamepad or joystick collection; the reader's buffer bounds the report length.
    bool usable = caps_ok && caps.UsagePage == 1 && (caps.Usage == 4 || caps.Usage == 5) &&
                  caps.InputReportByteLength > 0 && caps.InputReportByteLength <= HID_PAD_REPORT_MAX;
    if (!usable) {
        CloseHandle(h);
        return false;
    }

    *out = HidPad{};
    out->handle = h;
    out->kind = kind;
    out->bluetooth = caps.InputReportByteLength > USB_REPORT_MAX;
    out->report_length = caps.InputReportByteLength;
    out->vendor = attributes.VendorID;
    out->product = attributes.ProductID;
    snprintf(out->name, sizeof out->name, "%s", name);
    if (out->bluetooth) {
        // Reading this feature report switches the pad from its short reports to full ones.
        uint8_t feature[HID_PAD_REPORT_MAX];
        memset(feature, 0, sizeof feature);
        ULONG length = caps.FeatureReportByteLength;
        if (length > sizeof feature) length = sizeof feature;
        feature[0] = kind == HID_PAD_DUALSENSE ? 5 : 2;
        if (length == 0 || !HidD_GetFeature(h, feature, length)) {
            DWORD error = length == 0 ? (DWORD)ERROR_INVALID_PARAMETER : GetLastError();
            out->full_report_error = error ? error : (DWORD)ERROR_GEN_FAILURE;
        }
    }
    return true;
}

bool hid_prepare(uint32_t* os_error) {
    GUID hid_guid;
    HidD_GetHidGuid(&hid_guid);  // hid.dll is delay-loaded: this call loads it
    HDEVINFO set = SetupDiGetClassDevsA(&hid_guid, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) {
        if (os_error) *os_error = GetLastError();
        return false;
    }
    SetupDiDestroyDeviceInfoList(set);
    return true;
}

bool hid_pad_find(HidPad* out, uint32_t* os_error) {
    *out = HidPad{};
    if (os_error) *os_error = 0;
    GUID hid_guid;
    HidD_GetHidGuid(&hid_guid);
    HDEVINFO set = SetupDiGetClassDevsA(&hid_guid, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) {
        if (os_error) *os_error = GetLastError();
        return false;
    }
    bool found = false;
    for (DWORD i = 0; !found; i++) {
        SP_DEVICE_INTERFACE_DATA interface_data;
        memset(&interface_data, 0, sizeof interface_data);
        interface_data.cbSize = sizeof interface_data;
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &hid_guid, i, &interface_data)) break;
        DWORD needed = 0;
        SetupDiGetDeviceInterfaceDetailA(set, &interface_data, nullptr, 0, &needed, nullptr);
        if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) || needed > DETAIL_BYTES_MAX) continue;
        SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail = (SP_DEVICE_INTERFACE_DETAIL_DATA_A*)calloc(1, needed);
        if (!detail) break;
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        if (SetupDiGetDeviceInterfaceDetailA(set, &interface_data, detail, needed, nullptr, nullptr))
            found = try_pad(detail->DevicePath, out);
        free(detail);
    }
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

int hid_pad_read(HidPad* pad, uint8_t* buffer, int width, uint32_t* os_error) {
    if (!pad || !pad->handle || !buffer || width <= 0) {
        if (os_error) *os_error = ERROR_INVALID_HANDLE;
        return -1;
    }
    DWORD got = 0;
    if (!ReadFile((HANDLE)pad->handle, buffer, (DWORD)width, &got, nullptr)) {
        if (os_error) *os_error = GetLastError();
        return -1;
    }
    return (int)got;
}

void hid_pad_cancel(HidPad* pad) {
    if (pad && pad->handle) CancelIoEx((HANDLE)pad->handle, nullptr);
}

void hid_pad_close(HidPad* pad) {
    if (!pad || !pad->handle) return;
    CloseHandle((HANDLE)pad->handle);
    pad->handle = nullptr;
}
