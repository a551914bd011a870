// Synthesises the launcher's seven interface sounds as 16-bit mono PCM WAV files.
// Owns only the sound design (soft sine and bell tones with smooth envelopes); the launcher
// loads and plays whatever WAV files lie in its assets folder.
//
//   make_sounds <sounds-out-dir>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

enum { SAMPLE_RATE = 44100 };
static const double PI = 3.14159265358979323846;
// Every sound peaks here (-6 dBFS): gentle beside game audio and far from clipping.
static const double PEAK = 0.5;

typedef std::vector<double> Samples;

static Samples silence(double seconds) {
    return Samples((size_t)(seconds * SAMPLE_RATE + 0.5), 0.0);
}

// Raised-cosine attack, then exponential decay, then a raised-cosine fade to exactly zero so
// the end never clicks however the decay left it.
static double envelope(double t, double length, double attack, double decay_rate) {
    if (t < 0 || t >= length) return 0;
    double a = t < attack ? 0.5 - 0.5 * cos(PI * t / attack) : 1.0;
    double d = exp(-decay_rate * (t > attack ? t - attack : 0));
    double fade = 0.012;
    double f = t > length - fade ? 0.5 + 0.5 * cos(PI * (t - (length - fade)) / fade) : 1.0;
    return a * d * f;
}

struct Tone {
    double start;       // seconds into the sound
    double length;      // seconds
    double freq;        // Hz at the start
    double freq_end;    // Hz at the end (a glide), or equal to freq
    double gain;
    double attack;
    double decay;       // 1/s of the exponential decay
    double bell;        // FM index at the start: 0 gives a pure sine, ~1 a soft mallet
    double overtone;    // weight of the octave above
};

// Adds one tone: a sine whose phase is integrated over the glide, with an optional gentle FM
// "mallet" colour that fades faster than the tone itself.
static void add_tone(Samples* out, const Tone& tone) {
    size_t first = (size_t)(tone.start * SAMPLE_RATE);
    size_t count = (size_t)(tone.length * SAMPLE_RATE);
    if (out->size() < first + count) out->resize(first + count, 0.0);
    double phase = 0, mod_phase = 0;
    for (size_t i = 0; i < count; ++i) {
        double t = (double)i / SAMPLE_RATE;
        double u = t / tone.length;
        double f = tone.freq * pow(tone.freq_end / tone.freq, u);
        phase += 2 * PI * f / SAMPLE_RATE;
        mod_phase += 2 * PI * f * 2.0 / SAMPLE_RATE;
        double index = tone.bell * exp(-t * 18.0);
        double s = sin(phase + index * sin(mod_phase));
        s += tone.overtone * sin(2 * phase);
        (*out)[first + i] += tone.gain * envelope(t, tone.length, tone.attack, tone.decay) * s;
    }
}

// Scales to PEAK and removes any residual offset so the file carries no DC.
static void finish(Samples* s) {
    double mean = 0;
    for (double v : *s) mean += v;
    mean /= (double)(s->empty() ? 1 : s->size());
    double peak = 0;
    for (double& v : *s) {
        v -= mean;
        peak = fabs(v) > peak ? fabs(v) : peak;
    }
    if (peak > 0)
        for (double& v : *s) v *= PEAK / peak;
    // The mean was taken out before the fade ends were scaled; pin both ends to silence.
    if (!s->empty()) {
        s->front() = 0;
        s->back() = 0;
    }
}

static void put_u32(FILE* f, uint32_t v) {
    uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    fwrite(b, 1, 4, f);
}
static void put_u16(FILE* f, uint16_t v) {
    uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
    fwrite(b, 1, 2, f);
}

static bool write_wav(const char* path, const Samples& s) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    uint32_t data_bytes = (uint32_t)(s.size() * 2);
    fwrite("RIFF", 1, 4, f);
    put_u32(f, 36 + data_bytes);
    fwrite("WAVEfmt ", 1, 8, f);
    put_u32(f, 16);
    put_u16(f, 1);  // PCM
    put_u16(f, 1);  // mono
    put_u32(f, SAMPLE_RATE);
    put_u32(f, SAMPLE_RATE * 2);
    put_u16(f, 2);
    put_u16(f, 16);
    fwrite("data", 1, 4, f);
    put_u32(f, data_bytes);
    // Triangular dither keeps the quiet tails smooth instead of stepping.
    uint32_t seed = 0x1234567u;
    for (double v : s) {
        seed = seed * 1664525u + 1013904223u;
        double r1 = (double)(seed >> 8) / 16777216.0;
        seed = seed * 1664525u + 1013904223u;
        double r2 = (double)(seed >> 8) / 16777216.0;
        double x = v * 32767.0 + (v != 0 ? r1 - r2 : 0);
        long q = lround(x);
        if (q > 32767) q = 32767;
        if (q < -32768) q = -32768;
        put_u16(f, (uint16_t)(int16_t)q);
    }
    bool ok = ferror(f) == 0;
    return fclose(f) == 0 && ok;
}

