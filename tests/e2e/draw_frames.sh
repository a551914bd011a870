#!/usr/bin/env bash
# The picture end to end: sofabay.exe --window --bench under Wine and Xvfb brings up OpenGL, logs
# the screen's rate, the first frame and the frames summary, draws the top bar on the background
# colour (kept as a screenshot), rests when nothing moves, and refuses an OpenGL 2.0 driver.
set -euo pipefail

: "${SOFA_DIST:?}" "${SOFA_TEST_OUT:?}"
out="$SOFA_TEST_OUT/draw_frames"
rm -rf "$out"
mkdir -p "$out"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=""
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 70 99); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1920x1080x24 >/dev/null 2>&1 &
            xvfb_pid=$!
            export DISPLAY=":$n"
            sleep 1
            break
        fi
    done
fi

fail() { echo "draw_frames: $*" >&2; exit 1; }

# A fresh copy of the program, so that its log and data land beside it.
fresh() {
    local dir="$out/$1"
    rm -rf "$dir"
    cp -r "$SOFA_DIST" "$dir"
    echo "$dir"
}

# ---- a five-second bench run: the log lines and a screenshot ---------------------------------------
run=$(fresh five)
( cd "$run" && timeout 60 wine ./sofabay.exe --window --bench 5 >/dev/null 2>&1 ) &
runner=$!
sleep 4
import -window root "$out/screen.png" || fail "no screenshot"
wait "$runner" || fail "sofabay.exe --window --bench 5 failed ($?)"
log="$run/launcher.log"
cp "$log" "$out/five.log"
grep -q '^GL [0-9]' "$log" || fail "no GL line"
grep -q '^screen: 60 Hz$' "$log" || fail "no 'screen: 60 Hz'"
grep -Eq '^first frame [0-9]+ ms after starting \(the window and OpenGL [0-9]+, the fonts and the library [0-9]+\)$' "$log" \
    || fail "no first-frame line"
frames=$(sed -n 's/^frames (at the end): \([0-9]*\) at .*/\1/p' "$log")
[ -n "$frames" ] || fail "no 'frames (at the end)' line"
# Five seconds at 60 Hz, less the start-up: a plausible count, neither a handful nor unpaced.
[ "$frames" -ge 60 ] && [ "$frames" -le 330 ] || fail "implausible frame count $frames"

# The screenshot: the window's client area is the background colour 0xff0d0705 (5, 7, 13), with the
# top bar's logo and name bright at its top left and the clock at its top right.
convert "$out/screen.png" -depth 8 rgb:"$out/screen.rgb"
python3 - "$out/screen.rgb" <<'PY' || fail "the screenshot doesn't show the top bar on the background"
import sys
data = open(sys.argv[1], "rb").read()
W, H = 1920, 1080
def px(x, y):
    i = (y * W + x) * 3
    return data[i], data[i + 1], data[i + 2]
bg = (5, 7, 13)
def near(a, b, t=3): return all(abs(p - q) <= t for p, q in zip(a, b))
# The client area: the longest run of background pixels along any tenth row of the screen.
def longest_run(y):
    best, start = (0, 0), None
    for x in range(W + 1):
        ok = x < W and near(px(x, y), bg)
        if ok and start is None: start = x
        if not ok and start is not None:
            if x - start > best[1] - best[0]: best = (start, x)
            start = None
    return best
runs = [(longest_run(y), y) for y in range(0, H, 10)]
(left, right), row_y = max(runs, key=lambda r: r[0][1] - r[0][0])
width = right - left
assert width >= 1500, f"background run only {width} px wide"
top = row_y
while top > 0 and near(px(left + 5, top - 1), bg): top -= 1
s = width / 1920.0
def bright(x0, y0, x1, y1):
    n = 0
    for y in range(int(top + y0 * s), int(top + y1 * s)):
        for x in range(int(left + x0 * s), int(left + x1 * s)):
            r, g, b = px(x, y)
            n += r > 150 and g > 150 and b > 150
    return n
name = bright(96, 40, 420, 90)
clock = bright(1650, 45, 1830, 90)
print(f"client at x {left}..{right}, top {top}; bright pixels: name {name}, clock {clock}")
assert name > 60, "no logo and name at the top left"
assert clock > 40, "no clock at the top right"
PY

# ---- a longer run with nothing touched: frames drawn at rest ----------------------------------------
run=$(fresh rest)
( cd "$run" && timeout 60 wine ./sofabay.exe --window --bench 10 >/dev/null 2>&1 ) || fail "the rest run failed"
log="$run/launcher.log"
cp "$log" "$out/rest.log"
line=$(grep '^frames (at the end): ' "$log") || fail "no summary in the rest run"
rest=$(echo "$line" | sed -n 's/.*; \([0-9]*\) more drawn at rest$/\1/p')
counted=$(echo "$line" | sed -n 's/^frames (at the end): \([0-9]*\) at .*/\1/p')
# After 6 quiet seconds the loop draws about 33 frames a second, not 60.
[ "${rest:-0}" -ge 40 ] || fail "only ${rest:-0} frames drawn at rest: $line"
[ "$counted" -le 480 ] || fail "full rate throughout: $line"

# ---- an OpenGL 2.0 driver: the program says so and stops ---------------------------------------------
run=$(fresh gl20)
MESA_GL_VERSION_OVERRIDE=2.0 wine "$run/sofabay.exe" --window --bench 5 >/dev/null 2>&1 </dev/null &
runner=$!
for _ in $(seq 1 40); do
    grep -q '^no OpenGL 2.1 here (context ' "$run/launcher.log" 2>/dev/null && break
    sleep 0.5
done
cp "$run/launcher.log" "$out/gl20.log" 2>/dev/null || true
grep -q '^no OpenGL 2.1 here (context ' "$run/launcher.log" || fail "no 'no OpenGL 2.1 here' line"
grep -q '^GL [0-9]' "$run/launcher.log" && fail "a GL line although OpenGL 2.0 was refused"
# The message box waits for a person; end the program here.
import -window root "$out/gl20.png" || true
kill "$runner" 2>/dev/null || true
wait "$runner" 2>/dev/null || true
echo "draw_frames: ok ($frames frames in 5 s; rest run: $line)"
