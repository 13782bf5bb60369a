#!/usr/bin/env bash
# Installs what is missing, builds the plain configuration and runs qlxhost with its arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
exec build/dev/tools/qlxhost --plugin build/dev/libOverlayQLX.so "$@"
