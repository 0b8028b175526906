"""The scenario run on GNOME's and KDE's compositors: at each scale, the window as first shown,
a calculation read through AT-SPI, the error box and the notice box raised and dismissed, and the
close with exit code 0. In the desktop's picture (the window on X11, the output on Wayland) the
window after each box is the window before it, pixel for pixel but for the text cursor's column;
each figure is printed."""
import configparser
import glob
import math
import os

from desktop import Atspi, Skipped, TestFailure, check
from run_e2e import GENERAL, NOTICE, STUDENT, TITLE, closes, fare_window, type_counts

SCALES = (1, 1.25, 1.5, 2)


def boxes_at_scales(desktop, program):
    """At 1, 1.25, 1.5 and 2: the error box from the window as first shown, and the notice box
    from a zero count in each entry, each compared with the window before it; 2, Tab, 3, Enter
    gives 8,800; Alt+C ends the program with exit code 0."""
    figures = []  # (scale, box, differing pixels but the cursor's, those of the cursor, where)
    for scale in SCALES:
        # Each scale starts the program anew: its time is its own.
        desktop.restart_budget()
        desktop.set_scale(scale)

        form, c = fare_window(desktop, program)
        desktop.wait_focus(form, GENERAL)
        shown = [desktop.text(c[name]) for name in ("panel3", "panel2", "panel5", "edit1")]
        check(shown == ["2,000", "1,600", "0", ""], f"the window first shows {shown} at {scale}")
        # The cursor is no taller than its entry.
        desktop.cursor_height = c["edit1"].get_extents(Atspi.CoordType.WINDOW).height * scale
        before = settled_picture(desktop, scale)
        desktop.type("x")
        desktop.wait_text(c["edit1"], "x", "the general count")
        desktop.keys("Return")
        box = captioned_box(desktop, "the error box")
        desktop.wait_for("the error message",
                         lambda: "'x' は整数ではありません." in desktop.texts(box))
        dismiss(desktop, box)
        desktop.wait_focus(form, GENERAL)
        desktop.keys("BackSpace")
        desktop.wait_text(c["edit1"], "", "the general count after the error box")
        after = settled_picture(desktop, scale)
        figures.append((scale, "error box", *compare(before, after, desktop)))
        keep(figures[-1], before, after)
        type_counts(desktop, form, "2", "3")
        desktop.keys("Return")
        desktop.wait_text(c["panel5"], "8,800", f"the total at {scale}")
        closes(desktop, f"Alt+C at {scale}", "alt+c")

        # Zero in both entries: the notice, after which the window shows what it showed.
        form, c = fare_window(desktop, program)
        desktop.wait_focus(form, GENERAL)
        type_counts(desktop, form, "0", "0")
        desktop.wait_text(c["edit2"], "0", "the student count")
        before = settled_picture(desktop, scale)
        desktop.keys("Return")
        box = captioned_box(desktop, "the notice box")
        desktop.wait_for("the notice text", lambda: NOTICE in desktop.texts(box))
        dismiss(desktop, box)
        desktop.wait_focus(form, STUDENT)
        check(desktop.text(c["panel5"]) == "0", f"the total after the notice at {scale}")
        after = settled_picture(desktop, scale)
        figures.append((scale, "notice box", *compare(before, after, desktop)))
        keep(figures[-1], before, after)
        closes(desktop, f"Alt+C after the notice at {scale}", "alt+c")

    for scale, box, rest, cursor, where in figures:
        print(f"scale {scale:<4} {box:<10}: {rest} pixels differ after the box"
              + (f" in {where}" if rest else "") + f" (the cursor's column: {cursor})")
    wrong = [f for f in figures if f[2]]
    if wrong:
        raise TestFailure("the window differs after a box: " + "; ".join(
            f"{box} at {scale}: {rest} pixels in {where}" for scale, box, rest, _, where in wrong))


