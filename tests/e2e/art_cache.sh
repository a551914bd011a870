#!/usr/bin/env bash
# The art cache against our loopback server playing the Steam store (tests/server/steam_answers.py):
# a fresh start with an empty cache fetches the fixture library's details and pictures into the
# cache and, once details are known, the genre and controller shelves appear; a second start asks
# nothing (the server's request log proves it) and shows the same shelves from the cache, as does
# a run with SOFA_OFFLINE; a store that answers 429 is asked once and the back-off pause shows in
# the log.
source "$(dirname "$0")/lib.sh"
source "$E2E_ROOT/tests/server/server.sh"
# The script's status is handed through server_stop, so that e2e_cleanup exits with it.
trap 's=$?; server_stop; (exit $s); e2e_cleanup' EXIT

root="$E2E_TMP/served"
requests="$E2E_OUT/server-requests.log"
mkdir -p "$root"
# Genres (of the answers that give them): Indie on 10 of the 12 games, Action and Adventure on 5,
# Puzzle on 4; full controller support on 4. Among them the hostile answers: an app the store
# doesn't know, an about text of kilobytes of entities and unclosed tags, members of the wrong
# kinds, a backdrop only the asset names find, an HTML error page as a cover.
cat >"$E2E_TMP/games.json" <<'EOF'
[
 {"appid": "1001", "name": "Lanternfall", "genres": ["Action", "Adventure", "Indie"], "controller": "full", "metacritic": 84},
 {"appid": "1002", "name": "Copper Tides", "genres": ["Action", "Indie"], "controller": "full"},
 {"appid": "1003", "name": "Moss & Mortar", "quirk": "unknown"},
 {"appid": "1004", "name": "Orbital Picnic", "genres": ["Puzzle", "Indie"], "quirk": "long", "controller": "partial"},
 {"appid": "1005", "name": "The Quiet Harbour", "genres": ["Adventure", "Indie"], "quirk": "asset_hero"},
 {"appid": "1006", "name": "Neon Drift 2", "genres": ["Action", "Indie"], "controller": "full"},
 {"appid": "1007", "name": "Sunken Library", "genres": ["Adventure", "Puzzle", "Indie"], "quirk": "html_cover"},
 {"appid": "1008", "name": "Paper Knights", "genres": ["Action", "Adventure", "Indie"], "controller": "full", "shots": 6},
 {"appid": "1009", "name": "Glacier Run", "genres": ["Action", "Indie"], "quirk": "odd_kinds"},
 {"appid": "1010", "name": "Hollow Pines", "genres": ["Adventure", "Puzzle", "Indie"], "shots": 0},
 {"appid": "1011", "name": "Starlit Express", "genres": ["Action", "Puzzle", "Indie"], "metacritic": 91},
 {"appid": "1012", "name": "Kettle Quest", "genres": ["Indie"]}
]
EOF
python3 "$E2E_ROOT/tests/server/steam_answers.py" "$root" "$E2E_TMP/routes.json" "$E2E_TMP/games.json" ||
  { echo "FAIL: the store's answers could not be made" >&2; exit 1; }
server_start "$root" "$requests" "$E2E_TMP/routes.json"
use_fixture_steam
export SOFA_LATEST="http://127.0.0.1:9/latest.json"  # the update check stays off our server's log
store="$SERVER_URL/store.steampowered.com"
cdn="$SERVER_URL/shared.akamai.steamstatic.com/store_item_assets/steam/apps"

# 1. A fresh start: eleven known apps get their details, one is unknown to the store; then the
# pictures, the game in focus first. The store clock runs at a tenth of its length (its spacing of
# 2 s between queries would make the run long).
app=$(fresh_dist fresh)
SOFA_ART_CLOCK=0.1 SOFA_HOSTS="$SERVER_URL" run_launcher "$app" --window --bench 20
log="$app/launcher.log"
cache="$app/cache"
[[ $RUN_STATUS == 0 ]] || fail "the fresh run ended with $RUN_STATUS"
for id in 1001 1002 1003 1004 1005 1006 1007 1008 1009 1010 1011 1012; do
  expect_line "$log" "^fetch $store/api/appdetails\?appids=$id&l=english: ok" "the details of $id were not asked for"
  [[ -s $cache/steam/$id.json ]] || fail "no cached details answer for $id"
