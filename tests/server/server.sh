# Starts and stops the tests' loopback web server (sourced, not run).
#   server_start ROOT LOG [ROUTES]  starts it; sets SERVER_PID and SERVER_URL ("http://127.0.0.1:PORT")
#   server_stop                     stops it by its pid (safe to call twice; call it from a trap)
SERVER_PY="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/serve.py"
SERVER_PID=
SERVER_URL=

server_start() {
  local root=$1 log=$2 routes=${3:-}
  local port_file
  port_file=$(mktemp -u /tmp/sofa-server-port-XXXXXX)
  : >"$log"
  python3 "$SERVER_PY" --root "$root" --log "$log" --port-file "$port_file" ${routes:+--routes "$routes"} \
    >/dev/null 2>"$log.stderr" </dev/null &
  SERVER_PID=$!
  local i
  for i in $(seq 1 100); do
    [[ -s $port_file ]] && break
    kill -0 "$SERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [[ ! -s $port_file ]]; then
    echo "server: did not start (see $log.stderr)" >&2
    server_stop
    return 1
  fi
  SERVER_URL=$(head -n 1 "$port_file")
  rm -f "$port_file"
  export SERVER_URL
}

server_stop() {
  if [[ -n $SERVER_PID ]]; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
  SERVER_PID=
}
