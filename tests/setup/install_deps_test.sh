#!/usr/bin/env bash
# scripts/install-deps where it cannot install: each case must end with exit code 1 and, after
# whatever apt-get said, one line that names the missing packages and the command to run as root.
# The script runs with an empty environment and a PATH that holds only the stand-ins below, so it
# can reach no real package or locale tool: nothing on this machine is installed or changed, and
# the system's package state does not matter.
set -euo pipefail
script=$1
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT

stub() {
    printf '#!/bin/sh\n%s\n' "$2" >"$stubs/$1"
    chmod +x "$stubs/$1"
}
for tool in grep env tail; do
    ln -s "$(command -v "$tool")" "$stubs/$tool"
done
stub dpkg-query 'exit 1'
# Tools that change the system, as stand-ins that only fail: none of the cases may get that far.
for tool in dpkg locale-gen sed tee; do
    stub "$tool" 'echo "$0 must not be reached" >&2; exit 1'
done

failures=0
check() {
    local name=$1 group=$2 reason=$3 output status
    set +e
    output=$(env -i PATH="$stubs" /bin/bash "$script" "$group" 2>&1 >/dev/null)
    status=$?
    set -e
    local last
    last=$(printf '%s\n' "$output" | tail -n 1)
    if [ "$status" -ne 1 ] || grep -q 'must not be reached' <<<"$output" || [ "$(grep -c '^kippu needs' <<<"$output")" -ne 1 ] ||
        ! grep -q "^kippu needs these packages: .*g++.*; $reason, so run as root: apt-get install " <<<"$last"; then
        echo "FAIL $name: exit $status, output:"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok   $name: $last"
    fi
}

stub id 'echo 1000'
check "not root, no sudo" run "this user is not root and there is no sudo"
stub id 'echo 0'
stub apt-get 'echo "E: Could not open lock file" >&2; exit 100'
check "root, apt-get update fails" test "apt-get update failed"
stub apt-get 'case "$1" in update) exit 0 ;; *) exit 100 ;; esac'
check "root, apt-get install fails" run "apt-get install failed"
stub id 'echo 1000'
stub sudo 'exec "$@"'
check "not root, through sudo, apt-get install fails" run "apt-get install failed"

exit $((failures > 0))
