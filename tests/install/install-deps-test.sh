#!/usr/bin/env bash
# What scripts/install-deps asks apt for on a machine that has none of it, with dpkg-query
# and apt-get stood in for (so nothing is installed): the terminal's packages hold nothing of
# Qt, the desktop's do; and without root or sudo it installs nothing and says so (status 3,
# which scripts/run takes as "build what you can").
# Usage: install-deps-test.sh <source>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho "$*" >>"%s/apt.log"\n' "$work" >"$work/bin/apt-get"
chmod 755 "$work/bin"/*

# what|a package it must ask for|a package it must not
rows=(
    "terminal|libncurses-dev|qt6-base-dev"
    "terminal|cmake|libxcb1-dev"
    "run|qt6-base-dev|lintian"
    "test|lintian|"
)
for row in "${rows[@]}"; do
    IFS='|' read -r what wanted unwanted <<<"$row"
    rm -f "$work/apt.log"
    PATH="$work/bin:$PATH" "$source/scripts/install-deps" "$what" >/dev/null 2>&1 ||
        fail "install-deps $what failed"
    asked=" $(grep '^install ' "$work/apt.log") "
    [[ $asked == *" $wanted "* ]] || fail "install-deps $what does not ask for $wanted: $asked"
    [ -z "$unwanted" ] || [[ $asked != *" $unwanted "* ]] || fail "install-deps $what asks for $unwanted: $asked"
done

# Neither root nor sudo (a PATH of only what the script runs, so no sudo even where there is
# one): nothing asked of apt, one line saying what is missing, status 3. Root becomes nobody
# for it, where nobody can read the script.
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && "${nobody[@]}" test -r "$source/scripts/install-deps"; then
    for tool in bash env grep id; do
        ln -s "$(command -v "$tool")" "$work/bin/$tool"
    done
    rm -f "$work/apt.log"
    chmod 755 "$work"
    status=0
    "${nobody[@]}" "$work/bin/env" PATH="$work/bin" \
        "$source/scripts/install-deps" terminal >"$work/out" 2>&1 || status=$?
    [ "$status" = 3 ] || fail "install-deps without root or sudo ended with $status: $(cat "$work/out")"
    [ ! -e "$work/apt.log" ] || fail "install-deps without root or sudo ran apt-get"
    grep -q '^scripts/install-deps: cannot install .*libncurses-dev.*: that needs root or sudo$' "$work/out" ||
        fail "install-deps without root or sudo said: $(cat "$work/out")"
fi
