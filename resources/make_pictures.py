#!/usr/bin/python3
"""Draws the program's pictures: the six main-window button bitmaps, the new-form hint and the icon.

Needs Debian's python3-pil and fonts-dejavu. Run from anywhere; writes into this folder:
    /usr/bin/python3 resources/make_pictures.py
The files it writes are committed; the build only copies them.
"""
import math
import os
import struct

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = "/usr/share/fonts/truetype/dejavu/"
SS = 4  # drawn this many times larger, then scaled down for smooth edges

INK = (36, 68, 107)          # outlines and text
PAPER = (255, 255, 255)
PAPER_LINE = (160, 178, 200)
GREEN = (46, 158, 79)
BLUE = (47, 127, 209)
ORANGE = (229, 138, 31)
GREY = (91, 107, 127)
FOLDER = (242, 185, 59)
TOP = (246, 249, 253)        # button background, top to bottom
BOTTOM = (214, 226, 239)


def font(name, px):
    return ImageFont.truetype(FONTS + name, px)


def gradient(w, h, top, bottom):
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        d.line([(0, y), (w, y)], fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    return img


class Pen:
    """Drawing in 96-unit coordinates on a supersampled canvas."""

    def __init__(self, img):
        self.d = ImageDraw.Draw(img)

    @staticmethod
    def s(v):
        return v * SS

    def pts(self, points):
        return [(self.s(x), self.s(y)) for x, y in points]

    def rect(self, box, fill=None, outline=INK, width=2.0, radius=0):
        b = [self.s(v) for v in box]
        self.d.rounded_rectangle(b, radius=self.s(radius), fill=fill, outline=outline, width=round(self.s(width)))

    def poly(self, points, fill=None, outline=INK, width=2.0):
        p = self.pts(points)
        if fill:
            self.d.polygon(p, fill=fill)
        if outline:
            self.d.line(p + [p[0]], fill=outline, width=round(self.s(width)), joint="curve")

    def line(self, points, fill=INK, width=2.0):
        self.d.line(self.pts(points), fill=fill, width=round(self.s(width)), joint="curve")

    def circle(self, cx, cy, r, fill=None, outline=INK, width=2.0):
        self.d.ellipse([self.s(cx - r), self.s(cy - r), self.s(cx + r), self.s(cy + r)], fill=fill,
                       outline=outline, width=round(self.s(width)))

    def arc(self, cx, cy, r, start, end, fill=INK, width=2.0):
        self.d.arc([self.s(cx - r), self.s(cy - r), self.s(cx + r), self.s(cy + r)], start, end, fill=fill,
                   width=round(self.s(width)))

    def text(self, xy, text, fnt, fill=INK, anchor="mm"):
        self.d.text((self.s(xy[0]), self.s(xy[1])), text, font=fnt, fill=fill, anchor=anchor)


def page(p, x, y, w, h, lines=3, fill=PAPER):
    """A sheet with a folded top-right corner and a few text lines."""
    fold = min(w, h) * 0.28
    p.poly([(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)], fill=fill)
    p.poly([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], fill=(222, 230, 240))
    for i in range(lines):
        ly = y + fold + 4 + i * (h - fold - 6) / max(1, lines)
        if ly < y + h - 3:
            p.line([(x + 4, ly), (x + w - 5 - (6 if i == lines - 1 else 0), ly)], fill=PAPER_LINE, width=1.6)


def arrow(p, x, y0, y1, color, width=9.0, head=10.0):
    """A thick vertical arrow from y0 to y1 (pointing at y1)."""
    direction = 1 if y1 > y0 else -1
    neck = y1 - direction * head
    half = width / 2
    p.poly([(x - half, y0), (x + half, y0), (x + half, neck), (x + head, neck), (x, y1),
            (x - head, neck), (x - half, neck)], fill=color, outline=INK, width=1.6)


def tray(p, cx, y, w):
    p.line([(cx - w / 2, y - 7), (cx - w / 2, y), (cx + w / 2, y), (cx + w / 2, y - 7)], width=3.0)


def gear(p, cx, cy, r_out, r_in, teeth, fill):
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4) - math.pi / 2
        r = r_out if i % 4 in (1, 2) else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    p.poly(pts, fill=fill, width=1.8)
    p.circle(cx, cy, r_in * 0.42, fill=TOP, width=1.8)


