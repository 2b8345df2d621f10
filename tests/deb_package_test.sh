#!/usr/bin/env bash
# Guards the Debian package: it holds the program, its desktop entry and icon,
# and the unpacked program starts on its own, shows the consent form in a real
# X display, and writes no study log before consent. It also holds the
# researcher's report tool, which reports on a log from the unpacked package.
set -euo pipefail

build_dir=$1
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A package goes to participants: with the development defaults it is refused,
# with a message that names the settings to make.
if grep -q '^VELTRANO_SERVER_HOST:STRING=localhost$' "$build_dir/CMakeCache.txt"; then
    if refusal=$(cd "$build_dir" && cpack -G DEB -B "$work/refused" 2>&1); then
        fail "a package was built for the localhost server"
    fi
    for variable in VELTRANO_SERVER_HOST VELTRANO_CONTACT_EMAIL; do
        grep -q "$variable" <<<"$refusal" || fail "the refusal does not name $variable"
    done
    [ -z "$(ls "$work"/refused/*.deb 2>/dev/null)" ] || fail "a refused package was left behind"
fi

(cd "$build_dir" && cpack -G DEB -B "$work/package" -D CPACK_VELTRANO_TEST_PACKAGE=ON >/dev/null)
deb=$(ls "$work"/package/*.deb)
echo "package: $(basename "$deb")"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/veltrano ./usr/share/applications/veltrano.desktop \
    ./usr/share/icons/hicolor/scalable/apps/veltrano.svg ./usr/bin/veltrano-report \
    ./usr/bin/veltrano-simulate \
    ./usr/share/veltrano/tools/export-logs ./usr/share/veltrano/server/veltrano/uploadstore.php \
    ./usr/share/veltrano/analysis/completion_model.py; do
    grep -q " $path\$" <<<"$contents" || fail "package lacks $path"
done
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "package does not depend on Qt Widgets"

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/veltrano.desktop"
# The maps are compiled in: the installed program needs no data files of its own.
[ -z "$(find "$work/root" -name '*.png')" ] || fail "loose picture files in the package"

mkdir -p "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break
    sleep 0.1
done

DISPLAY=$display QT_QPA_PLATFORM=xcb TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" "$work/root/usr/bin/veltrano" &
app_pid=$!
shown=""
for _ in $(seq 100); do
    if DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q '"Veltrano"'; then
        shown=yes
        break
    fi
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before showing the consent form"
    sleep 0.1
done
[ -n "$shown" ] || fail "no window titled Veltrano appeared"
size=$(DISPLAY=$display xwininfo -name Veltrano | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w"x"h}')
echo "consent form shown, ${size}"
[ "$size" = "582x478" ] || fail "consent form is $size, not 582x478"
[ -z "$(ls -A "$work/tmp")" ] || fail "files written before consent: $(ls "$work/tmp")"

source_dir=$(cd "$(dirname "$0")/.." && pwd)
"$work/root/usr/bin/veltrano-report" --out "$work/report" \
    "$source_dir/tests/data/recorded/rooms-selection1-movement1.log" >/dev/null 2>&1 \
    || fail "the packaged veltrano-report did not verify a recorded log"
[ -f "$work/report/report.html" ] || fail "the packaged veltrano-report wrote no report.html"
"$work/root/usr/bin/veltrano-simulate" --runs 2 --jobs 2 --seed-from 1 --out "$work/simulated" \
    --report "$work/simulated-report" >"$work/simulated.txt" 2>&1 \
    || grep -q "^failed: 0$" "$work/simulated.txt" \
    || fail "the packaged veltrano-simulate did not play two runs: $(tail -5 "$work/simulated.txt")"
[ -f "$work/simulated-report/runs.csv" ] || fail "the packaged veltrano-simulate made no report"
echo "PASS: package installs a program that opens with the consent form, the report tool and the simulator"
