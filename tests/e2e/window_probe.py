#!/usr/bin/env python3
"""What the desktop window does with its input, seen from the X server: plays
the running game (its window at scale 2, no window manager) and checks

  cursor      the mouse cursor drawn in the window is the arrow, row by row;
  fullscreen  right and left Alt with Enter each ask for fullscreen to be
              toggled once, however long Enter is held (its key repeats);
  motions     a click whose press comes after a burst of pointer motions,
              all in the connection at once, is shown in the first frame
              after the release that draws more than the cursor;
  focus       a button held while the window loses the focus is released
              in the game: the press on tile 88 becomes its move.

  window_probe.py CHECK...   (with DISPLAY set, the game's window open)
Exit status 0 when all holds, 1 with a message when not.
"""

import ctypes
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
import xtool  # noqa: E402
from game_window import GameWindow, fail, wait_until  # noqa: E402

BLACK, WHITE = 0x000000, 0xFFFFFF
# The arrow: '#' black, 'o' white, '.' the screen under it as it was.
ARROW = [
    "#..........",
    "##.........",
    "#o#........",
    "#oo#.......",
    "#ooo#......",
    "#oooo#.....",
    "#ooooo#....",
    "#oooooo#...",
    "#ooooooo#..",
    "#oooooooo#.",
    "#ooooo#####",
    "#oo#oo#....",
    "#o#.#oo#...",
    "##..#oo#...",
    "#....#oo#..",
    ".....#oo#..",
    "......#oo#.",
    "......#oo#.",
    ".......##..",
]
# On a tile's face, where neither black nor white is.
CURSOR_SPOT = (131, 12)
AWAY = (20, 470)
# Tile 88 moves between the extra cell and the hole beside it, back and forth:
# a point on it, and the corner of its face in the cell it moves into.
TILE_88 = [((350, 430), (326, 446)), ((310, 430), (366, 446))]


class Window(GameWindow):
    def __init__(self, display):
        super().__init__(display)
        self.moves = 0

    def tile_88(self):
        """Where tile 88 is now: a point on it, its face corner after the next move."""
        return TILE_88[self.moves % 2]


def check_cursor(window):
    window.move(AWAY)
    time.sleep(0.3)
    under = [[window.pixel((CURSOR_SPOT[0] + x, CURSOR_SPOT[1] + y)) for x in range(11)]
             for y in range(19)]
    if any(value in (BLACK, WHITE) for row in under for value in row):
        fail("the cursor's spot is not all of another colour than the cursor's")
    window.move(CURSOR_SPOT)

    def seen():
        return ["".join("#" if v == BLACK else "o" if v == WHITE else
                        "." if v == under[y][x] else "?"
                        for x, v in enumerate(window.pixel((CURSOR_SPOT[0] + x,
                                                            CURSOR_SPOT[1] + y))
                                              for x in range(11)))
                for y in range(19)]

    deadline = time.monotonic() + 5
    rows = seen()
    while rows != ARROW and time.monotonic() < deadline:
        time.sleep(0.1)
        rows = seen()
    if rows != ARROW:
        fail("the cursor in the window is not the arrow; seen ('?' another colour), wanted:\n" +
             "\n".join(f"  {got}  {wanted}" for got, wanted in zip(rows, ARROW)))
    # Every pixel of a screen pixel's block: the cursor is scaled whole.
    for y in range(19):
        for x in range(11):
            wx, wy = window.point((CURSOR_SPOT[0] + x, CURSOR_SPOT[1] + y))
            corner = window.display.pixel(window.id, wx - window.scale // 2,
                                          wy - window.scale // 2)
            if corner != window.pixel((CURSOR_SPOT[0] + x, CURSOR_SPOT[1] + y)):
                fail(f"the cursor's pixel {x}, {y} is not drawn as a whole block")
    print("cursor: the arrow")


def check_fullscreen(window):
    display = window.display
    display.watch_maps()
    display.focus(window.id)
    display.fullscreen_requests(window.id)
    # Which way each request goes is SDL's idea of the window's state, which
    # without a window manager to confirm it may be either: one each is what
    # counts.
    for alt in ("Alt_R", "Alt_L"):
        display.key_event(alt, True)
        display.key_event("Return", True)
        # Long past the server's repeat delay: Enter repeats meanwhile.
        time.sleep(1.5)
        display.key_event("Return", False)
        display.key_event(alt, False)
        # The first request, however busy the machine; then time for more.
        requests = []
        deadline = time.monotonic() + 5
        while not requests and time.monotonic() < deadline:
            time.sleep(0.05)
            requests = display.fullscreen_requests(window.id)
        time.sleep(0.5)
        requests += display.fullscreen_requests(window.id)
        if len(requests) != 1:
            fail(f"{alt} with Enter held: {len(requests)} fullscreen toggles, not one "
                 f"(requests to turn it on or off: {requests})")
    print("fullscreen: one toggle for each Alt with Enter held")


class _XDamageNotifyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong),
                ("damage", ctypes.c_ulong), ("level", ctypes.c_int), ("more", ctypes.c_int),
                ("timestamp", ctypes.c_ulong), ("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


class Frames:
    """The window's frames as the X server sees them drawn: each drawing
    request on the window comes as a damaged rectangle (XDamage's raw
    rectangles), in the order drawn."""

    def __init__(self, window):
        self.display = window.display
        damage = ctypes.CDLL("libXdamage.so.1")
        query = damage.XDamageQueryExtension
        query.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                          ctypes.POINTER(ctypes.c_int)]
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not query(self.display.handle, ctypes.byref(event_base), ctypes.byref(error_base)):
            fail("the X server has no DAMAGE extension")
        self.notify = event_base.value  # XDamageNotify is the first event
        create = damage.XDamageCreate
        create.restype = ctypes.c_ulong
        create.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        raw_rectangles = 0
        create(self.display.handle, window.id, raw_rectangles)
        self.display.sync()
        self.rects()

    def rects(self):
        """The rectangles drawn since the last call: (x, y, width, height)."""
        self.display.sync()
        drawn = []
        event = xtool._XEvent()
        while xtool._pending(self.display.handle):
            xtool._next_event(self.display.handle, ctypes.byref(event))
            if event.type == self.notify:
                notify = ctypes.cast(ctypes.byref(event),
                                     ctypes.POINTER(_XDamageNotifyEvent)).contents
                drawn.append((notify.x, notify.y, notify.width, notify.height))
        return drawn


