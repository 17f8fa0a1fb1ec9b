#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's artwork and writes it under resources/.

Python 3 standard library only: every picture is written as PNG, the opaque ones 4-bit with a
palette when they have at most 16 colours (else 24-bit), the icons and others with an alpha
channel as 32-bit RGBA.

    python3 scripts/make_artwork.py [--out resources]

Every picture the windows show is drawn twice: at its normal size and, as NAME@2x, at twice
the size from the same drawing, for screens with a scale factor of 2. The 2x pictures are drawn
anew at the finer grid, not enlarged, so they stay sharp.

Pictures with a mask follow the masked-drawing convention of the program: the mask is black
where the picture is and white elsewhere, the picture is black where the mask is white, so
"AND mask, then OR picture" puts the picture over any background.
"""
import argparse
import math
import os
import struct
import zlib

# --------------------------------------------------------------------------------------------
# A small raster canvas
# --------------------------------------------------------------------------------------------

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


class Canvas:
    def __init__(self, width, height, fill=BLACK):
        self.w = width
        self.h = height
        self.px = [[fill] * width for _ in range(height)]

    def get(self, x, y):
        return self.px[y][x]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def blend(self, x, y, c, a):
        if 0 <= x < self.w and 0 <= y < self.h and a > 0:
            if a >= 1:
                self.px[y][x] = c
            else:
                o = self.px[y][x]
                self.px[y][x] = tuple(int(round(o[i] + (c[i] - o[i]) * a)) for i in range(3))

    def rect(self, x0, y0, x1, y1, c):
        """Fills x0 <= x < x1, y0 <= y < y1."""
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = c

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r - 1), int(cy + r + 2)):
            for x in range(int(cx - r - 1), int(cx + r + 2)):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def polygon(self, pts, c):
        """Even-odd scanline fill of a polygon given in pixel coordinates."""
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            sy = y + 0.5
            xs = []
            n = len(pts)
            for i in range(n):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % n]
                if (y0 <= sy < y1) or (y1 <= sy < y0):
                    xs.append(x0 + (sy - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(max(0, int(math.ceil(xs[i] - 0.5))),
                               min(self.w, int(math.floor(xs[i + 1] - 0.5)) + 1)):
                    self.px[y][x] = c

    def thick_line(self, x0, y0, x1, y1, r0, r1, c):
        """A line whose radius goes from r0 to r1, drawn as a chain of discs."""
        steps = max(1, int(math.hypot(x1 - x0, y1 - y0) * 2))
        for i in range(steps + 1):
            t = i / steps
            self.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r0 + (r1 - r0) * t, c)

    def paste(self, other, x0, y0, transparent=None):
        for y in range(other.h):
            for x in range(other.w):
                c = other.px[y][x]
                if c != transparent:
                    self.set(x0 + x, y0 + y, c)

    def downsample(self, f):
        """Box filter by an integer factor (anti-aliasing of a supersampled drawing)."""
        out = Canvas(self.w // f, self.h // f)
        n = f * f
        for y in range(out.h):
            for x in range(out.w):
                r = g = b = 0
                for yy in range(y * f, y * f + f):
                    row = self.px[yy]
                    for xx in range(x * f, x * f + f):
                        p = row[xx]
                        r += p[0]
                        g += p[1]
                        b += p[2]
                out.px[y][x] = (r // n, g // n, b // n)
        return out

    def downsample_rgba(self, alpha, f):
        """Downsamples a picture drawn on black together with its coverage (alpha's red
        channel): the colours are divided by the coverage, so edges carry no background."""
        colour = self.downsample(f)
        cover = alpha.downsample(f)
        for y in range(colour.h):
            for x in range(colour.w):
                a = cover.px[y][x][0]
                if a == 0:
                    colour.px[y][x] = BLACK
                elif a < 255:
                    colour.px[y][x] = tuple(min(255, v * 255 // a) for v in colour.px[y][x])
        return colour, cover

    def colours(self):
        return {c for row in self.px for c in row}


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


# --------------------------------------------------------------------------------------------
# File writers
# --------------------------------------------------------------------------------------------

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png_filtered(rows, bpp):
    """The rows with a PNG filter byte each: per row the filter whose output has the smallest sum
    of magnitudes, the usual way to let zlib find more repeats (bpp: bytes per pixel, at least
    1)."""
    out = bytearray()
    previous = bytes(len(rows[0])) if rows else b""
    for row in rows:
        n = len(row)
        candidates = [(0, row)]
        sub = bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 255 for i in range(n))
        up = bytes((row[i] - previous[i]) & 255 for i in range(n))
        avg = bytes((row[i] - (((row[i - bpp] if i >= bpp else 0) + previous[i]) >> 1)) & 255
                    for i in range(n))

        def paeth(i):
            a = row[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            if pa <= pb and pa <= pc:
                return a
            return b if pb <= pc else c

        pae = bytes((row[i] - paeth(i)) & 255 for i in range(n))
        candidates += [(1, sub), (2, up), (3, avg), (4, pae)]
        kind, data = min(candidates,
                         key=lambda c: sum(v if v < 128 else 256 - v for v in c[1]))
        out.append(kind)
        out += data
        previous = row
    return bytes(out)


def write_opaque_png(path, canvas):
    """An opaque PNG: 4-bit with a palette when the picture has at most 16 colours (in the
    order of their values, as the masked drawing needs exact colours only), else 24-bit RGB."""
    colours = sorted(canvas.colours())
    if len(colours) <= 16:
        index = {c: i for i, c in enumerate(colours)}
        rows = []
        for y in range(canvas.h):
            row = bytearray((canvas.w + 1) // 2)
            for x in range(canvas.w):
                i = index[canvas.px[y][x]]
                row[x // 2] |= i << 4 if x % 2 == 0 else i
            rows.append(bytes(row))
        header = struct.pack(">IIBBBBB", canvas.w, canvas.h, 4, 3, 0, 0, 0)
        extra = png_chunk(b"PLTE", b"".join(bytes(c) for c in colours))
        data = png_filtered(rows, 1)
    else:
        rows = [bytes(v for px in canvas.px[y] for v in px) for y in range(canvas.h)]
        header = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 2, 0, 0, 0)
        extra = b""
        data = png_filtered(rows, 3)
    png = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra
    png += png_chunk(b"IDAT", zlib.compress(data, 9)) + png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_png(path, canvas, alpha=None):
    """RGBA PNG; alpha is a canvas whose red channel is the opacity (None: opaque)."""
    raw = bytearray()
    for y in range(canvas.h):
        raw.append(0)
        for x in range(canvas.w):
            r, g, b = canvas.px[y][x]
            a = alpha.px[y][x][0] if alpha else 255
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# --------------------------------------------------------------------------------------------
# A bold pixel font (5 x 7 cells, descenders in rows 7 and 8)
# --------------------------------------------------------------------------------------------

GLYPHS = {
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "b": ["#....", "#....", "####.", "#...#", "#...#", "#...#", "####."],
    "c": [".....", ".....", ".###.", "#....", "#....", "#....", ".###."],
    "d": ["....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "f": ["..##.", ".#...", "####.", ".#...", ".#...", ".#...", ".#..."],
    "h": ["#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "k": ["#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "n": [".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "s": [".....", ".....", ".####", "#....", ".###.", "....#", "####."],
    "t": [".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."],
    "u": [".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def glyph_bits(ch, bold=True):
    rows = GLYPHS[ch]
    bits = [[c == "#" for c in row] for row in rows]
    if bold:  # thicken every stroke one cell to the right
        bits = [[row[x] or (x > 0 and row[x - 1]) for x in range(len(row))] + [row[-1]]
                for row in bits]
    return bits


def text_width(text, scale, bold=True, gap=1):
    cell = (6 if bold else 5) + gap
    return len(text) * cell * scale - gap * scale


def draw_text(canvas, text, x0, y0, scale, colour_for_row, bold=True, gap=1, yscale=None,
              rounding=0):
    """colour_for_row(row, rows) gives the colour of a font row (for a vertical shading);
    yscale (default: scale) stretches the letters vertically. rounding cuts that many pixels
    off every outer corner of a stroke (a finer picture gets softer letters)."""
    ys = yscale or scale
    x = x0
    for ch in text:
        bits = glyph_bits(ch, bold)

        def on(r, c):
            return 0 <= r < len(bits) and 0 <= c < len(bits[0]) and bits[r][c]

        for r, row in enumerate(bits):
            for c, cell in enumerate(row):
                if not cell:
                    continue
                colour = colour_for_row(r, len(bits))
                left, top = x + c * scale, y0 + r * ys
                cut = set()
                for dr, dc in ((-1, -1), (-1, 1), (1, -1), (1, 1)):
                    if rounding and not on(r + dr, c) and not on(r, c + dc):
                        cx = left if dc < 0 else left + scale - rounding
                        cy = top if dr < 0 else top + ys - rounding
                        cut.update((xx, yy) for yy in range(cy, cy + rounding)
                                   for xx in range(cx, cx + rounding))
                if not cut:
                    canvas.rect(left, top, left + scale, top + ys, colour)
                    continue
                for yy in range(top, top + ys):
                    for xx in range(left, left + scale):
                        if (xx, yy) not in cut:
                            canvas.set(xx, yy, colour)
        x += (len(bits[0]) + gap) * scale


# --------------------------------------------------------------------------------------------
# A bracken frond
# --------------------------------------------------------------------------------------------

def ellipse(c, cx, cy, rx, ry, angle, colour):
    """A filled ellipse turned by angle (radians, clockwise from the x axis)."""
    pts = []
    for i in range(20):
        t = 2 * math.pi * i / 20
        x, y = math.cos(t) * rx, math.sin(t) * ry
        pts.append((cx + x * math.cos(angle) - y * math.sin(angle),
                    cy + x * math.sin(angle) + y * math.cos(angle)))
    c.polygon(pts, colour)


def draw_frond(c, base, length, angle, bend, width, colours, pinnae=14, lobes=True):
    """Draws a frond from base, leaning by angle (radians from the vertical) and curving by
    bend. colours: (stem, leaf, leaf highlight). Each leaflet (pinna) carries small, forward
    pointing pinnules when lobes is set, else it is one narrow leaf."""
    stem, leaf, light = colours
    pts = []
    n = 80
    for i in range(n + 1):
        t = i / n
        a = angle + bend * t * t
        if i == 0:
            x, y = base
        else:
            px, py = pts[-1]
            step = length / n
            x, y = px + math.sin(a) * step, py - math.cos(a) * step
        pts.append((x, y))
    for k in range(pinnae):
        t = 0.14 + 0.84 * k / pinnae
        i = int(t * n)
        x, y = pts[i]
        a = angle + bend * t * t
        size = width * (1.0 - t) ** 0.8 * min(1.0, (t + 0.1) * 3)
        for side in (-1, 1):
            la = a + side * 1.05  # leaflets point forward, towards the tip
            dx, dy = math.sin(la), -math.cos(la)
            ex, ey = x + dx * size, y + dy * size
            if lobes:
                m = max(3, int(size / (width * 0.09)))
                for j in range(m):
                    u = (j + 0.5) / m
                    lx, ly = x + dx * size * u, y + dy * size * u
                    plen = width * 0.11 * (1.0 - 0.75 * u)
                    for s2 in (-1, 1):
                        pa = la + s2 * 1.0
                        pdx, pdy = math.sin(pa), -math.cos(pa)
                        ellipse(c, lx + pdx * plen * 0.8, ly + pdy * plen * 0.8, plen,
                                plen * 0.42, math.atan2(pdy, pdx), leaf)
                c.thick_line(x, y, ex, ey, max(0.6, width * 0.018), 0.5, light)
            else:
                mx, my = x + dx * size * 0.5, y + dy * size * 0.5
                ellipse(c, mx, my, size * 0.55, max(1.0, size * 0.16), math.atan2(dy, dx), leaf)
    for i in range(n):
        (x0, y0), (x1, y1) = pts[i], pts[i + 1]
        r = width * 0.045 * (1.0 - 0.8 * i / n) + 0.5
        c.thick_line(x0, y0, x1, y1, r, r, stem)


def draw_fiddlehead(c, cx, cy, r, turns, thickness, colour):
    """A young, still coiled frond: a spiral."""
    steps = int(turns * 200)
    prev = None
    for i in range(steps + 1):
        t = i / steps
        a = t * turns * 2 * math.pi
        rr = r * (1.0 - 0.85 * t)
        x = cx + math.cos(a) * rr
        y = cy + math.sin(a) * rr
        if prev:
            c.thick_line(prev[0], prev[1], x, y, thickness * (1 - 0.6 * t),
                         thickness * (1 - 0.6 * t), colour)
        prev = (x, y)


# --------------------------------------------------------------------------------------------
# The pictures
# --------------------------------------------------------------------------------------------

def masked_pair(picture, is_picture):
    """The picture black outside is_picture, and its mask (black inside, white outside)."""
    mask = Canvas(picture.w, picture.h, WHITE)
    out = Canvas(picture.w, picture.h, BLACK)
    for y in range(picture.h):
        for x in range(picture.w):
            if is_picture(x, y):
                mask.px[y][x] = BLACK
                out.px[y][x] = picture.px[y][x]
    return out, mask


def make_logo(k=1):
    """LOGO and LOGO_MASK, 368 x 35 (times k): the product name in bold pixel letters with a
    shadow. The main window shows the strip from x = 48 and is 379 pixels wide, so only the
    first 331 columns are seen: the name is centred over the window, the rest stays empty."""
    w, h = 368 * k, 35 * k
    text = "Brackenshade"
    scale, yscale = 3, 4
    tw = text_width(text, scale)
    centre = 379 / 2 - 48
    x0 = int(round(centre - tw / 2)) * k
    y0 = 2 * k
    top, bottom = (96, 168, 64), (24, 88, 32)
    shades = [lerp(top, bottom, i / 6) for i in range(7)]
    shadow = (72, 72, 72)
    pic = Canvas(w, h, BLACK)
    on = Canvas(w, h, BLACK)
    rounding = k // 2
    for dx, dy, colour in ((2, 2, lambda r, n: shadow), (0, 0, lambda r, n: shades[r])):
        for canvas, paint in ((pic, colour), (on, lambda r, n: WHITE)):
            draw_text(canvas, text, x0 + dx * k, y0 + dy * k, scale * k, paint,
                      yscale=yscale * k, rounding=rounding)
    return masked_pair(pic, lambda x, y: on.px[y][x] == WHITE)


def octagon_inside(x, y, k=1):
    """Whether the centre of pixel (x, y) of a 16 k grid lies in the state pictures' octagon."""
    dx = abs((x + 0.5) / k - 8)
    dy = abs((y + 0.5) / k - 8)
    return dx <= 7.6 and dy <= 7.6 and dx + dy <= 11.0


