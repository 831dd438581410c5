#!/usr/bin/env bash
# Installs what the project needs (once) and configures its three builds:
#   $BUILD_ROOT/native   Linux x86_64 with AddressSanitizer and UBSan, tests
#   $BUILD_ROOT/win32    32-bit Windows DLLs (the real target), tests under Wine
#   $BUILD_ROOT/win64    64-bit Windows DLLs, tests under 64-bit Wine, for
#                        machines whose kernel cannot run 32-bit programs
#   $BUILD_ROOT/release  Linux x86_64 optimised: wbhost and the benchmarks
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_ROOT:-$root/build}

packages=(cmake g++ make googletest libgtest-dev libbenchmark-dev
          g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
          g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
          wine wine32 wine64 libsndfile1-dev ladspa-sdk swh-plugins mcp-plugins file)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

configure() { # dir, extra cmake arguments
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}
configure "$build/native" -DWB_SANITIZE=ON
configure "$build/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake"
configure "$build/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake"
configure "$build/release" -DCMAKE_BUILD_TYPE=Release -DWB_TESTS=OFF -DWB_BENCH=ON
