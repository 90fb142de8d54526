#!/usr/bin/env bash
# Runs the benchmarks of a build and prints each figure beside its goal, one
# line each:
#   scripts/bench.sh [--short] [BUILD_DIR] [NAME...]
# BUILD_DIR (default build) holds bench/bench_NAME and the staged tree; NAME
# (adaptive, link_poll, ...) picks benchmarks, all of them by default.
# --short runs each benchmark cut to a few rounds (KVR_BENCH_SHORT), as CI
# does to show that every benchmark still runs to its end and prints its
# figures; its figures mean nothing. Either way the command fails when a
# benchmark ends with another status than 0 or leaves out a figure below.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

short=0
if [ "${1:-}" = --short ]; then
  short=1
  shift
fi
build="${1:-build}"
[ $# -gt 0 ] && shift
case "$build" in /*) ;; *) build="$root/$build" ;; esac

# benchmark|start of a figure's line|its goal, where the line names none
figures() {
  grep "^$1|" <<'EOF'
adaptive|steady page pass:|
adaptive|changed table:|
adaptive|worst recompute:|
autotuning_sampling|step 3 without pauses|
autotuning_sampling|step 3 as shipped|
bridge_transaction|transaction cmd 0x0D:|near the wire bound
bridge_transaction|transaction cmd 0x0C:|near the wire bound
bridge_transaction|idle:|
bridge_transaction|cyclic polling every 50 ms:|
changeover_refresh|periodic methods of one tick:|
changeover_refresh|full changeover page refresh:|
config_pages|carburation tick, recolouring every tick:|
config_pages|carburation tick, reached area steady:|
config_pages|carburation tick, working point held:|
config_pages|selection repaint:|
config_readback|configuration read-back:|
fault_page|live poll (home page)|the reference of the next line
fault_page|fault page|
fault_page|block-4 reads|only a changed answer redraws
firmware_update|firmware chunks:|
launcher|sweep over 3 ports:|
launcher|launcher CPU share:|
line_page|marker refresh:|
line_page|full redraw:|
link_poll|full read:|near the wire bound
link_poll|live poll|under 1 % of a core together
link_poll|runs:|
link_poll|floor (a client and a bridge|
link_poll|programs against the floor:|
logger|decode 1 h, block 1 at 10 Hz|
logger|decode 1 h, block 1 at 50 ms + block 12|
logger|live plot, 8 channels:|
logger|file view redraw at scale 10:|
map_page|page refresh with the cursor moving:|
map_page|full refill after a map write:|
obd_page|home page:|the reference of the next line
obd_page|OBD page connected:|
obd_page|six bar stacks redrawn|
scantool|scan tool: opening the window|
scantool|scan tool: of which the load|
scantool|scan tool: one values refresh|
EOF
}

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for exe in "$build"/bench/bench_*; do
    [ -f "$exe" ] && [ -x "$exe" ] && names+=("${exe##*/bench_}")
  done
fi
if [ ${#names[@]} -eq 0 ]; then
  echo "no benchmarks in $build/bench (configure with -DKVR_BENCH=ON and build)" >&2
  exit 1
fi

export KVR_STAGE="$build/stage" QT_QPA_PLATFORM=offscreen
[ $short -eq 1 ] && export KVR_BENCH_SHORT=1
# A sanitizer build reports as the tests do; a plain build ignores these.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/kvrbench.XXXXXX")" || exit 1
trap 'rm -rf "$tmp"' EXIT
export TMPDIR="$tmp"

fail=0
for n in "${names[@]}"; do
  exe="$build/bench/bench_$n"
  t0=$SECONDS
  out="$(cd "$tmp" && "$exe" 2>"$tmp/$n.err")"
  rc=$?
  if [ $rc -ne 0 ]; then
    echo "bench_$n: FAILED, exit status $rc; its last words:"
    tail -n 20 "$tmp/$n.err"
    fail=1
    continue
  fi
  list="$(figures "$n")"
  if [ -z "$list" ]; then
    echo "bench_$n: no figures listed for it in scripts/bench.sh"
    fail=1
    continue
  fi
  while IFS='|' read -r _ start goal; do
    # The first line that starts with the figure's words (indent aside).
    line="$(awk -v s="$start" '{ t = $0; sub(/^ +/, "", t) } index(t, s) == 1 { print t; exit }' <<<"$out")"
    if [ -z "$line" ]; then
      echo "bench_$n: MISSING \"$start\""
      fail=1
      continue
    fi
    if [ -n "$goal" ]; then
      line="$line [goal: $goal]"
    elif ! grep -qiE 'goal|target' <<<"$line"; then
      line="$line [no goal of its own]"
    fi
    echo "bench_$n: $line"
  done <<<"$list"
  [ $short -eq 1 ] && echo "bench_$n: ran to its end in $((SECONDS - t0)) s (short run: the figures mean nothing)"
done
exit $fail
