#!/usr/bin/env bash
# The help in the repository (mac/help, which the package takes as it is, on a Mac too) is the
# help the build renders: the same files, byte for byte, and no other.
#   current.sh BUILT COMMITTED
set -uo pipefail
built="$1" committed="$2"
if diff -r "$committed" "$built" >/dev/null; then
  echo "$committed: the help as the build renders it ($(ls "$built" | paste -s -d ' '))"
  exit 0
fi
echo "$committed is not the help the build renders into $built; after changing the pages, the class's"
echo "words or the default scenario, build and run"
echo "  rm -rf mac/help && cp -r build/dev/help mac/help"
diff -r "$committed" "$built" | head -40
exit 1