def make_state(fill, rim, k=1):
    """LOCKED / UNLOCKED / INCOMPLETE, 16 x 16 (times k): an octagon with a white exclamation
    mark and a rim of one pixel of the normal size, black outside."""
    n = 16 * k
    pic = Canvas(n, n, BLACK)
    for y in range(n):
        for x in range(n):
            if octagon_inside(x, y, k):
                inner = all(octagon_inside(x + dx, y + dy, k)
                            for dx, dy in ((k, 0), (-k, 0), (0, k), (0, -k)))
                pic.px[y][x] = fill if inner else rim
    pic.rect(7 * k, 3 * k, 9 * k, 10 * k, WHITE)
    pic.rect(7 * k, 11 * k, 9 * k, 13 * k, WHITE)
    return pic


def make_state_mask(k=1):
    n = 16 * k
    mask = Canvas(n, n, WHITE)
    for y in range(n):
        for x in range(n):
            if octagon_inside(x, y, k):
                mask.px[y][x] = BLACK
    return mask


DRIVE_TRACK = 9


def make_harddisk(frame, k=1):
    """HARDDISK_n and its mask, 32 x 32 (times k): a grey drive with a yellow chain of dots
    circling above it; frame n moves the chain one step on."""
    n = 32 * k
    pic = Canvas(n, n, BLACK)
    is_on = [[False] * n for _ in range(n)]

    def put(x, y, c):
        if 0 <= x < n and 0 <= y < n:
            pic.px[y][x] = c
            is_on[y][x] = True

    def put_cell(x, y, c):
        """One pixel of the normal size."""
        for yy in range(y * k, y * k + k):
            for xx in range(x * k, x * k + k):
                put(xx, yy, c)

    def scaled(points):
        return [(x * k, y * k) for x, y in points]

    # drive: a box seen from the front and slightly from above
    top_face = [(4, 17), (9, 13), (30, 13), (25, 17)]
    front = (4, 17, 26, 28)
    side = [(25, 17), (30, 13), (30, 24), (25, 28)]
    light, mid, dark, edge = (208, 208, 208), (168, 168, 168), (112, 112, 112), (56, 56, 56)
    tmp = Canvas(n, n, BLACK)
    tmp.polygon(scaled(top_face), light)
    tmp.polygon(scaled(side), dark)
    tmp.rect(front[0] * k, front[1] * k, front[2] * k, front[3] * k, mid)
    for y in range(n):
        for x in range(n):
            if tmp.px[y][x] != BLACK:
                put(x, y, tmp.px[y][x])
    for x in range(4, 26):  # front edges
        put_cell(x, 17, edge)
        put_cell(x, 27, edge)
    for y in range(17, 28):
        put_cell(4, y, edge)
        put_cell(25, y, edge)
    for x in range(7, 20):  # slot
        put_cell(x, 22, dark)
    put_cell(22, 22, (0, 200, 0))  # the activity light
    put_cell(23, 22, (0, 200, 0))
    # the chain: three dots of falling size on a circle above the drive
    yellow, gold = (255, 232, 0), (200, 150, 0)
    for i, radius in enumerate((2.3, 1.8, 1.3)):
        pos = (frame - i) % DRIVE_TRACK
        a = -math.pi / 2 + 2 * math.pi * pos / DRIVE_TRACK
        cx = 17 + math.cos(a) * 11
        cy = 7 + math.sin(a) * 4.5
        for y in range(n):
            for x in range(n):
                d = math.hypot((x + 0.5) / k - cx, (y + 0.5) / k - cy)
                if d <= radius:
                    put(x, y, yellow if d <= radius - 0.8 else gold)
    return masked_pair(pic, lambda x, y: is_on[y][x])


