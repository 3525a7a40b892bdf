#!/usr/bin/env bash
# The part of run-in-session.sh that runs on the private bus and display: starts the session's
# services, waits until each owns its name, runs the command and ends each service by its PID.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
flock -u 9 2>/dev/null
exec 9>&-
python=/usr/bin/python3  # Debian's interpreter, the one with python3-gi
pids=()

stop_services() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  pids=()
}
trap stop_services EXIT

wait_for_name() {
  if ! gdbus wait --session --timeout 10 "$1"; then
    echo "session: $1 did not appear on the bus" >&2
    exit 125
  fi
}

if [ "$TARVENOL_SESSION_NO_KEYRING" != 1 ]; then
  # A fresh login keyring is created with this password and left unlocked, so nothing prompts.
  printf pass | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  pids+=($!)
  wait_for_name org.freedesktop.secrets
fi
if [ "$TARVENOL_SESSION_NO_NOTIFICATIONS" != 1 ]; then
  "$python" "$here/notification_server.py" "$TARVENOL_NOTIFICATIONS_LOG" &
  pids+=($!)
  wait_for_name org.freedesktop.Notifications
fi
if [ "$TARVENOL_SESSION_NO_TRAY_WATCHER" != 1 ]; then
  "$python" "$here/tray_watcher.py" "$TARVENOL_TRAY_ITEMS_LOG" &
  pids+=($!)
  wait_for_name org.kde.StatusNotifierWatcher
fi

"$@"
status=$?
stop_services
exit $status
