#!/usr/bin/env bash
# Sets up, builds and runs every test of the Linux and Windows builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_ROOT:-$root/build}
"$root/scripts/setup.sh"
jobs=$(nproc)
status=0 passed=0 failed=0 skipped=0

run_ctest() { # build dir, extra ctest arguments
  local dir=$1; shift
  local log; log=$(mktemp)
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 "$@" | tee "$log" || status=1
  local line; line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [[ $line =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  else
    status=1
  fi
  rm -f "$log"
}

for b in native win32 release; do
  echo "== $b: build"
  cmake --build "$build/$b" -j "$jobs"
done
# The 64-bit Windows build: its libraries and their export and marker
# checks; its Wine suite repeats the 32-bit one and would cost minutes.
echo "== win64: build (libraries)"
cmake --build "$build/win64" -j "$jobs" --target wb_plugins
echo "== fuzz: build"
cmake --build "$build/fuzz" -j "$jobs" --target fuzz

echo "== native: test"
run_ctest "$build/native"

# One wineserver and one set of Wine's own services for a whole suite. The
# services are started here, away from the tests: a test that started them
# would hand them its output, and ctest would wait on them as long as they run.
wine_suite() { # 32|64, build dir
  "$root/scripts/wine-run.sh" "$1" --version >/dev/null
  "$root/scripts/wine-run.sh" "$1" wineserver -p >/dev/null 2>&1 || true
  "$root/scripts/wine-run.sh" "$1" wineboot </dev/null >/dev/null 2>&1 || true
  run_ctest "$2"
  "$root/scripts/wine-run.sh" "$1" wineserver -k >/dev/null 2>&1 || true
}

# setup.sh makes 32-bit programs start, natively or emulated; where neither
# works the 32-bit build's Wine tests are skipped, said again before the total.
echo "== win32: test"
if /usr/lib/wine/wineserver32 --version >/dev/null 2>&1; then
  wine_suite 32 "$build/win32"
else
  echo "win32: this machine cannot start 32-bit programs; running only the tests that need no Wine"
  run_ctest "$build/win32" -LE wine
  skipped=1
fi
echo "== win64: export and marker checks"
run_ctest "$build/win64" -LE wine

# Each fuzz target a few seconds, two at a time; a finding fails the step
# with its input in the log.
echo "== fuzz: run"
log=$(mktemp)
"$root/scripts/fuzz.sh" -t 15 -j 2 | tee "$log" || status=1
line=$(tail -n 1 "$log")
if [[ $line =~ ^fuzz:\ ([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
  passed=$((passed + BASH_REMATCH[1]))
  failed=$((failed + BASH_REMATCH[2]))
else
  status=1
fi
rm -f "$log"

[ $skipped = 0 ] || echo "win32: the Wine tests of the 32-bit build were skipped (see setup above)"
echo "total: $passed passed, $failed failed"
exit $status
