#!/usr/bin/env bash
# Makes the help folder of the plugin package: each Markdown page of PAGES (docs/help) rendered
# by cmark, the class's reference as qlxhost writes it from the class's own words, every page in
# the same frame with the links between them; and overlay.png, the part of the default scenario's
# screen around the overlay, at its size. Pages and pictures only, no subfolder.
#   help-pages.sh QLXHOST PLUGIN PNG_CROP PAGES OUTPUT
set -euo pipefail
qlxhost="$1" plugin="$2" crop="$3" pages="$4" output="$5"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$output"
mkdir -p "$output"

# The page NAME.html around a body of HTML; its title is the body's first heading, without tags.
frame() {
  local name="$1" body="$2" title
  title=$(sed -n 's:^<h1>\(.*\)</h1>$:\1:p' "$body" | head -n 1 | sed 's/<[^>]*>//g')
  if [ -z "$title" ]; then
    echo "help-pages.sh: $name: the page starts with no heading to title it" >&2
    exit 1
  fi
  {
    printf '%s\n' '<!DOCTYPE html>' '<html lang="en">' '<head>' '<meta charset="utf-8">'
    printf '<title>%s</title>\n' "$title"
    cat <<'STYLE'
<style>
body { font-family: -apple-system, Helvetica, Arial, sans-serif; line-height: 1.45; max-width: 46em; margin: 1.5em auto; padding: 0 1em; color: #222; }
nav { border-bottom: 1px solid #ccc; padding-bottom: 0.5em; }
nav a { margin-right: 1.2em; }
pre { background: #f3f3f3; padding: 0.6em 0.8em; overflow-x: auto; }
code { font-family: Menlo, Monaco, monospace; font-size: 0.92em; }
dt { margin-top: 1em; font-weight: bold; }
dd { margin-left: 1.5em; }
img { display: block; margin: 0.5em 0; }
</style>
STYLE
    printf '%s\n' '</head>' '<body>'
    printf '%s\n' '<nav><a href="index.html">OverlayQLX</a><a href="reference.html">Reference</a><a href="mac.html">On the Mac</a></nav>'
    cat "$body"
    printf '%s\n' '</body>' '</html>'
  } >"$output/$name.html"
}

for page in "$pages"/*.md; do
  name=$(basename "$page" .md)
  cmark "$page" >"$work/$name.body"
  frame "$name" "$work/$name.body"
done
"$qlxhost" --plugin "$plugin" --describe-html >"$work/reference.body"
frame reference "$work/reference.body"

# The default scenario writes the whole screen, 1440 x 900; the page shows the part with the
# other application's window and the overlay, dragged to 500, 250 (240 x 240), and its shadow.
(cd "$work" && "$qlxhost" --plugin "$plugin" >printed.txt)
"$crop" "$work/overlay.png" "$output/overlay.png" 160 110 640 440
