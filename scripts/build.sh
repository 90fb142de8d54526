#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh DIR [cmake options...]
# KVR_TARGET=name builds one target only; KVR_JOBS=n sets the parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
jobs="${KVR_JOBS:-$(nproc)}"
# The compiler cache is keyed on paths below the checkout, so a clone in
# another folder still finds what an earlier build compiled.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# The precompiled headers (cmake/Precompiled.cmake): ccache caches what
# uses one only when told that its macros and time stamps are no matter.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >/dev/null
cmake --build "$root/$dir" -j "$jobs" ${KVR_TARGET:+--target "$KVR_TARGET"}
