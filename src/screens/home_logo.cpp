// The logo picture of the home screen: read once from the assets through the picture module's
// checked decoding and put into the atlas at two sizes, scaled with its box filter.
#include "screens/home_logo.h"

#include "core/log.h"
#include "draw/pictures.h"
#include "platform/text.h"

// The size that makes the picture target_h high (never enlarged), as picture_to_atlas caps the longer side.
static bool put_size(Renderer* r, const Picture* p, int target_h, AtlasRegion* out) {
    int h = target_h < p->height ? target_h : p->height;
    int w = (int)((double)p->width * h / p->height + 0.5);
    if (w < 1) w = 1;
    return picture_to_atlas(r, p, w > h ? w : h, 0, out);
}

bool home_logo_load(HomeLogo* logo, Renderer* r, const char* assets_dir) {
    if (logo->tried) return logo->loaded;
    logo->tried = true;
    if (!r) return false;
    char path[400];
    Appender a = appender(path, sizeof path);
    if (!append_format(&a, "%s/images/logo.png", assets_dir)) {
        log_line("logo: the assets folder's path is too long");
        return false;
    }
    Picture p;
    if (!load_picture(path, &p)) {
        log_line("logo: %s is not a picture it can read", path);
        return false;
    }
    logo->aspect = (float)p.width / (float)p.height;
    logo->loaded = put_size(r, &p, 160, &logo->large) && put_size(r, &p, 48, &logo->small);
    free_picture(&p);
    if (!logo->loaded) log_line("logo: no room in the atlas");
    return logo->loaded;
}
