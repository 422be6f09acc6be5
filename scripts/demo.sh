#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the demo (in a window, or as
# build-demo/demo.png where there is no display; arguments go to `mirage demo`, with paths from
# the project root). The demo builds in build-demo, without tests or benchmarks; `build` is left
# to the commands of the README (CMake keeps each folder's options, so the two must not share
# one).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build-demo -DMIRAGE_TESTS=OFF -DMIRAGE_BENCH=OFF
if (($# == 0)); then
  # Run from the build folder, so that the picture it writes stays out of the sources.
  cd build-demo
  rm -f demo.png
  ./tools/mirage demo
  if [[ -f demo.png ]]; then
    echo "demo: the picture is build-demo/demo.png"
  fi
  exit 0
fi
exec ./build-demo/tools/mirage demo "$@"
