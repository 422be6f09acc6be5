#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds the project into DIR, with MIRAGE_JOBS
# jobs at once (all the processors by default).
set -euo pipefail
cd "$(dirname "$0")/.."
DIR="$1"
shift
cmake -S . -B "$DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$DIR" -j"${MIRAGE_JOBS:-$(nproc)}"
