#!/usr/bin/env python3
"""What the end-to-end tests and the measurements need of the X server, through
Xlib and XTest by ctypes, so that nothing has to be built: the window's close
button (the WM_DELETE_WINDOW message a window manager sends), pointer and key
input, the wait for a window to be mapped, and single pixels of a window.

As commands: xtool.py close WINDOW_ID; xtool.py resize-destroy WINDOW_ID (the
window resized, which its owner answers by drawing, and destroyed at once,
so that the drawing fails with an X error that no server going away sent).
"""

import ctypes
import select
import sys
import time

_x11 = ctypes.CDLL("libX11.so.6")
_xtst = ctypes.CDLL("libXtst.so.6")

Window = ctypes.c_ulong
Atom = ctypes.c_ulong
_Display = ctypes.c_void_p


def _declare(library, name, result, *arguments):
    function = getattr(library, name)
    function.restype = result
    function.argtypes = list(arguments)
    return function


_open_display = _declare(_x11, "XOpenDisplay", _Display, ctypes.c_char_p)
_close_display = _declare(_x11, "XCloseDisplay", ctypes.c_int, _Display)
_root_window = _declare(_x11, "XDefaultRootWindow", Window, _Display)
_connection_number = _declare(_x11, "XConnectionNumber", ctypes.c_int, _Display)
_select_input = _declare(_x11, "XSelectInput", ctypes.c_int, _Display, Window, ctypes.c_long)
_pending = _declare(_x11, "XPending", ctypes.c_int, _Display)
_next_event = _declare(_x11, "XNextEvent", ctypes.c_int, _Display, ctypes.c_void_p)
_flush = _declare(_x11, "XFlush", ctypes.c_int, _Display)
_sync = _declare(_x11, "XSync", ctypes.c_int, _Display, ctypes.c_int)
_intern_atom = _declare(_x11, "XInternAtom", Atom, _Display, ctypes.c_char_p, ctypes.c_int)
_send_event = _declare(_x11, "XSendEvent", ctypes.c_int, _Display, Window, ctypes.c_int,
                       ctypes.c_long, ctypes.c_void_p)
_fetch_name = _declare(_x11, "XFetchName", ctypes.c_int, _Display, Window,
                       ctypes.POINTER(ctypes.c_char_p))
_free = _declare(_x11, "XFree", ctypes.c_int, ctypes.c_void_p)
_translate = _declare(_x11, "XTranslateCoordinates", ctypes.c_int, _Display, Window, Window,
                      ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(Window))
_query_tree = _declare(_x11, "XQueryTree", ctypes.c_int, _Display, Window, ctypes.POINTER(Window),
                       ctypes.POINTER(Window), ctypes.POINTER(ctypes.POINTER(Window)),
                       ctypes.POINTER(ctypes.c_uint))
_get_geometry = _declare(_x11, "XGetGeometry", ctypes.c_int, _Display, Window,
                         ctypes.POINTER(Window), ctypes.POINTER(ctypes.c_int),
                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_uint),
                         ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                         ctypes.POINTER(ctypes.c_uint))
_get_image = _declare(_x11, "XGetImage", ctypes.c_void_p, _Display, Window, ctypes.c_int,
                      ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int)
_get_pixel = _declare(_x11, "XGetPixel", ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int,
                      ctypes.c_int)
_destroy_image = _declare(_x11, "XDestroyImage", ctypes.c_int, ctypes.c_void_p)
_resize_window = _declare(_x11, "XResizeWindow", ctypes.c_int, _Display, Window, ctypes.c_uint,
                         ctypes.c_uint)
_destroy_window = _declare(_x11, "XDestroyWindow", ctypes.c_int, _Display, Window)
_set_input_focus = _declare(_x11, "XSetInputFocus", ctypes.c_int, _Display, Window, ctypes.c_int,
                            ctypes.c_ulong)
_keysym_to_keycode = _declare(_x11, "XKeysymToKeycode", ctypes.c_ubyte, _Display, ctypes.c_ulong)
_set_error_handler = _declare(_x11, "XSetErrorHandler", ctypes.c_void_p, ctypes.c_void_p)
_fake_motion = _declare(_xtst, "XTestFakeMotionEvent", ctypes.c_int, _Display, ctypes.c_int,
                        ctypes.c_int, ctypes.c_int, ctypes.c_ulong)
_fake_button = _declare(_xtst, "XTestFakeButtonEvent", ctypes.c_int, _Display, ctypes.c_uint,
                        ctypes.c_int, ctypes.c_ulong)
_fake_key = _declare(_xtst, "XTestFakeKeyEvent", ctypes.c_int, _Display, ctypes.c_uint,
                     ctypes.c_int, ctypes.c_ulong)

# A window that goes away while we look at it is no reason to stop.
_ERROR_HANDLER_TYPE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = _ERROR_HANDLER_TYPE(lambda display, error: 0)
_set_error_handler(ctypes.cast(_ignore_errors, ctypes.c_void_p))

_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_MAP_NOTIFY = 19
_CLIENT_MESSAGE = 33
_Z_PIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF
_REVERT_TO_PARENT = 2
_CURRENT_TIME = 0
_KEYSYMS = {"Escape": 0xFF1B, "Return": 0xFF0D, "space": 0x20, "Alt_L": 0xFFE9,
            "Alt_R": 0xFFEA}


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


