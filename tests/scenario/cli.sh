#!/bin/sh
# qlxhost's command line: each case runs it with some arguments and expects an exit code and a
# line on standard output or standard error.
#   cli.sh QLXHOST PLUGIN WORK_DIR
set -u
qlxhost="$1" plugin="$2" work="$3"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
printf 'new ov 10 10 50 50\ncall ov.Show\nset ov.Alpha "half"\nprint "after"\n' >wrongtype.scenario
printf 'new ov 10 10 50 50\n' >ok.scenario
failures=0 passed=0

# expect CODE STREAM PATTERN ARGS...: STREAM is out or err; PATTERN an extended regular expression.
expect() {
  code="$1" stream="$2" pattern="$3"
  shift 3
  "$qlxhost" "$@" >out.txt 2>err.txt
  got=$?
  if [ "$got" -ne "$code" ] || ! grep -Eq -- "$pattern" "$stream.txt"; then
    echo "FAILED: qlxhost $*: exit $got (want $code), $stream should match: $pattern"
    sed 's/^/  out: /' out.txt | head -5
    sed 's/^/  err: /' err.txt | head -5
    failures=$((failures + 1))
  else
    passed=$((passed + 1))
  fi
}

expect 0 out '^ +screenshot "FILE.png"$' --help
expect 0 out '^ +--host-version' --help
expect 2 err 'not expected: --bogus' --bogus
expect 2 err '^--plugin: 1 required' --plugin
expect 2 err '^--host-version: not a host version \(2000 or later\): 1999$' --host-version 1999 --describe
expect 2 err '^--host-version: not a host version: inf$' --host-version inf --describe
expect 2 err '^--host-version: not a host version: nan$' --host-version nan --describe
expect 2 err '^--host-version: not a host version: 2013r$' --host-version 2013r --describe
expect 0 out 'under host version 2013\.04$' --plugin "$plugin" --host-version 2013r4 ok.scenario
expect 0 out '^new ov 400 250 240 240 0 0 0$' --default-scenario
expect 0 out '^class OverlayQLX$' --plugin "$plugin" --describe
expect 0 out '^      the whole overlay.s opacity, from 0 \(invisible\) to 1$' --plugin "$plugin" --describe
expect 0 out 'flags 2\]$' --plugin "$plugin" --describe --raw
expect 1 err '^qlxhost: wrongtype.scenario:3: Alpha as Double: the value is a Double, not the text "half"$' \
  --plugin "$plugin" wrongtype.scenario
expect 1 err '^qlxhost: missing.scenario: cannot read the scenario: No such file or directory$' \
  --plugin "$plugin" missing.scenario
expect 1 err '^qlxhost: cannot write no-such-dir/x.png: No such file or directory$' \
  --plugin "$plugin" --screen no-such-dir/x.png ok.scenario
expect 1 err 'cannot load the plugin' --plugin "$work/no-plugin.so" wrongtype.scenario
expect 0 out '^screen written to end.png \(1440 x 900\)$' --plugin "$plugin" --screen end.png ok.scenario

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
