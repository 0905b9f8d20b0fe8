#!/usr/bin/env bash
# Sets up what is missing, builds and starts the album designer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target Velmora
exec ./build/default/Velmora "$@"
