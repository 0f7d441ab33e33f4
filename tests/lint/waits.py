"""Every wait of the tests names how long it waits: Qt's own default is five seconds, which a
test on two busy cores can outlast while nothing is wrong. A bare QTRY_VERIFY, QTRY_VERIFY2 or
QTRY_COMPARE, a qWaitForWindowExposed, qWaitForWindowActive or qWaitFor without a timeout, and a
QSignalSpy's wait() with none are reported; tests/support/timeout.h has the one to give.
    waits.py SOURCE_DIR"""
import pathlib
import re
import sys

BARE = re.compile(r"\bQTRY_(VERIFY2|VERIFY|COMPARE)\(")
CALL = re.compile(r"\b(qWaitForWindowExposed|qWaitForWindowActive|qWaitFor)\(|\.wait\(")


def arguments(text, opening):
    """How many arguments the call whose '(' is at opening has (0 for none)."""
    depth, count, i, quote, empty = 0, 1, opening, None, True
    while i < len(text):
        c = text[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            empty = False
        elif c in "([{":
            depth += 1
            if depth > 1:
                empty = False
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return 0 if empty else count
        elif c == "," and depth == 1:
            count += 1
        elif depth == 1 and not c.isspace():
            empty = False
        i += 1
    return count


def main(root):
    found = []
    for path in sorted(pathlib.Path(root, "tests").rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        text = path.read_text(errors="replace")
        line = lambda at: text.count("\n", 0, at) + 1
        name = path.relative_to(root)
        for m in BARE.finditer(text):
            found.append("%s:%d: QTRY_%s without a timeout" % (name, line(m.start()), m.group(1)))
        for m in CALL.finditer(text):
            wanted = 1 if m.group(0) == ".wait(" else 2
            if arguments(text, m.end() - 1) < wanted:
                found.append("%s:%d: %s without a timeout"
                             % (name, line(m.start()), m.group(1) or "wait()"))
    for f in found:
        print(f)
    print("waits: %d without a timeout of their own" % len(found))
    return 1 if found else 0


sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
