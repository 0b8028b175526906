"""A private desktop for end-to-end tests: Xvfb, openbox, a session bus with the accessibility
bus behind it, a program started in it, and what a screen reader and a keyboard do with it.

Waits are for events (the X server's display number, openbox's start-up command, AT-SPI events,
the process's exit); every wait says what it waited for. The time limit is the scenario's, not
each step's: on a busy machine one step may take many times what it takes alone, and a scenario
fails only when all of its waits together outlast its budget.
"""
import json
import os
import pwd
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

BUDGET = 180.0  # for all of a scenario's waits; ctest's limit for a scenario is above it
OTHER_ORCA_WAIT = 240.0  # for another Orca of the user's to end: another test run's, or theirs
HELPER_LINES = 20  # of each helper's own output, shown when a scenario fails

# The events that can change what a test waits for; each one wakes the wait to look again.
_EVENTS = ("window:create", "window:activate", "window:destroy", "object:state-changed:focused",
           "object:state-changed:showing", "object:children-changed", "object:text-changed",
           "object:property-change:accessible-name")


class TestFailure(Exception):
    pass


class Skipped(Exception):
    """What the scenario needs cannot be had here; the message says why."""


def run(desktop, name, body):
    """Runs body in desktop and reports as ctest reads it: a line, and 0, 1, or 77 for a skip."""
    try:
        with desktop:
            body()
    except TestFailure as failure:
        print(f"FAIL {name}: {failure}")
        return 1
    except Skipped as reason:
        print(f"skipped: {reason}")
        return 77
    print(f"ok {name}")
    return 0


def check(condition, message):
    if not condition:
        raise TestFailure(message)


