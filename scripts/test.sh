#!/usr/bin/env bash
# Sets up, builds and runs every test of both builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_ROOT:-$root/build}
"$root/scripts/setup.sh"
jobs=$(nproc)
status=0
for b in native win32; do
  echo "== $b: build"
  cmake --build "$build/$b" -j "$jobs"
  echo "== $b: test"
  ctest --test-dir "$build/$b" -j "$jobs" --output-on-failure || status=1
done
echo "== release: build wbhost and benchmarks"
cmake --build "$build/release" -j "$jobs"
exit $status
