#!/usr/bin/env bash
# Installs the peers (Debian's chromium and webkit2gtk-driver, Playwright from the npm registry),
# builds our side and runs the comparison under a virtual display.
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
build=${BUILD:-$root/build-test}

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
for package in chromium webkit2gtk-driver xvfb xauth; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ -n "${missing[*]:-}" ]; then
  "${as_root[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
command -v node >/dev/null && command -v npm >/dev/null ||
  { echo "peers: Node.js 18 or later with npm is needed" >&2; exit 1; }
[ -d node_modules/playwright-core ] || npm install --no-audit --no-fund --silent

"$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_peers_ours
xvfb-run -a -s "-screen 0 1280x1024x24" node peers.mjs "$build/bench/bench_peers_ours" "$@"
