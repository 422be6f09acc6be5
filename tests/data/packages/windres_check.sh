#!/usr/bin/env bash
# windres_check.sh RES OUTDIR: the package's resource file must decompile with the MinGW
# resource compiler and show its entries. Exit 77 (skipped) when windres is not installed.
set -euo pipefail
RES="$1"
OUT="$2"
WINDRES="$(command -v x86_64-w64-mingw32-windres || true)"
if [ -z "$WINDRES" ]; then
  echo "x86_64-w64-mingw32-windres is not installed (binutils-mingw-w64-x86-64): skipped"
  exit 77
fi
mkdir -p "$OUT"
"$WINDRES" -i "$RES" -o "$OUT/out.rc"
fail=0
expect() {
  if ! grep -qF -- "$1" "$OUT/out.rc"; then
    echo "missing in the decompiled resources: $1"
    fail=1
  fi
}
for name in TMIRAGELABEL TMIRAGEBUTTON TMIRASPEEDBTN; do
  expect "\"$name\" 2 /* RT_BITMAP */"
done
expect '"PACKAGEINFO" RCDATA'
expect '"PACKAGEOPTIONS" RCDATA'
expect '"DESCRIPTION" RCDATA'
expect 'L"Transparent Controls\000"'
expect '1 VERSIONINFO'
expect 'FILEVERSION 1, 1, 0, 1'
expect 'PRODUCTVERSION 1, 1, 0, 1'
expect 'BLOCK "041904E3"'
expect 'VALUE "FileVersion", "1.1.0.1"'
expect 'VALUE "ProductVersion", "1.0.0.0"'
expect 'VALUE "CompanyName", ""'
expect 'VALUE "Translation", 0x419, 1251'
expect 'LANGUAGE 25, 1'
if [ "$fail" -ne 0 ]; then
  echo "--- $OUT/out.rc:"
  grep -v '^  0x' "$OUT/out.rc"
  exit 1
fi
echo "windres reads $RES with every entry as expected"
