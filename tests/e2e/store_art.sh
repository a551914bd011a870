#!/usr/bin/env bash
# GOG and Xbox games get their own store's details and pictures: the fixture PC's GOG game from
# GOG's catalogue, its Xbox game from the Microsoft Store (the Poster, sized 600 by 900), the GOG
# id GOG does not know remembered and looked up by name on Steam instead; all from the loopback
# server. A second start asks neither store anything and finds the same art in the cache, and
# shows both games' pages with their store's details and pictures (screenshots kept).
source "$(dirname "$0")/lib.sh"
source "$E2E_ROOT/tests/server/server.sh"
trap 'status=$?; server_stop; (exit $status); e2e_cleanup' EXIT

while IFS='=' read -r name value; do export "$name=$value"; done \
  < <(bash "$E2E_ROOT/scripts/lay_fixture_pc.sh" "$E2E_TMP/stores")

mkdir -p "$E2E_TMP/served"
requests="$E2E_OUT/requests.log"
server_start "$E2E_TMP/served" "$requests"
export SOFA_HOSTS=$SERVER_URL
# The store clock at a tenth of its length: the order of the requests is what is shown here.
export SOFA_ART_CLOCK=0.1

app=$(fresh_dist art)
log="$app/launcher.log"
exe="Z:${app//\//\\}\\sofabay.exe"
gog="$app/cache/gog/1207664643"
xbox="$app/cache/xbox/9PINEPEAK001"

# run_art SECONDS [ARGS]: the launcher for that long (PROGRAMDATA handed on through cmd, as Wine sets its own).
run_art() {
  rm -f "$log"
  timeout $(($1 + 60)) wine cmd /c "set PROGRAMDATA=$PROGRAMDATA&& $exe --mute --bench $1 ${2:-}" >"$app/wine-output.txt" 2>&1 </dev/null &
  RUN_PID=$!
}

# page_shot NAME TITLE FOLDER: a screenshot of the game page once its first screenshot is in the
# cache folder (the page's game is served first; its screenshots are asked as the page opens).
page_shot() {
  if wait_for_line 60 "$log" "^game page: \"$2\"\$" && wait_for 30 test -s "$3/shot0.jpg"; then
    sleep 5
    screenshot_of_run "$RUN_PID" "$1"
  else
    fail "the game page of $2 did not open with its screenshots"
  fi
}

# 0. The first start reads the stores and writes library.cache; the art worker is given every
# game of the library as it stands at start-up, so the next start is the one that asks.
run_art 6
wait "$RUN_PID" || fail "the first run ended with $?"
expect_line "$log" '^library.cache written: '
cp "$log" "$E2E_OUT/run-0.log" 2>/dev/null || true

# 1. An empty art cache: every game is asked for once, the store clock spacing them.
run_art 25
pictures_in() {
  [[ -s $gog/library_600x900.jpg && -s $gog/library_hero.jpg && -s $gog/logo.png &&
     -s $xbox/library_600x900.jpg && -s $xbox/library_hero.jpg ]]
}
wait_for 140 pictures_in || fail "the GOG and Xbox pictures did not arrive in the cache"
wait "$RUN_PID" || fail "the first run ended with $?"
cp "$log" "$E2E_OUT/run-1.log" 2>/dev/null || true

expect_line "$log" '^art: "The Witcher 3: Wild Hunt" found$'
expect_line "$log" '^art: "Pine Peak & Beyond" found$'
expect_line "$requests" '^GET /api\.gog\.com/v2/games/1207664643\?locale=en-US 200 ' "GOG was not asked for the Witcher"
expect_line "$requests" \
  '^GET /storeedgefd\.dsx\.mp\.microsoft\.com/v9\.0/products/9PINEPEAK001\?market=US&locale=en-us&deviceFamily=Windows\.Desktop 200 ' \
  "the Microsoft Store was not asked for Pine Peak"
