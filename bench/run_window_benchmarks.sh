#!/usr/bin/env bash
# Runs the benchmarks of the real program (bridge round trip, startup, memory) against its floor,
# each in a desktop session and network namespace of its own, as the end-to-end tests run. The
# build must have the end-to-end settings (tests/e2e/cmake-args.sh).
#
#   bench/run_window_benchmarks.sh BUILD_DIR [bridge|startup|memory ...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
shift
benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=(bridge startup memory)

certificate="$build/e2e-certificate/certificate.pem"
[ -s "$certificate" ] || { echo "no test certificate in $build: configure it with tests/e2e/cmake-args.sh" >&2; exit 2; }
declare -A scripts=([bridge]=bridge_round_trip_bench.py [startup]=startup_time_bench.py [memory]=memory_pss_bench.py)

for bench in "${benches[@]}"; do
  "$root/tests/e2e/window/in_own_network.sh" "$root/tests/e2e/session/run-in-session.sh" -- \
    /usr/bin/python3 "$root/bench/${scripts[$bench]}" "$build/bin/tarvenol" "$build/bin/startup_bare_webview" \
    "$certificate" "$build/e2e-certificate/key.pem"
done
