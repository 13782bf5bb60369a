#!/bin/sh
# qlxhost's command line: each case runs it with some arguments and expects an exit code and a
# line on standard output or standard error.
#   cli.sh QLXHOST PLUGIN WORK_DIR [sanitizer|address-space|none]
# The last word says how a case leaves qlxhost short of memory (none: that case is not run).
set -u
qlxhost="$1" plugin="$2" work="$3" memory="${4:-none}"
examples="$(cd "$(dirname "$0")/../../examples" && pwd)"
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
expect 0 out '^  draw NAME PICTURE \[X Y\]$' --help
expect 2 err '^qlxhost: --plugin: 1 required' --plugin
expect 2 err '^qlxhost: The following argument was not expected: --bogus$' --bogus
# Host versions: only YEAR.RELEASE and YEARrRELEASE, the year 2000 to 2100, the release 0 to 12.
forms='\(YEAR\.RELEASE or YEARrRELEASE, as 2021\.0, 2013\.04 or 2013r4: the year 2000 to 2100, the release 0 to 12\)$'
for version in 1999.0 2101.0 inf nan 2013r 1e308 1e5 0x7e5 2013r99 2021; do
  expect 2 err "^qlxhost: --host-version: not a host version: $version $forms" --host-version "$version" --describe
done
for version in 2013r4 2013.04; do
  expect 0 out 'under host version 2013\.04$' --plugin "$plugin" --host-version "$version" ok.scenario
done
expect 0 out 'under host version 2100\.12$' --plugin "$plugin" --host-version 2100r12 ok.scenario
expect 0 out '^new ov 400 250 240 240 0 0 0$' --default-scenario
expect 0 out '^OverlayQLX reference$' --plugin "$plugin" --describe
expect 0 out '^      The whole overlay.s opacity, from 0 \(invisible\) to 1 ' --plugin "$plugin" --describe
expect 0 out 'flags 2\]$' --plugin "$plugin" --describe --raw
expect 0 out '^      Declared and never raised: moving or resizing the overlay, ' --plugin "$plugin" --describe
expect 0 out '^  KeyDown\(key as String, keyCode as Integer, modifiers as Integer\) as Boolean$' --plugin "$plugin" --describe
# The wrapped properties: the type they are declared with, the class the object is, nil without siblings.
expect 0 out '^      .*declared as NSWindowQLX.*an OverlayNSWindowQLX.*nil without the sibling plugins' \
  --plugin "$plugin" --describe
# The debug log's lines of a plugin that finds no sibling plugins are told for what they are.
for line in 'GetInstancesDictionaryQLX is missing!' 'PrepareNSExceptionQLX not found'; do
  expect 0 out "^  $line\$" --plugin "$plugin" --describe
done
expect 0 out '^      the plugin found no dictionary .* the host has loaded no sibling plugins' --plugin "$plugin" --describe
if grep -Eq ' as (boolean|integer|double|string|picture|variant)\b' out.txt; then
  echo "FAILED: --describe spells a type in lower case: $(grep -Em1 ' as (boolean|integer|double|string)\b' out.txt)"
  failures=$((failures + 1))
fi
expect 1 err '^qlxhost: wrongtype.scenario:3: Alpha as Double: the value is a Double, not the text "half"$' \
  --plugin "$plugin" wrongtype.scenario
expect 1 err '^qlxhost: missing.scenario: cannot read the scenario: No such file or directory$' \
  --plugin "$plugin" missing.scenario
expect 1 err '^qlxhost: cannot write no-such-dir/x.png: No such file or directory$' \
  --plugin "$plugin" --screen no-such-dir/x.png ok.scenario
# A plugin that cannot be loaded is an option error, before any step runs.
mkdir folder.so
expect 2 err '^qlxhost: --plugin: the path is empty$' --plugin "" ok.scenario
expect 2 err "^qlxhost: --plugin: cannot load $work/no-plugin.so: No such file or directory$" \
  --plugin "$work/no-plugin.so" wrongtype.scenario
expect 2 err '^qlxhost: --plugin: cannot load \./no-plugin\.so: No such file or directory$' --plugin no-plugin.so --describe
expect 2 err '^qlxhost: --plugin: cannot load \./folder\.so: Is a directory$' --plugin folder.so
expect 2 err '^qlxhost: --plugin: cannot load \./ok\.scenario: .*(invalid ELF header|too short)' --plugin ok.scenario
cp "$plugin" here.so
expect 0 out '^plugin loaded' --plugin here.so ok.scenario
expect 0 out '^screen written to end.png \(1440 x 900\)$' --plugin "$plugin" --screen end.png ok.scenario

# absent FILE...: none of the files exists (a refused step wrote nothing).
absent() {
  for file in "$@"; do
    if [ -e "$file" ]; then
      echo "FAILED: $file was left behind"
      failures=$((failures + 1))
    fi
  done
}

