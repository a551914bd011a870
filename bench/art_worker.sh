#!/usr/bin/env bash
# The art worker's CPU time while asleep, while looking games up and fetching their pictures from
# the loopback server playing the Steam store, and while a store pause runs after a refusal; under
# Wine (the program's HTTP is WinHTTP). Needs the bench built: ninja -C build/win bench_art_worker.
# Usage: bench/art_worker.sh [games]   (default 12; the store clock spaces lookups 2 s apart)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/setup.sh"
source "$ROOT/tests/server/server.sh"
games=${1:-12}
work=$(mktemp -d /tmp/sofa-bench-art-XXXXXX)
trap 'server_stop; wine_stop; rm -rf "$work"' EXIT
mkdir -p "$work/root"
python3 - "$games" >"$work/games.json" <<'PY'
import json, sys
n = int(sys.argv[1])
print(json.dumps([{"appid": str(1001 + i), "name": "Game %d" % (1001 + i), "genres": ["Action", "Indie"],
                   "controller": "full", "metacritic": 80} for i in range(n)]))
PY
python3 "$ROOT/tests/server/steam_answers.py" "$work/root" "$work/routes.json" "$work/games.json"
server_start "$work/root" "$work/requests.log" "$work/routes.json"

wine_env
wine_start
SOFA_HOSTS="$SERVER_URL" wine "$BUILD/win/bench/bench_art_worker.exe" "Z:$work/wine" "$games" "$SERVER_URL/status/429" </dev/null
echo "requests the server answered: $(wc -l <"$work/requests.log")"
