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
  # The argument after --system is the folder of a Windows system.
  if [[ $prev == --system ]]; then
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    return
  fi
  # Further options that take an argument of their own go here.

  local i command=
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      /f | --system) ((i++)) ;;
      preview | clean | settings | systems) command=${COMP_WORDS[i]} ;;
    esac
  done

  local words
  case $command in
    systems) words="--json" ;;
    settings) words="/f --json --system" ;;
    *) words="/f --json --system --all-systems" ;;
  esac
  [[ -z $command ]] && words="preview clean settings systems $words --help --version"
  mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
}
complete -F _tidewell_cli tidewell-cli
