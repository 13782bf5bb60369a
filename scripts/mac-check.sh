#!/usr/bin/env bash
# CI's Mac step: the mac-check preset builds the plugin for both Mac processors with clang and
# lld against text stubs of the Mac's libraries, joins the slices into one universal
# OverlayQLX.dylib, packages it as OverlayQLX.xojo_plugin, then checks the universal file and
# the package. Any failure fails the step.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
cmake --preset mac-check
cmake --build --preset mac-check
ctest --preset mac-check
echo "mac-check: both Mac slices built, joined, checked and packaged in $(($(date +%s) - start)) s"
