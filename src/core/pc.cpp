// PC actions (power, the Run value, the battery) and the update check thread. Each action logs
// its one line; what the screens make of the results is theirs. The build places this file in
// the model layer (beside art/, whose fetching and JSON it uses), so that the screens may call it.
#include "core/pc.h"

#include <stdio.h>
#include <string.h>

#include "art/http.h"
#include "art/json.h"
#include "art/services.h"
#include "core/log.h"
#include "core/build_settings.h"

// ---------------------------------------------------------------------------------------------
// Power, start-up entry, battery

void power_action(int kind, bool bench, Window window) {
    static const char* const NAMES[] = {"sleep", "restart", "shut down"};
    // Comes before NAMES is indexed by kind; the names must stay in the order of the POWER_
    // constants.
    if (kind < POWER_SLEEP || kind > POWER_SHUT_DOWN) return;
    // Logged before acting, since the PC may be gone right after; a bench leaves the line but does
    // nothing.
    log_line("power: %s%s", NAMES[kind], bench ? " (a bench: not done)" : "");
    if (bench) return;
    uint32_t error = 0;
    if (kind == POWER_SLEEP) {
        if (!pc_sleep(&error)) {
            log_line("sleep refused (error %lu): the screen turned off instead", (unsigned long)error);
            window_display_off(window);
        }
    } else {
        pc_shutdown(kind == POWER_RESTART, &error);
    }
}

bool set_start_with_windows(bool on) {
    long result = -1;
    // Two separate outcomes: false means there is no result to log, while an opened key still
    // succeeds only with result 0.
    bool opened = run_value_set(SOFA_RUN_VALUE, on, &result);
    if (!opened) return false;
    log_line("start with Windows %s: %ld", on ? "on" : "off", result);
    return result == 0;
}

bool starts_with_windows() { return run_value_exists(SOFA_RUN_VALUE); }

Battery battery(int override_percent) {
    // From -1 up the value replaces the real reading, with -1 standing for no battery. The -2 that
    // parse_command_line sets by default falls through to the system's status.
    if (override_percent >= -1) return {override_percent, false};
    Battery b = {-1, false};
    int percent = -1;
    bool mains = false;
    if (power_status(&percent, &mains)) b = {percent, mains};
    return b;
}

// ---------------------------------------------------------------------------------------------
// The update check

uint32_t version_number(const char* text) {
    if (!text || strlen(text) > VERSION_TEXT_MAX) return 0;
    uint32_t runs[3] = {0, 0, 0};
    int run = 0;
    bool digits = false;
    for (const char* s = text;; s++) {
        if (*s >= '0' && *s <= '9') {
            // Digits are dropped once a run reaches 1,000, so it never passes 9,999 and can't
            // overflow; the packing below then caps it at 999.
            if (runs[run] < 1000) runs[run] = runs[run] * 10 + (uint32_t)(*s - '0');
            digits = true;
        } else if ((*s == '.' || *s == 0) && digits) {
            // The end counts only after a digit, so "1." gives 0, while "2.0" ends here with the
            // third run still 0 and equals "2".
            if (*s == 0) break;
            if (++run == 3) return 0;
            digits = false;
        } else {
            return 0;  // a letter, a doubled or trailing dot, a sign, a space
        }
    }
    uint32_t n = 0;
    // Three decimal digits per run: "1.12.3" becomes 1012003, so 1.10.0 sorts above 1.9.0. The
    // largest value, 999999999, fits 32 bits.
    for (uint32_t r : runs) n = n * 1000 + (r > 999 ? 999 : r);
    return n;
}

int update_wait_seconds(int attempt) {
    static const int WAITS[] = {8, 60, 600};
    // Attempts 0 to 2 wait 8 seconds, 1 minute and 10 minutes; each later one waits 12 hours.
    return attempt < 3 ? WAITS[attempt < 0 ? 0 : attempt] : 43200;
}

bool update_check_prepare(UpdateCheck* check, const char* data_dir) {
    check->found = false;
    check->version[0] = 0;
    int n = env_get("SOFA_LATEST", check->url, sizeof check->url);
    // Only -1 from env_get leads to the built-in address; another negative result fails the
    // preparation.
    bool url_ok = n >= 0 ? true : n == -1 && service_url(check->url, sizeof check->url, "https://%s/latest.json",
                                                         SOFA_UPDATE_HOST);
    int p = snprintf(check->copy_path, sizeof check->copy_path, "%s/latest.json", data_dir);
    // snprintf returns the length the whole path needs, so a value at or above the buffer's size
    // means it was cut.
    return url_ok && p > 0 && p < (int)sizeof check->copy_path;
}

bool update_check_attempt(UpdateCheck* check) {
    uint32_t status = 0;
    char error[160];
    // False asks update_thread to try again. Once the file is fetched the answer is true, even
    // when it announces nothing newer, and the checking ends.
    if (!http_fetch(check->url, check->copy_path, &status, error, sizeof error) || status != 200) return false;
    JsonDoc* doc = json_parse_file(check->copy_path);
    const char* announced = json_string(json_member(json_root(doc), "version"), "");
    uint32_t number = version_number(announced);
    if (number != 0 && number > version_number(SOFA_VERSION)) {
        snprintf(check->version, sizeof check->version, "%s", announced);
        // The text is written before this release store, so a reader that acquires found as true
        // sees the whole version.
        check->found.store(true, std::memory_order_release);
        log_line("update: %s is out", check->version);
    }
    json_free(doc);
    return true;
}

static void update_thread(void* argument) {
    UpdateCheck* check = (UpdateCheck*)argument;
    for (int attempt = 0;; attempt++) {
        // The wait comes before the first attempt too, which leaves start-up 8 seconds without
        // this request.
        sleep_ms(update_wait_seconds(attempt) * 1000);
        if (update_check_attempt(check)) return;
    }
}

bool update_check_start(UpdateCheck* check, const char* data_dir) {
    if (!update_check_prepare(check, data_dir)) {
        log_line("update check: its address does not fit");
        return false;
    }
    uint32_t error = 0;
    // The thread keeps using check after it is detached, so the caller must keep the record alive
    // as long as the thread may run.
    Thread t = thread_start(update_thread, check, 256 * 1024, &error);
    if (!t.handle) {
        log_line("update check: no thread (error %lu)", (unsigned long)error);
        return false;
    }
    thread_detach(&t);
    return true;
}
