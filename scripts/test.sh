#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test once, in the build
# with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), every
# benchmark among them in its short form (scripts/bench.sh --short), then
# each fuzz target for a bounded time on its seed corpus. The screenshots the
# tests take are copied into build/screenshots/. Each phase prints its time.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

jobs="${KVR_JOBS:-$(nproc)}"
fail=0
start=$SECONDS

# cpu: sets cpu_s to the CPU seconds (user + system) of every child process
# ended so far; on a shared machine they say more of a phase's cost than its
# wall time. (`times` must run in this shell: a subshell has no children.)
times_file="$(mktemp)"
trap 'rm -f "$times_file"' EXIT
cpu() {
  times >"$times_file"
  cpu_s=$(awk 'NR == 2 { gsub(/[ms]/, " "); print int($1 * 60 + $2 + $3 * 60 + $4) }' "$times_file")
}

# phase NAME COMMAND...: runs one phase, prints its time, records a failure.
phase() {
  local name="$1"; shift
  local t0=$SECONDS c0
  cpu; c0=$cpu_s
  echo "== $name"
  "$@"
  local rc=$?
  cpu
  echo "== $name: $((SECONDS - t0)) s, CPU $((cpu_s - c0)) s$([ $rc -ne 0 ] && echo ", FAILED ($rc)")"
  [ $rc -eq 0 ] || fail=1
  return $rc
}

phase "packages" bash scripts/deps.sh tests || exit 1

# Line tables are all the sanitizers' reports need (full debug information
# takes a quarter of the compile time), and the test programs' own code is
# compiled unoptimised (it halves their compile time).
phase "build with sanitizers" bash scripts/build.sh build-asan -DKVR_TESTS=ON -DKVR_BENCH=ON -DKVR_SANITIZE=ON \
  -DKVR_FUZZ=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKVR_TEST_CODE_O0=ON || exit 1

# Most tests wait on a pseudo-terminal, a child program or a timer (a test
# keeps about a third of a core busy): four per core keep the cores busy.
# Past 32 the memory of the programs the tests start would count.
test_jobs=$((jobs * 4))
((test_jobs <= 32)) || test_jobs=32
phase "tests with sanitizers" ctest --test-dir build-asan -j "$test_jobs" --output-on-failure --timeout 600
if [ -d build-asan/screenshots ]; then
  mkdir -p build/screenshots && cp -r build-asan/screenshots/. build/screenshots/
fi

# The fuzz build compiles only the library files its targets reach
# (cmake/FuzzSources.cmake); should a link then miss one, it builds them
# again with every library whole, and says so. Line tables are all a crash
# report needs here too.
fuzz_build() {
  local fuzz=(-DKVR_FUZZ=ON -DKVR_TESTS=OFF -DKVR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1
              -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKVR_FUZZ_SECONDS="${KVR_FUZZ_SECONDS:-10}")
  local build=(env CC=clang CXX=clang++ KVR_TARGET=fuzzers bash scripts/build.sh build-fuzz "${fuzz[@]}")
  "${build[@]}" -DKVR_FUZZ_ALL_SOURCES=OFF && return 0
  echo "== the fuzz targets did not build from the files they reach: again with every library whole" \
       "(cmake/FuzzSources.cmake tells why)"
  "${build[@]}" -DKVR_FUZZ_ALL_SOURCES=ON
}
phase "build fuzz targets" fuzz_build &&
  phase "fuzz targets" ctest --test-dir build-fuzz -j "$jobs" --output-on-failure

cpu
echo "== all: $((SECONDS - start)) s, CPU $cpu_s s"
exit $fail
