#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated ECU on a
# pseudo-terminal, points COM1 at it through PortMap.ini and starts the main
# program. Pass "vrx" for the sibling product or "mka" for the earlier edition.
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
