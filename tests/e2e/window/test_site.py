"""The web the end-to-end tests put the program in front of, all on loopback inside the test's own
network namespace:

  https://localhost/       the production origin (port 443), with the build's test certificate
  http://localhost/        the production host over plain http (port 80)
  https://localhost:8443/  another origin, trusted through the same certificate
  http://127.0.0.1:8080/   another host altogether (the hand-over's test is a plain prefix test,
                           which a port added to the production host would pass)

Every page loads /harness.js, which reports the page's load and then asks the site for work: the
driver hands a page a piece of script, and the page reports what its bridge calls returned. Pages
are told apart by a role (?as=NAME, "production" for "/") and by a number given at each load."""
import json
import queue
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

PRODUCTION = "https://localhost"
PRODUCTION_OVER_HTTP = "http://localhost"
OTHER_ORIGIN = "https://localhost:8443"
OTHER_HOST = "http://127.0.0.1:8080"

HARNESS = r"""
(function () {
  const role = new URLSearchParams(location.search).get('as') || 'production';
  const load = Math.random().toString(36).slice(2);
  function report(kind, data) {
    return fetch('/report', {method: 'POST', body: JSON.stringify({role, load, kind, url: location.href, data})});
  }
  window.report = report;
  // One bridge call, reported with its outcome; a rejection keeps its value as it came.
  window.call = async function (tag, command, args, invoke) {
    invoke = invoke || window.tarvenol.invoke;
    try {
      report('call', {tag, fulfilled: true, value: await invoke(command, args)});
    } catch (error) {
      report('call', {tag, fulfilled: false, value: error instanceof Error ? 'Error: ' + error.message : error});
    }
  };
  async function work() {
    for (;;) {
      let response;
      try { response = await fetch('/work?load=' + load); } catch (e) { return; }
      if (response.status !== 200) continue;
      const script = await response.text();
      try { await (0, eval)('(async () => {\n' + script + '\n})()'); }
      catch (error) { report('error', String(error)); }
    }
  }
  report('loaded', {top: window === top, bridge: typeof window.tarvenol}).then(work);
})();
"""

