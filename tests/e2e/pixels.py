#!/usr/bin/env python3
"""Pictures read and compared by the tests themselves, pixel by pixel, so
that no answer depends on how an image tool prints or draws (ImageMagick 6
and 7 differ in both).

Reads binary PPM (P6), PNG (8-bit colour, or palette and grey of 1 to 8
bits, not interlaced) and XWD (24 or 32 bits a pixel, TrueColor), each
called by its file name's ending or, for XWD, by "xwd:" before the name
("xwd:-" is standard input).

  pixels.py size FILE                 WIDTHxHEIGHT
  pixels.py pixel FILE X Y            R,G,B of that pixel
  pixels.py to-ppm FILE OUT [WxH+X+Y] FILE (cropped) as PPM
  pixels.py differences A B [options] how many pixels differ
      --region WxH+X+Y   only those of this region of both
      --sample WxH+X+Y:S read A as a picture at scale S: its region of
                         W*S x H*S at X,Y, each S x S block read as one
                         pixel (the middle one of the block); where A is
                         too small for it, "a screenshot of WxH" instead
      --mask X,Y,X2,Y2   leave out this rectangle (corners included),
                         in the pixels compared
  pixels.py brightest FILE X,Y,X2,Y2  the brightest channel value of FILE
                         outside that rectangle (corners included)
"""

import struct
import sys
import zlib


class Picture:
    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb  # bytes, 3 a pixel, rows top to bottom

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, width, height, x, y):
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            sys.exit("pixels.py: %dx%d+%d+%d lies outside a picture of %dx%d"
                     % (width, height, x, y, self.width, self.height))
        rows = [self.rgb[((y + row) * self.width + x) * 3:((y + row) * self.width + x + width) * 3]
                for row in range(height)]
        return Picture(width, height, b"".join(rows))

    def sample(self, width, height, x, y, scale):
        """The region of width*scale x height*scale at x, y with each block
        read as its middle pixel."""
        offset = scale // 2
        if x < 0 or y < 0 or x + width * scale > self.width or y + height * scale > self.height:
            sys.exit("pixels.py: %dx%d at scale %d from %d,%d lies outside a picture of %dx%d"
                     % (width, height, scale, x, y, self.width, self.height))
        out = bytearray(width * height * 3)
        for row in range(height):
            start = ((y + row * scale + offset) * self.width + x + offset) * 3
            line = self.rgb[start:start + (width - 1) * scale * 3 + 3]
            for channel in range(3):
                out[row * width * 3 + channel:(row + 1) * width * 3:3] = line[channel::scale * 3]
        return Picture(width, height, bytes(out))


def read_ppm(data):
    fields = []
    i = 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            while data[i:i + 1] not in (b"\n", b""):
                i += 1
            continue
        start = i
        while not data[i:i + 1].isspace():
            i += 1
        fields.append(data[start:i])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit("pixels.py: only 8-bit binary PPM is read")
    width, height = int(fields[1]), int(fields[2])
    start = i + 1
    return Picture(width, height, data[start:start + width * height * 3])