def make_rapanui(k=1):
    """The decorative picture beside the folder list, 98 x 156 (times k): a bracken frond."""
    f = 4 * k
    c = Canvas(98 * f, 156 * f, (244, 241, 230))
    sky_top, sky_bottom = (226, 238, 224), (248, 244, 228)
    for y in range(c.h):
        c.rect(0, y, c.w, y + 1, lerp(sky_top, sky_bottom, y / c.h))
    ground = (120, 96, 64)
    c.polygon([(0, 140 * f), (98 * f, 132 * f), (98 * f, 156 * f), (0, 156 * f)], ground)
    draw_frond(c, (44 * f, 152 * f), 138 * f, 0.10, -0.55, 30 * f,
               ((70, 96, 40), (46, 120, 44), (120, 176, 80)), pinnae=13)
    draw_frond(c, (60 * f, 152 * f), 70 * f, 0.55, 0.5, 16 * f,
               ((70, 96, 40), (60, 140, 56), (140, 196, 96)), pinnae=8)
    draw_fiddlehead(c, 22 * f, 124 * f, 8 * f, 1.6, 1.6 * f, (80, 130, 50))
    c.thick_line(22 * f + 8 * f, 124 * f, 27 * f, 150 * f, 1.6 * f, 2.0 * f, (80, 130, 50))
    small = c.downsample(4)
    border = (150, 140, 112)
    w, h = 98 * k, 156 * k
    small.rect(0, 0, w, k, border)
    small.rect(0, h - k, w, h, border)
    small.rect(0, 0, k, h, border)
    small.rect(w - k, 0, w, h, border)
    return small


