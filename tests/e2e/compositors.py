"""GNOME's and KDE's compositors as private desktops: mutter headless and KWin, each with its
program as a native Wayland client or through Xwayland, keys through the compositor's own remote
input, the output's scale through its own settings, and pictures wherever the desktop gives one.

Each desktop runs one compositor session for all scales: the program is started anew at each.
"""
import ctypes
import json
import os
import re
import select
import shutil
import subprocess
import time

from desktop import Desktop, GLib, Shot, Skipped, TestFailure, WaylandDesktop, check
from gi.repository import Gio  # noqa: E402  (gi's version is chosen by desktop)

# xdotool's key names, as keysyms (mutter's remote desktop) and evdev codes (KWin's EIS).
_KEYSYMS = {"Tab": 0xFF09, "Return": 0xFF0D, "Escape": 0xFF1B, "BackSpace": 0xFF08,
            "shift": 0xFFE1, "ctrl": 0xFFE3, "alt": 0xFFE9}
_EVDEV = {"Escape": 1, "BackSpace": 14, "Tab": 15, "Return": 28, "ctrl": 29, "shift": 42,
          "alt": 56, "a": 30, "c": 46, "x": 45, "0": 11,
          **{str(digit): digit + 1 for digit in range(1, 10)}}


def _keysym(name):
    return _KEYSYMS[name] if name in _KEYSYMS else ord(name)


