#!/usr/bin/env bash
# The picture end to end: sofabay.exe --window --bench under Wine and Xvfb brings up OpenGL, logs
# the screen's rate, the first frame and the frames summary, draws the top bar on the background
# colour (kept as a screenshot), rests when nothing moves, and refuses an OpenGL 2.0 driver.
# (How many frames it draws, at full rate and at rest, is measured by bench/frame_pacing.sh.)
source "$(dirname "$0")/lib.sh"
out=$E2E_OUT

# The screenshot: the window's client area is the background colour 0xff0d0705 (5, 7, 13), with the
# top bar's logo and name bright at its top left and the clock at its top right.
shows_top_bar() {
    convert "$1" -depth 8 rgb:"$out/screen.rgb" || return 1
    python3 - "$out/screen.rgb" <<'PY'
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
}

# ---- a five-second bench run: the log lines and a screenshot ---------------------------------------
run=$(fresh_dist five)
log="$run/launcher.log"
( cd "$run" && timeout 60 wine ./sofabay.exe --window --bench 5 >/dev/null 2>&1 </dev/null ) &
runner=$!
# The first frame is logged once it has been swapped to the screen. The start-up logo then gives
# way to the home: shots for as long as the run lasts, and the newest showing the top bar is kept.
wait_for_line 60 "$log" '^first frame ' || fail "no first frame within a minute"
shots=0
while kill -0 "$runner" 2>/dev/null; do
    shots=$((shots + 1))
    screenshot "shot-$shots" || true
    sleep 0.2
done
shown=0
for ((i = shots; i >= 1; i--)); do
    if [ -f "$out/shot-$i.png" ] && shows_top_bar "$out/shot-$i.png"; then
        mv "$out/shot-$i.png" "$out/screen.png"
        shown=1
        break
    fi
done
rm -f "$out"/shot-*.png
((shown)) || fail "none of $shots screenshots shows the top bar on the background"
status=0
wait "$runner" || status=$?
[ "$status" = 0 ] || fail "sofabay.exe --window --bench 5 failed ($status)"
cp "$log" "$out/five.log"
grep -q '^GL [0-9]' "$log" || fail "no GL line"
grep -q '^screen: 60 Hz$' "$log" || fail "no 'screen: 60 Hz'"
grep -Eq '^first frame [0-9]+ ms after starting \(the window and OpenGL [0-9]+, the fonts and the library [0-9]+\)$' "$log" \
    || fail "no first-frame line"
frames=$(sed -n 's/^frames (at the end): \([0-9]*\) at .*/\1/p' "$log")
[ -n "$frames" ] || fail "no 'frames (at the end)' line"
[ "${frames:-0}" -gt 0 ] || fail "no frames counted"

# ---- a longer run with nothing touched: frames drawn at rest ----------------------------------------
run=$(fresh_dist rest)
( cd "$run" && timeout 60 wine ./sofabay.exe --window --bench 10 >/dev/null 2>&1 </dev/null ) || fail "the rest run failed"
log="$run/launcher.log"
cp "$log" "$out/rest.log"
line=$(grep '^frames (at the end): ' "$log") || fail "no summary in the rest run"
rest=$(echo "$line" | sed -n 's/.*; \([0-9]*\) more drawn at rest$/\1/p')
# After some quiet seconds the loop goes to rest and still draws there.
[ "${rest:-0}" -gt 0 ] || fail "no frames drawn at rest: $line"

# ---- an OpenGL 2.0 driver: the program says so and stops ---------------------------------------------
run=$(fresh_dist gl20)
MESA_GL_VERSION_OVERRIDE=2.0 wine "$run/sofabay.exe" --window --bench 5 >/dev/null 2>&1 </dev/null &
runner=$!
wait_for_line 20 "$run/launcher.log" '^no OpenGL 2.1 here \(context ' || true
cp "$run/launcher.log" "$out/gl20.log" 2>/dev/null || true
grep -q '^no OpenGL 2.1 here (context ' "$run/launcher.log" || fail "no 'no OpenGL 2.1 here' line"
if grep -q '^GL [0-9]' "$run/launcher.log"; then fail "a GL line although OpenGL 2.0 was refused"; fi
# The message box waits for a person; end the program here.
screenshot gl20 || true
kill "$runner" 2>/dev/null || true
wait "$runner" 2>/dev/null || true
e2e_finish
