#!/usr/bin/env bash
# Runs the load test against standalone servers pinned to cores of their own.
#   bench/server/load.sh BUILD_DIR sqlite|postgres SERVERS PLAYERS [SERVER_BINARY]
# Cores: sqlite — the server on 0-1, the players on 2-14; postgres — the
# database on 0-4, the servers sharing 5-9, the players on 10-14.
# QB_LOAD_SECONDS sets the length (default 10); QB_SERVER_THREADS the
# server's --threads (default 2 for SQLite, 4 for PostgreSQL);
# QB_LOAD_SERVER_CPUS and QB_LOAD_PLAYER_CPUS move the SQLite split (taskset
# lists) off cores that something else is pinned to: a core shared with
# another pinned job halves the server and says nothing of the server. Everything
# runs on loopback and stops by itself; the temporary directory is removed.
set -euo pipefail
build=$(cd "$1" && pwd); backend=$2; servers=$3; players=$4
bin=${5:-$build/server/quillbrook-server}
tmp=$(mktemp -d /tmp/qb_load_XXXXXX)
chmod 755 "$tmp"
pids=()
pgbin=""
as=""
if [ "$(id -u)" -eq 0 ]; then chown postgres "$tmp"; as="runuser -u postgres --"; fi
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  if [ -n "$pgbin" ]; then $as "$pgbin/pg_ctl" -D "$tmp/data" -m fast -w stop >/dev/null 2>&1 || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

if [ "$backend" = sqlite ]; then
  db="$tmp/server.db"; server_cpus=${QB_LOAD_SERVER_CPUS:-0,1}; player_cpus=${QB_LOAD_PLAYER_CPUS:-2-14}
  threads=${QB_SERVER_THREADS:-2}
else
  pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
  $as "$pgbin/initdb" -D "$tmp/data" -A trust -U qb -E UTF8 >/dev/null
  # PostgreSQL's defaults (fsync, synchronous_commit on): every answered
  # departure is on disk.
  taskset -c 0-4 $as "$pgbin/pg_ctl" -D "$tmp/data" -l "$tmp/pg.log" -w \
    -o "-k $tmp -c listen_addresses='' -c max_connections=300 -c shared_buffers=512MB" start >/dev/null
  db="host=$tmp user=qb dbname=postgres"; server_cpus=5-9; player_cpus=10-14; threads=${QB_SERVER_THREADS:-4}
fi

ports=""
for i in $(seq 1 "$servers"); do
  taskset -c "$server_cpus" "$bin" --port 0 --db "$db" --threads "$threads" --quiet 2>"$tmp/server$i.log" &
  pids+=($!)
  port=""
  for _ in $(seq 1 200); do
    port=$(grep -o 'listening on [^ ]*' "$tmp/server$i.log" | grep -o '[0-9]*$' || true)
    [ -n "$port" ] && break
    sleep 0.05
  done
  if [ -z "$port" ]; then echo "error: server $i did not start: $(cat "$tmp/server$i.log")"; exit 1; fi
  ports="${ports:+$ports,}$port"
done
cpu() {  # user + system time of the servers so far, in clock ticks
  local t=0
  for p in "${pids[@]}"; do t=$((t + $(awk '{print $14 + $15}' "/proc/$p/stat" 2>/dev/null || echo 0))); done
  echo "$t"
}
before=$(cpu)
QB_LOAD_PORTS=$ports QB_LOAD_DB=$db QB_LOAD_PLAYERS=$players \
  taskset -c "$player_cpus" "$build/bench/server/qb_server_load" --benchmark_format=console >"$tmp/out.txt" 2>&1 || true
after=$(cpu)
grep -E "BM_|error|failed" "$tmp/out.txt" || true
# Server CPU per stored departure: a figure less at the mercy of a busy machine.
distinct=$(grep -o 'distinct_departures=[0-9.]*k' "$tmp/out.txt" | grep -o '[0-9.]*' || echo 0)
awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v d="$distinct" \
  'BEGIN { if (d > 0) printf "server_cpu_us_per_departure=%.1f\n", t / hz * 1e6 / (d * 1000) }'
