#!/usr/bin/env bash
# Fails, naming the places, when a C++ file of the repository is not laid out
# as .clang-format says. Mend with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
