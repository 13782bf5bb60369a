#!/usr/bin/env bash
# Installs what is missing, builds the plain configuration and runs qlxhost with its arguments.
# The build's output goes to standard error, so that standard output is what qlxhost prints, and
# qlxhost runs in the caller's directory, so that relative paths mean what the caller meant.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
{
  bash "$root/scripts/deps.sh"
  cmake -S "$root" --preset dev
  cmake --build "$root/build/dev" --target qlxhost OverlayQLX
} 1>&2
exec "$root/build/dev/tools/qlxhost" --plugin "$root/build/dev/libOverlayQLX.so" "$@"
