#!/usr/bin/env bash
# The build's reading of the layout table (cmake/PluginLayers.cmake), run on small tables: the
# layers in the table's order with what each uses and reaches, and a row it cannot read stopping
# the configuration at that row's line.
#   layer_table.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake="$1"
reader="$2/cmake/PluginLayers.cmake"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Line 5 is the first row; the prose around the rows holds a semicolon and a bracket, which must
# not join lines.
table() {
  cat <<'EOF'
# Internals

| folder | what | may include | build target |
|---|---|---|---|
| `sdk/` | the host interface; its numbers [and layouts] | nothing | |
| `low/` | the bottom layer; nothing of the plugin below it | `sdk/` | `qlx_low` |
| `mid/` | the middle | `sdk/`, `low/` | `qlx_mid` |
| `top/` | the frame | `mid/`, the frameworks | `qlx_top` |
| `tests/` | the suites | anything | |
EOF
}

# Configures a project that reads the table given on stdin and prints what it read.
configure() {
  local dir="$tmp/$1"
  mkdir -p "$dir/docs" "$dir/cmake" "$dir/low" "$dir/mid" "$dir/top"
  cat > "$dir/docs/internals.md"
  cp "$reader" "$dir/cmake/"
  cat > "$dir/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.22)
project(layers NONE)
include(cmake/PluginLayers.cmake)
foreach(folder IN LISTS QLX_PLUGIN_LAYERS)
  message(STATUS "layer ${folder} ${QLX_LAYER_TARGET_${folder}} uses [${QLX_LAYER_USES_${folder}}] reaches [${QLX_LAYER_REACHES_${folder}}]")
endforeach()
EOF
  "$cmake" -S "$dir" -B "$dir/build" 2>&1
}

failures=0
# cmake wraps its messages: the output is compared as one line, its blanks and line ends joined.
# The joined text is a here-string, so grep stopping at the first match breaks no pipe.
expect() {
  local name="$1" want="$2" got="$3"
  if ! grep -qF -- "$want" <<<"$(tr -s ' \n' ' ' <<<"$got")"; then
    echo "$name: expected \"$want\" in:"
    echo "$got"
    failures=$((failures + 1))
  fi
}

out=$(table | configure read) || true
expect read "-- layer low qlx_low uses [] reaches []" "$out"
expect read "-- layer mid qlx_mid uses [low] reaches [low]" "$out"
expect read "-- layer top qlx_top uses [mid] reaches [mid;low]" "$out"

# name @ sed expression on the table @ the error expected
while IFS='@' read -r name edit want; do
  if out=$(table | sed -e "$edit" | configure "$name"); then
    echo "$name: the configuration went on"
    failures=$((failures + 1))
  fi
  expect "$name" "$want" "$out"
done <<'EOF'
upward@s#`sdk/`, `low/` | `qlx_mid`#`top/` | `qlx_mid`#@internals.md:7: mid/ may include top/, which is not below it
target@s#`qlx_top`#qlx top#@internals.md:8: the build target of top/ is one `qlx_name`, not "qlx top"
cells@s#| the frame | `mid/`, the frameworks |#| the frame, `mid/` |#@internals.md:8: a row of the layout table is | `folder/` | what | may include | build target |
folder@s#`low/` | the bottom#`gone/` | the bottom#@internals.md:6: the layer gone/ has no folder
EOF

[ "$failures" -eq 0 ] && echo "the layout table read as the build reads it: 1 table and 4 broken rows"
exit $((failures > 0))
