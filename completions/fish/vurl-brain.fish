# fish completion for vurl-brain: the commands check, why, test and record, each one's
# options and their values, and the files each takes (brains are *.brn; test's transcripts
# are any file).

# The brains (*.brn) and folders among the files that complete the word.
function __vurl_brain_brains
    __fish_complete_suffix .brn | string match -r -- '.*(?:\.brn|/)$'
end

# How many arguments other than options and their values the command line has after the command.
function __vurl_brain_arguments
    set -l tokens (commandline -opc)[3..-1]
    set -l count 0
    set -l ended
    set -l value
    for token in $tokens
        if test -n "$ended"
            set count (math $count + 1)
        else if test -n "$value"
            set value
        else if test "$token" = --
            set ended yes
        else if contains -- $token --format --min-coverage
            set value yes
        else if not string match -q -- '-?*' $token
            set count (math $count + 1)
        end
    end
    echo $count
end

set -l commands check why test record
complete -c vurl-brain -f
complete -c vurl-brain -n "not __fish_seen_subcommand_from $commands" -s h -l help -d 'Show the help and exit'
complete -c vurl-brain -n "not __fish_seen_subcommand_from $commands" -s V -l version -d 'Show the version and exit'
complete -c vurl-brain -n "not __fish_seen_subcommand_from $commands" -a check -d 'Check brains for errors and warnings'
complete -c vurl-brain -n "not __fish_seen_subcommand_from $commands" -a why -d 'Show which block answers each line'
complete -c vurl-brain -n "not __fish_seen_subcommand_from $commands" -a test -d 'Replay transcripts through a brain'
complete -c vurl-brain -n "not __fish_seen_subcommand_from $commands" -a record -d 'Write the transcript of lines read'

complete -c vurl-brain -n "__fish_seen_subcommand_from $commands" -l help -d 'Show the help and exit'
complete -c vurl-brain -n '__fish_seen_subcommand_from check' -l werror -d 'Count warnings as errors'
complete -c vurl-brain -n '__fish_seen_subcommand_from check' -a '(__vurl_brain_brains)'
complete -c vurl-brain -n '__fish_seen_subcommand_from why' -l verbose -d 'Also every stimulus tried before the answering one'
complete -c vurl-brain -n '__fish_seen_subcommand_from why test' -l format -x -a 'text json' -d 'What to print'
complete -c vurl-brain -n '__fish_seen_subcommand_from test' -l all -d 'Also fail a line whose block has a response not listed'
complete -c vurl-brain -n '__fish_seen_subcommand_from test' -l coverage -d 'Then list the blocks and responses no line reached'
complete -c vurl-brain -n '__fish_seen_subcommand_from test' -l min-coverage -x -d 'Also exit 1 under this percentage reached'
complete -c vurl-brain -n '__fish_seen_subcommand_from why record test; and test (__vurl_brain_arguments) -eq 0' -a '(__vurl_brain_brains)'
complete -c vurl-brain -n '__fish_seen_subcommand_from test; and test (__vurl_brain_arguments) -gt 0' -F
