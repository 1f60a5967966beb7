"""The game's window as the probes see it through the X server: found by its
title, the screen's scale and place in it, its pixels, and the pointer moved
to a point of the game's 640 x 480 screen."""

import sys
import time


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def wait_until(what, test, timeout_s):
    """Waits until test() holds; fails with WHAT when it has not within TIMEOUT_S."""
    deadline = time.monotonic() + timeout_s
    while not test():
        if time.monotonic() > deadline:
            fail(f"{what} (waited {timeout_s:g} s)")
        time.sleep(0.01)


class GameWindow:
    def __init__(self, display):
        self.display = display
        self.id = None
        wait_until("no window named Pulvaneta", self._find, 20)
        width, height = display.size(self.id)
        self.scale = max(1, min(width // 640, height // 480))
        self.offset = ((width - 640 * self.scale) // 2, (height - 480 * self.scale) // 2)

    def _find(self):
        self.id = self.display.find_window("Pulvaneta")
        return self.id is not None

    def point(self, at):
        """The window's pixel at the middle of the screen's pixel AT."""
        return (self.offset[0] + at[0] * self.scale + self.scale // 2,
                self.offset[1] + at[1] * self.scale + self.scale // 2)

    def pixel(self, at):
        return self.display.pixel(self.id, *self.point(at))

    def root_point(self, at):
        origin = self.display.origin(self.id)
        x, y = self.point(at)
        return origin[0] + x, origin[1] + y

    def move(self, at):
        self.display.move_pointer(*self.root_point(at))
        self.display.sync()
