#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets named below into fuzz/corpus/<target>/; the folders
of targets whose seeds are kept by hand (package_check_fuzz) are left as they are.

The seeds are small, built in code and the same bytes on every run (fixed zip dates, no
randomness), so the committed corpus can be checked by running this script again. The tag files
in convtags/ give the theme script seeds their real paths.
"""
import base64
import hashlib
import io
import pathlib
import shutil
import struct
import sys
import zipfile
import zlib

FUZZ = pathlib.Path(__file__).resolve().parent
ROOT = FUZZ.parent
CORPUS = FUZZ / "corpus"
ZIP_DATE = (2024, 5, 17, 10, 30, 0)

SPC_FULL = """<?xml version="1.0" encoding="UTF-8"?>
<theme>
  <watermark text="Sunset &amp; Sea"/>
  <headline text="Evening"/>
  <description text="A warm theme"/>
  <model name="Kestrel_K200"/>
  <model name="Heron_H350"/>
  <txt label="Title:" text="Amber Dusk"/>
  <txt label="Author:" text="A"/>
  <txt label="Author:" text="B"/>
  <url label="URL:" text="http://example.invalid/t?a=1&amp;b=2"/>
  <txt label="Price:" text="0.99"/>
  <txt label="Version:" text="1.0"/>
  <txt label="Published:" text="2024-05-17"/>
  <txt label="Resolution:" text="128x160"/>
  <txt label="Vendor:" text="V"/>
  <txt label="Title: " text="ignored"/>
  <set name="theme_type" value="standard"/>
  <res key="idle_background" file="images\\idle.png"/>
  <res key="skin_scheme" file="scheme.col"/>
  <res key="standard_ringtone" file="sounds/ring.mid"/>
</theme>
"""

SPC_SEEDS = {
    "full.spc": SPC_FULL,
    "crlf.spc": SPC_FULL.replace("\n", "\r\n"),
    "minimal.spc": '<t><res k="skin_scheme" f="a.col"/><model m="M"/></t>',
    "climbing.spc": '<t><res k="a" f="../x.png"/><res k="b" f="/etc/x"/>'
                    '<res k="c" f="C:\\x"/><res k="d" f="a\\..\\..\\x"/><res k="e" f="ok.png"/></t>',
    "missing_values.spc": "<t><txt/><txt label=\"Title:\"/><res k=\"only\"/><set/><model/>"
                          "<watermark/></t>",
    "entities.spc": '<?xml version="1.0"?>\n<!DOCTYPE t [\n<!ENTITY a "aaaaaaaaaa">\n'
                    '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">\n<!ENTITY c "&b;&b;&b;&b;&b;&b;">\n'
                    '<!ENTITY x SYSTEM "file:///etc/passwd">\n]>\n'
                    '<t><headline text="&c;"/><description text="&x;"/><txt l="Title:" t="&#65;&#x42;&lt;"/></t>',
    "dtd.spc": '<!DOCTYPE t SYSTEM "http://example.invalid/t.dtd" [<!ELEMENT t ANY>'
               '<!ATTLIST t a (x|y) "x"><!NOTATION n SYSTEM "n"><!ENTITY u SYSTEM "u" NDATA n>]>'
               '<?pi data?><!-- c --><t a="y"><![CDATA[text]]></t>',
    "latin1.spc": '<?xml version="1.0" encoding="ISO-8859-1"?><t><txt l="Title:" t="caf\xe9"/></t>',
    "truncated.spc": SPC_FULL[: len(SPC_FULL) // 2],
    "empty.spc": "",
}

COL_HEADER = "Amber Dusk\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"
COL_SEEDS = {
    "six_lines.col": "Scheme\n2\n3\n4\n5\n6\n",
    "colours.col": COL_HEADER + "255 128 0 1\r\n  10   20 30 1\r\n0 0 0 0\r\n1 2 3\r\n",
    "odd_numbers.col": COL_HEADER + "-5 +7 2147483648 1\n-2147483649 99999999999 0x10 1\n"
                       "1\t2\t3\t4\n 12abc  -  x 1\n\n",
    "no_line_end.col": "S\n\n\n\n\n\n1 2 3 4",
    "empty.col": "",
}

TAG_SEEDS = {
    "syntax.zel": "# comment\n   # spaced comment\n\nk1 : A.B.Image\na:b:c\n:a:b\na::b\na:\n"
                  "no colon\n7:Theme.Colors.text\n7 : Theme.Colors.back\r\nK1:x\n\t key\t:\ttag\t\n",
    "empty.zel": "",
}


def zip_bytes(entries, compression=zipfile.ZIP_DEFLATED, force_zip64=False):
    """A zip archive of (name, data) pairs; a name ending in "/" is a folder."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, ZIP_DATE)
            info.compress_type = zipfile.ZIP_STORED if name.endswith("/") else compression
            info.external_attr = 0x10 if name.endswith("/") else 0x20
            with archive.open(info, "w", force_zip64=force_zip64) as member:
                member.write(data)
    return out.getvalue()


