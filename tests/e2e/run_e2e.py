#!/usr/bin/python3
"""End-to-end scenarios in a real window: real keys through xdotool (X11) or the compositor's
virtual keyboard (Wayland), the window read back through the accessibility bus. One scenario per
behaviour that only a real window shows.

usage: run_e2e.py PROGRAM SCENARIO [FOLDER]
FOLDER keeps the pictures of a scenario that takes them.
Exit code 0 passed, 1 failed, 77 skipped (the program is not built, or the Wayland compositor,
the input method or the screen reader is not installed, or the user's own screen reader runs).
"""
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from desktop import (Atspi, Desktop, GLib, InputMethodDesktop, RoomyWaylandDesktop,
                     ScaledWaylandDesktop,
                     ScreenReaderDesktop, Skipped, TestFailure, WaylandDesktop, as_nobody_args,
                     check, orca_version, run)

GENERAL, STUDENT = "一般 枚数", "学生 枚数"
NOTICE = "枚数を入力してください"
TITLE = "kippu"  # both boxes' caption: the executable's name up to its first dot


def fare_window(desktop, program):
    """Starts the program and returns its window with the controls the scenarios use."""
    return fare_window_on(desktop, program)


def fare_window_on(desktop, program, stderr=None):
    """fare_window, with the program's stderr given to Popen."""
    desktop.launch(program, stderr=stderr)
    form = desktop.window("Form1")
    return form, {
        "edit1": desktop.widget(form, "the general count entry", name=GENERAL),
        "edit2": desktop.widget(form, "the student count entry", name=STUDENT),
        "panel3": desktop.widget(form, "the general price", description="一般 料金"),
        "panel2": desktop.widget(form, "the student price", description="学生 料金"),
        "panel5": desktop.widget(form, "the total", description="合計料金"),
    }


def floor_harness(desktop, program):
    """The harness itself, on the floor window: it appears, its controls are found, keys arrive
    in the focused entry, Tab moves the focus, Alt+C ends the program."""
    form, c = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    check(desktop.text(c["panel3"]) == "2,000", "the general price is not read back")
    desktop.type("12")
    desktop.wait_text(c["edit1"], "12", "the general count")
    desktop.keys("Tab")
    desktop.wait_focus(form, STUDENT)
    desktop.type("3")
    desktop.wait_text(c["edit2"], "3", "the student count")
    desktop.keys("alt+c")
    check(desktop.exit_code() == 0, "the program did not end with exit code 0")


def first_show(desktop, program):
    """The window appears with the focus in Edit1, the prices and the total 0; its X window
    class is the one the desktop entry names, so that a dock matches the two."""
    form, c = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    entry = os.path.join(os.path.dirname(__file__), "..", "..", "data", "io.kippu.Kippu.desktop")
    with open(entry, encoding="utf-8") as f:
        entry_class = next(line.split("=", 1)[1].strip() for line in f
                        if line.startswith("StartupWMClass="))
    window = subprocess.run(["xdotool", "search", "--name", "^Form1$"], capture_output=True,
                            text=True).stdout.split()
    check(window, "xdotool finds no window named Form1")
    wm_class = subprocess.run(["xprop", "-id", window[0], "WM_CLASS"], capture_output=True,
                              text=True).stdout
    check(f'"{entry_class}"' in wm_class.split("=", 1)[-1],
          f"WM_CLASS is {wm_class.strip()!r}, the desktop entry's StartupWMClass {entry_class!r}")
    # Both entries take typing, as the accessibility bus tells a screen reader: editable, and
    # neither they nor what holds them read-only (a screen reader presenting the containers
    # would call the entry read-only).
    for name in ("edit1", "edit2"):
        states = c[name].get_state_set()
        check(states.contains(Atspi.StateType.EDITABLE), f"{name} is not editable over AT-SPI")
        node = c[name]
        while node is not None and node.get_role() != Atspi.Role.APPLICATION:
            check(not node.get_state_set().contains(Atspi.StateType.READ_ONLY),
                  f"{name}: {node.get_role_name()} {node.get_name()!r} is read-only over AT-SPI")
            node = node.get_parent()


def type_counts(desktop, form, general, student):
    """Types `general`, Tab, and `student` once the student entry has the focus."""
    desktop.type(general)
    desktop.keys("Tab")
    desktop.wait_focus(form, STUDENT)
    desktop.type(student)


def calculate(desktop, program):
    """2, Tab, 3, Enter gives 8,800, and the focus stays in the entry where Enter was pressed."""
    form, c = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    type_counts(desktop, form, "2", "3")
    desktop.keys("Return")
    desktop.wait_text(c["panel5"], "8,800", "the total")
    desktop.wait_focus(form, STUDENT)


