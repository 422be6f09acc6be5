#!/usr/bin/env bash
# hello.sh BUILD_DIR: installs the build into a staging prefix and builds examples/hello against
# it, once with CMake's find_package and once with pkg-config, and runs it headless.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="$1"
STAGE="$PWD/$BUILD/stage"
rm -rf "$STAGE" "$BUILD/hello" "$BUILD/hello-pc"
cmake --install "$BUILD" --prefix "$STAGE" >/dev/null
cmake -S examples/hello -B "$BUILD/hello" -DCMAKE_PREFIX_PATH="$STAGE" >/dev/null
cmake --build "$BUILD/hello" -j"$(nproc)" >/dev/null
(cd "$BUILD/hello" && ./hello --headless)
mkdir -p "$BUILD/hello-pc"
PKG_CONFIG_PATH="$STAGE/lib/pkgconfig" g++ -Wall -Wextra \
  -DHELLO_DIR="\"$PWD/examples/hello\"" examples/hello/main.cpp -o "$BUILD/hello-pc/hello" \
  $(PKG_CONFIG_PATH="$STAGE/lib/pkgconfig" pkg-config --cflags --libs mirage)
(cd "$BUILD/hello-pc" && ./hello --headless >/dev/null)
echo "hello: built and ran against the installed library (CMake and pkg-config)"
