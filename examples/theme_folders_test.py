#!/usr/bin/env python3
"""The example folders are theme folders that zel reads directly: each holds every file of its
package, and each generated file there is byte for byte what make_examples.py draws, so that
the folder and the built zip are one theme."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_examples  # noqa: E402


class ThemeFolders(unittest.TestCase):
    def test_each_folder_holds_exactly_the_files_of_its_package(self):
        for name in make_examples.EXAMPLES:
            with self.subTest(example=name):
                folder = make_examples.HERE / name
                shipped = {p.relative_to(folder).as_posix(): p.read_bytes()
                           for p in folder.rglob("*") if p.is_file()}
                generated = {path: make() for path, make in make_examples.EXAMPLES[name]().items()}
                self.assertEqual(sorted(shipped), sorted(set(generated) | {"config.spc",
                                                                           f"{name}.col"}))
                for path, data in generated.items():
                    self.assertEqual(shipped[path], data,
                                     f"{name}/{path} differs from what make_examples.py draws; "
                                     "rebuild it with make_examples.py OUT --tree")


if __name__ == "__main__":
    unittest.main()
