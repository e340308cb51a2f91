# bash completion for tidewell-cli                          -*- shell-script -*-
# SPDX-License-Identifier: GPL-3.0-or-later

_tidewell_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}

  # The argument after /f is the settings file, whatever it looks like.
  if [[ $prev == /f ]]; then
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return
  fi
  # Further options that take an argument of their own go here.

  local i command=
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      /f) ((i++)) ;;
      preview | clean | settings) command=${COMP_WORDS[i]} ;;
    esac
  done

  local words="/f --json"
  [[ -z $command ]] && words="preview clean settings $words --help --version"
  mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
}
complete -F _tidewell_cli tidewell-cli
