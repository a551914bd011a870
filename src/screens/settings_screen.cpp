// The settings screen: its rows, their actions (switches, finding and removing folders, bringing
// hidden games back), the press-twice removal, the saving of settings.txt with a hand-made change
// taken in first, and its drawing. The browser and the emulator screens are opened through hooks.
#include "screens/settings_screen.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/build_settings.h"
#include "core/log.h"
#include "core/pc.h"
#include "core/sound.h"
#include "draw/font.h"
#include "draw/renderer.h"
#include "input/input.h"
#include "library/game_folders.h"
#include "library/scan.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "screens/browser.h"
#include "screens/frame.h"
#include "screens/home.h"
#include "screens/notices.h"
#include "screens/shelves.h"
#include "screens/theme.h"
#include "draw/shapes.h"
#include "screens/widgets.h"
#include "state/marks.h"

// Both settings_input and settings_draw rebuild the row list from app->settings and the marks
// through settings_rows, so the selection is only a position in that list and is clamped whenever
// the list has shrunk. settings_input hands the chosen row to settings_action, which changes
// app->settings, saves, and starts a scan where the set of games may differ. Around this,
// settings_note_file records the file's time and size after each read or write, and
// settings_take_outside_changes compares against them before the next change. Removal needs two
// calls that agree on a key, kept in SettingsScreen between frames.
void (*settings_emulators_hook)(FrameState* app, double now) = nullptr;

// Canvas units: the row at place k in the window has its top at 220 + 78 * k, so the tenth and
// last one starts at 922.
static const float ROW_STEP_Y = 78, ROWS_TOP = 220;

// ---- rules --------------------------------------------------------------------------------------

bool remove_press(int key, int* armed, double* armed_at, double now) {
    // A different row, a late second press or a clock that went backwards all arm afresh instead
    // of removing. Armed at 10.0, a press on the same row at 13.0 still removes, while one at 13.1
    // only arms it again until 16.1.
    if (*armed != key || now - *armed_at > REMOVE_ARM_SECONDS || now < *armed_at) {
        *armed = key;
        *armed_at = now;
        // The armed key is cleared by the removal, so a third press can't take out the row that
        // moved up into the same index: it has to be armed first.
        return false;
    }
    *armed = -1;
    return true;
}

// The window starts to move once the selection passes its sixth row, and stops at the end of the
// list. With 14 rows, row 4 gives 0, row 7 gives 2, and row 12 would give 7 but is held at 14 - 10
// = 4, so the window stays full.
int settings_first_shown(int count, int selected) {
    if (count <= SETTINGS_ROWS_SHOWN || selected < 5) return 0;
    int first = selected - 5;
    return first > count - SETTINGS_ROWS_SHOWN ? count - SETTINGS_ROWS_SHOWN : first;
}

// Only A to Z are folded. Bytes of UTF-8 sequences pass unchanged, so accented letters must match
// exactly.
static char fold(char c) {
    if (c == '\\') return '/';
    return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c;
}

bool game_in_folder(const char* program, const char* folder) {
    size_t n = strlen(folder);
    // An empty path would otherwise be a prefix of every program, and folder[n - 1] below would
    // read before its start.
    if (n == 0) return false;
    // A program path shorter than the folder's ends the loop at its zero byte, so program[n] on
    // the last line is never past the terminator.
    for (size_t i = 0; i < n; i++)
        if (!program[i] || fold(program[i]) != fold(folder[i])) return false;
    // The slash keeps neighbours with a common beginning apart: "C:/Games" holds "c:\games\a.exe"
    // but not "C:/Games2/a.exe". A folder such as "D:/" brings its own slash, so the next
    // character doesn't matter.
    return fold(folder[n - 1]) == '/' || fold(program[n]) == '/';
}

// Those the search found count too, as on the emulator screens' list.
int emulators_in_use(FrameState* app) { return emulators_in_use_now(app); }

