#!/usr/bin/env bash
# The Manage menu under Wine with the fixture Steam library and scripted presses a second apart:
# the focused game renamed with the on-screen keyboard (controller presses, so the capitals come by
# themselves), its new name on the home screen and again after a restart; then hidden with the
# second press and brought back from the settings; then given a cover from a picture chosen in the
# file browser. Screenshots stay in $SOFA_TEST_OUT/manage.
source "$(dirname "$0")/lib.sh"

use_fixture_steam

# ---- rename: Y opens the page, X (F) the Manage menu, A Rename; on the keyboard: down to the action
# row, right to Clear, A; up to "h", right to "i" A, left to "c" A, right to "e" A; Menu saves -------
app=$(fresh_dist manage)
log="$app/launcher.log"
run_with_shots "$app" "6:manage-rename-entry 27.5:manage-typed 31:manage-renamed-home" --bench 33 \
  --press 2Y,3F,4A,5D,6D,7D,8D,9R,10R,11A,12U,13U,14U,15U,16R,17A,18L,19L,20L,21L,22L,23L,24A,25R,26R,27A,28S,29B
[[ $RUN_STATUS == 0 ]] || fail "the rename run ended with $RUN_STATUS"
expect_line "$log" '^manage: renamed ".+" to "Ice"$' "the game was not renamed to Ice"
old=$(sed -n 's/^manage: renamed "\(.*\)" to "Ice"$/\1/p' "$log" | head -n 1)
expect_line "$app/marks.txt" "^n	Steam	[0-9]+	Ice	$old\$" "marks.txt has no name line for Ice"

# ---- a restart: the name mark applies again ---------------------------------------------------------
mv "$log" "$app/launcher-rename.log"
run_with_shots "$app" "2.5:manage-restart-home" --bench 4
expect_line "$log" '^focus: "Ice" on ' "after a restart the focused game is not shown as Ice"

# ---- hide: the fourth item of a Steam game, armed by one press and done by the next; then the
# settings' last hidden row (just above "look again") brings it back -------------------------------
mv "$log" "$app/launcher-restart.log"
run_with_shots "$app" "7.4:manage-hide-armed 9.5:manage-hidden-home 28.5:manage-settings-hidden 31:manage-back" \
  --bench 33 --press 2Y,3F,4D,5D,6D,7A,8A,10S,11R,12R,13A,14D,15D,16D,17D,18D,19D,20D,21D,22D,23D,24D,25D,26D,27D,28U,29A,30B
expect_line "$log" '^manage: hid "Ice"$' "the second press did not hide it"
expect_no_line "$app/marks.txt" '^h	' "the settings did not bring it back"

# ---- a cover from a picture: Cover from a picture opens the browser on This PC; the test's drive
# Y: holds one folder with one picture; A on it makes the cover and the wide backdrop --------------
mv "$log" "$app/launcher-hide.log"
export SOFA_FIXED_DRIVES=-
drive="$E2E_TMP/drive"
mkdir -p "$drive/Pictures"
convert -size 1200x800 gradient:'#d04020-#2040d0' -fill '#f0e060' -draw 'circle 600,400 600,220' "$drive/Pictures/harbour.png"
# Wine's mount manager reads the drive links when it starts: a new one needs a fresh wineserver.
ln -sfn "$drive" "$WINEPREFIX/dosdevices/y:"
wineserver -k >/dev/null 2>&1 </dev/null || true
wineserver -p60 >/dev/null 2>&1 </dev/null
wine cmd /c exit >/dev/null 2>&1 </dev/null || true

run_with_shots "$app" "5.5:manage-browser" --bench 6 --press 2Y,3F,4D,5A
drives=$(grep -m1 '^browser: at "This PC"' "$log" | sed 's/.*listed, [0-9]* more: //')
index=-1
i=0
for d in $drives; do
  [[ $d == Y: ]] && index=$i
  i=$((i + 1))
done
((index >= 0)) || fail "the test's drive Y: is not on This PC ($drives)"
mv "$log" "$app/launcher-drives.log"
press="2Y,3F,4D,5A"
t=6
for ((k = 0; k < index; k++)); do press+=",${t}D"; t=$((t + 1)); done
press+=",${t}A,$((t + 1))A,$((t + 2))A"
t_page=$((t + 4))
press+=",$((t + 6))B"
run_with_shots "$app" "$t_page:manage-cover-page $((t + 8)):manage-cover-home" --bench $((t + 10)) --press "$press"
expect_line "$log" '^browser: chose Y:/Pictures/harbour.png$' "the picture was not chosen in the browser"
expect_line "$log" '^manage: "Ice" has its own cover [0-9a-f]{8}-[0-9]+-1\.jpg$' "no cover was made from the picture"
cover=$(sed -n 's/^manage: "Ice" has its own cover \(.*\)$/\1/p' "$log" | head -n 1)
expect_line "$app/marks.txt" "^c	Steam	[0-9]+	$cover\$" "marks.txt has no cover line"
[[ -s $app/custom/$cover && -s $app/custom/${cover%.jpg}-wide.jpg ]] || fail "the custom cover and backdrop are not in custom/"
[[ $(identify -format '%wx%h' "$app/custom/$cover" 2>/dev/null) == 600x900 ]] || fail "the custom cover is not 600 x 900"

cp "$app"/launcher*.log "$app/marks.txt" "$E2E_OUT/" 2>/dev/null || true
e2e_finish