def unix_link_zip(name, target):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        info = zipfile.ZipInfo(name, ZIP_DATE)
        info.create_system = 3
        info.external_attr = 0o120777 << 16
        archive.writestr(info, target)
        archive.writestr(zipfile.ZipInfo("config.spc", ZIP_DATE), SPC_SEEDS["minimal.spc"])
    return out.getvalue()


def zip64_everywhere(entries, local_zip64=True):
    """Stored entries whose sizes and offsets stand only in zip64 extra fields, as some writers
    make them; local_zip64 puts them into the local headers too."""
    dos_time, dos_date = (10 << 11) | (30 << 5), ((2024 - 1980) << 9) | (5 << 5) | 17
    body, directory = b"", b""
    for name, data in entries:
        name = name.encode()
        crc = zlib.crc32(data)
        offset = len(body)
        if local_zip64:
            sizes, extra = (0xFFFFFFFF, 0xFFFFFFFF), struct.pack("<HHQQ", 1, 16, len(data), len(data))
        else:
            sizes, extra = (len(data), len(data)), b""
        body += struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 0, dos_time, dos_date, crc,
                            sizes[0], sizes[1], len(name), len(extra)) + name + extra + data
        extra = struct.pack("<HHQQQ", 1, 24, len(data), len(data), offset)
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 45, 45, 0, 0, dos_time,
                                 dos_date, crc, 0xFFFFFFFF, 0xFFFFFFFF, len(name), len(extra), 0,
                                 0, 0, 0x20, 0xFFFFFFFF) + name + extra
    count, start = len(entries), len(body)
    end64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count,
                        len(directory), start)
    locator = struct.pack("<IIQI", 0x07064B50, 0, start + len(directory), 1)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(directory), start, 0)
    return body + directory + end64 + locator + end


def structured(entries):
    """The input-step target's own form: flags, name length, name, 16-bit data length, data."""
    out = bytearray()
    for flags, name, data in entries:
        out += bytes([flags, len(name)]) + name + struct.pack("<H", len(data)) + data
    return bytes(out)


def package_files():
    return [
        ("config.spc", SPC_FULL.encode()),
        ("scheme.col", COL_SEEDS["colours.col"].encode()),
        ("images/idle.png", b"\x89PNG\r\n\x1a\n" + bytes(24)),
        ("sounds/", b""),
        ("sounds/ring.mid", b"MThd" + bytes(10)),
    ]


def package_seeds():
    files = package_files()
    minimal = [("config.spc", SPC_SEEDS["minimal.spc"].encode()),
               ("a.col", COL_SEEDS["colours.col"].encode())]
    return {
        "deflated.zip": zip_bytes(files),
        "stored.zip": zip_bytes(files, zipfile.ZIP_STORED),
        "zip64.zip": zip_bytes(minimal, force_zip64=True),
        "zip64_everywhere.zip": zip64_everywhere(minimal),
        "zip64_directory.zip": zip64_everywhere(minimal, local_zip64=False),
        "slip.zip": zip_bytes(minimal + [("../escaped.txt", b"x"), ("/abs.txt", b"x"),
                                         ("a\\..\\..\\back.txt", b"x")]),
        "link.zip": unix_link_zip("images", "/tmp"),
        "no_spc.zip": zip_bytes([("scheme.col", b"x\n")]),
        "structured_minimal": structured([(1, name.encode(), data) for name, data in minimal]),
        "structured_full": structured([(0, b"config.spc", SPC_FULL.encode()),
                                       (1, b"scheme.col", COL_SEEDS["colours.col"].encode()),
                                       (2, b"images", b"/tmp"),
                                       (6, b"images\\idle.png", b"png"),
                                       (3, b"sounds\\", b"")]),
        "structured_hostile": structured([(0, b"config.spc", SPC_SEEDS["climbing.spc"].encode()),
                                          (0, b"../x", b"x"), (0, b"dir/../../y", b"y")]),
    }


