#!/usr/bin/env bash
# The study's windows at every display scale Windows offers, on a small
# laptop's screen and a common desktop one: tst_windowsdisplay under Wine on
# a Wine desktop of each size, at 96, 120, 144 and 192 dots per inch (100 to
# 200 %). Pictures of every window go to the build folder's
# display-pictures/, named SIZE-DPI-WINDOW.png.
#
#   display_test.sh SETTINGS TST_WINDOWSDISPLAY_EXE BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
settings=$1
program=$2
pictures=$3/display-pictures

# A prefix of its own: the scale set here would change the other tests'.
export VELTRANO_WINEPREFIX="$3/wine-display"
# The windows as Windows draws them, not offscreen.
unset QT_QPA_PLATFORM
rm -rf "$pictures"
failed=()
for size in 1366x768 1920x1080; do
    for dpi in 96 120 144 192; do
        echo "-- $size at $dpi dpi ($((dpi * 100 / 96)) %)"
        if ! VELTRANO_WINE_DESKTOP=$size VELTRANO_WINE_DPI=$dpi \
            VELTRANO_DISPLAY_PICTURES=$(source "$here/wine.sh" && dos_path "$pictures") \
            VELTRANO_DISPLAY_NAME="$size-$dpi" \
            "$here/wine-run" "$settings" "$program"; then
            failed+=("$size at $dpi dpi")
        fi
    done
done
echo "pictures in $pictures"
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL: ${failed[*]}"
    exit 1
fi
echo "PASS: every window fits, draws in Tahoma and takes a robot's click, from 100 to 200 %"