def invalid_count(desktop, program):
    """An invalid count shows the error box with the message and its final period; behind it,
    the accessibility bus can neither press the window's buttons nor change its entries; after
    Enter on the box the focus is back in the entry, and the window goes on calculating. Half a
    character inserted through the bus is quoted as the entry shows it."""
    form, c = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    desktop.type("2x")
    desktop.keys("Return")
    box = desktop.box()
    check(box.get_name() == TITLE, f"the error box is captioned {box.get_name()!r}")
    message = "'2x' は整数ではありません."
    desktop.wait_for("the error message", lambda: message in desktop.texts(box))
    # Behind the box, what assistive technology asks of the window is refused: OK opens no second
    # box, Clear clears nothing, the entries keep their texts.
    ok = desktop.widget(form, "the OK button", name="OK")
    clear = desktop.widget(form, "the Clear button", name="クリア")
    for button in (ok, clear):
        press(desktop, button)
    c["edit1"].get_editable_text_iface().set_text_contents("9")
    c["edit2"].get_editable_text_iface().insert_text(0, "9", 1)
    boxes = len(desktop.boxes())
    check(boxes == 1, f"{boxes} boxes up after OK was pressed behind the first")
    check(desktop.text(c["edit1"]) == "2x" and desktop.text(c["edit2"]) == "",
          "the entries were changed behind the box")
    desktop.keys("Return")
    desktop.wait_box_gone()
    # Once the box is gone, the same act works.
    c["edit1"].get_editable_text_iface().set_text_contents("9")
    desktop.wait_text(c["edit1"], "9", "the general count set after the box")
    desktop.keys("ctrl+a")
    desktop.type("1")
    desktop.keys("Return")
    desktop.wait_text(c["panel5"], "2,000", "the total after the correction")
    # Half of a character outside the BMP, as an insertion of one UTF-16 unit of it leaves it, is
    # quoted as the entry shows it.
    c["edit1"].get_editable_text_iface().set_text_contents("")
    c["edit1"].get_editable_text_iface().insert_text(0, "\U0001F600", 1)
    desktop.keys("Return")
    box = desktop.box()
    message = "'\ufffd' は整数ではありません."
    desktop.wait_for("the lone surrogate quoted as U+FFFD", lambda: message in desktop.texts(box))
    desktop.keys("Return")
    desktop.wait_box_gone()


def press(desktop, button):
    """Presses a button through its accessible action, and waits until it is up again."""
    action = button.get_action_iface()
    names = [action.get_action_name(i) for i in range(action.get_n_actions())]
    check("Press" in names, f"the button's actions are {names}")
    action.do_action(names.index("Press"))

    def up():
        button.clear_cache()
        return not button.get_state_set().contains(Atspi.StateType.PRESSED)
    desktop.wait_for("the pressed button to come up", up)


def empty_notice(desktop, program):
    """An empty pair gives the notice box, without an icon; the total is written only after the
    box has been dismissed."""
    form, c = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    desktop.type("1")
    desktop.keys("Return")
    desktop.wait_text(c["panel5"], "2,000", "the total")
    desktop.keys("ctrl+a", "BackSpace", "Return")  # both entries empty again
    box = desktop.box()
    check(box.get_name() == TITLE, f"the notice box is captioned {box.get_name()!r}")
    desktop.wait_for("the notice text", lambda: NOTICE in desktop.texts(box))
    icons = [n for role in (Atspi.Role.ICON, Atspi.Role.IMAGE)
             if (n := desktop.find(box, role=role)) and desktop.showing(n)]
    check(not icons, "the notice box shows an icon")
    check(desktop.text(c["panel5"]) == "2,000", "the total was written before the notice closed")
    desktop.keys("Return")
    desktop.wait_box_gone()
    desktop.wait_text(c["panel5"], "0", "the total after the notice")
    check(desktop.text(c["edit2"]) == "0", "the empty student count was not written as 0")


def close(desktop, program):
    """Each way of closing ends the process with exit code 0; a c typed in an entry does not."""
    ways = {
        "Alt+C": lambda form: desktop.keys("alt+c"),
        "c on a focused button": lambda form: (
            desktop.keys("Tab", "Tab"), desktop.wait_focus(form, "クリア"), desktop.keys("c")),
        "the close box": lambda form: desktop.close_box("Form1"),
        "Alt+F4": lambda form: desktop.keys("alt+F4"),
    }
    for way, act in ways.items():
        form, c = fare_window(desktop, program)
        desktop.wait_focus(form, GENERAL)
        if way == "Alt+C":  # first the c that is only text
            desktop.type("c")
            desktop.wait_text(c["edit1"], "c", "the general count")
            desktop.check_running()
        act(form)
        code = desktop.exit_code()
        check(code == 0, f"{way}: exit code {code}")
    close_behind_boxes(desktop, program)


