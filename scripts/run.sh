#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated ECU on a
# pseudo-terminal, points COM1 at it through PortMap.ini and starts the main
# program. Pass "vrx" for the sibling product or "mka" for the earlier edition,
# "launcher" to start the launcher, which finds the simulated ECU and starts
# the program of the tile you click.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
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

pty_file="$(mktemp)"
"$stage/bin/ecusim" --defs "$defs" --profile "$root/sim/profiles/demo" --seed "$seed" --pty-file "$pty_file" &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -f "$pty_file"' EXIT
for _ in $(seq 50); do
  [ -s "$pty_file" ] && break
  sleep 0.1
done
pty="$(cat "$pty_file")"
printf '[COM1]\r\n%s\r\n' "$pty" > "$stage/bin/PortMap.ini"
printf '1\r\n' > "$stage/bin/PortCom.ini"
echo "Simulated ECU on $pty (COM1)"

"$stage/bin/$program"
if [ "$program" = Lodestar ]; then
  # The launcher has handed over to the program it started: keep the
  # simulated ECU for it.
  echo "Simulated ECU still on $pty: Ctrl+C ends it"
  wait "$sim"
fi
