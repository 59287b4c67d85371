#!/usr/bin/env bash
# Builds the Debian package from <build> as `cpack -G DEB` does and checks it as Debian
# would: no lintian error or warning, dependencies worked out from the binaries and
# installable here, every file that `cmake --install` puts down, and a tree that passes the
# same checks as an install.
# Usage: package-test.sh <build> <source>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
debs=("$work"/package/vurl_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single vurl_*.deb: $(ls "$work/package")"
deb=${debs[0]}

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
