#!/usr/bin/env python3
"""Builds the bundled Norvek example packages from the sources beside this script.

Usage: python3 examples/make_examples.py OUTDIR [--tree]

Each folder examples/<name>/ holds the hand-written part of one package (config.spc and the
skin scheme); the pictures, the animation and the ringtones are drawn and composed here. The
result is OUTDIR/<name>.zip, byte for byte the same on every run. With --tree the unpacked
files are written to OUTDIR/<name>/ as well, to look at them.

Before writing anything the packages are checked against the tag files in convtags/: every
declared file is in its package, every colour a tag file names is in the skin scheme, and every
skin image key of a tag file is used by an example of that model.
"""

import math
import struct
import sys
import xml.etree.ElementTree as ElementTree
import zipfile
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
TAG_FOLDER = HERE.parent / "convtags"
ZIP_TIME = (2025, 10, 1, 12, 0, 0)
FIRST_COLOUR_LINE = 7

# Keys whose resources are content or the skin scheme, never skin images.
FIXED_KEYS = {
    "netsearch_animation", "preview_animation", "pin_input_animation", "pin_input_image",
    "incorrect_pin_input_animation", "Idle_Wallpaper", "open_clam_melody", "close_clam_melody",
    "open_slider_melody", "close_slider_melody", "standard_msg_ringtone", "standard_ringtone",
    "voice_call_ringtone", "video_call_ringtone", "standard_distlist_ringtone",
    "switch_on_animation", "switch_on_melody", "switch_off_animation", "switch_off_melody",
    "wait_animation", "screensaver_image", "screensaver_type", "netsearch_animation_external",
    "switch_off_animation_external", "switch_on_animation_external", "wallpaper_external",
    "text_colors", "screensaver_animation_external_display",
}

LUA_KEYWORDS = {
    "and", "break", "do", "else", "elseif", "end", "false", "for", "function", "goto", "if",
    "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while",
}


# ---------------------------------------------------------------------------------------------
# PNG

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def filter_rows(rows, bpp):
    """Each row with the filter (none, sub or up) that leaves the smallest residue."""
    out = bytearray()
    previous = bytes(len(rows[0]))
    for row in rows:
        sub = bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 255 for i in range(len(row)))
        up = bytes((row[i] - previous[i]) & 255 for i in range(len(row)))
        candidates = [(0, row), (1, sub), (2, up)]
        kind, data = min(candidates, key=lambda c: sum(b if b < 128 else 256 - b for b in c[1]))
        out.append(kind)
        out += data
        previous = row
    return bytes(out)


def png_bytes(width, height, rows, alpha):
    colour_type = 6 if alpha else 2
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    pixels = zlib.compress(filter_rows(rows, 4 if alpha else 3), 9)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", pixels)
            + png_chunk(b"IEND", b""))


# ---------------------------------------------------------------------------------------------
# Drawing: shapes are signed distance functions (negative inside), painted with a one-pixel
# soft edge so that curves look smooth at handset sizes.

class Shape:
    def __init__(self, distance, box):
        self.distance = distance
        self.box = box  # (x0, y0, x1, y1) outside which the shape is surely empty

    def __or__(self, other):
        a, b = self.distance, other.distance
        box = (min(self.box[0], other.box[0]), min(self.box[1], other.box[1]),
               max(self.box[2], other.box[2]), max(self.box[3], other.box[3]))
        return Shape(lambda x, y: min(a(x, y), b(x, y)), box)

    def __sub__(self, other):
        a, b = self.distance, other.distance
        return Shape(lambda x, y: max(a(x, y), -b(x, y)), self.box)

    def __and__(self, other):
        a, b = self.distance, other.distance
        box = (max(self.box[0], other.box[0]), max(self.box[1], other.box[1]),
               min(self.box[2], other.box[2]), min(self.box[3], other.box[3]))
        return Shape(lambda x, y: max(a(x, y), b(x, y)), box)


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, r, width):
    half = width / 2
    return Shape(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half,
                 (cx - r - half, cy - r - half, cx + r + half, cy + r + half))