int settings_rows(const FrameState* app, SettingsRow* out, int max) {
    int n = 0;
    // Rows beyond max are dropped, so the returned number never exceeds what was written to out.
    auto add = [&](int kind, int value) {
        if (n < max) out[n++] = {kind, value};
    };
    // Relies on the enum order: the eight fixed rows from ROW_SOUNDS to ROW_EMULATORS must stay
    // contiguous and in the order shown. A kind placed between them appears here by itself, and
    // also needs its cases in settings_action, row_description and row_texts.
    for (int k = ROW_SOUNDS; k <= ROW_EMULATORS; k++) add(k, 0);
    const Settings* s = &app->settings;
    for (int i = 0; i < s->folder_count; i++) add(ROW_FOLDER, i);
    for (int i = 0; i < s->single_game_count; i++) add(ROW_GAME, i);
    int hidden = 0;
    for (int i = 0; i < app->marks.count && hidden < MAX_HIDDEN_ROWS; i++)
        if (app->marks.marks[i].kind == 'h') {
            // The value is the index in the marks table, not the count of hidden rows so far.
            // Changing the marks makes it stale, which is why settings_action checks the mark
            // again.
            add(ROW_HIDDEN, i);
            hidden++;
        }
    add(ROW_LOOK_AGAIN, 0);
    return n;
}

// ---- settings.txt -------------------------------------------------------------------------------

static bool settings_path(const FrameState* app, char* out, size_t width) {
    // No data folder (a test's bare record): nothing is written in the working folder.
    if (!app->paths.data_dir[0]) return false;
    return path_join(out, width, app->paths.data_dir, "settings.txt");
}

// The 16 extra bytes leave room for a separator, the 12 characters of "settings.txt" and the
// terminator, even after the longest data folder.
void settings_note_file(FrameState* app) {
    SettingsScreen* ss = &app->settings_screen;
    char path[sizeof app->paths.data_dir + 16];
    ss->file_known = false;
    if (!settings_path(app, path, sizeof path)) return;
    FileInfo info = file_info(path);
    ss->file_known = true;
    // A missing file is noted as -1 for both values, so one that appears later differs from them
    // and is read as an outside change.
    ss->file_modified = info.exists ? info.modified : -1;
    ss->file_size = info.exists ? info.size : -1;
}

bool settings_take_outside_changes(FrameState* app) {
    SettingsScreen* ss = &app->settings_screen;
    char path[sizeof app->paths.data_dir + 16];
    if (!ss->file_known || !settings_path(app, path, sizeof path)) return false;
    FileInfo info = file_info(path);
    // A deleted file isn't taken as a change: memory keeps its values and the next save writes the
    // file again. Either a new time or a new size is enough to count as changed.
    if (!info.exists || (info.modified == ss->file_modified && info.size == ss->file_size)) return false;
    Settings* fresh = (Settings*)malloc(sizeof(Settings));
    if (!fresh) return false;
    load_settings(fresh, path);
    // left_alone set by the load means the file couldn't be used, so memory stays as it was.
    bool taken = !fresh->left_alone;
    if (taken) {
        Settings* s = &app->settings;
        // Compared before the copy below, while both versions still exist. Only a difference in
        // folders or single games calls for a scan; a changed switch doesn't.
        bool lists_changed = fresh->folder_count != s->folder_count ||
                             fresh->single_game_count != s->single_game_count ||
                             memcmp(fresh->folders, s->folders, sizeof s->folders) != 0 ||
                             memcmp(fresh->single_games, s->single_games, sizeof s->single_games) != 0;
        // Carried over, or the copy below would reset it and the Emulators row could start its
        // one-off scan again.
        fresh->emulator_searches = s->emulator_searches;  // not kept in the file
        fresh->save_refused = s->save_refused;
        *s = *fresh;
        log_line("settings.txt was changed outside Sofabay: read again before this change");
        if (lists_changed) start_scan(app);
    } else {
        log_line("settings.txt was changed outside Sofabay and can't be read: the change is kept in memory");
    }
    free(fresh);
    // Noted after a failed read too, so the same unreadable file isn't loaded and logged again at
    // every later change.
    settings_note_file(app);
    return taken;
}

