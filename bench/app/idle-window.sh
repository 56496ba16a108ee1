#!/usr/bin/env bash
# The CPU an idle yard costs in a window: the real game on a virtual X
# display (Xvfb, no GPU), in the yard of six cats of six kinds that
# bench_app_run prepares, left alone. After a settling time the process's
# CPU time (user + system, /proc/PID/stat) is read over a window of seconds
# and given as % of one core, with its peak resident memory (VmHWM).
#
#   bench/app/idle-window.sh [-n RUNS] [-s SECONDS] [-w SETTLE] [-k SHOTS_DIR] GAME [OTHER_GAME]
#
# With a second game the two are run in turn (A B A B …, on the same
# prepared data) and the ratio A/B is given run by run. SHOTS_DIR keeps a
# picture of the screen at the end of each run (an xwd file), to see what was shown.
# BUILD (default build) is where bench_app_run is.
set -euo pipefail
runs=5 seconds=30 settle=10 shots=""
while getopts "n:s:w:k:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    s) seconds=$OPTARG ;;
    w) settle=$OPTARG ;;
    k) shots=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
games=("$@")
[ ${#games[@]} -ge 1 ] || { echo "usage: $0 [-n RUNS] [-s SECONDS] [-w SETTLE] [-k DIR] GAME [OTHER_GAME]" >&2; exit 2; }
build=${BUILD:-build}
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The prepared yard: bench_app_run keeps its data directories.
QB_BENCH_KEEP="$work/prep" "$build/bench/app/bench_app_run" --benchmark_filter=BM_FullYardAndShops \
  --benchmark_repetitions=1 >/dev/null 2>&1
[ -d "$work/prep/work/full" ] || { echo "$0: the yard was not prepared" >&2; exit 1; }

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
read -r -t 10 display <"$work/display" || { echo "$0: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

ticks=$(getconf CLK_TCK)
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }

# One run: prints "% of a core" and "peak MiB".
measure() {
  local game=$1 tag=$2 dir="$work/run"
  rm -rf "$dir"
  cp -r "$work/prep/work/full" "$dir"
  "$game" --data-dir "$dir/" --clock "2027-03-10 09:30:00" --seed 7 >/dev/null 2>&1 &
  local pid=$!
  sleep "$settle"
  local t0 t1
  t0=$(cpu_ticks "$pid")
  sleep "$seconds"
  t1=$(cpu_ticks "$pid")
  local peak
  peak=$(awk '/VmHWM/ {print $2 / 1024}' "/proc/$pid/status")
  [ -n "$shots" ] && mkdir -p "$shots" && xwd -root -silent -out "$shots/$tag.xwd"
  kill -TERM "$pid"
  wait "$pid" || true
  awk -v a="$t0" -v b="$t1" -v hz="$ticks" -v s="$seconds" -v p="$peak" 'BEGIN {printf "%.1f %.1f\n", (b - a) / hz / s * 100, p}'
}

# min / median / max of the numbers on standard input, in the format $1.
stats() { sort -g | awk -v f="${1:-%.1f}" '{v[NR] = $1} END {printf f " / " f " / " f, v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR]}'; }

declare -A cpu peak
for ((r = 1; r <= runs; r++)); do
  for i in "${!games[@]}"; do
    read -r c p < <(measure "${games[$i]}" "game$i-run$r")
    cpu[$i]+="$c "
    peak[$i]+="$p "
    echo "run $r game $i: $c % of a core, peak $p MiB (load $(cut -d' ' -f1 /proc/loadavg))"
  done
done
for i in "${!games[@]}"; do
  echo "game $i (${games[$i]}): cpu % min / median / max $(tr ' ' '\n' <<<"${cpu[$i]}" | grep . | stats)," \
       "peak MiB $(tr ' ' '\n' <<<"${peak[$i]}" | grep . | stats)"
done
if [ ${#games[@]} -ge 2 ]; then
  read -ra a <<<"${cpu[0]}"
  read -ra b <<<"${cpu[1]}"
  echo "ratio game 0 / game 1, run by run: min / median / max" \
       "$(for ((r = 0; r < runs; r++)); do awk -v x="${a[$r]}" -v y="${b[$r]}" 'BEGIN {printf "%.3f\n", x / y}'; done | stats %.3f)"
fi
