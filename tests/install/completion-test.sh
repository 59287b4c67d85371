#!/usr/bin/env bash
# Shell completion as each shell finds it in an install: bash through bash-completion's own
# loader (the completion for a command is looked up in the XDG data folders), fish through
# its vendor folders, zsh through its fpath; then Tab typed into a real zsh and bash in tmux.
# Usage: completion-test.sh <build>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
build=$1
work=$(mktemp -d)
socket=vurl-completion-$$
trap 'for shell in zsh bash; do tmux -L "$socket-$shell" kill-server 2>/dev/null || true; done; rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" --component core >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"

# What the person completes in: a brain, a transcript, a text and a folder holding a brain.
mkdir -p "$work/cwd/sub"
touch "$work/cwd/juniper.brn" "$work/cwd/chat.transcript" "$work/cwd/notes.txt" "$work/cwd/sub/x.brn"
cd "$work/cwd"
export PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share:/usr/share"

# line|what completing its last word offers, sorted (bash's table; a line ending in a space
# completes an empty word).
cases=(
    "vurl |juniper.brn sub"
    "vurl --d|--display="
    "vurl -|--display= --help --version --"
    "vurl --display=|desktop line terminal"
    "vurl --display=t|terminal"
    "vurl --display |desktop line terminal"
    "vurl -- |juniper.brn sub"
    "vurl-brain |check record test why"
    "vurl-brain -|--help --version"
    "vurl-brain check |juniper.brn sub"
    "vurl-brain check -|--werror --help --"
    "vurl-brain why |juniper.brn sub"
    "vurl-brain why juniper.brn |"
    "vurl-brain why --verbose |juniper.brn sub"
    "vurl-brain why -|--verbose --format= --help --"
    "vurl-brain why --format=|json text"
    "vurl-brain why --format |json text"
    "vurl-brain why --format json |juniper.brn sub"
    "vurl-brain test juniper.brn |chat.transcript juniper.brn notes.txt sub"
    "vurl-brain test --all |juniper.brn sub"
    "vurl-brain test -|--all --coverage --min-coverage= --format= --help --"
    "vurl-brain test --min-coverage 80 juniper.brn |chat.transcript juniper.brn notes.txt sub"
    "vurl-brain test -- --all |chat.transcript juniper.brn notes.txt sub"
    "vurl-brain record |juniper.brn sub"
    "vurl-brain record juniper.brn |"
    "vurl-brain nonsense |"
)
sorted() { tr ' ' '\n' | { grep . || true; } | sort | tr '\n' ' '; }

# bash: bash-completion's loader finds the installed files by the command's name; the words
# are split as bash splits them (at "=" too, a word of its own).
bash_complete() {
    bash --norc --noprofile -c '
        source /usr/share/bash-completion/bash_completion || exit 1
        # Outside a real completion compopt (the trailing space after "--display=") complains.
        compopt() { builtin compopt "$@" 2>/dev/null || true; }
        line=$1
        read -ra COMP_WORDS <<<"${line//=/ = }"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
        _completion_loader "${COMP_WORDS[0]}"
        registered=$(complete -p "${COMP_WORDS[0]}") || exit 1
        function=${registered#*-F } function=${function%% *}
        "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' bash "$1"
}
for command in vurl vurl-brain; do
    registered=$(bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion
        _completion_loader "$1"; complete -p "$1"' bash "$command" 2>&1) || true
    [[ $registered == "complete -F "*" $command" ]] || fail "bash-completion does not load $command's: $registered"
done
for row in "${cases[@]}"; do
    line=${row%%|*} expected=${row#*|}
    got=$(bash_complete "$line" | sorted)
    [ "$got" = "$(sorted <<<"$expected")" ] || fail "bash completes '$line' to '$got', not '$expected'"
done

# fish: the same lines, with fish's way with options (each spelling, no "--").
for row in "${cases[@]}"; do
    line=${row%%|*} expected=${row#*|}
    case $line in
    "vurl -") expected="-h -V --display --help --version" ;;
    "vurl --d") expected="--display" ;;
    "vurl --display=") expected="--display=desktop --display=line --display=terminal" ;;
    "vurl --display=t") expected="--display=terminal" ;;
    "vurl-brain -") expected="-h -V --help --version" ;;
    "vurl-brain check -") expected="--help --werror" ;;
    "vurl-brain why -") expected="--help --verbose --format" ;;
    "vurl-brain why --format=") expected="--format=json --format=text" ;;
    "vurl-brain test -") expected="--all --coverage --min-coverage --format --help" ;;
    "vurl-brain nonsense ") continue ;;
    esac
    got=$(XDG_CONFIG_HOME="$work/config" fish -c 'complete -C $argv[1]' "$line" | cut -f1)
    got=$(sorted <<<"${got//sub\//sub}")
    [ "$got" = "$(sorted <<<"$expected")" ] || fail "fish completes '$line' to '$got', not '$expected'"