bool settings_save(FrameState* app) {
    char path[sizeof app->paths.data_dir + 16];
    if (!settings_path(app, path, sizeof path)) return false;
    bool ok = save_settings(&app->settings, path);
    // Without this the screen's own write would look like a change by hand at the next action. It
    // runs after a failed save as well, recording whatever is on disk then.
    settings_note_file(app);
    return ok;
}

// ---- state --------------------------------------------------------------------------------------

void settings_screen_init(FrameState* app) {
    // Call it once settings.txt has been loaded: the last step takes the file on disk as the one
    // that memory already holds.
    SettingsScreen* ss = &app->settings_screen;
    ss->open = false;
    // Nine seconds before time zero is longer than either fade, so settings_opacity gives 0 at
    // start-up instead of playing a closing fade.
    ss->opened_at = ss->closed_at = -9;
    ss->row = 0;
    ss->remove_armed = -1;
    ss->remove_armed_at = -9;
    ss->box_valid = false;
    settings_note_file(app);
}

void settings_open(FrameState* app, double now) {
    SettingsScreen* ss = &app->settings_screen;
    ss->open = true;
    ss->opened_at = now;
    ss->row = 0;
    ss->remove_armed = -1;
    // Makes the next drawing put the selection box straight on the first row instead of gliding
    // from where it stood last time.
    ss->box_valid = false;
    play_sound_if_on(app->settings.sounds, SOUND_SELECT);
}

void settings_close(FrameState* app, double now) {
    SettingsScreen* ss = &app->settings_screen;
    // Closing twice must not move closed_at, or the fade-out would play again from full opacity.
    if (!ss->open) return;
    ss->open = false;
    ss->closed_at = now;
}

bool settings_is_open(const FrameState* app) { return app->settings_screen.open; }

// ---- actions ------------------------------------------------------------------------------------

static void log_switch(FrameState* app, const char* name, bool on) {
    if (app->options.bench) log_line("setting: %s %s", name, on ? "on" : "off");
}

