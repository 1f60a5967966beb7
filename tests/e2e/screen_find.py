#!/usr/bin/env python3
"""Finds the game's screen in a screenshot of a whole display, where a window
manager or a compositor put it: prints "SCALE X Y", the scale it is drawn at
and its top-left corner, or "none". EXPECTED is the frame the scripted host
predicts (640 x 480, PPM); rows of it, each pixel repeated SCALE times, are
looked for in the screenshot's rows (a few, so that the cursor, which may
cross one of them, does not hide the screen).

As a command: screen_find.py SHOT.ppm EXPECTED.ppm
"""

import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    assert fields[0] == b"P6" and fields[3] == b"255", "not an 8-bit PPM: " + path
    width, height = int(fields[1]), int(fields[2])
    pixels = data[position + 1:position + 1 + width * height * 3]
    return width, height, pixels


def find(shot, expected):
    width, height, pixels = shot
    _, _, wanted = expected
    rows = [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]
    # Rows through the tiles' numbers and the buttons: nowhere else alike.
    sources = (110, 150, 230, 300, 390, 430)
    for scale in (1, 2, 3, 4):
        if 640 * scale > width or 480 * scale > height:
            break
        lines = {}
        for source_y in sources:
            line = wanted[source_y * 640 * 3:(source_y + 1) * 640 * 3]
            lines[source_y] = b"".join(line[i:i + 3] * scale for i in range(0, len(line), 3))
        for source_y in sources[:2]:
            for y, row in enumerate(rows):
                x = row.find(lines[source_y])
                while x >= 0 and x % 3 != 0:
                    x = row.find(lines[source_y], x + 1)
                if x < 0:
                    continue
                # The same place for the other rows, the cursor allowing one.
                for top in range(y - source_y * scale - scale + 1, y - source_y * scale + 1):
                    if top < 0 or top + 480 * scale > height:
                        continue
                    matches = sum(rows[top + sy * scale][x:x + len(lines[sy])] == lines[sy]
                                  for sy in sources)
                    if matches >= len(sources) - 1:
                        return scale, x // 3, top
    return None


if __name__ == "__main__":
    found = find(read_ppm(sys.argv[1]), read_ppm(sys.argv[2]))
    print("none" if found is None else "%d %d %d" % found)
