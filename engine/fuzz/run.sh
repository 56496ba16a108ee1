#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   engine/fuzz/run.sh [seconds per target, default 20] [build dir]
# Inputs that crash are copied into engine/fuzz/corpus/<target>/ as regression
# cases; the unit tests (engine_services_tests, FuzzCorpus.*) replay every
# file there. The growing work corpus stays in the build dir.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
secs=${1:-20}
out=${2:-$repo/build-fuzz}
cxx=${CXX_FUZZ:-clang++-14}
mkdir -p "$out"

flags="-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
incs="-I$repo/engine/include -I$repo/engine/src"
base="$repo/engine/src/base/Log.cpp $repo/engine/src/base/GameClock.cpp"

build() { # name sources... (link flags last)
    name=$1; shift
    echo "== building $name"
    $cxx $flags $incs -o "$out/$name" "$@"
}
build fuzz_plist "$here/fuzz_plist.cpp" "$repo/engine/src/data/Plist.cpp" "$repo/engine/src/data/AtomicFile.cpp" $base -ltinyxml2
build fuzz_kvfile "$here/fuzz_kvfile.cpp" "$repo/engine/src/services/KeyValueFile.cpp" $base
build fuzz_json "$here/fuzz_json.cpp" "$repo/engine/src/data/Json.cpp" $base

status=0
for target in ${QB_FUZZ_TARGETS:-plist kvfile json}; do
    case $target in kvfile) seeds=kv ;; *) seeds=$target ;; esac
    work="$out/work-$target"
    art="$out/artifacts-$target"
    rm -rf "$art"
    mkdir -p "$work" "$art"
    echo "== running fuzz_$target for ${secs}s"
    if "$out/fuzz_$target" -max_total_time="$secs" -max_len=16384 -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$art/" -print_final_stats=1 "$work" "$here/corpus/$seeds" \
        >"$out/fuzz_$target.log" 2>&1; then
        echo "   ok: $(grep -E 'stat::number_of_executed_units' "$out/fuzz_$target.log" | awk '{print $2}') runs," \
             "$(grep -E '^#[0-9]+.*DONE' "$out/fuzz_$target.log" | sed 's/.*cov: \([0-9]*\).*/cov \1/')"
    else
        status=1
        echo "   FAILED, see $out/fuzz_$target.log"
        for f in "$art"/*; do
            [ -f "$f" ] || continue
            keep="$here/corpus/$seeds/regress-$(basename "$f")"
            cp "$f" "$keep"
            echo "   kept $keep"
        done
    fi
done
exit $status