def close_behind_boxes(desktop, program):
    """The window manager's close of the window while a box is up waits for the box: the box
    stays, and once it is dismissed the window is back with the focus where it was, and the next
    close ends the program with exit code 0. The box is dismissed by its own close request, sent
    after the window's through the same window manager, so the program has had the window's
    first."""
    for what, typed, text in (("error box", "2x", "'2x' は整数ではありません."),
                              ("notice box", "", NOTICE)):
        form, c = fare_window(desktop, program)
        desktop.wait_focus(form, GENERAL)
        if typed:
            desktop.type(typed)
            desktop.wait_text(c["edit1"], typed, "the general count")
        desktop.keys("Return")
        box = desktop.box()
        desktop.wait_for(f"the {what}'s text", lambda: text in desktop.texts(box))
        desktop.close_box("Form1")
        desktop.close_box(TITLE, strict=False)  # gone already if the program ended

        def back():
            if desktop.program.poll() is not None:
                return True
            try:
                focus = desktop.focused(form)
                return not desktop.boxes() and focus is not None and focus.get_name() == GENERAL
            except GLib.Error:
                return False
        desktop.wait_for(f"the window back after the {what}", back)
        check(desktop.program.poll() is None,
              f"the close behind the {what} ended the program (exit code "
              f"{desktop.program.returncode})")
        desktop.keys("ctrl+a")
        desktop.type("5")
        desktop.wait_text(c["edit1"], "5", f"the general count typed after the {what}")
        desktop.close_box("Form1")
        code = desktop.exit_code()
        check(code == 0, f"the close after the {what}: exit code {code}")


def alt_keys(desktop, program):
    """A character typed with Alt held goes to the access keys and is never text: Alt+x, Alt+5
    and Alt+minus change nothing; Alt+Shift+C from an entry and from a button, and Alt+C with
    Caps Lock on, close the window."""
    form, c = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    desktop.type("12")
    desktop.keys("alt+x", "alt+5", "alt+minus")
    desktop.type("3")  # arrives after the Alt keys have been handled
    desktop.wait_text(c["edit1"], "123", "the general count")
    check(desktop.text(c["panel5"]) == "0", "an Alt key changed the total")
    closes(desktop, "Alt+Shift+C in an entry", "alt+shift+c")

    form, c = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    desktop.keys("Tab", "Tab")
    desktop.wait_focus(form, "クリア")
    closes(desktop, "Alt+Shift+C on a button", "alt+shift+c")

    form, c = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    closes(desktop, "Alt+C with Caps Lock on", "Caps_Lock", "alt+c")


def closes(desktop, way, *keys):
    """The keys end the program with exit code 0."""
    desktop.keys(*keys)
    code = desktop.exit_code()
    check(code == 0, f"{way}: exit code {code}")


def wayland(desktop, program):
    """Under a Wayland compositor without XWayland: the program runs as a native client whose app
    id is the desktop entry's, takes keys, opens both boxes over the window with the compositor's
    focus, sends the keys after each box to the entry that had them, and ends with exit code 0 on
    the compositor's close, on 閉じる and on SIGTERM; the compositor's close of the window while a
    box is up waits for the box, as on X."""
    def box_on_top(what):
        box = desktop.box()
        desktop.wait_for(f"the {what} to hold the compositor's focus",
                         lambda: (TITLE, "io.kippu.Kippu", True) in desktop.windows())
        check(("Form1", "io.kippu.Kippu", False) in desktop.windows(),
              f"Form1 is not behind the {what}: {desktop.windows()}")
        return box

    form, c = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    windows = desktop.windows()
    check(windows == [("Form1", "io.kippu.Kippu", True)],
          f"the compositor's windows are {windows}, not the focused Form1 of io.kippu.Kippu")
    desktop.type("2x")
    desktop.wait_text(c["edit1"], "2x", "the general count")
    desktop.keys("Return")
    box = box_on_top("error box")
    desktop.wait_for("the error message",
                     lambda: "'2x' は整数ではありません." in desktop.texts(box))
    desktop.keys("Return")
    desktop.wait_box_gone()
    desktop.keys("ctrl+a")
    desktop.type("1")
    desktop.wait_text(c["edit1"], "1", "the general count typed after the error box")
    desktop.keys("Return")
    desktop.wait_text(c["panel5"], "2,000", "the total")
    desktop.keys("ctrl+a", "BackSpace", "Return")
    box = box_on_top("notice box")
    desktop.wait_for("the notice text", lambda: NOTICE in desktop.texts(box))
    desktop.keys("Escape")
    desktop.wait_box_gone()
    desktop.wait_text(c["panel5"], "0", "the total after the notice")
    desktop.keys("ctrl+a")
    desktop.type("4")
    desktop.wait_text(c["edit1"], "4", "the general count typed after the notice")
    desktop.close_box("Form1")
    code = desktop.exit_code()
    check(code == 0, f"the compositor's close: exit code {code}")

    form, c = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    desktop.keys("alt+c")
    code = desktop.exit_code()
    check(code == 0, f"閉じる: exit code {code}")

    close_behind_boxes(desktop, program)

    form, c = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    desktop.terminate()
    code = desktop.exit_code()
    check(code == 0, f"SIGTERM: exit code {code}")


SCALE = 1.5
# What the program attaches: the client area of 520 × 381 at 1.5, its last half row included.
SCALED_BUFFER = (780, 572)


