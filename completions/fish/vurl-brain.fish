# fish completion for vurl-brain: the commands check, why and test, each one's option,
# and the files each takes (brains are *.brn; test's transcripts are any file).

# The brains (*.brn) and folders among the files that complete the word.
function __vurl_brain_brains
    __fish_complete_suffix .brn | string match -r -- '.*(?:\.brn|/)$'
end

# How many arguments other than options the command line has after the command.
function __vurl_brain_arguments
    set -l tokens (commandline -opc)[3..-1]
    set -l count 0
    set -l ended
    for token in $tokens
        if test -z "$ended" -a "$token" = --
            set ended yes
        else if test -n "$ended"; or not string match -q -- '-?*' $token
            set count (math $count + 1)
        end
    end
    echo $count
end

set -l commands check why test
complete -c vurl-brain -f
complete -c vurl-brain -n "not __fish_seen_subcommand_from $commands" -s h -l help -d 'Show the help and exit'
complete -c vurl-brain -n "not __fish_seen_subcommand_from $commands" -s V -l version -d 'Show the version and exit'
complete -c vurl-brain -n "not __fish_seen_subcommand_from $commands" -a check -d 'Check brains for errors and warnings'
complete -c vurl-brain -n "not __fish_seen_subcommand_from $commands" -a why -d 'Show which block answers each line'
complete -c vurl-brain -n "not __fish_seen_subcommand_from $commands" -a test -d 'Replay transcripts through a brain'

complete -c vurl-brain -n "__fish_seen_subcommand_from $commands" -l help -d 'Show the help and exit'
complete -c vurl-brain -n '__fish_seen_subcommand_from check' -l werror -d 'Count warnings as errors'
complete -c vurl-brain -n '__fish_seen_subcommand_from check' -a '(__vurl_brain_brains)'
complete -c vurl-brain -n '__fish_seen_subcommand_from why' -l verbose -d 'Also every stimulus tried before the answering one'
complete -c vurl-brain -n '__fish_seen_subcommand_from why; and test (__vurl_brain_arguments) -eq 0' -a '(__vurl_brain_brains)'
complete -c vurl-brain -n '__fish_seen_subcommand_from test' -l all -d 'Also fail a line whose block has a response not listed'
complete -c vurl-brain -n '__fish_seen_subcommand_from test; and test (__vurl_brain_arguments) -eq 0' -a '(__vurl_brain_brains)'
complete -c vurl-brain -n '__fish_seen_subcommand_from test; and test (__vurl_brain_arguments) -gt 0' -F
