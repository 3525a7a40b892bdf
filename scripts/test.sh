#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, the end-to-end tests of the real program
# under Xvfb in a private desktop session, and the core's unit tests again under
# ThreadSanitizer and under AddressSanitizer with UndefinedBehaviorSanitizer.
# Installs missing Debian packages first. Exits non-zero when anything fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

bash scripts/install-deps.sh --tests

step() { printf '\n== %s\n' "$*"; }

step "build (tests and end-to-end settings)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(bash tests/e2e/cmake-args.sh build/test) >/dev/null
cmake --build build/test -j"$jobs"

step "tests"
ctest --test-dir build/test --output-on-failure -j"$jobs" --timeout 300

for sanitizer in thread address,undefined; do
  dir="build/sanitize-${sanitizer%%,*}"
  step "core unit tests under -fsanitize=$sanitizer"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVENOL_BUILD_GTK=OFF \
    -DTARVENOL_BUILD_BENCH=OFF -DTARVENOL_SANITIZE="$sanitizer" >/dev/null
  cmake --build "$dir" -j"$jobs"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" -L unit --timeout 600
done
step "all tests passed"
