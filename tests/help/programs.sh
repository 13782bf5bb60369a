#!/usr/bin/env bash
# Every program the help shows is one an example plays: each code block of a page names its
# example (```NAME in the page's Markdown), and the blocks naming an example, in the order of the
# pages and of the blocks in them, are the lines starting "#>" of examples/NAME.scenario. The
# example's own test compares what it prints, so the help cannot show what the plugin does not do.
#   programs.sh HELP_DIR EXAMPLES_DIR
set -uo pipefail
help="$1" examples="$2"
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each line of each code block as "PAGE NAME<tab>LINE", NAME empty for a block that names none.
for page in "$help"/*.html; do
  awk -v page="$(basename "$page")" '
    /<pre><code/ {
      inside = 1; name = ""
      if (match($0, /class="language-[^"]*"/)) name = substr($0, RSTART + 16, RLENGTH - 17)
      sub(/.*<pre><code[^>]*>/, "")
    }
    inside {
      last = sub(/<\/code><\/pre>.*/, "")
      if (!last || $0 != "") print page " " name "\t" $0
      if (last) inside = 0
    }' "$page"
done | sed -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e 's/&amp;/\&/g' >"$work/blocks"

blocks=0
while IFS= read -r name; do
  blocks=$((blocks + 1))
  if [ -z "$name" ]; then
    fail "$(cut -f1 "$work/blocks" | grep ' $' | head -n 1 | cut -d' ' -f1): a code block names no example"
    continue
  fi
  scenario="$examples/$name.scenario"
  if [ ! -f "$scenario" ]; then
    fail "a code block names the example $name, and there is no $scenario"
    continue
  fi
  grep -P "^\S+ \Q$name\E\t" "$work/blocks" | cut -f2- >"$work/shown"
  sed -n -e 's/^#> //p' -e 's/^#>$//p' "$scenario" >"$work/played"
  if ! diff -u "$work/played" "$work/shown" >"$work/diff"; then
    fail "the help's program $name is not what $scenario plays (its \"#>\" lines):"
    cat "$work/diff"
  fi
done < <(cut -f1 "$work/blocks" | cut -d' ' -f2- | awk '!seen[$0]++')
if [ "$failures" -ne 0 ]; then exit 1; fi
echo "$help: every program shown ($blocks) is the one its example in $examples plays"
