// The text-entry screen: the field, the help, the on-screen keyboard for a controller or the
// pointer, and the text handed to the caller on save. The byte limit is the keyboard's.
#include "screens/text_entry.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "core/log.h"
#include "core/sound.h"
#include "draw/font.h"
#include "draw/renderer.h"
#include "input/input.h"
#include "platform/text.h"
#include "screens/frame.h"
#include "screens/theme.h"
#include "draw/shapes.h"
#include "screens/widgets.h"

// Lets the user edit one text and hands it to the callback that came with the request. The
// keyboard object holds the text and its limit; typed characters, controller moves and pointer
// clicks all change that same object. Saving closes the screen and then calls the callback, while
// cancelling closes it without a call. The kind set on opening decides the limit, the keyboard's
// mode and how the text is shown, and the time stamps drive the fades.
static const char* const LAUNCH_WORDS =
    "Playnite's words are filled in for each game:\n{ImagePath}  the game's file\n{ImageName}  its name, with its "
    "kind\n{ImageNameNoExt}  without\n{ImageDir}  the folder it is in\n{EmulatorDir}  the emulator's folder\n{Name}  "
    "the game's name\n{Platform}  its system\n{Core}  RetroArch's core for it";

// Input and drawing both ask this, so the hints shown match what the buttons do. Any other device
// value counts as keyboard and mouse.
static bool controller(const FrameState* app) { return app->home.device == 'x' || app->home.device == 'p'; }

void text_entry_open(FrameState* app, const TextEntryRequest* req, double now) {
    TextEntryState* t = &app->text_entry;
    t->open = true;
    t->opened_at = now;
    int kind = req->kind;
    // A plain request gets its kind from its limit: above the keyboard's default capacity it
    // becomes launch options, otherwise, also with a limit of 0, a rename.
    if (kind == TEXT_ENTRY_PLAIN) kind = req->byte_limit > KEYBOARD_DEFAULT_CAPACITY ? TEXT_ENTRY_LAUNCH_OPTIONS : TEXT_ENTRY_RENAME;
    t->kind = kind;
    // Title and help are copied, cut to fit if need be, so the caller's texts need not outlive
    // this call. Null becomes an empty text.
    snprintf(t->title, sizeof t->title, "%s", req->title ? req->title : "");
    snprintf(t->help, sizeof t->help, "%s", req->help ? req->help : "");
    t->done = req->done;
    t->ctx = req->ctx;
    int limit = req->byte_limit;
    // Only a rename has its limit corrected; the other kinds pass theirs on as given.
    if (kind == TEXT_ENTRY_RENAME && (limit <= 0 || limit > KEYBOARD_DEFAULT_CAPACITY)) limit = KEYBOARD_DEFAULT_CAPACITY;
    // The reset must come before the initial text is typed, or it would wipe that text.
    keyboard_reset(&t->keyboard, kind != TEXT_ENTRY_RENAME, limit);
    keyboard_type_text(&t->keyboard, req->initial ? req->initial : "");
    play_sound_if_on(app->settings.sounds, SOUND_SELECT);
}

static void close_entry(FrameState* app, double now) {
    TextEntryState* t = &app->text_entry;
    // Title, kind and text stay as they are, because the fade-out still draws them.
    t->open = false;
    t->closed_at = now;
}

void text_entry_cancel(FrameState* app, double now) {
    if (!app->text_entry.open) return;
    close_entry(app, now);
    play_sound_if_on(app->settings.sounds, SOUND_BACK);
}

static void save(FrameState* app, double now) {
    TextEntryState* t = &app->text_entry;
    char text[KEYBOARD_TEXT_MAX];
    // Works on a copy, so trimming does not show in the fade-out and the callback's text survives
    // if it opens this screen again, which resets the keyboard. The copy lives only until save
    // returns.
    memcpy(text, t->keyboard.text, sizeof text);
    // A trailing space is never meant: the keyboard only refuses leading and doubled ones.
    size_t len = strlen(text);
    while (len > 0 && text[len - 1] == ' ') text[--len] = 0;
    // Closes before the callback runs: a callback that opens another entry would otherwise have it
    // closed straight away. A text of nothing but spaces arrives there empty.
    close_entry(app, now);
    if (t->done) t->done(app, text, t->ctx);
    else log_line("text entry: \"%s\" saved by no one", t->title);
}

