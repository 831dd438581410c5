#!/usr/bin/env bash
# Sets up, builds and runs every test of the Linux and Windows builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_ROOT:-$root/build}
"$root/scripts/setup.sh"
jobs=$(nproc)
status=0 passed=0 failed=0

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

for b in native win32 win64 release; do
  echo "== $b: build"
  cmake --build "$build/$b" -j "$jobs"
done

echo "== native: test"
run_ctest "$build/native"

# Some kernels (virtual machines without 32-bit support) cannot start a
# 32-bit program at all, Wine included: there the 32-bit build is still
# built and its libraries' exports checked, and the 64-bit Windows build
# runs the same tests under 64-bit Wine.
echo "== win32: test"
if [ -x /usr/lib/wine/wineserver32 ] && /usr/lib/wine/wineserver32 --version >/dev/null 2>&1; then
  "$root/scripts/wine-run.sh" 32 --version >/dev/null
  run_ctest "$build/win32"
else
  echo "win32: this machine cannot run 32-bit programs; running the tests that need no Wine"
  run_ctest "$build/win32" -LE wine
fi
echo "== win64: test"
"$root/scripts/wine-run.sh" 64 --version >/dev/null
run_ctest "$build/win64"

echo "total: $passed passed, $failed failed"
exit $status
