#!/usr/bin/env bash
# In the build that sends as on the real OS, the plugin reaches methods only through that OS's
# entry points, which it imports from the library standing in for that OS's runtime, as it
# imports them from libobjc there; nothing of this runtime's own lookup.
set -euo pipefail
plugin="$1"
runtime="$2"
entries=(objc_msgSend objc_msgSend_stret objc_msgSend_fpret objc_msgSendSuper objc_msgSendSuper_stret)
mapfile -t imports < <(nm -D --undefined-only "$plugin" | awk '$2 ~ /^objc_msg/ {print $2}')
mapfile -t exported < <(nm -D --defined-only "$runtime" | awk '$2 == "T" && $3 ~ /^objc_msg/ {print $3}')
failures=()
for name in "${imports[@]}"; do
  [[ " ${entries[*]} " == *" $name "* ]] || failures+=("$plugin imports $name, which the real OS's runtime does not have")
done
[[ " ${imports[*]} " == *" objc_msgSend "* ]] || failures+=("$plugin does not import objc_msgSend")
for name in "${entries[@]}"; do
  [[ " ${exported[*]} " == *" $name "* ]] || failures+=("$runtime does not export $name")
done
if [ ${#failures[@]} -gt 0 ]; then
  printf '%s\n' "${failures[@]}"
  exit 1
fi
echo "the plugin sends through ${imports[*]}, from $(basename "$runtime")"
