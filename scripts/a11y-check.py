"""What a screen reader finds in the real program, through AT-SPI.

Run by scripts/a11y-check inside a private D-Bus session under Xvfb; the
argument is the program. Every tool item has a name and a Press action; every
entry of the drop-down menus and of the footer's encoding menu can be reached
and chosen; the status text reads whole while the label shows it cut; the text
areas have names. Every wait has a deadline; the program is ended in any case.
"""
import os
import subprocess
import sys
import time

import pyatspi

DEADLINE = 20.0
WELCOME = "Welcome. Enter text or click 'Open...' to encode to or decode shown data."
ENCODE = ["to BASE64", "to HEX", "to Quoted Printable text", "to URL encoded text"]
DECODE = ["from BASE64", "from HEX", "from Quoted Printable text", "from URL encoded text"]
HASH_LENGTHS = {"CRC32": 8, "MD5": 32, "SHA-1": 40, "SHA-2 256": 64, "SHA-3 256": 64, "SHA-2 512": 128,
                "SHA-3 512": 128}
ENCODINGS = ["UTF8", "UTF16", "ASCII", "Ansi"]
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for(what, probe, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while True:
        try:
            result = probe()
        except Exception:  # objects come and go while the program works
            result = None
        if result:
            return result
        if time.monotonic() > end:
            raise TimeoutError(what)
        time.sleep(0.05)


def children(node):
    return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def find(root, role, name=None, showing=False):
    for node in walk(root):
        if node.getRoleName() == role and (name is None or node.name == name):
            if not showing or node.getState().contains(pyatspi.STATE_SHOWING):
                return node
    return None


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def act(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    raise LookupError(f"{node.name!r} has no action {name}")


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def enabled(node):
    return node.getState().contains(pyatspi.STATE_SENSITIVE)


class Program:
    def __init__(self, path):
        # The accessibility bus and its registry up before the program looks for them.
        wait_for("the accessibility registry", lambda: pyatspi.Registry.getDesktop(0) is not None)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.process = subprocess.Popen([path], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.app = wait_for("the program on the accessibility bus", self._app)
        self.frame = wait_for("its window", lambda: find(self.app, "frame", "Tarnex"))
        self.toolbar = wait_for("its toolbar", lambda: find(self.frame, "tool bar"))
        self.footer = wait_for("its footer", lambda: find(self.frame, "panel", "ContainerFooter1"))

    def _app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app.get_process_id() == self.process.pid:
                return app
        return None

    def tool(self, name):
        return wait_for(f"tool item {name}", lambda: find(self.toolbar, "push button", name))

    def labels(self):
        return [c for c in children(self.footer) if c.getRoleName() == "label"]

    def status(self):
        return self.labels()[0].name

    def encoding_label(self):
        return next(c for c in self.labels() if "ShowMenu" in actions(c))

    def text_area(self):
        return wait_for("the shown text area", lambda: find(self.frame, "text", showing=True))

    def open_menu(self, node):
        act(node, "ShowMenu")
        try:
            return wait_for(f"the menu of {node.name!r}", self._open_menu, deadline=5)
        except TimeoutError:
            print(f"note  the menu of {node.name!r} is asked for a second time", flush=True)
            act(node, "ShowMenu")
            return wait_for(f"the menu of {node.name!r}", self._open_menu)

    def _open_menu(self):
        for node in walk(self.app):
            if node.getRoleName() == "popup menu" and node.getState().contains(pyatspi.STATE_SHOWING):
                if node.childCount > 0:
                    return node
        return None

    def choose(self, node, entry):
        menu = self.open_menu(node)
        names = [c.name for c in children(menu)]
        item = next((c for c in children(menu) if c.name == entry), None)
        if not check(item is not None, f"{node.name!r} menu offers {entry!r} (has {names})"):
            subprocess.run(["xdotool", "key", "Escape"], timeout=10)
            return False
        act(item, actions(item)[0])
        wait_for(f"the menu of {node.name!r} to close", lambda: self._open_menu() is None)
        return True

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)


def resize(program, width, height):
    windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.process.pid)],
                             capture_output=True, text=True, timeout=10).stdout.split()
    for window in windows:
        subprocess.run(["xdotool", "windowsize", window, str(width), str(height)], timeout=10)


