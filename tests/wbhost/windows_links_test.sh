#!/bin/sh
# Links the Windows build sees only through Wine, which shows where a link
# leads and nothing at all for a link to nothing: none is replaced, and a
# folder reached through a link is the folder.
# Usage: windows_links_test.sh PROBE_LIBRARY WBHOST_COMMAND...
probe=$1
shift
rm -rf windows_links_test.tmp && mkdir -p windows_links_test.tmp/d windows_links_test.tmp/sub || exit 1
cd windows_links_test.tmp || exit 1
status=0
bad() { echo "FAILED: $*"; status=1; }

ln -s nothere.wav l.wav
"$@" run "$probe" "Kit Probe" --int 4=1 --in 0=dc:0.25 --out 2 --samples 10 --wav 3=l.wav 2>err.txt
code=$?
[ $code = 1 ] || bad "a link to nothing: exit $code"
grep -q "^wbhost: cannot write l.wav: it is a link to a file that is not there" err.txt || bad "a link to nothing: $(cat err.txt)"
[ -L l.wav ] && [ ! -e nothere.wav ] || bad "a link to nothing was replaced or followed"

echo old >t.wav
ln -s ../t.wav sub/rel.wav
"$@" run "$probe" "Kit Probe" --int 4=1 --in 0=dc:0.25 --out 2 --samples 10 --wav 3=sub/rel.wav 2>err.txt
code=$?
[ $code = 0 ] || bad "a relative link in another folder: exit $code, $(cat err.txt)"
[ -L sub/rel.wav ] || bad "a relative link in another folder was replaced"
[ "$(wc -c <t.wav)" = 84 ] || bad "the file a relative link leads to holds $(wc -c <t.wav) bytes, not 84"

ln -s d dl
"$@" run "$probe" "Kit Probe" --int 4=1 --in 0=dc:0.25 --out 2 --samples 10 --wav 3=d/n.wav --wav 2=dl/n.wav 2>err.txt
code=$?
[ $code = 2 ] || bad "a folder and a link to it: exit $code"
grep -q "^wbhost: --wav 3=d/n.wav and --wav 2=dl/n.wav are the same file" err.txt || bad "a folder and a link to it: $(cat err.txt)"
[ -z "$(ls d)" ] || bad "a folder and a link to it: $(ls d) written"

cd .. && rm -rf windows_links_test.tmp
[ $status = 0 ] && echo "links: all as expected"
exit $status