def make_replace(k=1):
    """The replace prompt's picture, 49 x 49 (times k): an old page, a new page and an arrow,
    on a transparent background so it sits on the dialog's own colour. Returns colour and
    alpha."""
    f = 4 * k
    c = Canvas(49 * f, 49 * f, BLACK)
    a = Canvas(49 * f, 49 * f, BLACK)

    def shape(points, colour):
        c.polygon(points, colour)
        a.polygon(points, WHITE)

    def page(x, y, w, h, fill, lines):
        fold = 9 * f
        outline = (96, 96, 96)
        shape([(x - f, y - f), (x + w - fold + f, y - f), (x + w + f, y + fold - f),
               (x + w + f, y + h + f), (x - f, y + h + f)], outline)
        c.polygon([(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)],
                  fill)
        c.polygon([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)],
                  (200, 200, 200))
        for i in range(lines):
            ly = y + 14 * f + i * 5 * f
            c.rect(x + 4 * f, ly, x + w - 5 * f, ly + 2 * f, (150, 160, 190))

    page(3 * f, 4 * f, 25 * f, 32 * f, (250, 250, 250), 4)
    page(20 * f, 13 * f, 25 * f, 32 * f, (255, 255, 236), 4)
    arrow = (232, 160, 0)
    cx, cy, r = 18 * f, 30 * f, 11 * f
    for i in range(120 * k):
        t = math.pi * (0.55 + 0.9 * i / (120 * k))
        x, y = cx + math.cos(t) * r, cy + math.sin(t) * r
        c.disc(x, y, 2.2 * f, arrow)
        a.disc(x, y, 2.2 * f, WHITE)
    tip = (cx + math.cos(math.pi * 1.45) * r, cy + math.sin(math.pi * 1.45) * r)
    shape([(tip[0] - 5 * f, tip[1] - 2 * f), (tip[0] + 6 * f, tip[1] - 1 * f),
           (tip[0] - 1 * f, tip[1] + 8 * f)], arrow)
    return c.downsample_rgba(a, 4)


