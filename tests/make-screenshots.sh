#!/usr/bin/env bash
# Makes the README's pictures from the build: the scripted first playthrough
# with its captures kept, one frame of the full-yard benchmark and the icon;
# and the docs picture of a cat eating, from the scripted meal (the capture the
# test finds the cat eating in). Run after a build with the benchmarks (the
# default): tests/make-screenshots.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(mktemp -d)
QB_PLAYTHROUGH_CAPTURES="$out" "$build/game/tests/game_playthrough_tests" >/dev/null
QB_BENCH_FRAME="$out/full-yard.png" "$build/bench/e2e/bench_e2e_yard_frame" --benchmark_min_time=0.2 >/dev/null 2>&1
QB_LIFE_CAPTURES="$out" "$build/game/tests/game_life_tests" --gtest_filter='LifeScript.*' >/dev/null
cp "$out/04-registering.png" docs/screenshot-boot.png
cp "$out/01-boot-terms.png" docs/screenshot-terms.png
cp "$out/03-registration.png" docs/screenshot-registration.png
cp "$out/02-guide-page.png" docs/screenshot-tutorial.png
cp "$out/22-yard-with-cats.png" docs/screenshot-yard.png
cp "$out/10-food-shop.png" docs/screenshot-food-shop.png
cp "$out/20-result-card.png" docs/screenshot-result-card.png
cp "$out/full-yard.png" docs/screenshot-full-yard.png
cp "$out/eating.png" docs/screens/eating-after.png
# The desktop icon at a menu's size and a software centre's.
cp "$build"/icons/hicolor/48x48/apps/*.png docs/icon-48.png
cp "$build"/icons/hicolor/256x256/apps/*.png docs/icon-256.png
rm -rf "$out"
echo "docs/screenshot-*.png, docs/icon-*.png and docs/screens/eating-after.png written"
