#!/usr/bin/python3
"""`cmake --install` into a fresh prefix, then looks at the result the way a desktop does: the
application list finds the .desktop entry, its program is on the path, and the icon theme finds
the application icon and the symbolic tray icon in the prefix.

usage: installed_program_test.py BUILD_DIR"""
import os
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR = sys.argv.pop(1)
APPLICATION_ID = "com.tarvenol.dev"
SCRATCH = tempfile.TemporaryDirectory(prefix="tarvenol-install-")
PREFIX = os.path.join(SCRATCH.name, "prefix")
DATA = os.path.join(PREFIX, "share")

# A desktop session with the prefix on its search paths. GLib reads XDG_DATA_DIRS once, so this
# comes before it is loaded.
os.environ["XDG_DATA_DIRS"] = DATA + ":/usr/share"
os.environ["PATH"] = os.path.join(PREFIX, "bin") + ":" + os.environ["PATH"]

import gi  # noqa: E402

gi.require_version("Gtk", "3.0")
from gi.repository import Gio, Gtk  # noqa: E402


class InstalledProgram(unittest.TestCase):
    prefix = PREFIX
    data = DATA

    @classmethod
    def setUpClass(cls):
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", PREFIX], check=True, stdout=subprocess.DEVNULL)

    def test_the_application_list_finds_the_entry_and_its_program(self):
        entry = os.path.join(self.data, "applications", APPLICATION_ID + ".desktop")
        validation = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual(validation.returncode, 0, validation.stdout + validation.stderr)

        # What a desktop's application list does: look the id up along XDG_DATA_DIRS.
        info = Gio.DesktopAppInfo.new(APPLICATION_ID + ".desktop")
        self.assertIsNotNone(info, "the .desktop entry is not found along XDG_DATA_DIRS")
        self.assertEqual(info.get_filename(), entry)
        self.assertEqual(info.get_name(), "Tarvenol")
        self.assertTrue(info.should_show())
        self.assertEqual(info.get_icon().to_string(), "tarvenol")

        program = os.path.join(self.prefix, "bin", "tarvenol")
        self.assertTrue(os.access(program, os.X_OK), program + " is not an executable")
        self.assertEqual(Gio.DesktopAppInfo.new_from_filename(entry).get_executable(), "tarvenol")
        self.assertTrue(os.path.samefile(subprocess.check_output(["which", "tarvenol"], text=True).strip(), program))

    def test_the_icon_theme_finds_the_application_and_tray_icons(self):
        theme = Gtk.IconTheme.new()
        theme.set_search_path([os.path.join(self.data, "icons"), "/usr/share/icons"])
        cases = [("tarvenol", size) for size in (16, 24, 32, 48, 64, 128, 256, 512)]
        cases.append(("tarvenol-tray-symbolic", 16))
        for name, size in cases:
            with self.subTest(icon=name, size=size):
                found = theme.lookup_icon(name, size, 0)
                self.assertIsNotNone(found, name + " is not in the icon theme")
                self.assertTrue(found.get_filename().startswith(self.prefix), found.get_filename())
                if not name.endswith("-symbolic"):
                    self.assertEqual(found.get_base_size(), size)


if __name__ == "__main__":
    try:
        unittest.main(verbosity=2)
    finally:
        SCRATCH.cleanup()