# Input qlxhost refuses, with the file (and line) and the reason; nothing runs, nothing is written.
printf '\357\273\277print "after a byte-order mark"\n' >bom.scenario
printf 'print "before"\npr\001int\303 "x"\n' >control.scenario
awk 'BEGIN { printf "print \"before\"\nnew ov 1 1 10 10\nset ov."; for (i = 0; i < 4000; i++) printf "A"; print " 1" }' >word.scenario
awk 'BEGIN { for (i = 0; i < 5000; i++) printf "B"; print "" }' >line.scenario
printf 'screens none\nscreenshot "none.png"\n' >noscreen.scenario
printf '# only a comment\n' >empty.scenario
# A PNG's signature and a header of 20000 x 20000, and the first 300 bytes of a real PNG file.
printf '\211PNG\r\n\032\n\000\000\000\rIHDR\000\000N \000\000N \010\006\000\000\000' >huge.png
head -c 300 "$examples/pictures/badge.png" >truncated.png
printf 'picture p file "huge.png"\n' >huge.scenario
printf 'picture p file "truncated.png"\n' >truncated.scenario
expect 1 err '^qlxhost: \.: cannot read the scenario: Is a directory$' --plugin "$plugin" .
expect 1 err '^qlxhost: /dev/zero: cannot read the scenario: it is larger than 1 MiB, the most qlxhost reads of a scenario$' \
  --plugin "$plugin" /dev/zero
expect 0 out '^after a byte-order mark$' --plugin "$plugin" bom.scenario
expect 1 err '^qlxhost: control\.scenario:2: unknown step the word pr\\x01int\\xC3 \(qlxhost --help lists them\)$' \
  --plugin "$plugin" control.scenario
expect 1 err '^qlxhost: word\.scenario:3: OverlayQLX has no property A{60}\.\.\.$' --plugin "$plugin" word.scenario
expect 1 err '^qlxhost: line\.scenario:1: the line is longer than 4 KiB, the most a line may hold: B{60}\.\.\.$' \
  --plugin "$plugin" line.scenario
expect 1 err '^qlxhost: noscreen\.scenario:2: there is no screen to write$' --plugin "$plugin" noscreen.scenario
absent none.png none.png.tmp
expect 0 err '^qlxhost: empty\.scenario: warning: the scenario has no steps$' --plugin "$plugin" empty.scenario
expect 1 err '^qlxhost: huge\.scenario:1: a picture is 1 to 4096 pixels wide and high, and huge\.png is 20000 x 20000$' \
  --plugin "$plugin" huge.scenario
expect 1 err '^qlxhost: truncated\.scenario:1: the picture does not load: truncated\.png is truncated: ' \
  --plugin "$plugin" truncated.scenario
# The decoder's own lines stay off standard error: the step's one line tells it.
if grep -Eq 'gd-png|libpng|GD Warning' err.txt; then
  echo "FAILED: the PNG decoder's lines reach standard error: $(grep -Em1 'gd-png|libpng|GD Warning' err.txt)"
  failures=$((failures + 1))
fi
# A picture of 4096 x 4096 (a screenshot's) that the memory does not hold is told as such.
printf 'screens 4096x4096\nscreenshot "large-picture.png"\n' >make-large.scenario
printf 'picture p file "large-picture.png"\n' >large-picture.scenario
"$qlxhost" --plugin "$plugin" make-large.scenario >/dev/null 2>&1
short='^qlxhost: large-picture\.scenario:1: the picture does not load: large-picture\.png \(4096 x 4096\): out of memory'
case "$memory" in
  sanitizer)
    before="${ASAN_OPTIONS:-}"
    export ASAN_OPTIONS="${before:+$before:}allocator_may_return_null=1:max_allocation_size_mb=32"
    expect 1 err "$short" --plugin "$plugin" large-picture.scenario
    export ASAN_OPTIONS="$before"
    ;;
  address-space)
    (ulimit -v 200000; "$qlxhost" --plugin "$plugin" large-picture.scenario >out.txt 2>err.txt)
    if [ $? -ne 1 ] || ! grep -Eq "$short" err.txt; then
      echo "FAILED: a picture the memory does not hold: $(head -1 err.txt)"
      failures=$((failures + 1))
    fi
    ;;
esac
mkdir taken.png
expect 1 err '^qlxhost: cannot write taken\.png: Is a directory$' --plugin "$plugin" --screen taken.png ok.scenario
absent taken.png.tmp
# Files may not grow past a few KiB: the PNG fails part-way and is removed.
(trap '' XFSZ; ulimit -f 8; "$qlxhost" --plugin "$plugin" --screen large.png ok.scenario >out.txt 2>err.txt)
if [ $? -ne 1 ] || ! grep -q '^qlxhost: cannot write large\.png: File too large$' err.txt; then
  echo "FAILED: a screenshot that fails part-way: $(head -1 err.txt)"
  failures=$((failures + 1))
fi
absent large.png large.png.tmp no-such-dir/x.png

# Standard output into a file gets each line as it is printed: the first line is there while the
# next step waits to open a FIFO; opening and closing its other end lets the step go on. The waits
# are bounds for a machine that is very busy, not measures of speed.
mkfifo wait.png
printf 'print "first"\npicture p file "wait.png"\n' >wait.scenario
"$qlxhost" --plugin "$plugin" wait.scenario >waiting.txt 2>/dev/null &
waiting=$!
tries=0
while ! grep -qs '^first$' waiting.txt && [ $tries -lt 1200 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
grep -q '^first$' waiting.txt || { echo "FAILED: the first line was not written before the second step"; failures=$((failures + 1)); }
timeout 120 sh -c ': >wait.png'
wait $waiting

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
