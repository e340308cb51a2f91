#!/usr/bin/env bash
# Shell completion of tidewell-cli: bash offers the commands and options where each may
# come, file names after /f, and nothing after /f's path is mistaken for a command; zsh
# and fish, where installed, read their files, and fish offers the same words.
#
#   completion_check.sh COMPLETION_DIR
set -euo pipefail
dir=$1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
touch "$tmp/a.dat" "$tmp/b.dat"
mkdir "$tmp/pfx"

# LINE -> the words bash offers at its end, sorted, on one line.
bash_offers() {
  (cd "$tmp" && bash --norc --noprofile -c '
    source "$1" || exit 1
    read -ra COMP_WORDS <<<"$2"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$2
    COMP_POINT=${#2}
    _tidewell_cli tidewell-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' sh "$dir/tidewell-cli.bash" "$1")
}

registered=$(bash --norc --noprofile -c 'source "$1" && complete -p tidewell-cli' sh "$dir/tidewell-cli.bash")
[ "$registered" = "complete -F _tidewell_cli tidewell-cli" ] || fail "bash registers: $registered"

all="--all-systems --help --json --system --version /f clean preview settings systems "
while IFS='|' read -r line want; do
  got=$(bash_offers "$line")
  [ "$got" = "$want" ] || fail "bash after '$line': got '$got', want '$want'"
done <<EOT
tidewell-cli |$all
tidewell-cli pr|preview 
tidewell-cli --|--all-systems --help --json --system --version 
tidewell-cli clean |--all-systems --json --system /f 
tidewell-cli /f |a.dat b.dat pfx 
tidewell-cli /f a|a.dat 
tidewell-cli /f preview |$all
tidewell-cli /f x.dat settings --json |--json --system /f 
tidewell-cli systems |--json 
tidewell-cli --system |pfx 
tidewell-cli --system systems |$all
EOT

if command -v zsh >/dev/null; then
  zsh -n "$dir/_tidewell-cli" || fail "zsh cannot read _tidewell-cli"
else
  echo "note: no zsh here; its completion is not checked" >&2
fi
if command -v fish >/dev/null; then
  fish_offers() {
    (cd "$tmp" && fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$dir/tidewell-cli.fish" "$1" |
      cut -f1 | sort | tr '\n' ' ')
  }
  while IFS='|' read -r line want; do
    got=$(fish_offers "$line")
    [ "$got" = "$want" ] || fail "fish after '$line': got '$got', want '$want'"
  done <<EOT
tidewell-cli |/f clean preview settings systems 
tidewell-cli --|--all-systems --help --json --system --version 
tidewell-cli preview --|--all-systems --json --system 
tidewell-cli settings --|--json --system 
tidewell-cli systems --|--json 
tidewell-cli /f |a.dat b.dat pfx/ 
tidewell-cli --system |pfx/ 
EOT
else
  echo "note: no fish here; its completion is not checked" >&2
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "shell completion checks passed"
