#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated ECU on a
# pseudo-terminal, points COM1 at it through PortMap.ini and starts the main
# program. Pass "vrx" for the sibling product or "mka" for the earlier edition,
# "launcher" to start the launcher, which finds the simulated ECU and starts
# the program of the tile you click.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# The programs are desktop windows: without a display Qt aborts them after
# the whole build and simulated-ECU start. Say so before any of it, once
# what the advice needs is there: a fresh machine has no xvfb-run yet.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  bash scripts/deps.sh
  again="bash scripts/run.sh${1:+ $1}"
  echo "scripts/run.sh: the program is a desktop program and needs a desktop session (DISPLAY and WAYLAND_DISPLAY are not set); what it needs is installed now: run it on a virtual display with xvfb-run -a $again (README.md, \"The first start\", tells how to see it there)" >&2
  exit 2
fi

bash scripts/deps.sh
KVR_TARGET=programs bash scripts/build.sh build -DKVR_SANITIZE=OFF -DKVR_FUZZ=OFF

stage="$root/build/stage"
program=CorvidOBD_KVR
defs="$stage/bin/SetObd.ini"
seed="$stage/lng/06 LPG_ZR100-MAPPA.xqn"
case "${1:-}" in
  vrx) program=CorvidVRX_KVR; defs="$stage/bin/SetVrx.ini"; seed="$stage/lng/06 LPG_ZR100-MAPPA.xvx" ;;
  mka) program=KVRMKA ;;
  launcher) program=Lodestar ;;
esac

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
