#!/usr/bin/env bash
# The game page under Wine with the fixture Steam library and the loopback server answering the
# store's details: Y opens the focused game's page, down pages the About text, B returns to the
# same focus, Y again and A start the game (a stand-in registered for "steam:" records the link).
# Screenshots of each step stay in $SOFA_TEST_OUT/game_page for a person to look at.
source "$(dirname "$0")/lib.sh"
source "$E2E_ROOT/tests/server/server.sh"

build="${SOFA_BUILD:?SOFA_BUILD names the Windows build folder}"
helper="$build/tests/write_args.exe"
args_out="$E2E_TMP/steam-args.txt"

# The stand-in game as the handler of steam: links, in this script's own prefix.
win_helper="Z:${helper//\//\\}"
wine reg add 'HKCR\steam' /ve /d "URL:steam" /f >/dev/null 2>&1 </dev/null
wine reg add 'HKCR\steam' /v "URL Protocol" /d "" /f >/dev/null 2>&1 </dev/null
wine reg add 'HKCR\steam\shell\open\command' /ve /d "\"$win_helper\" \"%1\"" /f >/dev/null 2>&1 </dev/null

use_fixture_steam

# The store's details of every fixture game, shaped as its appdetails answer (with members the
# launcher does not read, and HTML in the texts), and two screenshots for each, made here.
served="$E2E_TMP/served"
mkdir -p "$served"
python3 - "$served" "$SOFA_FIXTURES_DIR" <<'EOF'
import glob, json, os, re, sys
served, fixtures = sys.argv[1], sys.argv[2]
routes = {}
paragraph = ("<p>Drift through the flooded districts of an old harbour town at night, "
             "<b>one lantern</b> at a time &amp; every street a little different.</p>"
             "<ul class=\"bb_ul\"><li>Sixty hand-made streets</li><li>Full controller support</li></ul>")
for acf in glob.glob(os.path.join(fixtures, "steam*/steamapps/*.acf")):
    text = open(acf, encoding="utf-8", errors="replace").read()
    appid = re.search(r'"appid"\s+"(\d+)"', text)
    name = re.search(r'"name"\s+"([^"]*)"', text)
    if not appid or not name:
        continue
    appid, name = appid.group(1), name.group(1)
    shots = []
    for i in (1, 2):
        rel = "steam/apps/%s/ss_%d.1920x1080.jpg" % (appid, i)
        shots.append({"id": i - 1, "path_thumbnail": "https://shared.akamai.steamstatic.com/store_item_assets/" + rel,
                      "path_full": "https://shared.akamai.steamstatic.com/store_item_assets/" + rel})
    data = {
        "type": "game", "name": name, "steam_appid": int(appid), "required_age": 0, "is_free": False,
        "detailed_description": paragraph * 12,
        "about_the_game": "<h2 class=\"bb_tag\">Harbour nights</h2>" + paragraph * 12,
        "short_description": "A quiet game about %s &mdash; made for the sofa." % name,
        "supported_languages": "English<strong>*</strong>, French",
        "developers": ["Harbour Lights Studio"], "publishers": ["Small Boat Games"],
        "platforms": {"windows": True, "mac": False, "linux": False},
        "metacritic": {"score": 86, "url": "https://www.metacritic.com/game/pc/x"},
        "genres": [{"id": "1", "description": "Adventure"}, {"id": "25", "description": "Indie"}],
        "screenshots": shots,
        "release_date": {"coming_soon": False, "date": "14 Mar, 2021"},
        "controller_support": "full",
    }
    body = json.dumps({appid: {"success": True, "data": data}})
    routes["/store.steampowered.com/api/appdetails?appids=%s&l=english" % appid] = {
        "status": 200, "type": "application/json; charset=utf-8", "body": body}
    os.makedirs(os.path.join(served, "shared.akamai.steamstatic.com/store_item_assets/steam/apps", appid), exist_ok=True)