def make_icon(size):
    """The program icon: a bracken frond on a dark green disc. Returns colour and alpha."""
    f = 4 if size <= 64 else 2
    s = size * f
    c = Canvas(s, s, BLACK)
    a = Canvas(s, s, BLACK)
    disc_c = (28, 84, 44)
    c.disc(s / 2, s / 2, s * 0.47, (18, 60, 30))
    c.disc(s / 2, s / 2, s * 0.44, disc_c)
    a.disc(s / 2, s / 2, s * 0.47, WHITE)
    lean = 0.35
    draw_frond(c, (s * 0.40, s * 0.88), s * 0.76, lean, -0.9, s * 0.22,
               ((150, 200, 90), (170, 226, 110), (220, 250, 170)),
               pinnae=9 if size >= 48 else 6, lobes=size >= 48)
    return c.downsample(f), a.downsample(f)


def make_splash(k=1):
    """brackenshade.png, 400 x 400 (and @2x, 800 x 800): fronds at dusk with the product name."""
    f = 2 * k
    s = 400 * f
    c = Canvas(s, s)
    top, mid, low = (20, 40, 60), (58, 96, 92), (214, 196, 140)
    for y in range(s):
        t = y / s
        col = lerp(top, mid, t / 0.55) if t < 0.55 else lerp(mid, low, (t - 0.55) / 0.45)
        c.rect(0, y, s, y + 1, col)
    c.disc(300 * f, 300 * f, 46 * f, (246, 214, 140))  # a low sun behind the fronds
    c.disc(300 * f, 300 * f, 40 * f, (252, 232, 170))
    hills = (36, 58, 40)
    pts = [(0, s)]
    for i in range(41):
        x = i * s / 40
        pts.append((x, 330 * f + math.sin(i * 0.5) * 10 * f + math.sin(i * 1.3) * 6 * f))
    pts.append((s, s))
    c.polygon(pts, hills)
    dark = ((30, 60, 28), (34, 80, 36), (60, 110, 50))
    draw_frond(c, (70 * f, 400 * f), 260 * f, 0.35, 0.9, 70 * f, dark, pinnae=14)
    draw_frond(c, (340 * f, 400 * f), 230 * f, -0.40, -0.8, 60 * f, dark, pinnae=13)
    draw_frond(c, (200 * f, 400 * f), 150 * f, 0.05, 0.5, 40 * f,
               ((40, 80, 36), (46, 104, 44), (90, 150, 70)), pinnae=11)
    draw_fiddlehead(c, 140 * f, 322 * f, 16 * f, 1.7, 3.0 * f, (52, 96, 44))
    c.thick_line(156 * f, 322 * f, 150 * f, 400 * f, 3 * f, 4 * f, (52, 96, 44))
    small = c.downsample(2)
    # The lettering is a pixel font: at twice the size its strokes are twice as wide, on the
    # same places of the picture, with softened corners as in the logo.
    soft = k // 2
    title = "Brackenshade"
    scale = 4 * k
    tw = text_width(title, scale)
    x0 = (400 * k - tw) // 2
    draw_text(small, title, x0 + 3 * k, 63 * k, scale, lambda r, n: (10, 20, 24),
              rounding=soft)
    hi, lo = (232, 244, 196), (150, 206, 110)
    draw_text(small, title, x0, 60 * k, scale, lambda r, n: lerp(hi, lo, r / (n - 1)),
              rounding=soft)
    sub = "Protected folders"
    tw = text_width(sub, 2 * k, bold=False)
    draw_text(small, sub, (400 * k - tw) // 2, 110 * k, 2 * k, lambda r, n: (216, 228, 210),
              bold=False, rounding=soft)
    return small


