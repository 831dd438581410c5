#!/usr/bin/env bash
# fuzz.sh [-t SECONDS] [-j JOBS] [TARGET...]: runs the fuzz targets of
# build/fuzz (all of them when none is named; a name may leave out "_fuzz"),
# each for SECONDS (default 10), JOBS at a time (default 2). A crash, a
# sanitizer report, a hang (an input running over 10 s) or an input taking
# over 2 GB is a finding: its report and the input, in base64, go to the log
# and the target fails. The seed corpus in fuzz/corpus is only read; what a
# run adds is kept in build/fuzz/corpus/TARGET for the next run.
# The last line: "fuzz: P passed, F failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_ROOT:-$root/build}/fuzz
seconds=10 jobs=2
while getopts "t:j:" o; do
  case $o in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) echo "usage: fuzz.sh [-t SECONDS] [-j JOBS] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=()
if [ $# -gt 0 ]; then
  for t in "$@"; do targets+=("${t%_fuzz}_fuzz"); done
else
  for f in "$build"/bin/*_fuzz; do targets+=("$(basename "$f")"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets in $build/bin (build the fuzz target first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_one() { # target
  local t=$1 name=${1%_fuzz}
  local corpus=$build/corpus/$name out=$work/$t
  mkdir -p "$corpus" "$out"
  if "$build/bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$out/" "$corpus" "$root/fuzz/corpus/$name" >"$out/log" 2>&1; then
    echo passed >"$out/result"
  else
    echo failed >"$out/result"
  fi
}

running=0
for t in "${targets[@]}"; do
  if [ ! -x "$build/bin/$t" ]; then
    mkdir -p "$work/$t"; echo "no such target" >"$work/$t/log"; echo failed >"$work/$t/result"
    continue
  fi
  run_one "$t" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

passed=0 failed=0
for t in "${targets[@]}"; do
  out=$work/$t
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/log" | tail -n 1)
  if [ "$(cat "$out/result")" = passed ]; then
    passed=$((passed + 1))
    echo "fuzz: $t passed (${runs:-0} runs in ${seconds}s)"
  else
    failed=$((failed + 1))
    echo "fuzz: $t FAILED"
    # The report: from the first sanitizer or libFuzzer error to the end, or
    # else the end of the log.
    report=$(sed -n '/ERROR: \|runtime error:\|^==[0-9]*==\|no such target/,$p' "$out/log" | head -n 80)
    [ -n "$report" ] || report=$(tail -n 20 "$out/log")
    echo "$report"
    for a in "$out"/crash-* "$out"/timeout-* "$out"/oom-* "$out"/leak-*; do
      [ -e "$a" ] || continue
      echo "fuzz: $t finding $(basename "$a"), base64 (write it to a file and pass that file to build/fuzz/bin/$t):"
      base64 -w 76 "$a"
    done
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ $failed = 0 ]
