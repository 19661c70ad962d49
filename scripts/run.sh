#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
if [ -x build/bin/suirei ]; then
  exec build/bin/suirei "$@"
fi
# Until the windowed program is built, show the engine on the start position.
exec build/bin/srtool perft 3
