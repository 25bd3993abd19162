#!/usr/bin/env python3
"""Builds catalogs of Norvek packages for the catalog tests and scripts/bench.sh.

Usage: python3 bench/make_catalog.py OUTDIR KIND [COUNT]

KIND is one of:
  mixed    small packages for both handset models, a few in sub-folders, and every sixth one
           broken on purpose (see BROKEN); COUNT defaults to 36
  typical  the 1 MiB "typical" package of make_packages.py, each with its own bytes;
           COUNT defaults to 200
  empty    packages with a description file and a skin scheme and no content at all;
           COUNT defaults to 10000

The packages are OUTDIR/<kind>-NNNNN.zip (mixed ones also under OUTDIR/more/), each seeded by
its name, so two runs give the same catalog. The names of the broken packages of a mixed
catalog, one a line with the way each is broken, go to OUTDIR/broken.txt.
"""

import sys
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_packages as packages  # noqa: E402

MODELS = ["Heron_H350", "Kestrel_K200"]


def small_files(number):
    """A wallpaper, a ringtone and a few skin images, a few KiB each, sizes varying by number;
    the images decode, so that a sound package converts without an error finding."""
    model = MODELS[number % len(MODELS)]
    keys = packages.skin_image_keys(model)
    files = [("Idle_Wallpaper", "wallpaper.png", "image", 4096 + 512 * (number % 7)),
             ("standard_ringtone", "sounds/ring.mp3", "mp3", 3000 + 100 * (number % 5))]
    for i in range(3 + number % 3):
        files.append((keys[(number + i) % len(keys)], f"skin/image{i}.png", "image", 2048))
    return model, f"Catalog Theme {number}", files


def write_small(path, number):
    model, title, files = small_files(number)
    packages.write_theme(path, path.stem, model, title, files)


def write_entries(path, entries):
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            archive.writestr(packages.entry_info(name), data)


def not_a_zip(path, number):
    path.write_bytes(packages.seeded(path.stem).randbytes(3000 + number))


def truncated(path, number):
    write_small(path, number)
    data = path.read_bytes()
    path.write_bytes(data[:len(data) // 2])


def no_description(path, number):
    write_entries(path, [("scheme.col", packages.skin_scheme(packages.seeded(path.stem),
                                                             MODELS[0]))])


def unknown_model(path, number):
    write_entries(path, [("config.spc", packages.config_spc(f"Unknown {number}", "Osprey_X1", [])),
                         ("scheme.col", packages.skin_scheme(packages.seeded(path.stem),
                                                             MODELS[0]))])


def bad_description(path, number):
    write_entries(path, [("config.spc", b"<?xml version='1.0'?><theme><model value="),
                         ("scheme.col", b"")])


# The ways a package of a mixed catalog is broken, taken in turn.
BROKEN = [("not a zip", not_a_zip), ("truncated zip", truncated),
          ("no description file", no_description), ("model without a tag file", unknown_model),
          ("description file not well-formed", bad_description)]


def write_empty(path, number):
    model = MODELS[number % len(MODELS)]
    write_entries(path, [
        ("config.spc", packages.config_spc(f"Empty {number}", model, [])),
        ("scheme.col", packages.skin_scheme(packages.seeded(path.stem), model))])


def write_typical(path, number):
    model, title, files = packages.typical_files()
    packages.write_theme(path, path.stem, model, f"{title} {number}", files)


def make_mixed(out, count):
    (out / "more").mkdir(parents=True, exist_ok=True)
    broken_lines = []
    for number in range(count):
        folder = out / "more" if number % 5 == 4 else out
        path = folder / f"mixed-{number:05d}.zip"
        if number % 6 == 5:
            reason, writer = BROKEN[(number // 6) % len(BROKEN)]
            writer(path, number)
            broken_lines.append(f"{path.relative_to(out)}\t{reason}\n")
        else:
            write_small(path, number)
    (out / "broken.txt").write_text("".join(broken_lines))


def make_flat(out, kind, count, writer):
    out.mkdir(parents=True, exist_ok=True)
    for number in range(count):
        writer(out / f"{kind}-{number:05d}.zip", number)


KINDS = {
    "mixed": (36, make_mixed),
    "typical": (200, lambda out, count: make_flat(out, "typical", count, write_typical)),
    "empty": (10000, lambda out, count: make_flat(out, "empty", count, write_empty)),
}


def main(argv):
    if len(argv) not in (3, 4) or argv[2] not in KINDS or (len(argv) == 4 and not argv[3].isdigit()):
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    default_count, make = KINDS[argv[2]]
    make(Path(argv[1]), int(argv[3]) if len(argv) == 4 else default_count)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
