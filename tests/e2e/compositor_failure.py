#!/usr/bin/python3
"""As root, the Wayland scenario with no shared memory to draw in: /dev/shm read-only, in a mount
namespace of this run's own. The compositor cannot allocate its buffers, the scenario fails, and
its report has to show the compositor's own lines that say so.

usage: compositor_failure.py PROGRAM
Exit code 0 passed, 1 failed, 77 skipped (not root, no mount namespace to be had, the program not
built, or the compositor not installed).
"""
import os
import re
import subprocess
import sys

# sway's block of the report, with its own line about the allocation, which it repeats many
# times: the report gives it once, with the count.
REPORT = re.compile(r"^--- sway \(.*\n(?:    .*\n)*?    .*failed to allocate.*\[\d+ times\]$",
                    re.M | re.I)


def main():
    program = sys.argv[1]
    if os.getuid() != 0:
        print("skipped: a mount namespace of its own needs root")
        return 77
    if subprocess.run(["unshare", "--mount", "true"], stderr=subprocess.DEVNULL).returncode:
        print("skipped: no mount namespace to be had here")
        return 77
    runner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_e2e.py")
    # unshare makes the namespace's mounts private: the host's /dev/shm stays as it is.
    script = 'mount -t tmpfs -o ro,size=4k tmpfs /dev/shm || exit 77; exec "$@"'
    run = subprocess.run(["unshare", "--mount", "sh", "-c", script, "sh", sys.executable, runner,
                          program, "wayland"],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(run.stdout)
    if run.returncode == 77:
        return 77
    if run.returncode == 0:
        print("FAIL: the Wayland scenario passed without shared memory")
        return 1
    if not REPORT.search(run.stdout):
        print("FAIL: the report does not show sway's own lines about the allocation")
        return 1
    print("ok: the report shows why the compositor failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