def rect(x0, y0, x1, y1, radius=0.0):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def distance(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius

    return Shape(distance, (x0, y0, x1, y1))


def frame(x0, y0, x1, y1, radius, width):
    outer = rect(x0, y0, x1, y1, radius)
    return outer - rect(x0 + width, y0 + width, x1 - width, y1 - width, max(radius - width, 0))


def segment(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    half = width / 2

    def distance(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - half

    return Shape(distance, (min(ax, bx) - half, min(ay, by) - half,
                            max(ax, bx) + half, max(ay, by) + half))


def polygon(points):
    def distance(x, y):
        best = float("inf")
        inside = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            best = min(best, math.hypot(x - ax - t * dx, y - ay - t * dy))
            if (ay > y) != (by > y) and x < ax + (y - ay) * dx / (by - ay):
                inside = not inside
        return -best if inside else best

    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return Shape(distance, (min(xs), min(ys), max(xs), max(ys)))


def below(height_at, x0, x1, y1, y0=0):
    """The ground under a ridge line y = height_at(x), which stays below y0; good for gentle
    hills and waves."""
    return Shape(lambda x, y: height_at(x) - y, (x0, y0, x1, y1))


def gear(cx, cy, r, teeth, depth):
    wheel = circle(cx, cy, r)
    for tooth in range(teeth):
        angle = 2 * math.pi * tooth / teeth
        reach = r + depth - depth * 0.45
        wheel = wheel | segment(cx, cy, cx + reach * math.cos(angle), cy + reach * math.sin(angle),
                                depth * 1.5)
    return wheel


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def ramp(stops, t):
    """The colour at t along stops [(t0, colour0), (t1, colour1), ...], t0 < t1 < ..."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0))
    return stops[-1][1]


class Random:
    """A small linear congruential generator: the same stars on every run and every machine."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) % 2147483648
        return self.state / 2147483648


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0), opacity=0.0):
        self.width, self.height = width, height
        count = width * height
        self.red, self.green, self.blue = [colour[0]] * count, [colour[1]] * count, [colour[2]] * count
        self.alpha = [opacity] * count

    def copy(self):
        twin = Canvas(1, 1)
        twin.width, twin.height = self.width, self.height
        twin.red, twin.green, twin.blue = self.red[:], self.green[:], self.blue[:]
        twin.alpha = self.alpha[:]
        return twin

    def blend(self, i, colour, opacity):
        if opacity <= 0:
            return
        below_alpha = self.alpha[i] * (1 - opacity)
        total = opacity + below_alpha
        self.red[i] = (colour[0] * opacity + self.red[i] * below_alpha) / total
        self.green[i] = (colour[1] * opacity + self.green[i] * below_alpha) / total
        self.blue[i] = (colour[2] * opacity + self.blue[i] * below_alpha) / total
        self.alpha[i] = total

    def vertical(self, stops, y0=0, y1=None, opacity=1.0):
        """A top-to-bottom gradient over rows y0..y1; the stops run from 0 (top) to 1."""
        y1 = self.height if y1 is None else y1
        for y in range(max(y0, 0), min(y1, self.height)):
            colour = ramp(stops, (y + 0.5 - y0) / (y1 - y0))
            for x in range(self.width):
                self.blend(y * self.width + x, colour, opacity)

    def paint(self, shader, box=None):
        """shader(x, y) gives a colour and an opacity for every pixel centre in the box."""
        x0, y0, x1, y1 = self.clip(box or (0, 0, self.width, self.height))
        for y in range(y0, y1):
            for x in range(x0, x1):
                colour, opacity = shader(x + 0.5, y + 0.5)
                self.blend(y * self.width + x, colour, opacity)

    def fill(self, shape, colour, opacity=1.0):
        """colour is a colour or a function (x, y) -> colour, for gradients inside a shape."""
        x0, y0, x1, y1 = self.clip(shape.box, margin=1)
        for y in range(y0, y1):
            for x in range(x0, x1):
                cover = 0.5 - shape.distance(x + 0.5, y + 0.5)
                if cover <= 0:
                    continue
                tint = colour(x + 0.5, y + 0.5) if callable(colour) else colour
                self.blend(y * self.width + x, tint, opacity * min(cover, 1.0))

    def clip(self, box, margin=0):
        x0, y0, x1, y1 = box
        return (max(int(math.floor(x0)) - margin, 0), max(int(math.floor(y0)) - margin, 0),
                min(int(math.ceil(x1)) + margin, self.width),
                min(int(math.ceil(y1)) + margin, self.height))

    def colours(self):
        """The pixels as 8-bit (red, green, blue) triples, row by row."""
        # Every colour painted lies in 0..255 and blending only mixes colours, so rounding
        # needs no clamp.
        return [(int(r + 0.5), int(g + 0.5), int(b + 0.5))
                for r, g, b in zip(self.red, self.green, self.blue)]

    def png(self, alpha=False):
        colours, rows = self.colours(), []
        for y in range(self.height):
            row = bytearray()
            for i in range(y * self.width, (y + 1) * self.width):
                row += bytes(colours[i])
                if alpha:
                    row.append(max(0, min(255, int(self.alpha[i] * 255 + 0.5))))
            rows.append(bytes(row))
        return png_bytes(self.width, self.height, rows, alpha)


# ---------------------------------------------------------------------------------------------
# GIF (animations): a shared palette of the most used colours, LZW-compressed frames.

def gif_palette(frames):
    """The 256 most used colours of all frames, at 5 bits a channel; ties by colour value."""
    counts = {}
    for colours in frames:
        for r, g, b in colours:
            key = (r >> 3, g >> 3, b >> 3)
            counts[key] = counts.get(key, 0) + 1
    chosen = sorted(counts, key=lambda k: (-counts[k], k))[:256]
    palette = [(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2) for r, g, b in chosen]
    return palette + [(0, 0, 0)] * (256 - len(palette))


def gif_indices(colours, palette, cache):
    indices = bytearray()
    for colour in colours:
        key = (colour[0] >> 3, colour[1] >> 3, colour[2] >> 3)
        if key not in cache:
            cache[key] = min(range(len(palette)), key=lambda n: (
                sum((p - c) ** 2 for p, c in zip(palette[n], colour)), n))
        indices.append(cache[key])
    return bytes(indices)


def lzw(indices, minimum_size=8):
    """GIF's variable-length LZW, with a clear code whenever the 4096-entry table is full."""
    clear, end = 1 << minimum_size, (1 << minimum_size) + 1
    bits, bit_count, out = 0, 0, bytearray()

    def emit(code, size):
        nonlocal bits, bit_count
        bits |= code << bit_count
        bit_count += size
        while bit_count >= 8:
            out.append(bits & 255)
            bits >>= 8
            bit_count -= 8

    def fresh_table():
        return {bytes([i]): i for i in range(clear)}, end + 1, minimum_size + 1

    table, next_code, size = fresh_table()
    emit(clear, size)
    word = b""
    for index in indices:
        longer = word + bytes([index])
        if longer in table:
            word = longer
            continue
        emit(table[word], size)
        if next_code < 4096:
            table[longer] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table, next_code, size = fresh_table()
        word = bytes([index])
    if word:
        emit(table[word], size)
    emit(end, size)
    if bit_count:
        out.append(bits & 255)
    return bytes(out)


def gif_bytes(frames, delays):
    """An animation that plays once; delays are in hundredths of a second, one per frame."""
    width, height = frames[0].width, frames[0].height
    pictures = [canvas.colours() for canvas in frames]
    palette = gif_palette(pictures)
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0xF7, 0, 0)
    for colour in palette:
        out += bytes(colour)
    cache = {}
    for colours, delay in zip(pictures, delays):
        out += b"\x21\xF9\x04" + struct.pack("<BHB", 0, delay, 0) + b"\x00"
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        data = lzw(gif_indices(colours, palette, cache))
        out.append(8)
        for start in range(0, len(data), 255):
            block = data[start:start + 255]
            out.append(len(block))
            out += block
        out.append(0)
    out.append(0x3B)
    return bytes(out)


