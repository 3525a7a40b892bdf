#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only a loopback interface, so the test's
# servers can take the production host's ports on localhost without meeting anything else on the
# machine, and the program under test reaches nothing but them.
set -euo pipefail
exec unshare --net -- /bin/bash -c 'ip link set lo up && exec "$@"' in-own-network "$@"
