#!/usr/bin/env bash
# Sets up, builds the native release and runs wbhost's built-in demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_ROOT:-$root/build}
"$root/scripts/setup.sh" release
cmake --build "$build/release" -j "$(nproc)" --target wbhost_all >/dev/null
exec "$build/release/bin/wbhost" demo "${@:-$build/demo}"
