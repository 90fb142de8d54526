#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when
# they are missing. Safe to run again: it does nothing when all are there.
# scripts/deps.sh tests: only what the build and the tests need (the test
# command's set; the tests draw on Qt's offscreen platform, no display).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache mold
  clang libclang-rt-dev
  qt6-base-dev libgl-dev libftdi1-dev
  qt6-multimedia-dev
  libgtest-dev libgmock-dev googletest
  qt6-translations-l10n
)
# The demo's virtual display, for a machine without a desktop session.
if [ "${1:-}" != tests ]; then
  packages+=(xvfb xauth)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  # Some 400 packages on a new machine: dpkg's sync after every file would
  # take longer than the unpacking itself (a cut install is simply run again).
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
    -o Dpkg::Options::=--force-unsafe-io "${missing[@]}"
fi