PAGE = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Tarvenol test page</title>
<style>body { margin: 0; font: 16px sans-serif; background: #f4f6fb; color: #1b2230; }
header { padding: 24px 32px; background: #3b5bdb; color: white; font-size: 22px; }
main { padding: 24px 32px; } textarea, input { display: block; margin: 12px 0; width: 320px; }</style></head>
<body><header>Tarvenol test page</header>
<main><p id="role"></p><textarea id="source">copied text</textarea><input id="target"></main>
<script src="/harness.js"></script>
<script>document.getElementById('role').textContent = location.href;</script></body></html>
"""

# Cross-origin isolated, so performance.now() is precise enough for round trips of a fraction of a
# millisecond.
ISOLATION_HEADERS = [("Cross-Origin-Opener-Policy", "same-origin"), ("Cross-Origin-Embedder-Policy", "require-corp")]


class Page:
    def __init__(self, role, load, url, data):
        self.role, self.load, self.url, self.data = role, load, url, data

    def __repr__(self):
        return "Page(%s %s)" % (self.role, self.url)


class Site:
    def __init__(self, certificate, key):
        self._tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._tls.load_cert_chain(certificate, key)
        self._servers = []
        self._lock = threading.Condition()
        self._reports = []
        self._work = {}
        self.requests = []  # (port, path) of every request, in order
        # While set, a request of "/" waits for it, holding the main window on its load.
        self.production_gate = None
        # When set, "/" answers with a redirect to this address.
        self.production_redirect = None
        self.extra_headers = []

    # --- serving ---------------------------------------------------------------------------

    def start(self, https_ports=(443, 8443), http_ports=(80, 8080)):
        for port in https_ports:
            self._serve(port, self._tls)
        for port in http_ports:
            self._serve(port, None)
        return self

    def stop(self):
        for server in self._servers:
            server.shutdown()
            server.server_close()
        self._servers = []

    def _serve(self, port, tls):
        site = self

        class Server(ThreadingHTTPServer):
            address_family = socket.AF_INET6
            daemon_threads = True
            allow_reuse_address = True

            def server_bind(self):
                # Both ::1 and 127.0.0.1: "localhost" may resolve to either.
                self.socket.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
                super().server_bind()

            def handle_error(self, request, client_address):
                # A page that goes away mid-request is routine here; anything else is reported.
                if not isinstance(sys.exc_info()[1], OSError):
                    super().handle_error(request, client_address)

            def finish_request(self, request, client_address):
                if tls:
                    try:
                        request = tls.wrap_socket(request, server_side=True)
                    except (ssl.SSLError, OSError):
                        return
                try:
                    Handler(request, client_address, self)
                finally:
                    request.close()

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                site._get(self, port)

            def do_POST(self):
                site._post(self, port)

        server = Server(("::", port), Handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self._servers.append(server)

    def _send(self, handler, status, body=b"", content_type="text/html; charset=utf-8", headers=()):
        handler.send_response(status)
        handler.send_header("Content-Type", content_type)
        handler.send_header("Content-Length", str(len(body)))
        handler.send_header("Cache-Control", "no-store")
        for name, value in list(headers) + self.extra_headers:
            handler.send_header(name, value)
        handler.end_headers()
        try:
            handler.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the page went away while it waited

    def _get(self, handler, port):
        url = urlsplit(handler.path)
        with self._lock:
            self.requests.append((port, url.path))
            self._lock.notify_all()
        if url.path == "/" and port == 443:
            gate = self.production_gate
            if gate is not None:
                gate.wait()
            if self.production_redirect:
                return self._send(handler, 302, headers=[("Location", self.production_redirect)])
        if url.path in ("/", "/page"):
            return self._send(handler, 200, PAGE.encode())
        if url.path == "/harness.js":
            return self._send(handler, 200, HARNESS.encode(), "text/javascript")
        if url.path == "/work":
            load = parse_qs(url.query).get("load", [""])[0]
            try:
                script = self._queue(load).get(timeout=10)
            except queue.Empty:
                return self._send(handler, 204)
            return self._send(handler, 200, script.encode(), "text/javascript")
        if url.path.startswith("/static/"):
            body = self.static_pages.get(url.path[len("/static/"):])
            if body is not None:
                return self._send(handler, 200, body.encode(), headers=ISOLATION_HEADERS)
        self._send(handler, 404, b"not found", "text/plain")

    static_pages = {}

    def _post(self, handler, port):
        body = handler.rfile.read(int(handler.headers.get("Content-Length", "0")))
        if urlsplit(handler.path).path == "/report":
            entry = json.loads(body)
            entry["port"] = port
            with self._lock:
                self._reports.append(entry)
                self._lock.notify_all()
        self._send(handler, 204)

    def _queue(self, load):
        with self._lock:
            return self._work.setdefault(load, queue.Queue())

    # --- the driver's side -----------------------------------------------------------------

    def wait_for(self, predicate, what, timeout=30.0):
        """The first truthy predicate(reports, requests) once it holds; fails after `timeout`."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                value = predicate(self._reports, self.requests)
                if value:
                    return value
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError("timed out after %.0f s waiting until %s; reports: %s"
                                         % (timeout, what, json.dumps(self._reports[-8:], ensure_ascii=False)))
                self._lock.wait(left)

    def loads(self, role):
        with self._lock:
            return [Page(r["role"], r["load"], r["url"], r["data"]) for r in self._reports
                    if r["kind"] == "loaded" and r["role"] == role]

    def wait_for_load(self, role, after=0, timeout=30.0):
        """The page of `role` that loaded after the first `after` loads of that role."""
        def found(reports, _):
            pages = [r for r in reports if r["kind"] == "loaded" and r["role"] == role]
            return pages[after] if len(pages) > after else None
        r = self.wait_for(found, "a page of role %r loads (load %d)" % (role, after + 1), timeout)
        return Page(r["role"], r["load"], r["url"], r["data"])

    def run(self, page, script):
        """Hands `script` (the body of an async function) to the page to run."""
        self._queue(page.load).put(script)

    def call(self, page, tag, command, args="{}", invoke="undefined", timeout=30.0):
        """Makes one bridge call in the page and returns (fulfilled, value) as the page saw them."""
        self.run(page, "await call(%s, %s, %s, %s);" % (json.dumps(tag), json.dumps(command), args, invoke))
        return self.wait_for_report(page, "call", tag, timeout)

    def wait_for_report(self, page, kind, tag=None, timeout=30.0):
        def found(reports, _):
            for r in reports:
                if r["load"] == page.load and r["kind"] == kind and (tag is None or r["data"].get("tag") == tag):
                    return r
            errors = [r for r in reports if r["load"] == page.load and r["kind"] == "error"]
            if errors:
                raise AssertionError("script failed in %r: %s" % (page, errors[0]["data"]))
            return None
        r = self.wait_for(found, "%r reports %s %s" % (page, kind, tag or ""), timeout)
        return (r["data"]["fulfilled"], r["data"]["value"]) if kind == "call" else r["data"]

    def requests_of(self, port, path):
        with self._lock:
            return sum(1 for request in self.requests if request == (port, path))
