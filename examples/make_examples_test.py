#!/usr/bin/env python3
"""Tests of the example package builder: python3 examples/make_examples_test.py"""

import io
import struct
import sys
import tempfile
import unittest
import zipfile
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_examples  # noqa: E402


# Independent readers of what the builder writes.

def png_chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    position, chunks = 8, []
    while position < len(data):
        length, = struct.unpack(">I", data[position:position + 4])
        kind = data[position + 4:position + 8]
        body = data[position + 8:position + 8 + length]
        crc, = struct.unpack(">I", data[position + 8 + length:position + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError(f"bad CRC in chunk {kind!r}")
        chunks.append((kind, body))
        position += 12 + length
    return chunks


def png_pixels(data):
    """(width, height, bytes per pixel, rows) of an 8-bit RGB or RGBA PNG."""
    chunks = png_chunks(data)
    width, height, depth, colour_type = struct.unpack(">IIBB", chunks[0][1][:10])
    if chunks[0][0] != b"IHDR" or chunks[-1][0] != b"IEND" or depth != 8:
        raise ValueError("not an 8-bit PNG with IHDR first and IEND last")
    bpp = {2: 3, 6: 4}[colour_type]
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise ValueError("pixel data of the wrong size")
    rows, previous = [], bytes(stride)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up, corner = previous[i], previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                guess = min((abs(p - left), 0, left), (abs(p - up), 1, up),
                            (abs(p - corner), 2, corner))[2]
                row[i] = (row[i] + guess) & 255
            elif kind != 0:
                raise ValueError(f"unknown filter {kind}")
        rows.append(bytes(row))
        previous = bytes(row)
    return width, height, bpp, rows


def lzw_decode(data, minimum_size):
    clear, end = 1 << minimum_size, (1 << minimum_size) + 1
    table = [bytes([i]) for i in range(clear)] + [b"", b""]
    size, previous, out, position = minimum_size + 1, None, bytearray(), 0
    while True:
        if position + size > len(data) * 8:
            raise ValueError("LZW data ends without an end code")
        code = 0
        for bit in range(size):
            code |= ((data[(position + bit) // 8] >> ((position + bit) % 8)) & 1) << bit
        position += size
        if code == clear:
            table, size, previous = table[:end + 1], minimum_size + 1, None
            continue
        if code == end:
            return bytes(out)
        if previous is None:
            entry = table[code]
        elif code < len(table):
            entry = table[code]
            if len(table) < 4096:
                table.append(previous + entry[:1])
        elif code == len(table):
            entry = previous + previous[:1]
            table.append(entry)
        else:
            raise ValueError(f"LZW code {code} beyond the table")
        out += entry
        previous = entry
        if len(table) == 1 << size and size < 12:
            size += 1


def gif_frames(data):
    """(width, height, frames as palette indices) of a GIF with a global palette."""
    if data[:6] != b"GIF89a":
        raise ValueError("no GIF89a header")
    width, height, packed = struct.unpack("<HHB", data[6:11])
    position = 13 + (3 * (2 << (packed & 7)) if packed & 0x80 else 0)
    frames = []
    while data[position] != 0x3B:
        if data[position] == 0x21:
            position += 2
            while data[position]:
                position += data[position] + 1
            position += 1
        elif data[position] == 0x2C:
            left, top, w, h, flags = struct.unpack("<HHHHB", data[position + 1:position + 10])
            if (left, top, w, h, flags) != (0, 0, width, height, 0):
                raise ValueError("frame not full-size or with its own palette")
            minimum_size, position = data[position + 10], position + 11
            blocks = bytearray()
            while data[position]:
                blocks += data[position + 1:position + 1 + data[position]]
                position += data[position] + 1
            position += 1
            frames.append(lzw_decode(bytes(blocks), minimum_size))
        else:
            raise ValueError(f"unexpected GIF block 0x{data[position]:02X}")
    return width, height, frames


def midi_notes(data):
    """(format, [(tick, note)] of every note-on) of a format 0 MIDI file; checks every length."""
    kind, length, midi_format, tracks, division = struct.unpack(">4sIHHH", data[:14])
    if kind != b"MThd" or length != 6 or tracks != 1:
        raise ValueError("not a one-track Standard MIDI File")
    kind, length = struct.unpack(">4sI", data[14:22])
    track = data[22:22 + length]
    if kind != b"MTrk" or len(track) != length or len(data) != 22 + length:
        raise ValueError("track chunk of the wrong length")
    position, now, notes, sounding = 0, 0, [], set()
    while position < len(track):
        delta = 0
        while True:
            delta = delta << 7 | track[position] & 0x7F
            position += 1
            if not track[position - 1] & 0x80:
                break
        now += delta
        status = track[position]
        if status == 0xFF:
            meta, size = track[position + 1], track[position + 2]
            position += 3 + size
            if meta == 0x2F:
                if position != len(track) or sounding:
                    raise ValueError("end of track too early, or notes still sounding")
                return midi_format, notes
        elif status & 0xF0 in (0x80, 0x90):
            note = (status & 0x0F, track[position + 1])
            if status & 0xF0 == 0x90:
                notes.append((now, note[1]))
                sounding.add(note)
            else:
                sounding.discard(note)
            position += 3
        elif status & 0xF0 == 0xC0:
            position += 2
        else:
            raise ValueError(f"unexpected MIDI status 0x{status:02X}")
    raise ValueError("no end of track")


class BuiltPackages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.out = Path(cls.folder.name) / "first"
        with io.StringIO() as quiet:
            sys.stdout, saved = quiet, sys.stdout
            try:
                cls.status = make_examples.main(["make_examples.py", str(cls.out)])
            finally:
                sys.stdout = saved
        cls.archives = {name: zipfile.ZipFile(cls.out / f"{name}.zip")
                        for name in make_examples.EXAMPLES}

    @classmethod
    def tearDownClass(cls):
        for archive in cls.archives.values():
            archive.close()
        cls.folder.cleanup()

    def files(self, suffix):
        for name, archive in self.archives.items():
            for entry in archive.namelist():
                if entry.endswith(suffix):
                    yield f"{name}.zip:{entry}", archive.read(entry)

    def test_the_same_bytes_come_out_on_every_run(self):
        self.assertEqual(self.status, 0)
        again = Path(self.folder.name) / "second"
        with io.StringIO() as quiet:
            sys.stdout, saved = quiet, sys.stdout
            try:
                make_examples.main(["make_examples.py", str(again)])
            finally:
                sys.stdout = saved
        for name in make_examples.EXAMPLES:
            first = (self.out / f"{name}.zip").read_bytes()
            self.assertEqual(first, (again / f"{name}.zip").read_bytes(), name)

    def test_entries_are_sorted_files_with_fixed_times(self):
        for name, archive in self.archives.items():
            names = archive.namelist()
            self.assertEqual(names, sorted(names), name)
            self.assertIn("config.spc", names, name)
            for info in archive.infolist():
                self.assertFalse(info.is_dir(), f"{name}: {info.filename}")
                self.assertEqual(info.date_time, make_examples.ZIP_TIME, f"{name}: {info.filename}")
            self.assertIsNone(archive.testzip(), name)

    def test_one_user_theme_and_one_system_theme(self):
        kinds = set()
        for name, archive in self.archives.items():
            _, settings, _ = make_examples.read_description(archive.read("config.spc"))
            kinds.add(settings["theme_type"])
        self.assertEqual(kinds, {"normal", "standard"})

    def test_every_png_is_a_picture(self):
        seen = 0
        for where, data in self.files(".png"):
            width, height, bpp, rows = png_pixels(data)
            self.assertEqual(len(rows), height, where)
            colours = {row[i:i + bpp] for row in rows for i in range(0, width * bpp, bpp)}
            self.assertGreater(len(colours), 8, f"{where} is nearly flat")
            seen += 1
        self.assertGreater(seen, 0)

    def test_animations_decode_to_moving_frames(self):
        seen = 0
        for where, data in self.files(".gif"):
            width, height, frames = gif_frames(data)
            self.assertGreater(len(frames), 1, where)
            for number, pixels in enumerate(frames):
                self.assertEqual(len(pixels), width * height, f"{where} frame {number}")
            self.assertGreater(len(set(frames)), 1, f"{where} does not move")
            seen += 1
        self.assertGreater(seen, 0)

    def test_ringtones_are_midi_melodies(self):
        seen = 0
        for where, data in self.files(".mid"):
            midi_format, notes = midi_notes(data)
            self.assertEqual(midi_format, 0, where)
            self.assertGreaterEqual(len({note for _, note in notes}), 2, f"{where} has no tune")
            seen += 1
        self.assertGreater(seen, 0)

    def test_texts_are_utf8_with_the_ampersand_decoded(self):
        spc = self.archives["amber_dusk"].read("config.spc")
        texts = [v for element in make_examples.ElementTree.fromstring(spc).iter()
                 for v in element.attrib.values()]
        self.assertIn("Moss & Fern Studio", texts)
        self.assertIn("Inès Moreau-Dalgård", texts)
        self.assertIn(b"Moss &amp; Fern Studio", spc)


class Lzw(unittest.TestCase):
    def test_round_trip_through_table_resets(self):
        noise = make_examples.Random(1)
        cases = {
            "empty": b"",
            "one byte": b"\x07",
            "long run": b"\x00" * 5000,
            "noise past 4096 codes": bytes(int(noise.next() * 256) for _ in range(30000)),
            "few colours": bytes(int(noise.next() * 3) for _ in range(20000)),
        }
        for case, data in cases.items():
            self.assertEqual(lzw_decode(make_examples.lzw(data), 8), data, case)


class Checks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shipped = {name: make_examples.package_entries(name) for name in make_examples.EXAMPLES}

    def setUp(self):
        self.entries = dict(self.shipped["harbour_night"])

    def test_a_declared_file_missing_from_the_package_is_reported(self):
        del self.entries["icons/camera.png"]
        problems = make_examples.package_problems("harbour_night", self.entries)
        self.assertTrue(any("icons/camera.png" in p for p in problems), problems)

    def test_a_colour_beyond_the_scheme_is_reported(self):
        scheme = self.entries["harbour_night.col"].decode("ascii").split("\n")
        self.entries["harbour_night.col"] = "\n".join(scheme[:20]).encode("ascii")
        problems = make_examples.package_problems("harbour_night", self.entries)
        self.assertTrue(any("names colour 21" in p for p in problems), problems)

    def test_the_shipped_examples_pass(self):
        self.assertEqual(make_examples.package_problems("harbour_night", self.entries), [])

    def test_a_skin_image_key_no_example_uses_is_reported(self):
        spc = self.entries["config.spc"].decode("utf-8")
        self.entries["config.spc"] = spc.replace('key="scroll_thumb"', 'key="unused"').encode()
        packages = {"harbour_night": self.entries, "amber_dusk": self.shipped["amber_dusk"]}
        problems = make_examples.coverage_problems(packages)
        self.assertTrue(any("scroll_thumb" in p for p in problems), problems)

    def test_tag_lines_are_cut_like_the_converter_cuts_them(self):
        cases = [
            ("k1 : A.B.Image", [("k1", "A.B.Image")]),
            ("a:b:c", [("a", "b")]),
            (":a:b", [("a", "b")]),
            ("a::b", [("a", "b")]),
            ("a:", []),
            ("no colon", []),
            ("   # comment : x", []),
            ("7 : A.B.color\r", [("7", "A.B.color")]),
        ]
        for line, expected in cases:
            self.assertEqual(make_examples.read_tags(line), expected, line)

    def test_tags_the_compiler_cannot_take_are_reported(self):
        cases = [
            ("img", "IdleScreen.Background.image.Image", False),
            ("7", "IdleScreen.Clock.color", False),
            ("img", "IdleScreen.Background.image", True),        # image without the marker
            ("7", "IdleScreen.Clock.color.Image", True),         # colour in an image field
            ("img", "IdleScreen.image", True),                   # no field below the table
            ("img", "IdleScreen.Back.image.More.Image", True),   # a node below a field
            ("img", "IdleScreen.Back.end.Image", True),          # a Lua keyword
            ("img", "Idle-Screen.Back.image.Image", True),       # not a Lua name
            ("img", "IdleScreen.Back.Table.Image", True),        # the last node is a table
            ("Idle_Wallpaper", "IdleScreen.Back.image.Image", True),  # content, never skin
        ]
        for key, tag, bad in cases:
            problems = make_examples.tag_problems("M", [(key, tag)])
            self.assertEqual(bool(problems), bad, f"{key} : {tag} -> {problems}")


if __name__ == "__main__":
    unittest.main()
