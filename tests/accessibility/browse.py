"""What Orca says while a user reads a page by its structure, as in a desktop browser (run.sh
--orca): Shift+Tab into the page names the page and the link it lands on and starts Orca's
browse mode; there Ctrl+Home, H and Shift+H, the heading levels (2, Shift+2), K, T and Down and
Up move through the page and say what they reach: each heading with its level, the link, the
table with its caption and size, the line."""
import sys

import reader
from reader import find

PAGE = ("<!DOCTYPE html><html lang='en'><head><title>Reading</title></head><body>"
        "<h1>Reading a page</h1>"
        "<p>The first part, with <a href='#one'>a first link</a> in it.</p>"
        "<h2>Second part</h2>"
        "<p>Plain words of the second part.</p>"
        "<h3>A detail</h3>"
        "<p>Words of the detail.</p>"
        "<table><caption>Scores</caption><tr><th>Name</th><th>Points</th></tr>"
        "<tr><td>Alpha</td><td>10</td></tr></table>"
        "<h2>Third part</h2>"
        "<p><a href='#two'>A last link</a></p></body></html>")


def main(path):
    orca = reader.Orca()
    failures = []
    program = None
    try:
        if not orca.ready():
            return reader.report(["Orca did not start: %s" % orca], "")
        program = reader.Program(path)
        if not program.application():
            return reader.report(["the program's main window is not on the accessibility bus"], "")
        reader.pump(1)
        main_window = program.window(reader.MAIN)
        base = reader.serve({"/reading.html": PAGE})
        hears = lambda action, expected, seconds=8: orca.hears(action, expected, failures, seconds)

        load = lambda: reader.load(program, base + "reading.html")
        hears(load, ["Document Complete"], 20)
        reader.click(find(main_window, "text", "Address Bar"))
        reader.wait_for(lambda: "focused" in reader.states(find(main_window, "text", "Address Bar")), 5)

        hears("shift+Tab", ["Reading document web", "A last link link"])
        hears("ctrl+Home", ["Reading a page heading level 1"])
        hears("k", ["a first link link"])
        hears("h", ["Second part heading level 2"])
        hears("Down", ["Plain words of the second part."])
        hears("h", ["A detail heading level 3"])
        hears("t", ["Scores", "table with 2 rows 2 columns", "Name column header"])
        hears("Down", ["Alpha", "10"])
        hears("2", ["Third part heading level 2"])
        hears("Up", ["Alpha", "10"])
        hears("shift+2", ["Second part heading level 2"])
        hears("shift+h", ["Reading a page heading level 1"])
        hears("Down", ["The first part, with", "a first link link", "in it."])
    finally:
        if program:
            program.end()
        orca.end()
    return reader.report(failures, "Orca read the page by its structure")


sys.exit(main(sys.argv[1]))