class _XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", Window), ("window", Window),
                ("override_redirect", ctypes.c_int)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Display:
    """A connection to the X server of $DISPLAY."""

    def __init__(self):
        self.handle = _open_display(None)
        if not self.handle:
            raise RuntimeError("cannot open the X display")
        self.root = _root_window(self.handle)

    def close(self):
        if self.handle:
            _close_display(self.handle)
            self.handle = None

    def sync(self):
        _sync(self.handle, 0)

    def name(self, window):
        text = ctypes.c_char_p()
        if not _fetch_name(self.handle, window, ctypes.byref(text)) or not text.value:
            return None
        value = text.value.decode("latin-1")
        _free(text)
        return value

    def find_window(self, name):
        """The first child of the root window with that name, or None."""
        root, parent = Window(), Window()
        children = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        if not _query_tree(self.handle, self.root, ctypes.byref(root), ctypes.byref(parent),
                           ctypes.byref(children), ctypes.byref(count)):
            return None
        found = None
        for i in range(count.value):
            if self.name(children[i]) == name:
                found = children[i]
                break
        if children:
            _free(children)
        return found

    def watch_maps(self):
        """From now on, wait_for_map sees the root's children being mapped."""
        _select_input(self.handle, self.root, _SUBSTRUCTURE_NOTIFY_MASK)
        self.sync()

    def wait_for_map(self, name, timeout_s):
        """Waits for a window named name to be mapped; gives (window, the
        monotonic time in ns when its MapNotify was read) or None."""
        deadline = time.monotonic() + timeout_s
        event = _XEvent()
        fd = _connection_number(self.handle)
        while True:
            while _pending(self.handle):
                _next_event(self.handle, ctypes.byref(event))
                seen = time.monotonic_ns()
                if event.type != _MAP_NOTIFY:
                    continue
                mapped = ctypes.cast(ctypes.byref(event), ctypes.POINTER(_XMapEvent)).contents
                if self.name(mapped.window) == name:
                    return mapped.window, seen
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([fd], [], [], left)

    def origin(self, window):
        """The window's top-left corner on the root window."""
        x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
        _translate(self.handle, window, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                   ctypes.byref(child))
        return x.value, y.value

    def size(self, window):
        root = Window()
        x, y = ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), \
            ctypes.c_uint()
        if not _get_geometry(self.handle, window, ctypes.byref(root), ctypes.byref(x),
                             ctypes.byref(y), ctypes.byref(width), ctypes.byref(height),
                             ctypes.byref(border), ctypes.byref(depth)):
            return None
        return width.value, height.value

    def pixel(self, window, x, y):
        """The pixel value of window pixel (x, y), or None."""
        image = _get_image(self.handle, window, x, y, 1, 1, _ALL_PLANES, _Z_PIXMAP)
        if not image:
            return None
        value = _get_pixel(image, 0, 0)
        _destroy_image(image)
        return value

    def move_pointer(self, x, y):
        _fake_motion(self.handle, -1, x, y, 0)
        _flush(self.handle)

    def button(self, down, number=1):
        _fake_button(self.handle, number, 1 if down else 0, 0)
        self.sync()

    def focus(self, window):
        _set_input_focus(self.handle, window, _REVERT_TO_PARENT, _CURRENT_TIME)
        self.sync()

    def key(self, keysym_name):
        code = _keysym_to_keycode(self.handle, _KEYSYMS[keysym_name])
        _fake_key(self.handle, code, 1, 0)
        _fake_key(self.handle, code, 0, 0)
        self.sync()

    def key_event(self, keysym_name, down):
        """A key pressed or released alone; held, the server repeats it."""
        code = _keysym_to_keycode(self.handle, _KEYSYMS[keysym_name])
        _fake_key(self.handle, code, 1 if down else 0, 0)
        self.sync()

    def fullscreen_requests(self, window):
        """What window asked of a window manager about fullscreen since the
        last call (watch_maps first): a list of True (on) and False (off),
        from the _NET_WM_STATE messages it sent to the root window."""
        state = _intern_atom(self.handle, b"_NET_WM_STATE", 0)
        fullscreen = _intern_atom(self.handle, b"_NET_WM_STATE_FULLSCREEN", 0)
        self.sync()
        requests = []
        event = _XEvent()
        while _pending(self.handle):
            _next_event(self.handle, ctypes.byref(event))
            if event.type != _CLIENT_MESSAGE:
                continue
            message = ctypes.cast(ctypes.byref(event),
                                  ctypes.POINTER(_XClientMessageEvent)).contents
            if (message.window == window and message.message_type == state and
                    fullscreen in (message.data[1], message.data[2])):
                requests.append(message.data[0] == 1)
        return requests

    def close_window(self, window):
        """What a window manager sends when the window's close button is pressed."""
        protocols = _intern_atom(self.handle, b"WM_PROTOCOLS", 0)
        delete = _intern_atom(self.handle, b"WM_DELETE_WINDOW", 0)
        message = _XClientMessageEvent()
        message.type = _CLIENT_MESSAGE
        message.window = window
        message.message_type = protocols
        message.format = 32
        message.data[0] = delete
        message.data[1] = _CURRENT_TIME
        _send_event(self.handle, window, 0, 0, ctypes.byref(message))
        self.sync()

    def resize_and_destroy(self, window, width, height):
        """Window resized, then destroyed, in one go: its owner hears of the
        new size and draws for it on a window that is gone."""
        _resize_window(self.handle, window, width, height)
        _destroy_window(self.handle, window)
        self.sync()


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "close":
        display = Display()
        display.close_window(int(arguments[1], 0))
        display.close()
        return 0
    if len(arguments) == 2 and arguments[0] == "resize-destroy":
        display = Display()
        display.resize_and_destroy(int(arguments[1], 0), 700, 500)
        display.close()
        return 0
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
