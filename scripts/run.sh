#!/usr/bin/env bash
# Installs what the build needs, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZW_BUILD_TESTS=OFF \
  -DZW_BUILD_BENCHMARKS=OFF "$@"
cmake --build build
exec build/shell/zelvanowap
