# Checks of an installed tree, shared by the install and package tests (sourced).
# Each check prints what is wrong and returns non-zero; `fail` ends the test.

fail() { echo "install test: $*" >&2; exit 1; }

# check_tree <root> <prefix> <bindir> <source>
# <root>/<prefix> holds an install whose programs are in <bindir> (relative to <prefix>);
# it must have everything a desktop needs of Vurl, each file as its validator wants it.
check_tree() {
    local root=$1 prefix=$2 bindir=$3 source=$4
    local top=$root$prefix share=$root$prefix/share
    local binary=$prefix/$bindir/vurl
    [ -x "$top/$bindir/vurl" ] || fail "no program at $top/$bindir/vurl"

    # The program finds its desktop module from where it was installed: asked for the
    # desktop, it keeps its window open instead of saying at once that it cannot. Without
    # XDG_RUNTIME_DIR (su, cron, a bare SSH session) Qt has nothing to warn of and Vurl
    # leaves no runtime folder in the temporary folder.
    local status=0 log temp
    log=$(mktemp) temp=$(mktemp -d)
    env -u XDG_RUNTIME_DIR TMPDIR="$temp" QT_QPA_PLATFORM=offscreen VURL_DISPLAY=desktop \
        timeout 2 "$top/$bindir/vurl" "$source/brains/pebble.brn" </dev/null >/dev/null 2>"$log" || status=$?
    [ "$status" = 124 ] || fail "the installed vurl has no desktop (status $status): $(cat "$log")"
    [ ! -s "$log" ] || fail "the installed vurl without XDG_RUNTIME_DIR said: $(cat "$log")"
    [ -z "$(ls -A "$temp")" ] || fail "the installed vurl left in the temporary folder: $(ls -A "$temp")"
    rm -rf "$log" "$temp"

    local entry=$share/applications/org.vurl.vurl.desktop
    [ -f "$entry" ] || fail "no menu entry $entry"
    local report
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
    [ -z "$report" ] || fail "desktop-file-validate: $report"
    # The entry names the binary where it ends up, quoted as the format asks when the path
    # holds a space; DESTDIR, a staging folder, is never part of it. (A path with other
    # special characters is escaped further, which the prefix test checks through GIO.)
    local exec="$binary"
    case $binary in *' '*) exec="\"$binary\"" ;; esac
    if [[ $binary =~ ^[[:alnum:]/._\ -]*$ ]]; then
        grep -qxF "Exec=$exec %f" "$entry" || fail "Exec is not '$exec %f': $(grep '^Exec=' "$entry")"
    fi
    grep -qxF "TryExec=${binary//\\/\\\\}" "$entry" || fail "TryExec is not '$binary': $(grep '^TryExec=' "$entry")"
    grep -qxF "StartupNotify=true" "$entry" || fail "no StartupNotify=true in the entry"

    local metainfo=$share/metainfo/org.vurl.vurl.metainfo.xml
    [ -f "$metainfo" ] || fail "no metainfo $metainfo"
    # Not even a pedantic hint.
    report=$(appstreamcli validate --pedantic --no-net --strict "$metainfo" 2>&1) || fail "appstreamcli: $report"
    ! grep -q '^[EWIP]: ' <<<"$report" || fail "appstreamcli: $report"
    # Each screenshot is one of docs/screenshots.
    local image
    for image in $(sed -n 's|.*<image[^>]*>.*/\([^/<]*\)</image>.*|\1|p' "$metainfo"); do
        [ -f "$source/docs/screenshots/$image" ] || fail "the metainfo names a screenshot $image that docs/screenshots lacks"
    done
    grep -q '<screenshot type="default">' "$metainfo" || fail "the metainfo has no default screenshot"
    # The releases are the change log's, as dpkg reads it: the same versions on the same days.
    local changelog releases entries
    changelog=$(mktemp)
    zcat "$share/doc/vurl/changelog.gz" >"$changelog"
    entries=$(dpkg-parsechangelog -l "$changelog" --all --format rfc822 | awk -F': ' '
        /^Version: / { version = $2 }
        /^Date: / { command = "date -u -d \"" $2 "\" +%F"; command | getline day; close(command); print version, day }')
    rm -f "$changelog"
    releases=$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)".*/\1 \2/p' "$metainfo")
    [ -n "$releases" ] && [ "$releases" = "$entries" ] ||
        fail "the metainfo's releases ($releases) are not the change log's ($entries)"
    # The tree as a software centre reads it: the metainfo's launchable entry is there too.
    report=$(appstreamcli validate-tree --no-net --strict "$top" 2>&1) || fail "appstreamcli: $report"

    # Every size a menu or dock asks for, each a PNG of that size: Vurl's icon, and the brain
    # files' own document icon under their type's name, which is not Vurl's.
    local size png icon
    for icon in apps/vurl mimetypes/text-x-vnd.Dwex-vurlbrain; do
        for size in 16 24 32 48 64 128 256; do
            png=$share/icons/hicolor/${size}x${size}/$icon.png
            [ -f "$png" ] || fail "no ${size}-pixel icon $icon"
            [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png"), not ${size}x${size}"
        done
        [ -f "$share/icons/hicolor/scalable/$icon.svg" ] || fail "no scalable icon $icon"
    done
    ! cmp -s "$share/icons/hicolor/scalable/apps/vurl.svg" \
        "$share/icons/hicolor/scalable/mimetypes/text-x-vnd.Dwex-vurlbrain.svg" ||
        fail "brain files have Vurl's own icon"
    [ -f "$share/mime/packages/vurl-brain.xml" ] || fail "no brain MIME type"

    # A manual page for every program installed, each without a warning from either lint.
    local program page
    for program in "$top/$bindir"/*; do
        page=$share/man/man1/$(basename "$program").1.gz
        [ -f "$page" ] || fail "no manual page for $(basename "$program")"
        report=$(mandoc -Tlint -W style "$page" 2>&1) || fail "mandoc: $report"
        report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$report" ] || fail "man: $report"
    done

    # Completion where each shell looks (zsh's folder depends on the prefix).
    local completion
    for completion in bash-completion/completions/vurl bash-completion/completions/vurl-brain \
        fish/vendor_completions.d/vurl.fish fish/vendor_completions.d/vurl-brain.fish; do
        [ -f "$share/$completion" ] || fail "no $completion"
    done
    [ -n "$(find "$share/zsh" -name _vurl 2>/dev/null)" ] && [ -n "$(find "$share/zsh" -name _vurl-brain 2>/dev/null)" ] ||
        fail "no zsh completion"

    # The sample brains, so a person who installed Vurl has something to load.
    local brain
    for brain in "$source"/brains/*.brn; do
        cmp -s "$brain" "$share/vurl/brains/$(basename "$brain")" ||
            fail "sample brain $(basename "$brain") is not installed as it is"
    done
}

# The width and height in a PNG's header, as WxH.
png_size() {
    python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24)
assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"
}
