#!/usr/bin/env python3
"""Start-up benchmark: kippu against the floor program, under a private Xvfb.

Each launch runs under xwatch, which times the window's map and first paint from X events and
reads the resident memory and the processor time taken once the window has stopped drawing.
Launches of the floor, kippu and, where installed, two other calculators alternate round by round,
so that both see the same machine; kippu's figures are given as each round's ratio to the floor's
in the same round, the median of those ratios. Then the in-process figures follow.

usage: bench/run.py BUILD_DIR [ROUNDS] [--start-up-only]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

TARGET_RATIO = 1.03
# Calculators of other toolkits, for scale: the program and its window's title.
OTHERS = {"galculator": ["galculator", "galculator"], "xcalc": ["xcalc", "Calculator"]}


def start_xvfb(env):
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        display = pipe.readline().strip()  # written once the server accepts clients
    if not display:
        sys.exit("bench: Xvfb did not start")
    return xvfb, ":" + display


def launch(xwatch, title, program, env):
    out = subprocess.run([xwatch, "--timeout", "30", title, program], env=env,
                         capture_output=True, text=True, check=False)
    if out.returncode != 0:
        sys.exit(f"bench: {program}: {out.stderr.strip()}")
    fields = dict(item.split("=") for item in out.stdout.split())
    return {"paint": float(fields["paint_ms"]), "rss": int(fields["rss_kib"]) / 1024,
            "cpu": float(fields["cpu_ms"])}


def summary(values):
    return statistics.median(values), min(values), max(values)


def paired(runs, name, base, figure):
    """The median over rounds of name's figure divided by base's in the same round."""
    return statistics.median(a[figure] / b[figure] for a, b in zip(runs[name], runs[base]))


def main():
    args = [arg for arg in sys.argv[1:] if arg != "--start-up-only"]
    build = args[0]
    rounds = int(args[1]) if len(args) > 1 else 21
    xwatch = os.path.join(build, "bench", "xwatch")
    floor = os.path.join(build, "bench", "kippu-floor")
    kippu = os.path.join(build, "kippu")
    inproc = os.path.join(build, "bench", "kippu-inproc")
    programs = {"floor": ("Form1", floor)}
    if os.path.exists(kippu):
        programs["kippu"] = ("Form1", kippu)
    else:
        print(f"bench: {kippu} is not built yet; measuring the floor alone")
    for name, (program, title) in OTHERS.items():
        path = shutil.which(program)
        if path:
            programs[name] = (title, path)
        else:
            print(f"bench: {program} is not installed; left out")

    env = {k: v for k, v in os.environ.items()
           if k not in ("WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM")}
    with tempfile.TemporaryDirectory() as runtime, tempfile.TemporaryDirectory() as home:
        os.chmod(runtime, 0o700)
        env["XDG_RUNTIME_DIR"] = runtime
        # The other calculators keep their settings in the home folder; theirs is a fresh one.
        env["HOME"] = home
        env["XDG_CONFIG_HOME"] = os.path.join(home, ".config")
        xvfb, env["DISPLAY"] = start_xvfb(env)
        try:
            for title, program in programs.values():  # warm the page cache and the font cache
                launch(xwatch, title, program, env)
            runs = {name: [] for name in programs}
            for _ in range(rounds):
                for name, (title, program) in programs.items():
                    runs[name].append(launch(xwatch, title, program, env))

            print(f"start-up, {rounds} rounds of one launch each (median [min-max]):")
            for name in programs:
                t, m, c = (summary([run[f] for run in runs[name]]) for f in ("paint", "rss", "cpu"))
                print(f"  {name:10} first paint {t[0]:6.1f} ms [{t[1]:.1f}-{t[2]:.1f}]"
                      f"   resident {m[0]:5.1f} MiB [{m[1]:.1f}-{m[2]:.1f}]"
                      f"   CPU {c[0]:6.1f} ms [{c[1]:.1f}-{c[2]:.1f}]")
            if "kippu" in programs:
                print("kippu / floor, the median of each round's ratio:")
                for label, figure in (("first paint", "paint"), ("resident", "rss"),
                                      ("start-up CPU", "cpu")):
                    ratio = paired(runs, "kippu", "floor", figure)
                    verdict = "within" if ratio <= TARGET_RATIO else "OVER"
                    print(f"  {label:12} {ratio:.3f} ({verdict} {TARGET_RATIO:.2f})")
                for name in OTHERS:
                    if name in runs:
                        print(f"{name} / kippu, the same way: first paint"
                              f" {paired(runs, name, 'kippu', 'paint'):.2f},"
                              f" start-up CPU {paired(runs, name, 'kippu', 'cpu'):.2f}")

            if os.path.exists(inproc) and "--start-up-only" not in sys.argv:
                print("in-process (median [min-max]):")
                out = subprocess.run([inproc], env=env, capture_output=True, text=True,
                                     timeout=600, check=True)
                for line in out.stdout.splitlines():
                    name, median, low, high = line.split()[:4]
                    what = {"enter_ms": "Enter to total painted",
                            "errorbox_ms": "error box, 1,000,000 characters",
                            "errorbox_lines_ms": "error box, 1,000,000 characters in lines of 80",
                            "idle_1m_pct": "at rest, 1,000,000 characters in the focused entry",
                            "idle_10m_pct": "at rest, 10,000,000 characters in the focused entry",
                            }.get(name, name)
                    if median == "-":
                        print(f"  {what}: {line.split(None, 4)[4]}")
                    else:
                        print(f"  {what}: {median} ms [{low}-{high}]")
        finally:
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
