// Test helper: runs one PC action of the launcher's own code, logging to the given file, so a
// script can check its effect from outside (wine reg query) without a settings screen.
//   pc_action LOG autostart on|off     pc_action LOG power sleep|restart|shutdown --bench
#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "core/pc.h"

int main(int argc, char** argv) {
    if (argc < 4 || !log_open(argv[1])) {
        fprintf(stderr, "usage: pc_action LOG autostart on|off | power KIND --bench\n");
        return 2;
    }
    if (strcmp(argv[2], "autostart") == 0) return set_start_with_windows(strcmp(argv[3], "on") == 0) ? 0 : 1;
    if (strcmp(argv[2], "power") == 0) {
        // Without --bench this would really act; the helper refuses to.
        if (argc < 5 || strcmp(argv[4], "--bench") != 0) return 2;
        int kind = strcmp(argv[3], "sleep") == 0 ? POWER_SLEEP : strcmp(argv[3], "restart") == 0 ? POWER_RESTART
                                                                                                  : POWER_SHUT_DOWN;
        power_action(kind, true, Window{});
        return 0;
    }
    return 2;
}
