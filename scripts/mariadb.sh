#!/usr/bin/env bash
# Private MariaDB servers for tests and for a developer's own runs.
#
#   scripts/mariadb.sh start DIR     install a fresh server into DIR and start it; writes DIR/env
#   scripts/mariadb.sh stop DIR      stop the server of DIR (if running); DIR stays
#   scripts/mariadb.sh ensure DIR    start the server of DIR unless it runs already (install on first use)
#
# DIR/env holds the shell exports BCV_DB_SOCKET, BCV_DB_HOST, BCV_DB_PORT, BCV_DB_USER and
# BCV_DB_PASSWORD. The server listens on DIR's socket and on a free loopback port only.
set -euo pipefail

die() { echo "mariadb.sh: $*" >&2; exit 1; }

find_tool() {
    local t
    for t in "$@"; do
        if command -v "$t" >/dev/null 2>&1; then command -v "$t"; return 0; fi
        if [ -x "/usr/sbin/$t" ]; then echo "/usr/sbin/$t"; return 0; fi
    done
    return 1
}

MARIADBD=$(find_tool mariadbd mysqld) || die "mariadbd not found: run ./bcv deps"
INSTALL_DB=$(find_tool mariadb-install-db mysql_install_db) || die "mariadb-install-db not found: run ./bcv deps"
ADMIN=$(find_tool mariadb-admin mysqladmin) || die "mariadb-admin not found: run ./bcv deps"
CLIENT=$(find_tool mariadb mysql) || die "mariadb client not found: run ./bcv deps"

user_args=()
[ "$(id -u)" = 0 ] && user_args=(--user=root)

socket_of() {
    local dir=$1 sock="$1/mysqld.sock"
    # A unix socket path must stay under 108 bytes.
    if [ ${#sock} -gt 100 ]; then
        sock="${XDG_RUNTIME_DIR:-/tmp}/bcv-mariadb-$(id -u)-$(echo "$dir" | cksum | cut -d' ' -f1).sock"
    fi
    echo "$sock"
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

running() {
    local dir=$1
    [ -f "$dir/mysqld.pid" ] && kill -0 "$(cat "$dir/mysqld.pid")" 2>/dev/null &&
        "$ADMIN" --no-defaults --socket="$(socket_of "$dir")" --connect-timeout=2 ping >/dev/null 2>&1
}

install_server() {
    local dir=$1
    mkdir -p "$dir"
    chmod 700 "$dir"
    "$INSTALL_DB" --no-defaults "${user_args[@]}" --datadir="$dir/data" --skip-test-db \
        --auth-root-authentication-method=socket --lower-case-table-names=1 \
        >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; die "mariadb-install-db failed in $dir"; }
}

start_server() {
    local dir=$1 sock port tries
    sock=$(socket_of "$dir")
    rm -f "$sock" "$dir/mysqld.pid"
    for tries in 1 2 3 4 5 6 7 8; do
        port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
        port_in_use "$port" && continue
        "$MARIADBD" --no-defaults "${user_args[@]}" --datadir="$dir/data" --socket="$sock" \
            --port="$port" --bind-address=127.0.0.1 --pid-file="$dir/mysqld.pid" \
            --log-error="$dir/error.log" --lower-case-table-names=1 \
            --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
            --skip-log-bin --skip-name-resolve --max-connections=1000 \
            --innodb-buffer-pool-size=128M --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 \
            --innodb-log-file-size=48M >/dev/null 2>&1 &
        local pid=$! i
        for i in $(seq 1 300); do
            if "$ADMIN" --no-defaults --socket="$sock" --connect-timeout=1 ping >/dev/null 2>&1; then
                echo "$port" >"$dir/port"
                return 0
            fi
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        # A port taken between the probe and the bind is worth another try; anything else is not.
        grep -qiE 'address already in use|bind on tcp/ip port' "$dir/error.log" 2>/dev/null || break
    done
    tail -n 20 "$dir/error.log" >&2 2>/dev/null || true
    die "the MariaDB server in $dir did not start (see $dir/error.log)"
}

# A login for TCP connections with a fresh random password; socket logins by the OS user need none.
write_env() {
    local dir=$1 sock port password
    sock=$(socket_of "$dir")
    port=$(cat "$dir/port")
    if [ -f "$dir/password" ]; then
        password=$(cat "$dir/password")
    else
        password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
        (umask 077; echo "$password" >"$dir/password")
    fi
    "$CLIENT" --no-defaults --socket="$sock" -u "$(id -un)" <<SQL
CREATE USER IF NOT EXISTS 'bcv'@'localhost' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS 'bcv'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER 'bcv'@'localhost' IDENTIFIED BY '$password';
ALTER USER 'bcv'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'bcv'@'localhost' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'bcv'@'127.0.0.1' WITH GRANT OPTION;
SQL
    (umask 077; cat >"$dir/env" <<ENV
export BCV_DB_SOCKET='$sock'
export BCV_DB_HOST='127.0.0.1'
export BCV_DB_PORT='$port'
export BCV_DB_USER='bcv'
export BCV_DB_PASSWORD='$password'
ENV
    )
}

stop_server() {
    local dir=$1 pid i
    [ -f "$dir/mysqld.pid" ] || return 0
    pid=$(cat "$dir/mysqld.pid")
    kill -TERM "$pid" 2>/dev/null || { rm -f "$dir/mysqld.pid"; return 0; }
    for i in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
    rm -f "$dir/mysqld.pid" "$(socket_of "$dir")"
}

cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || die "usage: mariadb.sh start|stop|ensure DIR"
case "$cmd" in
    start)
        [ -d "$dir/data" ] && die "$dir already holds a server"
        install_server "$dir"; start_server "$dir"; write_env "$dir" ;;
    ensure)
        if ! running "$dir"; then
            [ -d "$dir/data/mysql" ] || install_server "$dir"
            start_server "$dir"
        fi
        write_env "$dir" ;;
    stop) stop_server "$dir" ;;
    *) die "unknown command $cmd" ;;
esac
