#!/usr/bin/env bash
# The universal check refuses an import bound to a library that does not have it: a small
# library of both slices that calls CGContextDrawImage, linked once against the stubs and once
# against a copy of them with the name moved into Core Foundation's stub, as a misplaced name
# links here. The check must name that import for the second and not for the first; the small
# library fails other checks of the plugin's file, which this test does not read.
#   misplaced_import.sh SOURCE WORK_DIR   (CLANG names clang; LIPO, NM, OBJDUMP the LLVM tools)
set -euo pipefail
source="$1" work="$2"
rm -rf "$work"
mkdir -p "$work"

echo 'void CGContextDrawImage(void*, double, double, double, double, void*);
int REALPluginMain(void* c) { CGContextDrawImage(c, 0, 0, 1, 1, c); return 0; }' >"$work/main.c"
cp -r "$source/mac/stubs" "$work/stubs"
cp -r "$source/mac/stubs" "$work/misplaced"
frameworks="$work/misplaced/System/Library/Frameworks"
sed -i '/_CGContextDrawImage,/d' "$frameworks/CoreGraphics.framework/CoreGraphics.tbd"
sed -i 's/\(symbols: *\[ \)_CFDictionaryContainsKey,/\1_CGContextDrawImage, _CFDictionaryContainsKey,/' \
  "$frameworks/CoreFoundation.framework/CoreFoundation.tbd"

# Links the small library of both slices against the stubs in $work/STUBS; prints the check.
check() {
  local slices=()
  for arch in arm64 x86_64; do
    "$CLANG" --target="$arch-apple-macos11.0" -shared -fuse-ld=lld -Wl,-syslibroot,"$work/$1" \
      -framework CoreGraphics -framework CoreFoundation -o "$work/$1-$arch.dylib" "$work/main.c"
    slices+=("$work/$1-$arch.dylib")
  done
  "$LIPO" -create "${slices[@]}" -output "$work/$1.dylib"
  bash "$source/mac/check/universal.sh" "$work/$1.dylib" "$work/$1" "$source" || true
}

failures=0
refusal="_CGContextDrawImage is bound to CoreFoundation, but it is CoreGraphics's"
placed=$(check stubs)
if grep -q "_CGContextDrawImage is bound to" <<<"$placed"; then
  echo "the name in its own stub, yet the check refuses its binding:"
  echo "$placed"
  failures=$((failures + 1))
fi
misplaced=$(check misplaced)
for arch in arm64 x86_64; do
  if ! grep -qF "$arch: $refusal" <<<"$misplaced"; then
    echo "$arch: the name in Core Foundation's stub, and the check does not say \"$refusal\":"
    echo "$misplaced"
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] && echo "the universal check: CGContextDrawImage bound to Core Foundation refused in both slices, bound to Core Graphics taken"
exit $((failures > 0))
