#!/usr/bin/env bash
# Throwaway mail servers on loopback for smoke tests: Dovecot (IMAP and POP3, plain with STARTTLS and
# implicit TLS) over one maildir, and three SMTP sinks (plain with optional AUTH, implicit TLS, and
# STARTTLS required before AUTH) that store each mail they accept as a file.
#
#   scripts/mailservers.sh start DIR   create DIR, make a test authority and a server certificate for
#                                      localhost/127.0.0.1, start every server in a process group of its
#                                      own and write DIR/env; fails unless every port answers
#   scripts/mailservers.sh stop DIR    end the process group of DIR (TERM, then KILL); DIR stays
#
# DIR/env holds shell assignments: MAIL_IMAP_PORT, MAIL_IMAPS_PORT, MAIL_POP3_PORT, MAIL_POP3S_PORT,
# MAIL_SMTP_PORT, MAIL_SMTPS_PORT, MAIL_SMTP_STARTTLS_PORT, MAIL_LOGIN, MAIL_PASSWORD (made per start),
# MAIL_CA (the authority's PEM file), MAIL_MAILDIR (the user's maildir), MAIL_SMTP_DIR (one folder
# per SMTP server holding N.eml and N.rcpt per accepted mail) and MAIL_DOVECOT_LOG (Dovecot's log, which
# names every IMAP command a session finished).
# The servers run as the calling user (as nobody, with their files in a folder under /tmp, when that is
# root), need no privilege and listen on 127.0.0.1 only.
# Exit status 3: a server program is missing (the message names the Debian package).
set -euo pipefail

die() { echo "mailservers.sh: $*" >&2; exit 1; }
missing() { echo "mailservers.sh: $1 not found: install the Debian package $2 (./bcv deps)" >&2; exit 3; }

find_dovecot() {
    command -v dovecot 2>/dev/null && return 0
    [ -x /usr/sbin/dovecot ] && { echo /usr/sbin/dovecot; return 0; }
    return 1
}

# A python with aiosmtpd: the system's first, since a user-installed python may lack Debian's modules.
find_python() {
    local p
    for p in /usr/bin/python3 "$(command -v python3 2>/dev/null || true)"; do
        [ -n "$p" ] && [ -x "$p" ] && "$p" -c 'import aiosmtpd' 2>/dev/null && { echo "$p"; return 0; }
    done
    return 1
}

# N free loopback ports, one a line.
free_ports() {
    "$PYTHON" - "$1" <<'PY'
import socket, sys
held = []
for _ in range(int(sys.argv[1])):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    held.append(s)
    print(s.getsockname()[1])
PY
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

make_certificates() {
    local dir=$1
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Mail Test Authority" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -keyout "$dir/ca.key" -out "$dir/ca.pem" >/dev/null 2>&1
    openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout "$dir/server.key" -out "$dir/server.csr" \
        >/dev/null 2>&1
    printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
        >"$dir/server.ext"
    openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial -days 2 \
        -extfile "$dir/server.ext" -out "$dir/server.pem" >/dev/null 2>&1
    chmod 600 "$dir/ca.key" "$dir/server.key"
}

write_dovecot_conf() {
    local dir=$1 user=$RUN_USER group=$RUN_GROUP uid gid
    uid=$(id -u "$user"); gid=$(getent group "$group" | cut -d: -f3)
    cat >"$dir/dovecot.conf" <<EOF
protocols = imap pop3
listen = 127.0.0.1
base_dir = $dir/dovecot-run
state_dir = $dir/dovecot-state
instance_name = bcv-mail-$uid-$$
log_path = $dir/dovecot.log
default_internal_user = $user
default_internal_group = $group
default_login_user = $user
first_valid_uid = $uid
last_valid_uid = $uid
disable_plaintext_auth = no
auth_mechanisms = plain login
log_debug = event=imap_command_finished
ssl = yes
ssl_min_protocol = TLSv1.2
ssl_cert = <$dir/server.pem
ssl_key = <$dir/server.key
mail_location = maildir:$dir/mail/Maildir
passdb {
  driver = static
  args = password=$PASSWORD
}
userdb {
  driver = static
  args = uid=$uid gid=$gid home=$dir/mail
}
service anvil {
  chroot =
}
service stats {
  chroot =
}
service imap-login {
  chroot =
  inet_listener imap {
    address = 127.0.0.1
    port = $IMAP_PORT
  }
  inet_listener imaps {
    address = 127.0.0.1
    port = $IMAPS_PORT
    ssl = yes
  }
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    address = 127.0.0.1
    port = $POP3_PORT
  }
  inet_listener pop3s {
    address = 127.0.0.1
    port = $POP3S_PORT
    ssl = yes
  }
}
EOF
}

