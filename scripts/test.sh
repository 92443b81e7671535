#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build-test
cd build-test
# The toolkit and the engine keep their one-time allocations until exit; only real errors count.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 900
