#!/usr/bin/env bash
# The Debian package, in steps sharing one output folder; none of them touches the system:
#   build    BUILD_DIR OUT_DIR  cpack the build tree into OUT_DIR
#   lintian  BUILD_DIR OUT_DIR  lintian, pedantic tags included, reports no error or warning
#   contents BUILD_DIR OUT_DIR  the file list, the modes and the control fields are as shipped
#   start    BUILD_DIR OUT_DIR  unpack it into a folder and start that program under Xvfb
#   install  BUILD_DIR OUT_DIR  a plain `cmake --install` into a prefix holds no file of Debian's
# Exit code 77 (skipped) when there is no package to test because the program is not built, or
# when a tool the step runs is not installed.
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

# Exit code 77 (skipped), saying so, when a tool the step runs is not installed.
needs() {
    command -v "$1" >/dev/null || { echo "$1 is not installed ($2): skipped"; exit 77; }
}

fail() {
    echo "$*" >&2
    exit 1
}

case $step in
build)
    rm -rf "$out"
    if [ ! -x "$build/kippu" ]; then
        echo "$build/kippu is not built: no package can be made"
        exit 77
    fi
    # Under the group-writable umask that Debian 13 gives users, so that the package's modes are
    # shown not to depend on the builder's umask.
    umask 002
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out"
    ;;
lintian)
    needs lintian lintian
    package=$(deb)
    # lintian leaves some of its temporary files behind: they go into a folder of ours.
    scratch=$(mktemp -d "$out/lintian.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    TMPDIR=$scratch lintian -EvIL +pedantic --fail-on error,warning "$package"
    ;;
contents)
    package=$(deb)
    expected="-rwxr-xr-x root/root ./usr/bin/kippu
-rw-r--r-- root/root ./usr/share/applications/io.kippu.Kippu.desktop
-rw-r--r-- root/root ./usr/share/doc/kippu/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/kippu/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/kippu.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/kippu.svg
-rw-r--r-- root/root ./usr/share/lintian/overrides/kippu
-rw-r--r-- root/root ./usr/share/man/man1/kippu.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/io.kippu.Kippu.metainfo.xml"
    files=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | LC_ALL=C sort -k3)
    [ "$files" = "$expected" ] || fail "file list differs:
$(diff <(echo "$expected") <(echo "$files") || true)"

    [ "$(dpkg-deb -f "$package" Package)" = kippu ] || fail "Package is not kippu"
    # The version of the changelog's newest entry, which the package's changelog also holds.
    version=$(sed -n '1s/^kippu (\([^)]*\)).*/\1/p' "$(dirname "$0")/../../packaging/changelog")
    [ "$(dpkg-deb -f "$package" Version)" = "$version" ] ||
        fail "Version is $(dpkg-deb -f "$package" Version), the changelog's newest entry $version"
    [ "$(dpkg-deb -f "$package" Architecture)" = "$(dpkg --print-architecture)" ] ||
        fail "Architecture is not $(dpkg --print-architecture)"
    depends=$(dpkg-deb -f "$package" Depends)
    echo "Depends: $depends"
    # An exact version (Qt's private ABI pins one) breaks the package on the next Qt upload.
    if grep -Eq '\(= |qt6-base-abi|private' <<<"$depends"; then
        fail "Depends pins an exact version or a private ABI: $depends"
    fi
    for needed in libqt6widgets6 qt6-qpa-plugins fonts-ipafont-gothic; do
        grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed"
    done
    ;;
start)
    needs xvfb-run xvfb
    [ -x "$build/bench/xwatch" ] ||
        { echo "the X event watcher is not built (libxcb-damage0-dev): skipped"; exit 77; }
    package=$(deb)
    root=$(mktemp -d "$out/root.XXXXXX")
    trap 'rm -rf "$root"' EXIT
    dpkg-deb -x "$package" "$root"
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
        "$build/bench/xwatch" --timeout 60 Form1 "$root/usr/bin/kippu"
    ;;
install)
    [ -x "$build/kippu" ] || { echo "$build/kippu is not built: nothing to install"; exit 77; }
    prefix=$out/prefix
    rm -rf "$prefix"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    # What any distribution installs; the man page as written, for its tools to compress.
    expected="./bin/kippu
./share/applications/io.kippu.Kippu.desktop
./share/icons/hicolor/32x32/apps/kippu.png
./share/icons/hicolor/scalable/apps/kippu.svg
./share/man/man1/kippu.1
./share/metainfo/io.kippu.Kippu.metainfo.xml"
    files=$(cd "$prefix" && find . ! -type d | LC_ALL=C sort)
    [ "$files" = "$expected" ] || fail "the installed files differ:
$(diff <(echo "$expected") <(echo "$files") || true)"
    cmp "$prefix/share/man/man1/kippu.1" "$(dirname "$0")/../../packaging/kippu.1" ||
        fail "the installed man page is not packaging/kippu.1"
    ;;
*)
    echo "unknown step $step" >&2
    exit 2
    ;;
esac
