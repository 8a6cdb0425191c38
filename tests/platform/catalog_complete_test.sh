#!/usr/bin/env bash
# Fails when a catalog lacks a translation. lupdate brings a copy of each catalog up to
# date with the sources, so a text added or changed in the code or a form comes in
# unfinished; lrelease must then find every entry finished and none untranslated. A text
# that is gone from the sources must be gone from the catalog too.
#
# usage: catalog_complete_test.sh LUPDATE LRELEASE CATALOG... -- SOURCE...
set -u
lupdate=$1 lrelease=$2
shift 2
catalogs=()
while [[ $# -gt 0 && $1 != -- ]]; do catalogs+=("$1"); shift; done
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for catalog in "${catalogs[@]}"; do
    copy="$work/$(basename "$catalog")"
    cp "$catalog" "$copy"
    "$lupdate" -silent -no-obsolete -locations none "$@" -ts "$copy" || { echo "FAIL: lupdate"; exit 1; }
    if ! diff -q "$catalog" "$copy" >/dev/null; then
        echo "FAIL: $catalog is not up to date with the sources (run the update_translations target):"
        diff "$catalog" "$copy" | head -40
        status=1
    fi
    out=$("$lrelease" "$copy" -qm "$work/out.qm" 2>&1)
    echo "$out"
    if ! grep -q ' 0 unfinished)' <<<"$out" || grep -q 'untranslated' <<<"$out"; then
        echo "FAIL: $catalog lacks translations"
        status=1
    fi
done
[[ $status -eq 0 ]] && echo "ok"
exit $status
