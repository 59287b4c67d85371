#!/usr/bin/env bash
# Builds the Debian packages with the README's one command (scripts/package, in a build
# folder of its own) and checks them as Debian would: no lintian error or warning,
# dependencies worked out from the binaries, vurl with nothing of Qt (a server installs it
# without a desktop) and vurl-desktop on top of it, each package exactly its component of
# `cmake --install`, and the two together a tree that passes the same checks as an install.
# Then, as root, apt installs and purges them for real: vurl alone, vurl-desktop beside it,
# and vurl-desktop by name from a local archive, which must bring vurl along.
# Usage: package-test.sh <source>
# Exits 77 (skipped) after the checks of the files when it cannot install packages here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build

VURL_JOBS=4 "$source/scripts/package" "$build" >"$work/debs" 2>"$work/package.log" ||
    fail "scripts/package failed: $(tail -30 "$work/package.log")"
core=$(sed -n 1p "$work/debs") desktop=$(sed -n 2p "$work/debs")
[ "$(wc -l <"$work/debs")" -eq 2 ] && [[ $core == */vurl_*.deb ]] && [[ $desktop == */vurl-desktop_*.deb ]] &&
    [ -f "$core" ] && [ -f "$desktop" ] || fail "scripts/package did not name vurl's and vurl-desktop's .deb: $(cat "$work/debs")"

lintian --fail-on error,warning "$core" "$desktop" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"

# dpkg-shlibdeps, not a hand-written list: the C library and what the binaries link.
core_depends=$(dpkg-deb -f "$core" Depends)
desktop_depends=$(dpkg-deb -f "$desktop" Depends)
version=$(dpkg-deb -f "$core" Version)
for library in libc6 libstdc++6; do
    [[ ", $core_depends," == *", $library "* ]] || fail "vurl's Depends lack $library: $core_depends"
done
for library in "vurl (= $version)" libqt6widgets6; do
    [[ ", $desktop_depends," == *", $library"[\ ,]* ]] || fail "vurl-desktop's Depends lack $library: $desktop_depends"
done
[ "$(dpkg-deb -f "$core" Suggests)" = vurl-desktop ] || fail "vurl does not suggest vurl-desktop"

# Nothing of Qt or X for vurl, neither what it depends on nor anything below that.
names=$(sed 's/([^)]*)//g; s/|/,/g; s/,/\n/g' <<<"$core_depends" | tr -d ' ' | grep .)
# shellcheck disable=SC2086 # one argument per package name
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $names >"$work/closure" 2>&1 || fail "apt-cache depends: $(cat "$work/closure")"
desktopish=$(grep -oE '^ *(Depends|PreDepends): <?(libqt[^ >]*|qt6[^ >]*|libx11-[^ >]*|libxcb[^ >]*|libgl[^ >]*)' \
    "$work/closure" | sort -u || true)
[ -z "$desktopish" ] || fail "vurl brings desktop libraries along: $desktopish"

apt-get install --simulate "$core" "$desktop" >"$work/apt.log" 2>&1 ||
    fail "apt cannot install them: $(cat "$work/apt.log")"

# Each package holds what its component of an install to /usr holds, nothing less and nothing
# more; the binaries of vurl link nothing of Qt.
for component in core desktop; do
    deb=$core
    [ "$component" = desktop ] && deb=$desktop
    DESTDIR="$work/install-$component" cmake --install "$build" --prefix /usr \
        --component "$component" >"$work/install.log" 2>&1 ||
        fail "cmake --install --component $component failed: $(cat "$work/install.log")"
    (cd "$work/install-$component" && find . ! -type d | sort) >"$work/installed"
    dpkg-deb -x "$deb" "$work/package-$component"
    dpkg-deb -x "$deb" "$work/root"
    (cd "$work/package-$component" && find . ! -type d | sort) >"$work/packaged"
    diff -u "$work/installed" "$work/packaged" >"$work/diff" ||
        fail "$(basename "$deb") differs from the install of $component: $(cat "$work/diff")"
