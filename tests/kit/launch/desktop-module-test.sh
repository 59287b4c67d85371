#!/usr/bin/env bash
# vurl without Qt: the program links none, loads the desktop module only for the desktop, and
# says in one line why when the desktop was asked for and cannot be loaded.
# Usage: desktop-module-test.sh <vurl> <module> <module's path from an installed vurl's folder>
set -uo pipefail
vurl=$1 module=$2 installed=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# No Qt library among everything the program loads at start.
if ldd "$vurl" | grep -i 'libqt'; then
  fail "vurl loads Qt at start"
fi

# A copy of vurl with no module beside it, one laid out as the install lays it out, and Qt's
# first library made unloadable.
mkdir -p "$work/bin" "$work/noqt" "$work/installed/bin"
cp "$vurl" "$work/bin/vurl"
cp "$vurl" "$work/installed/bin/vurl"
mkdir -p "$(dirname "$work/installed/bin/$installed")"
cp "$module" "$work/installed/bin/$installed"
: >"$work/noqt/libQt6Widgets.so.6"

# name | program | VURL_DISPLAY | extra environment | exit status | what standard error must hold
cases=(
  "module missing|$work/bin/vurl|desktop||2|desktop display is not installed"
  "Qt missing|$vurl|desktop|LD_LIBRARY_PATH=$work/noqt|2|desktop display cannot be loaded: .*libQt6Widgets"
  "module missing, not asked for|$work/bin/vurl|||0|^--- title: Vurl ---$"
  "module where the install puts it, no desktop|$work/installed/bin/vurl|desktop|DISPLAY=|2|VURL_DISPLAY=desktop, but no desktop session answers (DISPLAY=\"\", WAYLAND_DISPLAY=\"\")"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name program choice extra status expected <<<"$row"
  env -u QT_QPA_PLATFORM VURL_DISPLAY="$choice" DISPLAY=:0 WAYLAND_DISPLAY= ${extra:+"$extra"} \
    "$program" </dev/null >"$work/out" 2>"$work/err"
  got=$?
  [ "$got" = "$status" ] || fail "$name: exit status $got, not $status"
  grep -q -- "$expected" "$work/err" || fail "$name: standard error lacks /$expected/: $(cat "$work/err")"
  if [ "$status" = 2 ] && [ "$(wc -l <"$work/err")" != 1 ]; then
    fail "$name: more than one line on standard error: $(cat "$work/err")"
  fi
  if [ "$status" = 0 ] && grep -q desktop "$work/err"; then
    fail "$name: a complaint about the desktop that nobody asked for: $(cat "$work/err")"
  fi
done

[ "$failures" = 0 ] && echo "all desktop module checks passed"
exit $((failures > 0))
