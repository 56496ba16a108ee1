#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# the main tree, and beside it the sanitizer tree, configured, built and
# tested at a lower priority from the start (the main build has the cores
# first; behind the long end-to-end tests most cores are idle).
#
# Every test is a ctest test with labels (the end-to-end ones "e2e"); ctest
# runs them in parallel. A new kind of test joins by registering with ctest
# (a label of its own, a RESOURCE_LOCK where it needs something exclusive):
# nothing here changes for it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)

# The tests labelled "sanitized" (the engine, the backend, the game with its
# scripted runs of the real executable, the server and the JNI bridge) again
# under AddressSanitizer/UBSan, leaks included: the system libraries' own
# leaks are suppressed in tools/sanitizers/lsan.supp.
mkdir -p build-asan
asan_log=build-asan/run.log
(
  set -e
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON -DQB_BUILD_BENCH=OFF >/dev/null
  nice -n 10 cmake --build build-asan -j"$jobs" --target qb_sanitized_tests
  nice -n 10 ctest --test-dir build-asan --output-on-failure -j"$jobs" -L sanitized --timeout 600
) >"$asan_log" 2>&1 &
asan_run=$!

# The test build: optimised, with line tables only (file and line in a
# backtrace) — full debug information doubles the compile time of the tests.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
main_rc=0
cmake --build build -j"$jobs" || main_rc=$?
if [ "$main_rc" -eq 0 ]; then
  ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600 || main_rc=$?
fi
asan_rc=0
wait "$asan_run" || asan_rc=$?
echo "sanitizer tree:"; grep -E "tests passed|Total Test time" "$asan_log" || true
if [ "$asan_rc" -ne 0 ]; then
  cat "$asan_log" >&2
  echo "test.sh: the sanitizer tree failed (see above)" >&2
fi
if [ "$main_rc" -ne 0 ] || [ "$asan_rc" -ne 0 ]; then
  echo "test.sh: tests failed (main tree: $main_rc, sanitizer tree: $asan_rc)" >&2
  exit 1
fi
