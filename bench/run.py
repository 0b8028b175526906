#!/usr/bin/env python3
"""Start-up benchmark: kippu against the floor program, under a private Xvfb.

Each launch runs under xwatch, which times the window's map and first paint from X events and
reads the resident memory once the window has stopped drawing. Launches of kippu and the floor
alternate so that both see the same machine. Then the in-process figures follow.

usage: bench/run.py BUILD_DIR [ROUNDS]
"""
import os
import statistics
import subprocess
import sys
import tempfile

TARGET_RATIO = 1.10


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


def launch(xwatch, program, env):
    out = subprocess.run([xwatch, "--timeout", "30", "Form1", program], env=env,
                         capture_output=True, text=True, check=False)
    if out.returncode != 0:
        sys.exit(f"bench: {program}: {out.stderr.strip()}")
    fields = dict(item.split("=") for item in out.stdout.split())
    return float(fields["paint_ms"]), int(fields["rss_kib"]) / 1024


def summary(values):
    return statistics.median(values), min(values), max(values)


def main():
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    xwatch = os.path.join(build, "bench", "xwatch")
    floor = os.path.join(build, "bench", "kippu-floor")
    kippu = os.path.join(build, "kippu")
    inproc = os.path.join(build, "bench", "kippu-inproc")
    programs = {"floor": floor}
    if os.path.exists(kippu):
        programs["kippu"] = kippu
    else:
        print(f"bench: {kippu} is not built yet; measuring the floor alone")

    env = {k: v for k, v in os.environ.items()
           if k not in ("WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM")}
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        env["XDG_RUNTIME_DIR"] = runtime
        xvfb, env["DISPLAY"] = start_xvfb(env)
        try:
            for program in programs.values():  # warm the page cache and the font cache
                launch(xwatch, program, env)
            times = {name: [] for name in programs}
            memory = {name: [] for name in programs}
            for _ in range(rounds):
                for name, program in programs.items():
                    paint, rss = launch(xwatch, program, env)
                    times[name].append(paint)
                    memory[name].append(rss)

            print(f"start-up, {rounds} launches each (median [min-max]):")
            for name in programs:
                t, m = summary(times[name]), summary(memory[name])
                print(f"  {name:6} first paint {t[0]:6.1f} ms [{t[1]:.1f}-{t[2]:.1f}]"
                      f"   resident {m[0]:5.1f} MiB [{m[1]:.1f}-{m[2]:.1f}]")
            if "kippu" in programs:
                for label, data in (("first paint", times), ("resident", memory)):
                    ratio = statistics.median(data["kippu"]) / statistics.median(data["floor"])
                    verdict = "within" if ratio <= TARGET_RATIO else "OVER"
                    print(f"  kippu/floor {label}: {ratio:.3f} ({verdict} {TARGET_RATIO:.2f})")

            if os.path.exists(inproc):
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
