#!/usr/bin/env python3
"""Label bitmaps read back from what a label printer receives, for the tests.

Decoders written from the formats' own descriptions, independent of the code
under test:
  zpl   a Zebra ZPL stream: each ~DG graphic (ASCII hex with ZPL's run-length
        letters G-Y and g-z, "," and "!" ending a row with 0 or 1 bits, ":"
        repeating the row before) is one label
  epl   a Zebra EPL2 stream: GW graphic lines (binary, 0 bits black) between
        N and P commands make one label
  pwg   PWG raster, or CUPS raster version 2 (either byte order): each page
        (1-bit black, 8-bit black or grey) is one label
  pdf   a PDF rendered by pdftoppm at the given resolution, thresholded
  png   an image thresholded at half brightness

A bitmap is (width, height, rows): rows of 0/1 values, 1 = black.

usage:
  labelraster.py pages FORMAT FILE [DPI]        number of labels, and each label's size
  labelraster.py png FORMAT FILE PREFIX [DPI]   each label as PREFIX-N.png (for zbarimg)
  labelraster.py diff FORMAT A FORMAT B [DPI]   dots in which label 1 of A and B differ
                                                (over the larger size; outside is white)
"""
import re
import struct
import subprocess
import sys
import tempfile

from PIL import Image


class DecodeError(Exception):
    pass


def bits_of(data, width):
    """A row of 1-bit black bytes as 0/1 values."""
    return [(data[x >> 3] >> (7 - (x & 7))) & 1 for x in range(width)]


# --- ZPL -----------------------------------------------------------------

def zpl_count(ch):
    if "G" <= ch <= "Y":
        return ord(ch) - ord("F")          # G = 1 ... Y = 19
    if "g" <= ch <= "z":
        return (ord(ch) - ord("f")) * 20   # g = 20 ... z = 400
    return 0


def decode_zpl_graphic(text, pos, total, per_row):
    """Decodes the data of one ~DG graphic starting at text[pos]."""
    if per_row <= 0 or total % per_row:
        raise DecodeError("~DG sizes %d, %d" % (total, per_row))
    want_rows = total // per_row
    nibbles = per_row * 2
    rows, cur, count = [], [], 0
    previous = None

    def end_row(fill):
        nonlocal cur, previous
        if fill:
            cur.extend(fill * (nibbles - len(cur)))
        if len(cur) != nibbles:
            raise DecodeError("row %d has %d nibbles, not %d" % (len(rows), len(cur), nibbles))
        previous = bytes.fromhex("".join(cur))
        rows.append(previous)
        cur = []

    while len(rows) < want_rows:
        if pos >= len(text):
            raise DecodeError("the graphic ends after %d of %d rows" % (len(rows), want_rows))
        ch = text[pos]
        pos += 1
        if ch in " \r\n\t":
            continue
        n = zpl_count(ch)
        if n:
            count += n
        elif ch in "0123456789ABCDEFabcdef":
            cur.extend(ch.upper() * (count or 1))
            count = 0
            if len(cur) > nibbles:
                raise DecodeError("row %d runs over" % len(rows))
            if len(cur) == nibbles:
                end_row(None)
        elif ch == ",":
            end_row("0")
        elif ch == "!":
            end_row("F")
        elif ch == ":":
            if cur or previous is None:
                raise DecodeError("':' inside a row or before any row")
            rows.append(previous)
        else:
            raise DecodeError("unexpected %r in the graphic" % ch)
    width = per_row * 8
    return (width, want_rows, [bits_of(r, width) for r in rows]), pos


def read_zpl(data):
    text = data.decode("latin-1")
    labels = []
    for m in re.finditer(r"~DG[^,]*,(\d+),(\d+),", text):
        bitmap, _ = decode_zpl_graphic(text, m.end(), int(m.group(1)), int(m.group(2)))
        labels.append(bitmap)
    return labels


# --- EPL2 ----------------------------------------------------------------

def read_epl(data):
    labels, lines, width = [], {}, 0
    pos = 0
    command = re.compile(rb"(N|P\d*|q(\d+)|GW(\d+),(\d+),(\d+),(\d+))\r?\n")
    while pos < len(data):
        m = command.match(data, pos)
        if not m:
            # Other commands of a line (Q, S, D, O ...) are not graphics.
            end = data.find(b"\n", pos)
            pos = len(data) if end < 0 else end + 1
            continue
        pos = m.end()
        word = m.group(1)
        if word == b"N":
            lines, width = {}, 0
        elif word.startswith(b"q"):
            width = int(m.group(2))
        elif word.startswith(b"GW"):
            x, y, per_row, height = (int(g) for g in m.group(3, 4, 5, 6))
            size = per_row * height
            block = data[pos:pos + size]
            if len(block) != size:
                raise DecodeError("a GW graphic ends early")
            pos += size
            for r in range(height):
                # EPL graphics: a 0 bit is black.
                row = bytes(255 - b for b in block[r * per_row:(r + 1) * per_row])
                lines[y + r] = (x, bits_of(row, per_row * 8))
            width = max(width, x + per_row * 8)
        elif word.startswith(b"P"):
            height = max(lines) + 1 if lines else 0
            rows = [[0] * width for _ in range(height)]
            for y, (x, bits) in lines.items():
                for i, b in enumerate(bits):
                    if x + i < width:
                        rows[y][x + i] = b
            labels.append((width, height, rows))
    return labels


