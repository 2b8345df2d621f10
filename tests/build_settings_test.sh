#!/usr/bin/env bash
# Guards the upload's build settings: the scheme chooses the port when none is
# given, a port given is kept, and settings that could never upload are
# refused at configure time with a message naming the setting.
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
        header="$dir/base/generated/studybuildsettings.h"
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
grep -q '^#define VELTRANO_SERVER_PORT 443$' "$dir/base/generated/studybuildsettings.h" ||
    fail "the switched build does not upload to port 443"

total=$((${#rows[@]} + 4))
echo "$((total - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