// Notes in Hz.
static const double E5 = 659.26, G5 = 783.99, A5 = 880.00, B5 = 987.77, C6 = 1046.50,
                    D6 = 1174.66, E6 = 1318.51, C5 = 523.25, G4 = 392.00, E4 = 329.63;

static Samples make_move() {
    // A light, short wooden tick: high sine with a touch of mallet, gone in 60 ms.
    Samples s = silence(0.07);
    add_tone(&s, {0.0, 0.07, E6, E6 * 0.98, 1.0, 0.003, 55, 0.6, 0.0});
    return s;
}

static Samples make_shelf() {
    // A rounder step than "move": two quick notes a fourth apart, softly overlapping.
    Samples s = silence(0.14);
    add_tone(&s, {0.0, 0.10, A5, A5, 0.8, 0.004, 30, 0.5, 0.05});
    add_tone(&s, {0.035, 0.105, D6, D6, 0.7, 0.004, 32, 0.5, 0.05});
    return s;
}

static Samples make_select() {
    // A bright rising pair (E5 then B5) with a bell colour: "yes".
    Samples s = silence(0.30);
    add_tone(&s, {0.0, 0.22, E5, E5, 0.75, 0.004, 14, 0.9, 0.08});
    add_tone(&s, {0.07, 0.23, B5, B5, 0.8, 0.004, 13, 0.9, 0.06});
    return s;
}

static Samples make_back() {
    // The same voice falling (B5 then E5), a little quieter and shorter: "never mind".
    Samples s = silence(0.26);
    add_tone(&s, {0.0, 0.18, B5, B5, 0.65, 0.004, 18, 0.7, 0.05});
    add_tone(&s, {0.065, 0.19, E5, E5, 0.7, 0.004, 17, 0.7, 0.06});
    return s;
}

static Samples make_toggle() {
    // A soft double tap on one pitch, like a switch that clicks twice.
    Samples s = silence(0.13);
    add_tone(&s, {0.0, 0.06, C6, C6, 0.7, 0.003, 50, 0.8, 0.0});
    add_tone(&s, {0.055, 0.07, G5, G5, 0.75, 0.003, 45, 0.8, 0.0});
    return s;
}

static Samples make_start() {
    // A warm rising arpeggio that rings out: C5 E5 G5 C6 over a low G4, E6 sparkle on top.
    Samples s = silence(0.95);
    add_tone(&s, {0.00, 0.90, G4, G4, 0.35, 0.010, 4.0, 0.3, 0.10});
    add_tone(&s, {0.00, 0.80, C5, C5, 0.50, 0.006, 4.5, 0.8, 0.08});
    add_tone(&s, {0.07, 0.78, E5, E5, 0.50, 0.006, 4.8, 0.8, 0.06});
    add_tone(&s, {0.14, 0.76, G5, G5, 0.50, 0.006, 5.0, 0.8, 0.05});
    add_tone(&s, {0.21, 0.72, C6, C6, 0.55, 0.006, 5.2, 0.9, 0.04});
    add_tone(&s, {0.28, 0.62, E6, E6, 0.22, 0.006, 6.5, 0.6, 0.0});
    return s;
}

static Samples make_edge() {
    // A low, muffled bump with a small downward bend: the row ends here.
    Samples s = silence(0.12);
    add_tone(&s, {0.0, 0.11, E4 * 0.5 * 1.5, E4 * 0.5, 1.0, 0.004, 35, 0.25, 0.15});
    return s;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_sounds <sounds-out-dir>\n");
        return 2;
    }
    struct Entry {
        const char* name;
        Samples (*make)();
    };
    // The launcher's table order: move, shelf, select, back, toggle, start, edge.
    static const Entry entries[] = {
        {"move", make_move},     {"shelf", make_shelf}, {"select", make_select},
        {"back", make_back},     {"toggle", make_toggle}, {"start", make_start},
        {"edge", make_edge},
    };
    for (const Entry& e : entries) {
        Samples s = e.make();
        finish(&s);
        char path[1024];
        snprintf(path, sizeof path, "%s/%s.wav", argv[1], e.name);
        if (!write_wav(path, s)) {
            fprintf(stderr, "make_sounds: can't write %s\n", path);
            return 1;
        }
    }
    printf("make_sounds: %s: move, shelf, select, back, toggle, start, edge (.wav)\n", argv[1]);
    return 0;
}