# ---------------------------------------------------------------------------------------------
# MIDI ringtones: Standard MIDI Files of format 0 (one track, several channels).

NOTE_STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_number(name):
    """'C4' is 60 (middle C); '#' and 'b' raise or lower by a semitone: 'F#5', 'Bb3'."""
    step = NOTE_STEPS[name[0]]
    rest = name[1:]
    if rest[0] in "#b":
        step += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + step


def var_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def midi_bytes(title, bpm, programs, notes, division=480):
    """notes: (start in beats, length in beats, channel, note name, velocity)."""
    events = [(0, 0, b"\xFF\x03" + var_length(len(title)) + title.encode("ascii")),
              (0, 0, b"\xFF\x51\x03" + struct.pack(">I", round(60_000_000 / bpm))[1:]),
              (0, 0, b"\xFF\x58\x04\x04\x02\x18\x08")]
    for channel, program in sorted(programs.items()):
        events.append((0, 1, bytes([0xC0 | channel, program])))
    for start, length, channel, name, velocity in notes:
        on, off = round(start * division), round((start + length) * division)
        events.append((on, 3, bytes([0x90 | channel, note_number(name), velocity])))
        events.append((off, 2, bytes([0x80 | channel, note_number(name), 64])))
    events.sort(key=lambda e: (e[0], e[1], e[2]))  # at equal times: notes end before new ones
    end = max(e[0] for e in events) + division // 2
    track, now = bytearray(), 0
    for time, _, data in events:
        track += var_length(time - now) + data
        now = time
    track += var_length(end - now) + b"\xFF\x2F\x00"
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, division)
    return header + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)


def melody(line, channel, velocity, start=0.0):
    """'D5:1 F#5:0.5 -:0.5' gives notes with lengths in beats; '-' is a rest."""
    notes, now = [], start
    for word in line.split():
        name, length = word.split(":")
        if name != "-":
            notes.append((now, float(length) * 0.95, channel, name, velocity))
        now += float(length)
    return notes


# ---------------------------------------------------------------------------------------------
# Amber Dusk: a user theme for the Kestrel K200 (128 x 160), warm sunset colours.

AMBER_SKY = [(0.0, (70, 30, 90)), (0.45, (200, 80, 70)), (0.75, (250, 150, 70)),
             (1.0, (255, 205, 110))]


def dusk_scene(width, height, sun_rise=0.0):
    """Sky, sun and two hill ridges; sun_rise 0 puts the sun on the horizon, 1 well above it."""
    scale = width / 128
    horizon = height * 0.7
    canvas = Canvas(width, height)
    canvas.vertical([(t, mix(c, (255, 215, 150), 0.25 * sun_rise)) for t, c in AMBER_SKY])
    sun_x, sun_y, sun_r = width / 2, horizon - 4 * scale - sun_rise * height * 0.3, 18 * scale
    canvas.paint(lambda x, y: ((255, 230, 160), 0.55 * max(0.0, 1 - math.hypot(
        x - sun_x, y - sun_y) / (sun_r * 2.6)) ** 2))
    canvas.fill(circle(sun_x, sun_y, sun_r), (255, 236, 170))
    far = lambda x: horizon - 10 * scale + 7 * scale * math.sin(x / (17 * scale) + 0.8)
    near = lambda x: horizon + 12 * scale + 9 * scale * math.sin(x / (23 * scale) + 2.6)
    canvas.fill(below(far, 0, width, height), (135, 55, 65))
    canvas.fill(below(near, 0, width, height),
                lambda x, y: mix((75, 28, 45), (45, 15, 30), (y - horizon) / (height - horizon)))
    for bx, by, span in ((30, 38, 5), (42, 30, 4), (92, 46, 3.5)):
        bx, by, span = bx * scale, by * height / 160, span * scale
        canvas.fill(segment(bx - span, by - span * 0.5, bx, by, 1.1 * scale)
                    | segment(bx, by, bx + span, by - span * 0.5, 1.1 * scale), (70, 25, 45))
    return canvas


