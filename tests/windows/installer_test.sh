#!/usr/bin/env bash
# Guards the Windows installer as a participant meets it, under Wine in a new
# prefix and a real X server:
#  1. a silent install puts the program and Uninstall.exe into
#     C:\Program Files\Veltrano, where the closing message sends people,
#     with a Start-menu entry and an entry among the installed programs;
#     the installer and the program carry the icon and their properties;
#  2. the installed program starts with nothing but what the installer
#     brought, shows the consent form and writes no log before consent;
#  3. a silent uninstall removes the folder and both entries;
#  4. the installer's last page offers to start the program;
#  5. installed again, for a user whose %TEMP% is C:\users\Zoë\Temp, the
#     program is taken through the study with the keyboard to its closing
#     message: the log is in %TEMP% with its recognisable name and CR LF line
#     ends, and Yes starts that Uninstall.exe, which removes the program.
# Leaves the installer, and a picture of the consent form as Wine shows it,
# in the build folder.
#
#   installer_test.sh BUILD_DIR FILEINFO_EXE
set -euo pipefail

build_dir=$(cd "$1" && pwd)
fileinfo=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine.sh
source "$here/wine.sh"

wine_test_folder
fail() {
    echo "FAIL: $*"
    # What the screen showed then, for whoever looks into the failure.
    [ -z "${DISPLAY:-}" ] || import -window root "$build_dir/installer-test-failure.png" 2>/dev/null || true
    exit 1
}
step() { echo "-- $*"; }

# What the installed program finds: no Qt, no MinGW and no platform choice
# of the test environment.
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM
# A private X server, so that only our windows are on it.
unset DISPLAY
x_display_ready

# A test installer of its own, which the build's development settings are
# good enough for; the study's installer is scripts/windows's business.
step "building the installer"
(cd "$build_dir" && cpack -G NSIS -B "$work/package" -D CPACK_VELTRANO_TEST_PACKAGE=ON \
    >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; fail "cpack -G NSIS failed"; }
installer=$(ls -t "$work"/package/veltrano-*-win64.exe | head -n 1)
echo "installer: $installer, $(stat -c %s "$installer") bytes"

step "creating a Wine prefix"
wine_prefix_ready
install_dir="$WINEPREFIX/drive_c/Program Files/Veltrano"
temp_dirs="$WINEPREFIX/drive_c/users"

install_silently() {
    wine "$installer" /S
    wineserver -w
    for path in veltrano.exe Uninstall.exe Qt6Core.dll Qt6Widgets.dll libstdc++-6.dll \
        platforms/qwindows.dll styles/qwindowsvistastyle.dll tls/qschannelbackend.dll; do
        [ -f "$install_dir/$path" ] || fail "C:\\Program Files\\Veltrano\\$path is missing"
    done
}