class Desktop:
    """Context manager: the X server, window manager and buses; torn down on exit. When an
    exception ends the session, each helper's last lines of output are printed first."""

    SCREEN = "1024x768x24"

    def __init__(self):
        self._processes = []  # (name, process, its output's file)
        self._sockets = []
        self._listener = None
        self.program = None

    def __enter__(self):
        self.restart_budget()
        # In the temporary folder, not the checkout: a helper run as another user must reach it.
        self._dir = tempfile.mkdtemp(prefix="kippu-e2e-")
        try:
            self._start()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def _start(self):
        for name in ("AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DISPLAY",
                     "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER"):
            os.environ.pop(name, None)
        os.environ["XDG_RUNTIME_DIR"] = self._dir
        os.environ["HOME"] = self._dir  # keeps the session and Qt from reading the user's settings
        self._start_display()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus()
        self._start_window_manager()
        Atspi.init()
        self._listener = Atspi.EventListener.new(lambda event: None)
        for event in _EVENTS:
            self._listener.register(event)

    def __exit__(self, exc_type, *exc):
        if exc_type and not issubclass(exc_type, Skipped):
            self._report_helpers()
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        if self._listener:
            for event in _EVENTS:
                self._listener.deregister(event)
        for listener in self._sockets:
            listener.close()
        for _, process, _ in reversed(self._processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self._end_session()
        shutil.rmtree(self._dir, ignore_errors=True)
        return False

    def _end_session(self):
        """Ends what the helpers left running on their own (daemonised bus daemons, an input
        method's server): one of them writing into the session's folder while it is removed would
        leave it behind."""
        for _ in range(50):
            pids = list(self._session_pids())
            if not pids:
                return
            for pid in pids:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            time.sleep(0.1)

    def restart_budget(self):
        """The scenario's time starts now: what was spent waiting for others was not its own."""
        self._deadline = time.monotonic() + BUDGET

    def _left(self):
        return max(0.0, self._deadline - time.monotonic())

    @property
    def folder(self):
        """The session's private folder, removed with the desktop."""
        return self._dir

    def _spawn(self, name, args, **kwargs):
        """Starts a helper; what it writes goes to a file of its own, unless kwargs take it."""
        log = os.path.join(self._dir, f"{name}.log")
        with open(log, "wb") as output:
            kwargs.setdefault("stdout", output)
            kwargs.setdefault("stderr", output)
            process = subprocess.Popen(args, **kwargs)
        self._processes.append((name, process, log))
        return process

    def _report_helpers(self):
        """Each helper's last lines, which say why a compositor or a server failed."""
        for name, process, log in self._processes:
            code = process.poll()
            state = ("running" if code is None else f"ended with exit code {code}" if code >= 0
                     else f"killed by {signal.Signals(-code).name}")
            with open(log, "rb") as f:
                f.seek(max(0, os.fstat(f.fileno()).st_size - 64 * 1024))
                lines = _last_lines(f.read().decode(errors="replace"), HELPER_LINES)
            print(f"--- {name} ({state}): " + ("its last lines" if lines else "no output"))
            for line in lines:
                print(f"    {line}")
        sys.stdout.flush()

    def _read_line(self, fd, what):
        start = time.monotonic()
        ready, _, _ = select.select([fd], [], [], self._left())
        check(ready, f"{what} did not start within {time.monotonic() - start:.0f} s")
        line = b""
        while not line.endswith(b"\n"):
            chunk = os.read(fd, 256)
            check(chunk, f"{what} ended while starting")
            line += chunk
        return line.decode().strip()

    def _start_display(self):
        os.environ["DISPLAY"] = self._start_xvfb()

    def _start_window_manager(self):
        self._start_openbox()

    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        self._spawn("Xvfb", ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.SCREEN,
                             "-nolisten", "tcp"], pass_fds=(write_fd,))
        os.close(write_fd)
        try:
            return ":" + self._read_line(read_fd, "Xvfb")
        finally:
            os.close(read_fd)

    def _start_bus(self):
        bus = self._spawn("dbus-daemon", ["dbus-daemon", "--session", "--nofork",
                                          "--print-address"], stdout=subprocess.PIPE)
        return self._read_line(bus.stdout.fileno(), "the session bus")

    def _start_openbox(self):
        fifo = os.path.join(self._dir, "openbox-ready")
        os.mkfifo(fifo)
        fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            self._spawn("openbox", ["openbox", "--sm-disable", "--startup",
                                    f"sh -c 'echo > {fifo}'"])
            self._read_line(fd, "openbox")
        finally:
            os.close(fd)

    # --- the program -------------------------------------------------------------------------

    def launch(self, program, env=None, stderr=None):
        """Starts the program; env adds to or (with None) removes from its environment, stderr
        goes to Popen."""
        full = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **self._program_env())
        for name, value in (env or {}).items():
            if value is None:
                full.pop(name, None)
            else:
                full[name] = value
        self.program = subprocess.Popen([program], env=full, stderr=stderr)
        return self.program

    def silent_bus(self, path):
        """A socket at path that takes connections and never answers, as a stopped bus daemon
        does; it lives as long as the desktop."""
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(path)
        listener.listen(16)
        self._sockets.append(listener)
        return "unix:path=" + path

    def _session_pids(self):
        """The ids of the processes whose HOME is this session's folder, those that left their
        parent included."""
        home = f"HOME={self._dir}".encode()
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/environ", "rb") as f:
                    environ = f.read().split(b"\0")
            except OSError:
                continue
            if home in environ:
                yield int(pid)

    def accessibility_bus_daemon(self):
        """The process id of the bus daemon behind this desktop's accessibility bus: the
        daemonised child of the bus launcher, known by the session's home."""
        def daemon():
            for pid in self._session_pids():
                try:
                    with open(f"/proc/{pid}/cmdline", "rb") as f:
                        args = f.read().split(b"\0")
                except OSError:
                    continue
                if (os.path.basename(args[0]) == b"dbus-daemon"
                        and any(b"accessibility.conf" in arg for arg in args)):
                    return pid
            return None
        return self.wait_for("the accessibility bus daemon", daemon)

    def x_window(self, title):
        """Waits for a shown X window of the program with this title, as the X server has it:
        for a program that the accessibility bus cannot see."""
        def shown():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                    str(self.program.pid), "--name", f"^{title}$"],
                                   capture_output=True, text=True)
            return found.stdout.strip()
        return self.wait_for(f'the X window "{title}"', shown)

    def exit_code(self):
        """The program's exit code, once it has ended."""
        start = time.monotonic()
        try:
            return self.program.wait(timeout=self._left())
        except subprocess.TimeoutExpired:
            raise TestFailure(f"the program did not end within {time.monotonic() - start:.0f} s, "
                              "the scenario's time") from None

    def check_running(self):
        check(self.program.poll() is None,
              f"the program ended (exit code {self.program.returncode})")

    # --- waiting -----------------------------------------------------------------------------

    def wait_for(self, what, probe, timeout=None):
        """Returns probe()'s first true result, looking again after each AT-SPI event; waits for
        as long as the scenario's time lasts, or for timeout seconds."""
        start = time.monotonic()
        deadline = self._deadline if timeout is None else start + timeout
        context = GLib.MainContext.default()
        while True:
            result = probe()
            if result:
                return result
            check(time.monotonic() < deadline,
                  f"timed out after {time.monotonic() - start:.0f} s waiting for {what}")
            # Wakes on the next event; the bound only keeps the deadline honest when none comes.
            GLib.timeout_add(200, lambda: False)
            context.iteration(True)

    # --- reading, as a screen reader does ----------------------------------------------------

    def _application(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app and app.get_process_id() == self.program.pid:
                    return app
            except GLib.Error:
                continue  # an application that went away while we looked
        return None

    def _top_levels(self):
        app = self._application()
        if not app:
            return []
        app.clear_cache()
        return [app.get_child_at_index(i) for i in range(app.get_child_count())]

    def window(self, title):
        """Waits for the program's top-level window with this title."""
        def probe():
            for top in self._top_levels():
                if top and top.get_name() == title and _showing(top):
                    return top
            return None
        return self.wait_for(f'the window "{title}"', probe)

    def box(self, exclude_title="Form1"):
        """Waits for a box (any other showing top-level of the program)."""
        def probe():
            for top in self._top_levels():
                if top and top.get_name() != exclude_title and _showing(top):
                    return top
            return None
        return self.wait_for("a box", probe)

    def boxes(self, exclude_title="Form1"):
        """The boxes showing now."""
        return [t for t in self._top_levels()
                if t and t.get_name() != exclude_title and _showing(t)]

    def wait_box_gone(self, exclude_title="Form1"):
        self.wait_for("the box to close", lambda: not self.boxes(exclude_title))

    @staticmethod
    def find(root, name=None, description=None, role=None):
        """The first showing descendant matching all given properties, or None."""
        root.clear_cache()
        stack = [root]
        while stack:
            node = stack.pop()
            try:
                if ((name is None or node.get_name() == name)
                        and (description is None or node.get_description() == description)
                        and (role is None or node.get_role() == role) and node is not root):
                    return node
                stack.extend(reversed([node.get_child_at_index(i)
                                       for i in range(node.get_child_count())]))
            except GLib.Error:
                continue
        return None

    def widget(self, root, what, **properties):
        return self.wait_for(what, lambda: self.find(root, **properties))

    @staticmethod
    def focused(root):
        root.clear_cache()
        stack = [root]
        while stack:
            node = stack.pop()
            if node.get_state_set().contains(Atspi.StateType.FOCUSED):
                return node
            stack.extend(node.get_child_at_index(i) for i in range(node.get_child_count()))
        return None

    def wait_focus(self, root, name):
        self.wait_for(f'the focus on "{name}"',
                      lambda: (f := self.focused(root)) is not None and f.get_name() == name)

    @staticmethod
    def text(node):
        """An entry's text, or a display's text (its accessible name)."""
        node.clear_cache()
        iface = node.get_text_iface()
        if iface is not None:
            return _text_of(iface)
        return node.get_name()

    def wait_text(self, node, expected, what):
        self.wait_for(f'{what} to read "{expected}"', lambda: self.text(node) == expected)

    @staticmethod
    def texts(root):
        """Every text shown under root: names and text contents."""
        root.clear_cache()
        found, stack = [], [root]
        while stack:
            node = stack.pop()
            found.append(node.get_name())
            iface = node.get_text_iface()
            if iface is not None:
                found.append(_text_of(iface))
            stack.extend(node.get_child_at_index(i) for i in range(node.get_child_count()))
        return found

    # --- keys and window manager -------------------------------------------------------------

    @staticmethod
    def keys(*keys):
        """Presses keys (xdotool names: Tab, Return, alt+c) on the focused window, in order."""
        subprocess.run(["xdotool", "key", "--delay", "20", *keys], check=True)

    @staticmethod
    def type(text):
        check(text.isascii(), "xdotool types only ASCII reliably")
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    @staticmethod
    def close_box(title, strict=True):
        """The window manager's close of the window, as its title bar's close box does; unless
        strict, a window that is not there is no failure."""
        subprocess.run(["wmctrl", "-c", title], check=strict)

    @staticmethod
    def showing(node):
        return _showing(node)

    def terminate(self):
        self.program.send_signal(signal.SIGTERM)

    @staticmethod
    def _program_env():
        return {}


class InputMethodDesktop(Desktop):
    """The X desktop with an input method switched on: fcitx5 with mozc, which Qt reaches through
    its fcitx module. mozc refuses to run as root, so as root the caller runs the whole desktop
    as an unprivileged user (see run_e2e.py)."""

    NEEDS = ("fcitx5", "fcitx5-remote", "/usr/lib/mozc/mozc_server")

    # mozc as the input method of the one group; it starts in kana (hiragana) mode.
    _PROFILE = ("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=mozc\n\n"
                "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                "[Groups/0/Items/1]\nName=mozc\nLayout=\n\n"
                "[GroupOrder]\n0=Default\n")

    def _start_window_manager(self):
        super()._start_window_manager()
        config = os.path.join(self._dir, ".config", "fcitx5")
        os.makedirs(config)
        with open(os.path.join(config, "profile"), "w", encoding="utf-8") as f:
            f.write(self._PROFILE)
        self._spawn("fcitx5", ["fcitx5", "--replace"],
                    env=dict(os.environ, XDG_CONFIG_HOME=os.path.dirname(config)))
        self.wait_for("fcitx5 on the session bus", lambda: self._remote() in ("0", "1", "2"))

    def __exit__(self, *exc):
        super().__exit__(*exc)
        # fcitx5 starts mozc's server, which leaves its parent and outlives the session: end the
        # one whose home is this session's.
        for pid in self._session_pids():
            try:
                exe = os.readlink(f"/proc/{pid}/exe")
            except OSError:
                continue
            if exe == "/usr/lib/mozc/mozc_server":
                os.kill(pid, signal.SIGTERM)
        return False

    @staticmethod
    def _remote(*args):
        result = subprocess.run(["fcitx5-remote", *args], capture_output=True, text=True)
        return result.stdout.strip() if result.returncode == 0 else None

    @staticmethod
    def _program_env():
        return {"QT_IM_MODULE": "fcitx"}

    def switch_on(self):
        """Switches the input method on for the focused entry, as the user's hot key does."""
        def on():
            self._remote("-o")
            return self._remote() == "2" and self._remote("-n") == "mozc"
        self.wait_for("mozc switched on in the focused entry", on)


class ScreenReaderDesktop(Desktop):
    """The X desktop with the Orca screen reader running, as a blind user's desktop has it. Orca
    speaks to no synthesizer and drives no braille display: what it would speak and braille is read
    from its debug log, which it keeps in the session's folder."""

    NEEDS = ("orca",)

    # Run by Orca at start from its settings folder: no speech server (it logs every utterance all
    # the same), and the debug log written line by line, so that a line is there to read as soon
    # as Orca has presented it.
    _CUSTOMIZATIONS = ("import orca.debug\n"
                       "import orca.settings\n"
                       "orca.settings.speechServerFactory = None\n"
                       "orca.settings.speechFactoryModules = []\n"
                       "if orca.debug.debugFile:\n"
                       "    orca.debug.debugFile.reconfigure(line_buffering=True)\n")

    # Its last line before it waits for events, by then listening: Orca 43's, then Orca 48's.
    _STARTED = re.compile(r"ORCA: (?:Startup complete notification made|"
                          r"Starting Atspi main event loop)")
    # Orca 51 writes the voice's settings over several lines: only the first is matched.
    _SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)' ?(?:voice=\S+ ?)?(?:\{.*|None)$")
    _BRAILLE = re.compile(r"BRAILLE LINE:  '(.*)'$")

    def _start(self):
        super()._start()
        self._start_orca()

    def _start_orca(self):
        settings = os.path.join(self._dir, "orca")
        os.mkdir(settings)
        with open(os.path.join(settings, "orca-customizations.py"), "w", encoding="utf-8") as f:
            f.write(self._CUSTOMIZATIONS)
        self._log = os.path.join(self._dir, "orca-debug.log")
        # Japanese, as the user's desktop; the settings in memory, not in a settings daemon.
        language = _japanese_locale()
        env = dict(os.environ, GSETTINGS_BACKEND="memory", LANG=language, LC_ALL=language)
        # Orca runs once per user, and two started side by side may each see the other and both
        # give up: this user's test runs take turns, each holding its turn until its Orca ends.
        deadline = time.monotonic() + OTHER_ORCA_WAIT
        self._orca_turn = self._take_orca_turn(deadline)
        while True:
            self._read = 0  # each Orca starts its log anew
            self._partial = b""
            self._lines = []
            self._session = []  # every line since Orca started, for what it said once in all
            # Another Orca seen at any time while this one started, one that ended meanwhile too.
            others = set(self._other_orcas())
            orca = self._spawn("orca", ["orca", "--user-prefs", settings, "--debug-file",
                                        self._log], env=env)

            def started():
                others.update(self._other_orcas())
                return orca.poll() is not None or any(
                    self._STARTED.search(line) for line in self._new_lines())
            # Listening to the desktop by then: a program started later is followed from its
            # start.
            self.wait_for("Orca to start", started)
            if orca.poll() is None:
                break
            # Beside one that is not a test run's (the user's own screen reader, or an older
            # harness's) this one waits for it, and gives up on the scenario after a while.
            others.discard(orca.pid)
            check(others, f"Orca ended with exit code {orca.returncode} while starting")
            try:
                self.wait_for("the user's other Orca to end", lambda: not self._other_orcas(),
                              timeout=max(0.0, deadline - time.monotonic()))
            except TestFailure:
                raise Skipped(f"another Orca of this user's ran for {OTHER_ORCA_WAIT:.0f} s, "
                              "and Orca runs once per user") from None
        # The scenario's time starts once its Orca listens, however long it waited for its turn.
        self.restart_budget()
        self.step()

    def _take_orca_turn(self, deadline):
        """This user's turn at running Orca in a test: an abstract socket's name, which one socket
        at a time may hold and which goes with it, leaving nothing behind."""
        turn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)

        def taken():
            try:
                turn.bind(f"\0kippu-e2e-orca-{os.getuid()}")
            except OSError:
                return False
            return True
        try:
            self.wait_for("another test run's Orca to end", taken,
                          timeout=max(0.0, deadline - time.monotonic()))
        except TestFailure:
            turn.close()
            raise Skipped(f"another test run's Orca ran for {OTHER_ORCA_WAIT:.0f} s") from None
        return turn

    def __exit__(self, *exc):
        super().__exit__(*exc)
        # Only once this desktop's Orca has ended.
        turn = getattr(self, "_orca_turn", None)
        if turn is not None:
            turn.close()
        return False

    @staticmethod
    def _other_orcas():
        """The ids of Orca processes of this user."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/comm", encoding="utf-8") as f:
                    name = f.read().strip()
                uid = os.stat(f"/proc/{pid}").st_uid
            except OSError:
                continue
            if name == "orca" and uid == os.getuid():
                found.append(int(pid))
        return found

    def _new_lines(self):
        """The log's lines written since the last look; kept, too, for the current step."""
        try:
            with open(self._log, "rb") as f:
                f.seek(self._read)
                chunk = f.read()
        except FileNotFoundError:
            return []
        self._read += len(chunk)
        *complete, self._partial = (self._partial + chunk).split(b"\n")
        lines = [line.decode("utf-8", "replace") for line in complete]
        self._lines.extend(lines)
        self._session.extend(lines)
        return lines

    def step(self):
        """Starts a new step: what Orca presents from now on belongs to it."""
        self._new_lines()
        self._lines = []

    def presented(self, session=False):
        """What Orca has presented in this step, or since it started: ("speech" or "braille",
        text) in order."""
        self._new_lines()
        found = []
        for line in self._session if session else self._lines:
            for kind, pattern in (("speech", self._SPEECH), ("braille", self._BRAILLE)):
                match = pattern.search(line)
                if match:
                    found.append((kind, match.group(1)))
        return found

    def wait_presented(self, what, speech, braille):
        """Waits until, in this step, each text of `speech` is in a line Orca spoke and each of
        `braille` in a line it brailled; returns the step's lines."""
        def probe():
            lines = self.presented()
            found = all(any(expected in text for kind, text in lines if kind == wanted)
                        for wanted, texts in (("speech", speech), ("braille", braille))
                        for expected in texts)
            return lines if found else None
        try:
            return self.wait_for(what, probe)
        except TestFailure as failure:
            raise TestFailure(f"{failure}; Orca presented {self.presented()}") from None


