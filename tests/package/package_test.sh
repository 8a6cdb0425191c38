#!/usr/bin/env bash
# The Debian package and the RPM as a user receives them. One step per call, so that CTest
# runs the packages' build once and the checks on what it produced after it:
#
#   build     scripts/package into WORK (a build tree and an output folder of its own)
#   contents  the file list (exactly the expected paths), the control fields, conffiles
#   run       the packaged program, unpacked into a temporary root, with no display
#   rpm       the RPM: the same files, its requirements, config files, its program runs
#   validate  desktop-file-validate, appstreamcli validate, lintian and rpmlint (run once)
#
# usage: package_test.sh STEP SOURCE-DIR WORK-DIR VERSION [TREE]
# TREE is the package's build tree [WORK-DIR/tree].
set -uo pipefail
step=$1 src=$2 work=$3 version=$4 tree=${5:-$3/tree}
here=$(dirname "$0")
deb="$work/out/zel-updater_${version}_amd64.deb"
rpm="$work/out/zel-updater-${version}-1.x86_64.rpm"

fail() {
    echo "FAIL: $*"
    exit 1
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Unpacks the package into $tmp/root.
unpack() {
    [[ -f "$deb" ]] || fail "no package $deb (did package_build_test pass?)"
    mkdir -p "$tmp/root"
    dpkg-deb -x "$deb" "$tmp/root" || fail "dpkg-deb -x failed"
}

build() {
    rm -rf "$work/out"
    "$src/scripts/package" --build-dir "$tree" --out "$work/out" || fail "scripts/package failed"
    local made
    made=$(cd "$work/out" && ls)
    [[ "$made" == "$(printf '%s\n' "$(basename "$rpm")" "$(basename "$deb")")" ]] ||
        fail "expected $(basename "$deb") and $(basename "$rpm"), got: $made"
}

contents() {
    [[ -f "$deb" ]] || fail "no package $deb"
    # Names from the listing; the package has no links, so the name is the last field.
    dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\.||' >"$tmp/all" || fail "dpkg-deb -c failed"
    [[ -s "$tmp/all" ]] || fail "empty file list"

    grep -v '/$' "$tmp/all" | sort >"$tmp/files"
    expected_files >"$tmp/expected"
    diff -u "$tmp/expected" "$tmp/files" >"$tmp/diff" ||
        { cat "$tmp/diff"; fail "the package's files differ from expected-files.txt (- expected, + packaged)"; }

    # Nothing of a local install or of the machine that built it.
    local bad
    bad=$(grep -e '^/usr/local' -e "${src#/}" -e "${work#/}" -e '_CPack_Packages' "$tmp/all")
    [[ -z "$bad" ]] || fail "paths that must not be packaged: $bad"

    field() { dpkg-deb -f "$deb" "$1"; }
    [[ "$(field Package)" == zel-updater ]] || fail "Package: $(field Package)"
    [[ "$(field Version)" == "$version" ]] || fail "Version: $(field Version), project version $version"
    [[ "$(field Architecture)" == amd64 ]] || fail "Architecture: $(field Architecture)"
    for f in Maintainer Section Priority Homepage Description; do
        [[ -n "$(field "$f")" ]] || fail "no $f field"
    done
    local recommended
    for recommended in fonts-ipafont-gothic qt6-wayland; do
        [[ ",$(field Recommends | tr -d ' ')," == *",$recommended,"* ]] ||
            fail "Recommends lacks $recommended: $(field Recommends)"
    done

    # The dependencies are computed: the package of every library the program needs is named.
    local depends lib owner
    depends=",$(field Depends | sed 's/([^)]*)//g' | tr -d ' '),"
    [[ "$depends" != ",," ]] || fail "no Depends field: shlibdeps did not run"
    dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/zel-updater >"$tmp/zel-updater"
    readelf -d "$tmp/zel-updater" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' >"$tmp/needed"
    [[ -s "$tmp/needed" ]] || fail "the packaged program needs no library?"
    # One query for all: "package:arch: /path/to/lib".
    dpkg -S $(sed 's|^|*/|' "$tmp/needed") >"$tmp/owners" 2>/dev/null
    local curl_owner=
    while read -r lib; do
        owner=$(awk -v lib="$lib" '{n = split($NF, p, "/")} p[n] == lib {print $1; exit}' "$tmp/owners")
        owner=${owner%%:*}
        [[ -n "$owner" ]] || fail "no package on this machine owns $lib"
        [[ "$depends" == *",$owner,"* ]] || fail "Depends lacks $owner (for $lib): $(field Depends)"
        [[ "$lib" == libcurl.so.* ]] && curl_owner=$owner
    done <"$tmp/needed"

    # libcurl once, at the version whose options the client sets (CURLOPT_PROTOCOLS_STR came
    # in 7.85.0); no symbol the program calls shows that.
    [[ -n "$curl_owner" ]] || fail "the packaged program does not link libcurl?"
    local curl_deps curl_minimum
    mapfile -t curl_deps < <(field Depends | tr ',' '\n' | sed 's/^ *//' | grep -E "^$curl_owner( |$)")
    [[ ${#curl_deps[@]} -eq 1 ]] || fail "Depends names $curl_owner ${#curl_deps[@]} times: $(field Depends)"
    curl_minimum=$(sed -n 's/^[^(]*(>= *\([^)]*\)).*/\1/p' <<<"${curl_deps[0]}")
    [[ -n "$curl_minimum" ]] && dpkg --compare-versions "$curl_minimum" ge 7.85.0 ||
        fail "Depends: '${curl_deps[0]}': the client needs libcurl 7.85.0 or later"

    # Every file under /etc is a conffile, and only those are.
    grep '^/etc/' "$tmp/files" >"$tmp/etc"
    dpkg-deb -I "$deb" conffiles 2>/dev/null | sort >"$tmp/conffiles"
    diff -u "$tmp/etc" "$tmp/conffiles" >"$tmp/diff" ||
        { cat "$tmp/diff"; fail "conffiles differ from the files under /etc (- /etc, + conffiles)"; }

    # The desktop entry starts a program and shows an icon that the package has.
    unpack
    local desktop="$tmp/root/usr/share/applications/zel-updater.desktop" program icon
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [[ -x "$tmp/root/usr/bin/$program" ]] || fail "Exec=$program is not a packaged program"
    [[ -f "$tmp/root/usr/share/icons/hicolor/scalable/apps/$icon.svg" &&
        -f "$tmp/root/usr/share/icons/hicolor/48x48/apps/$icon.png" ]] || fail "Icon=$icon is not packaged"
    echo "ok: $(wc -l <"$tmp/files") files; Depends: $(field Depends)"
}

run() {
    unpack
    local app="$tmp/root/usr/bin/zel-updater"
    readelf -d "$app" | grep -q -e RUNPATH -e RPATH && fail "the packaged program has a run path"
    mkdir -m 700 "$tmp/runtime" "$tmp/tmpdir"
    # No display of any kind, and a private runtime directory to see that nothing is made.
    # English asked for, as the usage is read in it.
    noscreen=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
        XDG_RUNTIME_DIR="$tmp/runtime" TMPDIR="$tmp/tmpdir" LC_ALL=C.UTF-8 LANGUAGE=en)

    "${noscreen[@]}" "$app" --version >"$tmp/out" 2>"$tmp/err"
    local status=$?
    [[ $status -eq 0 ]] || fail "--version: status $status, stderr: $(cat "$tmp/err")"
    [[ "$(cat "$tmp/out")" == "zel-updater $version (update image Ver.1.30)" ]] ||
        fail "--version printed: $(cat "$tmp/out")"
    [[ $(wc -l <"$tmp/out") -eq 1 && ! -s "$tmp/err" ]] || fail "--version: more than one line"

    "${noscreen[@]}" "$app" --help >"$tmp/out" 2>"$tmp/err"
    status=$?
    [[ $status -eq 0 ]] || fail "--help: status $status, stderr: $(cat "$tmp/err")"
    head -n 1 "$tmp/out" | grep -q '^Updates the firmware of the ZEL-K720T base unit' ||
        fail "--help does not begin with what the program does: $(head -n 1 "$tmp/out")"
    grep -qx 'Usage: zel-updater \[OPTION\]' "$tmp/out" || fail "--help has no usage line"

    # The terminal's program answers the same way, with no display.
    "${noscreen[@]}" "$tmp/root/usr/bin/zel-update" --version >"$tmp/out" 2>"$tmp/err"
    status=$?
    [[ $status -eq 0 && "$(cat "$tmp/out")" == "zel-update $version (update image Ver.1.30)" ]] ||
        fail "zel-update --version: status $status, printed: $(cat "$tmp/out" "$tmp/err")"

    local left
    left=$(find "$tmp/runtime" "$tmp/tmpdir" -mindepth 1)
    [[ -z "$left" ]] || fail "--help or --version made files: $left"
    echo "ok"
}

# The files of the package, directories left out, one per line.
expected_files() {
    grep -v -e '^#' -e '^$' "$here/expected-files.txt" | sort
}

rpm_package() {
    [[ -f "$rpm" ]] || fail "no package $rpm (did package_build_test pass?)"
    query() { rpm -qp --nosignature "$@" "$rpm"; }
    [[ "$(query --qf '%{NAME} %{VERSION} %{ARCH}')" == "zel-updater $version x86_64" ]] ||
        fail "name, version, architecture: $(query --qf '%{NAME} %{VERSION} %{ARCH}')"

    # The same files as the Debian package: the same install rules, and no directory of the
    # distribution's own (the icon theme's, the manual's) claimed as the package's.
    query -l >"$tmp/all" || fail "rpm -qpl failed"
    query --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' | sed -n 's/^d[^ ]* //p' >"$tmp/directories"
    grep -vxF -f "$tmp/directories" "$tmp/all" | sort >"$tmp/files"
    expected_files >"$tmp/expected"
    diff -u "$tmp/expected" "$tmp/files" >"$tmp/diff" ||
        { cat "$tmp/diff"; fail "rpm -qpl: the files differ from expected-files.txt (- expected, + packaged)"; }
    [[ "$(cat "$tmp/directories")" == /usr/share/doc/zel-updater ]] ||
        fail "directories claimed beside the package's own documentation: $(cat "$tmp/directories")"

    # Every file under /etc is %config(noreplace), and only those.
    grep '^/etc/' "$tmp/files" >"$tmp/etc"
    query -c | sort >"$tmp/config"
    diff -u "$tmp/etc" "$tmp/config" || fail "config files differ from the files under /etc (- /etc, + config)"
    query --qf '[%{FILEFLAGS:fflags} %{FILENAMES}\n]' | grep ' /etc/' | grep -v '^cn ' &&
        fail "a file under /etc is not %config(noreplace)"

    # The requirements are computed from the program: each library it needs, by its soname.
    query -R | sed 's/ *$//' >"$tmp/requires" || fail "rpm -qpR failed"
    mkdir -p "$tmp/root"
    (cd "$tmp/root" && rpm2cpio "$rpm" | cpio -idm --quiet) || fail "rpm2cpio failed"
    readelf -d "$tmp/root/usr/bin/zel-updater" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' >"$tmp/needed"
    [[ -s "$tmp/needed" ]] || fail "the packaged program needs no library?"
    local lib
    while read -r lib; do
        grep -qxF "$lib()(64bit)" "$tmp/requires" || fail "Requires lacks $lib: $(cat "$tmp/requires")"
    done <"$tmp/needed"
    for lib in Core Gui Widgets DBus; do
        grep -qxF "libQt6$lib.so.6()(64bit)" "$tmp/requires" || fail "Requires lacks Qt 6 $lib"
    done
    # Qt at the minimum its symbols show, the one the Debian package names.
    local qt_rpm qt_deb
    qt_rpm=$(sed -n 's/^libQt6Core\.so\.6(Qt_\(6\.[0-9]*\))(64bit)$/\1/p' "$tmp/requires" | sort -V | tail -n 1)
    qt_deb=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' |
        sed -n 's/^ *libqt6core6 *(>= *\(6\.[0-9]*\)[.0-9]*).*/\1/p')
    [[ -n "$qt_rpm" && "$qt_rpm" == "$qt_deb" ]] ||
        fail "Qt Core's minimum: the RPM says '${qt_rpm}', the Debian package '${qt_deb}'"
    # libcurl once, by package name at the version whose options the client sets (7.85.0),
    # and not by a symbol version that only Debian's libcurl has.
    local curl curl_minimum
    mapfile -t curl < <(grep -E '(^|[( ])libcurl4? >=' "$tmp/requires")
    [[ ${#curl[@]} -eq 1 ]] || fail "Requires names libcurl's version ${#curl[@]} times: $(cat "$tmp/requires")"
    curl_minimum=$(sed -n 's/.*libcurl >= \([0-9.]*\).*/\1/p' <<<"${curl[0]}")
    [[ -n "$curl_minimum" && "${curl[0]}" == *"libcurl4 >= $curl_minimum"* ]] &&
        dpkg --compare-versions "$curl_minimum" ge 7.85.0 ||
        fail "Requires: '${curl[0]}': the client needs libcurl 7.85.0 or later, in Fedora's and openSUSE's name"
    grep '^libcurl\.so\.4([^)]' "$tmp/requires" && fail "Requires a symbol version of Debian's libcurl"

    # Weak dependencies: Qt's Wayland plugin and a Japanese font.
    query --recommends >"$tmp/recommends"
    grep -q 'qt6-qtwayland' "$tmp/recommends" && grep -qxF 'font(:lang=ja)' "$tmp/recommends" ||
        fail "Recommends: $(cat "$tmp/recommends")"

    # What rpmbuild made of the program still runs, with no display.
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 LANGUAGE=en \
        "$tmp/root/usr/bin/zel-updater" --version >"$tmp/out" 2>&1
    [[ "$(cat "$tmp/out")" == "zel-updater $version (update image Ver.1.30)" ]] ||
        fail "the RPM's zel-updater --version: $(cat "$tmp/out")"
    echo "ok: $(wc -l <"$tmp/files") files; Requires:" $(grep -e curl -e Qt6Core "$tmp/requires")
}

validate() {
    unpack
    local f
    for f in "$tmp"/root/usr/share/applications/*.desktop; do
        desktop-file-validate "$f" || fail "desktop-file-validate: $(basename "$f")"
    done
    for f in "$tmp"/root/usr/share/metainfo/*.metainfo.xml; do
        appstreamcli validate --no-net "$f" || fail "appstreamcli validate: $(basename "$f")"
    done
    # The record against the installed tree: its desktop entry must be there too.
    appstreamcli validate-tree --no-net "$tmp/root" || fail "appstreamcli validate-tree"
    # Errors and warnings fail; informational tags are printed but pass.
    lintian --fail-on error,warning --info "$deb" || fail "lintian"
    # No error; its warnings are printed (doc/building.md says why each stays).
    [[ -f "$rpm" ]] || fail "no package $rpm"
    rpmlint -c "$src/packaging/rpmlint.toml" "$rpm" >"$tmp/rpmlint" 2>&1
    local status=$?
    cat "$tmp/rpmlint"
    grep -q ' 0 errors, ' "$tmp/rpmlint" && [[ $status -eq 0 ]] || fail "rpmlint (status $status)"
    echo "ok"
}

case $step in
build | contents | run | validate) "$step" ;;
rpm) rpm_package ;;
*) fail "unknown step $step" ;;
esac
