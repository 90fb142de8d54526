#!/usr/bin/env bash
# The full fault sweep: every request of every write sequence the sweep tests
# know (a file load, the update's restore, a whole-map edit, a list's choice,
# the auto-tuning's put-back) meets a reset, a lost answer and a pull in turn,
# each run held to its sequence's one invariant. The test command runs each
# kind of request once; this runs every count of each.
#   scripts/sweep.sh [BUILD_DIR] [ctest arguments...]
# BUILD_DIR (default build-asan) is a build with the tests (scripts/test.sh
# makes one). Prints the runs, their outcomes by sequence and kind, any run
# outside the invariant, and the time; fails when a run broke the invariant.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build-asan}"
[ $# -gt 0 ] && shift
case "$build" in /*) ;; *) build="$root/$build" ;; esac
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "no tests built in $build: run scripts/test.sh first" >&2
  exit 2
fi

figures="$(mktemp)"
trap 'rm -f "$figures"' EXIT
jobs="${KVR_JOBS:-$(nproc)}"
start=$SECONDS
KVR_SWEEP=full KVR_SWEEP_FIGURES="$figures" \
  ctest --test-dir "$build" -R '^sweep/' -j "$((jobs * 2))" --timeout 3600 --output-on-failure "$@"
rc=$?

# Each line: sequence phase command count fault outcome seconds.
echo "== runs by sequence, phase and command: outcomes"
awk '{ k = $1 " " $2 " " $3; n[k]++; o[k " " $6]++; if (!((k, $6) in seen)) { seen[k, $6]; l[k] = l[k] " " $6 } }
     END { for (k in n) { s = ""; m = split(l[k], w, " ");
                          for (i = 1; i <= m; i++) s = s (i > 1 ? ", " : "") w[i] " " o[k " " w[i]];
                          print k ": " n[k] " runs (" s ")" } }' "$figures" | sort
echo "== outcomes"
awk '{ c[$1 " " $6]++ } END { for (k in c) print k ": " c[k] }' "$figures" | sort
echo "== runs outside the invariant"
grep ' VIOLATED-' "$figures" || echo "none"
awk -v wall=$((SECONDS - start)) '{ n++; t += $7 }
     END { printf "== %d runs, %.0f s of runs, %d s wall\n", n, t, wall }' "$figures"
grep -q ' VIOLATED-' "$figures" && rc=1
exit $rc