// Every row's action ends in one of two ways: break plays the shared toggle sound at the bottom,
// while return means that the case made its own sound or should stay silent. Looking again and
// bringing a hidden game back write nothing to settings.txt, so they skip the check for an outside
// change.
void settings_action(FrameState* app, SettingsRow row, double now) {
    Settings* s = &app->settings;
    SettingsScreen* ss = &app->settings_screen;
    bool sounds = s->sounds;
    // A change by hand since the last read is taken in, so this save doesn't undo it.
    if (row.kind != ROW_LOOK_AGAIN && row.kind != ROW_HIDDEN)
        settings_take_outside_changes(app);
    switch (row.kind) {
        case ROW_SOUNDS:
            s->sounds = !s->sounds;
            // Played directly and only when sounds were just turned on, so switching them off is
            // silent. Returning afterwards keeps the shared sound from playing a second time.
            if (s->sounds) play_sound(SOUND_TOGGLE);
            log_switch(app, "sounds", s->sounds);
            settings_save(app);
            return;
        case ROW_START_WITH_WINDOWS:
            // The system is asked first and the flag flips only if it agreed, so the switch
            // doesn't show a state that was refused.
            if (set_start_with_windows(!s->autostart)) {
                s->autostart = !s->autostart;
                log_switch(app, "start with Windows", s->autostart);
            } else {
                show_notice(app, "The computer didn't let that change.", now);
            }
            settings_save(app);
            break;
        case ROW_STEP_ASIDE:
            s->step_aside = !s->step_aside;
            log_switch(app, "step aside", s->step_aside);
            settings_save(app);
            break;
        case ROW_DIM:
            s->dim = !s->dim;
            log_switch(app, "dim", s->dim);
            settings_save(app);
            break;
        case ROW_FIND_FOLDERS: {
            char text[GAME_FOLDERS_TEXT_BYTES];
            // The search writes the new folders into the settings itself; text receives their
            // names for the notice.
            int added = find_game_folders(s, text, sizeof text);
            settings_save(app);
            if (added > 0) {
                start_scan(app);
                // The words around the names take 29 characters, so 40 extra bytes hold the whole
                // notice even when text is full.
                char notice[GAME_FOLDERS_TEXT_BYTES + 40];
                snprintf(notice, sizeof notice, "Added %s. Looking through it...", text);
                show_notice(app, notice, now);
            } else {
                show_notice(app, "No new game folders on your drives. Add one yourself below.", now);
            }
            break;
        }
        case ROW_ADD_FOLDER:
        case ROW_ADD_GAME:
            play_sound_if_on(sounds, SOUND_SELECT);
            {
                // Nothing is added or saved at this point: the case only opens the browser in the
                // mode that fits the row.
                BrowserRequest request = {row.kind == ROW_ADD_GAME ? BROWSE_ONE_GAME : BROWSE_GAME_FOLDER, nullptr,
                                          nullptr, nullptr, nullptr};
                browser_open(app, &request, now);
            }
            return;
        case ROW_FOLDER:
        case ROW_GAME: {
            // The key is the kind times 100 plus the index: folder 3 gives 803 and single game 0
            // gives 900. This stays unambiguous while there are fewer than 100 folders. The first
            // press returns here with no sound; the row's changed label is the answer to it.
            if (!remove_press(row.kind * 100 + row.value, &ss->remove_armed, &ss->remove_armed_at, now)) return;
            bool folder = row.kind == ROW_FOLDER;
            int count = folder ? s->folder_count : s->single_game_count;
            if (row.value < 0 || row.value >= count) return;  // read again by hand: the row is gone
            // Logged before the removal, while the path still stands at this index.
            if (app->options.bench)
                log_line("removed: %s", folder ? s->folders[row.value] : s->single_games[row.value]);
            if (folder) settings_remove_folder(s, row.value);
            else remove_single_game(s, row.value);
            settings_save(app);
            start_scan(app);
            show_notice(app, "Removed.", now);
            break;
        }
        case ROW_LOOK_AGAIN:
            start_scan(app);
            show_notice(app, "Looking for games...", now);
            break;
        case ROW_HIDDEN: {
            Marks* marks = &app->marks;
            // The index comes from a row list made earlier, so it must still point at a mark of
            // the hidden kind before anything is toggled.
            if (row.value < 0 || row.value >= marks->count || marks->marks[row.value].kind != 'h') break;
            // The hidden game may no longer be in the library, so a zeroed Game with only the
            // mark's store and id is handed to toggle_mark, and freed right after.
            Game* g = (Game*)calloc(1, sizeof(Game));
            if (!g) break;
            COPY_FIELD(g->store, marks->marks[row.value].store);
            COPY_FIELD(g->id, marks->marks[row.value].id);
            Result saved = result_ok();
            bool ok = toggle_mark(marks, 'h', g, false, &saved);
            free(g);
            // A false return alone isn't treated as an error; the notice appears only when saved
            // reports a failure too.
            if (!ok && !saved) {
                show_notice(app, "That change couldn't be saved.", now);
                break;
            }
            // The library itself is unchanged, so false keeps the shelf and focus where they are
            // and empty names will do.
            build_shelves(app, "", "", false);
            show_notice(app, "Back in the library.", now);
            break;
        }
        case ROW_EMULATORS:
            play_sound_if_on(sounds, SOUND_SELECT);
            // With no folders set, the first visit turns the emulator search on and scans once.
            // The count is then 1, so later visits in this run don't scan again.
            if (s->folder_count == 0 && s->emulator_searches == 0) {
                s->emulator_searches = 1;
                start_scan(app);
            }
            if (settings_emulators_hook) settings_emulators_hook(app, now);
            else log_line("emulator screens: not in this build");
            return;
        default: return;
    }
    play_sound_if_on(s->sounds, SOUND_TOGGLE);
}