done
for binary in "$work/package-core/usr/bin"/*; do
    ! readelf -d "$binary" | grep -i 'NEEDED.*\(qt\|xcb\|X11\)' || fail "$(basename "$binary") links the desktop's libraries"
done
[ -e "$work/package-core/usr/bin/vurl" ] && [ -e "$work/package-core/usr/bin/vurl-brain" ] ||
    fail "vurl lacks its programs"
[ -n "$(find "$work/package-desktop" -name vurl-desktop.so)" ] || fail "vurl-desktop lacks the desktop module"

# The two together: everything an install has.
DESTDIR="$work/install" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
(cd "$work/install" && find . ! -type d | sort) >"$work/installed"
(cd "$work/root" && find . ! -type d | sort) >"$work/packaged"
diff -u "$work/installed" "$work/packaged" >"$work/diff" || fail "the packages differ from an install: $(cat "$work/diff")"
check_tree "$work/root" /usr bin "$source"

# The rest installs on this very system, so only as root, one run at a time, and never over
# a Vurl someone installed here.
if [ "$(id -u)" -ne 0 ]; then
    echo "package test: not root, so the packages were not installed with apt" >&2
    exit 77
fi
exec 9>/run/lock/vurl-package-test.lock
flock -w 900 9 || fail "another package test held the lock for 15 minutes"
installed() { dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null | grep -q '^ii'; }
# Known to dpkg in any state but "not installed" (the second letter of the abbreviation).
known() { local state; state=$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null) || return 1
    [ "${state:1:1}" != n ]; }
if known vurl || known vurl-desktop; then
    echo "package test: vurl is installed on this system already, so it was left alone" >&2
    exit 77
fi
trap 'apt-get purge -y -qq vurl vurl-desktop >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
apt=(apt-get -y -qq -o DPkg::Lock::Timeout=600)
export DEBIAN_FRONTEND=noninteractive
dpkg-deb -c "$core" | awk '{print substr($0, index($0, "./") + 1)}' | grep -v '/$' >"$work/files"
dpkg-deb -c "$desktop" | awk '{print substr($0, index($0, "./") + 1)}' | grep -v '/$' >>"$work/files"

# vurl alone: the terminal and the pipe work, and the desktop says it is not installed.
"${apt[@]}" install "$core" >"$work/apt.log" 2>&1 || fail "apt install vurl failed: $(cat "$work/apt.log")"
installed vurl && ! installed vurl-desktop || fail "apt install ./vurl.deb did not install vurl alone"
answer=$(printf 'hello\n' | VURL_DISPLAY=line /usr/bin/vurl /usr/share/vurl/brains/pebble.brn 2>&1) ||
    fail "the installed vurl failed: $answer"
[[ $answer == *"Computer: "* ]] || fail "the installed vurl did not answer: $answer"
status=0
VURL_DISPLAY=desktop /usr/bin/vurl </dev/null >/dev/null 2>"$work/vurl.log" || status=$?
[ "$status" = 2 ] && grep -q 'desktop display is not installed' "$work/vurl.log" ||
    fail "vurl without vurl-desktop, asked for the desktop (status $status): $(cat "$work/vurl.log")"

# vurl-desktop beside it: the desktop starts, and brains are its type and open with it.
"${apt[@]}" install "$desktop" >"$work/apt.log" 2>&1 || fail "apt install vurl-desktop failed: $(cat "$work/apt.log")"
installed vurl-desktop || fail "apt install ./vurl-desktop.deb did not install it"
status=0
QT_QPA_PLATFORM=offscreen VURL_DISPLAY=desktop timeout 2 /usr/bin/vurl /usr/share/vurl/brains/pebble.brn \
    </dev/null >/dev/null 2>"$work/vurl.log" || status=$?
[ "$status" = 124 ] || fail "the installed vurl has no desktop (status $status): $(cat "$work/vurl.log")"
cp "$source/brains/pebble.brn" "$work/persona.brn"
(
    export XDG_DATA_HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/config"
    unset XDG_DATA_DIRS
    type=$(gio info -a standard::content-type "$work/persona.brn" | sed -n 's/^ *standard::content-type: //p')
    [ "$type" = text/x-vnd.Dwex-vurlbrain ] || fail "after apt install, GIO takes persona.brn for '$type'"
    mime=$(gio mime text/x-vnd.Dwex-vurlbrain 2>&1 || true)
    grep -q '^Default application for .*: org\.vurl\.vurl\.desktop$' <<<"$mime" ||
        fail "after apt install, GIO does not open brains with Vurl: $mime"
)

# Purging vurl takes vurl-desktop with it, and leaves no file of either.
"${apt[@]}" purge vurl >"$work/apt.log" 2>&1 || fail "apt purge vurl failed: $(cat "$work/apt.log")"
! known vurl && ! known vurl-desktop || fail "apt purge vurl left a package: $(dpkg -l 'vurl*' | tail -2)"
while read -r file; do
    [ ! -e "$file" ] || fail "apt purge left $file"
done <"$work/files"
[ ! -e /usr/share/mime/text/x-vnd.Dwex-vurlbrain.xml ] || fail "the MIME database still has the brain type"

# From an archive, as a person installs it by name: vurl-desktop brings vurl, marked as
# installed for it (so autoremove would take it with vurl-desktop); both purged by name, so
# no other package of this system that autoremove might take is touched.
mkdir -p "$work/archive" "$work/lists/partial" "$work/cache/archives/partial"
cp "$core" "$desktop" "$work/archive/"
(cd "$work/archive" && dpkg-scanpackages --multiversion . >Packages 2>/dev/null)
echo "deb [trusted=yes] file:$work/archive ./" >"$work/sources.list"
archive=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/nonexistent
         -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o APT::Sandbox::User=root)
"${apt[@]}" "${archive[@]}" update >"$work/apt.log" 2>&1 || fail "apt update of the archive failed: $(cat "$work/apt.log")"
"${apt[@]}" "${archive[@]}" install vurl-desktop >"$work/apt.log" 2>&1 ||
    fail "apt install vurl-desktop from the archive failed: $(cat "$work/apt.log")"
installed vurl && installed vurl-desktop || fail "apt install vurl-desktop did not bring vurl"
[ "$(apt-mark showauto vurl vurl-desktop)" = vurl ] || fail "vurl is not marked as installed for vurl-desktop"
"${apt[@]}" purge vurl-desktop vurl >"$work/apt.log" 2>&1 || fail "apt purge failed: $(cat "$work/apt.log")"
! known vurl && ! known vurl-desktop || fail "apt purge vurl-desktop vurl left a package"
