// The launcher's logo picture for the home screen's top bar and its start-up moment: read once
// from the assets, scaled down with the pictures' box filter and kept in the atlas at two sizes.
// Pictures of games are not handled here; the renderer owns the atlas.
#pragma once

#include "draw/renderer.h"

struct HomeLogo {
    bool tried;
    bool loaded;
    AtlasRegion large;  // about 160 px, for the start-up moment
    AtlasRegion small;  // about 48 px, for the top bar
    float aspect;       // width / height
};

// Reads "<assets>/images/logo.png" on the first call; false (and logged once) when it can't.
bool home_logo_load(HomeLogo* logo, Renderer* renderer, const char* assets_dir);