// ---- input --------------------------------------------------------------------------------------

bool settings_point_at(FrameState* app, int row, double now) {
    SettingsScreen* ss = &app->settings_screen;
    // Staying on the same row is silent, so a resting pointer doesn't repeat the sound. The row
    // isn't checked against the list here; settings_input and settings_draw bring one that is too
    // high back to the last row.
    if (row == ss->row) return true;
    ss->row = row;
    play_sound_if_on(app->settings.sounds, SOUND_MOVE);
    return false;
}

void settings_input(FrameState* app, const InputFrame* in, double now) {
    SettingsScreen* ss = &app->settings_screen;
    // Closing wins over everything else in the same frame: a confirm that arrives with it is
    // ignored.
    if (in->back || in->escape || in->menu) {
        settings_close(app, now);
        play_sound_if_on(app->settings.sounds, SOUND_BACK);
        return;
    }
    static SettingsRow rows[MAX_SETTINGS_ROWS];  // main thread only
    int n = settings_rows(app, rows, MAX_SETTINGS_ROWS);
    // The list may have shrunk since the last frame, for instance after a removal on its last row.
    // The clamped row is also the starting point for the sound, so the correction itself makes
    // none.
    int r = ss->row < n ? ss->row : n - 1;
    int was = r;
    if (in->down && r < n - 1) r++;
    if (in->up && r > 0) r--;
    // A page is five rows, half the window, held at the ends: from row 7 of 9 it lands on row 8.
    if (in->page_right) r = r + 5 > n - 1 ? n - 1 : r + 5;
    if (in->page_left) r = r - 5 < 0 ? 0 : r - 5;
    if (r != was) play_sound_if_on(app->settings.sounds, SOUND_MOVE);
    ss->row = r;
    // Acts after the move, so a confirm in the same frame goes to the newly selected row. The rows
    // array is out of date once the action returns and isn't used again.
    if (in->confirm && r >= 0 && r < n) settings_action(app, rows[r], now);
}

// ---- drawing ------------------------------------------------------------------------------------

static const char* row_description(int kind) {
    switch (kind) {
        case ROW_SOUNDS: return "A soft sound as you move around and choose things, like a console's menus.";
        case ROW_START_WITH_WINDOWS:
            return "Sofabay opens when the computer starts: a PC by the TV comes up ready to play.";
        case ROW_STEP_ASIDE:
            return "While a game it started is running, Sofabay steps out of sight, and comes back when the game closes.";
        case ROW_FIND_FOLDERS:
            return "Looks on every drive for the usual game folders (GOG Games, Games, GOG Galaxy's), and on the "
                   "Desktop and in Documents for folders of games for emulators (Emulator Games, ROMs), and adds "
                   "those it finds.";
        case ROW_ADD_FOLDER:
            // The 64 in this text is also the number of folder rows reserved in MAX_SETTINGS_ROWS;
            // they have to change together.
            return "Folders where you keep games, up to 64. Each is looked through all the way down. Games for "
                   "emulators count too (Game Boy Advance, GameCube, Wii, Wii U, PlayStation 2, Xbox 360): each "
                   "opens in its emulator, found on its own.";
        case ROW_ADD_GAME: return "One game, by its .exe: for a game kept on its own anywhere.";
        case ROW_FOLDER:
            return "Its games are in your library. Press twice to take the folder out (its games stay on the drive).";
        case ROW_GAME: return "Press twice to take this game out of the library (it stays on the drive).";
        case ROW_LOOK_AGAIN: return "Reads Steam, Epic and your folders again for games added or removed.";
        case ROW_HIDDEN:
            return "Hidden from every shelf and from search (it stays installed). Press to bring it back.";
        case ROW_DIM:
            return "After five minutes with nothing pressed the screen goes dim and shows only the time, so a "
                   "picture left on a TV or a handheld's screen doesn't mark it. Any button brings it back.";
        case ROW_EMULATORS:
            return "The emulators your games for them open in, as Playnite has them: each one's program, launch "
                   "options and systems; which emulator plays each system; and adding one it doesn't find on its own.";
    }
    return "";
}

