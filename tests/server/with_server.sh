#!/usr/bin/env bash
# Runs one test program with the loopback server up, and stops the server by its pid however the
# program ends. The program finds the server through the environment:
#   SOFA_TEST_SERVER       its address, "http://127.0.0.1:PORT"
#   SOFA_TEST_SERVER_ROOT  the folder it serves (a fresh one), as the program sees it
#   SOFA_TEST_SERVER_LOG   its request log, one line per request, as the program sees it
# Usage: with_server.sh [--wine] PROGRAM [ARGS...]   (--wine: run it under Wine, Z: paths)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/server.sh"
wine=0
if [[ ${1:-} == --wine ]]; then
  wine=1
  shift
fi
work=$(mktemp -d /tmp/sofa-served-XXXXXX)
mkdir -p "$work/root"
trap 'server_stop; rm -rf "$work"' EXIT
server_start "$work/root" "$work/requests.log"
export SOFA_TEST_SERVER=$SERVER_URL
if ((wine)); then
  export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
  export SOFA_TEST_SERVER_ROOT="Z:$work/root" SOFA_TEST_SERVER_LOG="Z:$work/requests.log"
  status=0
  wine "$@" </dev/null || status=$?
else
  export SOFA_TEST_SERVER_ROOT="$work/root" SOFA_TEST_SERVER_LOG="$work/requests.log"
  status=0
  "$@" || status=$?
fi
exit $status
