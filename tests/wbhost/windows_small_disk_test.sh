#!/bin/sh
# A file with two names, copied into on a small disk, as the Windows build
# does it under Wine: where the new contents do not fit, the command fails
# before any output takes its place, the file keeps its bytes and no room
# past its end; where they fit, both names hold them. The disk is a tmpfs of
# 16 MB mounted here, which needs root; without it the test is skipped.
# Usage: windows_small_disk_test.sh PROBE_LIBRARY WBHOST_COMMAND...
probe=$1
shift
dir=windows_small_disk_test.tmp
umount "$dir/mnt" 2>/dev/null
rm -rf "$dir" && mkdir -p "$dir/mnt" || exit 1
cd "$dir" || exit 1
if [ "$(id -u)" != 0 ] || ! mount -t tmpfs -o size=16m tmpfs mnt 2>mount.txt; then
  echo "skipped: cannot mount a small file system here (needs root): $(cat mount.txt)"
  cd .. && rm -rf "$dir"
  exit 77
fi
status=0
bad() { echo "FAILED: $*"; status=1; }

# SAMPLES of 0.25 into a.wav (pin 2) and mnt/b.wav (pin 3), each file
# "PRECIOUS" before, b.wav with a second name.
run() {
  echo PRECIOUS >a.wav
  rm -f mnt/b2.wav
  echo PRECIOUS >mnt/b.wav
  ln mnt/b.wav mnt/b2.wav
  blocks=$(stat -c %b mnt/b.wav)
  "$@" run "$probe" "Kit Probe" --int 4=1 --in 0=dc:0.25 --out 2 --block 8192 --samples "$samples" \
    --wav 2=a.wav --wav 3=mnt/b.wav >out.txt 2>err.txt
  code=$?
  [ "$(stat -c %h mnt/b.wav)" = 2 ] || bad "$samples samples: b.wav lost its second name"
  [ "$(ls -A mnt | tr '\n' ' ')" = "b.wav b2.wav " ] || bad "$samples samples: mnt holds $(ls -A mnt)"
  ! ls -A | grep -q wbhost || bad "$samples samples: a new file was left: $(ls -A)"
}

# 1000 samples of 0.25 as a mono float WAV at 44100 Hz, byte by byte.
printf 'RIFF\304\017\000\000WAVEfmt \020\000\000\000\003\000\001\000\104\254\000\000\020\261\002\000\004\000\040\000data\240\017\000\000' >want.wav
printf '\000\000\200\076' >quarter
for i in 1 2 3 4 5 6 7 8 9 10; do cat quarter quarter >twice && mv twice quarter; done
head -c 4000 quarter >>want.wav

samples=1000
run "$@"
[ $code = 0 ] || bad "fits: exit $code, $(cat err.txt)"
cmp -s mnt/b.wav want.wav || bad "fits: b.wav is not the WAV"
[ "$(wc -c <a.wav)" = 4044 ] || bad "fits: a.wav holds $(wc -c <a.wav) bytes"

# 12 MB: the new file fits, the room to copy it into b.wav does not.
samples=3000000
run "$@"
[ $code = 1 ] || bad "too full: exit $code"
# The system's words for a full disk: Wine's "Disk full", Windows' "not enough space".
grep -qiE "^wbhost: cannot write mnt/b.wav: .*(disk full|space)" err.txt || bad "too full: $(cat err.txt)"
! grep -q wrote out.txt || bad "too full: $(grep wrote out.txt)"
[ "$(cat mnt/b.wav)" = PRECIOUS ] || bad "too full: b.wav holds $(wc -c <mnt/b.wav) bytes"
[ "$(stat -c %b mnt/b.wav)" = "$blocks" ] || bad "too full: b.wav keeps $(stat -c %b mnt/b.wav) blocks, not $blocks"
[ "$(cat a.wav)" = PRECIOUS ] || bad "too full: a.wav was replaced"

cd .. && umount "$dir/mnt" && rm -rf "$dir"
[ $status = 0 ] && echo "small disk: all as expected"
exit $status