# Waits up to $2 seconds for a window whose title is exactly $1; prints its id.
window_titled() {
    local id=""
    for _ in $(seq $(($2 * 10))); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Gives a window the keyboard and types keys into it.
press() {
    local window=$1
    shift
    timeout 10 xdotool windowfocus --sync "$window" || xdotool windowfocus "$window"
    sleep 0.3
    xdotool key --clearmodifiers "$@"
}

folder_gone_within() {
    for _ in $(seq $(($1 * 10))); do
        [ -e "$install_dir" ] || return 0
        sleep 0.1
    done
    return 1
}

log_files() { find "$temp_dirs" -name 'veltrano-log-*' 2>/dev/null; }

# Starts the installed program as a participant does; its process in $program.
start_program() {
    (cd "$work" && wine 'C:\Program Files\Veltrano\veltrano.exe') >"$work/program.log" 2>&1 &
    program=$!
}

program_ends_within() {
    for _ in $(seq $(($1 * 10))); do
        kill -0 "$program" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# What Windows shows in a file's properties, as NAME=VALUE lines.
file_properties() {
    local out="$work/fileinfo.txt"
    rm -f "$out"
    wine "$fileinfo" "$(dos_path "$out")" "$(dos_path "$1")" >/dev/null 2>&1
    cat "$out"
}
check_properties() { # file, what
    local properties
    properties=$(file_properties "$1")
    echo "$2: $(tr '\n' ' ' <<<"$properties")"
    for expected in "ProductName=Veltrano" "ProductVersion=$version" \
        "Comments=Questions about the study: $contact"; do
        grep -qxF "$expected" <<<"$properties" || fail "$2 lacks $expected"
    done
    grep -qx 'icons=[1-9][0-9]*' <<<"$properties" || fail "$2 carries no icon"
}
start_menu_entry() { find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name 'Veltrano.lnk' 2>/dev/null; }
uninstall_entry() {
    wineserver -w
    grep -c 'Uninstall\\\\Veltrano\]' "$WINEPREFIX/system.reg" || true
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
contact=$(sed -n 's/^VELTRANO_CONTACT_EMAIL:STRING=//p' "$build_dir/CMakeCache.txt")

step "installing silently"
install_silently
echo "installed: $(cd "$install_dir" && find . -type f | sort | tr '\n' ' ')"
check_properties "$installer" "the installer"
check_properties "$install_dir/veltrano.exe" "veltrano.exe"
[ -n "$(start_menu_entry)" ] || fail "no Start-menu entry Veltrano"
echo "Start-menu entry: $(start_menu_entry)"
[ "$(uninstall_entry)" != 0 ] || fail "no entry among the installed programs (Uninstall\\Veltrano)"

step "starting the installed program"
start_program
consent=$(window_titled Veltrano 60) || fail "no window titled Veltrano appeared"
kill -0 "$program" 2>/dev/null || fail "the program ended before showing the consent form"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$consent")"
echo "consent form shown, ${WIDTH}x${HEIGHT}"
import -window "$consent" "$build_dir/consent-form-wine.png" ||
    echo "no picture taken of the consent form"
[ -z "$(log_files)" ] || fail "a log was written before consent: $(log_files)"

step "refusing consent: Escape closes the consent form"
press "$consent" Escape
program_ends_within 10 || fail "the program did not end when consent was refused"
[ -z "$(log_files)" ] || fail "a log was written although consent was refused"

step "uninstalling silently"
wine "$install_dir/Uninstall.exe" /S
wineserver -w
folder_gone_within 30 || fail "C:\\Program Files\\Veltrano is still there: $(ls -A "$install_dir")"
[ -z "$(start_menu_entry)" ] || fail "the Start-menu entry is still there"
[ "$(uninstall_entry)" = 0 ] || fail "the entry among the installed programs is still there"

# The last page offers to start Veltrano. (Wine gives the Return and Alt+N
# meant for the folder page's Next button to its text field, so the pages
# are not driven here: the installer's script is read instead.)
nsis_script=$(find "$work/package" -name project.nsi | head -n 1)
grep -q '^!define MUI_FINISHPAGE_RUN ".*\\veltrano\.exe"' "$nsis_script" ||
    fail "the installer's last page does not offer to start veltrano.exe"
echo "the last page offers to start veltrano.exe"

step "installing again"
install_silently

step "running the study to its closing message, for a user whose temporary folder's name is not ASCII"
user_temp="$WINEPREFIX/drive_c/users/Zoë/Temp"
mkdir -p "$user_temp"
wine_prefix_setenv TEMP 'C:\users\Zoë\Temp'
wine_prefix_setenv TMP 'C:\users\Zoë\Temp'
start_program
consent=$(window_titled Veltrano 60) || fail "no consent form the second time"
sleep 1
# Return gives no consent. The consent button is reached as a keyboard user
# reaches it, whatever the fonts and the layout: Tab from the form as it
# opens moves to it (tst_consentform guards that order), and Space presses
# it. What was pressed must have been consent: the tutorial follows, and the
# log begins.
press "$consent" Return
sleep 1
window_titled TutorialDialog 2 >/dev/null && fail "Return gave consent"
press "$consent" Tab
sleep 0.5
xdotool key --clearmodifiers space
window_titled TutorialDialog 30 >/dev/null || fail "Tab and Space on the consent form did not give consent"
[ -z "$(window_titled Veltrano 1)" ] || fail "the consent form is still open after consent"
[ -n "$(log_files)" ] || fail "consent was given but no log was begun"
# Escape ends none of the study's windows; closing one (Alt+F4, as the title
# bar's close button would) goes on with the next.
for title in TutorialDialog GroupMethodTester SurveyForm LogDataSubmissionForm; do
    window=$(window_titled "$title" 60) || fail "no window $title"
    sleep 1
    press "$window" Escape
    sleep 1
    [ "$(window_titled "$title" 2)" = "$window" ] || fail "Escape ended the $title"
    press "$window" alt+F4
done
closing=$(window_titled 'Thank You!' 60) || fail "no closing message"
[ -n "$(log_files)" ] || fail "no log file in the temporary folder during the run"
sleep 1
# Yes is the closing message's default button.
press "$closing" Return
program_ends_within 10 || fail "the program did not end after the closing message"

# The upload window was closed without a choice: the log stays in %TEMP%, its
# lines ending in CR LF on disk.
log=$(find "$user_temp" -name 'veltrano-log-*')
[ "$(wc -l <<<"$log")" = 1 ] && [ -f "$log" ] || fail "not one log in C:\users\Zoë\Temp: $(log_files)"
[[ "$(basename "$log")" =~ ^veltrano-log-[A-Za-z0-9]{6}\.txt$ ]] || fail "log named $(basename "$log")"
lines=$(wc -l <"$log")
[ "$lines" -ge 5 ] && [ "$(grep -c $'\r$' "$log")" = "$lines" ] ||
    fail "not every line of the log ends in CR LF: $(od -c "$log" | head -n 5)"
head -n 1 "$log" | grep -q '^Started at [0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9][0-9][0-9]'$'\r''$' ||
    fail "the log does not start with its header"
echo "log kept: C:\\users\\Zoë\\Temp\\$(basename "$log"), $lines lines, each ending in CR LF"

step "confirming the uninstaller that Yes started"
uninstaller=$(window_titled 'Veltrano Uninstall *' 60) || fail "no uninstaller window appeared"
# NSIS's uninstaller runs from a copy of itself in %TEMP%, told which
# folder it came from.
running=$(ps -eo args | grep -F '_?=C:\Program Files\Veltrano\' | grep -v grep || true)
[ -n "$running" ] || fail "the uninstaller that runs is not the one in C:\Program Files\Veltrano"
echo "uninstaller running: $running"
sleep 1
press "$uninstaller" Return
folder_gone_within 60 || fail "C:\\Program Files\\Veltrano is still there after the uninstaller ran"
# The uninstaller's last page only says that it is done.
if finished=$(window_titled 'Veltrano Uninstall *' 10); then
    press "$finished" Return || true
fi
echo "PASS: installed, started with the consent form, uninstalled silently, and uninstalled by Yes in the closing message"
