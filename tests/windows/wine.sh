# Shell helpers for running the cross-built Windows programs under Wine,
# sourced by the scripts beside this one and by scripts/windows.

# 64-bit Wine only, quiet, and without the offers to download Mono and Gecko
# that a new prefix would otherwise stop at (there is no network for them).
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# The Windows name of a Linux path, through the drive Z: that Wine maps to /.
dos_path() {
    local path
    path=$(realpath -m "$1")
    echo "Z:${path//\//\\}"
}

# Windows programs see the fonts of a Windows machine, and no others. Debian's
# Wine puts none of its own fonts into a new prefix's C:\windows\Fonts and
# offers every font that fontconfig knows on Linux instead: Tahoma, the font
# behind the forms' "MS Shell Dlg 2", then comes from wherever fontconfig
# finds a match, a serif face or, with Debian's TeX fonts installed, a font of
# math symbols. An empty fontconfig configuration keeps the Linux fonts out;
# the prefix's own folder of fonts holds Wine's Tahoma and the faces that
# Windows has under its other standard names.
export FONTCONFIG_FILE
FONTCONFIG_FILE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/no-linux-fonts.conf

# Creates the Wine prefix $WINEPREFIX unless it is already there (about 15 s).
# A prefix from before its fonts were its own is made again.
wine_prefix_ready() {
    local ready="$WINEPREFIX/.veltrano-ready-windows-fonts"
    [ -f "$ready" ] && return 0
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$ready" ]; then
            if [ -f "$WINEPREFIX/.veltrano-ready" ]; then
                wineserver -k 2>/dev/null || true
                find "$WINEPREFIX" -mindepth 1 -maxdepth 1 ! -name .lock -exec rm -rf {} +
            fi
            DISPLAY='' wineboot --init >/dev/null 2>&1
            wineserver -w
            cp /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon \
                "$WINEPREFIX/drive_c/windows/Fonts/"
            touch "$WINEPREFIX/.veltrano-ready" "$ready"
        fi
    ) 9>"$WINEPREFIX/.lock"
}

# Sets a variable in the Windows environment of $WINEPREFIX, or removes it
# when the value is empty.
wine_prefix_setenv() {
    local marker="$WINEPREFIX/.environment-$1"
    if [ -f "$marker" ] && [ "$(cat "$marker")" = "$2" ]; then
        return 0
    fi
    if [ -n "$2" ]; then
        wine reg add 'HKCU\Environment' /v "$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1
    else
        wine reg delete 'HKCU\Environment' /v "$1" /f >/dev/null 2>&1
    fi
    echo "$2" >"$marker"
}

# Sets the dots per inch that Windows programs in $WINEPREFIX are told of
# (Windows' display scale: 96 is 100 %, 144 is 150 %). Wine reads it when its
# server starts, so a running one is ended first.
wine_prefix_set_dpi() {
    local marker="$WINEPREFIX/.dpi"
    if [ -f "$marker" ] && [ "$(cat "$marker")" = "$1" ]; then
        return 0
    fi
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
        /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    wineserver -k 2>/dev/null || true
    wineserver -w
    echo "$1" >"$marker"
}

# Starts a private X server unless $DISPLAY names one; its process id is then
# in $xvfb_pid, and $DISPLAY names it. It is large enough to hold a Wine
# desktop of 1920x1080.
xvfb_pid=""
x_display_ready() {
    [ -n "${DISPLAY:-}" ] && return 0
    local number
    number=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [ -s "$number" ] && break
        sleep 0.05
    done
    export DISPLAY=":$(head -n 1 "$number")"
    rm -f "$number"
}

# Ends what x_display_ready started, after Wine's processes in $WINEPREFIX
# (which hold on to the display) have ended.
x_display_done() {
    [ -n "$xvfb_pid" ] || return 0
    wineserver -k 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}

# A test's own folder ($work) with its own Wine prefix in it, both gone when
# the test ends, however it ends, with Wine's processes and the X server
# x_display_ready started.
wine_test_folder() {
    work=$(mktemp -d)
    export WINEPREFIX="$work/wine"
    trap wine_test_folder_done EXIT
}
wine_test_folder_done() {
    wineserver -k 2>/dev/null || true
    x_display_done
    rm -rf "$work"
}
