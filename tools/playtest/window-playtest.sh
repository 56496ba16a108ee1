#!/usr/bin/env bash
# Installs what is missing, builds the game and plays it in a real window
# under a virtual X display with real mouse and keyboard events; screenshots,
# dumps and logs of every step go to build/window-playtest/ (or --out DIR).
# --short plays the part the test suite runs (ctest -L window).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quillbrook
exec python3 tools/playtest/window_playtest.py "$@"
