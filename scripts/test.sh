#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, and each
# fuzz target briefly on its seed corpus.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh

jobs="${KVR_JOBS:-$(nproc)}"
fail=0

echo "== build"
bash scripts/build.sh build -DKVR_TESTS=ON -DKVR_SANITIZE=OFF -DKVR_FUZZ=OFF
echo "== tests"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300 || fail=1

echo "== build with sanitizers"
bash scripts/build.sh build-asan -DKVR_SANITIZE=ON -DKVR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1
echo "== tests with sanitizers"
ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600 || fail=1

echo "== fuzz targets"
CC=clang CXX=clang++ KVR_TARGET=fuzzers bash scripts/build.sh build-fuzz -DKVR_FUZZ=ON -DKVR_TESTS=OFF -DKVR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DKVR_FUZZ_SECONDS="${KVR_FUZZ_SECONDS:-15}"
ctest --test-dir build-fuzz -j "$jobs" --output-on-failure || fail=1

exit $fail
