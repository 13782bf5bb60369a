#!/usr/bin/env bash
# Every page of the help folder has a title and a body with text, and every link and picture it
# names is found inside the folder: a file beside it (the IDE reads no subfolder), and for a link
# to a place in a page, an element of that id in it. Links out of the folder are faults too.
#   links.sh HELP_DIR
set -uo pipefail
help="$1"
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

[ -s "$help/index.html" ] || fail "$help has no index.html, which the IDE opens"
for entry in "$help"/*; do
  [ -f "$entry" ] || fail "$entry: not a page or a picture (the IDE reads no subfolder)"
done
pages=0 targets=0
for page in "$help"/*.html; do
  [ -f "$page" ] || continue
  pages=$((pages + 1))
  name=$(basename "$page")
  grep -q '<title>[^<]' "$page" || fail "$name has no title"
  text=$(sed -e '1,/<body>/d' -e 's/<[^>]*>//g' "$page" | tr -d '[:space:]')
  [ -n "$text" ] || fail "$name is empty"
  while IFS= read -r ref; do
    targets=$((targets + 1))
    kind=${ref%%=*} target=${ref#*=\"}
    target=${target%\"}
    file=${target%%#*} place=""
    [ "$file" != "$target" ] && place=${target#*#}
    [ -z "$file" ] && file="$name"
    case "$file" in
      */* | *:* | .*) fail "$name: $kind \"$target\" points out of the help folder"; continue ;;
    esac
    if [ ! -f "$help/$file" ]; then
      fail "$name: $kind \"$target\": no $file in the help folder"
    elif [ -n "$place" ] && ! grep -q "id=\"$place\"" "$help/$file"; then
      fail "$name: $kind \"$target\": $file has no element with the id $place"
    fi
  done < <(grep -o -E '(href|src)="[^"]*"' "$page")
done
[ "$pages" -gt 0 ] || fail "$help holds no page"
if [ "$failures" -ne 0 ]; then exit 1; fi
echo "$help: $pages pages, each with a title and text; all $targets links and pictures found in the folder"
