#!/usr/bin/env bash
# hello.sh BUILD_DIR: installs the build (stripped, as a release is installed) into a staging
# prefix, checks that every installed header compiles on its own there and that the CMake package
# names each include folder once, then builds examples/hello against it, once with CMake's
# find_package and once with pkg-config, and runs it headless; last, the installed host loads the
# installed package. BUILD_DIR may be any build of the project, a developer's too: what the install
# takes is built first.
set -euo pipefail
cd "$(dirname "$0")/.."
# BUILD_DIR from the project's root, or absolute.
case "$1" in
/*) BUILD="$1" ;;
*) BUILD="$PWD/$1" ;;
esac
STAGE="$BUILD/stage"
rm -rf "$STAGE" "$BUILD/hello" "$BUILD/hello-pc"
# What the install takes, built first: a developer's build may have built only some targets (the
# tests, say) or be behind the sources, and an install takes the files as it finds them.
cmake --build "$BUILD" -j"$(nproc)" --target MirageRuntime Mirage mirage >/dev/null
cmake --install "$BUILD" --prefix "$STAGE" --strip >/dev/null

# Each installed header alone, with only the installed headers on the include path: a public
# header that includes one the install leaves out fails here.
(cd "$STAGE/include" && find mirage -name '*.h' | sort) |
  STAGE="$STAGE" xargs -P8 -n1 bash -c '
    echo "#include <$1>" |
      g++ -std=c++20 -Wall -Wextra -Werror -fsyntax-only -x c++ -I"$STAGE/include" - ||
      { echo "hello: the installed header $1 does not compile on its own" >&2; exit 255; }' _
# The exported targets: no include folder twice.
DUPLICATES=$(grep -o 'INTERFACE_INCLUDE_DIRECTORIES "[^"]*"' "$STAGE"/lib/cmake/Mirage/MirageTargets.cmake |
  while read -r LINE; do
    echo "$LINE" | sed 's/^[^"]*"//; s/"$//' | tr ';' '\n' | sort | uniq -d
  done)
if [[ -n "$DUPLICATES" ]]; then
  echo "hello: MirageTargets.cmake lists an include folder twice: $DUPLICATES" >&2
  exit 1
fi

# A sanitized build's libraries need the sanitizers' runtime first: the example is built with them.
SANITIZE=()
if grep -q '^MIRAGE_SANITIZE:BOOL=ON$' "$BUILD/CMakeCache.txt"; then
  SANITIZE=("-fsanitize=address,undefined")
fi
cmake -S examples/hello -B "$BUILD/hello" -DCMAKE_PREFIX_PATH="$STAGE" \
  -DCMAKE_CXX_FLAGS="${SANITIZE[*]}" -DCMAKE_EXE_LINKER_FLAGS="${SANITIZE[*]}" >/dev/null
cmake --build "$BUILD/hello" -j"$(nproc)" >/dev/null
(cd "$BUILD/hello" && ./hello --headless)
mkdir -p "$BUILD/hello-pc"
PKG_CONFIG_PATH="$STAGE/lib/pkgconfig" g++ -Wall -Wextra "${SANITIZE[@]}" \
  -DHELLO_DIR="\"$PWD/examples/hello\"" examples/hello/main.cpp -o "$BUILD/hello-pc/hello" \
  $(PKG_CONFIG_PATH="$STAGE/lib/pkgconfig" pkg-config --cflags --libs mirage)
(cd "$BUILD/hello-pc" && ./hello --headless >/dev/null)
"$STAGE/bin/mirage" palette >/dev/null
echo "hello: built and ran against the installed library (CMake and pkg-config)"
