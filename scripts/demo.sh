#!/usr/bin/env bash
# Sets up and builds only what the demo needs (the native release build:
# wbhost and the nine libraries, no Wine or cross-compilers), then runs
# wbhost's built-in demo into OUTDIR (default build/demo).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_ROOT:-$root/build}
say() { echo "demo: $*"; }
say "setting up the release build in $build/release"
"$root/scripts/setup.sh" release
say "building wbhost and the libraries (a few minutes the first time)"
# Progress only; a failing build still ends the script (pipefail).
cmake --build "$build/release" -j "$(nproc)" --target wbhost_all 2>&1 |
  { grep --line-buffered -E '^\[ *[0-9]+%\] Built target|error' || true; }
say "rendering into ${1:-$build/demo}"
exec "$build/release/bin/wbhost" demo "${@:-$build/demo}"
