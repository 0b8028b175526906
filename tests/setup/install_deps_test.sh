#!/usr/bin/env bash
# scripts/install-deps where it cannot install: each case must end with exit code 1 and, after
# whatever apt-get said, one message: every missing package once, the locale when it is missing,
# why it cannot install, and one command for root that works from any folder. That command, run
# as root, must then do everything in one round: update, install every missing package, generate
# the locale.
# The script runs with an empty environment and a PATH that holds only the stand-ins below, so it
# can reach no real package or locale tool: nothing on this machine is installed or changed, and
# the system's package state does not matter.
set -euo pipefail
script=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT

stub() {
    printf '#!/bin/sh\n%s\n' "$2" >"$stubs/$1"
    chmod +x "$stubs/$1"
}
# Stand-ins that only note their call, for the command printed for root.
recording() {
    for tool in "$@"; do
        stub "$tool" "echo \"\${0##*/} \$*\" >>'$stubs/calls'"
    done
}
for tool in bash grep env tail; do
    ln -s "$(command -v "$tool")" "$stubs/$tool"
done
# Tools that change the system, as stand-ins that only fail: none of the cases may get that far.
failing() {
    for tool in dpkg locale-gen sed tee; do
        stub "$tool" 'echo "$0 must not be reached" >&2; exit 1'
    done
}
failing
# Every query notes the package, so that the message can be held against what was asked.
missing() { stub dpkg-query "echo \"\$3\" >>'$stubs/queried'; exit 1"; }
installed() { stub dpkg-query 'echo "install ok installed"'; }
no_locale() { rm -f "$stubs/locale"; }
has_locale() { stub locale 'echo C; echo ja_JP.utf8'; }

failures=0
fail() {
    echo "FAIL $name: $*"
    echo "$output"
    failures=$((failures + 1))
}

# Runs the script by a relative path from its own folder, as make does from the checkout.
run() {
    rm -f "$stubs/queried" "$stubs/calls"
    set +e
    output=$(cd "$(dirname "$script")" &&
        env -i PATH="$stubs" /bin/bash "./$(basename "$script")" "$1" 2>&1 >/dev/null)
    status=$?
    set -e
}

# check NAME GROUP WHAT REASON COMMAND: the message names WHAT as missing (N standing for the
# number of packages asked about), lists those packages each once, and ends with REASON and
# COMMAND, in lines of at most 100 characters.
check() {
    name=$1
    local group=$2 what=$3 reason=$4 command=$5
    run "$group"
    local asked needs listed
    asked=$(sort "$stubs/queried" 2>/dev/null || true)
    what=${what/N/$(grep -c . <<<"$asked" || true)}
    needs=$(grep -n '^kippu needs' <<<"$output" || true)
    # The lines after that one, but for the last two, list the packages.
    listed=$(tail -n +"$((${needs%%:*} + 1))" <<<"$output" | head -n -2 | tr ' ' '\n' | grep . |
        sort || true)
    if [ "$status" -ne 1 ]; then
        fail "exit $status"
    elif grep -q 'must not be reached' <<<"$output"; then
        fail "a tool that changes the system was reached"
    elif [ "$(grep -c . <<<"$needs")" -ne 1 ] || [ "${needs#*:}" != "kippu needs $what:" ]; then
        fail "expected one line 'kippu needs $what:'"
    elif [ "$(tail -n 2 <<<"$output")" != "$reason
  $command" ]; then
        fail "expected the lines '$reason' and '  $command' last"
    elif [ "$listed" != "$asked" ]; then
        fail "the packages listed are not those missing, each once"
    elif awk 'length > 100 { found = 1 } END { exit !found }' <<<"$output"; then
        fail "lines over 100 characters"
    else
        echo "ok   $name"
    fi
}

su_command() { echo "su - -c '$script $1'"; }
no_sudo="this user is not root and there is no sudo; run as root (su asks for root's password):"

stub id 'echo 1000'
missing
no_locale
check "not root, no sudo, packages and locale missing" test \
    "these N packages and the ja_JP.UTF-8 locale" "$no_sudo" "$(su_command test)"
has_locale
check "not root, no sudo, the run group missing" run "these N packages" "$no_sudo" \
    "$(su_command run)"
installed
no_locale
check "not root, no sudo, only the locale missing" test "the ja_JP.UTF-8 locale" "$no_sudo" \
    "$(su_command test)"

stub id 'echo 0'
missing
stub apt-get 'echo "E: Could not open lock file" >&2; exit 100'
check "root, apt-get update fails" test "these N packages and the ja_JP.UTF-8 locale" \
    "apt-get update failed; run as root:" "$script test"
stub apt-get 'case "$1" in update) exit 0 ;; *) exit 100 ;; esac'
check "root, apt-get install fails" run "these N packages" "apt-get install failed; run as root:" \
    "$script run"
stub id 'echo 1000'
stub sudo 'exec "$@"'
check "not root, through sudo, apt-get install fails" run "these N packages" \
    "apt-get install failed; run as root (su asks for root's password):" "$(su_command run)"
rm "$stubs/sudo"

# The printed command, run as root, does it all in one round.
name="the command printed without sudo, run as root"
missing
no_locale
run test
printed=$(tail -n 1 <<<"$output")
asked=$(tr '\n' ' ' <"$stubs/queried")
stub id 'echo 0'
stub su '[ "$1 $2" = "- -c" ] && exec bash -c "$3"'
recording apt-get sed tee locale-gen
rm -f "$stubs/calls"
set +e
output=$(env -i PATH="$stubs" /bin/bash -c "$printed" 2>&1)
status=$?
set -e
calls=$(cat "$stubs/calls" 2>/dev/null || true)
if [ "$status" -ne 0 ]; then
    fail "exit $status"
elif [ "$(head -n 2 <<<"$calls")" != "apt-get update
apt-get install -y --no-install-recommends ${asked% }" ]; then
    fail "expected apt-get update, then one install of every missing package, got: $calls"
elif ! grep -q '^sed -i .*/etc/locale.gen$' <<<"$calls" || [ "$(tail -n 1 <<<"$calls")" != "locale-gen " ]; then
    fail "expected the locale enabled and generated, got: $calls"
else
    echo "ok   $name"
fi

exit $((failures > 0))
