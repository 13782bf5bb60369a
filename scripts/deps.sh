#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the tools need, when any is missing.
#   deps.sh [arm64]   arm64: also the cross compiler and the emulator of the arm64 run, ordinary
#                     packages of this machine (the arm64 libraries come from arm64-sysroot.sh)
set -euo pipefail
# The second line is the Mac build's: LLVM's Mach-O tools, libc++'s headers, the C library's
# headers for arm64 (the Apple slices compile against glibc's), and zip for the package. The
# third line is the package's help: cmark renders its Markdown pages, the tests look at them in
# chromium (headless).
packages=(build-essential cmake ninja-build pkg-config clang lld llvm
          llvm-14 lld-14 libc++-14-dev libc++abi-14-dev libc6-dev-arm64-cross zip unzip
          cmark chromium
          libicu-dev libpixman-1-dev libgd-dev libffi-dev libpng-dev
          libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libobjc-12-dev)
if [ "${1:-}" = arm64 ]; then
  packages+=(g++-aarch64-linux-gnu libobjc-12-dev-arm64-cross qemu-user-static)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
