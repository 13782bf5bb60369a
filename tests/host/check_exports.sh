#!/usr/bin/env bash
# The plugin library defines exactly one dynamic symbol of its own: REALPluginMain.
set -euo pipefail
symbols=$(nm -D --defined-only "$1" | awk '{print $3}' | grep -v -E '^(_init|_fini|__bss_start|_edata|_end)$' || true)
if [ "$symbols" != "REALPluginMain" ]; then
  echo "unexpected exports:"; echo "$symbols"; exit 1
fi
echo "exports: $symbols"
