#!/usr/bin/env bash
# Extracts the interface texts of the sources, and the texts of the desktop file and the
# AppStream metainfo, into po/default.pot. With --check, only tells whether the committed
# template is up to date (exit 1 when it is not).
#
# Texts are marked by the lookups Tr(), UiText(), Translate() and TranslatePlural() (its
# singular and plural) and by N_() for tables whose texts are looked up later. Locations
# name the file only and the entries are sorted by text, so that moving code around does
# not change the template. The desktop
# file's name is the product's and stays as it is; so do the metainfo elements marked
# translate="no".
set -eu
cd "$(dirname "$0")/.."

pot=po/default.pot
extract() {
  find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
    xgettext --language=C++ --from-code=UTF-8 -k -kTr -kUiText -kTranslate \
      -kTranslatePlural:1,2 -kN_ \
      --add-location=file --sort-output --package-name=Tidewell \
      --files-from=- --output="$1"
  common=(--from-code=UTF-8 --add-location=file --sort-output --package-name=Tidewell --join-existing)
  xgettext "${common[@]}" --output="$1" data/io.github.tidewell.Tidewell.metainfo.xml.in
  xgettext "${common[@]}" --language=Desktop -k -kGenericName -kComment -kKeywords \
    --output="$1" data/io.github.tidewell.Tidewell.desktop.in
  # The creation date differs on every run; it says nothing about the texts.
  sed -i '/^"POT-Creation-Date: /d' "$1"
}

if [ "${1:-}" = "--check" ]; then
  tmp=$(mktemp)
  trap 'rm -f "$tmp"' EXIT
  extract "$tmp"
  if ! diff -u "$pot" "$tmp"; then
    echo "$pot is out of date: run scripts/update-pot.sh" >&2
    exit 1
  fi
  exit 0
fi
extract "$pot"
