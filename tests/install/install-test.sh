#!/usr/bin/env bash
# Installs Vurl as people do and checks what lands, with the validators a distribution runs.
#   install-test.sh prefix <build> <bindir> <source>
#     `cmake --install <build> --prefix <a prefix with a space, % and more>`, a prefix the
#     build never heard of; then GIO, which file managers use, must take Vurl for brains and open one;
#     then the uninstall must take it all away again.
#   install-test.sh destdir <source> <generator> <c++ compiler>
#     a build of its own with a bin folder other than bin/ and a prefix other than
#     /usr/local, staged with DESTDIR as a package build does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mode=$1; shift

case $mode in
prefix)
    build=$1 bindir=$2 source=$3
    # Each character the desktop entry format escapes or quotes: a space, "%" (a field
    # code's mark), a parenthesis, a "$" and a quote.
    prefix="$work/a 50% (\$HOME's) prefix"
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
        fail "cmake --install failed: $(cat "$work/install.log")"
    check_tree "" "$prefix" "$bindir" "$source"

    # A desktop that knows only this prefix: no home folder's or system's entries and types.
    mkdir -p "$work/home" "$work/config"
    export XDG_DATA_DIRS="$prefix/share" XDG_DATA_HOME="$work/home"
    export XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/config" LC_ALL=C.UTF-8
    cp "$source/brains/pebble.brn" "$work/persona.brn"
    type=$(gio info -a standard::content-type "$work/persona.brn" | sed -n 's/^ *standard::content-type: //p')
    [ "$type" = text/x-vnd.Dwex-vurlbrain ] || fail "GIO takes persona.brn for '$type'"
    # A file manager shows the brain with the first icon GIO names that the theme has: the
    # type's own, which check_tree found installed in hicolor.
    icon=$(gio info -a standard::icon "$work/persona.brn" | sed -n 's/^ *standard::icon: //p')
    [[ $icon == text-x-vnd.Dwex-vurlbrain,* ]] || fail "GIO's icons for a brain are '$icon'"
    gio mime text/x-vnd.Dwex-vurlbrain >"$work/mime.log" 2>&1 || true
    grep -q '^Default application for .*: org\.vurl\.vurl\.desktop$' "$work/mime.log" ||
        fail "GIO does not open brains with Vurl: $(cat "$work/mime.log")"

    # Opening the brain runs the installed program on it; the line display, whose input is
    # empty, shows the brain's title and ends.
    (cd "$work" && VURL_DISPLAY=line gio open persona.brn </dev/null >"$work/open.log" 2>&1) ||
        fail "gio open failed: $(cat "$work/open.log")"
    for _ in $(seq 100); do grep -q 'Vurl - Pebble' "$work/open.log" && break; sleep 0.1; done
    grep -q 'Vurl - Pebble' "$work/open.log" || fail "gio open did not load the brain: $(cat "$work/open.log")"

    # The uninstall takes away everything, the caches the install made included, and
    # nothing outside the prefix.
    touch "$work/outside"
    cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
        fail "the uninstall failed: $(cat "$work/uninstall.log")"
    left=$(find "$prefix" -mindepth 1 2>/dev/null | head)
    [ -z "$left" ] || fail "the uninstall left: $left"
    [ -e "$work/outside" ] || fail "the uninstall removed a file outside the prefix"
    ;;
destdir)
    source=$1 generator=$2 compiler=$3
    cmake -S "$source" -B "$work/build" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
        -DCMAKE_INSTALL_PREFIX=/opt/vurl -DCMAKE_INSTALL_BINDIR=games \
        -DBUILD_TESTING=OFF -DVURL_BENCH=OFF >"$work/configure.log" 2>&1 ||
        fail "configuring failed: $(cat "$work/configure.log")"
    cmake --build "$work/build" -j 4 >"$work/build.log" 2>&1 || fail "building failed: $(tail -30 "$work/build.log")"
    DESTDIR="$work/stage" cmake --install "$work/build" >"$work/install.log" 2>&1 ||
        fail "cmake --install failed: $(cat "$work/install.log")"
    check_tree "$work/stage" /opt/vurl games "$source"
    [ ! -e "$work/stage/opt/vurl/bin" ] || fail "something was installed to bin/: $(ls "$work/stage/opt/vurl/bin")"
    # The caches of a staged install are the system's to make, from its own triggers.
    for cache in mime/mime.cache applications/mimeinfo.cache; do
        [ ! -e "$work/stage/opt/vurl/share/$cache" ] || fail "a staged install wrote $cache"
    done
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
