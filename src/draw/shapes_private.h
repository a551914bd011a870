// The shape cache's record, shared by shapes.cpp and icons.cpp only: the entries keyed by
// geometry and the icon regions, all kept on the glyph page and made again when it is emptied.
#pragma once

#include <stdint.h>

#include "draw/renderer.h"
#include "draw/shapes.h"

enum { ICON_COUNT = 20 };

struct ShapeEntry {
    ShapeKey key;
    AtlasRegion region;
    int corner;  // texture pixels of one corner, for nine slices
    int pad;     // shadows reach this far outside their rectangle
    bool made, failed;
};

struct ShapeCache {
    ShapeEntry entries[SHAPE_CACHE_SLOTS];
    int made;
    int page;         // the glyph page plus one, as last seen
    uint32_t clears;  // its clear count, as last seen
    bool icons_made;
    bool icons_failed;
    int icon_small, icon_large;
    AtlasRegion icons[ICON_COUNT];
};

// The renderer's cache, emptied when the glyph page was emptied since the last call; null without memory.
ShapeCache* shape_cache(Renderer* r);
// A region on the glyph page when it has room, else anywhere in the atlas.
bool shared_page_alloc(Renderer* r, int width, int height, const uint8_t* pixels, AtlasRegion* out);
