#!/usr/bin/env bash
# scripts/install-deps where it cannot install: each case must end with exit code 1 and, after
# whatever apt-get said, one message: every missing package once, the locale when it is missing,
# why it cannot install and, for a user who is not root, one command for root that works from any
# folder. That command, run as root, must then do everything in one round: update, install every
# missing package, generate the locale. Root is told no such command: it would fail the same way.
# The script runs in a throwaway root made in the current folder (the build folder), with an empty
# environment and a PATH that holds only the stand-ins below: no real package or locale tool is
# there to reach, so nothing on this machine is installed or changed, and the system's package
# state does not matter. Root enters it with chroot, anyone else through a user namespace; where
# neither can be had, the case is skipped (exit code 77).
# Usage: install_deps_test.sh SCRIPT CASE, where CASE names one of the case_ functions below.
# CTest runs each case as a test of its own, so that a failure names its case.
set -euo pipefail
source_script=$1
name=${2:?usage: install_deps_test.sh SCRIPT CASE}
root=$(mktemp -d "$PWD/install-deps-root.XXXXXX")
trap 'rm -rf "$root"' EXIT
# The checkout's place in the throwaway root, and the stand-ins' folder as seen there and from here.
script=/home/newcomer/kippu/scripts/install-deps
inside=/stubs
stubs=$root$inside
mkdir -p "$root${script%/*}" "$stubs" "$root/bin" "$root/dev"
cp "$source_script" "$root$script"
# The script only writes to /dev/null: a plain file serves in a root thrown away after the case.
: >"$root/dev/null"
# The real tools the script and the stand-ins run on, with the libraries they load.
copy_tool() {
    cp "$1" "$2"
    ldd "$1" | grep -o '/[^ ]*' | while read -r library; do
        cp -L --parents "$library" "$root"
    done
}
for tool in bash grep env tail; do
    copy_tool "$(command -v "$tool")" "$stubs/$tool"
done
copy_tool "$(readlink -f /bin/sh)" "$root/bin/sh"
ln -s "$inside/bash" "$root/bin/bash"
# The script's own first line asks for /usr/bin/env.
mkdir -p "$root/usr/bin"
ln -s "$inside/env" "$root/usr/bin/env"

# Runs a command in the throwaway root with an empty environment and only the stand-ins on PATH.
enter() {
    if [ "$(id -u)" -eq 0 ]; then
        chroot "$root" "$inside/env" -i PATH="$inside" "$@"
    else
        unshare --user --map-root-user --root="$root" "$inside/env" -i PATH="$inside" "$@"
    fi
}
if ! enter /bin/bash -c true 2>/dev/null; then
    echo "skipped: neither chroot nor a user namespace can enter a throwaway root here"
    exit 77
