#!/usr/bin/env bash
# scripts/serve, the study server of scripts/run: uploads from 127.0.0.77 are
# stored, and nothing in the study-data folder or on the server's console
# names that address or any other client's; with its workers, participants'
# uploads go through while 600 clients send slowly; and stopping it ends every
# PHP process.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
client=127.0.0.77
work=$(mktemp -d)
server_pid=
cleanup() {
    [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

port=$(php -r '$s = stream_socket_server("tcp://127.0.0.1:0");
               echo explode(":", stream_socket_get_name($s, false))[1];')
VELTRANO_DATA_DIR="$work/study-data" "$source_dir/scripts/serve" "$port" >"$work/console" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

url=http://127.0.0.1:$port/veltrano/upload.php
failures=0
expect() {
    local want=$1
    shift
    local got
    got=$(curl --silent --interface "$client" --max-time 30 --output /dev/null \
        --write-out '%{http_code}' "$@" "$url" || echo 000)
    [ "$got" = "$want" ] || { echo "FAIL: $* got $got, not $want"; failures=$((failures + 1)); }
}
expect 200 --data-urlencode "logdata=Started at 10:00:00.000
1 : stored without its sender"
expect 200 --data-urlencode "logdata=Started at 10:00:00.000
1 : stored without its sender"
expect 405
expect 400 --data "other=field"

result=$(php "$source_dir/tests/flood.php" "$port" /veltrano/upload.php slow=600 seconds=10 \
    genuine=20 junk=4 attacker=127.0.0.66)
echo "scripts/serve, flood: $result"
if ! grep -q '^genuine: 20 uploads, 20 stored, 0 failed' <<<"$result"; then
    echo "FAIL: participants' uploads failed during the flood"
    failures=$((failures + 1))
fi

workers=$(ps --ppid "$server_pid" -o pid= | wc -l)
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=
sleep 0.5
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "FAIL: a PHP process still answers after scripts/serve was stopped"
    failures=$((failures + 1))
fi
[ "$workers" -ge 1 ] || { echo "FAIL: scripts/serve runs no PHP"; failures=$((failures + 1)); }

VELTRANO_DSN="sqlite:$work/study-data/uploads.sqlite" php "$source_dir/tools/export-logs" \
    "$work/export" 2>/dev/null
if ! grep -q 'stored without its sender' "$work"/export/*.txt; then
    echo "FAIL: the log was not stored"
    failures=$((failures + 1))
fi
if grep -r -l -e "$client" -e 127.0.0.66 -e '127\.0\.1\.' "$work/study-data" "$work/console"; then
    echo "FAIL: the client's address is in the files above"
    failures=$((failures + 1))
fi

if [ "$failures" -gt 0 ]; then
    echo "serve: 0 passed, 1 failed"
    exit 1
fi
echo "serve: 1 passed, 0 failed"
