# fish completion for vurl: options, the displays of --display, and brains (*.brn) and folders.

# The brains and folders among the files that complete the word (or --watch's value).
function __vurl_brains
    set -l word (commandline -ct | string replace -r -- '^--watch=' '')
    __fish_complete_suffix $word .brn | string match -r -- '.*(?:\.brn|/)$'
end

complete -c vurl -f
complete -c vurl -s h -l help -d 'Show the help and exit'
complete -c vurl -s V -l version -d 'Show the versions and exit'
complete -c vurl -l display -x -a 'desktop terminal line' -d 'Choose the display'
complete -c vurl -l watch -x -a '(__vurl_brains)' -d 'Load a brain, and again whenever it is saved'
complete -c vurl -l trace -d 'Write the phase, block and response of each answer on standard error'
complete -c vurl -a '(__vurl_brains)'
