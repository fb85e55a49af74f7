#!/usr/bin/env bash
# The whole chain against the virtual KKT: kktsim serving the virtual KKT on a
# pseudo-terminal as COM1 (and on TCP, announcing itself to the network
# search), Halden sharing COM1 over its TCP dispatcher, and the driver's
# settings pointing at Halden, so that the GUI programs started as printed
# below reach the virtual KKT through Halden. Runs until Ctrl+C, then stops
# what it started.
#
# Everything the demo starts keeps its settings, data, state and port map
# under the build folder (build/<kind>/demo), never in the user's own
# ~/.config/Varkon.
set -euo pipefail
bin=$(cd "$1" && pwd)
demo=$(dirname "$bin")/demo
echo "Built into $bin:"
ls "$bin" | grep -v '^test_' | grep -v '^locale$' | sed 's/^/  /'

mkdir -p "$demo/config/Varkon" "$demo/data"
export XDG_CONFIG_HOME=$demo/config
export XDG_DATA_HOME=$demo/data
export VARKON_PORTS=$demo/ports.ini
[ -f "$VARKON_PORTS" ] || printf '[Ports]\n' >"$VARKON_PORTS"
halden_port=${HALDEN_DEMO_PORT:-2112}

# Stops a program this demo started earlier and left running (only while the
# process is still that program).
stop_old() {
  local pidfile=$1 program=$2 old
  [ -f "$pidfile" ] || return 0
  old=$(cat "$pidfile")
  if [ -n "$old" ] && [ "$(readlink "/proc/$old/exe" 2>/dev/null)" = "$program" ]; then
    echo "Stopping the demo's earlier $(basename "$program") (pid $old)"
    kill "$old"
    for _ in $(seq 50); do kill -0 "$old" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$pidfile"
}
stop_old "$demo/kktsim.pid" "$bin/kktsim"
stop_old "$demo/halden.pid" "$bin/halden"

started=()
stop_all() {
  trap - INT TERM EXIT
  if [ ${#started[@]} -gt 0 ]; then
    echo
    echo "Stopping what the demo started..."
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done
  fi
  rm -f "$demo/kktsim.pid" "$demo/halden.pid"
}
trap stop_all EXIT
trap 'exit 0' INT TERM

# The virtual KKT: COM1 on a pseudo-terminal, its state kept between demos,
# its print tape on this terminal.
sim_log=$demo/kktsim.log
"$bin/kktsim" --serial COM1 --state "$demo/kkt-state.json" --tcp 0 --announce 2>"$sim_log" &
sim=$!
started+=("$sim")
echo "$sim" >"$demo/kktsim.pid"
for _ in $(seq 100); do
  kill -0 "$sim" 2>/dev/null || break
  grep -q 'kktsim: ' "$sim_log" && grep -q 'Ctrl+C' "$sim_log" && break
  sleep 0.1
done
if ! kill -0 "$sim" 2>/dev/null; then
  echo "kktsim did not start:" >&2
  cat "$sim_log" >&2
  exit 1
fi
sim_tcp=$(sed -n 's/.*TCP 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$sim_log" | head -n 1)

# Halden: the KKT server, with its TCP dispatcher on a port that needs no privileges.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  mode="without a window (no display)"
else
  mode="with its window (tray icon where the desktop has a tray)"
fi
halden_log=$demo/halden.log
nohup "$bin/halden" "/t$halden_port" /a /r >"$halden_log" 2>&1 </dev/null &
halden=$!
started+=("$halden")
echo "$halden" >"$demo/halden.pid"
# Started when it listens, or failed when it ended.
for _ in $(seq 50); do
  kill -0 "$halden" 2>/dev/null || break
  grep -q "$halden_port" "$halden_log" 2>/dev/null && break
  (exec 3<>"/dev/tcp/127.0.0.1/$halden_port") 2>/dev/null && break
  sleep 0.1
done
if ! kill -0 "$halden" 2>/dev/null; then
  echo "Halden did not start:" >&2
  cat "$halden_log" >&2
  exit 1
fi

# The driver's settings (what its settings dialog stores): through Halden to COM1.
cat >"$XDG_CONFIG_HOME/Varkon/TesselDriver.conf" <<CONF
[Connection]
ConnectionType=1
ComputerName=127.0.0.1:$halden_port
ComNumber=1
BaudRate=6
ProtocolType=0
TCPPort=${sim_tcp:-7778}
Timeout=1000
Password=30
CONF

# Launchers that carry the demo's environment: build/<kind>/demo/<program>.
# The window programs are offered only where there is a display.
has_display=
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && has_display=1
launchers=()
for program in kestrel tesselbench kktctl; do
  rm -f "$demo/$program"
  [ -x "$bin/$program" ] || continue
  [ "$program" = kktctl ] || [ -n "$has_display" ] || continue
  cat >"$demo/$program" <<LAUNCHER
#!/bin/sh
# $program with the settings, data and port map of the demo.
export XDG_CONFIG_HOME='$XDG_CONFIG_HOME' XDG_DATA_HOME='$XDG_DATA_HOME' VARKON_PORTS='$VARKON_PORTS'
exec '$bin/$program' "\$@"
LAUNCHER
  chmod +x "$demo/$program"
  launchers+=("$program")
done
cat <<TEXT

Started the virtual KKT (kktsim, pid $sim) on COM1 = $(sed -n 's/^1=//p' "$VARKON_PORTS"),
  also on TCP 127.0.0.1:${sim_tcp:-?} and announcing itself on UDP 16327 for the network search;
  its state is kept in $demo/kkt-state.json, its messages in $sim_log.
Started Halden (pid $halden) $mode,
  TCP dispatcher on port $halden_port (HALDEN_DEMO_PORT chooses another), messages in $halden_log.
The driver's settings ($XDG_CONFIG_HOME/Varkon/TesselDriver.conf) lead through Halden to COM1;
  they are written anew at every start of the demo.

Start the programs with the demo's settings, from another terminal:
TEXT
rel=${demo#"$PWD"/}
for program in "${launchers[@]}"; do
  case $program in
    kestrel)
      echo "  $rel/kestrel"
      echo '    (its "COM-порт" search finds the virtual KKT on COM1 while no program holds COM1'
      echo '    through Halden; "TCP (Ethernet, WiFi, RNDIS)" lists it by its announcement)' ;;
    tesselbench)
      echo "  $rel/tesselbench" ;;
    kktctl)
      echo "  $rel/kktctl status --server 127.0.0.1:$halden_port --port 1"
      echo "  $rel/kktctl driver set Password 30 call GetECRStatus get ECRModeDescription" ;;
  esac
done
[ -n "$has_display" ] ||
  echo "  (Kestrel and TesselBench need a display: run make demo in a desktop session or under xvfb-run)"
cat <<TEXT

The receipts the virtual KKT prints appear below. Ctrl+C stops the demo.
TEXT
# kktsim ends with status 0 only when stopped by a signal (Ctrl+C reaches it too).
status=0
wait "$sim" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -lt 128 ]; then
  echo "kktsim ended unexpectedly:" >&2
  tail -n 5 "$sim_log" >&2
  exit 1
fi
