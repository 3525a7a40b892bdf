#!/usr/bin/python3
"""The desktop services of the real program in a private desktop session: the tray as a panel
uses it, reminders as desktop notifications and their clicks, and one instance per user.

The production page is not served here, so the main window stays hidden behind the splash, as it
does while the page loads; the tray and a clicked notification must still bring it forward.

usage: program_services_test.py PROGRAM"""
import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "session"))
from desktop import (APPLICATION_ID, Program, bus_name_owner_pid, click_notification, data_dir,  # noqa: E402
                     focused_window, notifications, tray_items_of, visible_windows, wait_for_tray_item, wait_until)

PROGRAM = sys.argv.pop(1)

MAIN_TITLE = "Tarvenol"
SPLASH_TITLE = "تارونل"
OPEN_LABEL = "باز کردن تارونل"
QUIT_LABEL = "خروج کامل"
# A scheduler pass runs at start and then every 5 s; a reminder fires within one interval.
SCHEDULER_DEADLINE = 30.0


def now_ms():
    return time.time_ns() // 1_000_000


def write_reminders(reminders):
    os.makedirs(data_dir(), exist_ok=True)
    with open(os.path.join(data_dir(), "desktop_reminders.json"), "w", encoding="utf-8") as f:
        json.dump(reminders, f, ensure_ascii=False, separators=(",", ":"))


def reminder(reminder_id, title, body, due_in_ms):
    return {"id": reminder_id, "title": title, "body": body, "triggerAt": now_ms() + due_in_ms,
            "repeatsDaily": False}


def notifications_titled(title):
    return [n for n in notifications() if n["summary"] == title]


class ProgramTest(unittest.TestCase):
    def setUp(self):
        write_reminders([])

    def start(self):
        program = Program(PROGRAM)
        self.addCleanup(program.kill)
        return program

    def start_hidden(self):
        """Starts the program and waits until it is set up: tray registered, splash up, main hidden."""
        program = self.start()
        wait_for_tray_item(program.pid)
        wait_until(lambda: visible_windows(program.pid, SPLASH_TITLE), "the splash window is shown")
        self.assertEqual(visible_windows(program.pid, MAIN_TITLE), [], "the main window waits for its page")
        return program

    def assert_main_window_comes_forward(self, program):
        main = wait_until(lambda: visible_windows(program.pid, MAIN_TITLE), "the main window is shown")[0]
        wait_until(lambda: focused_window() == main, "the main window has the keyboard focus")


class Tray(ProgramTest):
    def test_the_tray_shows_its_menu_brings_the_main_window_forward_and_quits_with_status_0(self):
        program = self.start_hidden()
        tray = tray_items_of(program.pid)[0]
        self.assertEqual(tray.property("Id"), "main-tray")
        self.assertEqual(tray.property("Title"), "Tarvenol")
        self.assertEqual(tray.property("Status"), "Active")
        icon = tray.property("IconName")
        self.assertEqual(icon, "tarvenol-tray-symbolic")
        icon_file = os.path.join(tray.property("IconThemePath"), "hicolor", "symbolic", "apps", icon + ".svg")
        self.assertTrue(os.path.isfile(icon_file), "the panel cannot find " + icon_file)

        menu = [(properties.get("type", "standard"), properties.get("label"), properties.get("enabled", True))
                for _id, properties in tray.menu_items()]
        self.assertEqual(menu, [("standard", OPEN_LABEL, True), ("separator", None, True),
                                ("standard", QUIT_LABEL, True)])

        tray.click(OPEN_LABEL)
        self.assert_main_window_comes_forward(program)
        self.assertTrue(visible_windows(program.pid, SPLASH_TITLE), "the splash stays until the page has loaded")

        tray.click(QUIT_LABEL)
        self.assertEqual(program.wait_exit(), 0)


class ReminderNotifications(ProgramTest):
    def test_a_reminder_reaches_the_desktop_exactly_while_hidden_and_its_click_brings_the_window_forward(self):
        title = "یادآوری: <جلسه> & برنامه"
        body = "ساعت ۱۰ صبح\nاتاق <b>۲</b> &amp; \"کتابخانه\""
        write_reminders([reminder("meeting", title, body, 3000)])
        program = self.start_hidden()

        posted = wait_until(lambda: notifications_titled(title), "the reminder is posted", SCHEDULER_DEADLINE)
        self.assertEqual(len(posted), 1)
        notification = posted[0]
        self.assertEqual(notification["displayed_body"], body)
        self.assertEqual(notification["hints"]["sound-name"], "message-new-instant")
        self.assertEqual(notification["hints"]["sender-pid"], program.pid)
        self.assertEqual(visible_windows(program.pid, MAIN_TITLE), [], "posted while the window was hidden")

        click_notification(notification["id"])
        self.assert_main_window_comes_forward(program)


class OneInstancePerUser(ProgramTest):
    def test_a_second_start_brings_the_first_forward_and_exits_0_while_the_first_keeps_its_scheduler(self):
        title = "یادآوری پس از شروع دوم"
        write_reminders([reminder("later", title, "body", 6000)])
        first = self.start_hidden()

        second = self.start()
        self.assertEqual(second.wait_exit(), 0, second.output())
        self.assert_main_window_comes_forward(first)

        posted = wait_until(lambda: notifications_titled(title), "the reminder is posted", SCHEDULER_DEADLINE)
        self.assertEqual([n["hints"]["sender-pid"] for n in posted], [first.pid],
                         "the first instance fires it, and only it")
        self.assertTrue(first.running())

    def test_after_the_first_is_killed_a_new_start_takes_over_at_once(self):
        first = self.start_hidden()
        wait_until(lambda: bus_name_owner_pid(APPLICATION_ID) == first.pid, "the first instance is on the bus")
        first.kill()

        successor = self.start_hidden()
        self.assertTrue(successor.running())
        wait_until(lambda: bus_name_owner_pid(APPLICATION_ID) == successor.pid, "the new instance is on the bus")

        # And it is now the one a later start reaches.
        third = self.start()
        self.assertEqual(third.wait_exit(), 0, third.output())
        self.assert_main_window_comes_forward(successor)


if __name__ == "__main__":
    unittest.main(verbosity=2)
