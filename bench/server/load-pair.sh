#!/usr/bin/env bash
# Two SQLite servers under the same load at the same time, each on two cores
# of its own with its players on four others, the sides swapped every round:
#   bench/server/load-pair.sh BUILD_DIR ROUNDS PLAYERS SERVER_A SERVER_B
# A busy moment of the shared machine then falls on both, so the ratio of
# one to the other says more than two runs at different times. Cores 13–14
# and 11–12 serve, 7–10 and 3–6 play; QB_LOAD_SECONDS sets the length of a
# round (default 5). Each line is one server's round, as load.sh prints it.
set -euo pipefail
build=$1; rounds=$2; players=$3; a=$4; b=$5
here=$(cd "$(dirname "$0")" && pwd)
one() {  # label binary server-cores player-cores
  local out
  out=$(QB_LOAD_SECONDS=${QB_LOAD_SECONDS:-5} QB_LOAD_SERVER_CPUS=$3 QB_LOAD_PLAYER_CPUS=$4 \
    "$here/load.sh" "$build" sqlite 1 "$players" "$2" 2>&1)
  echo "$1 $(echo "$out" | grep -o 'departures_per_s=[^ ]*\|p50_ms=[^ ]*\|p99_ms=[^ ]*\|failures=[^ ]*\|cpu_us_per_departure=[^ ]*\|error.*' | tr '\n' ' ')"
}
for i in $(seq 1 "$rounds"); do
  if [ $((i % 2)) = 1 ]; then
    one A "$a" 13,14 7-10 & one B "$b" 11,12 3-6 & wait
  else
    one B "$b" 13,14 7-10 & one A "$a" 11,12 3-6 & wait
  fi
done