expect_line "$requests" '^GET /store-images\.s-microsoft\.com/image/apps\.9PINEPEAK001\.poster\?w=600&h=900&q=90&format=jpg 200 ' \
  "the Xbox cover is not the Poster sized 600 by 900"
expect_no_line "$requests" 'boxart' "the BoxArt was fetched though a Poster was there"
expect_line "$requests" '^GET /images\.gog-statics\.com/1207664643_background\.jpg 200 '
# Yonder (GOG id 1440164514): GOG answers 404; the marker is kept and the Steam name search is asked instead.
expect_line "$requests" '^GET /api\.gog\.com/v2/games/1440164514\?locale=en-US 404 '
[[ $(cat "$app/cache/gog/1440164514.json.none" 2>/dev/null) == 404 ]] || fail "no .none marker for the GOG id GOG does not know"
expect_line "$requests" '^GET /store\.steampowered\.com/api/storesearch/\?term=Yonder&' "Yonder was not looked up by name"
for f in "$gog/library_600x900.jpg" "$xbox/library_600x900.jpg"; do
  size=$(identify -format '%wx%h' "$f" 2>/dev/null || echo none)
  [[ $size == 600x900 ]] || fail "$f is $size, not a 600 by 900 cover"
done
[[ -s $app/cache/gog/1207664643.json && -s $app/cache/xbox/9PINEPEAK001.json ]] || fail "the store answers are not cached"

# 2. The next start: the cached answers and pictures are enough; neither store is asked. (The
# Steam games' answers were 404s, which are not kept: those are asked again.)
# Meanwhile each game's page, with its store's details and pictures: typed on the home screen, the
# search opens; ] moves to the results and Y, its second action, opens the first one's page; B goes home.
before=$(wc -l <"$requests")
run_art 45 "--press 3w,3.2i,3.4t,3.6c,3.8h,4e,4.2r,5],6Y,20B,22p,22.2i,22.4n,22.6e,22.8_,23p,24],25Y,40B"
page_shot gog-game-page 'The Witcher 3: Wild Hunt' "$gog"
page_shot xbox-game-page 'Pine Peak & Beyond' "$xbox"
found_again() { grep -q '^art: "The Witcher 3: Wild Hunt" found$' "$log" && grep -q '^art: "Pine Peak & Beyond" found$' "$log" &&
  tail -n +"$((before + 1))" "$requests" | grep -q 'storesearch/?term=Yonder&'; }
wait_for 120 found_again || fail "the second start did not get through the GOG and Xbox games"
pages_closed() { (($(grep -c '^game page closed$' "$log") >= 2)); }
wait_for 30 pages_closed || fail "the game pages did not close"
sleep 1
screenshot home-with-store-art
wait "$RUN_PID" || fail "the second run ended with $?"
cp "$log" "$E2E_OUT/run-2.log" 2>/dev/null || true
tail -n +"$((before + 1))" "$requests" >"$E2E_OUT/requests-2.log"
expect_line "$log" '^art: "The Witcher 3: Wild Hunt" found$'
expect_line "$log" '^art: "Pine Peak & Beyond" found$'
# The screenshots are asked only as each page opens; nothing else of either store is asked again.
expect_line "$E2E_OUT/requests-2.log" '^GET /images\.gog-statics\.com/1207664643_shot0_' "the GOG page asked for no screenshots"
expect_line "$E2E_OUT/requests-2.log" '^GET /store-images\.s-microsoft\.com/image/apps\.9PINEPEAK001\.shot0\?' \
  "the Xbox page asked for no screenshots"
grep -v -E '_shot[0-9]+_|\.shot[0-9]+\?' "$E2E_OUT/requests-2.log" >"$E2E_OUT/requests-2-but-screenshots.log" || true
expect_no_line "$E2E_OUT/requests-2-but-screenshots.log" 'api\.gog\.com|storeedgefd|gog-statics|s-microsoft' \
  "the second start asked a store again"
expect_line "$E2E_OUT/requests-2.log" 'storesearch/\?term=Yonder&' "Yonder is looked up by name each time"

e2e_finish
