#!/usr/bin/env bash
# scripts/check-names on a small tree of its own: a type hint after m_ in our own code fails
# the check, which names the file, the line and the name; the design's classes and the
# design names listed for other files pass; an entry of the list that names nothing any
# more fails it too. Then the project's own tree, which must pass.
#   check_names_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
check=$source_dir/scripts/check-names
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Runs the check on the tree; its output in $out, its status in $rc.
run() {
    rc=0
    out=$("$check" "$tree" 2>&1) || rc=$?
}

mkdir -p "$tree/scripts" "$tree/src/view" "$tree/src/terminal" "$tree/tests/terminal"
cat >"$tree/scripts/design-names" <<'LIST'
# a design class, and a design name kept by a class of ours
class src/view/CView.*
name src/terminal/Session.* m_bBusy
LIST
cat >"$tree/src/view/CView.h" <<'CODE'
class CView {
    bool m_bSkipNextDraw = false;
    QString m_strAddress;
};
CODE
cat >"$tree/src/terminal/Session.h" <<'CODE'
class Session {
    std::atomic<bool> m_bBusy{true};
    int m_bytes = 0;          // plain names that merely begin like a hint
    std::string m_hostName;
    int m_wakeFd = -1;
    std::string m_strength;
};
CODE
cat >"$tree/src/terminal/Console.h" <<'CODE'
class Console {
    bool m_terminal;
    std::uint32_t m_shownBlocks = 0;
};
CODE

run
[[ $rc -eq 0 && -z "$out" ]] || fail "a clean tree: status $rc, said: $out"

# Planted, one at a time: each is found, with its file, line and name.
plant() { # file line name
    local file=$1 line=$2 name=$3 saved
    saved=$(cat "$tree/$file" 2>/dev/null || true)
    printf '%s\n' "$line" >>"$tree/$file"
    run
    local at
    at=$(grep -c '' "$tree/$file")
    [[ $rc -eq 1 ]] || fail "$name in $file: status $rc"
    grep -qF "$file:$at: $name:" <<<"$out" || fail "$name in $file is not named: $out"
    [[ $(grep -c '' <<<"$out") -eq 1 ]] || fail "$name in $file: more than one finding: $out"
    if [[ -n "$saved" ]]; then printf '%s\n' "$saved" >"$tree/$file"; else rm "$tree/$file"; fi
}
plant src/terminal/Console.h '    bool m_bTerminal;' m_bTerminal
plant src/terminal/Console.h '    int m_hWake = -1;' m_hWake
plant src/terminal/Console.h '    Image* m_pImage;' m_pImage
plant src/terminal/Console.h '    char m_szError[80];' m_szError
plant src/terminal/Console.h '    unsigned m_dwFlags;' m_dwFlags
plant src/terminal/Console.h '    std::uint16_t m_wVersion;' m_wVersion
plant tests/terminal/ConsoleTest.cpp 'int m_nShown = 0;' m_nShown
# A design name is allowed only where the list allows it.
plant src/terminal/Other.cpp 'bool m_bBusy = false;' m_bBusy
plant src/terminal/Session.h '    int m_nCount = 0;' m_nCount

# The list must not outlive what it names.
sed -i 's/m_bBusy{true}/m_busy{true}/' "$tree/src/terminal/Session.h"
run
[[ $rc -eq 1 ]] || fail "a stale entry: status $rc"
grep -qF "scripts/design-names:3: m_bBusy is found nowhere" <<<"$out" ||
    fail "the stale entry is not named: $out"

# The project's own tree.
rc=0
out=$("$check" "$source_dir" 2>&1) || rc=$?
[[ $rc -eq 0 ]] || fail "the project's tree: $out"

((failures == 0)) || exit 1
echo "check-names: every planted name found, the project's tree clean"
