#!/usr/bin/python3
"""The real program on a desktop: the splash and the main window and their hand-over, the bridge
from real pages in real WebKitGTK with its access rules, and the window conventions of a Linux
desktop. Runs inside run-in-session.sh, in a network namespace of its own (in_own_network.sh).

usage: window_test.py PROGRAM CERTIFICATE KEY SCREENSHOT_DIR [unittest arguments]"""
import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "session"))
from desktop import Program, data_dir, focused_window, notifications, visible_windows, wait_until  # noqa: E402
from test_site import OTHER_HOST, OTHER_ORIGIN, PRODUCTION, PRODUCTION_OVER_HTTP, Site  # noqa: E402
import x11  # noqa: E402

PROGRAM, CERTIFICATE, KEY, SCREENSHOTS = sys.argv[1:5]
del sys.argv[1:5]

MAIN_TITLE = "Tarvenol"
SPLASH_TITLE = "تارونل"
SCREEN = (1280, 1024)


def windows(pid, title):
    """Every window of the process with this title, mapped or not."""
    result = subprocess.run(["xdotool", "search", "--all", "--pid", str(pid), "--name", "^%s$" % title],
                            capture_output=True, text=True)
    return [int(w) for w in result.stdout.split()]


def key(*keys):
    subprocess.run(["xdotool", "key", *keys], check=True)


def click(window, button=1):
    x, y, width, height = x11.geometry(window)
    subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", str(button)],
                   check=True)


def painted_screenshot(window, name):
    """Saves a screenshot of the window once its page has painted (it is no longer one flat colour)."""
    path = os.path.join(SCREENSHOTS, name)

    def painted():
        x11.screenshot(window, path)
        spread = subprocess.run(["convert", path, "-format", "%[fx:standard_deviation]", "info:"],
                                capture_output=True, text=True, check=True).stdout
        return float(spread) > 0.05
    wait_until(painted, "the page in %s has painted" % name)
    return path


def reminders_file():
    path = os.path.join(data_dir(), "desktop_reminders.json")
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        return {reminder["id"]: reminder for reminder in json.load(f)}


def refusal(command):
    return (False, "Command %s not allowed by ACL" % command)


class WindowTest(unittest.TestCase):
    def setUp(self):
        # Tests of one class share a session; none sees what an earlier one left on disk.
        shutil.rmtree(data_dir(), ignore_errors=True)
        os.makedirs(SCREENSHOTS, exist_ok=True)
        self.site = Site(CERTIFICATE, KEY)

    def start_site(self):
        self.site.start()
        self.addCleanup(self.site.stop)

    def start_program(self, extra_env=None):
        program = Program(PROGRAM, extra_env)
        self.addCleanup(program.kill)
        self.program = program
        return program

    def traced(self, line):
        """Waits until the test build has reported this event on its error stream (after the time)."""
        pattern = re.compile(r"^tarvenol-test: \d+ %s" % re.escape(line), re.MULTILINE)
        wait_until(lambda: pattern.search(self.program.output()), "the program reports: " + line)

    def main_window(self):
        return wait_until(lambda: visible_windows(self.program.pid, MAIN_TITLE), "the main window is shown")[0]

    def wait_for_hand_over(self):
        main = self.main_window()
        wait_until(lambda: focused_window() == main, "the main window has the keyboard focus")
        wait_until(lambda: not windows(self.program.pid, SPLASH_TITLE), "the splash window is closed")
        return main

    def wait_hidden(self, window):
        wait_until(lambda: window not in visible_windows(self.program.pid, MAIN_TITLE), "the main window is hidden")

    def start_and_hand_over(self, extra_env=None):
        self.start_site()
        self.start_program(extra_env)
        page = self.site.wait_for_load("production")
        return self.wait_for_hand_over(), page