def amber_idle_background():
    canvas = Canvas(128, 160)
    canvas.paint(lambda x, y: (ramp(AMBER_SKY, 0.15 + 0.8 * (x + y) / 288), 1.0))
    for cx, cy, r, strength in ((24, 30, 26, 0.18), (100, 58, 34, 0.14), (48, 118, 30, 0.16),
                                (112, 140, 18, 0.2), (70, 84, 12, 0.22)):
        canvas.fill(circle(cx, cy, r), (255, 225, 170), strength)
    return canvas.png()


def amber_clock_face():
    canvas = Canvas(64, 64)
    canvas.fill(circle(32, 32, 30), lambda x, y: mix((255, 248, 230), (245, 215, 170), y / 64))
    canvas.fill(ring(32, 32, 29, 3), (150, 70, 30))
    for hour in range(12):
        angle = hour * math.pi / 6
        inner = 21 if hour % 3 == 0 else 24
        canvas.fill(segment(32 + inner * math.sin(angle), 32 - inner * math.cos(angle),
                            32 + 26 * math.sin(angle), 32 - 26 * math.cos(angle),
                            2.4 if hour % 3 == 0 else 1.4), (110, 50, 25))
    hour_angle, minute_angle = math.radians(305), math.radians(60)  # ten past ten
    canvas.fill(segment(32, 32, 32 + 14 * math.sin(hour_angle), 32 - 14 * math.cos(hour_angle),
                        3.2), (70, 30, 20))
    canvas.fill(segment(32, 32, 32 + 21 * math.sin(minute_angle),
                        32 - 21 * math.cos(minute_angle), 2.2), (70, 30, 20))
    canvas.fill(circle(32, 32, 2.6), (200, 80, 30))
    return canvas.png(alpha=True)


def amber_bar(width, height, stops, line):
    canvas = Canvas(width, height)
    canvas.vertical(stops)
    canvas.fill(rect(0, 0, width, 1), line, 0.7)
    canvas.fill(rect(0, height - 1, width, height), (60, 20, 20), 0.6)
    return canvas.png()


def amber_menu_background():
    canvas = Canvas(128, 160)
    canvas.vertical([(0, (95, 40, 62)), (1, (40, 14, 30))])
    canvas.fill(ring(128, 160, 70, 10), (255, 170, 90), 0.12)
    canvas.fill(ring(128, 160, 96, 4), (255, 170, 90), 0.10)
    canvas.fill(circle(128, 160, 40), (255, 190, 110), 0.16)
    return canvas.png()


def amber_list_highlight():
    canvas = Canvas(124, 18)
    canvas.fill(rect(0, 0, 124, 18, 6), lambda x, y: mix((255, 195, 105), (230, 125, 50), y / 18),
                0.95)
    canvas.fill(rect(4, 1, 120, 2.2, 1), (255, 235, 190), 0.6)
    return canvas.png(alpha=True)


def amber_dialog_frame():
    canvas = Canvas(112, 80)
    canvas.fill(rect(1, 1, 111, 79, 8), (255, 246, 232), 0.93)
    canvas.fill(rect(1, 1, 111, 17, 8) & rect(1, 1, 111, 16), (225, 120, 55))
    canvas.fill(frame(0, 0, 112, 80, 9, 2), (150, 65, 30))
    return canvas.png(alpha=True)


def icon_messages(size, glyph, badge):
    s = size / 24
    canvas = Canvas(size, size)
    if badge:
        canvas.fill(rect(0, 0, size, size, 5 * s), badge)
    canvas.fill(frame(4 * s, 7 * s, 20 * s, 18 * s, 1.5 * s, 1.6 * s), glyph)
    canvas.fill(segment(5 * s, 8.5 * s, 12 * s, 13.5 * s, 1.6 * s)
                | segment(12 * s, 13.5 * s, 19 * s, 8.5 * s, 1.6 * s), glyph)
    return canvas.png(alpha=True)


def icon_contacts(size, glyph, badge):
    s = size / 24
    canvas = Canvas(size, size)
    if badge:
        canvas.fill(rect(0, 0, size, size, 5 * s), badge)
    canvas.fill(circle(12 * s, 8.5 * s, 4 * s), glyph)
    canvas.fill(circle(12 * s, 21 * s, 8 * s) & rect(3 * s, 13.5 * s, 21 * s, 20 * s, 1 * s), glyph)
    return canvas.png(alpha=True)