fi
# The machine's own package and locale tools are out of reach in there, by name or by path, before
# any stand-in is written: a case can only ever call the stand-ins.
reached=$(enter /bin/bash -c 'for tool in apt-get dpkg dpkg-query locale-gen sudo su; do
    for path in "$(type -P "$tool")" {/usr,}/{bin,sbin}/"$tool"; do
        [ -n "$path" ] && [ -e "$path" ] && echo "$path"
    done
done; true')
if [ -n "$reached" ]; then
    echo "FAIL $name: the throwaway root reaches this machine's ${reached//$'\n'/ }"
    exit 1
fi

stub() {
    printf '#!/bin/sh\n%s\n' "$2" >"$stubs/$1"
    chmod +x "$stubs/$1"
}
# Stand-ins that only note their call, for the command printed for root.
recording() {
    for tool in "$@"; do
        stub "$tool" "echo \"\${0##*/} \$*\" >>'$inside/calls'"
    done
}
# Tools that change the system, as stand-ins that only fail: none of the cases may get that far.
for tool in dpkg locale-gen sed tee; do
    stub "$tool" 'echo "$0 must not be reached" >&2; exit 1'
done
# Every query notes the package, so that the message can be held against what was asked.
missing() { stub dpkg-query "echo \"\$3\" >>'$inside/queried'; exit 1"; }
installed() { stub dpkg-query 'echo "install ok installed"'; }
has_locale() { stub locale 'echo C; echo ja_JP.utf8'; }
not_root() { stub id 'echo 1000'; }
root() { stub id 'echo 0'; }

fail() {
    echo "FAIL $name: $*"
    echo "$output"
    exit 1
}

# Runs the script by a relative path from its own folder, as make does from the checkout.
run() {
    rm -f "$stubs/queried" "$stubs/calls"
    set +e
    output=$(enter /bin/bash -c 'cd "${1%/*}" && exec /bin/bash "./${1##*/}" "$2"' _ "$script" "$1" \
        2>&1 >/dev/null)
    status=$?
    set -e
}

# check GROUP WHAT REASON [COMMAND [TOOL_SAID]]: the message names WHAT as missing (N standing
# for the number of packages asked about), lists those packages each once, and ends with REASON
# and COMMAND (with REASON alone where COMMAND is empty), in lines of at most 100 characters; the
# failing tool's own message TOOL_SAID comes before it.
check() {
    local group=$1 what=$2 reason=$3 command=${4:-} said=${5:-}
    run "$group"
    local asked needs listed ending=$reason last=1
    if [ -n "$command" ]; then
        ending+=$'\n'"  $command"
        last=2
    fi
    asked=$(sort "$stubs/queried" 2>/dev/null || true)
    what=${what/N/$(grep -c . <<<"$asked" || true)}
    needs=$(grep -n '^kippu needs' <<<"$output" || true)
    # The lines after that one, but for the reason and the command, list the packages.
    listed=$(tail -n +"$((${needs%%:*} + 1))" <<<"$output" | head -n -"$last" | tr ' ' '\n' |
        grep . | sort || true)
    if [ "$status" -ne 1 ]; then
        fail "exit $status"
    elif grep -q 'must not be reached' <<<"$output"; then
        fail "a tool that changes the system was reached"
    elif [ "$(grep -c . <<<"$needs")" -ne 1 ] || [ "${needs#*:}" != "kippu needs $what:" ]; then
        fail "expected one line 'kippu needs $what:'"
    elif [ "$(tail -n "$last" <<<"$output")" != "$ending" ]; then
        fail "expected the lines '$ending' last"
    elif [ -n "$said" ] && ! head -n "$((${needs%%:*} - 1))" <<<"$output" | grep -qxF "$said"; then
        fail "expected the tool's own '$said' before the message"
    elif [ "$listed" != "$asked" ]; then
        fail "the packages listed are not those missing, each once"
    elif awk 'length > 100 { found = 1 } END { exit !found }' <<<"$output"; then
        fail "lines over 100 characters"
    fi
    echo "ok   $name"
}

su_command() { echo "su - -c '$script $1'"; }
no_sudo="this user is not root and there is no sudo; run as root (su asks for root's password):"

# Each case starts with no locale, no sudo and no apt-get.

case_no_sudo_packages_and_locale_missing() {
    not_root
    missing
    check test "these N packages and the ja_JP.UTF-8 locale" "$no_sudo" "$(su_command test)"
}

case_no_sudo_run_group_missing() {
    not_root
    missing
    has_locale
    check run "these N packages" "$no_sudo" "$(su_command run)"
}

case_no_sudo_only_locale_missing() {
    not_root
    installed
    check test "the ja_JP.UTF-8 locale" "$no_sudo" "$(su_command test)"
}

# Root is told what apt-get said and no command to run as root.
case_root_apt_get_update_fails() {
    root
    missing
    stub apt-get 'echo "E: Could not open lock file" >&2; exit 100'
    check test "these N packages and the ja_JP.UTF-8 locale" \
        "apt-get update failed; its own message above says why" "" "E: Could not open lock file"
}

case_root_apt_get_install_fails() {
    root
    missing
    stub apt-get 'case "$1" in update) exit 0 ;; *) echo "E: Unable to locate package g++" >&2
        exit 100 ;; esac'
    check run "these N packages" "apt-get install failed; its own message above says why" "" \
        "E: Unable to locate package g++"
}

case_sudo_apt_get_install_fails() {
    not_root
    missing
    stub apt-get 'case "$1" in update) exit 0 ;; *) exit 100 ;; esac'
    stub sudo 'exec "$@"'
    check run "these N packages" \
        "apt-get install failed; run as root (su asks for root's password):" "$(su_command run)"
}

# The command printed without sudo, run as root, does it all in one round.
case_printed_command_run_as_root() {
    not_root
    missing
    run test
    local printed asked calls
    printed=$(tail -n 1 <<<"$output")
    asked=$(tr '\n' ' ' <"$stubs/queried")
    root
    stub su '[ "$1 $2" = "- -c" ] && exec bash -c "$3"'
    recording apt-get sed locale-gen
    # Reads what it is given, as tee does: left unread, the writer would fail on a broken pipe
    # whenever the stand-in ended first, and with it the pipeline.
    stub tee "echo \"tee \$*\" >>'$inside/calls'; while read -r _; do :; done"
    rm -f "$stubs/calls"
    set +e
    output=$(enter /bin/bash -c "$printed" 2>&1)
    status=$?
    set -e
    calls=$(cat "$stubs/calls" 2>/dev/null || true)
    if [ "$status" -ne 0 ]; then
        fail "exit $status"
    elif [ "$(head -n 2 <<<"$calls")" != "apt-get update
apt-get install -y --no-install-recommends ${asked% }" ]; then
        fail "expected apt-get update, then one install of every missing package, got: $calls"
    elif ! grep -q '^sed -i .*/etc/locale.gen$' <<<"$calls" ||
        [ "$(tail -n 1 <<<"$calls")" != "locale-gen " ]; then
        fail "expected the locale enabled and generated, got: $calls"
    fi
    echo "ok   $name"
}

# The test group asks for the desktops' packages by the names of the release it runs on: Debian
# 12 lacks KWin's scale switch, its remote input library and KDE's platform theme for Qt 6.
case_release_package_names() {
    not_root
    missing
    has_locale
    mkdir -p "$root/etc"
    local release asked newer
    for release in 12 13; do
        echo "VERSION_ID=\"$release\"" >"$root/etc/os-release"
        run test
        asked=$(cat "$stubs/queried")
        newer=$(grep -cx 'libei1\|libkscreen-bin\|plasma-integration' <<<"$asked" || true)
        if ! grep -qx mutter <<<"$asked" || ! grep -qx kwin-wayland <<<"$asked"; then
            fail "Debian $release: the compositors are not asked for"
        elif [ "$release" = 12 ] && [ "$newer" -ne 0 ]; then
            fail "Debian 12: asked for packages it does not have"
        elif [ "$release" = 13 ] && [ "$newer" -ne 3 ]; then
            fail "Debian 13: libei1, libkscreen-bin and plasma-integration are not asked for"
        fi
    done
    echo "ok   $name"
}

if [ "$(type -t "case_$name")" != function ]; then
    echo "no case '$name'" >&2
    exit 2
fi
"case_$name"
