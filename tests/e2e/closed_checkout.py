#!/usr/bin/python3
"""As root, the scenarios that hand their desktop to another user (the compositor and the input
method refuse root) run from a copy of the runner and the program inside a folder that only root
may enter, as a checkout in root's home is (Debian's /root is mode 0700). The working folder is
that closed folder too, as it is for `make test` there.

usage: closed_checkout.py PROGRAM BUILD_FOLDER
Exit code 0 passed, 1 failed, 77 skipped (not root, the program not built, or a scenario's
tools not installed).
"""
import os
import shutil
import sys
import tempfile

SCENARIOS = ("wayland", "input_method")


def main():
    program, build = sys.argv[1], sys.argv[2]
    if os.getuid() != 0:
        print("skipped: only root's runs hand the desktop to another user")
        return 77
    if not os.access(program, os.X_OK):
        print(f"{program} is not built yet")
        return 77
    # Here, not at the top: the runner needs the desktop tools, whose absence is a skip.
    try:
        from run_e2e import run_copy
    except ImportError as missing:
        print(f"skipped: {missing} (scripts/install-deps installs it)")
        return 77

    closed = tempfile.mkdtemp(prefix="closed-checkout-", dir=build)  # mode 0700, owned by root
    try:
        codes = {scenario: run_copy(program, scenario, closed, os.path.join("tests", "e2e"))
                 for scenario in SCENARIOS}
    finally:
        shutil.rmtree(closed)
    failed = [s for s, code in codes.items() if code not in (0, 77)]
    skipped = [s for s, code in codes.items() if code == 77]
    if failed:
        print(f"FAIL from a folder closed to other users: {', '.join(failed)}")
        return 1
    if skipped:
        print(f"skipped: {', '.join(skipped)} did not run")
        return 77
    print(f"ok from a folder closed to other users: {', '.join(SCENARIOS)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