// The row's text and its right side ("" for a switch; *on then tells its state).
static void row_texts(FrameState* app, SettingsRow row, double now, char* text, size_t tw, char* right,
                      size_t rw, int* switch_state) {
    const Settings* s = &app->settings;
    const SettingsScreen* ss = &app->settings_screen;
    *switch_state = -1;
    // Set before the switch so that each case fills in only what it has. A switch leaves right
    // empty and reports 0 or 1 instead of -1.
    right[0] = 0;
    // Must use the same key and time limit as settings_action and remove_press, so "Press again to
    // remove" shows exactly as long as a second press would remove. It goes back by itself when
    // the time is over.
    bool armed = ss->remove_armed == row.kind * 100 + row.value && now - ss->remove_armed_at <= REMOVE_ARM_SECONDS;
    switch (row.kind) {
        case ROW_SOUNDS: snprintf(text, tw, "Sounds"); *switch_state = s->sounds; break;
        case ROW_START_WITH_WINDOWS: snprintf(text, tw, "Start with Windows"); *switch_state = s->autostart; break;
        case ROW_STEP_ASIDE: snprintf(text, tw, "Step aside while a game runs"); *switch_state = s->step_aside; break;
        case ROW_DIM: snprintf(text, tw, "Dim the screen when left alone"); *switch_state = s->dim; break;
        case ROW_FIND_FOLDERS: snprintf(text, tw, "Find games on my drives"); snprintf(right, rw, "Look"); break;
        case ROW_ADD_FOLDER: snprintf(text, tw, "Add folders of games"); snprintf(right, rw, "Choose"); break;
        case ROW_ADD_GAME: snprintf(text, tw, "Add one game (.exe)"); snprintf(right, rw, "Choose"); break;
        case ROW_EMULATORS: {
            snprintf(text, tw, "Emulators");
            int n = emulators_in_use(app);
            if (n > 0) snprintf(right, rw, "%d in use", n);
            else snprintf(right, rw, "Set up");
            break;
        }
        case ROW_FOLDER: {
            // An index past the end gives an empty path, for which game_in_folder finds no games.
            const char* folder = row.value < s->folder_count ? s->folders[row.value] : "";
            snprintf(text, tw, "Folder: %s", folder);
            if (armed) {
                snprintf(right, rw, "Press again to remove");
            } else if (app->scan.scanning) {
                snprintf(right, rw, "Looking...   Remove");
            } else {
                // Counted on every frame for each folder row in view, by walking the whole
                // library. A game under two nested folders counts in both.
                int games = 0;
                for (int i = 0; i < app->library.count; i++)
                    if (game_in_folder(app->library.games[i].program_path, folder)) games++;
                snprintf(right, rw, "%d game%s   Remove", games, games == 1 ? "" : "s");
            }
            break;
        }
        case ROW_GAME:
            snprintf(text, tw, "Game: %s", row.value < s->single_game_count ? s->single_games[row.value] : "");
            snprintf(right, rw, "%s", armed ? "Press again to remove" : "Remove");
            break;
        case ROW_HIDDEN: {
            const Mark* m = &app->marks.marks[row.value];
            // The name comes from the library when the game is there, otherwise from the text kept
            // with the mark, and as a last resort from its id.
            const char* name = m->text[0] ? m->text : m->id;
            for (int i = 0; i < app->library.count; i++) {
                const Game* g = &app->library.games[i];
                // Both are compared because an id tells games apart only within its store.
                if (strcmp(g->id, m->id) == 0 && strcmp(g->store, m->store) == 0) {
                    name = g->name;
                    break;
                }
            }
            snprintf(text, tw, "Hidden: %s", name);
            snprintf(right, rw, "Bring back");
            break;
        }
        case ROW_LOOK_AGAIN: snprintf(text, tw, "Look for games again"); snprintf(right, rw, "Now"); break;
        default: text[0] = 0; break;
    }
}

