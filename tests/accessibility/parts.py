"""What Orca says of a page's form controls and of the page area's own parts while a user works
them with the keyboard (run.sh --orca), as in a desktop browser: a list box (a select) is read
with its entry, and Down, Alt+Down and the arrows in its open list say each entry chosen; a text
field is read with its text; a check box says its new state after Space; the find bar is read as it opens, and where the search
stands as it changes; a download's window says the download's end when it comes; a page window
is read as a window by the page's title, and its own find bar works the same."""
import http.server
import os
import sys
import tempfile
import threading

import reader
from reader import find

PAGE = ("<!DOCTYPE html><html lang='en'><head><title>Parts</title></head><body>"
        "<p><label>Name <input value='Ada'></label></p>"
        "<p><label>Colour <select><option>Red</option><option>Green</option>"
        "<option>Blue</option></select></label></p>"
        "<p><input type='checkbox' id='tick'><label for='tick'>Tick</label></p>"
        "<p><a href='/slow.bin' download>Slow download</a></p>"
        "<p><a href='/other.html' target='_blank'>Other window</a></p></body></html>")
OTHER = ("<!DOCTYPE html><html lang='en'><head><title>Other page</title></head><body>"
         "<p>apple pear apple plum apple</p></body></html>")
CHUNK = 16 * 1024


def serve(finish):
    """The pages, and a download that sends its first part at once and the rest once finish is
    set, so that it is under way while its window opens."""

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if self.path == "/slow.bin":
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(3 * CHUNK))
                self.end_headers()
                self.wfile.write(b"\0" * CHUNK)
                self.wfile.flush()
                finish.wait(60)
                self.wfile.write(b"\0" * (2 * CHUNK))
                return
            body = {"/parts.html": PAGE, "/other.html": OTHER}.get(self.path)
            data = (body or "").encode()
            self.send_response(200 if body else 404)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return "http://127.0.0.1:%d/" % server.server_address[1]


def main(path):
    failures = []
    # Where the download goes: a home of the test's own, which the program proposes.
    home = tempfile.TemporaryDirectory()
    os.environ["HOME"] = home.name
    finish = threading.Event()
    orca = reader.Orca()
    program = None
    try:
        if not orca.ready():
            return reader.report(["Orca did not start: %s" % orca], "")
        program = reader.Program(path)
        if not program.application():
            return reader.report(["the program's main window is not on the accessibility bus"], "")
        reader.pump(1)
        main_window = program.window(reader.MAIN)
        base = serve(finish)
        hears = lambda action, expected, seconds=8, unsaid=(): \
            orca.hears(action, expected, failures, seconds, unsaid)

        hears(lambda: reader.load(program, base + "parts.html"), ["Document Complete"], 20)
        reader.click(find(main_window, "text", "Address Bar"))
        reader.wait_for(lambda: "focused" in reader.states(find(main_window, "text", "Address Bar")), 5)
        hears("shift+Tab", ["Parts document web", "Other window link"])
        for name in ["Slow download link", "Tick check box"]:
            hears("shift+Tab", [name])

        # The list box, with its entry; its entries as Down, Alt+Down and Up choose them.
        hears("shift+Tab", ["Colour combo box", "Red"])
        hears("Down", ["Green"])
        hears("Down", ["Blue"])
        hears("alt+Down", ["Blue"])
        hears("Up", ["Green"])
        hears("Return", ["Green"])

        # A text field with its text; back to the list box, with the entry now chosen.
        hears("shift+Tab", ["Name entry", "Ada"])
        hears("Tab", ["Colour combo box", "Green"])

        # The check box's new state.
        hears("Tab", ["Tick check box not checked"])
        hears("space", ["checked"], unsaid=["not checked"])
        hears("space", ["not checked"])

        # A download under way as its window opens, and its end.
        hears("Tab", ["Slow download link"])
        hears("Return", ["Save File dialog"], 15)
        hears("Return", ["Download: slow.bin dialog"], 15)
        hears(finish.set, ["Done: 48.00 KiB"], 20)
        reader.key("Escape")
        reader.wait_for(lambda: program.window("Download: slow.bin") is None, 10)

        # A page window, by the page's title, and its find bar.
        reader.click(find(main_window, "text", "Address Bar"))
        reader.wait_for(lambda: "focused" in reader.states(find(main_window, "text", "Address Bar")), 5)
        hears("shift+Tab", ["Other window link"])
        hears("Return", ["Other page frame"], 15)
        hears("ctrl+f", ["Find: text"])
        hears(lambda: reader.type_text("apple"), ["1 of 3"])
        hears("Return", ["2 of 3"])
        hears("F3", ["3 of 3"])
        hears("Escape", ["Other page document web"])
    finally:
        finish.set()
        if program:
            program.end()
        orca.end()
        home.cleanup()
    return reader.report(failures, "Orca read the form controls and the page area's parts")


sys.exit(main(sys.argv[1]))
