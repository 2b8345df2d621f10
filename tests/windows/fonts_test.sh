#!/usr/bin/env bash
# The fonts a Windows program meets in our Wine prefixes are those of Windows:
# the forms' "MS Shell Dlg 2" and "MS Shell Dlg", and Tahoma itself, are drawn
# with Wine's Tahoma, and GDI enumerates no family that Wine did not bring,
# however many fonts this Linux machine has (DejaVu, which the build needs, is
# always among them; with Debian's TeX fonts, GDI once drew Tahoma as math
# symbols).
#
#   fonts_test.sh SETTINGS FONTFACES_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
settings=$1
fontfaces=$2
# shellcheck source=wine.sh
source "$here/wine.sh"

fail() {
    echo "FAIL: $*"
    exit 1
}

out=$(mktemp --suffix=.txt)
trap 'rm -f "$out"' EXIT
"$here/wine-run" "$settings" "$fontfaces" "$(dos_path "$out")" \
    "MS Shell Dlg 2" "MS Shell Dlg" "Tahoma" "DejaVu Sans" || fail "fontfaces did not run"
cat "$out"

for name in "MS Shell Dlg 2" "MS Shell Dlg" "Tahoma"; do
    grep -qxF "$name -> Tahoma" "$out" || fail "\"$name\" is not drawn with Tahoma"
done
grep -qxF "DejaVu Sans -> DejaVu Sans" "$out" && fail "a Linux font reached the Windows program"

# Every family GDI lists comes from a font file of Wine's own.
wine_families="Courier|Fixedsys|MS Sans Serif|Marlett|Small Fonts|Symbol|System|Tahoma|Webdings|Wingdings"
others=$(sed -n 's/^family //p' "$out" | grep -vxE "$wine_families" || true)
[ -z "$others" ] || fail "families that are not Wine's: $(tr '\n' ',' <<<"$others")"
grep -qx 'family Tahoma' "$out" || fail "Tahoma is not among the families"
echo "PASS: the forms' fonts are Wine's Tahoma, and only Wine's fonts are there"