// Opening takes 0.25 s and closing 0.2 s, both linear: 0.05 s after opening gives 0.2, and 0.05 s
// after closing gives 0.75. Zero means that settings_draw has nothing to do.
static float settings_opacity(const SettingsScreen* ss, double now) {
    if (ss->open) {
        double t = (now - ss->opened_at) / 0.25;
        return t >= 1 ? 1.0f : t <= 0 ? 0.0f : (float)t;
    }
    double t = (now - ss->closed_at) / 0.2;
    if (t < 0 || t >= 1) return 0.0f;
    return (float)(1.0 - t);
}

Transform settings_page_begin(FrameState* app, float opacity, bool open) {
    Renderer* r = app->renderer;
    // Cleared only while the page is open; during the closing fade the targets already in the list
    // stay.
    if (open) app->home.hits.count = 0;
    set_screen_opacity(r, opacity);
    // Filled before the shift below, so the background covers the whole canvas while the content
    // is still up to 24 units away from its place.
    fill_rect(r, 0, 0, CANVAS_W, CANVAS_H, COLOUR_BACKGROUND);
    Transform saved = get_transform(r);
    float lift = 24 * (1 - opacity);
    if (lift > 0.01f) push_zoom(r, 1.0f, 960, 540, 0, lift);
    home_draw_logo(app, 96, 46, 44);
    return saved;
}

void settings_draw_box(Renderer* r, float* box_y, bool* box_valid, float target, double dt) {
    // 234 is three row steps of 78: a move of up to three rows glides and a longer one jumps. A
    // page step of five rows can be 390 away, so it jumps.
    if (!*box_valid || fabsf(target - *box_y) > 234) {
        *box_y = target;
        *box_valid = true;
    }
    *box_y += (target - *box_y) * ease_factor(22, dt);
    // The outline below lies 4 units outside this fill on every side, and its corner radius is
    // larger by the same 4, so the two curves stay parallel.
    fill_round_rect(r, 76, *box_y, 1120, 70, 18, 0x1affffffu);
    stroke_round_rect(r, 72, *box_y - 4, 1128, 78, 22, 3, COLOUR_ACCENT);
}

void settings_draw_switch(Renderer* r, float x, float y, bool on) {
    if (on) {
        fill_round_rect(r, x, y, 76, 40, 20, COLOUR_ACCENT);
        // The knob is 32 wide and keeps a gap of 4 at either end: it starts at 4 when off, and at
        // 40 when on, ending at 72 of 76.
        fill_round_rect(r, x + 40, y + 4, 32, 32, 16, COLOUR_BACKGROUND);
    } else {
        fill_round_rect(r, x, y, 76, 40, 20, 0x16ffffffu);
        stroke_round_rect(r, x, y, 76, 40, 20, 1.5f, 0x3cffffffu);
        fill_round_rect(r, x + 4, y + 4, 32, 32, 16, COLOUR_STRONG);
    }
}

