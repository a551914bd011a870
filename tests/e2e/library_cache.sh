#!/usr/bin/env bash
# The library across runs, on one data folder: the first start reads the stores and writes
# library.cache; a second start with nothing changed shows the cache and writes nothing; a Steam
# game installed between two starts shows the cached list first, then the shelves are made again
# and the cache is rewritten; a damaged cache is ignored and the launcher still starts.
source "$(dirname "$0")/lib.sh"

use_fixture_steam
app=$(fresh_dist app)
log="$app/launcher.log"
steam_unix="$E2E_TMP/stores/Steam"

run_launcher "$app" --bench 2
expect_line "$log" "^no library.cache to show" "the first start has no cache"
expect_line "$log" "^library.cache written: 12 store game\(s\), 0 folder game\(s\)$"
[[ -f $app/library.cache ]] || fail "no library.cache after the first start"
[[ $(stat -c %s "$app/library.cache" 2>/dev/null) == $((24 + 12 * 4088)) ]] || fail "library.cache is not 24 + 12 records long"
[[ -e $app/library.cache.part ]] && fail "a part file was left behind"
cp "$log" "$E2E_OUT/first-start.log"

before=$(stat -c %Y.%s "$app/library.cache")
sleep 1.1
run_launcher "$app" --bench 2
cp "$log" "$E2E_OUT/second-start.log"
expect_line "$log" "^12 game\(s\) as last read, being read again; [0-9]+ shelf\(s\)" "the second start shows the cache at once"
expect_no_line "$log" "^library.cache written" "a second start with nothing changed writes no cache"
expect_no_line "$log" "differ from the ones shown" "a second start with nothing changed makes no shelves again"
[[ $(stat -c %Y.%s "$app/library.cache") == "$before" ]] || fail "library.cache changed on disk"

# A new game between two starts.
cat >"$steam_unix/steamapps/appmanifest_1013.acf" <<'ACF'
"AppState"
{
	"appid"		"1013"
	"name"		"Velvet Orbit"
	"StateFlags"		"4"
	"installdir"		"VelvetOrbit"
	"SizeOnDisk"		"1000"
}
ACF
mkdir -p "$steam_unix/steamapps/common/VelvetOrbit"
run_launcher "$app" --bench 2
cp "$log" "$E2E_OUT/third-start.log"
expect_line "$log" "^12 game\(s\) as last read, being read again" "the cached list shows first"
expect_line "$log" "^the stores' games as read differ from the ones shown: the shelves made again$"
expect_line "$log" "^library.cache written: 13 store game\(s\), 0 folder game\(s\)$" "the cache is rewritten"
cached=$(grep -n "as last read" "$log" | head -1 | cut -d: -f1)
differ=$(grep -n "differ from the ones shown" "$log" | head -1 | cut -d: -f1)
[[ -n $cached && -n $differ && $cached -lt $differ ]] || fail "the cached list was not shown before the new one"

# Damaged caches: each is ignored or repaired, and the launcher still starts and reads the stores.
for damage in magic short count; do
  case $damage in
    magic) printf 'XXXX' | dd of="$app/library.cache" conv=notrunc status=none ;;
    short) truncate -s 1000 "$app/library.cache" ;;
    count) printf '\xb9\x0b\x00\x00' | dd of="$app/library.cache" bs=1 seek=8 conv=notrunc status=none ;;  # 3001
  esac
  run_launcher "$app" --bench 1
  [[ $RUN_STATUS == 0 ]] || fail "a start with a damaged cache ($damage) ended with $RUN_STATUS"
  expect_line "$log" "^library.cache (ignored|does not match)" "a damaged cache ($damage) is reported"
  expect_line "$log" "^library.cache written: 13 store game\(s\)" "the cache is written again after damage ($damage)"
  expect_line "$log" "^closed$"
done
e2e_finish
