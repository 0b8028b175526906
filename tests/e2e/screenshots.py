#!/usr/bin/python3
"""The window on an X server at a device pixel ratio (QT_SCALE_FACTOR), as screenshots show it:
its size; each bevel, entry frame, default frame and focus line round(ratio) device pixels wide,
on the device pixels where the control's edge falls; the buttons' glyphs in no colour that they do
not have at ratio 1, and at a whole ratio each glyph pixel an exact ratio x ratio block. The error
box beside it, at 1 and at the ratio: its OK button edged line for line as the window's default
button, its stop sign in the sign's own colours only.

usage: screenshots.py PROGRAM RATIO [FOLDER]
FOLDER, when given, keeps the screenshots as PNG files. Exit code 0 passed, 1 failed, 77 skipped
(the program is not built).
"""
import math
import os
import subprocess
import sys

from desktop import Desktop, check, run

GENERAL = "一般 枚数"
LOGICAL_SIZE = (520, 381)

# Qt's own light colours, which the window has on a desktop that sets none.
COLOURS = {"face": (0xEF, 0xEF, 0xEF), "light": (0xFF, 0xFF, 0xFF), "midlight": (0xCA, 0xCA, 0xCA),
           "dark": (0x9F, 0x9F, 0x9F), "shadow": (0x76, 0x76, 0x76), "base": (0xFF, 0xFF, 0xFF)}

# The lines of each kind of edge, from the outside in: on the lit sides (top, left) and on the
# shaded ones (bottom, right). "face" is a line's worth of margin in the face colour. An entry's
# lines meet its field, with nothing between.
RAISED = (["light"], ["dark"])
SUNKEN_EDGE = (["dark", "shadow", "light"], ["light", "midlight", "dark"])
ENTRY = (["dark", "shadow"], ["light", "face"], "base")
BUTTON = (["face", "light"], ["face", "shadow", "dark"])
DEFAULT_BUTTON = (["shadow", "light"], ["face", "shadow", "dark"])

# The window's controls with an edge, in logical pixels of the window: left, top, width, height.
CONTROLS = {
    "Panel1": ((16, 16, 473, 169), RAISED),
    "Panel3": ((112, 49, 121, 41), RAISED),
    "Panel2": ((112, 96, 121, 41), RAISED),
    "Edit1": ((288, 40, 121, 41), ENTRY),
    "Edit2": ((288, 96, 121, 41), ENTRY),
    "Panel4": ((48, 208, 273, 145), RAISED),
    "Panel5": ((80, 280, 145, 41), SUNKEN_EDGE),
    "BitBtn1": ((360, 216, 105, 41), BUTTON),
    "BitBtn2": ((360, 264, 105, 41), DEFAULT_BUTTON),
    "BitBtn3": ((360, 312, 105, 41), BUTTON),
}
# The buttons' glyphs, their logical size, drawn left of the caption.
GLYPHS = {"BitBtn1": 16, "BitBtn2": 18, "BitBtn3": 18}
# The error box's caption, and its stop sign's colours: red, white and dark red.
BOX_TITLE = "kippu"
SIGN = {(0xFF, 0x00, 0x00), (0xFF, 0xFF, 0xFF), (0x80, 0x00, 0x00)}


class LargeScreenDesktop(Desktop):
    """The X desktop on a screen that holds the window at ratio 3."""
    SCREEN = "1920x1200x24"


class Shot:
    """A screenshot of one X window, read as RGB."""

    def __init__(self, window):
        ppm = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], capture_output=True,
                             check=True).stdout
        magic, size, depth, self._data = ppm.split(b"\n", 3)
        check(magic == b"P6" and depth == b"255", "import gave no 8-bit PPM")
        self.width, self.height = map(int, size.split())
        self.png = subprocess.run(["convert", "ppm:-", "png:-"], input=ppm, capture_output=True,
                                  check=True).stdout

    def __getitem__(self, at):
        x, y = at
        i = 3 * (y * self.width + x)
        return tuple(self._data[i:i + 3])