# The program icon's sizes: the window and tray pick theirs, the desktop's icon theme gets all.
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "resources"))
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    bitmaps = os.path.join(out, "bitmaps")
    icons = os.path.join(out, "icons")
    os.makedirs(bitmaps, exist_ok=True)
    os.makedirs(icons, exist_ok=True)

    def png(name, canvas):
        write_opaque_png(os.path.join(bitmaps, name + ".png"), canvas)

    for k in (1, 2):
        suffix = "" if k == 1 else "@%dx" % k

        def pic(name, canvas):
            png(name + suffix, canvas)

        logo, logo_mask = make_logo(k)
        pic("LOGO", logo)
        pic("LOGO_MASK", logo_mask)
        pic("LOCKED", make_state((214, 24, 24), (128, 0, 0), k))
        pic("UNLOCKED", make_state((24, 168, 40), (0, 88, 16), k))
        # A drive of the folder is missing: part of it may still be encrypted there.
        pic("INCOMPLETE", make_state((236, 150, 0), (128, 72, 0), k))
        pic("LOCKED_MASK", make_state_mask(k))
        for n in range(9):
            disk, mask = make_harddisk(n, k)
            pic("HARDDISK_%d" % n, disk)
            pic("HARDDISK_%d_MASK" % n, mask)
        pic("RAPANUI", make_rapanui(k))
        colour, alpha = make_replace(k)
        write_png(os.path.join(bitmaps, "REPLACE%s.png" % suffix), colour, alpha)
    for size in ICON_SIZES:
        colour, alpha = make_icon(size)
        write_png(os.path.join(icons, "brackenshade-%d.png" % size), colour, alpha)
    write_opaque_png(os.path.join(out, "brackenshade.png"), make_splash())
    write_opaque_png(os.path.join(out, "brackenshade@2x.png"), make_splash(2))
    print("artwork written to", out)


if __name__ == "__main__":
    main()
