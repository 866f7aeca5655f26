#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the normal build, the
# install test of its Debian package, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short pass of the fuzz targets (the WAV
# reader, the decoder).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

echo "== tests =="
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONAVEL_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== the Debian package, installed into a folder of its own =="
deb=$(bash scripts/build-package.sh)
bash scripts/test-package.sh "$deb"

echo "== tests with AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONAVEL_SANITIZE=ON \
  -DSONAVEL_WERROR=ON
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== fuzz smoke pass =="
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONAVEL_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DSONAVEL_WERROR=ON
cmake --build build/fuzz -j "$jobs"
ctest --test-dir build/fuzz --output-on-failure
