#!/usr/bin/python3
"""The desktop services as the hosted page uses them, in the real program with real pages: its
notifications and reminders reach the desktop's notification server exactly, the standard
Notification object works where the access rules allow it, and update links reach a stub
xdg-open. Runs inside run-in-session.sh, in a network namespace of its own (in_own_network.sh).

usage: page_services_test.py PROGRAM CERTIFICATE KEY [unittest arguments]"""
import json
import os
import stat
import sys
import tempfile
import time
import unittest

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "session"))
sys.path.insert(0, os.path.join(here, "..", "window"))
from desktop import (Program, click_notification, focused_window, notifications,  # noqa: E402
                     visible_windows, wait_until)
from test_site import OTHER_ORIGIN, PRODUCTION, Site  # noqa: E402
import x11  # noqa: E402

PROGRAM, CERTIFICATE, KEY = sys.argv[1:4]
del sys.argv[1:4]

MAIN_TITLE = "Tarvenol"
# A scheduler pass runs every 5 s; a reminder fires within one interval of its time.
SCHEDULER_DEADLINE = 30.0
# Texts a server that interprets markup would garble unless they are escaped.
TITLE = "یادآوری: <جلسه> & «برنامه»"
BODY = "ساعت ۱۰ صبح\nاتاق <b>۲</b> &amp; \"کتابخانه\" 'الف'"


def notifications_titled(title):
    return [n for n in notifications() if n["summary"] == title]


class PageTest(unittest.TestCase):
    def start(self, extra_env=None):
        self.site = Site(CERTIFICATE, KEY).start()
        self.addCleanup(self.site.stop)
        self.program = Program(PROGRAM, extra_env)
        self.addCleanup(self.program.kill)
        page = self.site.wait_for_load("production")
        main = self.assert_main_window_comes_forward()
        return main, page

    def assert_main_window_comes_forward(self):
        main = wait_until(lambda: visible_windows(self.program.pid, MAIN_TITLE), "the main window is shown")[0]
        wait_until(lambda: focused_window() == main, "the main window has the keyboard focus")
        return main

    def assert_posted_once_exactly(self, title, body, timeout=10.0):
        posted = wait_until(lambda: notifications_titled(title), "%r is posted" % title, timeout)
        self.assertEqual(len(posted), 1, posted)
        notification = posted[0]
        self.assertEqual(notification["displayed_body"], body, "the user sees the body as sent")
        self.assertEqual(notification["hints"]["sound-name"], "message-new-instant")
        self.assertEqual(notification["hints"]["sender-pid"], self.program.pid)
        return notification


