#!/usr/bin/env bash
# http_fetch of a 10 MB file from the loopback server, under Wine, against curl fetching the same
# file the same number of times, and against a bare WinHTTP program in the launcher's bounded read
# pattern and in the filled 64 KiB pattern (the floor Wine's WinHTTP allows).
# Needs the Windows build (ninja -C build/win bench_http bare_http).
# Usage: bench/http_fetch.sh [runs]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/scripts/setup.sh"
source "$ROOT/tests/server/server.sh"
runs=${1:-10}
work=$(mktemp -d /tmp/sofa-bench-http-XXXXXX)
trap 'server_stop; rm -rf "$work"' EXIT
mkdir -p "$work/root"
head -c 10000000 /dev/urandom >"$work/root/ten.bin"
server_start "$work/root" "$work/requests.log"
wine_env
WINEPREFIX=$WINEPREFIX wine "$BUILD/win/bench/bench_http.exe" "$SERVER_URL/ten.bin" "Z:$work/ten-wine.bin" "$runs" </dev/null
cmp -s "$work/root/ten.bin" "$work/ten-wine.bin" || echo "the file fetched under Wine differs!"
for pattern in bounded filled; do
  WINEPREFIX=$WINEPREFIX wine "$BUILD/win/bench/bare_http.exe" "$SERVER_URL/ten.bin" "Z:$work/ten-bare.bin" "$pattern" "$runs" </dev/null
done
times=()
for _ in $(seq 1 "$runs"); do
  times+=("$(curl -s -o "$work/ten-curl.bin" -w '%{time_total}' "$SERVER_URL/ten.bin")")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "curl:       %d runs, median %.1f ms, best %.1f ms\n", NR, a[int(NR/2)+1]*1000, a[1]*1000}'
