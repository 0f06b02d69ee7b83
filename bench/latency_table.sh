#!/usr/bin/env bash
# How the tool fares on a slow network: vu1ctl against the simulated unit (vu1-sim on a
# pseudo-terminal, paced at 9600 8N1) behind Debian's ser2net, raw and with RFC 2217, with
# vu1-delay-relay putting a fixed one-way delay in front of ser2net. For each delay and line it
# runs the port search (find), the connect request alone (find on --device) and a paced download
# of 999 location texts, and prints a Markdown table: vu1ctl's exit code and a short reason, the
# time the process took, and for the download the wire time (the bytes the unit sends at 960
# bytes/s), the transfer as the tool saw it (its request to the unit's last byte, from --trace)
# and both times over wire time plus one round trip. The goal: every job done at 300 ms each way,
# the transfer at most 1.01 times the wire time plus one round trip.
#
#   bash bench/latency_table.sh BUILD_DIR [DELAY_MS...]      (default delays: 0 25 100 300)
#
# BUILD_DIR holds vu1ctl, vu1-sim and vu1-delay-relay (a Release build measures the tool, not the
# sanitizers). About 40 s per delay and line, most of it the paced download. Progress goes to
# stderr, the table to stdout.
set -euo pipefail
export LC_ALL=C

if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: bash bench/latency_table.sh BUILD_DIR [DELAY_MS...]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
shift
delays=("$@")
[ ${#delays[@]} -gt 0 ] || delays=(0 25 100 300)
for program in vu1ctl vu1-sim vu1-delay-relay; do
  if [ ! -x "$build/$program" ]; then
    echo "latency_table: $build/$program is missing; build it first" >&2
    exit 2
  fi
done
ser2net=$(PATH=$PATH:/usr/sbin:/usr/local/sbin command -v ser2net || true)
if [ -z "$ser2net" ]; then
  echo "latency_table: ser2net is not installed (apt-get install ser2net)" >&2
  exit 2
fi

work=$(mktemp -d)
pids=()   # the unit and ser2net
relay=""  # the relay of the line under way
cleanup() {
  for pid in "${pids[@]}" $relay; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Whether something listens on 127.0.0.1:$1 (asked of the kernel: a connection would make ser2net
# open the unit's line).
listening() {
  grep -q "^ *[0-9]*: 0100007F:$(printf '%04X' "$1") [0-9A-F:]* 0A " /proc/net/tcp
}
# Whether ser2net holds no connection on 127.0.0.1:$1. It learns of a client's close only a network
# delay after the client closed, and until then answers a new client with "Port already in use"
# (as data, then closes): each run waits for the line to be free, as a technician would.
released() {
  ! awk -v local="0100007F:$(printf '%04X' "$1")" \
    '$2 == local && $4 != "0A" && $4 != "06" { busy = 1 } END { exit !busy }' /proc/net/tcp
}
# A loopback port between 20000 and 59999 that nothing listens on.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    listening "$port" || break
  done
  echo "$port"
}
# Waits up to 10 s for the command $@ to succeed.
wait_for() {
  local _
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The unit's 999 texts, 30 characters each, a 255 in every fifth; the file the download must
# produce; and the bytes the unit sends for them: 05, the text and CR each, then 06 03.
: >"$work/texts.txt"
: >"$work/expected.txt"
unit_bytes=2
for a in $(seq 999); do
  if [ $((a % 5)) -eq 0 ]; then text=$(printf 'Fl\xfcr \xffst %d' "$a"); else text="Halle $a"; fi
  text=$(printf '%-30.30s' "$text")
  printf '%s\r\n' "$text" >>"$work/texts.txt"
  printf ' %s\r\n' "$text" >>"$work/expected.txt"
  unit_bytes=$((unit_bytes + ${#text} + 2))
done
wire_s=$(awk -v b="$unit_bytes" 'BEGIN { printf "%.2f", b / 960 }')

"$build/vu1-sim" --link "$work/vu1" --texts "$work/texts.txt" >"$work/sim.log" 2>&1 </dev/null &
pids+=($!)
wait_for test -e "$work/vu1" || { echo "latency_table: vu1-sim did not start" >&2; exit 1; }

raw_port=$(free_port)
rfc2217_port=$(free_port)
while [ "$rfc2217_port" = "$raw_port" ]; do rfc2217_port=$(free_port); done
cat >"$work/ser2net.yaml" <<EOF
connection: &vu1raw
  accepter: tcp,127.0.0.1,$raw_port
  connector: serialdev,$work/vu1,9600n81,local
connection: &vu1rfc2217
  accepter: telnet(rfc2217),tcp,127.0.0.1,$rfc2217_port
  connector: serialdev,$work/vu1,9600n81,local
EOF
"$ser2net" -n -d -u -P "$work/ser2net.pid" -c "$work/ser2net.yaml" >"$work/ser2net.log" 2>&1 &
pids+=($!)
if ! wait_for listening "$raw_port" || ! wait_for listening "$rfc2217_port"; then
  echo "latency_table: ser2net did not start:" >&2
  cat "$work/ser2net.log" >&2
  exit 1
fi

export XDG_CONFIG_HOME="$work/config"
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Runs vu1ctl with $@ and sets exit_code, reason and elapsed_ms (process start to end).
run_ctl() {
  local start
  start=$(now_ms)
  set +e
  timeout 300 "$build/vu1ctl" --data-dir "$work/data" "$@" >"$work/out.txt" 2>"$work/err.txt"
  exit_code=$?
  set -e
  elapsed_ms=$(($(now_ms) - start))
  if [ "$exit_code" -eq 0 ]; then
    reason="done"
  else
    reason=$(grep -v '^vu1ctl: the tool says' "$work/err.txt" | tail -n 1 | sed 's/^vu1ctl: //')
    [ -n "$reason" ] || reason=$(tail -n 1 "$work/err.txt" | sed 's/^vu1ctl: //')
    [ "$exit_code" -ne 124 ] || reason="no end within 300 s"
  fi
  reason=${reason//|//}
}

seconds() { awk -v ms="$1" 'BEGIN { printf "%.2f", ms / 1000 }'; }

echo "| one way | line | job | exit | outcome | elapsed s | wire s | transfer s |" \
  "transfer / (wire + RTT) | elapsed / (wire + RTT) |"
echo "|---:|---|---|---:|---|---:|---:|---:|---:|---:|"
for delay in "${delays[@]}"; do
  for line in tcp rfc2217; do
    target=$raw_port
    [ "$line" = tcp ] || target=$rfc2217_port
    rm -f "$work/relay.port"
    "$build/vu1-delay-relay" 0 "127.0.0.1:$target" "$delay" >"$work/relay.port" &
    relay=$!
    wait_for test -s "$work/relay.port" || { echo "latency_table: no relay" >&2; exit 1; }
    device="$line://127.0.0.1:$(cat "$work/relay.port")"
    for job in find connect download; do
      echo "latency_table: $delay ms each way, $line, $job" >&2
      rm -rf "$work/data" "$work/trace.txt"
      wait_for released "$target" || { echo "latency_table: ser2net holds the line" >&2; exit 1; }
      wire="" transfer="" ratio="" elapsed_ratio=""
      case $job in
        find) run_ctl --port "COM1=$device" find ;;
        connect) run_ctl --device "$device" find ;;
        download)
          run_ctl --device "$device" --trace "$work/trace.txt" texts download
          if [ "$exit_code" -eq 0 ] && ! cmp -s "$work/data/VU1_Orte.txt" "$work/expected.txt"; then
            reason="VU1_Orte.txt differs from the unit's texts"
          fi
          wire=$wire_s
          # The tool's request (07 alone after the connect answer) to the unit's last byte.
          transfer_ms=$(awk '$3 == "PC->VU1" && $4 == "07" && !req { req = $1 }
                             $3 == "VU1->PC" { last = $1 }
                             END { if (req != "" && last > req) print last - req }' \
            "$work/trace.txt" 2>/dev/null || true)
          # Times of a download that failed say nothing about the transfer.
          if [ "$reason" = "done" ] && [ -n "$transfer_ms" ]; then
            transfer=$(seconds "$transfer_ms")
            ratio=$(awk -v t="$transfer_ms" -v w="$wire_s" -v d="$delay" \
              'BEGIN { printf "%.3f", t / 1000 / (w + 2 * d / 1000) }')
            elapsed_ratio=$(awk -v t="$elapsed_ms" -v w="$wire_s" -v d="$delay" \
              'BEGIN { printf "%.3f", t / 1000 / (w + 2 * d / 1000) }')
          fi
          ;;
      esac
      echo "| $delay ms | $line | $job | $exit_code | $reason | $(seconds "$elapsed_ms") |" \
        "$wire | $transfer | $ratio | $elapsed_ratio |"
    done
    kill "$relay"
    wait "$relay" 2>/dev/null || true
    relay=""
  done
done
