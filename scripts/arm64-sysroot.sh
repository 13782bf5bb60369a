#!/usr/bin/env bash
# Makes the arm64 sysroot that the cross build compiles against and the emulator runs in:
# Debian's arm64 packages of the libraries the build links, unpacked into build/arm64/sysroot.
#
# The machine's own packages stay as they are: apt runs with a configuration of its own under
# build/arm64/apt (its own architecture, package lists, cache, and an empty status file as the
# record of what is installed), so it only resolves and downloads; dpkg-deb unpacks each package
# into the sysroot, and nothing is registered with the machine's dpkg. The sysroot is remade only
# when this script or its package list changes; the downloads are kept for the next time.
#   arm64-sysroot.sh [OUTPUT_DIR]   (default build/arm64 under the repository)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/arm64}"
apt_dir="$out/apt" sysroot="$out/sysroot"

# What the build links (headers, libraries, pkg-config and CMake files; Google Benchmark for a
# build of the benchmarks) and what its programs load at run time, the sanitizers' runtimes among
# them; apt adds what these depend on.
packages=(libicu-dev libpixman-1-dev libgd-dev libffi-dev libpng-dev zlib1g-dev
          libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libobjc4 libstdc++6 libasan8 libubsan1)

stamp="$(cat "$0"; printf '%s\n' "${packages[@]}")"
stamp="$(printf '%s' "$stamp" | sha256sum | cut -d' ' -f1)"
if [ -f "$sysroot/.made-by" ] && [ "$(cat "$sysroot/.made-by")" = "$stamp" ]; then
  echo "arm64 sysroot up to date: $sysroot"
  exit 0
fi

rm -rf "$apt_dir/sources.list.d"
mkdir -p "$apt_dir"/{state/lists/partial,cache/archives/partial,sources.list.d,preferences.d,conf.d,log}
: >"$apt_dir/state/status"
# The machine's Debian sources, as they are: the same archives and keys, read for arm64.
count=0
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] && grep -qi debian "$file" || continue
  count=$((count + 1))
  cp "$file" "$apt_dir/sources.list.d/$count-$(basename "$file")"
done
if [ "$count" -eq 0 ]; then
  echo "$0: no Debian archive in /etc/apt/sources.list or /etc/apt/sources.list.d" >&2
  exit 1
fi
cat >"$apt_dir/apt.conf" <<EOF
APT::Architecture "arm64";
APT::Architectures { "arm64"; };
APT::Install-Recommends "false";
Acquire::Languages "none";
Dir::State "$apt_dir/state";
Dir::State::status "$apt_dir/state/status";
Dir::Cache "$apt_dir/cache";
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::Etc::Preferences "/dev/null";
Dir::Etc::PreferencesParts "$apt_dir/preferences.d";
Dir::Etc::Parts "$apt_dir/conf.d";
Dir::Etc::Main "/dev/null";
Dir::Log "$apt_dir/log";
EOF
apt_get() { APT_CONFIG="$apt_dir/apt.conf" apt-get -q "$@"; }

echo "arm64 sysroot: package lists"
apt_get update >"$out/apt-update.log" || { cat "$out/apt-update.log" >&2; exit 1; }
# Against the empty status, apt lists every package the set needs; those are downloaded.
apt_get install -s -y "${packages[@]}" >"$out/apt-resolve.log" || { cat "$out/apt-resolve.log" >&2; exit 1; }
mapfile -t chosen < <(awk '/^Inst / {print $2 "=" substr($3, 2)}' "$out/apt-resolve.log")
echo "arm64 sysroot: ${#chosen[@]} packages"
apt_get install -d -y "${packages[@]}" >"$out/apt-download.log" || { cat "$out/apt-download.log" >&2; exit 1; }

rm -rf "$sysroot.new"
mkdir -p "$sysroot.new"
for entry in "${chosen[@]}"; do
  name="${entry%%=*}" version="${entry#*=}"
  deb=$(ls "$apt_dir/cache/archives/${name}_${version/:/%3a}_"*.deb 2>/dev/null | head -n1)
  if [ -z "$deb" ]; then
    echo "$0: $name $version was not downloaded" >&2
    exit 1
  fi
  dpkg-deb -x "$deb" "$sysroot.new"
done
# Links that name a path from the root would leave the sysroot when followed on this machine:
# each becomes the same path relative to its own folder.
while IFS= read -r link; do
  target="$(readlink "$link")"
  ln -sfn "$(realpath -s -m --relative-to="$(dirname "$link")" "$sysroot.new$target")" "$link"
done < <(find "$sysroot.new" -type l -lname '/*')
# The arm64 programs that came with the libraries are never run; a shell among them would be
# found by the emulator before the machine's own when an emulated program runs a command.
rm -rf "$sysroot.new/bin" "$sysroot.new/usr/bin" "$sysroot.new/usr/sbin" "$sysroot.new/sbin"
printf '%s' "$stamp" >"$sysroot.new/.made-by"
rm -rf "$sysroot"
mv "$sysroot.new" "$sysroot"
echo "arm64 sysroot made: $sysroot ($(du -sh "$sysroot" | cut -f1))"