def status_reads_whole(program):
    # The status reads whole while the narrowed window shows it cut.
    label = program.labels()[0]
    wide = label.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width
    resize(program, 400, 300)
    wait_for("the narrower footer", lambda: label.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width < wide)
    check(program.status() == WELCOME, f"the status reads whole in a narrow window: {program.status()!r}")
    resize(program, 632, 460)


def everything_named(program):
    # The text areas, every tool item (with Press; the split ones also ShowMenu once).
    for area in (n for n in walk(program.frame) if n.getRoleName() == "text"):
        check(bool(area.name), f"text area named {area.name!r}")
    for item in (c for c in children(program.toolbar) if c.getRoleName() == "push button"):
        names = actions(item)
        check(bool(item.name) and "Press" in names and names.count("ShowMenu") <= 1,
              f"tool item {item.name!r} has a name and Press: {names}")
    for split in ("Encode", "Decode", "Hash"):
        check(actions(program.tool(split)) == ["Press", "ShowMenu"], f"{split} offers Press and ShowMenu")


def type_text(program, text):
    # Text typed through the text interface enables the data items.
    program.text_area().queryEditableText().insertText(0, text, len(text))
    wait_for("the typed text", lambda: text_of(program.text_area()) == text)
    wait_for("Encode enabled", lambda: enabled(program.tool("Encode")))


def encodings_round_trip(program, original):
    # Each encoding and its decoding, chosen from the drop-downs.
    for encode, decode in zip(ENCODE, DECODE):
        if program.choose(program.tool("Encode"), encode):
            encoded = wait_for(f"{encode} applied",
                               lambda: text_of(program.text_area()) != original and text_of(program.text_area()))
            check(program.status() == "Data successfully encoded.", f"{encode}: {encoded!r}")
        if program.choose(program.tool("Decode"), decode):
            wait_for(f"{decode} applied", lambda: text_of(program.text_area()) == original)
            check(program.status() == "Data successfully decoded.", f"{decode} gives the text back")


def digests_shown(program):
    # Each digest: its dialog shows the value; its OK button closes it.
    for entry, length in HASH_LENGTHS.items():
        if not program.choose(program.tool("Hash"), entry):
            continue
        dialog = wait_for("the hash dialog", lambda: find(program.app, "dialog", "Hash Value")
                          or find(program.app, "frame", "Hash Value"))
        value = wait_for("the digest", lambda: text_of(find(dialog, "text")).strip())
        check(len(value) == length and all(c in "0123456789abcdef" for c in value), f"{entry}: {value}")
        act(wait_for("its OK button", lambda: find(dialog, "push button", "OK")), "Press")
        wait_for("the hash dialog to close", lambda: not find(program.app, "dialog", "Hash Value")
                 and not find(program.app, "frame", "Hash Value"))


def footer_encodings(program):
    # Every entry of the footer's encoding menu, then back to UTF8.
    for entry in ENCODINGS[1:] + ENCODINGS[:1]:
        if program.choose(program.encoding_label(), entry):
            check(wait_for(f"the label to read {entry}", lambda: program.encoding_label().name.upper() == entry.upper()),
                  f"encoding menu chose {entry}")


def plain_presses(program):
    # Wrap flips the area that shows, Undo and Clear act, Quit ends the program.
    before = program.text_area().name
    act(program.tool("Wrap"), "Press")
    check(wait_for("the other text area", lambda: program.text_area().name != before),
          f"Wrap shows {program.text_area().name!r}")
    shown = text_of(program.text_area())
    act(program.tool("Clear"), "Press")
    check(wait_for("the cleared status", lambda: program.status() == "All buffers cleared."), "Clear")
    act(program.tool("Undo"), "Press")
    check(wait_for("the text back", lambda: text_of(program.text_area()) == shown), "Undo brings the text back")
    act(program.tool("Quit"), "Press")
    check(wait_for("the program to end", lambda: program.process.poll() is not None), "Quit ends it")


def run(path):
    program = Program(path)
    try:
        status_reads_whole(program)
        everything_named(program)
        original = "Hé=llo"
        type_text(program, original)
        encodings_round_trip(program, original)
        digests_shown(program)
        footer_encodings(program)
        plain_presses(program)
    finally:
        program.end()


def main():
    try:
        run(sys.argv[1])
    except TimeoutError as e:
        check(False, f"waited in vain for {e}")
    print(f"a11y-check: {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