def icon_settings(size, glyph, badge):
    s = size / 24
    canvas = Canvas(size, size)
    if badge:
        canvas.fill(rect(0, 0, size, size, 5 * s), badge)
    canvas.fill(gear(12 * s, 12 * s, 6.5 * s, 8, 1.8 * s) - circle(12 * s, 12 * s, 3 * s), glyph)
    return canvas.png(alpha=True)


def icon_camera(size, glyph, badge):
    s = size / 24
    canvas = Canvas(size, size)
    if badge:
        canvas.fill(rect(0, 0, size, size, 5 * s), badge)
    body = rect(3 * s, 8 * s, 21 * s, 19 * s, 2 * s) | rect(8 * s, 5.5 * s, 14 * s, 9 * s, 1 * s)
    canvas.fill(body - circle(12 * s, 13.5 * s, 4.2 * s), glyph)
    canvas.fill(circle(12 * s, 13.5 * s, 2.6 * s), glyph)
    canvas.fill(circle(18 * s, 10.3 * s, 0.9 * s), badge or (255, 255, 255))
    return canvas.png(alpha=True)


def icon_media(size, glyph, badge):
    s = size / 24
    canvas = Canvas(size, size)
    if badge:
        canvas.fill(rect(0, 0, size, size, 5 * s), badge)
    canvas.fill(circle(8 * s, 17 * s, 2.8 * s) | circle(17 * s, 15 * s, 2.8 * s), glyph)
    canvas.fill(segment(10.2 * s, 17 * s, 10.2 * s, 6.5 * s, 1.5 * s)
                | segment(19.2 * s, 15 * s, 19.2 * s, 4.5 * s, 1.5 * s)
                | segment(10.2 * s, 6.5 * s, 19.2 * s, 4.5 * s, 2.4 * s), glyph)
    return canvas.png(alpha=True)


def icon_calendar(size, glyph, badge):
    s = size / 24
    canvas = Canvas(size, size)
    if badge:
        canvas.fill(rect(0, 0, size, size, 5 * s), badge)
    canvas.fill(frame(4 * s, 6 * s, 20 * s, 20 * s, 1.5 * s, 1.4 * s)
                | rect(4 * s, 6 * s, 20 * s, 9.5 * s, 1.5 * s), glyph)
    canvas.fill(segment(8 * s, 4 * s, 8 * s, 7.5 * s, 1.6 * s)
                | segment(16 * s, 4 * s, 16 * s, 7.5 * s, 1.6 * s), glyph)
    for row in range(3):
        for column in range(4):
            canvas.fill(circle((7.5 + 3 * column) * s, (12 + 2.7 * row) * s, 0.8 * s), glyph)
    return canvas.png(alpha=True)


def sunrise_animation():
    steps = 10
    frames = [dusk_scene(128, 160, step / (steps - 1)) for step in range(steps)]
    return gif_bytes(frames, [12] * (steps - 1) + [80])


def dusk_ringtone():
    tune = ("D5:1 F#5:0.5 A5:0.5 B5:1 A5:1 F#5:1 E5:0.5 D5:0.5 E5:2 -:1 "
            "D5:1 F#5:0.5 A5:0.5 D6:1 B5:1 A5:1 F#5:0.5 E5:0.5 D5:2 -:1")
    bass = ("D3:3 B2:3 G2:3 A2:3 D3:3 B2:3 G2:1.5 A2:1.5 D3:3")
    notes = melody(tune, 0, 100) + melody(bass, 1, 70)
    return midi_bytes("Amber Dusk", 132, {0: 12, 1: 32}, notes)


def dusk_chime():
    notes = melody("A5:0.5 D6:0.5 F#6:1.5", 0, 110)
    return midi_bytes("Amber Dusk chime", 150, {0: 9}, notes)


def amber_dusk_assets():
    text, badge = (255, 236, 205), None
    return {
        "wallpaper.png": lambda: dusk_scene(128, 160).png(),
        "preview.png": lambda: dusk_scene(64, 80).png(),
        "sunrise.gif": sunrise_animation,
        "dusk_ringtone.mid": dusk_ringtone,
        "dusk_chime.mid": dusk_chime,
        "idle_background.png": amber_idle_background,
        "clock_face.png": amber_clock_face,
        "title_bar.png": lambda: amber_bar(128, 18, [(0, (215, 100, 45)), (1, (150, 55, 32))],
                                           (255, 205, 150)),
        "softkey_bar.png": lambda: amber_bar(128, 20, [(0, (70, 28, 40)), (1, (32, 10, 22))],
                                             (240, 150, 70)),
        "menu_background.png": amber_menu_background,
        "list_highlight.png": amber_list_highlight,
        "dialog_frame.png": amber_dialog_frame,
        "icons/messages.png": lambda: icon_messages(24, text, badge),
        "icons/contacts.png": lambda: icon_contacts(24, text, badge),
        "icons/settings.png": lambda: icon_settings(24, text, badge),
        "icons/camera.png": lambda: icon_camera(24, text, badge),
    }


