#!/usr/bin/env bash
# The BMC's Redfish service against clients that misbehave, without a VM: idle
# and trickling connections, large bodies however framed, other media types, bodies
# the JSON parser refuses, password guessing from one address and from many,
# abandoned and foreign sessions, an IPMI request racing a Redfish one; what its
# answers say about it, and what its TLS side offers.
#
#   test-redfish-service.sh PATH/libQuorBmcPlugin.so
#
# Copyright (c) 2026, Quor Systems. All rights reserved.
# SPDX-License-Identifier: BSD-2-Clause-Patent
set -uo pipefail
# shellcheck source=SCRIPTDIR/../test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../test-lib.sh"

# shellcheck source=SCRIPTDIR/redfish-test-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/redfish-test-lib.sh"
top=$RT_TOP
rt_setup redfish-test
readonly RESET=/redfish/v1/Systems/1/Bios/Actions/Bios.ResetBios SESSIONS=/redfish/v1/SessionService/Sessions
readonly MAX_BODY=65536

# curl on the service: ARGS... are curl's; prints the status code. The login (Basic)
# goes to curl on stdin, never on its command line; LOGIN=none sends none.
rf() {
  if [[ ${LOGIN:-} == none ]]; then
    curl -sS --cacert "$cert" --max-time 60 -o "$work/body" -w '%{http_code}' "$@" "$url$RF_PATH" 2>"$work/curl.err"
  else
    printf 'user = "%s:%s"\n' "$QUOR_BMC_USER" "${PASSWORD:-$QUOR_BMC_PASSWORD}" |
      curl -sS -K - --cacert "$cert" --max-time 60 -o "$work/body" -w '%{http_code}' "$@" "$url$RF_PATH" 2>"$work/curl.err"
  fi
}
message_id() { "$PY" -c 'import json, sys; print(json.load(open(sys.argv[1]))["error"]["@Message.ExtendedInfo"][0]["MessageId"])' "$work/body" 2>&1; }
flag() { cat "$state/reset-flag" 2>/dev/null || echo 0x00; }
clear_flag() { "$top/scripts/bmc-request" "$state" clear >/dev/null 2>&1; }
now() { echo "${EPOCHREALTIME/[.,]/}"; } # microseconds
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$(cat "$state/redfish.pid")/status"; }
login_json() { printf '{"UserName": "%s", "Password": "%s"}' "$QUOR_BMC_USER" "${1:-$QUOR_BMC_PASSWORD}"; }
started_rss=$(rss_kib) # the service's memory at its start

# --- the first clients: bodies without end ------------------------------------
# 100 MiB sent chunked, streamed by curl as it goes, and a chunk-size line that
# never ends: each refused at the bound, the service's memory as at its start.
big=$(head -c $((100 * 1024 * 1024)) /dev/zero | LOGIN=none RF_PATH=$SESSIONS rf -H 'Content-Type: application/json' \
  -H 'Transfer-Encoding: chunked' --data-binary @-)