def script_text(text):
    """A text of a theme script record: every '\\' doubled, then '\\' and one more byte end it."""
    return text.replace(b"\\", b"\\\\") + b"\\|"


def script_record(operation, path, value):
    return bytes([operation]) + script_text(path) + script_text(value)


def tag_paths():
    paths = []
    for tag_file in sorted((ROOT / "convtags").glob("convtag_*.zel")):
        for line in tag_file.read_text(encoding="utf-8").splitlines():
            line = line.strip()
            if line and not line.startswith("#") and ":" in line:
                paths.append(line.split(":", 2)[1].strip())
    return paths


def script_seeds():
    # Operation bytes: '0' declare and set, '1' the same with ".Image" appended, '2' set only,
    # '3' declare only; '4' to '7' the same with the path taken as it is.
    seeds = {}
    real = tag_paths()
    records = b""
    for index, path in enumerate(real[:40]):
        value = b"idle.png" if path.endswith(".Image") else [b"255,128,0", b"-1"][index % 2]
        records += script_record(ord("4"), path.encode(), value)
    seeds["tag_paths"] = records
    seeds["worked_example"] = (script_record(ord("1"), b"A.B.pic", b"idle.png") +
                               script_record(ord("0"), b"A.B.Sub.col", b"255,0,0") +
                               script_record(ord("0"), b"A.C.txt", b"-1"))
    seeds["hostile_values"] = (
        script_record(ord("1"), b"A.B.pic", b'a"); os.exit(1) --\\\n\r\x00\x7f\xff.png') +
        script_record(ord("0"), b"A.B.c1", b"1,2,3) os.exit(1) --") +
        script_record(ord("0"), b"A.B.c2", b" -1 , 2 ,3 ") +
        script_record(ord("0"), b"A.B.c3", b"--1") +
        script_record(ord("0"), b"A.B.c4", b"1 2") +
        script_record(ord("0"), b"A.B.c5", b"") +
        script_record(ord("0"), b"A.B.c6", b"]] ..[[ \"\\"))
    seeds["long_number_list"] = script_record(ord("0"), b"A.B.Sub.Deep.col",
                                              b",".join([b"1"] * 300))
    seeds["odd_paths"] = (
        script_record(ord("4"), b"..A...B..x..Image", b"idle.png") +
        script_record(ord("4"), b"A.B.x.y", b"1,2,3") +
        script_record(ord("4"), b"A.B.Sub.Image", b"idle.png") +
        script_record(ord("4"), b"A", b"1") +
        script_record(ord("4"), b"", b"1") +
        script_record(ord("6"), b"A.B.x", b"9,9,9") +
        script_record(ord("6"), b"A.Z.nothing", b"1") +
        script_record(ord("3"), b"A.B.bare", b"") +
        script_record(ord("0"), b"end.if.local", b"0,0,0"))
    return seeds


def put_text(text):
    return struct.pack("<I", len(text)) + text


def skin_bytes(images, tree):
    """A skin file: images are (path, bytes); tree is the encoded root table."""
    data = b""
    image_list = struct.pack("<I", len(images))
    offset = 16
    for path, content in images:
        image_list += put_text(path) + struct.pack("<QQ", offset, len(content))
        image_list += hashlib.sha256(content).digest()
        data += content
        offset += len(content)
    index = image_list + tree
    header = b"ZELSKIN\x00" + struct.pack("<II", 1, 0)
    footer = struct.pack("<QQ", offset, len(index)) + hashlib.sha256(index).digest() + b"ZSKNEND\x00"
    return header + data + index + footer


def table(entries):
    return struct.pack("<I", len(entries)) + b"".join(put_text(name) + value for name, value in entries)


