// The background scan of the stores and the user's folders, the hand-over of its results to the
// main thread, the merge into the shown list and the library's start-up. The scanners themselves
// and the folder scan live in their own files and plug in through the tables below.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "library/game.h"
#include "platform/platform.h"
#include "state/settings.h"

struct Model;

enum {
    SCAN_STACK_BYTES = 1024 * 1024,
    STORES_TEXT_WIDTH = 300,
    FOLDERS_TEXT_WIDTH = 200,
    STATUS_TEXT_WIDTH = 400,
    NOTICE_TEXT_WIDTH = 128,
    PICTURE_SLOTS = 8192,
};

// The folder scan (PC games and games for emulators) fills `out` and writes its summary.
typedef int (*FolderScan)(const Settings* settings, const char* discs_folder, const Game* stores,
                          int store_count, Game* out, int max, char* summary, size_t width);

struct LibraryScan {
    Thread scan_thread;
    bool scanning;    // started and not joined yet (main thread)
    bool scan_again;  // asked for while one ran (main thread)
    bool stores_ready;   // under the library's lock
    bool stores_taken;   // main thread
    bool folders_ready;  // under the library's lock
    bool shown_once;
    bool scan_lists;  // the scan's lists exist: scans run in the background
    uint64_t cache_hash;
    uint64_t scan_started;  // tick_ms at the start
    Settings scan_settings;  // the thread reads only this copy
    char discs_folder[320];
    char cache_path[320];
    char stores_text_new[STORES_TEXT_WIDTH];   // under the lock
    char folders_text_new[FOLDERS_TEXT_WIDTH];  // under the lock
    char stores_text[STORES_TEXT_WIDTH];
    char folders_text[FOLDERS_TEXT_WIDTH];
    char status_text[STATUS_TEXT_WIDTH];
    int count_before;  // folder_count when the user last added a folder or game
    bool report_new;
    // "N new games found." waiting for the notices to show it; empty when none.
    char pending_notice[NOTICE_TEXT_WIDTH];
    int scans_started;  // in this run
    std::atomic<bool> stop;  // asked by stop_scan: the thread ends at its next step
};

// ---- plug-in points (later scanners add themselves; tests swap them) ------------------------

// Epic runs right after Steam; null until its scanner exists (its summary then says 0 games).
void set_epic_scanner(StoreScanner scan);
// The scanners run after Steam and Epic, in order. Empty until those scanners exist.
void set_store_scanners(const StoreScannerEntry* table, int count);
// Null: no folder scan; the folders' summary is "your folders: none chosen".
void set_folder_scan(FolderScan scan);

// ---- start-up and the end ------------------------------------------------------------------

// Settings (first_run), play time and marks, the library's lists and library.cache (the games
// shown at once, reported as a replaced list). The first scan is the caller's to start (start-up
// starts it once the first frame is on screen, so that it can't slow that frame down). False
// when the shown list could not be allocated: there is no library at all.
bool library_startup(Model* model);
// The end: a running scan is asked to stop at its next step (between the stores and the folders,
// before writing library.cache) and waited for. Nothing is lost: the next start reads again.
void stop_scan(Model* model);
// Tests and tools: stops a running scan and frees the lists.
void library_shutdown(Model* model);

// ---- scanning ------------------------------------------------------------------------------

// Starts a scan thread, or remembers the request when one runs.
void start_scan(Model* model);
// Runs Steam, Epic, then the scanner table, into one list; returns the count and writes the summary.
int scan_stores(Game* list, int max, char* summary, size_t width);
// Main loop, once per frame: takes finished results over; never waits but for the final join.
void poll_scan(Model* model);
// Rebuilds the shown list from the fresh store part, the fresh folder part, or both, and reports
// it as a replaced list.
void merge_library(Model* model, bool stores, bool folders);
// The status line "%s; %s" of the stores' and the folders' summaries ("your folders: looking"
// until the folders are read); left alone until the stores have been read once.
void compose_status_text(Model* model);
// Copies playtime.txt's minutes and last-played time into the games Sofabay starts itself.
void apply_play_time(Model* model);
