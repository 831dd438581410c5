#!/usr/bin/env bash
# check_marker.sh OBJDUMP LIBRARY: the text "WB_MODULE" and its terminator end
# the library's code section; only the fill that rounds the section's size up
# to 4 may follow (zero bytes, or the no-op bytes 0x90 a linker fills code
# with).
set -euo pipefail
tool=$1 lib=$2
name=$(basename "$lib")
read -r size offset < <("$tool" -h "$lib" | awk '$2 == ".text" {print $3, $6; exit}') || true
if [ -z "${size:-}" ]; then
  echo "$name: no .text section"; exit 1
fi
section=$(mktemp)
trap 'rm -f "$section"' EXIT
dd if="$lib" of="$section" bs=64K iflag=skip_bytes,count_bytes skip=$((0x$offset)) count=$((0x$size)) status=none
at=$(grep -obUa 'WB_MODULE' "$section" | tail -n 1 | cut -d: -f1) || true
if [ -z "$at" ]; then
  echo "$name: no marker in .text"; exit 1
fi
after=$((0x$size - at - 9))
terminator=$(dd if="$section" bs=1 skip=$((at + 9)) count=1 status=none | od -An -tx1 | tr -d ' \n')
if [ "$terminator" != 00 ] || [ "$after" -gt 4 ] || [ -n "$(tail -c "$after" "$section" | tr -d '\0\220')" ]; then
  echo "$name: marker at byte $at of a $((0x$size))-byte .text, $after bytes of it after the marker"
  exit 1
fi
echo "$name: marker at byte $at of a $((0x$size))-byte .text, the end"