bool text_entry_is_open(const FrameState* app) { return app->text_entry.open; }

void text_entry_input(FrameState* app, const InputFrame* in, double now) {
    TextEntryState* t = &app->text_entry;
    OnScreenKeyboard* kb = &t->keyboard;
    bool sounds = app->settings.sounds;
    bool changed = false;
    // Typed characters go in first, so a letter arriving in the same frame as confirm is still
    // saved. However many are accepted, the sound plays once.
    for (const char* c = in->typed; *c; c++)
        if (keyboard_type(kb, *c)) changed = true;
    // Escape cancels on every device, so it comes before the split below.
    if (in->escape) {
        text_entry_cancel(app, now);
        return;
    }
    // Back and confirm change meaning with the device: here they delete and save; on a controller
    // back cancels, confirm goes to the on-screen keyboard and menu saves.
    if (!controller(app)) {
        if ((in->back || in->erase) && keyboard_delete(kb)) changed = true;
        if (in->confirm) {
            save(app, now);
            return;
        }
    } else {
        if (in->back) {
            text_entry_cancel(app, now);
            return;
        }
        if (in->menu) {
            save(app, now);
            return;
        }
        KeyboardInput k = {in->left != 0, in->right != 0, in->up != 0, in->down != 0,
                           in->confirm != 0, in->button_x != 0, in->button_y != 0};
        KeyboardNavigation nav = keyboard_navigate(kb, &k);
        if (nav.changed) changed = true;
        if (nav.moved) play_sound_if_on(sounds, SOUND_MOVE);
    }
    if (changed) play_sound_if_on(sounds, SOUND_TOGGLE);
}

bool text_entry_pointer(FrameState* app, int action, int value, bool click, double) {
    TextEntryState* t = &app->text_entry;
    if (!t->open || action != HIT_KEY) return false;
    // Pointing comes first even for a click, since keyboard_press is given no key and relies on
    // the one pointed at. A click plays only its own sound.
    if (keyboard_point_at(&t->keyboard, value) && !click) play_sound_if_on(app->settings.sounds, SOUND_MOVE);
    if (click) {
        keyboard_press(&t->keyboard);
        play_sound_if_on(app->settings.sounds, SOUND_TOGGLE);
    }
    return true;
}

static float opacity(const TextEntryState* t, double now) {
    if (t->open) {
        // Linear both ways: half visible 0.11 s after opening, and gone 0.18 s after closing.
        double k = (now - t->opened_at) / 0.22;
        return k >= 1 ? 1.0f : k <= 0 ? 0.0f : (float)k;
    }
    double k = (now - t->closed_at) / 0.18;
    return k >= 1 || k < 0 ? 0.0f : (float)(1.0 - k);
}

// The end of the text that fits the width, whole characters only.
static const char* tail_that_fits(Font* font, float size, const char* text, float width) {
    const char* p = text;
    // Drops characters from the front until the rest fits, down to an empty text. The inner loop
    // steps over UTF-8 continuation bytes: after the first byte of a two-byte letter is dropped,
    // its second goes too, so the result never starts inside a character.
    while (*p && measure_text(font, size, p) > width) {
        p++;
        while (((unsigned char)*p & 0xc0) == 0x80) p++;
    }
    return p;
}

