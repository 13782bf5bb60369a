#!/bin/sh
# The help in the plugin package (mac/help/index.html, which a Mac build packages as it is) is
# what qlxhost --describe-html writes for the plugin built here.
#   help_page.sh QLXHOST PLUGIN HELP
set -u
qlxhost="$1" plugin="$2" help="$3"
if "$qlxhost" --plugin "$plugin" --describe-html | cmp -s - "$help"; then
  echo "$help: the class's help as qlxhost --describe-html writes it"
  exit 0
fi
echo "$help is not what qlxhost --describe-html writes; after changing the class or its words, run"
echo "  build/dev/tools/qlxhost --describe-html > mac/help/index.html"
"$qlxhost" --plugin "$plugin" --describe-html | diff "$help" - | head -20
exit 1
