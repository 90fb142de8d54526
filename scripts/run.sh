#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated ECU on a
# pseudo-terminal, points COM1 at it through PortMap.ini and starts the main
# program. Pass "vrx" for the sibling product or "mka" for the earlier edition,
# "launcher" to start the launcher, which finds the simulated ECU and starts
# the program of the tile you click. "--language en" (or "it") answers the
# first start's language question before the program asks it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

usage="scripts/run.sh [vrx|mka|launcher] [--language en|it]"
product=""
language=""
while [ $# -gt 0 ]; do
  case "$1" in
    vrx|mka|launcher) product="$1" ;;
    --language=*) language="${1#--language=}" ;;
    --language)
      [ $# -ge 2 ] || { echo "scripts/run.sh: --language needs en or it ($usage)" >&2; exit 2; }
      language="$2"
      shift ;;
    *) echo "scripts/run.sh: unknown argument \"$1\" ($usage)" >&2; exit 2 ;;
  esac
  shift
done
# The programs keep the choice as the language's number: 0 English, 1 Italiano.
choice=""
case "$language" in
  "") ;;
  en|english|English|0) choice=0 ;;
  it|italiano|Italiano|italian|1) choice=1 ;;
  *) echo "scripts/run.sh: --language takes en or it, not \"$language\"" >&2; exit 2 ;;
esac

# The programs are desktop windows: without a display Qt aborts them after
# the whole build and simulated-ECU start. Say so before any of it, once
# what the advice needs is there: a fresh machine has no xvfb-run yet. On a
# virtual display nobody could click the language question, so the advice
# answers it.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  bash scripts/deps.sh
  again="bash scripts/run.sh${product:+ $product} --language ${language:-en}"
  echo "scripts/run.sh: the program is a desktop program and needs a desktop session (DISPLAY and WAYLAND_DISPLAY are not set); what it needs is installed now: run it on a virtual display with xvfb-run -a $again (--language it for Italiano; it then saves its screen as build/run/screen.png every 2 s, and README.md, \"The first start\", tells how to click on it)" >&2
  exit 2
fi

bash scripts/deps.sh
KVR_TARGET=programs bash scripts/build.sh build -DKVR_SANITIZE=OFF -DKVR_FUZZ=OFF

stage="$root/build/stage"
program=CorvidOBD_KVR
defs="$stage/bin/SetObd.ini"
seed="$stage/lng/06 LPG_ZR100-MAPPA.xqn"
languages=dqn.con
case "$product" in
  vrx) program=CorvidVRX_KVR; defs="$stage/bin/SetVrx.ini"; seed="$stage/lng/06 LPG_ZR100-MAPPA.xvx"; languages=dvr.con ;;
  mka) program=KVRMKA; languages=diz.con ;;
  # The launcher starts whichever program its tile names.
  launcher) program=Lodestar; languages="dqn.con dvr.con diz.con" ;;
esac

# The first start's question: answered here when asked, else said, so that a
# program waiting for a click does not look hung.
if [ -n "$choice" ]; then
  for f in $languages; do printf '%s\r\n' "$choice" > "$stage/lng/$f"; done
else
  for f in $languages; do
    if [ ! -s "$stage/lng/$f" ]; then
      echo "First start: the program asks for its language (English or Italiano) in a small window over its splash and waits there for a click; to answer it from here, start it with --language en or --language it"
      break
    fi
  done
fi

# On a virtual display nobody sees the window: the program saves its screen
# for the user to look at. The display is virtual when its X server is Xvfb
# (the server's lock file names its process), or when xvfb-run's own
# authority file stands for it.
virtual_display() {
  [[ "${XAUTHORITY:-}" == */xvfb-run.*/* ]] && return 0
  local n="${DISPLAY:-}"
  n="${n#*:}"
  n="${n%%.*}"
  [[ "$n" =~ ^[0-9]+$ ]] && [ -r "/tmp/.X$n-lock" ] || return 1
  local pid
  pid="$(tr -dc '0-9' < "/tmp/.X$n-lock")"
  [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ]
}
if [ -z "${KVR_PICTURE:-}" ] && virtual_display; then
  mkdir -p "$root/build/run"
  export KVR_PICTURE="$root/build/run/screen.png"
fi
if [ -n "${KVR_PICTURE:-}" ]; then
  echo "The program's screen, saved every 2 s: $KVR_PICTURE (open it to see the program)"
fi

# The simulated cable keeps one path, as a udev by-id link keeps a real
# cable's: ecusim points the link at its pseudo-terminal and points it again
# after an unplug and replug on its control channel, so COM1 finds the ECU
# again under whatever number the terminal comes back with.
run="$root/build/run"
mkdir -p "$run"
link="$run/ttyECUSIM"
rm -f "$link"  # a link left by a run that was killed
control="$run/ecusim.sock"
"$stage/bin/ecusim" --defs "$defs" --profile "$root/sim/profiles/demo" --seed "$seed" \
  --link "$link" --control "$control" &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "$link" ] && break
  sleep 0.1
done
printf '[COM1]\r\n%s\r\n' "$link" > "$stage/bin/PortMap.ini"
printf '1\r\n' > "$stage/bin/PortCom.ini"
echo "Simulated ECU on $link -> $(readlink "$link") (COM1)"
echo "Its control channel: $control (one command a line, e.g. unplug, replug, status)"

"$stage/bin/$program"
if [ "$program" = Lodestar ]; then
  # The launcher has handed over to the program it started: keep the
  # simulated ECU for it.
  echo "Simulated ECU still on $link: Ctrl+C ends it"
  wait "$sim"
fi
