#!/usr/bin/env bash
# zel-update links QtCore and QtDBus (the system bus, for logind's lock against sleep) at
# most: no Qt GUI or Widgets, and nothing of X, Wayland or OpenGL.
set -euo pipefail
binary=$1
libraries=$(ldd "$binary")
echo "$libraries"
grep -q 'libQt6Core\.so' <<<"$libraries" || { echo "FAIL: QtCore is not linked (ldd failed?)"; exit 1; }
if forbidden=$(grep -E 'libQt6(Gui|Widgets|OpenGL|Xcb)|libX|libxcb|libGL|libEGL|libwayland' <<<"$libraries"); then
    echo "FAIL: linked against a display library:"
    echo "$forbidden"
    exit 1
fi
echo "PASS: no widget, GUI, X or GL library"
