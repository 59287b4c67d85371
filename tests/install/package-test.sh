#!/usr/bin/env bash
# Builds the Debian package with the README's one command (scripts/package, in a build
# folder of its own) and checks it as Debian would: no lintian error or warning,
# dependencies worked out from the binaries and installable here, every file that
# `cmake --install` puts down, and a tree that passes the same checks as an install.
# Usage: package-test.sh <source>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build

VURL_JOBS=4 "$source/scripts/package" "$build" >"$work/deb" 2>"$work/package.log" ||
    fail "scripts/package failed: $(tail -30 "$work/package.log")"
deb=$(cat "$work/deb")
[ -f "$deb" ] && [ "$(wc -l <"$work/deb")" -eq 1 ] || fail "scripts/package made no single .deb: $(cat "$work/deb")"

lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"

# dpkg-shlibdeps, not a hand-written list: the C library and the Qt the binaries link.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6widgets6; do
    [[ ", $depends," == *", $library "* ]] || fail "Depends lacks $library: $depends"
done
apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 || fail "apt cannot install it: $(cat "$work/apt.log")"

# The package holds what an install to /usr holds, nothing less and nothing more.
DESTDIR="$work/install" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
(cd "$work/install" && find . ! -type d | sort) >"$work/installed"
dpkg-deb -x "$deb" "$work/root"
(cd "$work/root" && find . ! -type d | sort) >"$work/packaged"
diff -u "$work/installed" "$work/packaged" >"$work/diff" || fail "the package differs from an install: $(cat "$work/diff")"

check_tree "$work/root" /usr bin "$source"