def orca_version():
    """The major version of the Orca installed, 0 when there is none."""
    try:
        from orca import orca_platform
    except ImportError:
        return 0
    return int(orca_platform.version.split(".")[0])


def as_nobody_args():
    """The command prefix that runs what follows it as nobody, with no supplementary groups."""
    nobody = pwd.getpwnam("nobody")
    return ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups"]


def _japanese_locale():
    """ja_JP.UTF-8 where the machine has it (the test tools' set-up generates it), else C.UTF-8."""
    names = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    japanese = any(name.lower() in ("ja_jp.utf8", "ja_jp.utf-8") for name in names)
    return "ja_JP.UTF-8" if japanese else "C.UTF-8"


class WaylandDesktop(Desktop):
    """The same, on a headless Wayland compositor (sway) without XWayland: the program has to be
    a native Wayland client. Keys come through the compositor's virtual keyboard (wtype)."""

    NEEDS = ("sway", "swaymsg", "wtype")
    RESOLUTION = "1024x768"

    def _start_display(self):
        # sway refuses to run as root; as root it runs as nobody, in a runtime folder of its own
        # inside the session's, which keeps the program's own runtime folder root's.
        compositor = os.path.join(self._dir, "compositor")
        os.mkdir(compositor, 0o700)
        run_as = []
        if os.getuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chmod(self._dir, 0o711)
            os.chown(compositor, nobody.pw_uid, nobody.pw_gid)
            run_as = as_nobody_args()
        fifo = os.path.join(compositor, "ready")
        os.mkfifo(fifo)
        os.chmod(fifo, 0o666)
        config = os.path.join(self._dir, "sway.config")
        with open(config, "w", encoding="utf-8") as f:
            # Windows keep their own size, as on a desktop that does not tile.
            f.write("xwayland disable\n"
                    f"output HEADLESS-1 resolution {self.RESOLUTION}\n"
                    'for_window [app_id=".*"] floating enable\n'
                    f"exec echo > {fifo}\n")
        os.chmod(config, 0o644)
        fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        env = dict(os.environ, XDG_RUNTIME_DIR=compositor, HOME=compositor,
                   WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        try:
            self._spawn("sway", [*run_as, "sway", "--config", config], env=env)
            self._read_line(fd, "sway")
        finally:
            os.close(fd)
        names = os.listdir(compositor)
        sockets = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
        ipc = [n for n in names if n.startswith("sway-ipc.")]
        check(sockets and ipc, f"sway started without its sockets: {names}")
        os.environ["WAYLAND_DISPLAY"] = os.path.join(compositor, sockets[0])
        os.environ["SWAYSOCK"] = os.path.join(compositor, ipc[0])
        session = os.path.join(self._dir, "session")
        os.mkdir(session, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = session

    def _start_window_manager(self):
        pass  # the compositor is the window manager

    @staticmethod
    def _program_env():
        env = {"QT_QPA_PLATFORM": "wayland",
               "LSAN_OPTIONS": "suppressions=" + os.path.join(os.path.dirname(__file__),
                                                              "wayland.lsan.supp")}
        # Full stacks, so that the suppressions find the plugin's frames.
        asan = os.environ.get("ASAN_OPTIONS")
        env["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "fast_unwind_on_malloc=0"
        return env

    # wtype's virtual keyboard hands the client a new keymap first; the pause lets it arrive
    # before the first key.
    _SETTLE = ("-s", "200")

    _MODIFIERS = {"alt": "alt", "ctrl": "ctrl", "shift": "shift"}

    def keys(self, *keys):
        """Presses keys given as xdotool names (Tab, Return, alt+c), in order."""
        for key in keys:
            *modifiers, name = key.split("+")
            args = ["wtype", *self._SETTLE]
            for modifier in modifiers:
                args += ["-M", self._MODIFIERS[modifier.lower()]]
            args += ["-k", name] if len(name) > 1 else [name]
            for modifier in reversed(modifiers):
                args += ["-m", self._MODIFIERS[modifier.lower()]]
            subprocess.run(args, check=True)

    def type(self, text):
        subprocess.run(["wtype", *self._SETTLE, "-d", "20", text], check=True)

    @staticmethod
    def close_box(title, strict=True):
        """The compositor's close of the window, as a title bar's close box or a dock does;
        unless strict, a window that is not there is no failure."""
        subprocess.run(["swaymsg", f'[title="{title}"] kill'], check=strict,
                       stdout=subprocess.DEVNULL, stderr=None if strict else subprocess.DEVNULL)

    @staticmethod
    def windows():
        """The compositor's windows: (title, app id, focused) for each."""
        tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree", "-r"], check=True,
                                         capture_output=True, text=True).stdout)
        found, stack = [], [tree]
        while stack:
            node = stack.pop()
            if node.get("pid"):
                found.append((node.get("name"), node.get("app_id"), node.get("focused")))
            stack.extend(node.get("nodes", []) + node.get("floating_nodes", []))
        return found


class ScaledWaylandDesktop(WaylandDesktop):
    """The Wayland desktop whose output's scale can change, with screenshots of it (grim). Its
    size gives a whole logical size at 1.25 and at 1.5: grim fits a truncated one back to the
    output's pixels, and that resampling would blur every shot."""

    NEEDS = WaylandDesktop.NEEDS + ("grim",)
    RESOLUTION = "960x720"

    @staticmethod
    def set_scale(scale):
        subprocess.run(["swaymsg", f"output HEADLESS-1 scale {scale}"], check=True,
                       stdout=subprocess.DEVNULL)

    @staticmethod
    def _window(title):
        tree = json.loads(subprocess.run(["swaymsg", "-t", "get_tree", "-r"], check=True,
                                         capture_output=True, text=True).stdout)
        stack = [tree]
        while stack:
            node = stack.pop()
            if node.get("pid") and node.get("name") == title:
                return node
            stack.extend(node.get("nodes", []) + node.get("floating_nodes", []))
        raise TestFailure(f'the compositor has no window "{title}"')

    def content(self, title):
        """The window's content (x, y, width, height), in the output's logical pixels."""
        node = self._window(title)
        outer, inner = node["rect"], node["window_rect"]
        return outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"]

    def move_content(self, title, x, y):
        """Moves the window so that its content's top left corner is at (x, y)."""
        node = self._window(title)
        # The position is the title bar's, above the border round the content.
        inner, bar = node["window_rect"], node["deco_rect"]
        subprocess.run(["swaymsg", f'[title="{title}"] move position '
                        f'{x - inner["x"]} {y - inner["y"] - bar["height"]}'],
                       check=True, stdout=subprocess.DEVNULL)
        self.wait_for(f"the window's content at {x}, {y}",
                      lambda: self.content(title)[:2] == (x, y))

    def shot(self):
        """The output as it is shown: a Shot of its device pixels."""
        path = os.path.join(self._dir, "shot.ppm")
        subprocess.run(["grim", "-t", "ppm", path], check=True)
        with open(path, "rb") as f:
            return Shot.from_ppm(f.read())


    # A box's round trip: the window's picture before it and after it.
    keep = None  # a folder for the pictures and logs, when one is given

    def _window_crop(self, title, scale):
        x, y, width, height = self.content(title)
        return (round(x * scale), round(y * scale), round(width * scale),
                round(height * scale))

    def blink_looks(self, title, scale):
        """The window's pictures in both of the cursor's blink phases, once its drawing has
        settled: the last eight shots show two pictures, each at least twice; or one alone, when
        the cursor does not blink."""
        area = self._window_crop(title, scale)
        crops = []

        def settled():
            crops.append(self.shot().crop(*area))
            last = crops[-8:]
            return len(last) == 8 and len(set(last)) == 2 and all(
                last.count(crop) >= 2 for crop in last)
        # A cursor that does not blink leaves one picture only: that is known once the wait ends.
        try:
            self.wait_for(f'the picture of "{title}" to settle in both blink phases', settled,
                          timeout=30)
        except TestFailure:
            check(len(set(crops[-8:])) == 1, f'the picture of "{title}" did not settle')
        return Looks(area, list(dict.fromkeys(crops[-8:])))

    def differing_from(self, title, scale, before, name):
        """The device pixels by which the window's picture differs from the nearer of the
        looks before (0 once it equals one of them), waiting for that up to the time limit."""
        area = self._window_crop(title, scale)
        check(area == before.area, f'"{title}" moved: {before.area} before, {area} after')
        after = []

        def same():
            after.append(self.shot().crop(*area))
            return after[-1] in before.crops
        try:
            self.wait_for(f'the picture of "{title}" as it was ({name})', same, timeout=10)
        except TestFailure:
            pass
        pixels = min(_differing(after[-1], crop, area[2]) for crop in before.crops)
        if self.keep:
            for i, crop in enumerate(before.crops):
                _write_ppm(os.path.join(self.keep, f"{name}-before-{i}.ppm"), area, crop)
            _write_ppm(os.path.join(self.keep, f"{name}-after.ppm"), area, after[-1])
        return pixels


class RoomyWaylandDesktop(ScaledWaylandDesktop):
    """The scaled Wayland desktop with room for the whole window at 2, and a whole logical size
    at 1.25, 1.5 and 2."""

    RESOLUTION = "1920x1440"


class Looks:
    """A window's area on the output and its pictures there."""

    def __init__(self, area, crops):
        self.area, self.crops = area, crops


def _differing(a, b, width):
    """How many pixels of two crops of this width differ."""
    row = 3 * width
    count = 0
    for start in range(0, len(a), row):
        x, y = a[start:start + row], b[start:start + row]
        if x != y:
            count += sum(x[i:i + 3] != y[i:i + 3] for i in range(0, row, 3))
    return count


def _write_ppm(path, area, crop):
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (area[2], area[3]) + crop)