# ---------------------------------------------------------------------------------------------
# Harbour Night: the system theme of the Heron H350 (240 x 320), moonlight over dark water.

def harbour_scene():
    width, height, horizon = 240, 320, 212
    canvas = Canvas(width, height)
    canvas.vertical([(0, (6, 10, 32)), (0.7, (18, 36, 78)), (1, (40, 70, 120))], 0, horizon)
    canvas.vertical([(0, (22, 44, 86)), (1, (4, 10, 26))], horizon, height)
    stars = Random(350)
    for _ in range(70):
        x, y = stars.next() * width, stars.next() * (horizon - 40)
        canvas.fill(circle(x, y, 0.5 + stars.next() * 0.9), (235, 240, 255),
                    0.35 + 0.65 * stars.next())
    moon_x, moon_y = 176, 64
    canvas.paint(lambda x, y: ((200, 215, 255), 0.4 * max(0.0, 1 - math.hypot(
        x - moon_x, y - moon_y) / 70) ** 2), (96, 0, 240, 150))
    canvas.fill(circle(moon_x, moon_y, 20), (244, 242, 224))
    canvas.fill(circle(moon_x + 6, moon_y - 5, 4) | circle(moon_x - 7, moon_y + 6, 3),
                (222, 220, 200))
    far_shore = lambda x: horizon - 6 - 5 * math.sin(x / 19 + 1.2) - 4 * math.sin(x / 7.3)
    canvas.fill(below(far_shore, 0, width, horizon + 1) & rect(0, 0, width, horizon + 0.5),
                (10, 18, 40))
    ripples = Random(7)
    for row in range(16):
        y = horizon + 6 + row * 6.2
        span = 10 + row * 2.2 + ripples.next() * 8
        shift = (ripples.next() - 0.5) * 10
        canvas.fill(segment(moon_x + shift - span, y, moon_x + shift + span, y, 1.6),
                    (235, 232, 200), 0.55 - row * 0.028)
    tower = polygon([(40, 120), (52, 120), (56, 216), (36, 216)])
    canvas.fill(tower, (225, 228, 235))
    for band in (140, 176):
        canvas.fill(tower & rect(0, band, width, band + 14), (190, 50, 55))
    canvas.fill(rect(37, 110, 55, 121, 1.5), (40, 45, 60))
    canvas.fill(circle(46, 114, 4.5), (255, 224, 140))
    canvas.fill(polygon([(34, 111), (58, 111), (46, 101)]), (40, 45, 60))
    canvas.fill(rect(20, 214, 80, 220, 1), (12, 16, 30))
    return canvas


def harbour_wallpaper():
    return harbour_scene().png()


def lighthouse_animation():
    scene = harbour_scene()
    frames = []
    for step in range(12):
        canvas = scene.copy()
        angle = math.radians(-70 + 140 * step / 11)
        reach, spread = 420, math.radians(9)  # the beam leaves the picture
        tip_a = (46 + reach * math.cos(angle - spread), 114 + reach * math.sin(angle - spread) * 0.35)
        tip_b = (46 + reach * math.cos(angle + spread), 114 + reach * math.sin(angle + spread) * 0.35)
        beam = polygon([(46, 114), tip_a, tip_b])
        canvas.fill(beam, lambda x, y: (255, 236, 170), 0.28)
        canvas.paint(lambda x, y: ((255, 230, 150), 0.6 * max(0.0, 1 - math.hypot(
            x - 46, y - 114) / 22) ** 2), (20, 90, 72, 140))
        frames.append(canvas)
    return gif_bytes(frames, [10] * 11 + [60])


def harbour_idle_background():
    canvas = Canvas(240, 320)
    canvas.vertical([(0, (10, 20, 50)), (0.6, (16, 40, 80)), (1, (6, 14, 34))])
    for wave in range(9):
        base = 150 + wave * 19
        line = lambda x, base=base, wave=wave: base + 5 * math.sin(x / 23 + wave * 0.9)
        canvas.fill(below(line, 0, 240, base + 7, base - 6)
                    - below(lambda x, l=line: l(x) + 1.4, 0, 240, base + 7, base - 6),
                    (120, 190, 230), 0.10 + 0.02 * wave)
    canvas.fill(circle(190, 70, 46), (180, 200, 255), 0.06)
    canvas.fill(circle(190, 70, 28), (200, 215, 255), 0.08)
    return canvas.png()


def harbour_bar(width, height, stops, line_y, line):
    canvas = Canvas(width, height)
    canvas.vertical(stops)
    canvas.fill(rect(0, line_y, width, line_y + 1), line, 0.8)
    return canvas.png()


def harbour_menu_background():
    canvas = Canvas(240, 320)
    canvas.paint(lambda x, y: (ramp([(0, (28, 56, 104)), (1, (5, 10, 30))],
                                    math.hypot(x - 120, y - 150) / 200), 1.0))
    for row in range(3):
        for column in range(3):
            cx, cy = 44 + 76 * column, 62 + 82 * row
            canvas.fill(rect(cx - 30, cy - 30, cx + 30, cy + 30, 12), (120, 170, 230), 0.06)
    return canvas.png()


