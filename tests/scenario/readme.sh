#!/bin/sh
# Every folder the README names (a path in backticks ending in /) exists, examples/ among them.
#   readme.sh SOURCE_DIR
set -eu
root="$1"
folders=$(grep -o '`[A-Za-z0-9_./-]*/`' "$root/README.md" | tr -d '`' | sort -u)
echo "$folders" | grep -qx 'examples/'
missing=0
for folder in $folders; do
  [ -d "$root/$folder" ] || { echo "README names $folder, which does not exist"; missing=1; }
done
exit $missing
