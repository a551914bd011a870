// The order in which the stores other than Steam are read, handed to the library's scan.
#include "library/stores.h"

#include "library/scan.h"

static const StoreScannerEntry STORE_SCANNERS[] = {
    {"Xbox", scan_xbox},
    {"GOG", scan_gog},
    {"Ubisoft", scan_ubisoft},
    {"EA, Battle.net, Amazon, Riot, Rockstar", scan_uninstall_keys},
};

void register_store_scanners() {
    set_epic_scanner(scan_epic);
    set_store_scanners(STORE_SCANNERS, (int)(sizeof STORE_SCANNERS / sizeof STORE_SCANNERS[0]));
}
