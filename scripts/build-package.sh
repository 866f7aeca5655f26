#!/usr/bin/env bash
# Builds Sonavel's Debian package from the release build, building what the
# package holds if need be, and prints the path of the .deb (all else goes to
# standard error, so that deb=$(bash scripts/build-package.sh) works).
set -euo pipefail
cd "$(dirname "$0")/.."
{
  bash scripts/install-deps.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build/release -j "$(nproc)" --target package_contents
} >&2
log=$(cd build/release && cpack -G DEB)
echo "$log" >&2
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$log")
[ -f "$deb" ] || { echo "build-package: cpack made no .deb" >&2; exit 1; }
echo "$deb"