def harbour_menu_highlight():
    canvas = Canvas(72, 72)
    canvas.paint(lambda x, y: ((255, 210, 110), 0.55 * max(0.0, 1 - math.hypot(
        x - 36, y - 36) / 40) ** 1.5))
    canvas.fill(frame(4, 4, 68, 68, 14, 2), (255, 215, 120), 0.9)
    return canvas.png(alpha=True)


def harbour_list_highlight():
    canvas = Canvas(232, 30)
    canvas.fill(rect(0, 0, 232, 30, 8), lambda x, y: mix((70, 150, 210), (30, 88, 160), y / 30))
    canvas.fill(rect(6, 1.5, 226, 3, 1), (190, 225, 250), 0.5)
    return canvas.png(alpha=True)


def harbour_scroll_thumb():
    canvas = Canvas(8, 48)
    canvas.fill(rect(1, 1, 7, 47, 3), lambda x, y: mix((150, 200, 240), (90, 150, 210), x / 8))
    return canvas.png(alpha=True)


def harbour_dialog_frame():
    canvas = Canvas(200, 120)
    canvas.fill(rect(1, 1, 199, 119, 10), (12, 24, 52), 0.94)
    canvas.fill(rect(1, 1, 199, 26, 10) & rect(1, 1, 199, 25),
                lambda x, y: mix((40, 90, 150), (22, 52, 100), y / 26))
    canvas.fill(frame(0, 0, 200, 120, 11, 2), (90, 160, 220))
    return canvas.png(alpha=True)


def harbour_bells():
    tune = ("E5:1.5 G5:0.5 B5:2 A5:1 G5:1 E5:2 -:1 D5:1 E5:1.5 G5:0.5 A5:1 B5:1 G5:2 E5:2")
    chords = []
    for start, root in ((0, "E3"), (4, "C3"), (8, "D3"), (12, "E3")):
        chords += melody(f"{root}:4", 1, 60, start)
    notes = melody(tune, 0, 96) + chords
    return midi_bytes("Harbour Night bells", 88, {0: 14, 1: 89}, notes)


def harbour_ping():
    notes = melody("B5:0.5 E6:1.5", 0, 100)
    return midi_bytes("Harbour Night ping", 120, {0: 8}, notes)


def harbour_night_assets():
    glyph = (240, 246, 255)
    badges = {"messages": (52, 120, 190), "contacts": (40, 150, 140), "settings": (90, 100, 130),
              "camera": (170, 70, 80), "media": (130, 80, 170), "calendar": (200, 130, 50)}
    drawers = {"messages": icon_messages, "contacts": icon_contacts, "settings": icon_settings,
               "camera": icon_camera, "media": icon_media, "calendar": icon_calendar}
    assets = {
        "wallpaper.png": harbour_wallpaper,
        "lighthouse.gif": lighthouse_animation,
        "sounds/harbour_bells.mid": harbour_bells,
        "sounds/harbour_ping.mid": harbour_ping,
        "idle_background.png": harbour_idle_background,
        "status_bar.png": lambda: harbour_bar(240, 20, [(0, (4, 8, 22)), (1, (14, 28, 58))], 19,
                                              (70, 160, 200)),
        "title_bar.png": lambda: harbour_bar(240, 28, [(0, (36, 80, 134)), (1, (14, 34, 70))], 0,
                                             (150, 200, 240)),
        "softkey_bar.png": lambda: harbour_bar(240, 30, [(0, (16, 32, 64)), (1, (4, 9, 24))], 0,
                                               (70, 140, 200)),
        "menu_background.png": harbour_menu_background,
        "menu_highlight.png": harbour_menu_highlight,
        "list_highlight.png": harbour_list_highlight,
        "scroll_thumb.png": harbour_scroll_thumb,
        "dialog_frame.png": harbour_dialog_frame,
    }
    for name, draw in drawers.items():
        assets[f"icons/{name}.png"] = lambda draw=draw, badge=badges[name]: draw(48, glyph, badge)
    return assets


EXAMPLES = {
    "amber_dusk": amber_dusk_assets,
    "harbour_night": harbour_night_assets,
}


# ---------------------------------------------------------------------------------------------
# Building and checking

def package_entries(name):
    """Every file of one package: the sources of its folder and the generated assets."""
    entries = {p.relative_to(HERE / name).as_posix(): p.read_bytes()
               for p in sorted((HERE / name).rglob("*")) if p.is_file()}
    for path, make in EXAMPLES[name]().items():
        entries[path] = make()
    return entries


def read_description(spc):
    """model, settings and resources of a config.spc; values are taken by position, as ZEL does."""
    model, settings, resources = None, {}, []
    for element in ElementTree.fromstring(spc).iter():
        values = list(element.attrib.values())
        if element.tag == "model" and model is None:
            model = values[0]
        elif element.tag == "set":
            settings[values[0]] = values[1]
        elif element.tag == "res":
            resources.append((values[0], values[1].replace("\\", "/")))
    return model, settings, resources


def read_tag_file(path):
    return read_tags(path.read_text(encoding="ascii"))


