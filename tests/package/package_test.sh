#!/usr/bin/env bash
# The Debian package, in three steps sharing one output folder:
#   build   BUILD_DIR OUT_DIR  cpack the build tree into OUT_DIR
#   lintian BUILD_DIR OUT_DIR  lintian reports no error on it
#   install BUILD_DIR OUT_DIR  install it, start the installed program under Xvfb, see its window
#                              painted, remove the package again
# Exit code 77 (skipped) when there is no package to test because the program is not built.
set -euo pipefail
step=$1 build=$2 out=$3

deb() {
    local found
    found=$(find "$out" -maxdepth 1 -name 'kippu_*.deb' -print -quit 2>/dev/null || true)
    if [ -z "$found" ]; then
        echo "no package in $out: the program is not built, nothing to test"
        exit 77
    fi
    echo "$found"
}

case $step in
build)
    rm -rf "$out"
    if [ ! -x "$build/kippu" ]; then
        echo "$build/kippu is not built: no package can be made"
        exit 77
    fi
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out"
    ;;
lintian)
    package=$(deb)
    lintian --fail-on error "$package"
    ;;
install)
    package=$(deb)
    if [ "$(id -u)" -ne 0 ]; then
        echo "installing a package needs root"
        exit 77
    fi
    # A kippu the user installed is theirs: neither replace nor remove it.
    if dpkg-query -W -f='${Status}' kippu 2>/dev/null | grep -q 'install ok installed'; then
        echo "kippu is already installed on this machine; not touching it"
        exit 77
    fi
    trap 'dpkg --purge kippu >/dev/null' EXIT
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$package"
    test -f /usr/share/applications/io.kippu.Kippu.desktop
    test -f /usr/share/icons/hicolor/32x32/apps/kippu.png
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
        "$build/bench/xwatch" --timeout 60 Form1 /usr/bin/kippu
    ;;
*)
    echo "unknown step $step" >&2
    exit 2
    ;;
esac
