#!/bin/sh
# The catalogs of the hosts' texts in po/.
#
#   scripts/update-po.sh          writes po/vorn.pot from the sources
#                                 (xgettext) and merges it into every
#                                 LANGUAGE.po of po/LINGUAS (msgmerge): new
#                                 texts come in untranslated, changed ones
#                                 fuzzy, for a translator to finish
#   scripts/update-po.sh --check  changes nothing; fails when po/vorn.pot
#                                 is not what xgettext finds in the sources
#                                 (its date aside), or a catalog lacks a
#                                 translation of a text of it, has one
#                                 fuzzy, or does not compile
#                                 (msgfmt --check)
#
# xgettext reads every source of host/ for the texts given to Translated,
# TranslatedIn (with its context), TranslatedCount and CountText (with
# their plural) and N_, and the comments that begin with TRANSLATORS:
# before them. The template names the files, not the lines, so that it
# changes only when a text does.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
po=$root/po

# template FILE: what xgettext finds in the sources, written to FILE.
template() {
  (cd "$root" && find host -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
    xgettext --files-from=- --output="$1" --language=C++ --from-code=UTF-8 \
      --keyword=Translated --keyword=TranslatedIn:1c,2 --keyword=TranslatedCount:1,2 \
      --keyword=CountText:2,3 --keyword=N_ --add-comments=TRANSLATORS: \
      --add-location=file --sort-by-file --package-name=vorn \
      --copyright-holder='The vorn developers' --msgid-bugs-address=vorn@vorn.example)
}

languages() { grep -v '^#' "$po/LINGUAS"; }

if [ "${1:-}" != --check ]; then
  template "$po/vorn.pot"
  for language in $(languages); do
    msgmerge --quiet --update --backup=none --add-location=file "$po/$language.po" "$po/vorn.pot"
  done
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
template "$work/vorn.pot"
if ! diff -u -I '^"POT-Creation-Date:' "$po/vorn.pot" "$work/vorn.pot" >"$work/diff"; then
  cat "$work/diff"
  echo "po/vorn.pot is out of date: run scripts/update-po.sh and translate what it adds" >&2
  failed=1
fi
for language in $(languages); do
  # msgcmp: every text of the template has a translation that is not fuzzy.
  msgcmp "$po/$language.po" "$po/vorn.pot" || failed=1
  statistics=$(LC_ALL=C msgfmt --check --statistics --output-file=/dev/null \
    "$po/$language.po" 2>&1) || failed=1
  echo "po/$language.po: $statistics"
  case "$statistics" in *fuzzy* | *untranslated*)
    echo "po/$language.po has texts that are fuzzy or untranslated" >&2
    failed=1 ;;
  esac
done
exit $failed
