#!/usr/bin/env bash
# The layers' link checks (qlx_layer_link_check, cmake/PluginLayers.cmake) on a small plugin of
# three layers, low, mid and top: with every call going down, each layer's check links; with a
# call from low up to top, low's check fails to link on that name while top's, which holds both
# layers, still links.
#   layer_links.sh CMAKE SOURCE_DIR GENERATOR CXX_COMPILER
set -euo pipefail
cmake="$1" generator="$3" cxx="$4"
reader="$2/cmake/PluginLayers.cmake"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A plugin whose low layer calls LOW_CALLS (a function of its own, or top's).
plugin() {
  local dir="$tmp/$1" call="$2"
  mkdir -p "$dir/docs" "$dir/cmake" "$dir/low" "$dir/mid" "$dir/top"
  cp "$reader" "$dir/cmake/"
  cat >"$dir/docs/internals.md" <<'EOF'
| folder | what | may include | build target |
|---|---|---|---|
| `low/` | the bottom layer | nothing | `qlx_low` |
| `mid/` | the middle | `low/` | `qlx_mid` |
| `top/` | the frame | `mid/` | `qlx_top` |
EOF
  cat >"$dir/low/Low.cpp" <<EOF
int lowOwn() { return 1; }
int top();
int low() { return $call() + 1; }
EOF
  echo 'int low(); int mid() { return low() + 1; }' >"$dir/mid/Mid.cpp"
  echo 'int mid(); int top() { return mid() + 1; }' >"$dir/top/Top.cpp"
  cat >"$dir/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.22)
project(layers CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(cmake/PluginLayers.cmake)
foreach(folder IN LISTS QLX_PLUGIN_LAYERS)
  file(GLOB sources ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${QLX_LAYER_TARGET_${folder}} OBJECT ${sources})
  qlx_layer_link_check(${folder})
endforeach()
EOF
  "$cmake" -S "$dir" -B "$dir/build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log"; exit 1; }
}

# Builds the link check of LAYER in the plugin DIR; its output is in $out.
linkCheck() {
  out=$("$cmake" --build "$tmp/$1/build" --target "qlx_$2_link_check" 2>&1)
}

failures=0
failure() {
  echo "$1"
  [ -z "${2:-}" ] || echo "$2"
  failures=$((failures + 1))
}

plugin down lowOwn
for layer in low mid top; do
  linkCheck down "$layer" || failure "every call goes down, yet the link check of $layer fails:" "$out"
done

plugin up top
if linkCheck up low; then
  failure "low calls top, the layer above it, and its link check links: no undefined name is refused" "$out"
elif ! grep -qE "undefined (reference to .|symbol: )top\(\)" <<<"$out"; then
  failure "low's link check fails, but not on its call of top():" "$out"
fi
linkCheck up top || failure "top's link check holds every layer low calls, yet it fails:" "$out"

[ "$failures" -eq 0 ] && echo "the link checks: every layer links when the calls go down; a call from low up to top fails low's link on top()"
exit $((failures > 0))