bool settings_draw(FrameState* app, const FrameClock* clock) {
    SettingsScreen* ss = &app->settings_screen;
    double now = clock->now;
    float a = settings_opacity(ss, now);
    if (a <= 0.0f) return true;
    Renderer* r = app->renderer;
    Transform saved = settings_page_begin(app, a, ss->open);

    Font* extra = screen_font(app, FONT_EXTRABOLD);
    Font* semi = screen_font(app, FONT_SEMIBOLD);
    Font* regular = screen_font(app, FONT_REGULAR);
    float tw = draw_text(extra, 56, 96, 120 - 4, COLOUR_STRONG, "Settings");
    char version[160];
    // The acquire order matters because update.version is read next: seeing the flag set by a
    // releasing store also makes the text written before it visible.
    if (app->update.found.load(std::memory_order_acquire)) {
        // The two escaped bytes are a middle dot in UTF-8. The spaces after them also end the hex
        // escape, which would otherwise take in any hex digits that follow.
        snprintf(version, sizeof version, "Version " SOFA_VERSION "  \xC2\xB7  %s is out at %s", app->update.version,
                 SOFA_UPDATE_SITE_NAME);
        draw_text(regular, 22, 96 + tw + 28, 148, COLOUR_ACCENT, version);
    } else {
        draw_text(regular, 22, 96 + tw + 28, 148, COLOUR_MUTED, "Version " SOFA_VERSION "  \xC2\xB7  early access");
    }

    static SettingsRow rows[MAX_SETTINGS_ROWS];  // main thread only
    int n = settings_rows(app, rows, MAX_SETTINGS_ROWS);
    // Needed before the row is used as an index for the description below, since an action or a
    // finished change may have shortened the list.
    if (ss->row >= n) ss->row = n - 1;
    int first = settings_first_shown(n, ss->row);
    if (n > SETTINGS_ROWS_SHOWN) {
        char counter[32];
        snprintf(counter, sizeof counter, "%d of %d", ss->row + 1, n);
        draw_text_right(regular, 20, 1176, 150, COLOUR_MUTED, counter);
    }
    // Measured from the window's first row, so the box rests while the list scrolls beneath it.
    // With 14 rows and row 7 selected, first is 2 and the target is 220 + 5 * 78 = 610.
    settings_draw_box(r, &ss->box_y, &ss->box_valid, ROWS_TOP + ROW_STEP_Y * (float)(ss->row - first), clock->dt);

    for (int i = first; i < n && i < first + SETTINGS_ROWS_SHOWN; i++) {
        float y = ROWS_TOP + ROW_STEP_Y * (float)(i - first);
        bool selected = i == ss->row;
        // A longer path is cut at 599 bytes by snprintf, then fit_text shortens it to the 720
        // units left of the switch or label.
        char text[600], fitted[600], right[64];
        int on = -1;
        row_texts(app, rows[i], now, text, sizeof text, right, sizeof right, &on);
        fit_text(selected ? semi : regular, 26, text, 720, fitted, sizeof fitted);
        draw_text(selected ? semi : regular, 26, 96, y + 19, selected ? COLOUR_STRONG : COLOUR_SOFT, fitted);
        if (on >= 0) {
            settings_draw_switch(r, 1100, y + 15, on != 0);
        } else {
            draw_text_right(semi, 22, 1176, y + 22, selected ? COLOUR_ACCENT : COLOUR_MUTED, right);
        }
        // Registers the index in the whole list, not the place in the window, because
        // settings_point_at stores it as the selected row.
        hit_list_add(&app->home.hits, 76, y, 1120, 70, HIT_SETTINGS_ROW, i);
    }
    if (n > 0)
        wrap_text(regular, 24, 36, row_description(rows[ss->row].kind), 1320, 236, 500, 0, 8, COLOUR_SOFT, true);

    float x = MARGIN_LEFT;
    x = draw_hint(app, x, HINTS_Y, HINT_UP_DOWN, "Move");
    x = draw_hint(app, x, HINTS_Y, HINT_CONFIRM, "Choose");
    draw_hint(app, x, HINTS_Y, HINT_BACK, "Back");
    // The transform goes back before the notice is drawn, so the notice doesn't rise with the
    // page. The opacity is reset only after it, and must be, or whatever is drawn next would be
    // faded too.
    set_transform(r, saved);
    notices_draw_bottom(app, now);
    set_screen_opacity(r, 1);
    // Fully shown, it covers everything below it.
    return true;
}
