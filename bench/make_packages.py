#!/usr/bin/env python3
"""Builds the Norvek packages that scripts/bench.sh converts.

Usage: python3 bench/make_packages.py OUTDIR [NAME ...]

NAME is one of:
  large      64 MiB of content for the Kestrel K200: half JPEG/MP3-like bytes that do not
             compress, half WAV/BMP-like data that does, and a handful of skin images
  large-512  the same content, 512 MiB of it (for the memory check; slow to build)
  many       2,000 content files and skin images of 1 to 8 KiB each, for the Heron H350
  typical    a 1 MiB theme for the Heron H350: 20 skin images, a wallpaper and 3 ringtones
  text       a text-heavy 4 MiB theme for the Heron H350: MIDI ringtones that carry mostly text
             (lyrics and comments, as compressible as prose) and 20 skin images
Without a NAME, large, many, typical and text are built. Each package is written as OUTDIR/NAME.zip.

Every byte comes from generators seeded by the file's name, and the zip entries carry a fixed
time stamp, so two runs give the same packages. Only Python's standard library is used.
"""

import hashlib
import math
import random
import struct
import sys
import zipfile
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
TAG_FOLDER = HERE.parent / "convtags"
ZIP_TIME = (2025, 10, 1, 12, 0, 0)
MIB = 1024 * 1024
CHUNK = 1024 * 1024
FIRST_COLOUR_LINE = 7
COLOUR_LINES = 40

# Content keys with their own output names: two files under one of these keys would end up
# under the same final name in the output package.
CONTENT_KEYS = [
    ("Idle_Wallpaper", "jpeg"), ("wallpaper_external", "jpeg"),
    ("standard_ringtone", "mp3"), ("standard_msg_ringtone", "mp3"),
    ("switch_on_melody", "wav"), ("switch_off_melody", "wav"),
    ("screensaver_image", "bmp"), ("pin_input_image", "bmp"),
]
EXTENSIONS = {"jpeg": ".jpg", "mp3": ".mp3", "wav": ".wav", "bmp": ".bmp"}
# Content keys that the "many" package spreads its content files over.
MANY_CONTENT_KEYS = [
    "Idle_Wallpaper", "wallpaper_external", "screensaver_image", "pin_input_image",
    "incorrect_pin_input_animation", "netsearch_animation", "switch_on_animation",
    "switch_off_animation", "standard_ringtone", "standard_msg_ringtone", "video_call_ringtone",
    "open_clam_melody", "close_clam_melody", "open_slider_melody", "close_slider_melody",
    "switch_on_melody", "switch_off_melody",
]
MANY_KINDS = ["jpeg", "jpeg", "bmp", "bmp", "jpeg", "jpeg", "jpeg", "jpeg", "mp3", "mp3", "mp3",
              "wav", "wav", "wav", "wav", "wav", "wav"]


def seeded(name):
    return random.Random(int.from_bytes(hashlib.sha256(name.encode()).digest()[:8], "little"))


# ---------------------------------------------------------------------------------------------
# File contents, each a generator of byte chunks of about CHUNK bytes, `size` bytes in all.

def jpeg_like(rng, size):
    """A JFIF header, then entropy-coded data, which does not compress."""
    head = b"\xff\xd8\xff\xe0" + struct.pack(">H", 16) + b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    yield head
    left = size - len(head) - 2
    while left > 0:
        n = min(CHUNK, left)
        yield rng.randbytes(n)
        left -= n
    yield b"\xff\xd9"


def mp3_like(rng, size):
    """An ID3 header, then frames of 417 bytes: a frame header and coded audio."""
    yield b"ID3\x03\x00\x00\x00\x00\x00\x00"
    left = size - 10
    frames_per_chunk = CHUNK // 417
    while left > 0:
        chunk = b"".join(b"\xff\xfb\x90\x64" + rng.randbytes(413) for _ in range(frames_per_chunk))
        yield chunk[:left]
        left -= len(chunk)


