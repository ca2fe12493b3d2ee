#!/usr/bin/env bash
# Starts or stops a private Firebird server for the tests: a free loopback port, a configuration
# and a security database of its own (with a SYSDBA password drawn at start). The machine's
# Firebird configuration and service are left alone.
#
#   scripts/fbserver.sh start DIR   # writes DIR/server.env (FB_PORT, FB_USER, FB_PASSWORD)
#   scripts/fbserver.sh stop DIR
#   scripts/fbserver.sh restart DIR # stopped and started again: same port, account and files
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop|restart DIR" >&2
  exit 2
fi
dir=$(realpath -m "$dir")

fbroot=$(dirname "$(dirname "$(ls /usr/lib/*/firebird/3.0/plugins/libEngine12.so | head -n 1)")")
server=/usr/sbin/firebird

running() {
  [ -f "$dir/server.pid" ] && kill -0 "$(cat "$dir/server.pid")" 2>/dev/null
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

launch() {
  export FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp"
  nohup "$server" >"$dir/server.out" 2>&1 &
  echo $! > "$dir/server.pid"
  # Up to 30 s on a loaded machine; a server that has ended is not waited for.
  for _ in $(seq 1 300); do
    if port_in_use "$1"; then break; fi
    kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
    sleep 0.1
  done
  if ! port_in_use "$1"; then
    echo "the private Firebird server did not start (process $(cat "$dir/server.pid") $(kill -0 "$(cat "$dir/server.pid")" 2>/dev/null && echo running || echo ended)):" >&2
    cat "$dir/server.out" "$dir/security.log" >&2 || true
    exit 1
  fi
}

halt() {
  if running; then
    pid=$(cat "$dir/server.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/server.pid"
}

case "$cmd" in
start)
  if running; then exit 0; fi
  rm -rf "$dir"
  mkdir -p "$dir/lock" "$dir/tmp"
  chmod 700 "$dir"
  for f in plugins intl UDF firebird.msg plugins.conf; do
    [ -e "$fbroot/$f" ] && ln -s "$(realpath "$fbroot/$f")" "$dir/$f"
  done

  port=""
  for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % 20000))
    # the next port carries the events (a fixed one, as a firewall would want)
    if ! port_in_use "$p" && ! port_in_use $((p + 1)); then port=$p; break; fi
  done
  [ -n "$port" ] || { echo "no free loopback port" >&2; exit 1; }
  password=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')

  cat > "$dir/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteAuxPort = $((port + 1))
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
ServerMode = Super
AuthServer = Srp
AuthClient = Srp
UserManager = Srp
WireCrypt = Enabled
CONF
  echo "security.db = $dir/security3.fdb" > "$dir/databases.conf"

  export FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp"
  isql-fb -q -user SYSDBA >"$dir/security.log" 2>&1 <<SQL
CREATE DATABASE '$dir/security3.fdb';
CREATE USER SYSDBA PASSWORD '$password' USING PLUGIN Srp;
COMMIT;
SQL

  launch "$port"
  umask 077
  printf 'FB_PORT=%s\nFB_USER=SYSDBA\nFB_PASSWORD=%s\n' "$port" "$password" > "$dir/server.env"
  echo "private Firebird server on 127.0.0.1:$port"
  ;;
stop)
  halt
  rm -f "$dir/server.env"
  ;;
restart)
  [ -f "$dir/server.env" ] || { echo "no private server in $dir" >&2; exit 1; }
  port=$(sed -n 's/^FB_PORT=//p' "$dir/server.env")
  halt
  # The port may linger a moment after the old process.
  for _ in $(seq 1 50); do
    port_in_use "$port" || break
    sleep 0.1
  done
  launch "$port"
  ;;
*)
  echo "usage: $0 start|stop|restart DIR" >&2
  exit 2
  ;;
esac
