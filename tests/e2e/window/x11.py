"""What the end-to-end tests read from and send to X windows directly: window properties and
geometry through xprop and xwininfo, and the close request a window manager sends when the user
clicks a window's close button (there is no window manager under Xvfb)."""
import ctypes
import ctypes.util
import re
import subprocess

_xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_xlib.XFlush.argtypes = [ctypes.c_void_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

_CLIENT_MESSAGE = 33


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def request_close(window):
    """WM_DELETE_WINDOW, as a window manager sends it for the close button."""
    display = _xlib.XOpenDisplay(None)
    assert display, "cannot open the X display"
    try:
        event = _Event()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = _xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = _xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        _xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        _xlib.XFlush(display)
    finally:
        _xlib.XCloseDisplay(display)


def geometry(window):
    """(x, y, width, height) of the window on the screen."""
    info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True, check=True).stdout
    value = lambda name: int(re.search(r"%s:\s+(-?\d+)" % name, info).group(1))
    return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")


def property_text(window, name):
    """xprop's line for the property of a window id, or of the root window for "root"."""
    target = ["-root"] if window == "root" else ["-id", str(window)]
    result = subprocess.run(["xprop", *target, name], capture_output=True, text=True)
    return result.stdout.strip()


def motif_hints(window):
    """(flags, functions, decorations) of _MOTIF_WM_HINTS, or None when the window sets none."""
    text = property_text(window, "_MOTIF_WM_HINTS")
    numbers = re.findall(r"0x[0-9a-f]+|\d+", text.split("=", 1)[1]) if "=" in text else []
    if len(numbers) < 3:
        return None
    flags, functions, decorations = (int(n, 0) for n in numbers[:3])
    return flags, functions, decorations


def screenshot(window, path):
    subprocess.run(["import", "-window", str(window), path], check=True, capture_output=True)
