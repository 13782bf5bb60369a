#!/usr/bin/env bash
# Looks at every page of the help folder in chromium (headless, as scripts/deps.sh installs it)
# in a window 1024 pixels wide: the page loads, has a title and text, every picture loads and is
# shown at its own size, and nothing on it reaches past the window's width or is cut in a box
# narrower than what it holds. Then writes a screenshot of each whole page to SHOTS/PAGE.png.
# The checks run in a copy of the folder, each page given a script that measures it once it has
# loaded and writes what it found into the page, which chromium hands back (--dump-dom).
#   browser.sh HELP_DIR SHOTS WORK_DIR    (CHROMIUM names another browser; default: chromium)
set -uo pipefail
help="$1" shots="$2" work="$3"
chromium="${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
if [ -z "$chromium" ] || [ ! -x "$chromium" ]; then
  echo "FAILED: no chromium to look at the pages with; scripts/deps.sh installs it"
  exit 1
fi
width=1024
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
rm -rf "$work" "$shots"
mkdir -p "$work/pages" "$shots"
work=$(cd "$work" && pwd) help=$(cd "$help" && pwd)
cp "$help"/* "$work/pages/"

# As root in a container chromium has no sandbox to start; the shared memory of a container is
# small. Each run its own profile, so that runs beside it (other builds) do not meet it. The
# virtual time lets the page finish loading and run its scripts, however busy the machine is.
browse() {
  "$chromium" --headless --no-sandbox --disable-gpu --disable-dev-shm-usage --no-first-run \
    --no-default-browser-check --disable-extensions --hide-scrollbars --user-data-dir="$work/profile" \
    --virtual-time-budget=60000 "$@" 2>>"$work/chromium.log"
}

read -r -d '' measure <<'SCRIPT'
<script>
addEventListener('load', function () {
  var out = [], width = document.documentElement.clientWidth;
  function what(e) {
    var text = (e.textContent || '').replace(/\s+/g, ' ').trim().slice(0, 40);
    return '<' + e.tagName.toLowerCase() + (e.id ? ' id=' + e.id : '') + '> "' + text + '"';
  }
  if (!document.title) out.push('FAIL the page has no title');
  if (!document.body.innerText.trim()) out.push('FAIL the page shows no text');
  Array.prototype.forEach.call(document.images, function (img) {
    var name = img.getAttribute('src');
    if (!img.complete || img.naturalWidth === 0)
      out.push('FAIL the picture ' + name + ' does not load');
    else if (img.width !== img.naturalWidth || img.height !== img.naturalHeight)
      out.push('FAIL the picture ' + name + ' is shown at ' + img.width + ' x ' + img.height +
               ', its size is ' + img.naturalWidth + ' x ' + img.naturalHeight);
  });
  Array.prototype.forEach.call(document.body.querySelectorAll('*'), function (e) {
    var right = e.getBoundingClientRect().right;
    if (right > width + 0.5)
      out.push('FAIL ' + what(e) + ' reaches ' + Math.ceil(right) + ' px, past the window width ' + width);
    else if (e.clientWidth > 0 && e.scrollWidth > e.clientWidth + 1)
      out.push('FAIL ' + what(e) + ' holds ' + e.scrollWidth + ' px in a box ' + e.clientWidth + ' wide');
  });
  out.push('MEASURED ' + document.documentElement.scrollHeight + ' ' + document.images.length);
  var report = document.createElement('pre');
  report.id = 'qlx-measured';
  report.textContent = out.join('\n');
  document.body.appendChild(report);
});
</script>
SCRIPT

pages=0
for page in "$help"/*.html; do
  name=$(basename "$page" .html)
  pages=$((pages + 1))
  copy="$work/pages/$name.html"
  MEASURE="$measure" awk '/<\/body>/ && !done { print ENVIRON["MEASURE"]; done = 1 } { print }' "$page" >"$copy"
  browse --window-size=$width,800 --dump-dom "file://$copy" >"$work/$name.dom"
  sed -n '/<pre id="qlx-measured">/,/<\/pre>/p' "$work/$name.dom" |
    sed -e 's/<[^>]*>//g' -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e 's/&amp;/\&/g' >"$work/$name.measured"
  measured=$(grep '^MEASURED ' "$work/$name.measured")
  if [ -z "$measured" ]; then
    fail "$name.html: did not load in chromium, or its measuring script did not run (see $work)"
    continue
  fi
  before=$failures
  while IFS= read -r line; do fail "$name.html: ${line#FAIL }"; done < <(grep '^FAIL ' "$work/$name.measured")
  read -r _ height pictures <<<"$measured"
  browse --window-size=$width,"$height" --screenshot="$shots/$name.png" "file://$help/$name.html" >/dev/null
  if [ ! -s "$shots/$name.png" ]; then
    fail "$name.html: chromium wrote no screenshot"
  elif [ "$failures" -eq "$before" ]; then
    echo "$name.html: loads, $pictures picture(s) at their size, fits $width px; screenshot $shots/$name.png ($width x $height)"
  fi
done
[ "$pages" -gt 0 ] || fail "$help holds no page"
if [ "$failures" -ne 0 ]; then exit 1; fi
echo "$help: all $pages pages looked at in $("$chromium" --version 2>/dev/null | head -n 1)"
