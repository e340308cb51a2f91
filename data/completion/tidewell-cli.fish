# fish completion for tidewell-cli
# SPDX-License-Identifier: GPL-3.0-or-later

# Whether the word before the cursor is /f, whose argument is the settings file.
function __tidewell_cli_after_f
    set -l words (commandline -opc)
    test (count $words) -gt 1; and test "$words[-1]" = /f
end

# Whether no command has been given yet (the word after /f is a path, not a command).
function __tidewell_cli_no_command
    set -l words (commandline -opc)
    set -l skip 0
    for w in $words[2..-1]
        if test $skip = 1
            set skip 0
        else if test "$w" = /f
            set skip 1
        else if contains -- $w preview clean settings
            return 1
        end
    end
    return 0
end

complete -c tidewell-cli -f
complete -c tidewell-cli -n __tidewell_cli_after_f -F
# Further options that take an argument of their own go here.
set -l commands 'not __tidewell_cli_after_f; and __tidewell_cli_no_command'
complete -c tidewell-cli -n $commands -a preview -d 'Search and list what a run would delete'
complete -c tidewell-cli -n $commands -a clean -d 'Search, then delete everything found'
complete -c tidewell-cli -n $commands -a settings -d 'Read the settings file and write it back'
complete -c tidewell-cli -n 'not __tidewell_cli_after_f' -a /f -d 'Use another settings file'
complete -c tidewell-cli -n 'not __tidewell_cli_after_f' -l json -d 'One JSON object per line'
complete -c tidewell-cli -n $commands -s h -l help -d 'Show the help and exit'
complete -c tidewell-cli -n $commands -l version -d 'Show the version and exit'
