#!/usr/bin/env bash
# setup.sh [BUILD...]: installs what the named builds need (once) and
# configures them; with no name, all five:
#   native   Linux x86_64 with AddressSanitizer and UBSan, tests
#   win32    32-bit Windows DLLs (the real target), tests under 32-bit Wine
#   win64    64-bit Windows DLLs, tests under 64-bit Wine (the test command
#            builds only the libraries and checks their exports)
#   release  Linux x86_64 optimised: wbhost and the benchmarks
#   fuzz     Linux x86_64 with clang, libFuzzer, ASan and UBSan: the fuzz targets
# Builds go to $BUILD_ROOT (default: build/ in the checkout).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_ROOT:-$root/build}
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(native win32 win64 release fuzz)

sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
say() { echo "setup: $*"; }
. "$root/scripts/debian_mirror.sh"

packages=(cmake g++ make file)
for b in "${builds[@]}"; do
  case $b in
    native)  packages+=(googletest libgtest-dev libsndfile1-dev) ;;
    release) packages+=(libsndfile1-dev libbenchmark-dev ladspa-sdk swh-plugins mcp-plugins) ;;
    win32)   packages+=(googletest g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
                        binutils-mingw-w64-i686 wine wine32) ;;
    win64)   packages+=(googletest g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64) ;;
    # libclang-rt holds libFuzzer and the sanitizers' run times.
    fuzz)    packages+=(clang libclang-rt-14-dev libsndfile1-dev) ;;
    *) echo "setup: unknown build '$b' (native, win32, win64, release, fuzz)" >&2; exit 2 ;;
  esac
done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  if [[ " ${missing[*]} " == *" wine32 "* ]]; then
    dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# 32-bit programs, Wine's included: natively where the kernel starts them,
# otherwise through qemu's user-mode emulation registered with binfmt_misc.
# qemu before 8 spends most of a Wine start scanning its own page table
# (about a minute a program), so an older one is replaced from backports.
binfmt=/proc/sys/fs/binfmt_misc
runs32() { /usr/lib/wine/wineserver32 --version >/dev/null 2>&1; }
qemu_major() { "$1" --version 2>/dev/null | sed -n '1s/.*version \([0-9]*\)\..*/\1/p'; }
install_qemu() {
  local major; major=$(apt-cache policy qemu-user | sed -n 's/ *Candidate: [0-9]*:\{0,1\}\([0-9]*\)\..*/\1/p')
  if [ "${major:-0}" -ge 8 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends qemu-user >/dev/null
    return
  fi
  local codename; codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || return 1
  local mirror; mirror=$(debian_mirror /etc/apt "$codename")
  [ -n "$mirror" ] || { say "no Debian source for $codename in /etc/apt to take backports from"; return 1; }
  echo "deb $mirror $codename-backports main" |
    $sudo tee /etc/apt/sources.list.d/wb-backports.list >/dev/null
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    -t "$codename-backports" qemu-user >/dev/null
}
enable_32bit() {
  local entry=$binfmt/qemu-i386
  if [ ! -e "$entry" ] && runs32; then
    say "32-bit programs run natively"
    return
  fi
  local have; have=$(qemu_major /usr/bin/qemu-i386)
  if [ "${have:-0}" -lt 8 ]; then
    say "installing qemu-user (8 or later) for 32-bit programs"
    install_qemu || { say "no qemu-user 8 or later here"; return 1; }
  fi
  if [ ! -e "$binfmt/register" ]; then
    $sudo mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || { say "cannot mount binfmt_misc"; return 1; }
  fi
  # An entry registered earlier may hold an older qemu open ("F" flag).
  if [ -e "$entry" ] && [ "$(qemu_major "$(sed -n 's/^interpreter //p' "$entry")")" != "$(qemu_major /usr/bin/qemu-i386)" ]; then
    echo -1 | $sudo tee "$entry" >/dev/null
  fi
  if [ ! -e "$entry" ]; then
    echo ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:OCF' |
      $sudo tee "$binfmt/register" >/dev/null || { say "cannot register qemu-i386 with binfmt_misc"; return 1; }
  fi
  runs32 && say "32-bit programs run through qemu-i386 $(qemu_major /usr/bin/qemu-i386) (user-mode emulation)"
}
if [[ " ${builds[*]} " == *" win32 "* ]]; then
  enable_32bit || true
  runs32 || say "this machine cannot start 32-bit programs: the 32-bit Wine tests will be skipped"
fi

configure() { # dir, extra cmake arguments
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}
# Debug info is a third of a build's time: line tables only where a
# sanitizer report names the lines, none for the builds run under Wine.
lines=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
nodebug=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")
for b in "${builds[@]}"; do
  case $b in
    native)  configure "$build/native" -DWB_SANITIZE=ON "${lines[@]}" ;;
    win32)   configure "$build/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" "${nodebug[@]}" ;;
    win64)   configure "$build/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" "${nodebug[@]}" ;;
    release) configure "$build/release" -DCMAKE_BUILD_TYPE=Release -DWB_TESTS=OFF -DWB_BENCH=ON ;;
    fuzz)    configure "$build/fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DWB_FUZZ=ON -DWB_TESTS=OFF ;;
  esac
done