def check_motions(window):
    """A click after motions is in the first frame that draws more than the
    cursor after the release, whenever that frame comes: the game takes the
    press and the release before it draws the frame after them. How soon
    that frame comes is the machine's as much as the game's: scripts/bench
    measures it beside the peer's."""
    display = window.display
    frames = Frames(window)
    # The cursor's own drawing: its old and new places, a few pixels apart.
    cursor_w, cursor_h = (11 + 4) * window.scale, (19 + 3) * window.scale
    for _ in range(5):
        at, face = window.tile_88()
        if window.pixel(face) != 0:
            fail("the cell tile 88 should move into is not empty")
        window.move(at)
        time.sleep(0.3)
        x, y = window.root_point(at)
        frames.rects()
        # Motions over the tile, then the press and the release, sent at once.
        for i in range(40):
            xtool._fake_motion(display.handle, -1, x + i % 4, y + i % 3, 0)
        xtool._fake_button(display.handle, 1, 1, 0)
        xtool._fake_button(display.handle, 1, 0, 0)
        display.sync()
        deadline = time.monotonic() + 3
        drawn = []
        while not any(w > cursor_w or h > cursor_h for _, _, w, h in drawn):
            if time.monotonic() > deadline:
                fail("a click after pointer motions was not drawn within 3 s")
            time.sleep(0.002)
            drawn += frames.rects()
        if window.pixel(face) == 0:
            fail(f"the first frame after a click that draws more than the cursor does not "
                 f"show the click (drawn: {drawn})")
        window.moves += 1
        time.sleep(0.2)
    print("motions then a click: each shown in the first frame after the release")


def check_focus(window):
    display = window.display
    at, face = window.tile_88()
    if window.pixel(face) != 0:
        fail("the cell tile 88 should move into is not empty")
    display.focus(window.id)
    window.move(at)
    time.sleep(0.3)
    display.button(True)
    time.sleep(0.5)
    if window.pixel(face) != 0:
        display.button(False)
        fail("tile 88 moved while the button was still held")
    display.focus(display.root)
    wait_until("tile 88 not moved after the focus was lost with the button held",
                    lambda: window.pixel(face) != 0, 5)
    window.moves += 1
    display.button(False)
    time.sleep(0.3)
    # The release that came after it is no second move.
    at, face = window.tile_88()
    if window.pixel(face) != 0:
        fail("the physical release after the focus loss moved the tile again")
    display.focus(window.id)
    print("focus: the held button released when the focus went")


CHECKS = {"cursor": check_cursor, "fullscreen": check_fullscreen, "motions": check_motions,
          "focus": check_focus}


def main(arguments):
    if not arguments or any(name not in CHECKS for name in arguments):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    display = xtool.Display()
    window = Window(display)
    wait_until("the board not shown", lambda: window.pixel((46, 46)) not in (None, 0), 10)
    for name in arguments:
        CHECKS[name](window)
    display.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
