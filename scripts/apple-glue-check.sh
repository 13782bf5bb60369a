#!/usr/bin/env bash
# Builds the plugin, the stand-in and the tests with the message glue's branch for the real OS,
# which sends through objc_msgSend and its variants (here the x86-64 shim of them over GCC's
# lookup, platform/objc/apple), and runs the whole suite on it. The shim needs the calling
# convention it was written for, the real OS's on x86-64: on another processor this says so and
# stops without a verdict of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(uname -m)" != x86_64 ]; then
  echo "apple-glue: not run, the shim of the real OS's entry points is x86-64 code and this machine is $(uname -m)"
  exit 0
fi
cmake --preset apple-glue
cmake --build --preset apple-glue
ctest --preset apple-glue
echo "apple-glue: the whole suite passed with the glue's branch for the real OS, sending through objc_msgSend and its variants"
