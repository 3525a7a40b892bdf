#!/usr/bin/env bash
# Renders the packaged splash page in WebKitGTK (the engine the program itself uses) at the splash
# window's size and writes a PNG, so a change to the page can be looked at before it ships.
#
#   tools/screenshot_splash.sh [OUT.png] [WIDTHxHEIGHT]     (default: splash.png, 420x500)
#
# The files are served over loopback HTTP from a temporary folder laid out like the packaged asset
# table, so the page's absolute references ("/logo.png", "/PeydaWebFaNum-*.woff2") resolve as they
# do in the program. It also prints what a reviewer checks by eye: whether both font weights were
# used and whether any scroll bar takes room.
# Developer tool, not a test: it installs what it needs itself.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(realpath -m "${1:-splash.png}")"
size="${2:-420x500}"

need=()
for p in xvfb xauth python3-gi python3-gi-cairo gir1.2-webkit2-4.1 gir1.2-gtk-3.0; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

site="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$site"
}
trap cleanup EXIT

cp "$root/wrapper/index.html" "$site/index.html"
cp "$root/public/logo.png" "$site/logo.png"
cp "$root/public/fonts/PeydaWebFaNum-Regular.woff2" "$root/public/fonts/PeydaWebFaNum-SemiBold.woff2" "$site/"

port="$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
/usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 50); do
  /usr/bin/python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
  sleep 0.1
done

cat >"$site/render.py" <<'PY'
import sys
import cairo  # noqa: F401  (lets PyGObject hand over the snapshot surface)
import gi
gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2

url, out, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])

# Body of an async function: reports what the eye cannot measure (fonts actually loaded,
# overflow, element boxes).
PROBE = """
  await document.fonts.ready;
  await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
  const box = sel => { const r = document.querySelector(sel).getBoundingClientRect();
                       return [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)]; };
  const loaded = [...document.fonts].filter(f => f.status === 'loaded').map(f => f.family + ' ' + f.weight);
  const el = document.scrollingElement;
  return JSON.stringify({
    fonts_loaded: loaded,
    h1_font: getComputedStyle(document.querySelector('h1')).fontWeight + ' ' + getComputedStyle(document.querySelector('h1')).fontFamily,
    p_font: getComputedStyle(document.querySelector('p')).fontWeight,
    direction: getComputedStyle(document.body).direction,
    // Width and height taken by scroll bars; overflow alone is fine while the page hides it.
    scroll_bars: [innerWidth - el.clientWidth, innerHeight - el.clientHeight],
    viewport: [innerWidth, innerHeight],
    logo: box('.mark img'), mark: box('.mark'), h1: box('h1'), p: box('p'), progress: box('.progress'),
    logo_loaded: document.querySelector('.mark img').naturalWidth,
  });
"""

window = Gtk.OffscreenWindow()
window.set_default_size(width, height)
view = WebKit2.WebView()
window.add(view)
window.show_all()
status = {"code": 1}


def finish(code):
    status["code"] = code
    Gtk.main_quit()


def on_snapshot(source, result):
    surface = source.get_snapshot_finish(result)
    surface.write_to_png(out)
    print("wrote", out)
    finish(0)


def on_probe(source, result):
    value = source.call_async_javascript_function_finish(result)
    print(value.to_string())
    # Give the ring and the bar a moment to move off their first frame.
    GLib.timeout_add(700, lambda: view.get_snapshot(WebKit2.SnapshotRegion.VISIBLE,
                                                    WebKit2.SnapshotOptions.NONE, None, on_snapshot) and False)


def on_load(source, event):
    if event == WebKit2.LoadEvent.FINISHED:
        view.call_async_javascript_function(PROBE, -1, None, None, None, None, on_probe)


view.connect("load-changed", on_load)
view.load_uri(url)
GLib.timeout_add_seconds(30, lambda: finish(2))
Gtk.main()
sys.exit(status["code"])
PY

NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  /usr/bin/python3 "$site/render.py" "http://127.0.0.1:$port/index.html" "$out" "${size%x*}" "${size#*x}"
