#!/usr/bin/env bash
# Builds the program (release) and the simulated unit beside it, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages

build="${BRIMVALEX_RUN_BUILD:-build/release}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIMVALEX_TESTS=OFF $(cmake_launcher_args)
cmake --build "$build" -j "${BRIMVALEX_JOBS:-$(nproc)}" --target brimvalex brimvalex_support brimvalex-unitsim

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "brimvalex needs a desktop: no DISPLAY or WAYLAND_DISPLAY is set, so the program was built but not started."
  exit 1
fi
exec "$build/bin/brimvalex" "$@"
