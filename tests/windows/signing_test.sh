#!/usr/bin/env bash
# With a code-signing certificate given, the installer, the programs it
# installs and its uninstaller are signed, each signature checking out
# against the authority that issued the certificate; with a wrong password
# no installer is made. The certificate and its authority are made here with
# openssl; no time-stamp server is asked.
#
#   signing_test.sh BUILD_DIR
set -euo pipefail

build_dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine.sh
source "$here/wine.sh"

wine_test_folder
fail() {
    echo "FAIL: $*"
    exit 1
}

cd "$work"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
    -subj "/CN=Veltrano Test Authority" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout study.key -out study.csr \
    -subj "/CN=Veltrano Study/O=Veltrano study team" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >ext
openssl x509 -req -in study.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out study.pem \
    -days 2 -extfile ext 2>/dev/null
openssl pkcs12 -export -out study.pfx -inkey study.key -in study.pem -passout pass:study-secret

export VELTRANO_SIGN_PFX="$work/study.pfx"
unset VELTRANO_SIGN_TIMESTAMP_URL

package() { # output folder
    (cd "$build_dir" && cpack -G NSIS -B "$1" -D CPACK_VELTRANO_TEST_PACKAGE=ON) >"$1.log" 2>&1
}

echo "-- a wrong password makes no installer"
if VELTRANO_SIGN_PASSWORD=wrong package "$work/wrong"; then
    fail "cpack succeeded with a wrong password"
fi
! ls "$work"/wrong/veltrano-*-win64.exe >/dev/null 2>&1 || fail "an installer was left behind unsigned"

echo "-- the right password signs"
VELTRANO_SIGN_PASSWORD=study-secret package "$work/signed" || { cat "$work/signed.log"; fail "cpack failed"; }
installer=$(ls "$work"/signed/veltrano-*-win64.exe)

verify() { # file, name
    osslsigncode verify -CAfile "$work/ca.pem" -in "$1" >"$work/verify.log" 2>&1 ||
        { cat "$work/verify.log"; fail "$2 is not signed so that it checks out"; }
    grep -q "Veltrano Study" "$work/verify.log" || fail "$2 is not signed by the study's certificate"
    echo "$2: signature verified"
}
verify "$installer" "the installer"

# What it installs, installed silently under Wine.
x_display_ready
wine_prefix_ready
wine "$installer" /S
wineserver -w
install_dir="$WINEPREFIX/drive_c/Program Files/Veltrano"
for file in veltrano.exe veltrano-report.exe Uninstall.exe; do
    [ -f "$install_dir/$file" ] || fail "$file was not installed"
done
for program in "$install_dir"/*.exe; do
    verify "$program" "the installed $(basename "$program")"
done
echo "PASS: installer, programs and uninstaller signed; a wrong password makes no installer"