class Shot:
    """A screenshot's pixels: (r, g, b) by device pixel."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self._pixels = width, height, pixels

    @classmethod
    def from_ppm(cls, data):
        # P6, width, height and the largest value, each followed by one white space.
        fields = data.split(maxsplit=4)
        check(fields[0] == b"P6" and fields[3] == b"255", "the screenshot is no 8-bit PPM")
        width, height = int(fields[1]), int(fields[2])
        header = len(b" ".join(fields[:4])) + 1
        return cls(width, height, data[header:header + 3 * width * height])

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self._pixels[i:i + 3])

    def crop(self, x, y, width, height):
        """The pixels of a rectangle, row by row, as bytes: for comparing two shots."""
        return b"".join(self._pixels[3 * (row * self.width + x):3 * (row * self.width + x + width)]
                        for row in range(y, y + height))


def _last_lines(text, count):
    """The last count lines of text; a run of lines that differ only in their numbers (times,
    ids) is one line with its count, so that an error repeated many times leaves room for the
    lines before it."""
    runs = []  # [pattern, last line, times]
    for line in text.splitlines():
        pattern = re.sub(r"\d+", "#", line)
        if runs and runs[-1][0] == pattern:
            runs[-1][1:] = line, runs[-1][2] + 1
        else:
            runs.append([pattern, line, 1])
    return [line if times == 1 else f"{line}  [{times} times]" for _, line, times in runs[-count:]]


def _text_of(iface):
    """The whole text of a text interface. Called through the interface's class: newer
    bindings resolve iface.get_text to the accessible's method of the same name."""
    return Atspi.Text.get_text(iface, 0, -1)


def _showing(node):
    try:
        return node.get_state_set().contains(Atspi.StateType.SHOWING)
    except GLib.Error:
        return False