# The SMTP sinks; arguments: folder, login, the three ports, certificate and key; the password comes
# in the environment (MAIL_PASSWORD) and so never shows in a process listing.
SMTP_SINKS=$(cat <<'PY'
import asyncio, os, signal, ssl, sys
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

folder, login, password = sys.argv[1], sys.argv[2].encode(), os.environ["MAIL_PASSWORD"].encode()
plain_port, implicit_port, starttls_port = (int(p) for p in sys.argv[3:6])
context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(sys.argv[6], sys.argv[7])

def authenticator(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login == login and data.password == password
    return AuthResult(success=ok)

class Sink:
    def __init__(self, name):
        self.dir = os.path.join(folder, name)
        os.makedirs(self.dir, exist_ok=True)
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.dir, str(self.count))
        with open(base + ".rcpt", "w") as f:
            f.write("\n".join(envelope.rcpt_tos) + "\n")
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content)
        os.rename(base + ".eml.part", base + ".eml")
        return "250 OK"

common = dict(hostname="127.0.0.1", authenticator=authenticator)
controllers = [
    Controller(Sink("plain"), port=plain_port, auth_require_tls=False, **common),
    # aiosmtpd counts only STARTTLS as TLS for AUTH; this connection is TLS from its first byte.
    Controller(Sink("implicit"), port=implicit_port, ssl_context=context, server_hostname="localhost",
               auth_require_tls=False, **common),
    Controller(Sink("starttls"), port=starttls_port, tls_context=context, require_starttls=True, **common),
]
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM, signal.SIGINT})
for c in controllers:
    c.start()
signal.sigwait({signal.SIGTERM, signal.SIGINT})
for c in controllers:
    c.stop()
PY
)

cmd_start() {
    local dir=$1
    [ -e "$dir/pgid" ] && die "$dir already has servers: stop them first"
    DOVECOT=$(find_dovecot) || missing dovecot "dovecot-imapd and dovecot-pop3d"
    [ -x /usr/lib/dovecot/imap ] || missing "dovecot's imap service" dovecot-imapd
    [ -x /usr/lib/dovecot/pop3 ] || missing "dovecot's pop3 service" dovecot-pop3d
    PYTHON=$(find_python) || missing "python3 with aiosmtpd" python3-aiosmtpd
    command -v openssl >/dev/null 2>&1 || missing openssl openssl
    command -v setsid >/dev/null 2>&1 || missing setsid util-linux

    mkdir -p "$dir"
    chmod 700 "$dir"
    dir=$(cd "$dir" && pwd)
    # Dovecot's login processes refuse to run as root: under root every server runs as nobody, in a
    # folder of its own that nobody can reach (DIR may sit in a folder closed to others).
    local run_as=() state=$dir
    RUN_USER=$(id -un) RUN_GROUP=$(id -gn)
    if [ "$(id -u)" = 0 ]; then
        RUN_USER=nobody RUN_GROUP=$(id -gn nobody)
        state=$(mktemp -d "/tmp/bcv-mailservers.XXXXXX")
        echo "$state" >"$dir/state"
        run_as=(setpriv --reuid="$RUN_USER" --regid="$RUN_GROUP" --clear-groups)
    fi
    start_in "$dir" "$state" "${run_as[@]}"
}

