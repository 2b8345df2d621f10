#!/usr/bin/env bash
# Guards the upload's build settings: https unless the server is on this
# machine, the scheme chooses the port when none is given, a port given is
# kept, and settings that could never upload are refused at configure time
# with a message naming the setting; and cpack refuses a package for
# participants that would upload over plain http to a real host, unless the
# build accepts that risk.
#   build_settings_test.sh CMAKE GENERATOR SOURCE_DIR
set -euo pipefail

cmake=$1
generator=$2
source_dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

configure() {
    local dir=$1
    shift
    "$cmake" -S "$source_dir" -B "$dir" -G "$generator" -DBUILD_TESTING=OFF \
        -DVELTRANO_BUILD_BENCHMARKS=OFF "$@" >"$dir.log" 2>&1
}

# Settings, then the scheme and port the program is built with, or the
# setting that the refusal names.
rows=(
    "|http 80"
    "-DVELTRANO_SERVER_HOST=127.0.0.1|http 80"
    "-DVELTRANO_SERVER_HOST=study.example.org|https 443"
    "-DVELTRANO_SERVER_HOST=study.example.org -DVELTRANO_SERVER_SCHEME=http|http 80"
    "-DVELTRANO_SERVER_HOST=study.example.org -DVELTRANO_SERVER_PORT=80|refused: VELTRANO_SERVER_PORT"
    "-DVELTRANO_SERVER_SCHEME=https|https 443"
    "-DVELTRANO_SERVER_SCHEME=https -DVELTRANO_SERVER_PORT=8443|https 8443"
    "-DVELTRANO_SERVER_SCHEME=http -DVELTRANO_SERVER_PORT=8080|http 8080"
    "-DVELTRANO_SERVER_SCHEME=http -DVELTRANO_SERVER_PORT=|http 80"
    "-DVELTRANO_SERVER_SCHEME=ftp|refused: VELTRANO_SERVER_SCHEME"
    "-DVELTRANO_SERVER_SCHEME=HTTPS|refused: VELTRANO_SERVER_SCHEME"
    "-DVELTRANO_SERVER_SCHEME=https -DVELTRANO_SERVER_PORT=80|refused: VELTRANO_SERVER_PORT"
    "-DVELTRANO_SERVER_SCHEME=http -DVELTRANO_SERVER_PORT=443|refused: VELTRANO_SERVER_PORT"
    "-DVELTRANO_SERVER_PORT=70000|refused: VELTRANO_SERVER_PORT"
)
n=0
for row in "${rows[@]}"; do
    n=$((n + 1))
    read -r -a settings <<<"${row%%|*}"
    expected=${row#*|}
    dir="$work/row$n"
    if configure "$dir" "${settings[@]}"; then
        header="$dir/generated/base/studybuildsettings.h"
        scheme=$(sed -n 's/^#define VELTRANO_SERVER_SCHEME "\(.*\)"$/\1/p' "$header")
        port=$(sed -n 's/^#define VELTRANO_SERVER_PORT \(.*\)$/\1/p' "$header")
        [ "$scheme $port" = "$expected" ] ||
            fail "'${row%%|*}' gives '$scheme $port', not '$expected'"
    elif [[ $expected != "refused: "* ]]; then
        fail "'${row%%|*}' was refused: $(cat "$dir.log")"
    elif ! grep -q "${expected#refused: }" "$dir.log"; then
        fail "the refusal of '${row%%|*}' does not name ${expected#refused: }: $(cat "$dir.log")"
    fi
done

# A build made before the switch to https keeps port 80 in its cache: it is
# refused, and leaving the port empty mends it.
dir="$work/switched"
configure "$dir" -DVELTRANO_SERVER_PORT=80 || fail "port 80 over http was refused"
if configure "$dir" -DVELTRANO_SERVER_SCHEME=https; then
    fail "https kept the cached port 80"
fi
configure "$dir" -DVELTRANO_SERVER_SCHEME=https -DVELTRANO_SERVER_PORT= ||
    fail "emptying the port did not mend the switched build"
grep -q '^#define VELTRANO_SERVER_PORT 443$' "$dir/generated/base/studybuildsettings.h" ||
    fail "the switched build does not upload to port 443"

# Packages: the check runs before anything is installed, so these build
# directories need no build; a package that passes it fails later for want of
# the program, with another message.
cpack=$(dirname "$cmake")/cpack
real="-DVELTRANO_SERVER_HOST=study.example.org -DVELTRANO_CONTACT_EMAIL=researcher@example.org"
packages=(
    "$real|built"
    "$real -DVELTRANO_SERVER_SCHEME=http|refused: VELTRANO_ALLOW_PLAIN_HTTP"
    "$real -DVELTRANO_SERVER_SCHEME=http -DVELTRANO_ALLOW_PLAIN_HTTP=ON|built"
)
for row in "${packages[@]}"; do
    n=$((n + 1))
    read -r -a settings <<<"${row%%|*}"
    expected=${row#*|}
    dir="$work/row$n"
    configure "$dir" "${settings[@]}" || { fail "'${row%%|*}' was refused: $(cat "$dir.log")"; continue; }
    output=$(cd "$dir" && "$cpack" -G DEB -B "$dir/package" 2>&1 || true)
    if [ "$expected" = built ]; then
        ! grep -q "Not building a package for participants" <<<"$output" ||
            fail "cpack refused '${row%%|*}': $output"
    elif ! grep -q "Not building a package for participants" <<<"$output" ||
        ! grep -q "${expected#refused: }" <<<"$output"; then
        fail "cpack did not refuse '${row%%|*}' naming ${expected#refused: }: $output"
    fi
done

total=$((${#rows[@]} + ${#packages[@]} + 4))
echo "$((total - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
