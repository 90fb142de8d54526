#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test once, in the build
# with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), then
# each fuzz target for a bounded time on its seed corpus. The screenshots the
# tests take are copied into build/screenshots/. Each phase prints its time.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

jobs="${KVR_JOBS:-$(nproc)}"
fail=0
start=$SECONDS

# phase NAME COMMAND...: runs one phase, prints its time, records a failure.
phase() {
  local name="$1"; shift
  local t0=$SECONDS
  echo "== $name"
  "$@"
  local rc=$?
  echo "== $name: $((SECONDS - t0)) s$([ $rc -ne 0 ] && echo ", FAILED ($rc)")"
  [ $rc -eq 0 ] || fail=1
  return $rc
}

phase "packages" bash scripts/deps.sh || exit 1

phase "build with sanitizers" bash scripts/build.sh build-asan -DKVR_TESTS=ON -DKVR_BENCH=ON -DKVR_SANITIZE=ON \
  -DKVR_FUZZ=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 || exit 1

phase "tests with sanitizers" ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600
if [ -d build-asan/screenshots ]; then
  mkdir -p build/screenshots && cp -r build-asan/screenshots/. build/screenshots/
fi

phase "build fuzz targets" env CC=clang CXX=clang++ KVR_TARGET=fuzzers bash scripts/build.sh build-fuzz \
  -DKVR_FUZZ=ON -DKVR_TESTS=OFF -DKVR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DKVR_FUZZ_SECONDS="${KVR_FUZZ_SECONDS:-15}" &&
  phase "fuzz targets" ctest --test-dir build-fuzz -j "$jobs" --output-on-failure

echo "== all: $((SECONDS - start)) s"
exit $fail