def device(v, ratio):
    """The device pixel on which a logical coordinate falls, rounded as Qt rounds it."""
    return math.floor(v * ratio + 0.5)


def steady_shot(desktop, window):
    """A screenshot once two in a row are the same: the window has been painted."""
    last = [None]

    def probe():
        shot = Shot(window)
        same = last[0] is not None and shot._data == last[0]._data
        last[0] = shot
        return shot if same else None
    return desktop.wait_for("a steady picture of the window", probe)


def shoot(desktop, program, ratio, keys=()):
    desktop.launch(program, env={"QT_SCALE_FACTOR": str(ratio)})
    form = desktop.window("Form1")
    desktop.wait_focus(form, GENERAL)
    for key in keys:
        desktop.keys(key)
    if keys:
        desktop.wait_focus(form, "クリア")
    window = desktop.x_window("Form1").split()[0]
    shot = steady_shot(desktop, window)
    desktop.program.terminate()
    desktop.exit_code()
    return shot


def managed_window(title):
    """The X window that the window manager lists with this title, or None."""
    listed = subprocess.run(["wmctrl", "-l"], capture_output=True, text=True).stdout
    return next((line.split()[0] for line in listed.splitlines()
                 if line.split(None, 3)[3:] == [title]), None)


def box_shot(desktop, program, ratio):
    """The error box that an invalid count raises over the window, as the X server shows it."""
    desktop.launch(program, env={"QT_SCALE_FACTOR": str(ratio)})
    form = desktop.window("Form1")
    desktop.wait_focus(form, GENERAL)
    desktop.type("x")
    desktop.keys("Return")
    desktop.box()
    window = desktop.wait_for("the error box's X window", lambda: managed_window(BOX_TITLE))
    shot = steady_shot(desktop, window)
    desktop.program.terminate()
    desktop.exit_code()
    return shot


def box_errors(shot, ratio, u):
    """The box's OK button, the default one, found by its default frame's lines (the top and bottom
    rows of long runs in the shadow colour, one line short at the right), has the window's default
    button's edge all round; the top left corner, where the stop sign lies, shows the sign's
    colours on the face and no other."""
    face, shadow = COLOURS["face"], COLOURS["shadow"]
    runs = []
    for y in range(shot.height):
        start = None
        for x in range(shot.width + 1):
            if x < shot.width and shot[x, y] == shadow:
                start = x if start is None else start
            elif start is not None:
                if x - start >= 40 * u:
                    runs.append((y, start, x - 1))
                start = None
    errors = []
    if runs:
        top, bottom = runs[0][0], runs[-1][0] + u
        left, right = runs[0][1], runs[0][2] + u
        mid_x, mid_y = (left + right) // 2, (top + bottom) // 2
        lit, shaded = DEFAULT_BUTTON
        name = f"the box's OK at ratio {ratio}"
        errors += (band_errors(shot, name, "left", left, 1, (0, (0, mid_y)), lit, u)
                   + band_errors(shot, name, "top", top, 1, (1, (mid_x, 0)), lit, u)
                   + band_errors(shot, name, "right", right, -1, (0, (0, mid_y)), shaded, u)
                   + band_errors(shot, name, "bottom", bottom, -1, (1, (mid_x, 0)), shaded, u))
    else:
        errors.append(f"at ratio {ratio}, the box shows no default frame in the shadow colour")
    corner = math.floor(45 * ratio)
    shown = {shot[x, y] for y in range(corner) for x in range(corner)} - {face}
    if shown != SIGN:
        errors.append(f"the box's stop sign at ratio {ratio}: "
                      f"{len(shown - SIGN)} colours the sign has not, "
                      f"{len(SIGN - shown)} of its colours missing")
    return errors


