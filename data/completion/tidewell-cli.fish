# fish completion for tidewell-cli
# SPDX-License-Identifier: GPL-3.0-or-later

# Whether the word before the cursor is /f, whose argument is the settings file.
function __tidewell_cli_after_f
    set -l words (commandline -opc)
    test (count $words) -gt 1; and test "$words[-1]" = /f
end

# Whether the word before the cursor is --system, whose argument is a folder.
function __tidewell_cli_after_system
    set -l words (commandline -opc)
    test (count $words) -gt 1; and test "$words[-1]" = --system
end

# The command given so far, if any (the words after /f and --system are paths).
function __tidewell_cli_command
    set -l words (commandline -opc)
    set -l skip 0
    for w in $words[2..-1]
        if test $skip = 1
            set skip 0
        else if contains -- $w /f --system
            set skip 1
        else if contains -- $w preview clean settings systems
            echo $w
            return 0
        end
    end
    return 1
end

# Whether no command has been given yet.
function __tidewell_cli_no_command
    not __tidewell_cli_command >/dev/null
end

# Whether the command given is one of the arguments.
function __tidewell_cli_command_is
    set -l c (__tidewell_cli_command)
    test -n "$c"; and contains -- $c $argv
end

complete -c tidewell-cli -f
complete -c tidewell-cli -n __tidewell_cli_after_f -F
complete -c tidewell-cli -n __tidewell_cli_after_system -x -a '(__fish_complete_directories)'
# Further options that take an argument of their own go here.
set -l free 'not __tidewell_cli_after_f; and not __tidewell_cli_after_system'
set -l commands "$free; and __tidewell_cli_no_command"
set -l runs "$free; and not __tidewell_cli_command_is systems settings"
complete -c tidewell-cli -n $commands -a preview -d 'Search and list what a run would delete'
complete -c tidewell-cli -n $commands -a clean -d 'Search, then delete everything found'
complete -c tidewell-cli -n $commands -a settings -d 'Read the settings file and write it back'
complete -c tidewell-cli -n $commands -a systems -d 'List the Windows systems found'
complete -c tidewell-cli -n "$free; and not __tidewell_cli_command_is systems" -a /f \
    -d 'Use another settings file'
complete -c tidewell-cli -n $free -l json -d 'One JSON object per line'
complete -c tidewell-cli -n "$free; and not __tidewell_cli_command_is systems" -l system \
    -d 'Work on the Windows system in a folder'
complete -c tidewell-cli -n $runs -l all-systems -d 'Run over every system that can be cleaned'
complete -c tidewell-cli -n $commands -s h -l help -d 'Show the help and exit'
complete -c tidewell-cli -n $commands -l version -d 'Show the version and exit'
