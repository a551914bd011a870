// GOG's public catalogue and the Microsoft Store catalogue: one lookup each for details,
// screenshots and picture addresses, their answers cached like the Steam store's (art/steam_store).
// Called on the art worker thread only; the requests go through the store clock of art/art.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "art/art.h"

enum CataloguePicture { CATALOGUE_BACKDROP, CATALOGUE_COVER, CATALOGUE_LOGO, CATALOGUE_PICTURES };

// What a catalogue lookup gives beside the details: up to four screenshot addresses and the
// backdrop, cover and logo addresses (empty when the answer had none).
struct CatalogueFind {
    char shots[ART_MAX_SHOTS][ART_PATH_BYTES];
    int shot_count;
    char pictures[CATALOGUE_PICTURES][ART_PATH_BYTES];
};

// True when GOG answered with the game. deferred: the request failed with no answer, 403, 429 or
// 5xx and no older answer is on disk. A 404 is remembered for fourteen days in "%s.none".
bool gog_details(const char* gog_id, GameDetails* out, CatalogueFind* find, bool* deferred);
// The same for a 12-character StoreId; any other id (a package family name) is false at once.
bool msstore_details(const char* store_id, GameDetails* out, CatalogueFind* find, bool* deferred);

// The two above as the worker's store lookups (its table of stores, by source).
bool gog_lookup(const ArtLookupIn* in, ArtLookupOut* out);
bool msstore_lookup(const ArtLookupIn* in, ArtLookupOut* out);

// ---- the pure parts (tests and fuzzing use them) ------------------------------------------------

enum CatalogueRead { CATALOGUE_READ_OK, CATALOGUE_READ_BAD };
// An answer's bytes; BAD (not JSON, or no "_embedded" / "Payload" in its root) means delete it.
CatalogueRead gog_read_details(const void* json, size_t size, GameDetails* out, CatalogueFind* find);
CatalogueRead msstore_read_details(const void* json, size_t size, GameDetails* out, CatalogueFind* find);
// "Mar 5, 2015" from "2015-03-05..." when the year is within [first_year, last_year] and the month
// 1 to 12; "Mar 2015" without a day; else empty.
void catalogue_release_date(const char* text, int first_year, int last_year, char* out, size_t width);
// A GOG id (letters, digits, '-' and '_', up to 40) and a StoreId (12 letters or digits).
bool gog_id_ok(const char* id);
bool msstore_id_ok(const char* id);