def skin_seeds():
    fields = table([
        (b"a_none", b"\x04"),
        (b"b_rgb", b"\x03\xff\x80\x00"),
        (b"c_int", b"\x05" + struct.pack("<q", -7)),
        (b"d_text", b"\x06" + put_text(b"caf\xc3\xa9 \xff")),
        (b"e_bool", b"\x07\x01"),
        (b"f_pic", b"\x02" + struct.pack("<I", 0)),
    ])
    tree = table([(b"IdleScreen", b"\x01" + table([(b"Background", b"\x01" + fields)])),
                  (b"Theme", b"\x01" + table([(b"major", b"\x05" + struct.pack("<q", 1))]))])
    images = [(b"./res/images/idle.png", b"\x89PNG" + bytes(12)), (b"./res/images/z.png", b"z")]
    full = skin_bytes(images, tree)
    return {
        "full.bar": full,
        "empty.bar": skin_bytes([], table([])),
        "deep.bar": skin_bytes([], b"".join([struct.pack("<I", 1) + put_text(b"T") + b"\x01"] * 8) +
                               struct.pack("<I", 0)),
        "truncated.bar": full[:-20],
        "bad_digest.bar": full[:20] + b"\x00" + full[21:],
    }


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_bytes(width, height, colour_type, rows):
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))


def inflating_png(inflated):
    """A 1 x 1 RGBA PNG whose image data inflates to far more than its one row of 5 bytes."""
    header = struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(bytes(inflated), 9)) + png_chunk(b"IEND", b""))


