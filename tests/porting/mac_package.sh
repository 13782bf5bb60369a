#!/usr/bin/env bash
# scripts/mac-package.sh packages a Mac universal library of the arm64 and x86_64 slices, and
# nothing less: a library of one slice (arm64 alone would reach no Intel Mac) and the Linux
# library built here against the stand-in are refused, and no package is written for them. The
# slices are a small library built for each Mac processor; the help is a folder of the test's
# own, one page.
#   mac_package.sh SOURCE_DIR LINUX_LIBRARY   (QLX_CLANG names clang, LIPO llvm-lipo)
set -euo pipefail
package="$1/scripts/mac-package.sh" linux="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo 'int REALPluginMain(void) { return 0; }' >"$tmp/main.c"
for arch in arm64 x86_64; do
  "$QLX_CLANG" --target="$arch-apple-macos11.0" -shared -nostdlib -fuse-ld=lld -o "$tmp/$arch.dylib" "$tmp/main.c"
done
"$LIPO" -create "$tmp/arm64.dylib" "$tmp/x86_64.dylib" -output "$tmp/universal.dylib"
mkdir "$tmp/help"
echo '<p>help</p>' >"$tmp/help/index.html"

failures=0
failure() {
  echo "$1"
  echo "$out"
  failures=$((failures + 1))
}

out=$(bash "$package" "$tmp/universal.dylib" "$tmp/help" "$tmp/universal.xojo_plugin" 2>&1) ||
  failure "both slices, and the package is refused:"
[ -s "$tmp/universal.xojo_plugin" ] || failure "both slices, and no package is written:"

# library | the slices the refusal names
while IFS='|' read -r library slices; do
  output="$tmp/$(basename "$library").xojo_plugin"
  if out=$(bash "$package" "$library" "$tmp/help" "$output" 2>&1); then
    failure "$library (slices: $slices) is packaged:"
  elif ! grep -qF "not a Mac universal library with arm64 and x86_64 (slices: $slices)" <<<"$out"; then
    failure "$library is refused, but not for its slices ($slices):"
  fi
  [ ! -e "$output" ] || failure "a package is written for $library: $output"
done <<EOF
$tmp/arm64.dylib|arm64
$tmp/x86_64.dylib|x86_64
$linux|none
EOF

[ "$failures" -eq 0 ] && echo "mac-package.sh: both slices packaged; arm64 alone, x86_64 alone and the Linux library refused"
exit $((failures > 0))
