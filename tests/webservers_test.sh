#!/usr/bin/env bash
# Deploys the upload endpoint as server/deploy/ describes, under nginx with
# PHP-FPM and under Apache with mod_php, each in a temporary folder on a free
# port of 127.0.0.1, and checks what a participant's upload and anyone else's
# requests get; with a php.ini that shows every error, as a development
# server's does. Requests come from 127.0.0.77, so that no log may name it.
# As deployed, each server also meets a flood (tests/flood.php) while
# participants upload.
#
#   tests/webservers_test.sh [nginx|apache]...
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
servers=("$@")
[ ${#servers[@]} -gt 0 ] || servers=(nginx apache)
client=127.0.0.77
failures=0
pids=()
work=$(mktemp -d)
chmod 755 "$work"

cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The web server's workers run as "nobody" when we are root.
if [ "$(id -u)" -eq 0 ]; then
    user=nobody
    group=nogroup
else
    user=$(id -un)
    group=$(id -gn)
fi

free_port() {
    php -r '$s = stream_socket_server("tcp://127.0.0.1:0");
            echo explode(":", stream_socket_get_name($s, false))[1];'
}

# Debian's PHP version: its FPM, its Apache module and that module's settings.
php_version=$(php -r 'echo PHP_MAJOR_VERSION, ".", PHP_MINOR_VERSION;')

wait_for_port() {
    for _ in $(seq 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# The deployment files with this test's folders for the system's.
localised() {
    sed -e "s#/var/www/html#$root/www#g" -e "s#/var/log/nginx#$root/log#g" \
        -e "s#/var/log/veltrano#$root/log#g" -e "s#/run/php#$root/run#g" \
        -e "s#group = www-data#group = $group#" -e "s#www-data#$user#g" \
        -e "s#\${APACHE_LOG_DIR}#$root/log#g" -e "s#include fastcgi_params#include /etc/nginx/fastcgi_params#" \
        -e "$body_limit" "$1"
}

# One request from the client address: prints the status, keeps the body.
request() {
    local body_file=$1
    shift
    curl --silent --show-error --interface "$client" --max-time 60 --output "$body_file" \
        --write-out '%{http_code}' "$@" || echo 000
}

make_root() {
    root=$work/$1
    mkdir -p "$root/www" "$root/log" "$root/run" "$root/tmp" "$root/veltrano-data"
    cp -r "$source_dir/server/veltrano" "$root/www/"
    # A php.ini that shows every error in the answer, unbuffered.
    cat >"$root/php.ini" <<EOF
display_errors = On
display_startup_errors = On
html_errors = On
output_buffering = 0
log_errors = Off
error_reporting = E_ALL
post_max_size = 8M
EOF
    touch "$root/log/php-errors.log"
    chmod -R a+rX "$root"
    chown "$user:$group" "$root/veltrano-data" "$root/log/php-errors.log" "$root/run" "$root/tmp"
}

# Each server runs in a session of its own: Apache ends by signalling its
# whole process group, which would otherwise be this script's and its
# caller's.
start_nginx() {
    port=$(free_port)
    localised "$source_dir/server/deploy/php-fpm-veltrano.conf" >"$root/pool.conf"
    cat >"$root/php-fpm.conf" <<EOF
[global]
pid = $root/run/php-fpm.pid
error_log = $root/log/php-fpm.log
daemonize = no
include = $root/pool.conf
EOF
    local as_root=()
    [ "$(id -u)" -ne 0 ] || as_root=(--allow-to-run-as-root)
    setsid "php-fpm$php_version" --fpm-config "$root/php-fpm.conf" --php-ini "$root/php.ini" "${as_root[@]}" \
        >"$root/log/php-fpm.console" 2>&1 &
    pids+=($!)
    cat >"$root/nginx.conf" <<EOF
$([ "$(id -u)" -eq 0 ] && echo "user $user $group;")
worker_processes 1;
pid $root/run/nginx.pid;
error_log $root/log/error.log;
events { worker_connections 1024; }
http {
    access_log $root/log/access.log;
$(localised "$source_dir/server/deploy/nginx-veltrano-http.conf" | sed 's/^/    /')
    client_body_temp_path $root/tmp/body;
    fastcgi_temp_path $root/tmp/fastcgi;
    proxy_temp_path $root/tmp/proxy;
    uwsgi_temp_path $root/tmp/uwsgi;
    scgi_temp_path $root/tmp/scgi;
    include /etc/nginx/mime.types;
    server {
        listen 127.0.0.1:$port;
        root $root/www;
        autoindex on;
$(localised "$source_dir/server/deploy/nginx-veltrano.conf" | sed 's/^/        /')
    }
}
EOF
    for _ in $(seq 100); do
        [ -S "$root/run/veltrano-fpm.sock" ] && break
        sleep 0.1
    done
    setsid nginx -c "$root/nginx.conf" -g 'daemon off;' >"$root/log/nginx.console" 2>&1 &
    pids+=($!)
}

start_apache() {
    port=$(free_port)
    local modules=/usr/lib/apache2/modules
    cat >"$root/apache2.conf" <<EOF
ServerRoot $root
ServerName 127.0.0.1
Listen 127.0.0.1:$port
PidFile $root/run/apache2.pid
ErrorLog $root/log/error.log
LogFormat "%h %l %u %t \"%r\" %>s %O" combined
User $user
Group $group
LoadModule mpm_prefork_module $modules/mod_mpm_prefork.so
Include /etc/apache2/mods-available/mpm_prefork.conf
LoadModule authz_core_module $modules/mod_authz_core.so
LoadModule authz_host_module $modules/mod_authz_host.so
LoadModule dir_module $modules/mod_dir.so
LoadModule mime_module $modules/mod_mime.so
LoadModule autoindex_module $modules/mod_autoindex.so
LoadModule env_module $modules/mod_env.so
LoadModule setenvif_module $modules/mod_setenvif.so
LoadModule reqtimeout_module $modules/mod_reqtimeout.so
LoadModule php_module $modules/libphp$php_version.so
PHPIniDir $root/php.ini
TypesConfig /etc/mime.types
DirectoryIndex index.html index.php
Include /etc/apache2/mods-available/php$php_version.conf
# As Debian's apache2.conf and default site have it.
<Directory />
    Options FollowSymLinks
    AllowOverride None
    Require all denied
</Directory>
<Directory $root/www>
    Options Indexes FollowSymLinks
    AllowOverride None
    Require all granted
</Directory>
<FilesMatch "^\.ht">
    Require all denied
</FilesMatch>
DocumentRoot $root/www
$(localised "$source_dir/server/deploy/apache-veltrano.conf")
EOF
    setsid apache2 -f "$root/apache2.conf" -DFOREGROUND >"$root/log/apache.console" 2>&1 &
    pids+=($!)
}

check() {
    local name=$1
    local base=http://127.0.0.1:$port
    local body=$root/body
    local log="Started at 10:00:00.000
1 : a log that no one else may read &=%
2 : Survey is concluded."
    wait_for_port "$port" || { fail "$name did not start"; cat "$root"/log/*.console; return; }

    local status
    status=$(request "$body" --data-urlencode "logdata=$log" "$base/veltrano/upload.php")
    [ "$status" = 200 ] && grep -q '^OK, stored$' "$body" ||
        fail "$name: the upload got $status: $(head -c 300 "$body")"
    status=$(request "$body" --data-urlencode "logdata=$log" "$base/veltrano/upload.php")
    [ "$status" = 200 ] && grep -q '^OK, already stored$' "$body" ||
        fail "$name: the resend got $status: $(head -c 300 "$body")"
    status=$(request "$body" "$base/veltrano/upload.php")
    [ "$status" = 405 ] || fail "$name: GET of the endpoint got $status"

    # Above the limit, announced or in chunks, and above PHP's own limit:
    # 413 every time, whatever the php.ini shows.
    head -c 5767168 /dev/zero | tr '\0' a | sed 's/^/logdata=/' >"$root/large"
    head -c 9437184 /dev/zero | tr '\0' a | sed 's/^/logdata=/' >"$root/huge"
    for size in large huge; do
        for how in length chunked; do
            local headers=(-H 'Content-Type: application/x-www-form-urlencoded')
            [ "$how" = length ] || headers+=(-H 'Transfer-Encoding: chunked')
            status=$(request "$body" "${headers[@]}" --data-binary "@$root/$size" \
                "$base/veltrano/upload.php")
            [ "$status" = 413 ] ||
                fail "$name: a $size body with its $how got $status: $(head -c 300 "$body")"
        done
    done

    # The endpoint's parts, the folder and the database are not to be had.
    for path in veltrano/config.php veltrano/uploadstore.php \
        veltrano/.htaccess veltrano/ veltrano-data/uploads.sqlite; do
        status=$(request "$body" "$base/$path")
        if [ "$status" = 200 ] || grep -q -e '<?php' -e display_errors -e 'max_bytes' \
            -e upload.php "$body"; then
            fail "$name: /$path is served ($status)"
        fi
    done
    local file
    while IFS= read -r file; do
        request "$body" "$base/${file#"$root"/www/}" >/dev/null
        ! grep -q -e 'SQLite format 3' -e 'no one else may read' "$body" ||
            fail "$name: ${file#"$root"/www} serves the database"
    done < <(find "$root/www" -type f)

    # The log is stored byte for byte, beside the document root.
    local exported=$root/export
    if php "$source_dir/tools/export-logs" --document-root="$root/www" "$exported" 2>/dev/null; then
        [ "$(ls "$exported" | grep -c '\.txt$')" = 1 ] && [ "$(cat "$exported"/*.txt)" = "$log" ] ||
            fail "$name: the stored logs are not the one uploaded"
    else
        fail "$name: no stored logs to export"
    fi

    # A request that breaks off in its header (a participant whose
    # connection dropped) is no exception.
    php -r '$s = stream_socket_client("tcp://127.0.0.1:'"$port"'", $e, $m, 5, STREAM_CLIENT_CONNECT,
                stream_context_create(["socket" => ["bindto" => "'"$client"':0"]]));
            fwrite($s, "POST /veltrano/upload.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Le");
            usleep(300000); fclose($s);'
    sleep 0.5

    # No line of the web server's logs or of PHP's names the client of a
    # request for the endpoint's folder.
    if grep -r "$client" "$root/log" | grep -e /veltrano/ -e 'PHP '; then
        fail "$name: the client's address is in the log lines above"
    fi
}

# A flood from one address while participants upload, each from an address
# of its own: every genuine upload is stored, in good time.
flood() {
    local name=$1 result
    result=$(php "$source_dir/tests/flood.php" "$port" /veltrano/upload.php \
        attacker=127.0.0.66 seconds="${VELTRANO_FLOOD_SECONDS:-20}")
    echo "$name, flood: $result"
    [ "$2" = assert ] || return 0
    local failed p99
    failed=$(sed -n 's/^genuine: .* \([0-9]*\) failed,.*/\1/p' <<<"$result")
    p99=$(sed -n 's/^genuine: .* p99 \([0-9]*\) ms,.*/\1/p' <<<"$result")
    [ "$failed" = 0 ] || fail "$name: $failed genuine uploads failed during the flood"
    [ -n "$p99" ] && [ "$p99" -lt 30000 ] ||
        fail "$name: genuine uploads took up to ${p99:-?} ms (p99) during the flood"
    # nginx's limits keep the addresses in memory only; no line about the
    # endpoint names them, also for requests that broke off. (Apache writes a
    # line for a connection that sent no request line within its time, to
    # the site's log: such a line does not name the endpoint.)
    local named
    named=$(grep -r -e 127.0.0.66 -e '127\.0\.1\.' "$root/log" || true)
    [ "$name" = "${name#apache}" ] || named=$(grep -v '"-" 408' <<<"$named" || true)
    if [ -n "$named" ]; then
        head -5 <<<"$named"
        fail "$name: the flood's or the participants' addresses are in the lines above"
    fi
}

# As deployed (with a flood), and with the web server's body limit lifted, so
# that PHP itself meets the bodies above its own limit. With
# VELTRANO_FLOOD_COMPARE=1 also the flood against the deployment without its
# limits on requests and slow clients, for comparison (figures only).
modes=(deployed "body limit lifted")
[ -z "${VELTRANO_FLOOD_COMPARE:-}" ] || modes+=("limits removed")
for server in "${servers[@]}"; do
    for mode in "${modes[@]}"; do
        body_limit='s/^$//'
        case $mode in
        "body limit lifted")
            body_limit='s/client_max_body_size 5m/client_max_body_size 0/; s/LimitRequestBody 5242880/LimitRequestBody 0/'
            ;;
        "limits removed")
            body_limit='/limit_req\|limit_conn\|client_body_timeout\|RequestReadTimeout\|error_page 429/d'
            ;;
        esac
        make_root "$server-${mode// /-}"
        "start_$server"
        case $mode in
        deployed)
            check "$server, $mode"
            flood "$server, $mode" assert
            ;;
        "body limit lifted") check "$server, $mode" ;;
        *)
            wait_for_port "$port" || fail "$server did not start"
            flood "$server, $mode" report
            ;;
        esac
    done
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "webservers: $((${#modes[@]} * ${#servers[@]})) passed, 0 failed"