def wayland_scale(desktop, program):
    """Started on an output of scale 1.5, the window is drawn at 1.5 itself, through the
    compositor's fractional scale, and not drawn at 2 for the compositor to shrink: the program's
    buffer is the client area at 1.5, and in the shot the OK glyph shows only the colours it has
    at 1, at 1.5 times the size within a pixel, and the OK button's left edge shows the colours it
    has at 1 in the same order, none blended. Qt 6.4 and sway 1.7 have no fractional scale: the
    program draws at 2 and the compositor shrinks; that much is checked, and the rest skipped.

    A client area of odd height is half a device row short of whole at 1.5, and sway fits its
    rows to the output's by where the window's top lies: at an even logical row they meet."""
    at_one, _ = scaled_look(desktop, program, 1)
    at_scale, protocol = scaled_look(desktop, program, SCALE)
    buffers = [(int(w), int(h)) for w, h in re.findall(
        r"create_buffer\(new id wl_buffer[#@]\d+, \d+, (\d+), (\d+),", protocol)]
    # The window's, not the cursor's; the last, made once the program knew the scale.
    window = [size for size in buffers if size[0] >= 520 and size[1] >= 381]
    check(window, "the program made no buffer for its window")
    last = window[-1]
    if '"wp_fractional_scale_manager_v1"' not in protocol:
        check(re.search(r"set_buffer_scale\(2\)", protocol) and last == (1040, 762),
              f"without fractional scale the window is not drawn at 2: buffer {last}")
        raise Skipped("the compositor offers no fractional scale (sway 1.7 has none, nor has Qt "
                      f"6.4): the window is drawn at 2 and the compositor shrinks it to {SCALE}")
    check(last == SCALED_BUFFER,
          f"the window's buffer is {last}, not {SCALED_BUFFER}: drawn at another scale")
    blended = at_scale["colours"] - at_one["colours"]
    check(not blended, f"the OK glyph at {SCALE} shows colours it has not at 1: {sorted(blended)}")
    for axis, one, scaled in zip("xy", at_one["size"], at_scale["size"]):
        check(abs(scaled - one * SCALE) <= 1,
              f"the OK glyph is {scaled} device pixels in {axis} at {SCALE}, {one} at 1")
    check(at_scale["edge"] == at_one["edge"],
          f"the OK button's left edge at {SCALE} is {at_scale['edge']}, at 1 {at_one['edge']}")


def scaled_look(desktop, program, scale):
    """Starts the program on the output at this scale, with its window's content at an even
    logical place, and returns the OK button's look and what the program said in the Wayland
    protocol; then Alt+C ends the program, with exit code 0."""
    desktop.set_scale(scale)
    path = os.path.join(desktop.folder, f"wayland-protocol-{scale}.log")
    with open(path, "wb") as log:
        desktop.launch(program, env={"WAYLAND_DEBUG": "1"}, stderr=log)
    form = desktop.window("Form1")
    desktop.wait_focus(form, GENERAL)
    desktop.move_content("Form1", 60, 50)
    look = ok_button_look(desktop, desktop.widget(form, "the OK button", name="OK"), scale)
    closes(desktop, f"Alt+C at {scale}", "alt+c")
    with open(path, encoding="utf-8", errors="replace") as f:
        return look, f.read()


