#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window
# with the embedded server and default settings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quillbrook
exec build/game/quillbrook "$@"
