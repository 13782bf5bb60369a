#!/usr/bin/env bash
# The help's checks find the faults they are there for, on a page that has each (faulty/): a
# link to a page that is not in the folder, a link to a place the page does not have, a link out
# of the folder, a picture that is not there, a program that is not the one its example plays
# and one that names no example, a line too long for its box and a box wider than the window.
#   faults.sh TESTS_HELP_DIR WORK_DIR
set -uo pipefail
here="$1" work="$2"
rm -rf "$work"
mkdir -p "$work"
failures=0
# expect CHECK MESSAGE...: the check fails, and says each message (a fixed text) on a line.
expect() {
  local check="$1" output status
  shift
  output=$(bash "$here/$check" "$@" 2>&1)
  status=$?
  echo "$output" >"$work/${check%.sh}.txt"
  if [ "$status" -eq 0 ]; then
    echo "FAILED: $check passes the faulty page:"
    echo "$output"
    failures=$((failures + 1))
  fi
}
says() {
  if ! grep -qF -- "$2" "$work/${1%.sh}.txt"; then
    echo "FAILED: ${1} does not say: $2"
    sed 's/^/  | /' "$work/${1%.sh}.txt"
    failures=$((failures + 1))
  fi
}

expect links.sh "$here/faulty"
says links.sh 'FAILED: index.html: href "nowhere.html": no nowhere.html in the help folder'
says links.sh 'FAILED: index.html: href "index.html#nothing": index.html has no element with the id nothing'
says links.sh 'FAILED: index.html: href "https://example.org/" points out of the help folder'
says links.sh 'FAILED: index.html: src "gone.png": no gone.png in the help folder'

expect programs.sh "$here/faulty" "$here/faulty-examples"
says programs.sh 'FAILED: the help'"'"'s program shown is not what'
says programs.sh 'FAILED: index.html: a code block names no example'

expect browser.sh "$here/faulty" "$work/shots" "$work/browser"
says browser.sh 'FAILED: index.html: the picture gone.png does not load'
says browser.sh 'FAILED: index.html: <pre> "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" holds'
says browser.sh 'FAILED: index.html: <div> "a box wider than the window" reaches 11'

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "the help's checks fail the faulty page with each fault named"