def read_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("pixels.py: not a PNG file")
    i = 8
    compressed = bytearray()
    palette = None
    while i < len(data):
        length, kind = struct.unpack(">I4s", data[i:i + 8])
        body = data[i + 8:i + 8 + length]
        i += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    if interlace or (depth != 8 and colour not in (0, 3)) or depth > 8:
        sys.exit("pixels.py: this kind of PNG is not read")
    raw = zlib.decompress(bytes(compressed))
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for k in range(stride):
            left = line[k - step] if k >= step else 0
            up = previous[k]
            corner = previous[k - step] if k >= step else 0
            if kind == 1:
                line[k] = (line[k] + left) & 255
            elif kind == 2:
                line[k] = (line[k] + up) & 255
            elif kind == 3:
                line[k] = (line[k] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[k] = (line[k] + guess) & 255
        rows.append(line)
        previous = line
    out = bytearray()
    for line in rows:
        if depth < 8:
            mask = (1 << depth) - 1
            values = [(line[(x * depth) // 8] >> (8 - depth - (x * depth) % 8)) & mask
                      for x in range(width)]
        else:
            values = None
        for x in range(width):
            if colour == 3:
                index = values[x] if values else line[x]
                out += palette[index * 3:index * 3 + 3]
            elif colour == 0:
                level = values[x] * 255 // ((1 << depth) - 1) if values else line[x]
                out += bytes((level, level, level))
            elif colour == 4:
                out += bytes((line[x * 2],) * 3)
            else:
                out += line[x * channels:x * channels + 3]
    return Picture(width, height, bytes(out))


def read_xwd(data):
    header = struct.unpack(">25I", data[:100])
    if header[1] != 7:
        sys.exit("pixels.py: not an XWD file of version 7")
    header_size, _, _, _, width, height, _, byte_order, _, _, _, bits_per_pixel, \
        bytes_per_line, visual_class, red_mask, green_mask, blue_mask, _, _, colours = header[:20]
    if bits_per_pixel not in (24, 32) or visual_class not in (4, 5):
        sys.exit("pixels.py: only TrueColor XWD of 24 or 32 bits a pixel is read")
    start = header_size + colours * 12
    order = "little" if byte_order == 0 else "big"
    size = bits_per_pixel // 8

    def shift_of(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift_of(m) for m in (red_mask, green_mask, blue_mask)]
    masks = (red_mask, green_mask, blue_mask)
    if all(m == 0xFF << s and s % 8 == 0 for m, s in zip(masks, shifts)):
        # Each channel a whole byte: taken by slices, as one reads fast.
        places = [s // 8 if order == "little" else size - 1 - s // 8 for s in shifts]
        out = bytearray(width * height * 3)
        for y in range(height):
            line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * size]
            for channel, place in enumerate(places):
                out[y * width * 3 + channel:(y + 1) * width * 3:3] = line[place::size]
        return Picture(width, height, bytes(out))
    out = bytearray()
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * size]
        for x in range(width):
            value = int.from_bytes(line[x * size:x * size + size], order)
            out += bytes(((value & m) >> s) for m, s in zip((red_mask, green_mask, blue_mask), shifts))
    return Picture(width, height, bytes(out))


def read(name):
    if name.startswith("xwd:"):
        path = name[4:]
        data = sys.stdin.buffer.read() if path == "-" else open(path, "rb").read()
        return read_xwd(data)
    data = open(name, "rb").read()
    if name.endswith(".png"):
        return read_png(data)
    if name.endswith(".xwd"):
        return read_xwd(data)
    return read_ppm(data)


def size_of(name):
    """WIDTH, HEIGHT; of a PNG from its header alone."""
    if name.endswith(".png"):
        with open(name, "rb") as png:
            head = png.read(24)
        if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
            sys.exit("pixels.py: not a PNG file")
        return struct.unpack(">II", head[16:24])
    picture = read(name)
    return picture.width, picture.height


def geometry(text):
    size, x, y = text.split("+")
    width, height = size.split("x")
    return int(width), int(height), int(x), int(y)


def rectangle(text):
    return tuple(int(v) for v in text.split(","))


def inside(box, x, y):
    return box is not None and box[0] <= x <= box[2] and box[1] <= y <= box[3]


def differences(args):
    first, second = read(args[0]), read(args[1])
    mask = None
    options = args[2:]
    while options:
        option, value = options[0], options[1]
        options = options[2:]
        if option == "--region":
            first, second = first.crop(*geometry(value)), second.crop(*geometry(value))
        elif option == "--sample":
            region, scale = value.split(":")
            width, height, x, y = geometry(region)
            if x + width * int(scale) > first.width or y + height * int(scale) > first.height:
                return "a screenshot of %dx%d" % (first.width, first.height)
            first = first.sample(width, height, x, y, int(scale))
        elif option == "--mask":
            mask = rectangle(value)
        else:
            sys.exit("pixels.py: no option " + option)
    if (first.width, first.height) != (second.width, second.height):
        sys.exit("pixels.py: pictures of %dx%d and %dx%d"
                 % (first.width, first.height, second.width, second.height))
    count = 0
    for y in range(first.height):
        row = y * first.width * 3
        a = first.rgb[row:row + first.width * 3]
        b = second.rgb[row:row + first.width * 3]
        if a == b:
            continue
        for x in range(first.width):
            if a[x * 3:x * 3 + 3] != b[x * 3:x * 3 + 3] and not inside(mask, x, y):
                count += 1
    return count


def brightest(picture, box):
    top = 0
    for y in range(picture.height):
        row = picture.rgb[y * picture.width * 3:(y + 1) * picture.width * 3]
        if box[1] <= y <= box[3]:
            # Only the parts left and right of the rectangle.
            row = row[:max(0, box[0]) * 3] + row[(box[2] + 1) * 3:]
        if row:
            top = max(top, max(row))
    return top


def write_ppm(picture, path):
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (picture.width, picture.height))
        out.write(picture.rgb)


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    command, args = argv[1], argv[2:]
    if command == "size":
        print("%dx%d" % size_of(args[0]))
    elif command == "pixel":
        print("%d,%d,%d" % read(args[0]).at(int(args[1]), int(args[2])))
    elif command == "to-ppm":
        picture = read(args[0])
        if len(args) > 2:
            picture = picture.crop(*geometry(args[2]))
        write_ppm(picture, args[1])
    elif command == "differences":
        print(differences(args))
    elif command == "brightest":
        print(brightest(read(args[0]), rectangle(args[1])))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