class HandOver(WindowTest):
    def test_splash_first_then_the_main_window_once_a_production_page_has_loaded(self):
        self.start_site()
        # The production origin first sends the main window elsewhere, and only when the test says so.
        gate = threading.Event()
        self.site.production_gate = gate
        self.site.production_redirect = OTHER_HOST + "/page?as=elsewhere"
        program = self.start_program()

        splash = wait_until(lambda: visible_windows(program.pid, SPLASH_TITLE), "the splash window is shown")[0]
        self.assertEqual(visible_windows(program.pid, MAIN_TITLE), [], "the main window waits for its page")
        x, y, width, height = x11.geometry(splash)
        self.assertEqual((width, height), (420, 500))
        self.assertEqual((x, y), ((SCREEN[0] - 420) // 2, (SCREEN[1] - 500) // 2), "centred in the work area")
        flags, functions, decorations = x11.motif_hints(splash)
        self.assertEqual(decorations, 0, "no title bar or frame")
        self.assertEqual(functions & (0x08 | 0x10), 0, "no minimise or maximise")
        self.assertIn("_NET_WM_STATE_ABOVE", x11.property_text(splash, "_NET_WM_STATE"))
        hints = x11.property_text(splash, "WM_NORMAL_HINTS")
        self.assertIn("minimum size: 420 by 500", hints)
        self.assertIn("maximum size: 420 by 500", hints)
        self.traced("splash load-finished tarvenol://localhost/index.html")
        painted_screenshot(splash, "splash.png")

        # A finished load on another origin changes nothing.
        gate.set()
        elsewhere = self.site.wait_for_load("elsewhere")
        self.traced("main load-finished " + OTHER_HOST + "/page?as=elsewhere")
        self.assertEqual(visible_windows(program.pid, MAIN_TITLE), [])
        self.assertEqual(visible_windows(program.pid, SPLASH_TITLE), [splash])

        # The page there goes on to the production origin by itself.
        self.site.production_redirect = None
        self.site.run(elsewhere, "location.href = %s;" % json.dumps(PRODUCTION + "/"))
        production = self.site.wait_for_load("production")
        main = self.wait_for_hand_over()
        self.assertEqual(x11.geometry(main)[2:], (1024, 820))
        painted_screenshot(main, "main.png")

        # Closing hides the window; the process and the page live on, nothing is loaded again.
        loads_before = self.site.requests_of(443, "/")
        x11.request_close(main)
        self.wait_hidden(main)
        self.assertEqual(self.site.call(production, "alive", "get_desktop_app_info"),
                         (True, {"platform": "linux", "version": "0.1.2"}))
        self.assertTrue(program.running())
        self.assertEqual(self.site.requests_of(443, "/"), loads_before)

        # The page reloading itself while hidden brings the window back, with the focus.
        self.site.run(production, "location.reload();")
        production = self.site.wait_for_load("production", after=1)
        self.assertEqual(self.wait_for_hand_over(), main)

        # Hidden again: a full load elsewhere leaves it hidden, the next production load shows it.
        x11.request_close(main)
        self.wait_hidden(main)
        self.site.run(production, "location.href = %s;" % json.dumps(OTHER_HOST + "/page?as=elsewhere"))
        elsewhere = self.site.wait_for_load("elsewhere", after=1)
        self.traced("main load-finished " + OTHER_HOST + "/page?as=elsewhere")
        self.assertEqual(visible_windows(program.pid, MAIN_TITLE), [])
        self.site.run(elsewhere, "location.href = %s;" % json.dumps(PRODUCTION + "/page?as=back"))
        self.site.wait_for_load("back")
        self.assertEqual(self.wait_for_hand_over(), main)
        self.assertTrue(program.running())


class OfflineStart(WindowTest):
    def test_a_failed_load_changes_nothing_and_the_page_loads_once_the_server_is_up(self):
        program = self.start_program()
        splash = wait_until(lambda: visible_windows(program.pid, SPLASH_TITLE), "the splash window is shown")[0]
        # The failed load ends with a FINISHED event under the failed address: that is no page.
        self.traced("main load-failed " + PRODUCTION + "/")
        self.traced("main load-ended-failed")
        self.assertEqual(visible_windows(program.pid, MAIN_TITLE), [])
        self.assertEqual(visible_windows(program.pid, SPLASH_TITLE), [splash])

        self.start_site()
        self.site.wait_for_load("production")
        self.wait_for_hand_over()


class Bridge(WindowTest):
    def test_pages_call_the_commands_for_real(self):
        _, page = self.start_and_hand_over()
        self.assertEqual(page.data, {"top": True, "bridge": "object"})
        trigger = int(time.time() * 1000) + 3_600_000

        task = {"id": "task-1", "title": "یادآوری کار", "body": "متن <b>یادآوری</b>", "triggerAt": trigger}
        self.assertEqual(self.site.call(page, "task", "schedule_desktop_task_reminder",
                                        json.dumps({"payload": task}, ensure_ascii=False)), (True, None))
        self.assertEqual(reminders_file()["task-1"], dict(task, repeatsDaily=False))

        daily = {"id": "daily-1", "title": "هر روز", "body": "", "nextTriggerAt": trigger}
        self.assertEqual(self.site.call(page, "daily", "schedule_desktop_daily_reminder",
                                        json.dumps({"payload": daily}, ensure_ascii=False)), (True, None))
        self.assertEqual(reminders_file()["daily-1"]["repeatsDaily"], True)

        self.assertEqual(self.site.call(page, "cancel", "cancel_desktop_reminder", '{"reminderId": "task-1"}'),
                         (True, None))
        self.assertEqual(set(reminders_file()), {"daily-1"})

        settings = {"taskId": "t-7", "enabled": True, "mode": "before", "minutesBefore": 30, "timeAt": "09:30"}
        self.assertEqual(self.site.call(page, "save", "save_desktop_task_reminder_config",
                                        json.dumps({"payload": settings})), (True, None))
        self.assertEqual(self.site.call(page, "read", "get_desktop_task_reminder_config", '{"taskId": "t-7"}'),
                         (True, settings))

        self.assertEqual(self.site.call(page, "info", "get_desktop_app_info"),
                         (True, {"platform": "linux", "version": "0.1.2"}))

        # Notifications reach the session's notification server, by command and by the page's own
        # Notification object, granted up front on the production origin.
        self.assertEqual(self.site.call(page, "notify", "show_desktop_notification",
                                        json.dumps({"title": "از فرمان", "body": "متن & <i>فرمان</i>"},
                                                   ensure_ascii=False)), (True, None))
        self.site.run(page, "report('permission', Notification.permission);"
                            "new Notification('از صفحه', {body: 'متن صفحه'});")
        self.assertEqual(self.site.wait_for_report(page, "permission"), "granted")
        wait_until(lambda: [(n["summary"], n["displayed_body"]) for n in notifications()] ==
                   [("از فرمان", "متن & <i>فرمان</i>"), ("از صفحه", "متن صفحه")], "both notifications are shown")

        # Rejections reach the page as the exact text, as the promise's rejection value.
        self.assertEqual(self.site.call(page, "missing", "cancel_desktop_reminder", "{}"),
                         (False, "invalid args `reminderId` for command `cancel_desktop_reminder`: "
                                 "command cancel_desktop_reminder missing required key reminderId"))
        self.assertEqual(self.site.call(page, "bytes", "cancel_desktop_reminder", "new Uint8Array([1, 2, 3])"),
                         (False, "invalid args `reminderId` for command `cancel_desktop_reminder`: "
                                 "command cancel_desktop_reminder expected a value for key reminderId "
                                 "but the IPC call used a bytes payload"))
        fulfilled, text = self.site.call(page, "past", "schedule_desktop_task_reminder",
                                         json.dumps({"payload": dict(task, id="past", triggerAt=1)}))
        self.assertEqual((fulfilled, text), (False, "desktop_reminder_time_in_past"))
        self.assertNotIn("past", reminders_file())

    def test_calls_are_refused_unless_the_frame_that_makes_them_may(self):
        _, page = self.start_and_hand_over()
        payload = lambda reminder_id: json.dumps({"payload": {"id": reminder_id, "title": "t", "body": "b",
                                                              "triggerAt": int(time.time() * 1000) + 3_600_000}})

        self.assertEqual(self.site.call(page, "misspelled", "get_desktop_app_inf"), refusal("get_desktop_app_inf"))
        self.assertEqual(self.site.call(page, "token", "get_secure_auth_token"), refusal("get_secure_auth_token"))
        self.assertEqual(self.site.call(page, "token-set", "set_secure_auth_token", '{"token": "secret"}'),
                         refusal("set_secure_auth_token"))

        # A cross-origin frame inside the production page.
        self.site.run(page, "const f = document.createElement('iframe'); f.src = %s; document.body.append(f);"
                      % json.dumps(OTHER_ORIGIN + "/page?as=iframe"))
        frame = self.site.wait_for_load("iframe")
        self.assertEqual(frame.data, {"top": False, "bridge": "object"})
        self.assertEqual(self.site.call(frame, "iframe", "schedule_desktop_task_reminder", payload("from-iframe")),
                         refusal("schedule_desktop_task_reminder"))
        self.assertEqual(self.site.call(page, "still", "get_desktop_app_info")[0], True)

        # The production host over plain http.
        self.site.run(page, "location.href = %s;" % json.dumps(PRODUCTION_OVER_HTTP + "/page?as=http"))
        plain = self.site.wait_for_load("http")
        self.assertEqual(self.site.call(plain, "http", "schedule_desktop_task_reminder", payload("from-http")),
                         refusal("schedule_desktop_task_reminder"))

        # A page the main window went on to elsewhere; and a function it took from a child frame
        # that has since gone on to the production origin still speaks for that child's old page.
        self.site.run(plain, "location.href = %s;" % json.dumps(OTHER_ORIGIN + "/page?as=elsewhere"))
        elsewhere = self.site.wait_for_load("elsewhere")
        self.assertEqual(self.site.call(elsewhere, "elsewhere", "get_desktop_app_info"),
                         refusal("get_desktop_app_info"))
        self.site.run(elsewhere, "window.child = document.createElement('iframe'); child.src = '/page?as=child';"
                                 "document.body.append(child);")
        self.site.wait_for_load("child")
        self.site.run(elsewhere, "window.taken = child.contentWindow.tarvenol.invoke;"
                                 "child.src = %s;" % json.dumps(PRODUCTION + "/page?as=adopted"))
        adopted = self.site.wait_for_load("adopted")
        self.assertEqual(self.site.call(elsewhere, "taken", "schedule_desktop_task_reminder", payload("taken"),
                                        invoke="window.taken"), refusal("schedule_desktop_task_reminder"))
        self.assertEqual(self.site.call(adopted, "adopted", "get_desktop_app_info")[0], True)

        self.assertEqual(set(reminders_file()) & {"from-iframe", "from-http", "taken"}, set())


class Conventions(WindowTest):
    def start_window_manager(self):
        """Full screen is the window manager's to grant, so this test runs with one, as desktops do."""
        manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(manager.wait)
        self.addCleanup(manager.kill)
        wait_until(lambda: "window id" in x11.property_text("root", "_NET_SUPPORTING_WM_CHECK"),
                   "the window manager runs")

    def test_keys_clipboard_new_windows_and_about(self):
        self.start_window_manager()
        stub = tempfile.mkdtemp(prefix="xdg-open-stub-")
        opened = os.path.join(stub, "opened.jsonl")
        script = os.path.join(stub, "xdg-open")
        with open(script, "w") as f:
            f.write("#!/usr/bin/python3\nimport json, sys\nwith open(%r, 'a') as f: f.write(json.dumps(sys.argv[1:]) + '\\n')\n"
                    % opened)
        os.chmod(script, stat.S_IRWXU)
        main, page = self.start_and_hand_over({"PATH": stub + os.pathsep + os.environ["PATH"]})

        def launched():
            if not os.path.exists(opened):
                return []
            with open(opened) as f:
                return [json.loads(line) for line in f]

        # The clipboard keys work in the page.
        self.site.run(page, "const s = document.getElementById('source'); s.focus(); s.select();"
                            "document.addEventListener('copy', () => report('copied', 1), {once: true});"
                            "report('selected', s.selectionEnd - s.selectionStart);")
        self.assertEqual(self.site.wait_for_report(page, "selected"), len("copied text"))
        key("ctrl+c")
        self.site.wait_for_report(page, "copied")
        self.site.run(page, "const t = document.getElementById('target'); t.focus();"
                            "t.addEventListener('input', () => report('pasted', t.value), {once: true});"
                            "report('focused', 1);")
        self.site.wait_for_report(page, "focused")
        key("ctrl+v")
        self.assertEqual(self.site.wait_for_report(page, "pasted"), "copied text")

        # F11 toggles full screen.
        key("F11")
        wait_until(lambda: x11.geometry(main)[2:] == SCREEN, "the main window fills the screen")
        key("F11")
        wait_until(lambda: x11.geometry(main)[2:] == (1024, 820), "the main window has its size again")

        # A link that asks for a new window, and window.open, go to the browser; no third window.
        self.site.run(page, "document.body.insertAdjacentHTML('beforeend', '<a id=\"out\" target=\"_blank\" "
                            "href=\"https://example.org/news?a=1&amp;b=2\" style=\"position:fixed;inset:0\">open</a>');"
                            "report('link', 1);")
        self.site.wait_for_report(page, "link")
        click(main)
        wait_until(lambda: launched() == [["https://example.org/news?a=1&b=2"]], "the link goes to xdg-open")
        self.site.run(page, "document.getElementById('out').remove();"
                            "document.body.insertAdjacentHTML('beforeend', '<button id=\"pop\" style=\"position:fixed;"
                            "inset:0\" onclick=\"window.open(&quot;https://example.org/popup&quot;)\">pop</button>');"
                            "report('button', 1);")
        self.site.wait_for_report(page, "button")
        click(main)
        wait_until(lambda: len(launched()) == 2, "window.open goes to xdg-open")
        self.assertEqual(launched()[1], ["https://example.org/popup"])
        self.assertEqual(visible_windows(self.program.pid, ".*"), [main])

        # About, from the page's context menu: the product's name and version.
        self.site.run(page, "document.getElementById('pop').remove(); report('cleared', 1);")
        self.site.wait_for_report(page, "cleared")
        click(main, 3)
        wait_until(lambda: len(visible_windows(self.program.pid, ".*")) > 1, "the context menu opens")
        key("Up", "Return")
        about = wait_until(lambda: visible_windows(self.program.pid, "About Tarvenol"), "the About window opens")[0]
        painted_screenshot(about, "about.png")
        key("Escape")
        wait_until(lambda: not visible_windows(self.program.pid, "About Tarvenol"), "the About window closes")

        # Ctrl+W hides the main window; Ctrl+Q ends the program with status 0.
        wait_until(lambda: focused_window() == main, "the main window has the focus again")
        key("ctrl+w")
        self.wait_hidden(main)
        self.assertTrue(self.program.running())
        self.site.run(page, "location.reload();")
        self.site.wait_for_load("production", after=1)
        self.wait_for_hand_over()
        key("ctrl+q")
        self.assertEqual(self.program.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