# Starts the servers with their files in STATE; DIR gets pgid and env. The rest: the command prefix
# that drops to the servers' user.
start_in() {
    local dir=$1
    shift
    local state=$1
    shift
    mkdir -p "$state/dovecot-run" "$state/dovecot-state" "$state/mail/Maildir"/{cur,new,tmp} "$state/smtp"
    make_certificates "$state"
    PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '+/=')
    local ports
    mapfile -t ports < <(free_ports 7)
    IMAP_PORT=${ports[0]} IMAPS_PORT=${ports[1]} POP3_PORT=${ports[2]} POP3S_PORT=${ports[3]}
    write_dovecot_conf "$state"
    [ "$state" = "$dir" ] || chown -R "$RUN_USER:$RUN_GROUP" "$state"

    printf '%s\n' "$SMTP_SINKS" >"$state/smtp-sinks.py"
    # One new session and so one process group for every server; its id is the leader's pid.
    MAIL_PASSWORD=$PASSWORD "$@" setsid bash -c '
        "$1" -F -c "$2" &
        "$3" "${@:4}" &
        wait' mailservers "$DOVECOT" "$state/dovecot.conf" "$PYTHON" "$state/smtp-sinks.py" "$state/smtp" "$RUN_USER" \
        "${ports[4]}" "${ports[5]}" "${ports[6]}" "$state/server.pem" "$state/server.key" \
        </dev/null >"$state/servers.log" 2>&1 &
    echo $! >"$dir/pgid"

    local port deadline=$((SECONDS + 20))
    for port in "${ports[@]}"; do
        until port_open "$port"; do
            if [ $SECONDS -ge $deadline ] || ! kill -0 "$(cat "$dir/pgid")" 2>/dev/null; then
                cat "$state/servers.log" "$state/dovecot.log" >&2 2>/dev/null || true
                cmd_stop "$dir"
                die "the servers did not answer on port $port within 20 s"
            fi
            sleep 0.1
        done
    done

    cat >"$dir/env.part" <<EOF
MAIL_IMAP_PORT=${ports[0]}
MAIL_IMAPS_PORT=${ports[1]}
MAIL_POP3_PORT=${ports[2]}
MAIL_POP3S_PORT=${ports[3]}
MAIL_SMTP_PORT=${ports[4]}
MAIL_SMTPS_PORT=${ports[5]}
MAIL_SMTP_STARTTLS_PORT=${ports[6]}
MAIL_LOGIN=$RUN_USER
MAIL_PASSWORD=$PASSWORD
MAIL_CA=$state/ca.pem
MAIL_MAILDIR=$state/mail/Maildir
MAIL_SMTP_DIR=$state/smtp
MAIL_DOVECOT_LOG=$state/dovecot.log
EOF
    mv "$dir/env.part" "$dir/env"
}

cmd_stop() {
    local dir=$1 pgid i
    if [ -f "$dir/pgid" ]; then
        pgid=$(cat "$dir/pgid")
        kill -TERM -- "-$pgid" 2>/dev/null || true
        for i in $(seq 50); do
            kill -0 -- "-$pgid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL -- "-$pgid" 2>/dev/null || true
        rm -f "$dir/pgid"
    fi
    # A folder outside DIR (made under root) goes with its servers.
    if [ -f "$dir/state" ]; then
        case $(cat "$dir/state") in
            /tmp/bcv-mailservers.*) rm -rf -- "$(cat "$dir/state")" ;;
        esac
        rm -f "$dir/state"
    fi
}

[ $# -eq 2 ] || die "usage: mailservers.sh start|stop DIR"
case "$1" in
    start) cmd_start "$2" ;;
    stop) cmd_stop "$2" ;;
    *) die "unknown command: $1 (start or stop)" ;;
esac