def empty_scans_jpeg(width, height, scans):
    """A greyscale progressive JPEG of empty blocks: a DC scan, then scans of one AC coefficient
    each, every one a run of empty blocks, in a valid progression."""
    def segment(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data

    def entropy(bits):
        bits += "1" * (-len(bits) % 8)
        out = bytearray()
        for at in range(0, len(bits), 8):
            out.append(int(bits[at:at + 8], 2))
            if out[-1] == 0xFF:
                out.append(0)
        return bytes(out)

    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    runs, left = "", blocks
    while left:
        run = min(left, 32767)
        r = run.bit_length() - 1
        runs += format(r, "04b") + (format(run - (1 << r), "0%db" % r) if r else "")
        left -= run
    out = b"\xff\xd8" + segment(0xDB, b"\x00" + b"\x01" * 64)
    out += segment(0xC2, b"\x08" + struct.pack(">HH", height, width) + b"\x01\x01\x11\x00")
    out += segment(0xC4, b"\x00\x01" + bytes(15) + b"\x00")
    out += segment(0xC4, b"\x10" + bytes(3) + b"\x0f" + bytes(12) + bytes(r << 4 for r in range(15)))
    out += segment(0xDA, b"\x01\x01\x00\x00\x00\x00") + entropy("0" * blocks)
    written = 1
    for k in range(1, 64):
        for low in range(13, -1, -1):
            if written == scans:
                return out + b"\xff\xd9"
            high = 0 if low == 13 else low + 1
            out += segment(0xDA, b"\x01\x01\x00" + bytes([k, k, high << 4 | low])) + entropy(runs)
            written += 1
    return out + b"\xff\xd9"


def bmp_bytes(width, height, pixel):
    row = (pixel * width).ljust((3 * width + 3) // 4 * 4, b"\x00")
    data = row * height
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


TWO_FRAME_GIF = (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff"
                 b",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00"
                 b",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4c\x01\x00;")


# A 4 x 4 baseline JPEG as stb_image_write writes it (Python's library has no JPEG encoder).
TINY_JPEG = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wCEAAMCAgMCAgMDAwMEAwMEBQgFBQQEBQoHBwYIDAoMDAsKCwsNDhIQDQ4R"
    "DgsLEBYQERMUFRUVDA8XGBYUGBIUFRQBAwQEBQQFCQUFCRQNCw0UFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQU"
    "FBQUFBQUFBQUFBQUFBQUFBQUFBQUFP/AABEIAAQABAMBIgACEQEDEQH/xAGiAAABBQEBAQEBAQAAAAAAAAAAAQID"
    "BAUGBwgJCgsQAAIBAwMCBAMFBQQEAAABfQECAwAEEQUSITFBBhNRYQcicRQygZGhCCNCscEVUtHwJDNicoIJChYX"
    "GBkaJSYnKCkqNDU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6g4SFhoeIiYqSk5SVlpeYmZqi"
    "o6Slpqeoqaqys7S1tre4ubrCw8TFxsfIycrS09TV1tfY2drh4uPk5ebn6Onq8fLz9PX29/j5+gEAAwEBAQEBAQEB"
    "AQAAAAAAAAECAwQFBgcICQoLEQACAQIEBAMEBwUEBAABAncAAQIDEQQFITEGEkFRB2FxEyIygQgUQpGhscEJIzNS"
    "8BVictEKFiQ04SXxFxgZGiYnKCkqNTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqCg4SFhoeI"
    "iYqSk5SVlpeYmZqio6Slpqeoqaqys7S1tre4ubrCw8TFxsfIycrS09TV1tfY2dri4+Tl5ufo6ery8/T19vf4+fr/"
    "2gAMAwEAAhEDEQA/AJ/B/gnw74mgu31HR0keA2wi+yXdzZoiS2Vvc+WEt5Y12o1w6JkErGsaZIQV0H/CpPBn/QEn"
    "/wDB3qX/AMk1B8Mv+PTUv+4d/wCmiwrs6+ulltCTveS9JzS+SUkl8kfFyqzm+aW/oj//2Q==")


def utf16_descriptor(text):
    return b"\xff\xfe" + text.encode("utf-16-le")


def preview_seeds():
    rgba = png_bytes(4, 3, 6, [bytes(range(16 * y, 16 * y + 16)) for y in range(3)])
    grey = png_bytes(2, 2, 0, [b"\x00\xff", b"\x80\x40"])
    bmp = bmp_bytes(3, 2, b"\x10\x80\xf0")
    fields = table([(b"image", b"\x02" + struct.pack("<I", 0))])
    colours = table([(b"text_color", b"\x03\xfa\xe1\xbe"), (b"unset", b"\x04")])
    tree = table([(b"IdleScreen", b"\x01" + table([(b"Background", b"\x01" + fields),
                                                   (b"Date", b"\x01" + colours)]))])
    skin = skin_bytes([(b"./res/images/idle.png", rgba)], tree)
    package = zip_bytes([
        ("t-skin.bar", skin),
        ("t-skin-bar.cdf", utf16_descriptor("<content-descriptor> <content-data>  <content-uri>"
                                            "t-skin-bar</content-uri> </content-data>"
                                            "</content-descriptor>")),
        ("t-wallpaper.png", grey),
    ])
    return {
        "rgba.png": rgba,
        "grey.png": grey,
        "two_frames.gif": TWO_FRAME_GIF,
        "plain.bmp": bmp,
        "tiny.jpg": TINY_JPEG,
        "png_bomb.png": png_bytes(5000, 4000, 6, [])[:33],
        "inflating.png": inflating_png(1 << 20),
        "many_scans.jpg": empty_scans_jpeg(64, 64, 120),
        "huge_screen.gif": b"GIF89a" + struct.pack("<HH", 4097, 4096) + TWO_FRAME_GIF[10:],
        "package.zip": package,
        "stored_package.zip": zip_bytes([("t-skin.bar", skin)], compression=zipfile.ZIP_STORED),
    }


SECRET = "0123456789abcdef0123456789abcdef"
# The Host header, the Cookie header and the token, parted by zero bytes.
ADMISSION_SEEDS = {
    "token.txt": f"127.0.0.1:8123\0\0{SECRET}",
    "cookie.txt": f"localhost:8123\0a=1; zel_token={SECRET}\0",
    "foreign.txt": f"attacker.example:8123\0zel_token={SECRET}\0{SECRET}",
    "empty.txt": "",
}


def write_corpus(target, seeds):
    folder = CORPUS / target
    for name, content in seeds.items():
        (folder / name).write_bytes(content if isinstance(content, bytes) else content.encode("latin-1"))


def main():
    targets = {
        "spc_reader_fuzz": SPC_SEEDS,
        "skin_scheme_fuzz": COL_SEEDS,
        "conv_tags_fuzz": dict(TAG_SEEDS, **{p.name: p.read_bytes()
                                             for p in sorted((ROOT / "convtags").glob("*.zel"))}),
        "input_package_fuzz": package_seeds(),
        "theme_script_fuzz": script_seeds(),
        "skin_dump_fuzz": skin_seeds(),
        "preview_fuzz": preview_seeds(),
        "serve_admission_fuzz": ADMISSION_SEEDS,
    }
    for target, seeds in targets.items():
        folder = CORPUS / target
        if folder.exists():
            shutil.rmtree(folder)
        folder.mkdir(parents=True)
        write_corpus(target, seeds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
