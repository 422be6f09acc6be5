#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the demo (demo.png in the project root).
# The demo builds in build-demo, without tests or benchmarks; `build` is left to the commands of
# the README (CMake keeps each folder's options, so the two must not share one).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build-demo -DMIRAGE_TESTS=OFF -DMIRAGE_BENCH=OFF
./build-demo/tools/mirage demo "$@"