def band_errors(shot, name, side, start, step, across, lines, u, inside=None):
    """Checks the lines of one side of an edge: from the device pixel start, going step (+1 or
    -1) along axis across (0: x, 1: y), each line u pixels of its colour, then no more of the
    last line's colour, but inside's where given. Returns what is wrong, as texts."""
    def at(offset):
        p = list(across[1])
        p[across[0]] = start + step * offset
        return shot[tuple(p)]
    found = [at(i) for i in range(-1, u * len(lines) + 1)]
    expected = [COLOURS[line] for line in lines for _ in range(u)]
    errors = []
    if found[1:-1] != expected or found[-1] == expected[-1] or (
            inside is not None and found[-1] != COLOURS[inside]) or (
            lines[0] != "face" and found[0] == expected[0]):
        then = f", then {inside}" if inside is not None else ""
        errors.append(f"{name} {side}: {' '.join('%02x%02x%02x' % c for c in found)}, "
                      f"not {' '.join(lines)} each {u} wide{then}")
    return errors


def edge_errors(shot, ratio, u):
    errors = []
    for name, ((x, y, w, h), (lit, shaded, *inside)) in CONTROLS.items():
        inside = inside[0] if inside else None
        left, top = device(x, ratio), device(y, ratio)
        right, bottom = device(x + w, ratio) - 1, device(y + h, ratio) - 1
        mid_x, mid_y = device(x + w // 2, ratio), device(y + h // 2, ratio)
        errors += band_errors(shot, name, "left", left, 1, (0, (0, mid_y)), lit, u, inside)
        errors += band_errors(shot, name, "top", top, 1, (1, (mid_x, 0)), lit, u, inside)
        errors += band_errors(shot, name, "right", right, -1, (0, (0, mid_y)), shaded, u, inside)
        errors += band_errors(shot, name, "bottom", bottom, -1, (1, (mid_x, 0)), shaded, u, inside)
    return errors


def focus_errors(shot, ratio, u):
    """The focus rectangle on Clear: a dotted line u wide in the face's inverse, of dots u x u."""
    (x, y, w, h), _ = CONTROLS["BitBtn1"]
    dot = tuple(c ^ 0xFF for c in COLOURS["face"])
    left, top = device(x, ratio), device(y, ratio)
    right, bottom = device(x + w, ratio) - 1, device(y + h, ratio) - 1
    errors = []
    # The rows (or columns) of each side that hold dots, and the runs of dots along them.
    sides = {
        "top": [[shot[px, py] == dot for px in range(left, right + 1)]
                for py in range(top, top + device(h, ratio) // 2)],
        "bottom": [[shot[px, py] == dot for px in range(left, right + 1)]
                   for py in range(bottom, bottom - device(h, ratio) // 2, -1)],
        "left": [[shot[px, py] == dot for py in range(top, bottom + 1)]
                 for px in range(left, left + device(w, ratio) // 4)],
        "right": [[shot[px, py] == dot for py in range(top, bottom + 1)]
                  for px in range(right, right - device(w, ratio) // 4, -1)],
    }
    for side, lines in sides.items():
        # The focus line: the rows holding more dots than a caption's row could, outermost first.
        dotted = [i for i, line in enumerate(lines) if sum(line) >= len(line) // 4]
        if not dotted or dotted != list(range(dotted[0], dotted[0] + len(dotted))):
            errors.append(f"focus {side}: no dotted line in rows {dotted}")
            continue
        if len(dotted) != u:
            errors.append(f"focus {side}: {len(dotted)} device pixels wide, not {u}")
        # Along the line, away from its corners, dots and gaps alternate, u each.
        line = lines[dotted[0]]
        on = [i for i, d in enumerate(line) if d]
        runs = []
        for i in range(on[0], on[-1] + 1):
            if runs and runs[-1][0] == line[i]:
                runs[-1][1] += 1
            else:
                runs.append([line[i], 1])
        inner = {length for _, length in runs[2:-2]}
        if inner != {u}:
            errors.append(f"focus {side}: dots and gaps {sorted(inner)} long, not {u}")
    return errors


def glyph_area(shot, ratio, name, size):
    """The device pixels of a button's glyph: from its first column in the face's other colours,
    a glyph's width less a margin, about the button's middle; the caption lies further right."""
    (x, y, w, h), _ = CONTROLS[name]
    face = COLOURS["face"]
    inset = 4 * max(1, math.floor(ratio + 0.5))
    left, right = device(x, ratio) + inset, device(x + w, ratio) - inset
    middle = device(y + h / 2, ratio)
    half = math.floor((size / 2 - 1) * ratio)
    rows = range(middle - half, middle + half)
    first = next(px for px in range(left, right) if any(shot[px, py] != face for py in rows))
    return [(px, py) for px in range(first, first + math.floor((size - 2) * ratio))
            for py in rows], (first, rows)


def glyph_errors(shot, reference, ratio, u):
    errors = []
    for name, size in GLYPHS.items():
        own = {reference[p] for p in glyph_area(reference, 1, name, size)[0]}
        area, (first, rows) = glyph_area(shot, ratio, name, size)
        made_up = {shot[p] for p in area} - own
        if made_up:
            errors.append(f"{name}'s glyph: {len(made_up)} colours it does not have at ratio 1, "
                          f"e.g. {'%02x%02x%02x' % sorted(made_up)[0]}")
        if ratio == u:
            # The glyph's first row and first column start a block; the area's last blocks may be
            # cut short, which cannot mix colours either.
            (x, y, w, h), _ = CONTROLS[name]
            columns = {px for px, _ in area}
            top = next(py for py in range(device(y, ratio) + 4 * u, rows[-1] + 1)
                       if any(shot[px, py] != COLOURS["face"] for px in columns))
            cells = {}
            for px, py in area:
                cells.setdefault(((px - first) // u, (py - top) // u), set()).add(shot[px, py])
            mixed = [cell for cell, colours in cells.items() if len(colours) > 1]
            if mixed:
                errors.append(f"{name}'s glyph: {len(mixed)} blocks of {u} x {u} hold more "
                              "than one colour")
    return errors


def scenario(desktop, program, ratio, folder):
    u = max(1, math.floor(ratio + 0.5))
    reference = shoot(desktop, program, 1)
    shot = shoot(desktop, program, ratio)
    focused = shoot(desktop, program, ratio, keys=("Tab", "Tab"))
    boxes = {1: box_shot(desktop, program, 1), ratio: box_shot(desktop, program, ratio)}
    if folder:
        for label, picture in (("1", reference), (str(ratio), shot),
                               (f"{ratio}-focus", focused), ("1-error-box", boxes[1]),
                               (f"{ratio}-error-box", boxes[ratio])):
            with open(os.path.join(folder, f"x11-{label}.png"), "wb") as f:
                f.write(picture.png)
    size = (device(LOGICAL_SIZE[0], ratio), device(LOGICAL_SIZE[1], ratio))
    check((shot.width, shot.height) == size,
          f"the window is {shot.width}x{shot.height}, not {size[0]}x{size[1]}")
    errors = (edge_errors(reference, 1, 1) + edge_errors(shot, ratio, u)
              + focus_errors(focused, ratio, u) + glyph_errors(shot, reference, ratio, u)
              + box_errors(boxes[1], 1, 1) + box_errors(boxes[ratio], ratio, u))
    check(not errors, "\n    ".join([f"at ratio {ratio}:"] + errors))


def main():
    program, ratio = sys.argv[1], float(sys.argv[2])
    folder = sys.argv[3] if len(sys.argv) > 3 else None
    if not os.access(program, os.X_OK):
        print(f"{program} is not built yet")
        return 77
    desktop = LargeScreenDesktop()
    return run(desktop, f"screenshots at {ratio}",
               lambda: scenario(desktop, program, ratio, folder))


if __name__ == "__main__":
    sys.exit(main())