def wav_like(rng, size):
    """16-bit stereo PCM: tones that change every chunk, with noise in the low bits."""
    data_size = size - 44
    yield (b"RIFF" + struct.pack("<I", size - 8) + b"WAVEfmt " +
           struct.pack("<IHHIIHH", 16, 1, 2, 44100, 44100 * 4, 4, 16) +
           b"data" + struct.pack("<I", data_size))
    noise = bytes(b & 0x0F for b in range(256))
    left = data_size
    while left > 0:
        n = min(CHUNK, left)
        samples = n // 2 + 1
        period = rng.randrange(40, 400)
        loud = rng.randrange(20, 120)
        cycle = bytes((int(128 + loud * math.sin(2 * math.pi * i / period)) & 0xFF)
                      for i in range(period))
        high = (cycle * (samples // period + 1))[:samples]
        low = rng.randbytes(samples).translate(noise)
        pcm = bytearray(2 * samples)
        pcm[0::2] = low
        pcm[1::2] = high
        yield bytes(pcm[:n])
        left -= n


def bmp_like(rng, size):
    """A 24-bit bitmap: smooth gradients with a little noise, row after row."""
    width = 1024
    row = width * 3
    data_size = size - 54
    height = data_size // row + 1
    yield (b"BM" + struct.pack("<IHHI", size, 0, 0, 54) +
           struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, data_size, 2835, 2835, 0, 0))
    small = bytes((b & 0x01) for b in range(256))
    left = data_size
    y = 0
    base = b""
    while left > 0:
        rows = []
        for _ in range(CHUNK // row + 1):
            if y % 16 == 0:
                base = bytes(((x * 200) // row + y // 4) % 240 for x in range(row))
            shift = rng.randrange(0, 6) * 3
            plain = base[shift:] + base[:shift]
            noisy = int.from_bytes(plain, "little") + int.from_bytes(
                rng.randbytes(row).translate(small), "little")
            rows.append(noisy.to_bytes(row, "little"))
            y += 1
        chunk = b"".join(rows)[:left]
        yield chunk
        left -= len(chunk)


def png_like(rng, size):
    """A PNG signature and header, then compressed pixel data (random bytes) and the end."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    head = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 64, 64, 8, 6, 0, 0, 0))
    tail = chunk(b"IEND", b"")
    body = max(0, size - len(head) - len(tail) - 12)
    yield head + chunk(b"IDAT", rng.randbytes(body)) + tail


def png_image(rng, size):
    """A PNG that decodes: 16 pixels wide, rows of random colours stored uncompressed, so that
    it holds about `size` bytes."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    width = 16
    row = 1 + 3 * width
    height = max(1, (size - 80) // row)
    pixels = b"".join(b"\x00" + rng.randbytes(row - 1) for _ in range(height))
    yield (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(pixels, 0)) + chunk(b"IEND", b""))


def text_like(rng, size):
    """A MIDI header, then sentences of made-up words, the common words far more frequent."""
    syllables = ["ka", "lo", "mi", "ne", "ra", "to", "su", "vi", "de", "po",
                 "an", "el", "is", "or", "un", "th", "ch", "st", "er", "in"]
    words = ["".join(rng.choice(syllables) for _ in range(rng.randrange(1, 4))) for _ in range(3000)]
    weights = [1.0 / (i + 1) for i in range(len(words))]
    head = b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96)
    lines = []
    left = size - len(head)
    while left > 0:
        sentence = " ".join(rng.choices(words, weights, k=rng.randrange(4, 18))).capitalize()
        line = sentence + rng.choice([". ", ". ", ", ", "! ", "? ", ".\n", ".\n\n"])
        lines.append(line)
        left -= len(line)
    yield head + "".join(lines).encode("ascii")[:size - len(head)]


MAKERS = {"jpeg": jpeg_like, "mp3": mp3_like, "wav": wav_like, "bmp": bmp_like, "png": png_like,
          "image": png_image, "midi": text_like}


# ---------------------------------------------------------------------------------------------
# Description file and skin scheme

def read_tags(model):
    """(key, tag) pairs of the model's tag file, cut the way ZEL's reader cuts them."""
    pairs = []
    for line in (TAG_FOLDER / f"convtag_{model}.zel").read_text(encoding="ascii").split("\n"):
        line = line.strip(" \t\n\v\f\r")
        if not line or line.startswith("#"):
            continue
        tokens = [t for t in line.split(":") if t]
        if len(tokens) >= 2 and tokens[0].strip() and tokens[1].strip():
            pairs.append((tokens[0].strip(), tokens[1].strip()))
    return pairs


def skin_image_keys(model):
    keys = []
    for key, _ in read_tags(model):
        if not key[0].isdigit() and key not in keys:
            keys.append(key)
    return keys


def highest_colour(model):
    return max(int(key) for key, _ in read_tags(model) if key.isdigit())


def config_spc(title, model, resources):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<theme>",
             f'  <txt label="Title:" value="{title}"/>',
             '  <txt label="Author:" value="Bench Maker"/>',
             '  <txt label="Published:" value="2025-10-01"/>',
             '  <txt label="Version:" value="1.0"/>',
             '  <txt label="Resolution:" value="240x320"/>',
             '  <txt label="Vendor:" value="Bench Works"/>',
             '  <txt label="Price:" value="0"/>',
             '  <url label="URL:" value="http://themes.example.com/bench"/>',
             '  <watermark value="bench"/>',
             '  <headline value="A theme made to be converted many times"/>',
             '  <description value="Generated content of a known size."/>',
             f'  <model value="{model}"/>',
             '  <set name="theme_type" value="normal"/>',
             '  <res key="text_colors" file="scheme.col"/>']
    lines += [f'  <res key="{key}" file="{file}"/>' for key, file in resources]
    lines.append("</theme>")
    return ("\n".join(lines) + "\n").encode("utf-8")


def skin_scheme(rng, model):
    count = max(COLOUR_LINES, highest_colour(model) - FIRST_COLOUR_LINE + 1)
    lines = ["Bench", "Norvek skin scheme", "format 2", "display 240x320", f"colours {count}",
             "red green blue flag"]
    for _ in range(count):
        lines.append(f"{rng.randrange(256)} {rng.randrange(256)} {rng.randrange(256)} "
                     f"{rng.choice((1, 1, 1, 0))}")
    return ("\n".join(lines) + "\n").encode("ascii")


# ---------------------------------------------------------------------------------------------
# Packages: lists of (key, archive name, maker, size)

def large_files(total):
    share = total // len(CONTENT_KEYS)
    files = []
    for key, kind in CONTENT_KEYS:
        files.append((key, f"content/{key.lower()}{EXTENSIONS[kind]}", kind, share))
    for key in skin_image_keys("Kestrel_K200")[:6]:
        files.append((key, f"skin/{key}.png", "png", 48 * 1024))
    return "Kestrel_K200", "Bench Large", files


def many_files():
    rng = seeded("many")
    files = []
    for i in range(1000):
        slot = i % len(MANY_CONTENT_KEYS)
        kind = MANY_KINDS[slot]
        name = f"content/c{i:04d}{EXTENSIONS[kind]}"
        files.append((MANY_CONTENT_KEYS[slot], name, kind, rng.randrange(1024, 8 * 1024 + 1)))
    keys = skin_image_keys("Heron_H350")
    for i in range(1000):
        files.append((keys[i % len(keys)], f"skin/s{i:04d}.png", "png",
                      rng.randrange(1024, 8 * 1024 + 1)))
    return "Heron_H350", "Bench Many", files


def typical_files():
    keys = skin_image_keys("Heron_H350")
    files = [("Idle_Wallpaper", "wallpaper.jpg", "jpeg", 300 * 1024),
             ("standard_ringtone", "sounds/ring.mp3", "mp3", 220 * 1024),
             ("standard_msg_ringtone", "sounds/message.mp3", "mp3", 60 * 1024),
             ("switch_on_melody", "sounds/power_on.wav", "wav", 100 * 1024)]
    for i in range(20):
        files.append((keys[i % len(keys)], f"skin/image{i:02d}.png", "png", 18 * 1024))
    return "Heron_H350", "Bench Typical", files


def text_files():
    keys = skin_image_keys("Heron_H350")
    melodies = ["standard_ringtone", "standard_msg_ringtone", "video_call_ringtone",
                "open_clam_melody", "close_clam_melody", "open_slider_melody",
                "close_slider_melody", "switch_on_melody"]
    files = [(key, f"sounds/{key}.mid", "midi", 512 * 1024) for key in melodies]
    for i in range(20):
        files.append((keys[i % len(keys)], f"skin/image{i:02d}.png", "png", 18 * 1024))
    return "Heron_H350", "Bench Text", files


PACKAGES = {
    "large": lambda: large_files(64 * MIB),
    "large-512": lambda: large_files(512 * MIB),
    "many": many_files,
    "typical": typical_files,
    "text": text_files,
}


def entry_info(name):
    info = zipfile.ZipInfo(name, date_time=ZIP_TIME)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 0  # MS-DOS attributes, as the Norvek tools write them
    info.external_attr = 0x20
    return info


def write_theme(path, seed, model, title, files):
    """Writes a package of the files (key, archive name, maker, size), each seeded by `seed`
    and its name; the package appears whole at `path` or not at all."""
    resources = [(key, name) for key, name, _, _ in files]
    partial = path.with_suffix(".part")
    with zipfile.ZipFile(partial, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=6) as archive:
        archive.writestr(entry_info("config.spc"), config_spc(title, model, resources))
        archive.writestr(entry_info("scheme.col"), skin_scheme(seeded(seed + "/scheme"), model))
        for _, name, kind, size in files:
            with archive.open(entry_info(name), "w") as entry:
                for piece in MAKERS[kind](seeded(seed + "/" + name), size):
                    entry.write(piece)
    partial.replace(path)


def write_package(path, package):
    model, title, files = PACKAGES[package]()
    write_theme(path, package, model, title, files)


def main(argv):
    if len(argv) < 2 or argv[1].startswith("-"):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    out = Path(argv[1])
    names = argv[2:] or ["large", "many", "typical", "text"]
    unknown = [n for n in names if n not in PACKAGES]
    if unknown:
        print(f"unknown package: {' '.join(unknown)}", file=sys.stderr)
        return 2
    out.mkdir(parents=True, exist_ok=True)
    for name in names:
        write_package(out / f"{name}.zip", name)
        print(out / f"{name}.zip")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
