#!/usr/bin/env bash
# Runs the start-up and shop benchmarks once with this build's game and once
# with another build's (a checkout of an earlier commit, built alike), keeping
# their captures: the boot screen, the first yard frame, a yard of six cats and
# each shop. Both runs are seeded, so the same game draws the same pictures:
# their pixels must match exactly (the files themselves differ where the two
# builds compress differently: bench_same_pixels decodes and compares).
#   bench/app/compare-captures.sh OTHER_BUILD/game/quillbrook [THIS_BUILD]
set -euo pipefail
other=${1:?usage: $0 OTHER_GAME_BINARY [BUILD_DIR]}
build=${2:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
runs='BM_StartAndQuit|BM_FullYardAndShops'
QB_BENCH_KEEP="$out/this" "$build/bench/app/bench_app_run" --benchmark_filter="$runs" >/dev/null
QB_BENCH_KEEP="$out/other" QB_BENCH_GAME="$other" "$build/bench/app/bench_app_run" --benchmark_filter="$runs" >/dev/null
pairs=()
for f in start/boot.png start/yard.png shops/yard.png shops/food.png shops/item.png shops/facility.png \
         shops/job.png shops/exchange.png shops/yard-again.png; do
  pairs+=("$out/this/$f" "$out/other/$f")
done
"$build/bench/app/bench_same_pixels" "${pairs[@]}" | sed "s|$out/this/||"
