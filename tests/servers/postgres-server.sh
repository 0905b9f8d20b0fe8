#!/usr/bin/env bash
# Starts or stops a private PostgreSQL server on 127.0.0.1 that stands in for
# the online service's database: the eleven tables and sample rows in the
# database "velmora_template", the login role "velmora" with a random
# password. Everything lives under FOLDER; nothing else on the machine is
# touched. Under root the server runs as the unprivileged user "postgres".
#
#   postgres-server.sh start FOLDER   writes FOLDER/server.env (PORT, PASSWORD,
#                                      SOCKET) and FOLDER/connection.txt, the
#                                      program's connection text (both 0600)
#   postgres-server.sh stop FOLDER    stops it and deletes FOLDER
set -euo pipefail

command=${1:-}
folder=${2:-}
[ -n "$command" ] && [ -n "$folder" ] || { echo "usage: $0 start|stop FOLDER" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/pg_ctl" ] || { echo "PostgreSQL server programs not found (install postgresql)" >&2; exit 1; }

# Runs a server program as the unprivileged owner of the data folder.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop() {
  if [ -f "$folder/data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
}

if [ "$command" = stop ]; then
  stop
  exit 0
fi
[ "$command" = start ] || { echo "usage: $0 start|stop FOLDER" >&2; exit 2; }

stop # a server a killed run left behind
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
chmod 755 "$folder"
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || { echo "user postgres missing (install postgresql)" >&2; exit 1; }
  chown postgres: "$folder"
  runuser -u postgres -- test -x "$folder" ||
    { echo "user postgres cannot reach $folder: choose a folder under /tmp" >&2; exit 1; }
fi

password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=' )
as_owner "$bindir/initdb" -D "$folder/data" -U velmora_admin -A trust -E UTF8 --locale=C.UTF-8 -N \
  >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
# Local socket: the fixture's administration (trust); TCP: password logins only.
cat >"$folder/hba.conf" <<HBA
local all velmora_admin trust
host  all velmora 127.0.0.1/32 scram-sha-256
HBA
chmod 644 "$folder/hba.conf"

started=0
for attempt in 1 2 3 4 5 6 7 8; do
  port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
  if as_owner "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 30 \
       -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$folder -c fsync=off \
           -c synchronous_commit=off -c full_page_writes=off -c hba_file=$folder/hba.conf \
           -c max_connections=200 -c password_encryption=scram-sha-256" start >/dev/null 2>&1; then
    started=1
    break
  fi
done
[ $started -eq 1 ] || { cat "$folder/server.log" >&2 2>/dev/null; echo "PostgreSQL did not start" >&2; exit 1; }

psql() { "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$folder" -p "$port" -U velmora_admin "$@"; }
psql -d postgres -c "CREATE ROLE velmora LOGIN PASSWORD '$password'" \
     -c "CREATE DATABASE velmora_template OWNER velmora" >/dev/null
PGOPTIONS='-c client_min_messages=warning' psql -d velmora_template -c "SET ROLE velmora" \
     -f "$here/postgres/schema.sql" -f "$here/postgres/sample-rows.sql" >/dev/null

umask 077
cat >"$folder/server.env" <<ENV
PORT=$port
PASSWORD=$password
SOCKET=$folder
ENV
echo "Provider=PostgreSQL; Server=127.0.0.1,$port; Database=velmora_template; uid=velmora; pwd=$password; " \
  >"$folder/connection.txt"
if [ "$(id -u)" -eq 0 ]; then chown root: "$folder/server.env" "$folder/connection.txt"; fi
echo "PostgreSQL on 127.0.0.1:$port; connection text in $folder/connection.txt"