def breeze_dark(desktop, program):
    """Under KDE's BreezeDark colour scheme, through KDE's platform theme: a picture of the
    window shows the face in the scheme's button background (the classic face is the buttons')
    and the entries' fields in its view background, whatever colour scheme Qt reports; after the
    error box it is as before."""
    if not glob.glob("/usr/lib/*/qt6/plugins/platformthemes/KDEPlasmaPlatformTheme6.so"):
        raise Skipped("KDE's platform theme for Qt 6 is not installed (Debian 13's "
                      "plasma-integration; Debian 12's is for Qt 5)")
    scheme = configparser.ConfigParser(interpolation=None, strict=False)
    check(scheme.read("/usr/share/color-schemes/BreezeDark.colors"),
          "KDE's BreezeDark colour scheme is not installed")
    config = os.path.join(desktop.folder, ".config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "kdeglobals"), "w", encoding="utf-8") as f:
        f.write("[General]\nColorScheme=BreezeDark\n")
    os.environ.update(XDG_CURRENT_DESKTOP="KDE", KDE_SESSION_VERSION="6")

    def colour(group):
        return tuple(int(v) for v in scheme[f"Colors:{group}"]["BackgroundNormal"].split(","))
    form, c = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    desktop.cursor_height = c["edit1"].get_extents(Atspi.CoordType.WINDOW).height
    before = settled_picture(desktop, 1)
    entry = c["edit2"].get_extents(Atspi.CoordType.WINDOW)
    looks = {"the face": (before.pixel(4, 4), colour("Button")),
             "the student count's field": (before.pixel(entry.x + entry.width * 3 // 4,
                                                        entry.y + entry.height // 2),
                                           colour("View"))}
    for what, (seen, expected) in looks.items():
        print(f"{what}: {seen}, BreezeDark's {expected}")
    wrong = {what: look for what, look in looks.items() if look[0] != look[1]}
    check(not wrong, f"the window does not follow BreezeDark: {wrong}")
    desktop.type("x")
    desktop.keys("Return")
    dismiss(desktop, captioned_box(desktop, "the error box"))
    desktop.keys("BackSpace")
    desktop.wait_text(c["edit1"], "", "the general count after the error box")
    after = settled_picture(desktop, 1)
    rest, _, where = compare(before, after, desktop)
    keep((1, "dark", rest), before, after)
    check(rest == 0, f"after the error box {rest} pixels differ in {where}")
    closes(desktop, "Alt+C", "alt+c")


def keep(figure, before, after):
    """Writes the pictures before and after a box that changed the window into the folder
    KIPPU_E2E_PICTURES names, when it names one, for a look at what differs."""
    folder = os.environ.get("KIPPU_E2E_PICTURES")
    if not folder or not figure[2]:
        return
    os.makedirs(folder, exist_ok=True)
    scale, box = figure[:2]
    for when, shot in (("before", before), ("after", after)):
        name = f"{scale}-{box.split()[0]}-{when}.ppm"
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (shot.width, shot.height))
            f.write(shot.crop(0, 0, shot.width, shot.height))


def captioned_box(desktop, what):
    """The box, once it shows its caption: a box may appear on the bus before its title."""
    return desktop.wait_for(f'{what} captioned "{TITLE}"', lambda: next(
        (box for box in desktop.boxes() if box.get_name() == TITLE), None))


def dismiss(desktop, box):
    """Enter on the box once it has the keyboard: the compositor may show it before it gives
    it the focus."""
    desktop.wait_for("the box to hold the focus", lambda: desktop.focused(box) is not None)
    desktop.keys("Return")
    desktop.wait_box_gone()


def settled_picture(desktop, scale):
    """The desktop's picture of the window once two in a row agree but for the text cursor."""
    shots = [desktop.picture()]

    def settled():
        shots.append(desktop.picture())
        return compare(shots[-2], shots[-1], desktop)[0] == 0
    desktop.wait_for(f"the window's picture to settle at {scale}", settled)
    return shots[-1]


def compare(before, after, desktop):
    """The pixels that differ between two pictures: those outside the text cursor's column,
    those in it, and the box round the first, as "W×H at X,Y". The cursor's column is the
    band of a cursor's width holding the most differing pixels, no taller than an entry."""
    scale = desktop.scale
    if (before.width, before.height) != (after.width, after.height):
        return (max(before.width * before.height, after.width * after.height), 0,
                f"a picture of {after.width}×{after.height}, "
                f"before {before.width}×{before.height}")
    differing = []
    for y in range(before.height):
        a = before.crop(0, y, before.width, 1)
        b = after.crop(0, y, after.width, 1)
        if a != b:
            differing.extend((x, y) for x in range(before.width)
                             if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3])
    if not differing:
        return 0, 0, None
    band = math.ceil(scale) + 1
    columns = {}
    for x, _ in differing:
        columns[x] = columns.get(x, 0) + 1
    start = max(columns, key=lambda x0: sum(columns.get(x, 0) for x in range(x0, x0 + band)))
    cursor = [(x, y) for x, y in differing if start <= x < start + band]
    if cursor and max(y for _, y in cursor) - min(y for _, y in cursor) > desktop.cursor_height:
        cursor = []
    rest = [p for p in differing if not start <= p[0] < start + band] if cursor else differing
    if not rest:
        return 0, len(cursor), None
    x0, x1 = min(x for x, _ in rest), max(x for x, _ in rest)
    y0, y1 = min(y for _, y in rest), max(y for _, y in rest)
    return len(rest), len(cursor), f"{x1 - x0 + 1}×{y1 - y0 + 1} at {x0},{y0}"


SCENARIOS = {name: boxes_at_scales for name in ("gnome_wayland", "gnome_x11", "kde_wayland",
                                                "kde_x11")}
SCENARIOS["kde_dark"] = breeze_dark