bool text_entry_draw(FrameState* app, const FrameClock* clock) {
    TextEntryState* t = &app->text_entry;
    double now = clock->now;
    float a = opacity(t, now);
    if (a <= 0.0f) return true;
    Renderer* r = app->renderer;
    // Only while open: during the fade-out the regions already in the list stay clickable.
    if (t->open) app->home.hits.count = 0;
    set_screen_opacity(r, a);
    // The content starts 24 pixels too high and sinks into place as it fades in; at half opacity
    // it is 12 pixels off.
    float rise = 24.0f * (1.0f - a);
    Font* xbold = screen_font(app, FONT_EXTRABOLD);
    Font* bold = screen_font(app, FONT_BOLD);
    Font* regular = screen_font(app, FONT_REGULAR);
    fill_rect(r, 0, 0, CANVAS_W, CANVAS_H, COLOUR_BACKGROUND);
    draw_text(xbold, 56, 96, 110 - rise, COLOUR_STRONG, t->title);
    if (t->help[0]) {
        char help[sizeof t->help];
        fit_text(regular, 24, t->help, 1100, help, sizeof help);
        draw_text(regular, 24, 96, 184 - rise, COLOUR_SOFT, help);
    }
    fill_round_rect(r, 96, 236 - rise, 1100, 88, 18, 0x16ffffffu);
    stroke_round_rect(r, 96, 236 - rise, 1100, 88, 18, 1.5f, 0x3cffffffu);
    bool rename = t->kind == TEXT_ENTRY_RENAME;
    float size = rename ? 40.0f : 34.0f;
    // Stays 0 for an empty text, so the caret stands at the start of the field, over the muted
    // placeholder.
    float text_w = 0;
    const char* text = t->keyboard.text;
    if (text[0]) {
        if (rename) {
            char shown[KEYBOARD_TEXT_MAX];
            fit_text(bold, size, text, 1030, shown, sizeof shown);
            text_w = draw_text(bold, size, 126, 254 - rise, COLOUR_STRONG, shown);
        } else {
            // Shows the end of a long text, where new characters appear, so the caret stays inside
            // the field.
            text_w = draw_text(bold, size, 126, 254 - rise, COLOUR_STRONG, tail_that_fits(bold, size, text, 1030));
        }
    } else {
        draw_text(bold, size, 126, 254 - rise, COLOUR_MUTED, rename ? "Its own name" : t->kind == TEXT_ENTRY_LAUNCH_OPTIONS ? "As it came" : "");
    }
    // The caret pulses between 0.35 and 1 about every 1.26 s and never vanishes.
    set_opacity(r, (float)((0.5 + 0.5 * sin(5.0 * now)) * 0.65 + 0.35));
    fill_rect(r, 126 + text_w + 6, 256 - rise, 3, 48, COLOUR_ACCENT);
    set_opacity(r, 1);

    bool pad = controller(app);
    const HomeState* h = &app->home;
    // Without a controller, the on-screen keyboard appears only if the pointer was seen in the
    // last 4 seconds.
    bool pointer_lately = h->pointer_known && now - h->pointer_seen_at < 4.0;
    if (pad || pointer_lately) keyboard_draw(app, &t->keyboard, 96, 366 - rise, pad, clock->dt);
    if (t->kind == TEXT_ENTRY_LAUNCH_OPTIONS)
        wrap_text(regular, 24, 36, LAUNCH_WORDS, 1320, 252 - rise, 520, 0, 14, COLOUR_SOFT, true);

    // Drawn after the keyboard and the word list, so whatever reaches this far down goes under the
    // band and the hints stay readable.
    fill_rect(r, 0, 988, CANVAS_W, CANVAS_H - 988, 0xfa0d0705u);
    float x = 96;
    // These hints repeat the two branches of text_entry_input and must change with them. Each call
    // returns where the next hint starts.
    if (!pad) {
        x = draw_hint(app, x, HINTS_Y, HINT_CONFIRM, "Save");
        x = draw_hint(app, x, HINTS_Y, HINT_BACK, "Delete");
        draw_key_hint(app, x, HINTS_Y, "Esc", "Cancel", HIT_NONE, 0);
    } else {
        x = draw_hint(app, x, HINTS_Y, HINT_CONFIRM, "Type");
        x = draw_hint(app, x, HINTS_Y, HINT_X, "Delete");
        x = draw_hint(app, x, HINTS_Y, HINT_Y, "Space");
        x = draw_hint(app, x, HINTS_Y, HINT_MENU, "Save");
        draw_hint(app, x, HINTS_Y, HINT_BACK, "Cancel");
    }
    set_screen_opacity(r, 1);
    return true;
}
