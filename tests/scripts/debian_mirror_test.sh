#!/usr/bin/env bash
# debian_mirror_test.sh DEBIAN_MIRROR_SH: the mirror setup takes backports
# from, read from sample apt source folders, one case a folder.
set -u
. "$1"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
failures=0
expect() { # case, expected URI ("" for none)
  local got; got=$(debian_mirror "$tmp/$1" bookworm)
  if [ "$got" != "$2" ]; then echo "FAIL $1: got '$got', expected '$2'"; failures=$((failures + 1)); fi
}
source_file() { mkdir -p "$(dirname "$tmp/$1")"; cat >"$tmp/$1"; }

# deb822: the security suite first, a commented URI, the main suite after.
source_file deb822/sources.list.d/debian.sources <<'X'
Types: deb
URIs: http://security.example.org/debian-security
Suites: bookworm-security
Components: main

Types: deb
# http://snapshot.example.org/archive/debian/20250520T000000Z
URIs: http://mirror.example.net/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
X
expect deb822 http://mirror.example.net/debian

# A disabled stanza and a source-only one are passed over; the last stanza
# needs no blank line after it.
source_file disabled/sources.list.d/a.sources <<'X'
Types: deb
URIs: http://off.example.net/debian
Suites: bookworm
Enabled: no

Types: deb-src
URIs: http://src.example.net/debian
Suites: bookworm
X
source_file disabled/sources.list.d/b.sources <<'X'
Types: deb deb-src
URIs: http://on.example.net/debian/ http://second.example.net/debian
Suites: bookworm
X
expect disabled http://on.example.net/debian/

# One-line: comments, deb-src, another suite and options in brackets.
source_file oneline/sources.list <<'X'
# deb http://commented.example.net/debian bookworm main
deb-src http://src.example.net/debian bookworm main
deb http://security.example.org/debian-security bookworm-security main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://ftp.example.net/debian/ bookworm main
X
expect oneline http://ftp.example.net/debian/
source_file spaced/sources.list.d/mirror.list <<'X'
deb [ arch=amd64 ] http://spaced.example.net/debian bookworm main contrib
X
expect spaced http://spaced.example.net/debian

# Backports already set up is no source for the release itself.
source_file none/sources.list.d/wb-backports.list <<'X'
deb http://deb.example.net/debian bookworm-backports main
X
expect none ""
mkdir -p "$tmp/empty"
expect empty ""

[ "$failures" = 0 ] && echo "all cases passed"
exit "$failures"
