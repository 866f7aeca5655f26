#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the formatting check,
# the normal build, the install test of its Debian package, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short pass of
# the fuzz targets. Each stage says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

stage_start=$SECONDS
stage() {
  [ -z "${stage_name:-}" ] || echo "== $stage_name: $((SECONDS - stage_start)) s =="
  stage_name=$1
  stage_start=$SECONDS
  echo "== $stage_name =="
}

stage "the Debian packages the build needs"
bash scripts/install-deps.sh

stage "the formatting"
bash scripts/check-format.sh

stage "tests"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONAVEL_WERROR=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

stage "the Debian package, installed into a folder of its own"
deb=$(bash scripts/build-package.sh)
bash scripts/test-package.sh "$deb"

# Optimised a little: at -O0 the measurement's matrix code runs ten times
# slower under the sanitizers and the stage took most of the run. -O1 keeps
# the checks, the frame pointers and the assertions. The benchmarks are built
# in the first tree only: they test nothing here.
stage "tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONAVEL_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DSONAVEL_WERROR=ON -DSONAVEL_BENCH=OFF
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

stage "fuzz smoke pass"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONAVEL_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DSONAVEL_WERROR=ON
cmake --build build/fuzz -j "$jobs"
ctest --test-dir build/fuzz --output-on-failure -j "$jobs"

stage "all passed"
echo "== every stage: $SECONDS s =="