def circular_arrow(p, cx, cy, r, start, end, color):
    p.arc(cx, cy, r, start, end, fill=INK, width=8.6)
    p.arc(cx, cy, r, start + 1, end - 1, fill=color, width=5.4)
    a = math.radians(end)
    tip = (cx + r * math.cos(a), cy + r * math.sin(a))
    t = (-math.sin(a), math.cos(a))       # direction of travel (clockwise in screen coordinates)
    n = (math.cos(a), math.sin(a))
    length, half = 13, 8
    p.poly([(tip[0] + t[0] * length, tip[1] + t[1] * length),
            (tip[0] + n[0] * half, tip[1] + n[1] * half),
            (tip[0] - n[0] * half, tip[1] - n[1] * half)], fill=color, width=1.4)


# --- the six button pictograms, each inside the box (14, 6)-(82, 62) ---

def draw_configure(p):
    gear(p, 40, 34, 22, 16, 8, GREY)
    gear(p, 66, 48, 12, 8.5, 6, (130, 145, 163))


def draw_start_new(p):
    page(p, 26, 6, 38, 50, lines=4)
    p.circle(64, 48, 13, fill=GREEN, width=1.8)
    p.line([(64, 41), (64, 55)], fill=PAPER, width=4)
    p.line([(57, 48), (71, 48)], fill=PAPER, width=4)


def draw_check_updates(p):
    circular_arrow(p, 48, 34, 20, 190, 315, ORANGE)
    circular_arrow(p, 48, 34, 20, 10, 135, BLUE)


def draw_download(p):
    page(p, 18, 6, 28, 36, lines=3)
    page(p, 30, 11, 28, 36, lines=3)
    arrow(p, 66, 14, 52, BLUE)
    tray(p, 48, 60, 52)


def draw_upload(p):
    page(p, 22, 16, 30, 40, lines=3)
    arrow(p, 66, 54, 10, GREEN)
    tray(p, 48, 60, 56)


def draw_manage(p):
    # back of the folder, two sheets, front of the folder
    p.poly([(16, 14), (36, 14), (41, 20), (80, 20), (80, 58), (16, 58)], fill=(222, 160, 40), width=1.8)
    page(p, 26, 10, 26, 34, lines=3)
    page(p, 44, 13, 26, 34, lines=3)
    p.poly([(16, 30), (80, 30), (80, 58), (16, 58)], fill=FOLDER, width=1.8)
    p.line([(26, 40), (46, 40)], fill=(200, 140, 30), width=2)


BUTTONS = [
    ("configureApp.bmp", "Configure", draw_configure),
    ("startNew.bmp", "Start New Form", draw_start_new),
    ("checkForApplUpdates.bmp", "Check for Updates", draw_check_updates),
    ("downloadTemplates.bmp", "Download Templates", draw_download),
    ("upload.bmp", "Upload", draw_upload),
    ("manageForms.bmp", "Manage Forms", draw_manage),
]


def caption_lines(text, fnt, max_w):
    if fnt.getlength(text) <= max_w:
        return [text]
    words = text.split()
    best = None
    for cut in range(1, len(words)):
        a, b = " ".join(words[:cut]), " ".join(words[cut:])
        width = max(fnt.getlength(a), fnt.getlength(b))
        if best is None or width < best[0]:
            best = (width, [a, b])
    return best[1]


def make_button(name, caption, draw):
    img = gradient(96 * SS, 96 * SS, TOP, BOTTOM)
    p = Pen(img)
    draw(p)
    fnt = font("DejaVuSansCondensed-Bold.ttf", 11 * SS)
    lines = caption_lines(caption, fnt, 88 * SS)
    y = 79 if len(lines) == 1 else 73
    for i, line in enumerate(lines):
        p.text((48, y + i * 12.5), line, fnt)
    img = img.resize((96, 96), Image.LANCZOS)
    img.save(os.path.join(HERE, name), "BMP")


# --- the new-form hint shown over the forms manager ---

