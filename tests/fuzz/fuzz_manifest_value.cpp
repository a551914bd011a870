// Epic's manifests as anyone could write them: every key the scanner reads, small and tiny buffers.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "library/store_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* text = (char*)malloc(size + 1);
    memcpy(text, data, size);
    text[size] = 0;
    static const char* const KEYS[] = {"DisplayName", "AppName", "CatalogNamespace", "CatalogItemId",
                                       "bIsIncompleteInstall", "InstallLocation", "InstallSize", "a", ""};
    char out[96];
    for (const char* key : KEYS) manifest_value(text, key, out, sizeof out);
    char tiny[2];
    manifest_value(text, "DisplayName", tiny, sizeof tiny);
    free(text);
    return 0;
}