# --- PWG and CUPS raster ---------------------------------------------------

HEADER = 1796


def read_pwg(data):
    sync = data[:4]
    if sync == b"RaS2":
        order = ">"
    elif sync == b"2SaR":
        order = "<"
    else:
        raise DecodeError("not a compressed raster: %r" % sync)
    pos, pages = 4, []
    while pos < len(data):
        h = data[pos:pos + HEADER]
        if len(h) != HEADER:
            raise DecodeError("a page header ends early")
        u = lambda off: struct.unpack(order + "I", h[off:off + 4])[0]
        width, height = u(372), u(376)
        bits_color, bits_pixel, per_line = u(384), u(388), u(392)
        space = u(400)
        pos += HEADER
        unit = max(1, bits_pixel // 8)
        rows = []
        while len(rows) < height:
            repeat = data[pos] + 1
            pos += 1
            line = bytearray()
            while len(line) < per_line:
                c = data[pos]
                pos += 1
                if c <= 127:
                    line += data[pos:pos + unit] * (c + 1)
                    pos += unit
                elif c >= 129:
                    n = (257 - c) * unit
                    line += data[pos:pos + n]
                    pos += n
                else:
                    raise DecodeError("control byte 128")
            if len(line) != per_line:
                raise DecodeError("a line of %d bytes, not %d" % (len(line), per_line))
            rows.extend([bytes(line)] * repeat)
        rows = rows[:height]
        if bits_pixel == 1 and space == 3:           # black, 1 bit: set = black
            bitmap = [bits_of(r, width) for r in rows]
        elif bits_pixel == 8 and space == 3:         # black, 8 bits
            bitmap = [[1 if v >= 128 else 0 for v in r[:width]] for r in rows]
        elif bits_pixel == 8 and space in (0, 18):   # grey
            bitmap = [[1 if v < 128 else 0 for v in r[:width]] for r in rows]
        else:
            raise DecodeError("colour space %d with %d bits" % (space, bits_pixel))
        pages.append((width, height, bitmap))
        _ = bits_color
    return pages


# --- images ----------------------------------------------------------------

def threshold(image):
    grey = image.convert("L")
    w, h = grey.size
    px = grey.load()
    return (w, h, [[1 if px[x, y] < 128 else 0 for x in range(w)] for y in range(h)])


def read_png(path):
    return [threshold(Image.open(path))]


def read_pdf(path, dpi):
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", "-png", path, tmp + "/p"], check=True)
        import glob
        return [threshold(Image.open(p)) for p in sorted(glob.glob(tmp + "/p*.png"))]


def read(fmt, path, dpi=203):
    if fmt == "png":
        return read_png(path)
    if fmt == "pdf":
        return read_pdf(path, dpi)
    with open(path, "rb") as f:
        data = f.read()
    return {"zpl": read_zpl, "epl": read_epl, "pwg": read_pwg}[fmt](data)


def to_image(bitmap, border=16):
    """The label on white with a quiet zone around it, as a scanner sees a label."""
    w, h, rows = bitmap
    img = Image.new("L", (w + 2 * border, h + 2 * border), 255)
    px = img.load()
    for y in range(h):
        for x in range(w):
            if rows[y][x]:
                px[x + border, y + border] = 0
    return img


def differing(a, b):
    w, h = max(a[0], b[0]), max(a[1], b[1])
    def dot(bm, x, y):
        return bm[2][y][x] if y < bm[1] and x < bm[0] else 0
    return sum(1 for y in range(h) for x in range(w) if dot(a, x, y) != dot(b, x, y))


def main(argv):
    if len(argv) >= 3 and argv[0] == "pages":
        labels = read(argv[1], argv[2], int(argv[3]) if len(argv) > 3 else 203)
        print(len(labels), " ".join("%dx%d" % (w, h) for w, h, _ in labels))
    elif len(argv) >= 4 and argv[0] == "png":
        labels = read(argv[1], argv[2], int(argv[4]) if len(argv) > 4 else 203)
        for i, bm in enumerate(labels, 1):
            to_image(bm).save("%s-%d.png" % (argv[3], i))
        print(len(labels))
    elif len(argv) >= 5 and argv[0] == "diff":
        dpi = int(argv[5]) if len(argv) > 5 else 203
        a, b = read(argv[1], argv[2], dpi), read(argv[3], argv[4], dpi)
        if not a or not b:
            raise DecodeError("no label to compare")
        print(differing(a[0], b[0]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except DecodeError as e:
        print("labelraster: %s" % e, file=sys.stderr)
        sys.exit(1)