def make_hint():
    w, h = 400, 260
    img = gradient(w * SS, h * SS, (255, 255, 255), (230, 238, 247))
    p = Pen(img)
    p.rect((1, 1, w - 1, h - 1), outline=INK, width=2)
    p.rect((1, 1, w - 1, 44), fill=INK, outline=INK, width=1)
    p.text((w / 2, 23), "Start a new form", font("DejaVuSans-Bold.ttf", 20 * SS), fill=PAPER)

    # A small picture of the Templates list with a chosen entry and the Open button.
    p.text((28, 60), "Templates", font("DejaVuSans-Bold.ttf", 11 * SS), anchor="lm")
    p.rect((24, 70, 164, 182), fill=PAPER, width=1.5)
    small = font("DejaVuSans.ttf", 11 * SS)
    for i, name in enumerate(["Inspection.t", "Site visit.t", "Incident.t", "Survey.t"]):
        y = 86 + i * 24
        if i == 1:
            p.rect((27, y - 10, 161, y + 10), fill=BLUE, outline=None)
            p.text((34, y), name, small, fill=PAPER, anchor="lm")
        else:
            p.text((34, y), name, small, anchor="lm")
    p.rect((60, 194, 128, 220), fill=(236, 240, 245), width=1.5, radius=4)
    p.text((94, 207), "Open", font("DejaVuSans-Bold.ttf", 12 * SS))
    # Arrow from the chosen entry down to the button.
    p.line([(150, 110), (176, 110), (176, 207), (136, 207)], fill=ORANGE, width=3)
    p.poly([(130, 207), (140, 201), (140, 213)], fill=ORANGE, outline=ORANGE, width=1)

    step = font("DejaVuSans.ttf", 13 * SS)
    bold = font("DejaVuSans-Bold.ttf", 13 * SS)
    for i, (first, second) in enumerate([("Pick a template", "in the Templates list"), ("Press Open", "to fill it in")]):
        y = 92 + i * 70
        p.circle(210, y + 8, 12, fill=GREEN, outline=None)
        p.text((210, y + 8), str(i + 1), bold, fill=PAPER)
        p.text((230, y), first, bold, anchor="lm")
        p.text((230, y + 18), second, step, anchor="lm")
    img = img.resize((w, h), Image.LANCZOS)
    img.save(os.path.join(HERE, "NewFormHint.png"), "PNG")


# --- the window icon: a form, in the classic ICO layout (32-bit images with an AND mask) ---

def icon_image(size):
    img = Image.new("RGBA", (32 * SS, 32 * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)

    def s(v):
        return v * SS

    fold = 9
    outline = [(5, 2), (27 - fold, 2), (27, 2 + fold), (27, 30), (5, 30)]
    d.polygon([(s(x), s(y)) for x, y in outline], fill=PAPER + (255,))
    d.rectangle([s(5), s(2), s(27 - fold), s(8)], fill=BLUE + (255,))
    d.polygon([(s(27 - fold), s(2)), (s(27 - fold), s(2 + fold)), (s(27), s(2 + fold))], fill=(200, 214, 232, 255))
    pen = round(s(1.6 if size >= 32 else 2.4))
    d.line([(s(x), s(y)) for x, y in outline + [outline[0]]], fill=INK + (255,), width=pen, joint="curve")
    rows = [13, 18, 23] if size >= 32 else [14, 21]
    for y in rows:
        d.rectangle([s(8), s(y - 1.2), s(11), s(y + 1.2)], outline=INK + (255,), width=round(s(0.9 if size >= 32 else 1.4)))
        d.line([(s(13), s(y)), (s(24), s(y))], fill=PAPER_LINE + (255,), width=round(s(1.4 if size >= 32 else 2.2)))
    return img.resize((size, size), Image.LANCZOS)


def ico_entry(img):
    size = img.width
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    mask = bytearray()
    stride = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):  # bottom-up rows
        row_mask = bytearray(stride)
        for x in range(size):
            r, g, b, a = img.getpixel((x, y))
            xor += bytes((b, g, r, a))
            if a < 128:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    return header + bytes(xor) + bytes(mask)


def make_icon():
    images = [icon_image(32), icon_image(16)]
    entries = [ico_entry(img) for img in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for img, data in zip(images, entries):
        out += struct.pack("<BBBBHHII", img.width, img.height, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(entries)
    with open(os.path.join(HERE, "Forms.ico"), "wb") as f:
        f.write(out)


def main():
    for name, caption, draw in BUTTONS:
        make_button(name, caption, draw)
    make_hint()
    make_icon()


if __name__ == "__main__":
    main()
