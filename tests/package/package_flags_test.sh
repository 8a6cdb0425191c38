#!/usr/bin/env bash
# The package's flags are written once, in the presets (CMakePresets.json, debian-flags),
# which the package's tree and the plain test tree share. They must be what Debian's own
# tool gives a package build with every hardening feature, on this machine's dpkg.
#
# usage: package_flags_test.sh SOURCE-DIR
set -uo pipefail
src=$1
cd "$src" || exit 1
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS) || { echo "FAIL: dpkg-buildflags"; exit 1; }
expected=$(printf '%s\n' \
    "CMAKE_BUILD_TYPE=RelWithDebInfo" \
    "CMAKE_C_FLAGS=$cppflags $(dpkg-buildflags --get CFLAGS)" \
    "CMAKE_CXX_FLAGS=$cppflags $(dpkg-buildflags --get CXXFLAGS)" \
    "CMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" | sort)
presets=$(/usr/bin/python3 - "$src" <<'PY' | sort
import json, sys
src = sys.argv[1]
with open(f"{src}/CMakePresets.json", encoding="utf-8") as f:
    presets = {p["name"]: p for p in json.load(f)["configurePresets"]}
for name, value in presets["debian-flags"]["cacheVariables"].items():
    print(f"{name}={value.replace('${sourceDir}', src)}")
PY
) || { echo "FAIL: cannot read the presets"; exit 1; }
if [[ "$presets" != "$expected" ]]; then
    echo "FAIL: the preset debian-flags differs from dpkg-buildflags (- dpkg-buildflags, + preset):"
    diff -u <(echo "$expected") <(echo "$presets")
    exit 1
fi
# Both trees that compile the program for the package take them.
for preset in plain package; do
    /usr/bin/python3 - "$src" "$preset" <<'PY' || { echo "FAIL: the preset $preset does not inherit debian-flags"; exit 1; }
import json, sys
with open(f"{sys.argv[1]}/CMakePresets.json", encoding="utf-8") as f:
    presets = {p["name"]: p for p in json.load(f)["configurePresets"]}
inherits = presets[sys.argv[2]].get("inherits", [])
sys.exit(0 if "debian-flags" in ([inherits] if isinstance(inherits, str) else inherits) else 1)
PY
done
echo "ok"
