#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# the main tree, then the sanitizer tree, which is built while the main tests
# run (behind the long end-to-end tests most cores are idle).
#
# Every test is a ctest test with labels (the end-to-end ones "e2e"); ctest
# runs them in parallel. A new kind of test joins by registering with ctest
# (a label of its own, a RESOURCE_LOCK where it needs something exclusive):
# nothing here changes for it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
# The test build: optimised, with line tables only (file and line in a
# backtrace) — full debug information doubles the compile time of the tests.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build -j"$jobs"

# The engine core, backend, data, online and server tests again under
# AddressSanitizer/UBSan (leaks included), built at a lower priority beside
# the main tests.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON -DQB_BUILD_BENCH=OFF >/dev/null
asan_log=build-asan/build.log
nice -n 10 cmake --build build-asan -j"$jobs" --target qb_sanitized_tests >"$asan_log" 2>&1 &
asan_build=$!

main_rc=0
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600 || main_rc=$?
asan_rc=0
wait "$asan_build" || asan_rc=$?
if [ "$asan_rc" -ne 0 ]; then
  cat "$asan_log" >&2
  echo "test.sh: the sanitizer build failed" >&2
  exit 1
fi
sanitized_rc=0
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L sanitized --timeout 600 || sanitized_rc=$?
if [ "$main_rc" -ne 0 ] || [ "$sanitized_rc" -ne 0 ]; then
  echo "test.sh: tests failed (main tree: $main_rc, sanitizer tree: $sanitized_rc)" >&2
  exit 1
fi
