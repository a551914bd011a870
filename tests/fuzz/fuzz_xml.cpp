// The XML searches over package configs and manifests, then entity decoding of what they found
// and of the whole text.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "library/store_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* text = (char*)malloc(size + 1);
    memcpy(text, data, size);
    text[size] = 0;
    char out[400];
    if (xml_attribute(text, "ShellVisuals", "DefaultDisplayName", out, sizeof out)) xml_decode_entities(out);
    if (xml_attribute(text, "Identity", "Name", out, sizeof out)) xml_decode_entities(out);
    xml_attribute(text, "Application", "Id", out, 96);
    if (xml_element_text(text, "StoreId", out, 32)) xml_decode_entities(out);
    xml_element_text(text, "", out, sizeof out);
    char tiny[1];
    xml_attribute(text, "a", "b", tiny, sizeof tiny);
    xml_element_text(text, "a", tiny, sizeof tiny);
    xml_decode_entities(text);
    free(text);
    return 0;
}