done

# Then Tab typed as a person types it, into an interactive zsh whose fpath has the install's
# folder (as a .zshrc with compinit gives it) and an interactive bash with bash-completion
# (as Debian's bashrc gives it); what the screen then shows.
mkdir -p "$work/zdot"
cat >"$work/zdot/.zshrc" <<EOF
fpath=("$prefix/share/zsh/site-functions" \$fpath)
autoload -U compinit && compinit -u -d "$work/zdot/.zcompdump"
PS1='%% '
EOF
printf '%s\n' "source /usr/share/bash-completion/bash_completion" "PS1='% '" >"$work/bashrc"
screen_shows() { # screen_shows <pattern>: waits up to 5 seconds for the screen to match
    local _
    for _ in $(seq 50); do
        tmux -L "$server" capture-pane -p | grep -qE -- "$1" && return 0
        sleep 0.1
    done
    return 1
}
# typed_in <shell> <command> <row>...: each row is keys|what the screen must show after
# them, Tab and then "@" (typed once the shell has answered the Tab, so the line is read
# after the completion); a pattern of two lines (the line, then a listing) is for Tab Tab,
# where the first completes what is common and the second lists.
typed_in() {
    local shell=$1 command=$2 row keys expected
    shift 2
    server=$socket-$shell
    tmux -L "$server" -f /dev/null new-session -d -x 100 -y 20 "$command"
    screen_shows '^% *$' || fail "$shell did not start: $(tmux -L "$server" capture-pane -p)"
    for row in "$@"; do
        keys=${row%%|*} expected=${row#*|}
        tmux -L "$server" send-keys C-u C-l
        screen_shows '^% *$' || fail "$shell did not clear its line"
        tmux -L "$server" send-keys -l "$keys"
        tmux -L "$server" send-keys Tab
        if [[ $expected == *$'\n'* ]]; then
            tmux -L "$server" send-keys Tab
            screen_shows "${expected#*$'\n'}" && screen_shows "${expected%%$'\n'*}" ||
                fail "$shell after '$keys' Tab Tab shows: $(tmux -L "$server" capture-pane -p)"
        else
            tmux -L "$server" send-keys -l @
            screen_shows "$expected" || fail "$shell after '$keys' Tab shows: $(tmux -L "$server" capture-pane -p)"
        fi
    done
}
# Where no brain or folder matches, zsh offers every file, as it does for any pattern of
# files (its file-patterns style); bash offers none.
typed_in zsh "ZDOTDIR='$work/zdot' zsh -i" \
    "vurl --display=|% vurl --display=.*"$'\n'"desktop +line +terminal" \
    "vurl-brain |check +-- check brains" \
    "vurl-brain ch|% vurl-brain check @$" \
    "vurl-brain check --w|% vurl-brain check --werror @$" \
    "vurl-brain why --format=j|% vurl-brain why --format=json @$" \
    "vurl j|% vurl juniper.brn @$" \
    "vurl |^juniper\.brn +sub/ *$" \
    "vurl-brain test juniper.brn n|% vurl-brain test juniper.brn notes.txt @$"
typed_in bash "bash --noprofile --rcfile '$work/bashrc' -i" \
    "vurl --display=|% vurl --display=.*"$'\n'"desktop +line +terminal" \
    "vurl --display=d|% vurl --display=desktop @$" \
    "vurl-brain |^% vurl-brain *"$'\n'"check +record +test +why" \
    "vurl-brain check --w|% vurl-brain check --werror @$" \
    "vurl j|% vurl juniper.brn @$" \
    "vurl n|% vurl n@$" \
    "vurl-brain test juniper.brn n|% vurl-brain test juniper.brn notes.txt @$"
