#!/usr/bin/env bash
# Private MariaDB servers for tests and for a developer's own runs.
#
#   scripts/mariadb.sh start DIR     install a fresh server into DIR and start it; writes DIR/env
#   scripts/mariadb.sh stop DIR      stop the server of DIR (if running); DIR stays
#   scripts/mariadb.sh ensure DIR    start the server of DIR unless it runs already (install on first use)
#   scripts/mariadb.sh status DIR    exit 0 when the server of DIR runs and answers, 1 otherwise
#
# DIR/env holds the shell exports BCV_DB_SOCKET, BCV_DB_HOST, BCV_DB_PORT, BCV_DB_USER and
# BCV_DB_PASSWORD. The server listens on DIR's socket and on a free loopback port only.
# Every command holds DIR/lock while it works, so any number of them may run at once on one DIR:
# there is never more than one server per DIR, and DIR/env is replaced atomically.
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
command -v flock >/dev/null 2>&1 || die "flock not found: run ./bcv deps"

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

# The lock of DIR, held on descriptor 9 until the script ends. The server never inherits it.
take_lock() {
    local dir=$1
    mkdir -p "$dir"
    chmod 700 "$dir"
    exec 9>>"$dir/lock"
    flock -w 900 9 || die "another command has held the lock of $dir for 15 minutes"
}

# Whether process $1 is a server of our user on the data folder of DIR.
is_server_of() {
    local pid=$1 dir=$2
    [ -O "/proc/$pid" ] 2>/dev/null || return 1
    tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qxF -- "--datadir=$dir/data"
}

# The pid of the server on DIR's data folder: the pid file's when it names it, otherwise found among
# the user's processes (a server whose pid file was lost). Empty when none runs.
server_pid() {
    local dir=$1 pid p
    if [ -f "$dir/mysqld.pid" ]; then
        pid=$(cat "$dir/mysqld.pid" 2>/dev/null || true)
        if [ -n "$pid" ] && is_server_of "$pid" "$dir"; then echo "$pid"; return 0; fi
    fi
    for p in /proc/[0-9]*; do
        p=${p#/proc/}
        if is_server_of "$p" "$dir"; then echo "$p"; return 0; fi
    done
    return 0
}

answers() { "$ADMIN" --no-defaults --socket="$(socket_of "$1")" --connect-timeout=2 ping >/dev/null 2>&1; }

# Installs into a fresh folder and renames it, so an interrupted install leaves no half data folder.
install_server() {
    local dir=$1
    rm -rf "$dir/data.new"
    "$INSTALL_DB" --no-defaults "${user_args[@]}" --datadir="$dir/data.new" --skip-test-db \
        --auth-root-authentication-method=socket --lower-case-table-names=1 \
        >"$dir/install.log" 2>&1 9>&- || { cat "$dir/install.log" >&2; die "mariadb-install-db failed in $dir"; }
    mv "$dir/data.new" "$dir/data"
}

start_server() {
    local dir=$1 sock port tries
    sock=$(socket_of "$dir")
    # Only called under the lock with no server on the folder: what is left is stale.
    rm -f "$sock" "$dir/mysqld.pid"
    # The server's temporary files stay in its own folder, out of reach of whatever cleans /tmp.
    mkdir -p "$dir/tmp"
    for tries in 1 2 3 4 5 6 7 8; do
        port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
        port_in_use "$port" && continue
        "$MARIADBD" --no-defaults "${user_args[@]}" --datadir="$dir/data" --socket="$sock" \
            --port="$port" --bind-address=127.0.0.1 --pid-file="$dir/mysqld.pid" --tmpdir="$dir/tmp" \
            --log-error="$dir/error.log" --lower-case-table-names=1 \
            --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
            --skip-log-bin --skip-name-resolve --max-connections=1000 \
            --innodb-buffer-pool-size=128M --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 \
            --innodb-log-file-size=48M >/dev/null 2>&1 9>&- &
        local pid=$! i
        for i in $(seq 1 600); do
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

# Replaces FILE with the standard input unless it holds exactly that already; mode 0600.
write_if_changed() {
    local file=$1 tmp
    tmp=$(mktemp "$file.XXXXXX")
    cat >"$tmp"
    chmod 600 "$tmp"
    if [ -f "$file" ] && cmp -s "$tmp" "$file"; then
        rm -f "$tmp"
    else
        mv -f "$tmp" "$file"
    fi
}

# A login for TCP connections with a random password kept in DIR/password; socket logins by the OS
# user need none.
write_env() {
    local dir=$1 sock port password
    sock=$(socket_of "$dir")
    port=$(cat "$dir/port")
    if [ -s "$dir/password" ]; then
        password=$(cat "$dir/password")
    else
        password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
        echo "$password" | write_if_changed "$dir/password"
    fi
    "$CLIENT" --no-defaults --socket="$sock" -u "$(id -un)" <<SQL
CREATE USER IF NOT EXISTS 'bcv'@'localhost' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS 'bcv'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER 'bcv'@'localhost' IDENTIFIED BY '$password';
ALTER USER 'bcv'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'bcv'@'localhost' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'bcv'@'127.0.0.1' WITH GRANT OPTION;
SQL
    write_if_changed "$dir/env" <<ENV
export BCV_DB_SOCKET='$sock'
export BCV_DB_HOST='127.0.0.1'
export BCV_DB_PORT='$port'
export BCV_DB_USER='bcv'
export BCV_DB_PASSWORD='$password'
ENV
}

# Waits a few seconds for a server that runs but does not answer. Under the lock no command of ours
# is starting one, so a server that stays silent has lost its socket or hangs.
wait_answers() {
    local dir=$1 pid=$2 i
    for i in $(seq 1 30); do
        answers "$dir" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

stop_server() {
    local dir=$1 pid i
    pid=$(server_pid "$dir")
    if [ -n "$pid" ]; then
        kill -TERM "$pid" 2>/dev/null || true
        for i in $(seq 1 600); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            echo "mariadb.sh: the server of $dir (pid $pid) did not stop within a minute; killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
            for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        fi
    fi
    rm -f "$dir/mysqld.pid" "$(socket_of "$dir")"
}

ensure_server() {
    local dir=$1 pid
    pid=$(server_pid "$dir")
    if [ -n "$pid" ]; then
        wait_answers "$dir" "$pid" && return 0
        # Running but unreachable (its socket was removed): only a restart brings it back.
        echo "mariadb.sh: the server of $dir (pid $pid) does not answer; restarting it" >&2
        stop_server "$dir"
    fi
    [ -d "$dir/data/mysql" ] || install_server "$dir"
    start_server "$dir"
}

cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] && [ $# -eq 2 ] || die "usage: mariadb.sh start|stop|ensure|status DIR"
dir=$(realpath -m -- "$dir")
case "$cmd" in
    start)
        [ -d "$dir/data" ] && die "$dir already holds a server"
        take_lock "$dir"
        [ -d "$dir/data" ] && die "$dir already holds a server"
        install_server "$dir"; start_server "$dir"; write_env "$dir" ;;
    ensure)
        take_lock "$dir"
        ensure_server "$dir"
        write_env "$dir" ;;
    stop)
        [ -d "$dir" ] || exit 0
        take_lock "$dir"
        stop_server "$dir" ;;
    status)
        pid=$(server_pid "$dir")
        [ -n "$pid" ] && answers "$dir" ;;
    *) die "unknown command $cmd (start, stop, ensure or status)" ;;
esac
