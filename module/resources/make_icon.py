#!/usr/bin/env python3
"""Draws the module's icon and writes it as module/resources/vorn.ico.

The picture is a gold coin with the rouble sign: an anti-aliased disc with a
dark outline, a lighter rim and a shaded face, and a crisp one-pixel rouble
sign in the middle. The file holds exactly one image, as the module's
icon group needs: 16 x 16 pixels, 32 bits per pixel with alpha, one plane,
then the 1-bit AND mask. That is a 40-byte BITMAPINFOHEADER, 1,024 bytes of
colour and 64 bytes of mask, 1,128 bytes in all, after the 6-byte ICONDIR
and its one 16-byte ICONDIRENTRY.

The build uses the checked-in vorn.ico; this script documents and reproduces
it. Standard library only.

    python3 module/resources/make_icon.py                 # rewrite vorn.ico
    python3 module/resources/make_icon.py --ico OUT.ico   # write elsewhere
    python3 module/resources/make_icon.py --preview P.png # also a preview
"""
import argparse
import math
import os
import struct
import zlib

SIZE = 16
SUBSAMPLES = 8  # per axis, for the disc's edges

# Colours as (R, G, B).
OUTLINE = (138, 90, 0)      # the coin's dark edge, for contrast on light backgrounds
RIM = (214, 152, 24)        # the raised rim
FACE_LIGHT = (255, 232, 130)  # the face, lit from the top left
FACE_DARK = (236, 170, 36)    # ... to the bottom right
GLYPH = (110, 62, 0)        # the rouble sign

CENTRE = SIZE / 2.0  # centre of the disc, in pixel-edge coordinates
RADIUS = 7.9
OUTLINE_WIDTH = 1.0
RIM_WIDTH = 1.1

# The rouble sign, one row per pixel row from the top; '#' is ink.
# Stem with the bowl of a P, the bowl's lower stroke carried left of the stem,
# and the second bar below it.
GLYPH_ROWS = [
    "................",
    "................",
    "................",
    "......####......",
    "......#...#.....",
    "......#...#.....",
    "......#...#.....",
    "....######......",
    "......#.........",
    "....#####.......",
    "......#.........",
    "......#.........",
    "......#.........",
    "................",
    "................",
    "................",
]


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def sample_colour(x, y):
    """Colour and coverage of the coin at the point (x, y) in pixel units."""
    dx, dy = x - CENTRE, y - CENTRE
    d = math.hypot(dx, dy)
    if d > RADIUS:
        return None
    if d > RADIUS - OUTLINE_WIDTH:
        return OUTLINE
    if d > RADIUS - OUTLINE_WIDTH - RIM_WIDTH:
        return RIM
    # Face: a diagonal gradient, light at the top left.
    t = ((dx + dy) / (2 * RADIUS)) + 0.5
    return lerp(FACE_LIGHT, FACE_DARK, min(max(t, 0.0), 1.0))


def render():
    """The picture as SIZE rows of (R, G, B, A) tuples, top row first."""
    pixels = []
    n = SUBSAMPLES
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(n):
                for sx in range(n):
                    c = sample_colour(px + (sx + 0.5) / n, py + (sy + 0.5) / n)
                    if c is None:
                        continue
                    covered += 1
                    for i in range(3):
                        acc[i] += c[i]
            if covered == 0:
                row.append((0, 0, 0, 0))
                continue
            colour = [round(v / covered) for v in acc]
            alpha = round(255 * covered / (n * n))
            if GLYPH_ROWS[py][px] == "#":
                colour = list(GLYPH)
            row.append((colour[0], colour[1], colour[2], alpha))
        pixels.append(row)
    return pixels


def ico_bytes(pixels):
    """One-image .ico: ICONDIR, ICONDIRENTRY, then the DIB (header, BGRA, mask)."""
    # Colour: bottom-up rows of B, G, R, A (not premultiplied, as icons want).
    colour = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
    # AND mask: bottom-up rows of 1 bit per pixel, each row padded to 32 bits;
    # a set bit is a transparent pixel for renderers that ignore alpha.
    mask = bytearray()
    for row in reversed(pixels):
        bits = 0
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:
                bits |= 1 << (15 - x)
        mask += struct.pack(">H", bits) + b"\0\0"
    assert len(colour) == SIZE * SIZE * 4 == 1024
    assert len(mask) == 64
    header = struct.pack(
        "<IiiHHIIiiII",
        40,            # biSize
        SIZE,          # biWidth
        SIZE * 2,      # biHeight: colour and mask together
        1,             # biPlanes
        32,            # biBitCount
        0,             # biCompression: BI_RGB
        len(colour) + len(mask),  # biSizeImage
        0, 0,          # resolution
        0, 0,          # colours used, important
    )
    image = header + bytes(colour) + bytes(mask)
    assert len(image) == 1128
    icondir = struct.pack("<HHH", 0, 1, 1)  # reserved, type icon, one image
    entry = struct.pack(
        "<BBBBHHII",
        SIZE, SIZE,    # width, height
        0,             # colours in palette: none
        0,             # reserved
        1,             # planes
        32,            # bits per pixel
        len(image),    # bytes in resource
        6 + 16,        # offset of the image
    )
    return icondir + entry + image


def png_bytes(width, height, rgb_rows):
    """A plain 8-bit RGB PNG."""
    raw = b"".join(b"\0" + bytes(row) for row in rgb_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def preview(pixels):
    """A preview sheet: the icon 16x on a checkerboard (to show the alpha),
    and at 1x, 2x and 4x on white and on dark grey (to judge it at size)."""
    big = 16
    width, height = SIZE * big + 8 + SIZE * 4 * 2 + 8 + 8, SIZE * big
    canvas = [[(200, 200, 200)] * width for _ in range(height)]

    def blend(bg, px):
        r, g, b, a = px
        t = a / 255.0
        return (round(bg[0] + (r - bg[0]) * t), round(bg[1] + (g - bg[1]) * t),
                round(bg[2] + (b - bg[2]) * t))

    def put(ox, oy, scale, background):
        for y in range(SIZE * scale):
            for x in range(SIZE * scale):
                bg = background(x, y)
                canvas[oy + y][ox + x] = blend(bg, pixels[y // scale][x // scale])

    checker = lambda x, y: (255, 255, 255) if ((x // 8) + (y // 8)) % 2 else (204, 204, 204)
    put(0, 0, big, checker)
    ox = SIZE * big + 8
    y = 0
    for scale in (1, 2, 4):
        put(ox, y, scale, lambda x, y: (255, 255, 255))
        put(ox + SIZE * 4 + 8, y, scale, lambda x, y: (48, 48, 48))
        y += SIZE * scale + 8
    rows = [[c for px in row for c in px] for row in canvas]
    return png_bytes(width, height, rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ico", default=os.path.join(here, "vorn.ico"),
                        help="where to write the icon (default: vorn.ico beside this script)")
    parser.add_argument("--preview", help="also write a PNG preview sheet here")
    args = parser.parse_args()
    pixels = render()
    with open(args.ico, "wb") as f:
        f.write(ico_bytes(pixels))
    if args.preview:
        with open(args.preview, "wb") as f:
            f.write(preview(pixels))


if __name__ == "__main__":
    main()