done
served="$root/shared.akamai.steamstatic.com/store_item_assets/steam/apps"
for id in 1004 1006 1008 1011; do
  for f in library_hero.jpg library_600x900.jpg logo.png; do
    cmp -s "$cache/steam/$id/$f" "$served/$id/$f" || fail "$id/$f was not fetched into the cache whole"
  done
done
# The Steam client's own pictures are used as they are: 1001 has all three, 1002 lacks a logo.
expect_no_line "$log" "^fetch $cdn/1001/"
expect_no_line "$log" "^fetch $cdn/1002/library_600x900.jpg"
cmp -s "$cache/steam/1002/logo.png" "$served/1002/logo.png" || fail "1002's missing logo was not fetched"
expect_line "$log" '^art: "Moss & Mortar" not found$'
[[ ! -e $cache/steam/1003/library_600x900.jpg ]] || fail "an app the store doesn't know got a cover"
# The backdrop of 1005 is not at the usual address: the asset names give it.
expect_line "$log" "^fetch $cdn/1005/library_hero.jpg: HTTP 404"
expect_line "$log" "^fetch $SERVER_URL/api.steampowered.com/IStoreBrowseService/GetItems/v1\?input_json=.*: ok"
cmp -s "$cache/steam/1005/library_hero.jpg" "$served/1005/4b1e5cd7f0a3/library_hero.jpg" ||
  fail "the backdrop named by the asset query was not fetched"
# Screenshots are fetched only for a game page that wants them.
expect_no_line "$log" "^fetch .*/ss_[0-9]+\.1920x1080\.jpg"
expect_line "$log" '^art: "Glacier Run" found$' "an answer with members of the wrong kinds still gives what it can"
expect_line "$log" '^new details: the shelves made again: .*Full controller support.*$' "no controller shelf once details came"
shelves=$(grep '^new details: ' "$log" | tail -n 1)
for genre in Indie Action Adventure Puzzle; do
  [[ $shelves == *", $genre"* ]] || fail "no $genre shelf once details came: $shelves"
done
expect_no_line "$log" '^art: the store '

# 2. The second start finds everything on disk and asks nothing.
before=$(wc -l <"$requests")
cp -r "$app" "$E2E_TMP/again"
rm -f "$E2E_TMP/again/launcher.log"
# The covers fetched into the cache stand on the shelves in place of the drawn ones (screenshot).
SOFA_HOSTS="$SERVER_URL" run_with_shots "$E2E_TMP/again" "9:home-with-fetched-covers" --window --bench 12
[[ $RUN_STATUS == 0 ]] || fail "the second run ended with $RUN_STATUS"
after=$(wc -l <"$requests")
[[ $before == "$after" ]] || fail "the second start asked the server $((after - before)) time(s): $(tail -n $((after - before)) "$requests")"
expect_no_line "$E2E_TMP/again/launcher.log" "^fetch $SERVER_URL"
expect_line "$E2E_TMP/again/launcher.log" '^new details: the shelves made again: .*Full controller support.*Action' \
  "the second start did not make the detail shelves from the cache"

# 3. Offline: nothing asked, the cached details still make the shelves.
cp -r "$app" "$E2E_TMP/offline"
rm -f "$E2E_TMP/offline/launcher.log"
rm -rf "$E2E_TMP/offline/cache/steam/1012" "$E2E_TMP/offline/cache/steam/1012.json"  # one game not cached
SOFA_OFFLINE=1 SOFA_HOSTS="$SERVER_URL" run_launcher "$E2E_TMP/offline" --window --bench 12
after_offline=$(wc -l <"$requests")
[[ $after == "$after_offline" ]] || fail "SOFA_OFFLINE: the server was asked $((after_offline - after)) time(s)"
expect_no_line "$E2E_TMP/offline/launcher.log" '^fetch '
expect_line "$E2E_TMP/offline/launcher.log" '^new details: the shelves made again: .*Full controller support'

# 4. A store that refuses: asked once, then the pause of the back-off ladder, and nothing more.
app=$(fresh_dist refused)
SOFA_HOSTS="$SERVER_URL/status/429" run_launcher "$app" --window --bench 12
log="$app/launcher.log"
expect_line "$log" '^art: the store refused \(HTTP 429\); store requests pause for 5 minutes$'
refused=$(grep -c '^GET /status/429/' "$requests" || true)
[[ $refused == 1 ]] || fail "the refusing store was asked $refused times in one pause"
expect_line "$log" '^closed$'
e2e_finish