class _Compositor(Desktop):
    """What mutter and KWin share: a session bus before the compositor, the program's
    platform, the compositor's start through a command that hands back its display names, and
    keys given as xdotool names."""

    NEEDS = ()
    X11 = False  # the program through Xwayland, not as a native Wayland client
    SIZE = (1920, 1440)  # large enough for scale 2 under mutter

    def _start(self):
        for tool in self.NEEDS:
            if not shutil.which(tool):
                raise Skipped(f"{tool} not installed (scripts/install-deps test installs it)")
        # Xwayland's socket folder, which a fresh root's /tmp lacks.
        try:
            os.mkdir("/tmp/.X11-unix")
            os.chmod("/tmp/.X11-unix", 0o1777)  # beyond the umask
        except FileExistsError:
            pass
        super()._start()

    def _start_display(self):
        pass  # the compositor needs the session bus: it starts in _start_window_manager

    def _await_session(self, name, args, env=None):
        """Starts the compositor with a session command that writes its display names into a
        pipe and stays; returns nothing, sets WAYLAND_DISPLAY, DISPLAY and XAUTHORITY."""
        fifo = os.path.join(self._dir, f"{name}-ready")
        os.mkfifo(fifo)
        script = os.path.join(self._dir, f"{name}-session")
        with open(script, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\n"
                    'printf "%s\\t%s\\t%s\\n" "$WAYLAND_DISPLAY" "$DISPLAY" "$XAUTHORITY"'
                    f" > {fifo}\n"
                    "exec sleep 100000\n")
        os.chmod(script, 0o755)
        fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            self._spawn(name, [*args(script)], env=env)
            wayland, display, xauthority = (self._read_line(fd, name) + "\t\t").split("\t")[:3]
        finally:
            os.close(fd)
        check(wayland, f"{name} gave its session no Wayland display")
        os.environ["WAYLAND_DISPLAY"] = wayland
        if display:
            os.environ["DISPLAY"] = display
        if xauthority:
            os.environ["XAUTHORITY"] = xauthority
        check(not self.X11 or display, f"{name} gave its session no X display")

    def _connect_bus(self, *names):
        """A connection of our own to the session bus, once the compositor's names are on it:
        the compositor may start its session before it has taken them all."""
        self._bus = Gio.DBusConnection.new_for_address_sync(
            os.environ["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

        def owned(name):
            return self._bus.call_sync(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "NameHasOwner", GLib.Variant("(s)", (name,)), None, Gio.DBusCallFlags.NONE,
                30000, None).unpack()[0]
        for name in names:
            self.wait_for(f"{name} on the session bus", lambda: owned(name))

    def _program_env(self):
        # The sanitizers' suppressions, with the full stacks they match on: through Xwayland,
        # too, the accessibility bridge may hold a key event at exit.
        env = WaylandDesktop._program_env()
        if self.X11:
            env.update(QT_QPA_PLATFORM="xcb", WAYLAND_DISPLAY=None)
        return env

    def launch(self, program, env=None, stderr=None):
        full = dict(self._program_env(), **(env or {}))
        if self.X11 and self.scale != 1:
            full["QT_SCALE_FACTOR"] = str(self.scale)
        return super().launch(program, env=full, stderr=stderr)

    scale = 1

    def set_scale(self, scale):
        """The scale the next program starts at: the output's on Wayland, Qt's own on X11."""
        self.scale = scale
        if not self.X11:
            self._set_output_scale(scale)

    def keys(self, *keys):
        for key in keys:
            *modifiers, name = key.split("+")
            modifiers = [m.lower() for m in modifiers]
            for modifier in modifiers:
                self._key(modifier, True)
            self._key(name, True)
            self._key(name, False)
            for modifier in reversed(modifiers):
                self._key(modifier, False)

    def type(self, text):
        for character in text:
            self.keys(character)

    def picture(self):
        """The program's window as a Shot: on X11 the window alone, on Wayland the output."""
        if self.X11:
            return self._x_picture()
        return self._wayland_picture()

    def _x_picture(self):
        window = self.x_window("Form1")
        return _xwd(["-id", window], self._dir)


class MutterDesktop(_Compositor):
    """mutter headless with a virtual monitor; keys through its remote desktop, pictures through
    its screen cast over PipeWire, the scale through its display configuration (fractions with
    its experimental monitor framebuffer scaling)."""

    NEEDS = ("mutter", "pipewire", "wireplumber", "gst-launch-1.0", "gsettings", "xwd",
             "convert")

    def _start_window_manager(self):
        config = os.path.join(self._dir, "config")
        # Settings in a private keyfile: no dconf, nothing of the user's.
        env = dict(os.environ, GSETTINGS_BACKEND="keyfile", XDG_CONFIG_HOME=config)
        # mutter 51 dropped the key: its framebuffers scale by the monitor's fraction always.
        keys = subprocess.run(["gsettings", "list-keys", "org.gnome.mutter"], env=env,
                              check=True, capture_output=True, text=True).stdout.split()
        if "experimental-features" in keys:
            subprocess.run(["gsettings", "set", "org.gnome.mutter", "experimental-features",
                            "['scale-monitor-framebuffer']"], env=env, check=True)
        self._spawn("pipewire", ["pipewire"])
        self.wait_for("PipeWire's socket",
                      lambda: os.path.exists(os.path.join(self._dir, "pipewire-0")))
        self._spawn("wireplumber", ["wireplumber"])
        width, height = self.SIZE
        self._await_session("mutter", lambda script: [
            "mutter", "--headless", "--wayland", *([] if self.X11 else ["--no-x11"]),
            "--virtual-monitor", f"{width}x{height}", "--", script], env=env)
        self._connect_bus("org.gnome.Mutter.RemoteDesktop", "org.gnome.Mutter.ScreenCast",
                          "org.gnome.Mutter.DisplayConfig")
        # One remote desktop session for the whole run: each one's virtual keyboard takes the
        # focus from the window when it goes. Its first key is lost: a Shift first.
        self._remote = self._call("/org/gnome/Mutter/RemoteDesktop",
                                  "org.gnome.Mutter.RemoteDesktop", "CreateSession", None)[0]
        self._call(self._remote, "org.gnome.Mutter.RemoteDesktop.Session", "Start", None)
        self._key("shift", True)
        self._key("shift", False)
        self._cast = None

    def _call(self, path, interface, method, args):
        """A method of mutter's, on the service named by its interface's first four parts."""
        service = ".".join(interface.split(".")[:4])
        result = self._bus.call_sync(service, path, interface, method, args, None,
                                     Gio.DBusCallFlags.NONE, 30000, None)
        return result.unpack() if result is not None else ()

    def _key(self, name, pressed):
        self._call(self._remote, "org.gnome.Mutter.RemoteDesktop.Session",
                   "NotifyKeyboardKeysym", GLib.Variant("(ub)", (_keysym(name), pressed)))

    def _set_output_scale(self, scale):
        serial, monitors, _, _ = self._call("/org/gnome/Mutter/DisplayConfig",
                                            "org.gnome.Mutter.DisplayConfig", "GetCurrentState",
                                            None)
        (connector, *_), modes, _ = monitors[0]
        mode = next((m for m in modes if m[6].get("is-current")), modes[0])
        scales = mode[5]
        offered = [s for s in scales if abs(s - scale) < 0.01]
        if not offered:
            raise Skipped(f"mutter offers no scale {scale} for {mode[1]}x{mode[2]}: {scales}")
        self._call("/org/gnome/Mutter/DisplayConfig", "org.gnome.Mutter.DisplayConfig",
                   "ApplyMonitorsConfig", GLib.Variant(
                       "(uua(iiduba(ssa{sv}))a{sv})",
                       (serial, 1, [(0, 0, offered[0], 0, True, [(connector, mode[0], {})])], {})))

        def applied():
            logical = self._call("/org/gnome/Mutter/DisplayConfig",
                                 "org.gnome.Mutter.DisplayConfig", "GetCurrentState", None)[2]
            return logical and abs(logical[0][2] - scale) < 0.01
        self.wait_for(f"mutter's output at scale {scale}", applied)
        self._stop_cast()  # a stream of the monitor as it was

    def _stop_cast(self):
        if self._cast:
            try:
                self._call(self._cast, "org.gnome.Mutter.ScreenCast.Session", "Stop", None)
            except GLib.Error:
                pass
            self._cast, self._node = None, None

    def _wayland_picture(self):
        if not self._cast:
            self._cast = self._call("/org/gnome/Mutter/ScreenCast", "org.gnome.Mutter.ScreenCast",
                                    "CreateSession", GLib.Variant("(a{sv})", ({},)))[0]
            stream = self._call(self._cast, "org.gnome.Mutter.ScreenCast.Session",
                                "RecordMonitor", GLib.Variant("(sa{sv})", ("", {})))[0]
            nodes = []
            subscription = self._bus.signal_subscribe(
                None, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded", stream, None,
                Gio.DBusSignalFlags.NONE,
                lambda *args: nodes.append(args[5].unpack()[0]))
            self._call(self._cast, "org.gnome.Mutter.ScreenCast.Session", "Start", None)
            self.wait_for("mutter's screen cast stream", lambda: nodes)
            self._bus.signal_unsubscribe(subscription)
            self._node = nodes[0]
        # Raw RGB rows of the monitor's mode, in device pixels: no encoding to decode again.
        monitors = self._call("/org/gnome/Mutter/DisplayConfig",
                              "org.gnome.Mutter.DisplayConfig", "GetCurrentState", None)[1]
        mode = next(m for m in monitors[0][1] if m[6].get("is-current"))
        width, height = mode[1], mode[2]
        raw = os.path.join(self._dir, "cast.rgb")
        subprocess.run(["gst-launch-1.0", "-q", "pipewiresrc", f"path={self._node}",
                        "num-buffers=1", "!", "videoconvert", "!", "video/x-raw,format=RGB", "!",
                        "filesink", f"location={raw}"], check=True, stdout=subprocess.DEVNULL)
        with open(raw, "rb") as f:
            pixels = f.read()
        check(len(pixels) == 3 * width * height,
              f"the screen cast's frame has {len(pixels)} bytes, not {width}×{height}×3")
        return Shot(width, height, pixels)

    def __exit__(self, *exc):
        if getattr(self, "_bus", None):
            self._stop_cast()
            self._bus.close_sync(None)
        return super().__exit__(*exc)


class MutterX11Desktop(MutterDesktop):
    X11 = True


def _ppm_of(path):
    """The picture in a file ImageMagick reads, without its alpha channel."""
    data = subprocess.run(["convert", path, "-alpha", "off", "-depth", "8", "-strip", "ppm:-"],
                          check=True, capture_output=True).stdout
    return Shot.from_ppm(data)


def _xwd(args, folder):
    path = os.path.join(folder, "shot.xwd")
    subprocess.run(["xwd", "-silent", *args, "-out", path], check=True)
    return _ppm_of(path)


class KWinDesktop(_Compositor):
    """KWin drawing its output into a window of a private Xvfb (its X11-windowed back-end), whose
    root window is the picture: under --virtual without a GPU it offers none. Keys through its
    EIS remote input (libei), the scale through kscreen-doctor."""

    NEEDS = ("kwin_wayland", "kscreen-doctor", "xwd", "convert")
    SCREEN = "1920x1440x24"

    def _start(self):
        if shutil.which("kwin_wayland"):
            self._kwin, version = _runnable("kwin_wayland", self.folder)
            major = re.search(r"(\d+)\.\d+", version)
            if not self.X11 and major and int(major.group(1)) < 6:
                raise Skipped(f"{version} has no remote input for a Wayland client (EIS came with "
                              "KWin 6) and no virtual keyboard: the program runs under it through "
                              "Xwayland only")
        super()._start()

    def _start_window_manager(self):
        kwin = self._kwin
        self._x_server = os.environ["DISPLAY"] = self._start_xvfb()
        width, height = self.SIZE
        # The program's X display is Xwayland's, not this one.
        # KWin's title bar is KWin's, not the program's, and its corners may be drawn anew as the
        # focus comes back from a box: the window goes without it, by a rule of its own.
        config = os.path.join(self._dir, "kwin-config")
        os.mkdir(config)
        with open(os.path.join(config, "kwinrulesrc"), "w", encoding="utf-8") as f:
            f.write("[General]\ncount=1\nrules=1\n\n[1]\nDescription=kippu\nnoborder=true\n"
                    "noborderrule=2\nwmclass=kippu\nwmclassmatch=2\n")
        self._await_session("kwin", lambda script: [
            kwin, "--x11-display", self._x_server, "--xwayland", "--socket", "kippu-wayland",
            "--width", str(width), "--height", str(height), "--no-lockscreen",
            f"--exit-with-session={script}"], env=dict(os.environ, XDG_CONFIG_HOME=config))
        self._connect_bus("org.kde.KWin")
        self._keyboard = _EisKeyboard(self._bus)

    def _key(self, name, pressed):
        self._keyboard.key(_EVDEV[name], pressed)

    def _set_output_scale(self, scale):
        env = dict(os.environ, QT_QPA_PLATFORM="wayland")
        subprocess.run(["kscreen-doctor", f"output.X11-0.scale.{scale}"], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def applied():
            state = subprocess.run(["kscreen-doctor", "-j"], env=env, capture_output=True,
                                   text=True).stdout
            outputs = json.loads(state or "{}").get("outputs", [])
            return outputs and abs(outputs[0].get("scale", 0) - scale) < 0.01
        self.wait_for(f"KWin's output at scale {scale}", applied)

    def _wayland_picture(self):
        return _xwd(["-root", "-display", self._x_server], self.folder)

    def __exit__(self, *exc):
        if getattr(self, "_keyboard", None):
            self._keyboard.close()
        if getattr(self, "_bus", None):
            self._bus.close_sync(None)
        return super().__exit__(*exc)


class KWinX11Desktop(KWinDesktop):
    """The program through KWin's Xwayland: keys by xdotool into Xwayland, pictures of the
    program's X window, the scale Qt's own. Debian 12's KWin 5.27 runs so too."""

    X11 = True
    NEEDS = ("kwin_wayland", "xdotool", "xwd", "convert")

    def _start_window_manager(self):
        kwin = self._kwin
        width, height = self.SIZE
        # A newer KWin (6.7 here, unlike 6.3) passes XTEST's keys on only where the user allowed
        # it, asking through a portal that this session lacks: allowed beforehand, privately.
        config = os.path.join(self._dir, "kwin-config")
        os.mkdir(config)
        with open(os.path.join(config, "kwinrc"), "w", encoding="utf-8") as f:
            f.write("[Xwayland]\nXwaylandEisNoPrompt=true\n")
        self._await_session("kwin", lambda script: [
            kwin, "--virtual", "--xwayland", "--socket", "kippu-wayland", "--width", str(width),
            "--height", str(height), "--no-lockscreen", f"--exit-with-session={script}"],
            env=dict(os.environ, XDG_CONFIG_HOME=config))

    keys = staticmethod(Desktop.keys)
    type = staticmethod(Desktop.type)

    def __exit__(self, *exc):
        return Desktop.__exit__(self, *exc)


def _runnable(tool, folder):
    """The tool, or a copy of it in folder where the tool's file capability keeps it from
    starting here (a sandbox without that capability refuses to execute it), and what it says
    its version is."""
    path = shutil.which(tool)
    # Its runtime folder the session's: without one, Qt makes one in /tmp.
    env = dict(os.environ, XDG_RUNTIME_DIR=folder)
    try:
        said = subprocess.run([path, "--version"], capture_output=True, text=True, timeout=30,
                              env=env)
    except PermissionError:
        path = shutil.copy(path, os.path.join(folder, tool))
        said = subprocess.run([path, "--version"], capture_output=True, text=True, timeout=30,
                              env=env)
    return path, said.stdout.strip()


class _EisKeyboard:
    """A keyboard of KWin's EIS remote input, through libei: KWin hands out the connection on
    the session bus and drops it when the caller leaves the bus."""

    # libei's enums, from libei.h.
    _CONNECT, _DISCONNECT, _SEAT_ADDED, _DEVICE_ADDED, _DEVICE_RESUMED = 1, 2, 3, 5, 8
    _CAP_KEYBOARD = 4

    def __init__(self, bus):
        try:
            self._ei_lib = ctypes.CDLL("libei.so.1")
        except OSError:
            raise Skipped("libei is not installed (scripts/install-deps test installs "
                          "it)") from None
        lib = self._ei_lib
        for name, restype, argtypes in (
                ("ei_new_sender", ctypes.c_void_p, [ctypes.c_void_p]),
                ("ei_setup_backend_fd", ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
                ("ei_get_fd", ctypes.c_int, [ctypes.c_void_p]),
                ("ei_dispatch", None, [ctypes.c_void_p]),
                ("ei_get_event", ctypes.c_void_p, [ctypes.c_void_p]),
                ("ei_event_get_type", ctypes.c_int, [ctypes.c_void_p]),
                ("ei_event_get_seat", ctypes.c_void_p, [ctypes.c_void_p]),
                ("ei_event_get_device", ctypes.c_void_p, [ctypes.c_void_p]),
                ("ei_event_unref", ctypes.c_void_p, [ctypes.c_void_p]),
                ("ei_device_ref", ctypes.c_void_p, [ctypes.c_void_p]),
                ("ei_device_unref", ctypes.c_void_p, [ctypes.c_void_p]),
                ("ei_device_has_capability", ctypes.c_bool, [ctypes.c_void_p, ctypes.c_int]),
                ("ei_device_start_emulating", None, [ctypes.c_void_p, ctypes.c_uint32]),
                ("ei_device_keyboard_key", None, [ctypes.c_void_p, ctypes.c_uint32,
                                                  ctypes.c_bool]),
                ("ei_device_frame", None, [ctypes.c_void_p, ctypes.c_uint64]),
                ("ei_now", ctypes.c_uint64, [ctypes.c_void_p]),
                ("ei_unref", ctypes.c_void_p, [ctypes.c_void_p])):
            function = getattr(lib, name)
            function.restype, function.argtypes = restype, argtypes
        try:
            result, fds = bus.call_with_unix_fd_list_sync(
                "org.kde.KWin", "/org/kde/KWin/EIS/RemoteDesktop", "org.kde.KWin.EIS.RemoteDesktop",
                "connectToEIS", GLib.Variant("(i)", (7,)), None, Gio.DBusCallFlags.NONE, 30000,
                None, None)
        except GLib.Error as error:
            # KWin 5.27 has none: without it nothing can type into a Wayland client of KWin's.
            raise Skipped(f"KWin has no EIS remote input ({error.message}), and it offers no "
                          "virtual keyboard: no keys for a Wayland client") from None
        handle, _ = result.unpack()
        self._ei = lib.ei_new_sender(None)
        check(lib.ei_setup_backend_fd(self._ei, fds.get(handle)) == 0,
              "libei took no connection from KWin")
        self._device = None
        self._sequence = 0
        desktop_wait(lambda: self._pump() and self._device, "KWin's EIS keyboard to resume")

    def _pump(self):
        """Reads what KWin sent; True while the connection lasts."""
        lib = self._ei_lib
        select.select([lib.ei_get_fd(self._ei)], [], [], 0.2)
        lib.ei_dispatch(self._ei)
        while event := lib.ei_get_event(self._ei):
            kind = lib.ei_event_get_type(event)
            if kind == self._SEAT_ADDED:
                lib.ei_seat_bind_capabilities(ctypes.c_void_p(lib.ei_event_get_seat(event)),
                                              ctypes.c_int(self._CAP_KEYBOARD), None)
            elif kind == self._DEVICE_RESUMED:
                device = lib.ei_event_get_device(event)
                if lib.ei_device_has_capability(device, self._CAP_KEYBOARD) and not self._device:
                    self._device = lib.ei_device_ref(device)
                    self._sequence += 1
                    lib.ei_device_start_emulating(self._device, self._sequence)
            elif kind == self._DISCONNECT:
                lib.ei_event_unref(event)
                raise TestFailure("KWin ended its EIS connection")
            lib.ei_event_unref(event)
        return True

    def key(self, code, pressed):
        lib = self._ei_lib
        lib.ei_device_keyboard_key(self._device, code, pressed)
        lib.ei_device_frame(self._device, lib.ei_now(self._ei))
        lib.ei_dispatch(self._ei)

    def close(self):
        lib = self._ei_lib
        if self._device:
            lib.ei_device_unref(self._device)
        lib.ei_unref(self._ei)


def desktop_wait(probe, what, timeout=30.0):
    """Waits for probe() without AT-SPI events to wake it: it waits on its own."""
    deadline = time.monotonic() + timeout
    while not probe():
        check(time.monotonic() < deadline,
              f"timed out after {timeout:.0f} s waiting for {what}")


DESKTOPS = {"kde_wayland": KWinDesktop, "kde_x11": KWinX11Desktop, "kde_dark": KWinX11Desktop,
            "gnome_wayland": MutterDesktop, "gnome_x11": MutterX11Desktop}