def ok_button_look(desktop, ok, scale):
    """The OK button in a shot of the output, once two shots in a row agree: the colours of its
    glyph's box (the green pixels' bounding box and a pixel round it), that box's size in device
    pixels, and the colours across its left edge at half its height, a run of one colour once."""
    x, y, _, _ = desktop.content("Form1")
    extents = ok.get_extents(Atspi.CoordType.WINDOW)
    left, top = round((x + extents.x) * scale), round((y + extents.y) * scale)
    width, height = round(extents.width * scale), round(extents.height * scale)
    shots = [desktop.shot()]

    def settled():
        shots.append(desktop.shot())
        return shots[-1].crop(left, top, width, height) == shots[-2].crop(left, top, width,
                                                                          height)
    desktop.wait_for(f"the OK button to settle at {scale}", settled)
    shot = shots[-1]
    greens = [(i, j) for j in range(top, top + height) for i in range(left, left + width // 2)
              if _green(*shot.pixel(i, j))]
    check(greens, f"no green OK glyph in the shot at {scale}")
    x0, x1 = min(i for i, _ in greens), max(i for i, _ in greens)
    y0, y1 = min(j for _, j in greens), max(j for _, j in greens)
    colours = {shot.pixel(i, j) for j in range(y0 - 1, y1 + 2) for i in range(x0 - 1, x1 + 2)}
    edge = []
    for i in range(left - 2, left + round(5 * scale)):
        colour = shot.pixel(i, top + height // 2)
        if not edge or edge[-1] != colour:
            edge.append(colour)
    return {"colours": colours, "size": (x1 - x0 + 1, y1 - y0 + 1), "edge": edge}


def _green(red, green, blue):
    return green - max(red, blue) >= 64


BOX_SCALES = (1, 1.25, 1.5, 2)


def boxes_leave_window(desktop, program):
    """At each output scale, each box leaves the window as it was: the window's picture once the
    error box ("x", Enter, Esc, BackSpace) and the notice box ("0", Tab, "0", Enter, Esc) are
    gone equals its picture before, in one of the cursor's two blink phases. Qt 6.8 may still warn
    once of a stale pixel ratio as a box opens at a fractional scale, with every picture right:
    the warnings are counted and printed, not failed. The pictures and stderr stay in the folder
    given."""
    differing = {}
    for scale in BOX_SCALES:
        # Each scale starts the program anew: its time is its own.
        desktop.restart_budget()
        desktop.set_scale(scale)
        path = os.path.join(desktop.keep or desktop.folder, f"stderr-{scale}.log")
        with open(path, "wb") as log:
            form, c = fare_window_on(desktop, program, stderr=log)
        desktop.wait_focus(form, GENERAL)
        desktop.move_content("Form1", 60, 50)

        def stale():
            with open(path, encoding="utf-8", errors="replace") as f:
                return sum("device pixel ratio" in line for line in f)

        def round_trip(what, act, after):
            before = desktop.blink_looks("Form1", scale)
            act()
            box = desktop.box()
            desktop.wait_for(f"the {what}'s text", lambda: any(desktop.texts(box)))
            desktop.keys("Escape")
            desktop.wait_box_gone()
            after()
            return desktop.differing_from("Form1", scale, before, f"{what}-{scale}")

        def error_box():
            desktop.type("x")
            desktop.wait_text(c["edit1"], "x", "the general count")
            desktop.keys("Return")

        def back_to_start():
            desktop.wait_for("Form1 to hold the compositor's focus again",
                             lambda: ("Form1", "io.kippu.Kippu", True) in desktop.windows())
            desktop.keys("BackSpace")
            desktop.wait_text(c["edit1"], "", "the general count after BackSpace")

        stale_before = stale()
        error = round_trip("error box", error_box, back_to_start)
        desktop.type("0")
        desktop.wait_text(c["edit1"], "0", "the general count")
        desktop.keys("Tab")
        desktop.type("0")
        desktop.wait_text(c["edit2"], "0", "the student count")
        notice = round_trip("notice box", lambda: desktop.keys("Return"),
                            lambda: desktop.wait_text(c["panel5"], "0", "the total"))
        stale_after = stale()
        closes(desktop, f"Alt+C at {scale}", "alt+c")
        differing[scale] = (error, notice, stale_after - stale_before)
    print("pixels differing after the error box, after the notice box; stale-ratio warnings "
          "while they were up:")
    for scale, (error, notice, stale) in differing.items():
        print(f"  scale {scale}: {error}, {notice}, {stale}")
    wrong = {scale: counts for scale, counts in differing.items() if any(counts[:2])}
    check(not wrong, "the window differs after a box, at "
          + "; ".join(f"{scale}: {e} and {n} pixels" for scale, (e, n, _) in wrong.items()))


def input_method(desktop, program):
    """With mozc switched on in kana mode: digits typed are a composition; Enter commits it and
    presses nothing; the next Enter calculates, and full-width digits are no count."""
    form, c = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    desktop.switch_on()
    desktop.type("12")
    desktop.keys("Return")
    desktop.wait_text(c["edit1"], "１２", "the committed composition")
    # Had Enter also pressed OK, its box would now hold the focus and Tab would not reach Edit2.
    desktop.keys("Tab")
    desktop.wait_focus(form, STUDENT)
    check(desktop.text(c["panel5"]) == "0", "the commit changed the total")
    desktop.keys("Return")
    box = desktop.box()
    message = "'１２' は整数ではありません."
    desktop.wait_for("the error message", lambda: message in desktop.texts(box))


def sigterm_in_notice(desktop, program):
    """SIGTERM while the notice box is up ends the process with exit code 0."""
    form, _ = fare_window(desktop, program)
    desktop.wait_focus(form, GENERAL)
    desktop.keys("Return")
    box = desktop.box()
    desktop.wait_for("the notice text", lambda: NOTICE in desktop.texts(box))
    desktop.terminate()
    code = desktop.exit_code()
    check(code == 0, f"exit code {code} after SIGTERM")


def screen_reader(desktop, program):
    """What Orca presents, in speech and in braille: the window and the focused entry with its
    label at start; each control by its label or caption along the tab order; the total after
    Enter, without the focus moving; each box's text when it opens, and the entry again when it
    closes. Each total and each box's message is spoken exactly once. Each step's lines are
    printed, as a record of what Orca said."""
    def presents(what, act, speech, braille):
        desktop.step()
        result = act()
        lines = desktop.wait_presented(what, speech, braille)
        print(f"{what}:")
        for kind, line in lines:
            print(f"  {kind:7} {line}")
        return result

    def keys(*names):
        return lambda: desktop.keys(*names)

    def typed(text):
        return lambda: desktop.type(text)

    form, c = presents("start", lambda: fare_window(desktop, program), speech=["Form1", GENERAL],
                       braille=["Form1", GENERAL])
    desktop.wait_focus(form, GENERAL)
    presents("2 typed", typed("2"), speech=[], braille=[GENERAL + " 2"])
    for name in (STUDENT, "クリア", "OK", "閉じる(C)", GENERAL, STUDENT):
        presents(f"Tab to {name}", keys("Tab"), speech=[name], braille=[name])
    desktop.wait_focus(form, STUDENT)
    presents("3 typed", typed("3"), speech=[], braille=[STUDENT + " 3"])
    # Orca 48 brailles the total's group as it speaks it, a space between its parts; 43 joined them.
    def total(amount):
        return ("合計料金 {} 円" if orca_version() >= 48 else "合計料金{}円").format(amount)

    presents("Enter", keys("Return"), speech=["合計料金 8,800 円"], braille=[total("8,800")])
    desktop.wait_focus(form, STUDENT)

    message = "'x' は整数ではありません."
    presents("Ctrl+A, x typed", lambda: (desktop.keys("ctrl+a"), desktop.type("x")), speech=[],
             braille=[STUDENT + " x"])
    presents("Enter: the error box", keys("Return"), speech=[message], braille=[message])
    presents("Enter on the error box", keys("Return"), speech=[STUDENT], braille=[STUDENT])
    desktop.wait_focus(form, STUDENT)

    presents("Backspace, Shift+Tab", keys("ctrl+a", "BackSpace", "shift+Tab"), speech=[GENERAL],
             braille=[GENERAL])
    desktop.wait_focus(form, GENERAL)
    desktop.keys("BackSpace")  # the whole text, selected as Shift+Tab arrived
    desktop.wait_text(c["edit1"], "", "the general count")
    presents("Enter with both empty: the notice", keys("Return"), speech=[NOTICE],
             braille=[NOTICE])
    presents("Enter on the notice", keys("Return"), speech=[GENERAL, "合計料金 0 円"],
             braille=[GENERAL, total("0")])
    desktop.wait_focus(form, GENERAL)

    # Orca presents events in the order they come: once it has presented this last move, it has
    # said all it was going to say about the steps before.
    presents("Tab to the student count at the end", keys("Tab"), speech=[STUDENT],
             braille=[STUDENT])
    spoken = [text for kind, text in desktop.presented(session=True) if kind == "speech"]
    for said in ("合計料金 8,800 円", message, NOTICE, "合計料金 0 円"):
        times = sum(text.count(said) for text in spoken)
        check(times == 1, f'Orca spoke "{said}" {times} times, not once')


def silent_buses(desktop, program):
    """A session or accessibility bus that takes connections and never answers: the window comes
    up all the same, without accessibility, one line on stderr names each such bus, and SIGTERM
    ends the program with exit code 0."""
    runtime = os.path.join(desktop.folder, "runtime")
    os.mkdir(runtime, 0o700)
    silent = desktop.silent_bus(os.path.join(runtime, "bus"))
    cases = (
        ("the session bus", {"DBUS_SESSION_BUS_ADDRESS": silent}, ["the session bus"]),
        ("the session bus found in the runtime folder",
         {"DBUS_SESSION_BUS_ADDRESS": None, "XDG_RUNTIME_DIR": runtime}, ["the session bus"]),
        ("the accessibility bus", {"AT_SPI_BUS_ADDRESS": silent}, ["the accessibility bus"]),
        ("both", {"DBUS_SESSION_BUS_ADDRESS": silent, "AT_SPI_BUS_ADDRESS": silent},
         ["the session bus", "the accessibility bus"]),
    )
    for what, env, buses in cases:
        desktop.launch(program, env=env, stderr=subprocess.PIPE)
        try:
            desktop.x_window("Form1")
        except TestFailure as failure:
            raise TestFailure(f"{what} silent: {failure}") from None
        desktop.terminate()
        code = desktop.exit_code()
        check(code == 0, f"{what} silent: exit code {code} after SIGTERM")
        lines = [line for line in desktop.program.stderr.read().decode().splitlines()
                 if line.startswith("kippu: ")]
        check(len(lines) == len(buses) and all(
            line.startswith(f"kippu: {bus} at ") and "does not answer" in line
            for line, bus in zip(lines, buses)), f"{what} silent: stderr said {lines}")


def accessibility_bus_stopped(desktop, program):
    """The desktop's accessibility bus stops answering (its daemon stopped) before the program
    starts: Qt's bridge waits for it without end while the window is built, and SIGTERM still
    ends the program, with exit code 0."""
    daemon = desktop.accessibility_bus_daemon()
    os.kill(daemon, signal.SIGSTOP)
    try:
        desktop.launch(program)
        looks = []

        def blocked():
            # The GUI thread waits on the bus's connection thread; twice in a row, 200 ms apart,
            # is no passing wait.
            try:
                with open(f"/proc/{desktop.program.pid}/wchan", encoding="utf-8") as f:
                    looks.append("futex" in f.read())
            except OSError:
                looks.append(False)
            return looks[-2:] == [True, True]
        desktop.wait_for("the start-up to block on the accessibility bus", blocked)
        desktop.terminate()
        code = desktop.exit_code()
        check(code == 0, f"exit code {code} after SIGTERM")
    finally:
        os.kill(daemon, signal.SIGCONT)


class LargeScreenDesktop(Desktop):
    """The X desktop on a screen that holds the window at twice its size."""

    NEEDS = ("xwininfo",)
    SCREEN = "2400x1800x24"


EXTENTS_SCALES = (1, 1.25, 1.5, 2)


def screen_extents(desktop, program):
    """On X11 at each scale, assistive technology finds the window and each of its controls where
    they are on the screen, in the X server's pixels, within one: the window where the X server
    has its client area, each control at its place in the window at scale 1 times the scale. The
    window's child at a control's centre is that control, and each character of an entry lies in
    it. Where Qt's bridge measures from the window (Qt 6.8; Qt 6.4 gives screen figures for that
    too), the same holds in the window's coordinates. Each scale's figures are printed."""
    at_one = None
    for scale in EXTENTS_SCALES:
        # Each scale starts the program anew: its time is its own.
        desktop.restart_budget()
        desktop.launch(program, env={"QT_SCALE_FACTOR": str(scale)})
        form = desktop.window("Form1")
        desktop.wait_focus(form, GENERAL)
        window = _client_area(desktop.x_window("Form1").split()[0])
        reported = _rect(form.get_extents(Atspi.CoordType.SCREEN))
        ok = _rect(desktop.find(form, name="OK").get_extents(Atspi.CoordType.SCREEN))
        print(f"at {scale}: the window at {_shown(window)} on the screen, AT-SPI says "
              f"{_shown(reported)}; AT-SPI has the OK button at {_shown(ok)}")
        check(_within_one(reported, window),
              f"at {scale} the window is at {_shown(window)} on the screen, AT-SPI says "
              f"{_shown(reported)}")
        controls = _controls(form)
        places = {path: _rect(node.get_extents(Atspi.CoordType.SCREEN))
                  for path, node in controls.items()}
        if at_one is None:
            check(controls, "the window has no controls")
            at_one = {path: (x - window[0], y - window[1], width, height)
                      for path, (x, y, width, height) in places.items()}
        check(places.keys() == at_one.keys(), f"at {scale} the window has other controls than at 1")
        from_window = _rect(form.get_extents(Atspi.CoordType.WINDOW))[:2] == (0, 0)
        for path, node in controls.items():
            x, y, width, height = at_one[path]
            # Its edges in the window, scaled: where Qt paints it.
            left, top = round(x * scale), round(y * scale)
            expected = (window[0] + left, window[1] + top, round((x + width) * scale) - left,
                        round((y + height) * scale) - top)
            what = f"{node.get_role_name()} \"{node.get_name() or node.get_description()}\""
            check(_within_one(places[path], expected),
                  f"at {scale} the {what} is at {_shown(expected)} on the screen, AT-SPI says "
                  f"{_shown(places[path])}")
            centre = expected[0] + expected[2] // 2, expected[1] + expected[3] // 2
            coordinates = [(Atspi.CoordType.SCREEN, centre)]
            if from_window:
                in_window = _rect(node.get_extents(Atspi.CoordType.WINDOW))
                shifted = (places[path][0] - reported[0], places[path][1] - reported[1],
                           *places[path][2:])
                check(in_window == shifted, f"at {scale} the {what} is at {_shown(shifted)} in "
                                            f"the window, AT-SPI says {_shown(in_window)}")
                coordinates.append((Atspi.CoordType.WINDOW,
                                    (centre[0] - reported[0], centre[1] - reported[1])))
            if node.get_child_count() == 0:
                for kind, (centre_x, centre_y) in coordinates:
                    found = form.get_accessible_at_point(centre_x, centre_y, kind)
                    check(found == node,
                          f"at {scale} AT-SPI finds at {centre_x},{centre_y} ({kind.value_nick}), "
                          f"the centre of the {what}, " + (
                              "nothing" if found is None else
                              f"the {found.get_role_name()} \"{found.get_name()}\""))
        _characters_in_entry(desktop, form, scale)
        closes(desktop, f"Alt+C at {scale}", "alt+c")


def _characters_in_entry(desktop, form, scale):
    """Each character typed into the focused entry lies in it on the screen, and the offset at
    its centre is its own."""
    entry = desktop.find(form, name=GENERAL)
    desktop.type("12")
    desktop.wait_text(entry, "12", "the general count")
    box = _rect(entry.get_extents(Atspi.CoordType.SCREEN))
    text = entry.get_text_iface()
    for offset in range(2):
        x, y, width, height = _rect(Atspi.Text.get_character_extents(text, offset,
                                                                     Atspi.CoordType.SCREEN))
        check(width > 0 and height > 0 and box[0] <= x and x + width <= box[0] + box[2]
              and box[1] <= y and y + height <= box[1] + box[3],
              f"at {scale} character {offset} of the general count is at "
              f"{_shown((x, y, width, height))}, outside its entry at {_shown(box)}")
        found = Atspi.Text.get_offset_at_point(text, x + width // 2, y + height // 2,
                                               Atspi.CoordType.SCREEN)
        check(found == offset, f"at {scale} the offset at the centre of character {offset} of "
                               f"the general count is {found}")


def _controls(root):
    """Every showing descendant of root, by its path of child indices."""
    found, stack = {}, [((), root)]
    while stack:
        path, node = stack.pop()
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None and Desktop.showing(child):
                found[path + (i,)] = child
                stack.append((path + (i,), child))
    return found


def _client_area(window_id):
    """The X window's client area (x, y, width, height) on the screen, as the X server has it."""
    info = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True,
                          check=True).stdout
    field = {key.strip(): value.strip() for key, _, value in
             (line.partition(":") for line in info.splitlines()) if value}
    return tuple(int(field[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y",
                                             "Width", "Height"))


def _rect(extents):
    return extents.x, extents.y, extents.width, extents.height


def _within_one(rect, expected):
    """Each edge within one device pixel."""
    def edges(r):
        return r[0], r[1], r[0] + r[2], r[1] + r[3]
    return all(abs(a - b) <= 1 for a, b in zip(edges(rect), edges(expected)))


def _shown(rect):
    return f"{rect[0]},{rect[1]} {rect[2]}×{rect[3]}"


SCENARIOS = {f.__name__: f for f in (floor_harness, first_show, calculate, invalid_count,
                                     empty_notice, close, alt_keys, sigterm_in_notice, wayland,
                                     wayland_scale, boxes_leave_window, input_method,
                                     screen_reader, silent_buses, accessibility_bus_stopped,
                                     screen_extents)}


def run_copy(program, scenario, folder, e2e, run_as=(), **kwargs):
    """Runs the scenario from copies of this folder (at e2e inside folder) and of the program (in
    folder), with folder as the working folder and run_as before the command; kwargs go to
    subprocess.run. Returns the exit code."""
    here = shutil.copytree(os.path.dirname(os.path.abspath(__file__)), os.path.join(folder, e2e),
                           ignore=shutil.ignore_patterns("__pycache__"), dirs_exist_ok=True)
    copy = shutil.copy(program, folder)
    return subprocess.run([*run_as, sys.executable, os.path.join(here, "run_e2e.py"), copy,
                           scenario], cwd=folder, **kwargs).returncode


def as_nobody(program, scenario):
    """Runs the scenario again as nobody. nobody may not enter the checkout (root's home is
    closed to other users), so it runs copies of this folder and the program from a private
    temporary folder of its own, which also holds its sessions and goes at the end."""
    nobody = pwd.getpwnam("nobody")
    private = tempfile.mkdtemp(prefix="kippu-e2e-nobody-")
    try:
        os.chown(private, nobody.pw_uid, nobody.pw_gid)
        return run_copy(program, scenario, private, "e2e", as_nobody_args(),
                        env=dict(os.environ, TMPDIR=private))
    finally:
        shutil.rmtree(private, ignore_errors=True)


def main():
    program, scenario = sys.argv[1], sys.argv[2]
    if not os.access(program, os.X_OK):
        print(f"{program} is not built yet")
        return 77
    if scenario.startswith(("gnome_", "kde_")):
        # GNOME's and KDE's compositors, in modules of their own.
        from compositors import DESKTOPS
        from desktop_boxes import SCENARIOS as ON_DESKTOPS
        desktop = DESKTOPS[scenario]()
        return run(desktop, scenario, lambda: ON_DESKTOPS[scenario](desktop, program))
    own_desktops = {"input_method": InputMethodDesktop, "wayland": WaylandDesktop,
                    "wayland_scale": ScaledWaylandDesktop,
                    "boxes_leave_window": RoomyWaylandDesktop, "screen_reader": ScreenReaderDesktop,
                    "screen_extents": LargeScreenDesktop}
    if scenario in own_desktops:
        missing = [tool for tool in own_desktops[scenario].NEEDS if not shutil.which(tool)]
        if missing:
            print(f"skipped: {', '.join(missing)} not installed (scripts/install-deps installs it)")
            return 77
    if scenario == "input_method" and os.getuid() == 0:
        # mozc's server refuses root: the whole desktop runs as nobody instead.
        return as_nobody(program, scenario)
    desktop = own_desktops.get(scenario, Desktop)()
    if len(sys.argv) > 3:
        os.makedirs(sys.argv[3], exist_ok=True)
        desktop.keep = sys.argv[3]
    return run(desktop, scenario, lambda: SCENARIOS[scenario](desktop, program))


if __name__ == "__main__":
    sys.exit(main())
