#!/usr/bin/env bash
# check_exports.sh TOOL LIBRARY NAME...: the library exports exactly NAME...
set -euo pipefail
tool=$1 lib=$2; shift 2
if [ "$tool" = nm ]; then
  actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
else
  # The export table's name pointer section of objdump -p.
  actual=$("$tool" -p "$lib" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1; next} t && /^\t\[/{print $NF; next} t{t=0}' | sort)
fi
expected=$(printf '%s\n' "$@" | sort)
if [ "$actual" != "$expected" ]; then
  echo "$(basename "$lib") exports:"; echo "$actual" | sed 's/^/  /'
  echo "expected:"; echo "$expected" | sed 's/^/  /'
  exit 1
fi
echo "$(basename "$lib"): exports exactly $(echo $expected)"
