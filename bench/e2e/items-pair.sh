#!/usr/bin/env bash
# The items frame benchmark of this build and of another (a checkout of an
# earlier commit with the benchmark built alike), in turn, ROUNDS times:
#   bench/e2e/items-pair.sh OTHER_BUILD_DIR [ROUNDS] [THIS_BUILD_DIR]
# QB_BENCH_FILTER=REGEX runs only the benchmarks it matches.
# Prints, for each benchmark, this build's and the other's min / median /
# max of the rounds in ms and the ratio this / other of the rounds' medians
# taken pair by pair (a busy moment of the machine falls on both of a pair).
set -euo pipefail
other=${1:?usage: $0 OTHER_BUILD_DIR [ROUNDS] [THIS_BUILD_DIR]}
rounds=${2:-3}
this=${3:-build}
bin=bench/e2e/bench_e2e_items_frame
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
args=(--benchmark_min_time=0.5 --benchmark_format=json --benchmark_filter="${QB_BENCH_FILTER:-.}")
for i in $(seq 1 "$rounds"); do
  "$this/$bin" "${args[@]}" >"$out/this-$i.json"
  "$other/$bin" "${args[@]}" >"$out/other-$i.json"
done
jq -rs --argjson rounds "$rounds" '
  def stats: sort | {min: .[0], median: .[(length / 2 | floor)], max: .[-1]};
  def ms: if .time_unit == "ms" then .real_time else .real_time / 1000 end;
  [.[] | .benchmarks[] | select(.run_type == "iteration") | {name: (.name | sub("/min_time:.*"; "")), t: ms}] as $all
  | ($all | length / (2 * $rounds)) as $per
  | [range(0; $rounds) as $r | $all[(2 * $r) * $per:(2 * $r + 1) * $per]] as $this
  | [range(0; $rounds) as $r | $all[(2 * $r + 1) * $per:(2 * $r + 2) * $per]] as $other
  | range(0; $per) as $b
  | ([$this[] | .[$b].t] | stats) as $a | ([$other[] | .[$b].t] | stats) as $o
  | ([range(0; $rounds) as $r | $this[$r][$b].t / $other[$r][$b].t] | stats) as $q
  | "\($this[0][$b].name): this \($a.min|.*100|round/100) / \($a.median|.*100|round/100) / \($a.max|.*100|round/100) ms, other \($o.min|.*100|round/100) / \($o.median|.*100|round/100) / \($o.max|.*100|round/100) ms, ratio \($q.min|.*1000|round/1000) / \($q.median|.*1000|round/1000) / \($q.max|.*1000|round/1000)"
' $(for i in $(seq 1 "$rounds"); do echo "$out/this-$i.json" "$out/other-$i.json"; done)