endless=$("$PY" -c 'import socket, ssl, sys
context = ssl.create_default_context(cafile=sys.argv[2])
with context.wrap_socket(socket.create_connection(("127.0.0.1", int(sys.argv[1]))), server_hostname="127.0.0.1") as s:
    s.sendall(b"POST /redfish/v1/SessionService/Sessions HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              b"Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n")
    try:
        for _ in range(1024):  # 64 MiB of a size line, at most
            s.sendall(b"f" * 65536)
    except OSError:
        pass
    s.settimeout(10)
    print(s.recv(64).split(b"\r\n")[0].decode(), end="")' "$port" "$cert" 2>&1)
after=$(rss_kib)
expect_eq "100 MiB chunked, and a chunk-size line without end: 413 each" "$big|$endless" \
  "413|HTTP/1.1 413 REQUEST ENTITY TOO LARGE"
check --detail "VmRSS $started_rss KiB at the start, $after KiB after" \
  "the service's memory within 10 MiB of its start" test $((after - started_rss)) -lt 10240
echo "       (VmRSS at the service's start $started_rss KiB, after the two $after KiB)"
expect_eq "the service answers the next request" "$(RF_PATH=/redfish/v1/Systems/1 rf)" 200

# --- idle connections cost the others nothing --------------------------------
# Eight clients that connect and send nothing, and one that completes the TLS
# handshake and then sends nothing.
idle_fds=()
for _ in {1..8}; do
  exec {fd}<>"/dev/tcp/127.0.0.1/$port"
  idle_fds+=("$fd")
done
"$PY" -c 'import socket, ssl, sys, time
context = ssl.create_default_context(cafile=sys.argv[2])
with context.wrap_socket(socket.create_connection(("127.0.0.1", int(sys.argv[1]))), server_hostname="127.0.0.1"):
    time.sleep(30)' "$port" "$cert" &
idle_tls=$!
sleep 0.5
start=$(now)
status=$(RF_PATH=/redfish/v1/Systems/1 rf)
elapsed=$((($(now) - start) / 1000))
check --detail "status $status after $elapsed ms" \
  "with 8 idle TCP connections and an idle TLS client open, a client gets its answer within a second" test "$status" = 200 -a "$elapsed" -lt 1000
# The service ends a connection whose handshake does not come (within 5 s).
start=$(now)
read -r -t 10 -u "${idle_fds[0]}" _
rc=$?
elapsed=$((($(now) - start) / 1000))
check --detail "read rc $rc after $elapsed ms" "a connection without a handshake is closed by the service" \
  test "$rc" -eq 1 -a "$elapsed" -lt 8000
for fd in "${idle_fds[@]}"; do exec {fd}>&-; done
kill "$idle_tls" 2>/dev/null
wait "$idle_tls" 2>/dev/null

# --- trickling connections: a deadline per request, a bound on connections ----
# 100 clients that complete the handshake and then send their request a byte every
# half second. The service holds at most 64 connections (the others wait in the
# listen queue), ends each 10 s after its accept, and serves a normal client once a
# slot is free.
"$PY" - "$port" "$cert" "$(cat "$state/redfish.pid")" >"$work/trickle" 2>&1 <<'TRICKLE'
import select, socket, ssl, sys, threading, time
port, cert, pid = int(sys.argv[1]), sys.argv[2], sys.argv[3]
context = ssl.create_default_context(cafile=cert)
begin = time.monotonic()
closed, lock = [], threading.Lock()
def trickle():
    try:
        s = context.wrap_socket(socket.create_connection(("127.0.0.1", port), timeout=60), server_hostname="127.0.0.1")
        for byte in b"GET /redfish/v1/Systems HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + b"a" * 200:
            s.sendall(bytes([byte]))
            if select.select([s], [], [], 0.5)[0] and not s.recv(4096):
                break
        else:
            return
    except OSError:
        pass
    with lock:
        closed.append(time.monotonic() - begin)
def threads_now():
    with open(f"/proc/{pid}/status") as f:
        return int(next(line.split()[1] for line in f if line.startswith("Threads:")))
clients = [threading.Thread(target=trickle) for _ in range(100)]
for client in clients:
    client.start()
time.sleep(1)
asked = time.monotonic()
normal = []
def normal_request():
    s = context.wrap_socket(socket.create_connection(("127.0.0.1", port), timeout=60), server_hostname="127.0.0.1")
    s.sendall(b"GET /redfish/v1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
    normal.append((s.recv(64).split(b"\r\n")[0].decode(), round(time.monotonic() - asked, 1)))
asker = threading.Thread(target=normal_request)
asker.start()
most = 0
while any(client.is_alive() for client in clients):
    most = max(most, threads_now())
    time.sleep(0.2)
asker.join()
print("closed", len(closed), round(max(closed or [0]), 1), "threads", most)
print("normal", *(normal[0] if normal else ("none", 0)))
TRICKLE
read -r _ closed last _ threads < <(grep '^closed ' "$work/trickle")
normal=$(sed -n 's/^normal //p' "$work/trickle")
check --detail "$(cat "$work/trickle")" "100 trickling clients: each ended by the service, the last within 25 s" \
  test "${closed:-0}" -eq 100 -a "${last%.*}" -lt 25
check --detail "$(cat "$work/trickle")" "the service ran at most 64 connection threads (and its own few)" \
  test "${threads:-999}" -le 68
check --detail "$normal" "a normal client meanwhile: 200 once a slot was free, within 12 s" \
  test "${normal% *}" = "HTTP/1.1 200 OK" -a "$(awk '{ print int($NF) }' <<<"${normal:-x 99}")" -lt 12
echo "       (trickling: $closed closed, the last after ${last:-?} s; at most ${threads:-?} threads; normal: $normal)"

# --- bodies are bounded before any login is looked at ------------------------
head -c $((10 * 1024 * 1024)) /dev/zero | tr '\0' ' ' >"$work/10m"
before=$(rss_kib)
(LOGIN=none RF_PATH=$SESSIONS rf -H 'Content-Type: application/json' --data-binary @"$work/10m" >"$work/big1") &
(LOGIN=none RF_PATH=$SESSIONS rf -H 'Content-Type: application/json' -H 'Transfer-Encoding: chunked' \
  --data-binary @"$work/10m" >"$work/big2") &
# A client that sends its whole body without waiting for the answer.
"$PY" -c 'import requests, sys
r = requests.post(sys.argv[1], data=open(sys.argv[3], "rb"), headers={"Content-Type": "application/json"}, verify=sys.argv[2])
print(r.status_code, r.json()["error"]["@Message.ExtendedInfo"][0]["MessageId"], end="")' \
  "$url$SESSIONS" "$cert" "$work/10m" >"$work/big3" 2>&1 &
wait
after=$(rss_kib)
expect_eq "three 10 MiB login bodies at once (length, chunked, sent whole): 413 each" \
  "$(cat "$work/big1") $(cat "$work/big2") $(cat "$work/big3")" "413 413 413 Base.1.8.GeneralError"
check --detail "VmRSS $before KiB before, $after KiB after" "the service did not grow with them" \
  test $((after - before)) -lt 4096
echo "       (VmRSS $before KiB before, $after KiB after)"
expect_eq "a 10 MiB body with a wrong password: 413, not looked at further" \
  "$(PASSWORD=wrong RF_PATH=$RESET rf -H 'Content-Type: application/json' --data-binary @"$work/10m")" 413
head -c "$MAX_BODY" "$work/10m" >"$work/max"
head -c $((MAX_BODY + 1)) "$work/10m" >"$work/max+1"
expect_eq "a login body of $MAX_BODY bytes is read (blanks: 400), one byte more is not (413)" \
  "$(LOGIN=none RF_PATH=$SESSIONS rf -H 'Content-Type: application/json' --data-binary @"$work/max") $(LOGIN=none RF_PATH=$SESSIONS rf -H 'Content-Type: application/json' --data-binary @"$work/max+1")" \
  "400 413"
expect_eq "the service answers the next request" "$(RF_PATH=/redfish/v1/Systems/1 rf)" 200

# --- POST takes application/json only; the parser's refusals are 400 -----------
# A host the service believes it powers (the file bmc-sim writes with --host): the
# reset action reads its body before it asks the BMC anything.
touch "$state/host-power-on"
readonly SYSTEM_RESET=/redfish/v1/Systems/1/Actions/ComputerSystem.Reset
clear_flag
printf '\xff\xfe{}' >"$work/bad-utf8"
printf '%*s' 30000 '' | tr ' ' '[' >"$work/deep"
{ printf '{"ResetType": '; printf '%*s' 30000 '' | tr ' ' '['; } >"$work/deep-reset"
login_json >"$work/login"
printf '{"UserName": "x", %s' "$(login_json | cut -c2-)" >"$work/login-twice"
while IFS='|' read -r name path expected args; do
  eval "set -- $args"
  expect_eq "$name: $expected" "$(RF_PATH=$path rf "$@") $(message_id)" "$expected"
done <<CASES
Bios.ResetBios as text/plain|$RESET|415 Base.1.8.GeneralError|-H 'Content-Type: text/plain' --data-binary '{}'
Bios.ResetBios as a form|$RESET|415 Base.1.8.GeneralError|--data 'a=b'
Bios.ResetBios as multipart|$RESET|415 Base.1.8.GeneralError|-F a=b
Bios.ResetBios without a type or body|$RESET|415 Base.1.8.GeneralError|-X POST
a login as text/plain|$SESSIONS|415 Base.1.8.GeneralError|-H 'Content-Type: text/plain' --data-binary @$work/login
Bios.ResetBios, only blanks|$RESET|400 Base.1.8.MalformedJSON|-H 'Content-Type: application/json' --data-binary '   '
Bios.ResetBios, not UTF-8|$RESET|400 Base.1.8.MalformedJSON|-H 'Content-Type: application/json' --data-binary @$work/bad-utf8
Bios.ResetBios, nested 20000 deep|$RESET|400 Base.1.8.MalformedJSON|-H 'Content-Type: application/json' --data-binary @$work/deep
a login nested 30000 deep|$SESSIONS|400 Base.1.8.MalformedJSON|-H 'Content-Type: application/json' --data-binary @$work/deep
ComputerSystem.Reset nested 30000 deep|$SYSTEM_RESET|400 Base.1.8.MalformedJSON|-H 'Content-Type: application/json' --data-binary @$work/deep-reset
ComputerSystem.Reset with ResetType twice|$SYSTEM_RESET|400 Base.1.8.MalformedJSON|-H 'Content-Type: application/json' --data-binary '{"ResetType": "On", "ResetType": "ForceOff"}'
Bios.ResetBios with a member twice|$RESET|400 Base.1.8.MalformedJSON|-H 'Content-Type: application/json' --data-binary '{"a": 1, "a": 1}'
a login with a lone surrogate|$SESSIONS|400 Base.1.8.MalformedJSON|-H 'Content-Type: application/json' --data-binary '{"UserName": "\\ud800", "Password": "x"}'
a login with UserName twice|$SESSIONS|400 Base.1.8.MalformedJSON|-H 'Content-Type: application/json' --data-binary @$work/login-twice
ClearLog with a parameter|/redfish/v1/Managers/1/LogServices/SEL/Actions/LogService.ClearLog|400 Base.1.8.ActionParameterUnknown|-H 'Content-Type: application/json' --data-binary '{"Force": true}'
CASES
rm -f "$state/host-power-on"
expect_eq "refused requests set nothing" "$(flag):$(grep -c 'req=f9\|req=19' "$state/commands.log")" "0x00:0"
expect_eq "Bios.ResetBios, application/json with a charset, empty body: 200" \
  "$(RF_PATH=$RESET rf -H 'Content-Type: application/json; charset=utf-8' -X POST):$(flag)" "200:0x01"
clear_flag

# --- Bios.ResetBios against an IPMI request at the same moment -----------------
# The IPMI set (OEM-ID defaults) is unconditional; the Redfish one is taken only
# while nothing is pending. Whichever comes first, the OEM-ID request must stand.
# The IPMI request starts 0 to 165 ms after the Redfish one, so that each side
# wins some rounds and some meet between the service's read and its set.
answers="" widened=0
for round in {0..11}; do
  clear_flag
  (RF_PATH=$RESET rf -H 'Content-Type: application/json' --data-binary '{}' >"$work/race") &
  sleep "0.$(printf %03d $((round * 15)))"
  "$top/scripts/bmc-request" "$state" oem-id >/dev/null 2>&1
  wait
  answers+="$(cat "$work/race") "
  [[ $(flag) == 0x02 ]] || widened=$((widened + 1))
done
expect_eq "12 races of Bios.ResetBios with an IPMI OEM-ID request: never widened to a full reset" \
  "$widened:$(tr ' ' '\n' <<<"$answers" | grep -cvE '^(200|409|)$')" "0:0"
echo "       (Redfish answers: $answers)"
clear_flag

# --- sessions: bounded without lock-out, random ids, each ends only itself -----
open_session() { # prints "id token"; status in $work/status
  LOGIN=none RF_PATH=$SESSIONS rf -H 'Content-Type: application/json' --data-binary @- -D "$work/headers" \
    >"$work/status" <<<"$(login_json)"
  printf '%s %s\n' "$(tr -d '\r' <"$work/headers" | sed -n 's|^Location: .*/||Ip')" \
    "$(tr -d '\r' <"$work/headers" | sed -n 's/^X-Auth-Token: //Ip')"
}
with_token() { # token method path: prints the status code
  LOGIN=none RF_PATH=$3 rf -X "$2" -K - <<<"header = \"X-Auth-Token: $1\""
}
read -r id1 token1 < <(open_session)
read -r id2 token2 < <(open_session)
with_token "$token1" GET /redfish/v1/Systems >/dev/null # the first is now used later than the second
statuses="" ids="$id1 $id2"
for _ in {3..33}; do
  read -r id token < <(open_session)
  statuses+=$(cat "$work/status")
  ids+=" $id"
done
expect_eq "33 logins with the table bounded at 32: every one 201" "$statuses" "$(printf '201%.0s' {3..33})"
expect_eq "session ids: 33 different random ids of 16 hex digits" \
  "$(tr ' ' '\n' <<<"$ids" | grep -E '^[0-9a-f]{16}$' | sort -u | wc -l)" 33
expect_eq "the session used longest ago went first; the one used again stayed; the newest works" \
  "$(with_token "$token2" GET /redfish/v1/Systems) $(with_token "$token1" GET /redfish/v1/Systems) $(with_token "$token" GET /redfish/v1/Systems)" \
  "401 200 200"
expect_eq "the table holds 32 sessions (seen with the account's password)" \
  "$(RF_PATH=$SESSIONS rf >/dev/null; "$PY" -c 'import json, sys; print(json.load(open(sys.argv[1]))["Members@odata.count"])' "$work/body")" 32
expect_eq "a token sees only its own session" \
  "$(with_token "$token1" GET "$SESSIONS" >/dev/null; "$PY" -c 'import json, sys; print([m["@odata.id"] for m in json.load(open(sys.argv[1]))["Members"]])' "$work/body")" \
  "['$SESSIONS/$id1']"
expect_eq "a token cannot read or end another session, which goes on working" \
  "$(with_token "$token1" GET "$SESSIONS/$id") $(with_token "$token1" DELETE "$SESSIONS/$id") $(with_token "$token" GET /redfish/v1/Systems)" \
  "404 404 200"
expect_eq "a token ends its own session, then it is refused" \
  "$(with_token "$token1" DELETE "$SESSIONS/$id1") $(with_token "$token1" GET /redfish/v1/Systems)" "204 401"
expect_eq "the account's password ends any session" \
  "$(RF_PATH=$SESSIONS/$id rf -X DELETE) $(with_token "$token" GET /redfish/v1/Systems)" "204 401"

# --- failed logins: paced, never in the way of the right password -------------
# 127.0.0.2 and 127.0.0.3 are other clients on loopback.
timed() { # ms taken by the command, its output kept in $work/timed
  local start
  start=$(now)
  "$@" >"$work/timed"
  echo $((($(now) - start) / 1000))
}
guess() { PASSWORD=wrong-$1 RF_PATH=/redfish/v1/Systems rf --interface "$2"; }
guess_session() {
  LOGIN=none RF_PATH=$SESSIONS rf --interface "$2" -H 'Content-Type: application/json' --data-binary @- <<<"$(login_json "wrong-$1")"
}
four_guesses() { guess 2 127.0.0.2; guess_session 3 127.0.0.2; guess 4 127.0.0.2; guess_session 5 127.0.0.2; }
first=$(timed guess 1 127.0.0.2)
four=$(timed four_guesses)
expect_eq "wrong passwords by Basic and by session login: 401 each" "$(cat "$work/timed")" "401401401401"
check --detail "first $first ms, next four $four ms" \
  "a first failure costs nothing; the next four are answered after 0.5 + 0.5 + 1 + 2 s" test "$first" -lt 500 -a "$four" -ge 3500 -a "$four" -lt 6000
right=$(RF_PATH=/redfish/v1/Systems timed rf --interface 127.0.0.2)
check --detail "$right ms, $(cat "$work/timed")" "the right password from that address right after: 200 at once" \
  test "$right" -lt 500 -a "$(cat "$work/timed")" = 200
# Guesses sent at once are answered one after the other.
guess 0 127.0.0.3 >/dev/null
start=$(now)
for n in 1 2 3; do (guess "$n" 127.0.0.3 >"$work/parallel$n") & done
wait
parallel=$((($(now) - start) / 1000))
check --detail "$parallel ms; $(cat "$work"/parallel?)" \
  "three parallel guesses after a failure are answered in turn (0.25, 0.75, 1.25 s)" test "$parallel" -ge 1200 -a "$(cat "$work"/parallel?)" = 401401401
echo "       (first guess $first ms, the next four $four ms, three in parallel $parallel ms)"

# A flood: 20 threads guessing from 127.0.0.1, the operator's own address, and 10
# from ten other addresses, for 6 s. Meanwhile the right password from 127.0.0.1
# logs in within a second each time, and the account's failures are answered at
# its pace (one per 0.5 s) whatever the number of addresses.
"$PY" - "$url" "$cert" "$QUOR_BMC_USER" >"$work/flood" 2>&1 <<'FLOOD'
import base64, http.client, os, ssl, sys, threading, time
from urllib.parse import urlsplit
url, cert, user = sys.argv[1:4]
password = os.environ["QUOR_BMC_PASSWORD"]
target = urlsplit(url)
context = ssl.create_default_context(cafile=cert)
def get(secret, source):
    connection = http.client.HTTPSConnection(target.hostname, target.port, context=context, timeout=60,
                                             source_address=(source, 0))
    login = base64.b64encode(f"{user}:{secret}".encode()).decode()
    connection.request("GET", "/redfish/v1/Systems", headers={"Authorization": f"Basic {login}"})
    status = connection.getresponse().status
    connection.close()
    return status
answers, lock, stop = [], threading.Lock(), time.monotonic() + 6
def flood(n, source):
    while time.monotonic() < stop:
        status = get(f"wrong-{n}-{time.monotonic()}", source)
        with lock:
            answers.append((time.monotonic(), status))
threads = [threading.Thread(target=flood, args=(n, "127.0.0.1")) for n in range(20)]
threads += [threading.Thread(target=flood, args=(n, f"127.0.1.{n + 1}")) for n in range(10)]
for thread in threads:
    thread.start()
begin = time.monotonic()
time.sleep(2)
operator = []
for _ in range(3):
    t = time.monotonic()
    status = get(password, "127.0.0.1")
    operator.append((status, round((time.monotonic() - t) * 1000)))
    time.sleep(1)
for thread in threads:
    thread.join()
within = [status for t, status in answers if t <= stop]
print("operator", " ".join(f"{s}:{ms}" for s, ms in operator))
print("flood", len(within), ",".join(str(s) for s in sorted(set(s for _, s in answers))), round(stop - begin, 1))
FLOOD
operator=$(sed -n 's/^operator //p' "$work/flood")
read -r _ answered statuses span < <(grep '^flood ' "$work/flood")
slow=$(tr ' ' '\n' <<<"$operator" | awk -F: '$1 != 200 || $2 >= 1000' | wc -l)
check --detail "$(cat "$work/flood")" "during the flood the right password from 127.0.0.1 logs in within 1 s, 3 times of 3" \
  test -n "$operator" -a "$slow" -eq 0
check --detail "$(cat "$work/flood")" \
  "30 threads from 11 addresses for 6 s: all answered 401, at most 6 / 0.5 + 2 of them" \
  test "${statuses:-}" = 401 -a "${answered:-99}" -le 14
echo "       (operator ${operator:-none}; flood: ${answered:-?} answers in ${span:-?} s)"

# --- answers name no framework or version ----------------------------------------
banner() { # curl's arguments: the Server header of the answer, if any
  curl -sS --cacert "$cert" --max-time 10 -o /dev/null -D - "$@" 2>&1 | tr -d '\r' | grep -i '^server:'
}
raw_banner=$("$PY" -c 'import socket, ssl, sys
context = ssl.create_default_context(cafile=sys.argv[2])
with context.wrap_socket(socket.create_connection(("127.0.0.1", int(sys.argv[1]))), server_hostname="127.0.0.1") as s:
    s.sendall(b"GET /redfish/v1/ HTTP/1.1\r\n" + b"X: y\r\n" * 101 + b"\r\n")
    s.settimeout(10)
    print(s.recv(4096).decode(errors="replace"))' "$port" "$cert" 2>&1)
expect_eq "no Server header: service root, 404, 401, a request the HTTP parser refuses (431)" \
  "$(banner "$url/redfish/v1/")|$(banner "$url/redfish/v1/Nothing")|$(banner "$url/redfish/v1/Systems")|$(grep -ci '^server:' <<<"$raw_banner")|$(head -c 12 <<<"$raw_banner")" \
  "|||0|HTTP/1.1 431"

# --- TLS: a leaf certificate, forward-secret AEAD suites only -------------------
expect_eq "the certificate is a server's leaf for 127.0.0.1" \
  "$(openssl x509 -in "$cert" -noout -ext basicConstraints,extendedKeyUsage,subjectAltName | sed 's/^ *//; s/ *$//' | tr '\n' '|')" \
  "X509v3 Subject Alternative Name:|IP Address:127.0.0.1|X509v3 Basic Constraints: critical|CA:FALSE|X509v3 Extended Key Usage:|TLS Web Server Authentication|"
accepted=""
for suite in $(openssl ciphers -tls1_2 'ALL:COMPLEMENTOFALL:@SECLEVEL=0' | tr ':' '\n' | grep -v '^TLS_' | sort); do
  if openssl s_client -connect "127.0.0.1:$port" -tls1_2 -cipher "$suite:@SECLEVEL=0" </dev/null >/dev/null 2>&1; then
    accepted+="$suite "
  fi
done
expect_eq "TLS 1.2 suites taken: ECDHE with AES-GCM or ChaCha20 only (no CBC, no SHA-1)" "$accepted" \
  "ECDHE-ECDSA-AES128-GCM-SHA256 ECDHE-ECDSA-AES256-GCM-SHA384 ECDHE-ECDSA-CHACHA20-POLY1305 "

"$top/scripts/bmc-sim" stop "$state" >/dev/null 2>&1
test_summary
