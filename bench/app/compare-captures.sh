#!/usr/bin/env bash
# Runs the start-up and shop benchmarks once with this build's game and once
# with another build's (a checkout of an earlier commit, built alike), keeping
# their captures: the boot screen, the first yard frame, a yard of six cats and
# each shop. Both runs are seeded, so the same game draws the same pictures:
# the PNG files must match byte for byte.
#   bench/app/compare-captures.sh OTHER_BUILD/game/quillbrook [THIS_BUILD]
set -euo pipefail
other=${1:?usage: $0 OTHER_GAME_BINARY [BUILD_DIR]}
build=${2:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QB_BENCH_KEEP="$out/this" "$build/bench/app/bench_app_run" --benchmark_repetitions=1 >/dev/null
QB_BENCH_KEEP="$out/other" QB_BENCH_GAME="$other" "$build/bench/app/bench_app_run" --benchmark_repetitions=1 >/dev/null
status=0
for f in start/boot.png start/yard.png shops/yard.png shops/food.png shops/item.png shops/facility.png \
         shops/job.png shops/exchange.png shops/yard-again.png; do
  if cmp -s "$out/this/$f" "$out/other/$f"; then echo "same   $f"; else echo "DIFFER $f"; status=1; fi
done
exit $status
