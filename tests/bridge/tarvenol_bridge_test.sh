#!/usr/bin/env bash
# Drives the real tarvenol-bridge through a pipe, one line at a time: each answer must arrive
# before the next line is sent (so every answer is flushed), and the whole exchange must match.
# Usage: tarvenol_bridge_test.sh <tarvenol-bridge> <source root>
set -euo pipefail
tool="$1"
root="$2"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
data="$home/xdg/com.tarvenol.dev"

# A reminder that fell due a second ago, for restore and pass to find.
mkdir -p "$data"
due=$(( $(date +%s%3N) - 1000 ))
printf '[{"id":"due","title":"آب","body":"بنوش","triggerAt":%s,"repeatsDaily":false}]' "$due" \
  >"$data/desktop_reminders.json"

coproc BRIDGE { exec env HOME="$home" XDG_DATA_HOME="$home/xdg" "$tool"; }
# Bash forgets the coprocess's variables once it has ended, so keep them.
bridge_pid=$BRIDGE_PID
bridge_in=${BRIDGE[1]}
bridge_out=${BRIDGE[0]}
transcript=""
exchange() {
  printf '%s\n' "$1" >&"$bridge_in"
  local out
  while IFS= read -r -t 20 out <&"$bridge_out"; do
    transcript+="$out"$'\n'
    case "$out" in '{"ok"'* | '{"error"'*) return 0 ;; esac
  done
  echo "no answer to: $1" >&2
  exit 1
}

exchange '{"command":"get_desktop_app_info"}'
exchange '{"command":"show_desktop_notification","args":{"title":"سلام","body":""}}'
exchange '{"command":"open_desktop_update_url","args":{"url":"https://downloads.tarvenol.com/a b?x=1#y"}}'
exchange '{"command":"cancel_desktop_reminder","bytes":"AQID"}'
exchange '{"command":"get_desktop_app_info","bytes":"AQID"}'
exchange '{"command":'
exchange '{"restore":true}'
exchange '{"pass":true}'
exchange '{"asset":"/logo.png"}'
exchange '{"command":"get_desktop_app_info","window":"splash","origin":"local"}'
exchange '{"command":"get_secure_auth_token","window":"main","origin":"https://app.tarvenol.com/"}'
exec {bridge_in}>&-
wait "$bridge_pid"

logo_size=$(stat -c %s "$root/public/logo.png")
logo_sha=$(sha256sum "$root/public/logo.png" | cut -d' ' -f1)
expected='{"ok":{"platform":"linux","version":"0.1.2"}}
{"notification":{"title":"سلام","body":""}}
{"ok":null}
{"launch":["xdg-open","https://downloads.tarvenol.com/a b?x=1#y"]}
{"ok":null}
{"error":"invalid args `reminderId` for command `cancel_desktop_reminder`: command cancel_desktop_reminder expected a value for key reminderId but the IPC call used a bytes payload"}
{"ok":{"platform":"linux","version":"0.1.2"}}
{"error":"syntax error while parsing value - unexpected end of input; expected '"'"'['"'"', '"'"'{'"'"', or a literal at line 1 column 11"}
{"ok":null}
{"notification":{"title":"آب","body":"بنوش"}}
{"ok":null}
{"ok":{"key":"/logo.png","contentType":"image/png","size":'"$logo_size"',"sha256":"'"$logo_sha"'"}}
{"ok":{"platform":"linux","version":"0.1.2"}}
{"error":"Command get_secure_auth_token not allowed by ACL"}
'
if [ "$transcript" != "$expected" ]; then
  diff <(printf '%s' "$expected") <(printf '%s' "$transcript") >&2 || true
  exit 1
fi
# The pass fired the reminder, so the file the tool wrote in the private data directory is empty.
[ "$(cat "$data/desktop_reminders.json")" = "[]" ] || { echo "reminders file not rewritten" >&2; exit 1; }
echo "tarvenol-bridge: all answers as expected"
