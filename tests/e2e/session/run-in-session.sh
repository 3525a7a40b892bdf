#!/usr/bin/env bash
# Runs a command inside a private desktop session: its own HOME and XDG directories, a private
# session bus, an Xvfb display, an unlocked keyring, a recording notification server and a tray
# watcher. Exits with the command's status.
#
#   run-in-session.sh [options] [--] CMD [ARG...]
#
# Options (each also as an environment variable set to 1):
#   --no-keyring          TARVENOL_SESSION_NO_KEYRING        no secret service on the bus
#   --no-notifications    TARVENOL_SESSION_NO_NOTIFICATIONS  no notification server on the bus
#   --no-tray-watcher     TARVENOL_SESSION_NO_TRAY_WATCHER   no StatusNotifierWatcher on the bus
#   --keep                TARVENOL_SESSION_KEEP              keep the session tree afterwards
#   --dir DIR             TARVENOL_SESSION_DIR=DIR           use DIR as the session tree (kept)
#
# The command sees:
#   TARVENOL_SESSION_DIR        the session tree (HOME is $TARVENOL_SESSION_DIR/home)
#   TARVENOL_NOTIFICATIONS_LOG  one JSON object per line for each notification received
#                               {"id","app","summary","body","displayed_body","hints","actions","sender"}
#   TARVENOL_TRAY_ITEMS_LOG     one JSON object per line for each tray item registered
#                               {"service","path"}
# The notification server also offers com.tarvenol.test.Notifications.InvokeAction(u id, s key)
# at /org/freedesktop/Notifications, which emits ActionInvoked as if the user clicked.
#
# Nothing on the bus is started on demand: the bus reads no system service files, so a missing
# service stays missing instead of being activated behind the test's back.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

keep="${TARVENOL_SESSION_KEEP:-0}"
session_dir="${TARVENOL_SESSION_DIR:-}"
export TARVENOL_SESSION_NO_KEYRING="${TARVENOL_SESSION_NO_KEYRING:-0}"
export TARVENOL_SESSION_NO_NOTIFICATIONS="${TARVENOL_SESSION_NO_NOTIFICATIONS:-0}"
export TARVENOL_SESSION_NO_TRAY_WATCHER="${TARVENOL_SESSION_NO_TRAY_WATCHER:-0}"

while [ $# -gt 0 ]; do
  case "$1" in
    --no-keyring) TARVENOL_SESSION_NO_KEYRING=1 ;;
    --no-notifications) TARVENOL_SESSION_NO_NOTIFICATIONS=1 ;;
    --no-tray-watcher) TARVENOL_SESSION_NO_TRAY_WATCHER=1 ;;
    --keep) keep=1 ;;
    --dir) shift; session_dir="$1" ;;
    --) shift; break ;;
    -*) echo "run-in-session.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
  shift
done
[ $# -gt 0 ] || { echo "usage: run-in-session.sh [options] [--] CMD [ARG...]" >&2; exit 2; }

if [ -z "$session_dir" ]; then
  session_dir="$(mktemp -d "${TMPDIR:-/tmp}/tarvenol-session.XXXXXX")"
else
  keep=1
  mkdir -p "$session_dir"
fi
session_dir="$(cd "$session_dir" && pwd)"
cleanup() { [ "$keep" = 1 ] || rm -rf "$session_dir"; }
trap cleanup EXIT

mkdir -p "$session_dir"/{home,config,data,cache,state,runtime,bus-services}
chmod 700 "$session_dir/runtime"
export TARVENOL_SESSION_DIR="$session_dir"
export HOME="$session_dir/home"
export XDG_CONFIG_HOME="$session_dir/config"
export XDG_DATA_HOME="$session_dir/data"
export XDG_CACHE_HOME="$session_dir/cache"
export XDG_STATE_HOME="$session_dir/state"
export XDG_RUNTIME_DIR="$session_dir/runtime"
export NO_AT_BRIDGE=1
export GIO_USE_VFS=local
export GSETTINGS_BACKEND=memory
export TARVENOL_NOTIFICATIONS_LOG="$session_dir/notifications.jsonl"
export TARVENOL_TRAY_ITEMS_LOG="$session_dir/tray-items.jsonl"
: >"$TARVENOL_NOTIFICATIONS_LOG"
: >"$TARVENOL_TRAY_ITEMS_LOG"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY

cat >"$session_dir/session-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=$session_dir/runtime</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$session_dir/bus-services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

# xvfb-run -a picks the first display without a lock file, so two sessions starting at once could
# pick the same one. Starts are serialised on this lock; the inner script lets go of it as soon as
# its display is up.
exec 9>"${TMPDIR:-/tmp}/tarvenol-session-display.lock"
flock 9

# dbus-run-session stays outside xvfb-run: the other way round a keyring prompt could open on
# the virtual display and hang the run.
set +e
dbus-run-session --config-file="$session_dir/session-bus.conf" -- \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$here/session-inner.sh" "$@"
status=$?
set -e
exit $status
