// GOG and Microsoft Store answers as a hostile server might write them, through the readers that
// fill the game page's fields and the picture addresses, checking every text ends inside its field.
#include <stdint.h>
#include <string.h>

#include "art/catalogues.h"

static void check(const GameDetails* d, const CatalogueFind* f) {
    if (f->shot_count < 0 || f->shot_count > ART_MAX_SHOTS) __builtin_trap();
    if (strlen(d->description) >= sizeof d->description || strlen(d->summary) >= sizeof d->summary ||
        strlen(d->genres) >= sizeof d->genres || strlen(d->release_date) >= sizeof d->release_date)
        __builtin_trap();
    for (int i = 0; i < CATALOGUE_PICTURES; i++)
        if (strlen(f->pictures[i]) >= ART_PATH_BYTES) __builtin_trap();
    for (int i = 0; i < f->shot_count; i++)
        if (strncmp(f->shots[i], "http", 4) != 0) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GameDetails d;
    static CatalogueFind f;
    gog_read_details(data, size, &d, &f);
    check(&d, &f);
    msstore_read_details(data, size, &d, &f);
    check(&d, &f);
    return 0;
}
