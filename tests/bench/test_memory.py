"""The parts of the process tree the bench's memory is read by (bench/memory.py): each process
of the engine counted under its own part, as /proc shows it while the engine runs."""

import unittest

from memory import part

ENGINE = b"/usr/lib/qt6/libexec/QtWebEngineProcess"


class Part(unittest.TestCase):
    def test_each_process_under_its_part(self):
        cases = [
            # (what, cmdline, comm, parent's part, part)
            ("the program", b"build/release/bench/driver\0--gap\0300\0http://127.0.0.1/\0",
             "driver", None, "program"),
            ("a zygote, its title rewritten",
             ENGINE + b" --type=zygote --no-zygote-sandbox --no-sandbox --lang=en\0",
             "QtWebEngineProc", "program", "zygote"),
            ("a renderer, its title rewritten",
             ENGINE + b" --type=renderer --no-sandbox --enable-threaded-compositing\0",
             "QtWebEngineProc", "zygote", "renderer"),
            ("a helper not yet titled", ENGINE + b"\0--type=gpu-process\0--no-sandbox\0",
             "QtWebEngineProc", "program", "gpu-process"),
            ("a zygote's child with the zygote's command line",
             ENGINE + b" --type=zygote --no-sandbox\0", "QtWebEngineProc", "zygote", "renderer"),
            ("a zygote's child that names no type", ENGINE + b"\0", "QtWebEngineProc", "zygote",
             "renderer"),
            ("a helper that names no type", ENGINE + b"\0", "QtWebEngineProc", "program",
             "engine"),
            ("the peer", b"falkon\0--private-browsing\0", "falkon", None, "program"),
        ]
        for what, cmdline, comm, parent, expected in cases:
            with self.subTest(what):
                self.assertEqual(part(cmdline, comm, parent), expected)


if __name__ == "__main__":
    unittest.main()
