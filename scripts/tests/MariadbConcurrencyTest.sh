#!/usr/bin/env bash
# scripts/mariadb.sh under concurrency: any number of `ensure` at once leave exactly one reachable
# server per folder, never take the socket or pid file from a running one, rewrite env only when it
# changes, and a server that lost its pid file and socket is found, restarted and stopped.
set -uo pipefail

SCRIPT=${1:?usage: MariadbConcurrencyTest.sh path/to/mariadb.sh}
BASE=$(mktemp -d "${TMPDIR:-/tmp}/bcv-mariadb-test.XXXXXX")
DIR=$BASE/db
trap 'bash "$SCRIPT" stop "$DIR" >/dev/null 2>&1; rm -rf "$BASE"' EXIT
FAILED=0

fail() { echo "FAILED: $*" >&2; FAILED=1; }

# The pids of the servers of our user on DIR's data folder.
servers() {
    local p
    for p in /proc/[0-9]*; do
        [ -O "$p" ] 2>/dev/null || continue
        tr '\0' '\n' <"$p/cmdline" 2>/dev/null | grep -qxF -- "--datadir=$DIR/data" && echo "${p#/proc/}"
    done
}

# Runs `ensure` N times at once; each must succeed.
ensure_at_once() {
    local n=$1 i pids=() rc
    for i in $(seq 1 "$n"); do
        bash "$SCRIPT" ensure "$DIR" >"$BASE/ensure.$i.log" 2>&1 &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}"; rc=$?
        [ $rc -eq 0 ] || { fail "ensure $((i + 1)) of $n exited $rc"; cat "$BASE/ensure.$((i + 1)).log" >&2; }
    done
}

# Exactly one server, named by the pid file, answering on the socket and over TCP with the env login.
check_one_reachable_server() {
    local what=$1 list
    list=$(servers)
    [ "$(echo "$list" | grep -c .)" -eq 1 ] || { fail "$what: servers on the folder: [$list]"; return; }
    [ "$(cat "$DIR/mysqld.pid" 2>/dev/null)" = "$list" ] || fail "$what: the pid file does not name the server"
    bash "$SCRIPT" status "$DIR" || fail "$what: the server does not answer on its socket"
    (
        # shellcheck disable=SC1091
        . "$DIR/env"
        MYSQL_PWD=$BCV_DB_PASSWORD mariadb --no-defaults -h "$BCV_DB_HOST" -P "$BCV_DB_PORT" -u "$BCV_DB_USER" \
            -N -e 'SELECT 1' 2>&1 | grep -qx 1
    ) || fail "$what: no TCP login with the env file"
}

check_stopped() {
    local what=$1
    [ -z "$(servers)" ] || fail "$what: a server still runs: $(servers)"
    [ ! -e "$DIR/mysqld.pid" ] || fail "$what: the pid file is left"
    bash "$SCRIPT" status "$DIR" && fail "$what: status reports a running server"
}

# A folder never installed: four installs and starts at once.
ensure_at_once 4
check_one_reachable_server "first start"

# A running server: more calls at once neither restart it nor rewrite env.
pid=$(servers)
env_stamp=$(stat -c '%i %Y' "$DIR/env")
sleep 1.1 # a rewrite would change the modification second
ensure_at_once 4
check_one_reachable_server "running"
[ "$(servers)" = "$pid" ] || fail "a running server was replaced"
[ "$(stat -c '%i %Y' "$DIR/env")" = "$env_stamp" ] || fail "env was rewritten without a change"

# A stopped, installed folder: starts at once and a stop among them.
bash "$SCRIPT" stop "$DIR" || fail "stop exited $?"
check_stopped "stop"
ensure_at_once 4
check_one_reachable_server "restart"

# A server that lost its pid file and socket is found by its data folder and restarted.
old=$(servers)
rm -f "$DIR/mysqld.pid" "$(. "$DIR/env"; echo "$BCV_DB_SOCKET")"
ensure_at_once 2
check_one_reachable_server "lost pid file"
[ "$(servers)" != "$old" ] || fail "the unreachable server was not replaced"

bash "$SCRIPT" stop "$DIR" || fail "stop exited $?"
check_stopped "final stop"

[ $FAILED -eq 0 ] && echo "passed"
exit $FAILED
