// The PC from the sofa: sleep, restart and shut down; starting at sign-in; the battery; and the
// once-a-run check of the update site for a newer version. The OS calls are the platform's.
#pragma once

#include <stdint.h>

#include <atomic>

#include "platform/platform.h"

#define SOFA_RUN_VALUE "Sofabay"

enum PowerKind { POWER_SLEEP = 0, POWER_RESTART = 1, POWER_SHUT_DOWN = 2 };

// Logs "power: %s%s"; in bench mode that is all. A refused sleep turns the display off instead.
void power_action(int kind, bool bench, Window window);
bool set_start_with_windows(bool on);
bool starts_with_windows();

struct Battery {
    int percent;  // 0 to 100, -1: no battery or unknown
    bool on_mains;
};
// override_percent: the "--battery " value, -2 when not given.
Battery battery(int override_percent);

// ---------------------------------------------------------------------------------------------
// The update check

enum {
    VERSION_TEXT_MAX = 15,
    UPDATE_URL_BYTES = 1200,
    UPDATE_PATH_BYTES = 320,
};

struct UpdateCheck {
    // Written once by the check: the version first, then found; readers test found first.
    std::atomic<bool> found;
    char version[VERSION_TEXT_MAX + 1];
    char url[UPDATE_URL_BYTES];
    char copy_path[UPDATE_PATH_BYTES];  // "%s/latest.json" of the data folder
};

// A version text as a number ("1.2" is 1,002,000); 0 when it breaks the rules (one to three runs
// of digits separated by single dots, nothing else, at most 15 characters).
uint32_t version_number(const char* text);
// The seconds to wait before the attempt with this index (0 first): 8, 60, 600, then 12 hours.
int update_wait_seconds(int attempt);
// Sets the address (SOFA_LATEST, else the update site's) and the copy's path; false when either
// does not fit.
bool update_check_prepare(UpdateCheck* check, const char* data_dir);
// One fetch and reading of the copy; true when the fetch succeeded (the check is then over),
// setting found when the announced version is newer than this one.
bool update_check_attempt(UpdateCheck* check);
// Starts the thread that waits and attempts until one fetch succeeds; it is never stopped.
bool update_check_start(UpdateCheck* check, const char* data_dir);
