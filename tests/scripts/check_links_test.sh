#!/usr/bin/env bash
# scripts/check-links on a small tree of its own: each kind of broken relative link (a
# missing file, a missing heading, a fragment into a file that has no headings) is named
# with its file and line; good links, links in code and links with a scheme pass. Then the
# project's own Markdown files, which must pass.
#   check_links_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
check=$source_dir/scripts/check-links
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
run() {
    rc=0
    out=$("$check" "$tree" 2>&1) || rc=$?
}

mkdir -p "$tree/doc" "$tree/res"
touch "$tree/res/picture.png" "$tree/doc/page.1.scd"
cat >"$tree/doc/notes.md" <<'MD'
# Notes

## The `zel-update send` command

## Twice

## Twice

[back](../README.md#a-heading-with-its-own-words)
MD
cat >"$tree/README.md" <<'MD'
# Top

## A heading with its own words

See [the notes](doc/notes.md), [the command](doc/notes.md#the-zel-update-send-command),
[the second](doc/notes.md#twice-1), [here](#top), ![a picture](res/picture.png),
[the page](doc/page.1.scd), [a folder](res/), [the web](https://example.org/x.md) and
`[code](missing-in-code.md)`.

```
[fenced](missing-in-a-fence.md)
```
MD

run
[[ $rc -eq 0 && -z "$out" ]] || fail "a clean tree: status $rc, said: $out"

# Planted, one at a time: each is named with its file, its line and its target.
plant() { # line expected
    local saved
    saved=$(cat "$tree/README.md")
    printf '%s\n' "$1" >>"$tree/README.md"
    run
    [[ $rc -eq 1 ]] || fail "$1: status $rc"
    grep -qF "README.md:$(wc -l <"$tree/README.md"): $2" <<<"$out" || fail "$1: said: $out"
    printf '%s\n' "$saved" >"$tree/README.md"
}
plant '[gone](doc/gone.md)' 'doc/gone.md (no such file)'
plant '[no heading](doc/notes.md#nowhere)' 'doc/notes.md#nowhere (no such heading)'
plant '[no heading here](#nowhere)' '#nowhere (no such heading)'
plant '[into a page](doc/page.1.scd#OPTIONS)' 'doc/page.1.scd#OPTIONS (a fragment into a file that is not Markdown)'
plant '[a third](doc/notes.md#twice-2)' 'doc/notes.md#twice-2 (no such heading)'

# The project's own files.
rc=0
out=$("$check" "$source_dir" 2>&1) || rc=$?
[[ $rc -eq 0 ]] || fail "the project's Markdown files: $out"

((failures == 0)) || exit 1
echo "check-links: every case as expected"
