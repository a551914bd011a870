// The command line and the press script: found by plain substring search, nothing quoted.
#include <string.h>

#include "core/app.h"

// A plain decimal number: digits with at most one point. No sign, exponent, hex or "inf", so
// that the letter after a number is never taken as part of it.
static bool read_decimal(const char** p, double* out) {
    const char* s = *p;
    double value = 0;
    bool digits = false;
    while (*s >= '0' && *s <= '9') value = value * 10 + (*s++ - '0'), digits = true;
    if (*s == '.') {
        s++;
        double scale = 0.1;
        while (*s >= '0' && *s <= '9') value += (*s++ - '0') * scale, scale *= 0.1, digits = true;
    }
    if (!digits) return false;
    *p = s;
    *out = value;
    return true;
}

static bool read_signed(const char** p, double* out) {
    bool negative = **p == '-';
    const char* s = *p + (negative ? 1 : 0);
    double v;
    if (!read_decimal(&s, &v)) return false;
    *p = s;
    *out = negative ? -v : v;
    return true;
}

int parse_press_script(const char* text, PressEvent* out, int max) {
    int count = 0;
    const char* p = text;
    while (count < max) {
        double time;
        if (!read_decimal(&p, &time)) break;
        char letter = *p;
        if (letter == 0 || letter == ',' || letter == ' ') break;
        p++;
        PressEvent e = {time, letter, 0, 0};
        if (letter == '@' || letter == '%') {
            double x, y;
            if (!read_signed(&p, &x) || *p != ':') break;
            p++;
            if (!read_signed(&p, &y)) break;
            e.x = (float)x;
            e.y = (float)y;
        }
        out[count++] = e;
        if (*p != ',') break;
        p++;
    }
    // In time order, the order given kept for equal times: the frames take presses in this order.
    for (int i = 1; i < count; i++) {
        PressEvent e = out[i];
        int j = i;
        for (; j > 0 && out[j - 1].time > e.time; j--) out[j] = out[j - 1];
        out[j] = e;
    }
    return count;
}

void parse_command_line(const char* command_line, StartOptions* out) {
    memset(out, 0, sizeof *out);
    out->battery_override = -2;
    out->windowed = strstr(command_line, "--window") != nullptr;
    out->mute = strstr(command_line, "--mute") != nullptr;
    if (const char* b = strstr(command_line, "--bench ")) {
        out->bench = true;
        const char* p = b + 8;
        double seconds;
        if (read_decimal(&p, &seconds)) out->bench_seconds = seconds;
    }
    if (const char* s = strstr(command_line, "--press ")) {
        out->press_count = parse_press_script(s + 8, out->press, MAX_PRESS_EVENTS);
        if (out->press_count > 0) out->bench = true;
    }
    if (const char* s = strstr(command_line, "--battery ")) {
        const char* p = s + 10;
        double v;
        // Only -1 (no battery) to 100 mean anything; anything else is kept within int's range.
        if (read_signed(&p, &v)) out->battery_override = v < -1 ? -1 : v > 1000 ? 1000 : (int)v;
    }
}
