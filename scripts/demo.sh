#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the demo (demo.png in the project root).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DMIRAGE_TESTS=OFF -DMIRAGE_BENCH=OFF
./build/tools/mirage demo "$@"