json.dump(routes, open(os.path.join(served, "..", "routes.json"), "w"))
EOF
for dir in "$served"/shared.akamai.steamstatic.com/store_item_assets/steam/apps/*/; do
  convert -size 1920x1080 gradient:'#2a4a6a-#0a1420' "$dir/ss_1.1920x1080.jpg"
  convert -size 1920x1080 -define gradient:angle=45 gradient:'#6a3a2a-#10100a' "$dir/ss_2.1920x1080.jpg"
done
server_start "$served" "$E2E_TMP/requests.log" "$E2E_TMP/routes.json"
# The server goes first, then the script's own clean-up with the script's status.
trap 'st=$?; server_stop; (exit $st); e2e_cleanup' EXIT
export SOFA_HOSTS=$SERVER_URL

# The stand-in registered for steam: links writes what it was given here.
export SOFA_ARGS_OUT="Z:$args_out"

# Right once on "Continue playing", Y, wait for the details, down six times, B, Y again, A. Press
# times are the launcher's clock, shots are taken after its first frame (a second or two later).
app=$(fresh_dist page)
run_with_shots "$app" "1.5:home 6:page 9.5:page-read 13.5:home-back 20.8:launch" \
  --bench 30 --press 2.5R,3.5Y,9D,9.2D,9.4D,9.6D,9.8D,10D,13B,19Y,21.3A
log="$app/launcher.log"
server_stop
cp "$E2E_TMP/requests.log" "$E2E_OUT/requests.log"
[[ $RUN_STATUS == 0 ]] || fail "the run ended with $RUN_STATUS"

focus=$(grep '^focus: ' "$log" | sed -n 2p | sed 's/^focus: "\(.*\)" on .*/\1/')
[[ -n $focus ]] || fail "right did not move the focus"
pages=$(grep -c "^game page: \"$focus\"\$" "$log" || true)
[[ $pages == 2 ]] || fail "Y did not open the page of \"$focus\" twice ($pages)"
expect_line "$log" '^game page closed$' "B did not close the page"
# No focus line after the second: B came back to the same game.
[[ $(grep -c '^focus: ' "$log") == 2 ]] || fail "the focus moved while the page was open or closed"

manifest=$(grep -l "\"name\"[[:space:]]*\"$focus\"" "$SOFA_FIXTURES_DIR"/steam*/steamapps/*.acf | head -n 1)
appid=$(sed -n 's/.*"appid"[[:space:]]*"\([0-9]*\)".*/\1/p' "$manifest" | head -n 1)
expect_line "$E2E_OUT/requests.log" "^GET /store.steampowered.com/api/appdetails\\?appids=$appid&l=english 200 " \
  "the page's game's details were not asked for"
expect_line "$E2E_OUT/requests.log" "^GET /shared.akamai.steamstatic.com/store_item_assets/steam/apps/$appid/ss_1.1920x1080.jpg 200 " \
  "the page's screenshots were not fetched"
expect_line "$log" "^open steam://rungameid/$appid: [0-9]+$" "A on the page did not start $focus"
if grep -qx "arg=steam://rungameid/$appid" "$args_out" 2>/dev/null; then
  cp "$args_out" "$E2E_OUT/"
else
  fail "the stand-in did not get the link: $(cat "$args_out" 2>/dev/null || echo 'no file')"
fi

# The About text moved: the page before and after paging differ on the left column.
convert "$E2E_OUT/page.png" -crop 800x420+90+560 +repage "$E2E_TMP/about-top.png"
convert "$E2E_OUT/page-read.png" -crop 800x420+90+560 +repage "$E2E_TMP/about-read.png"
changed=$(compare -metric AE "$E2E_TMP/about-top.png" "$E2E_TMP/about-read.png" null: 2>&1 || true)
[[ ${changed%% *} =~ ^[0-9.e+]+$ ]] && awk -v n="${changed%% *}" 'BEGIN { exit !(n > 1000) }' ||
  fail "paging did not change the About text ($changed)"
e2e_finish