def read_tags(text):
    """(key, tag) pairs of a tag file's text, cut the way ZEL's reader cuts them."""
    pairs = []
    for line in text.split("\n"):
        line = line.strip(" \t\n\v\f\r")
        if not line or line.startswith("#"):
            continue
        tokens = [t for t in line.split(":") if t]
        key = tokens[0].strip(" \t\n\v\f\r") if tokens else ""
        tag = tokens[1].strip(" \t\n\v\f\r") if len(tokens) > 1 else ""
        if key and tag:
            pairs.append((key, tag))
    return pairs


def colour_number(key):
    digits = ""
    for c in key:
        if c not in "0123456789":
            break
        digits += c
    return int(digits) if digits else None


def read_scheme(data):
    """{number: (red, green, blue, flag)} of a skin scheme; the number is the line number."""
    colours = {}
    for number, line in enumerate(data.decode("ascii").split("\n")[FIRST_COLOUR_LINE - 1:],
                                  FIRST_COLOUR_LINE):
        tokens = line.split()
        if len(tokens) == 4 and all(t.isdigit() for t in tokens):
            colours[number] = tuple(int(t) for t in tokens)
    return colours


def tag_problems(model, pairs):
    """Tags that the theme compiler could not take: each piece a Lua name, images marked."""
    problems = []
    for key, tag in pairs:
        pieces = tag.split(".")
        image = pieces[-1] == "Image"
        nodes = pieces[:-1] if image else pieces
        where = f"convtag_{model}.zel: {key} : {tag}"
        if len(nodes) < 3 or any(not p.isidentifier() or p in LUA_KEYWORDS for p in pieces):
            problems.append(f"{where}: not a dotted path of at least three Lua names")
        elif any(p[0].islower() for p in nodes[:-1]) or not nodes[-1][0].islower():
            problems.append(f"{where}: only the last node may be a field, and it must be one")
        elif colour_number(key) is None and not image:
            problems.append(f"{where}: an image key needs a path that ends in .Image")
        elif colour_number(key) is not None and image:
            problems.append(f"{where}: a colour cannot fill an image field")
        elif colour_number(key) is None and key in FIXED_KEYS:
            problems.append(f"{where}: a content key is never a skin image")
    return problems


def package_problems(name, entries):
    problems = []
    model, settings, resources = read_description(entries["config.spc"])
    if settings.get("theme_type") not in ("normal", "standard"):
        problems.append(f"{name}: theme_type is neither normal nor standard")
    for key, file in resources:
        if file not in entries:
            problems.append(f"{name}: {key} names {file}, which is not in the package")
    schemes = [(key, file) for key, file in resources if file.endswith(".col")]
    if not schemes or schemes[0][0] != "text_colors":
        return problems + [f"{name}: the first .col resource is not under the key text_colors"]
    scheme = schemes[0][1]
    tag_path = TAG_FOLDER / f"convtag_{model}.zel"
    if not tag_path.is_file():
        return problems + [f"{name}: no tag file {tag_path.name} for the model {model}"]
    colours = read_scheme(entries[scheme])
    for key, tag in read_tag_file(tag_path):
        number = colour_number(key)
        if number is not None and number not in colours:
            problems.append(f"{name}: {tag_path.name} names colour {number}, not in {scheme}")
        elif number is not None and any(v > 255 for v in colours[number][:3]):
            problems.append(f"{name}: colour {number} of {scheme} is out of range")
    skin_files = [f.rsplit("/", 1)[-1] for k, f in resources if k not in FIXED_KEYS]
    if len(set(skin_files)) != len(skin_files):
        problems.append(f"{name}: two skin images share a file name in res/images")
    return problems


def coverage_problems(packages):
    """Every skin image key of a tag file is used by some example of that model."""
    used = {}
    for entries in packages.values():
        model, _, resources = read_description(entries["config.spc"])
        used.setdefault(model, set()).update(key for key, _ in resources)
    problems = []
    for path in sorted(TAG_FOLDER.glob("convtag_*.zel")):
        model = path.stem[len("convtag_"):]
        pairs = read_tag_file(path)
        problems += tag_problems(model, pairs)
        for key in sorted({k for k, _ in pairs if colour_number(k) is None}):
            if key not in used.get(model, set()):
                problems.append(f"{path.name}: no example of {model} has a resource {key}")
    return problems


def write_zip(path, entries):
    with zipfile.ZipFile(path, "w") as archive:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, date_time=ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS attributes, as the Norvek tools write them
            info.external_attr = 0x20
            archive.writestr(info, entries[name], compresslevel=9)


def write_tree(folder, entries):
    for name, data in entries.items():
        target = folder / name
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)


def main(argv):
    arguments = [a for a in argv[1:] if a != "--tree"]
    if len(arguments) != 1:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    out = Path(arguments[0])
    packages = {name: package_entries(name) for name in EXAMPLES}
    problems = coverage_problems(packages)
    for name, entries in packages.items():
        problems += package_problems(name, entries)
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    out.mkdir(parents=True, exist_ok=True)
    for name, entries in packages.items():
        write_zip(out / f"{name}.zip", entries)
        if "--tree" in argv:
            write_tree(out / name, entries)
        print(out / f"{name}.zip")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