class Notifications(PageTest):
    def test_the_page_posts_exactly_and_a_hidden_window_still_gets_its_reminder_and_comes_back_on_click(self):
        main, page = self.start()

        self.assertEqual(self.site.call(page, "post", "show_desktop_notification",
                                        json.dumps({"title": TITLE, "body": BODY}, ensure_ascii=False)),
                         (True, None))
        self.assert_posted_once_exactly(TITLE, BODY)

        # The standard Notification object: granted at load, without asking, and shown the same way.
        self.site.run(page, "report('permission', Notification.permission);")
        self.assertEqual(self.site.wait_for_report(page, "permission"), "granted")
        self.site.run(page, "new Notification(%s, {body: %s}); report('constructed', 1);"
                      % (json.dumps(TITLE + " (page)"), json.dumps(BODY)))
        self.site.wait_for_report(page, "constructed")
        self.assert_posted_once_exactly(TITLE + " (page)", BODY)

        # A reminder scheduled a few seconds ahead fires while the window is hidden.
        x11.request_close(main)
        wait_until(lambda: not visible_windows(self.program.pid, MAIN_TITLE), "the main window is hidden")
        reminder = {"id": "soon", "title": TITLE + " (reminder)", "body": BODY,
                    "triggerAt": int(time.time() * 1000) + 3000}
        self.assertEqual(self.site.call(page, "schedule", "schedule_desktop_task_reminder",
                                        json.dumps({"payload": reminder}, ensure_ascii=False)), (True, None))
        notification = self.assert_posted_once_exactly(reminder["title"], BODY, SCHEDULER_DEADLINE)
        self.assertEqual(visible_windows(self.program.pid, MAIN_TITLE), [], "it fired while the window was hidden")

        click_notification(notification["id"])
        self.assertEqual(self.assert_main_window_comes_forward(), main)

    def test_the_notification_object_is_refused_on_other_origins(self):
        _, page = self.start()
        self.site.run(page, "location.href = %s;" % json.dumps(OTHER_ORIGIN + "/page?as=elsewhere"))
        elsewhere = self.site.wait_for_load("elsewhere")
        self.site.run(elsewhere, "report('permission', [Notification.permission,"
                                 " await Notification.requestPermission()]);")
        self.assertNotEqual(self.site.wait_for_report(elsewhere, "permission")[0], "granted")
        self.assertEqual(self.site.wait_for_report(elsewhere, "permission")[1], "denied")
        self.site.run(elsewhere, "new Notification('from elsewhere', {body: 'x'}); report('constructed', 1);")
        self.site.wait_for_report(elsewhere, "constructed")

        # Anything posted is in the log before the page's own post below returns.
        self.site.run(elsewhere, "location.href = %s;" % json.dumps(PRODUCTION + "/page?as=back"))
        back = self.site.wait_for_load("back")
        self.assertEqual(self.site.call(back, "marker", "show_desktop_notification",
                                        '{"title": "marker", "body": ""}'), (True, None))
        self.assertEqual(notifications_titled("from elsewhere"), [])


class NoNotificationServer(PageTest):
    def test_the_command_rejects_with_the_service_error_text(self):
        if os.environ.get("TARVENOL_SESSION_NO_NOTIFICATIONS") != "1":
            self.fail("needs a session without a notification server: run-in-session.sh --no-notifications")
        _, page = self.start()
        self.assertEqual(self.site.call(page, "post", "show_desktop_notification", '{"title": "t", "body": "b"}'),
                         (False, "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name "
                                 "org.freedesktop.Notifications was not provided by any .service files"))


class UpdateLink(PageTest):
    def test_a_trusted_link_reaches_xdg_open_as_its_one_argument_and_leaves_no_zombie(self):
        stub = tempfile.mkdtemp(prefix="xdg-open-stub-")
        opened = os.path.join(stub, "opened.jsonl")
        script = os.path.join(stub, "xdg-open")
        with open(script, "w") as f:
            f.write("#!/usr/bin/python3\nimport json, os, sys\n"
                    "with open(%r, 'a') as f: f.write(json.dumps([os.getpid(), sys.argv[1:]]) + '\\n')\n" % opened)
        os.chmod(script, stat.S_IRWXU)
        _, page = self.start({"PATH": stub + os.pathsep + os.environ["PATH"]})

        def launched():
            if not os.path.exists(opened):
                return []
            with open(opened) as f:
                return [json.loads(line) for line in f]

        # Characters a shell would act on reach the browser untouched.
        url = "https://downloads.tarvenol.com/desktop/0.2.0/tarvenol.deb?from=app&x=$(id) 'q' \"d\" `t`;|*#frag"
        self.assertEqual(self.site.call(page, "open", "open_desktop_update_url", json.dumps({"url": url})),
                         (True, None))
        [(pid, arguments)] = wait_until(launched, "xdg-open is started")
        self.assertEqual(arguments, [url])
        wait_until(lambda: not os.path.exists("/proc/%d" % pid), "the finished xdg-open is reaped")
        self.assertEqual(self.program.zombie_children(), [])

        for untrusted in ("https://app.tarvenol.com/download", "http://tarvenol.com/", "https://tarvenol.com"):
            self.assertEqual(self.site.call(page, untrusted, "open_desktop_update_url", json.dumps({"url": untrusted})),
                             (False, "desktop_update_url_is_not_trusted"))
        self.assertEqual(len(launched()), 1, "nothing was started for an untrusted link")


if __name__ == "__main__":
    unittest.main(verbosity=2)
