#!/usr/bin/env bash
# palette_check.sh MIRAGE TEST_PACKAGE_DIR OUTDIR: the design host's view of the package Mirage,
# as `mirage palette` prints it, its palette bitmaps as PNG files, refused packages and packages
# that end the process during their initialisation.
set -uo pipefail
MIRAGE="$1"
PACKAGES="$2"
OUT="$3"
rm -rf "$OUT"
mkdir -p "$OUT"
fail=0
check() { # NAME CONDITION...
  local name="$1"
  shift
  if ! "$@"; then
    echo "FAIL $name"
    fail=1
  fi
}

"$MIRAGE" palette --bitmaps "$OUT/bitmaps" --unload >"$OUT/palette.txt" 2>&1
check "palette exits 0" [ $? -eq 0 ]
expect_line() { grep -qxF -- "$1" "$OUT/palette.txt"; }
# The runtime's own page first, then the package's; the runtime's stays when the package goes.
pages() { sed -n "$1" "$OUT/palette.txt" | grep -v '^wrote '; }
check "page lines" [ "$(pages '/^palette:$/,/^palette after/p')" = "palette:
Standard: TLabel TPanel TShape TImage TSpeedButton
Transparent: TMirageLabel TMirageButton TMiraSpeedBtn
palette after unloading Mirage:" ]
check "description" expect_line "description: Transparent Controls"
check "version, fixed block" expect_line "version (fixed block): file 1.1.0.1, product 1.1.0.1"
check "version, string table" expect_line \
  "version (string table 041904E3): file 1.1.0.1, product 1.0.0.0"
check "requires" expect_line "requires: mirrtl"
check "unloaded: the runtime's page stays" [ "$(pages '/^palette after/,$p')" = \
  "palette after unloading Mirage:
Standard: TLabel TPanel TShape TImage TSpeedButton" ]
# Each bitmap as a PNG of its size: width and height are the IHDR's first two words.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }
for pair in TMIRAGELABEL:32x32 TMIRAGEBUTTON:24x24 TMIRASPEEDBTN:24x24 TLABEL:24x24 TPANEL:24x24 \
  TSHAPE:24x24 TIMAGE:24x24 TSPEEDBUTTON:24x24; do
  file="$OUT/bitmaps/${pair%%:*}.png"
  check "$file" [ -f "$file" ]
  [ -f "$file" ] && check "$file is ${pair##*:}" [ "$(png_size "$file")" = "${pair##*:}" ]
done

"$MIRAGE" palette --package "$PACKAGES/pkg_runonly.so" >"$OUT/refused.txt" 2>&1
check "a run-time-only package is refused with exit 1" [ $? -eq 1 ]
check "the refusal names the reason" grep -qF "the design host does not load it" "$OUT/refused.txt"

# A package cut short is refused before the dynamic loader maps it (it ended the host with SIGBUS).
head -c 5000 "$PACKAGES/pkg_widgets.so" >"$OUT/pkg_cut.so"
"$MIRAGE" palette --package "$OUT/pkg_cut.so" >"$OUT/cut.txt" 2>&1
check "a package cut short is refused with exit 1" [ $? -eq 1 ]
check "the refusal names the file" grep -qF "$OUT/pkg_cut.so: cannot load the library: " "$OUT/cut.txt"

# A package whose initialisation ends the process: the host says which one it was.
"$MIRAGE" palette --package "$PACKAGES/pkg_exitinit.so" >"$OUT/exit.txt" 2>&1
check "the package's exit code is the host's" [ $? -eq 3 ]
check "the exit names the package" grep -qxF \
  "mirage: the package $PACKAGES/pkg_exitinit.so ended the process during its initialisation" \
  "$OUT/exit.txt"
(ulimit -c 0; exec "$MIRAGE" palette --package "$PACKAGES/pkg_abortinit.so") >"$OUT/abort.txt" 2>&1
check "the package's abort ends the host with SIGABRT" [ $? -eq 134 ]
check "the abort names the package" grep -qxF \
  "mirage: the package $PACKAGES/pkg_abortinit.so ended the process during its initialisation" \
  "$OUT/abort.txt"

if [ "$fail" -ne 0 ]; then
  echo "--- mirage palette printed:"
  cat "$OUT/palette.txt" "$OUT/refused.txt" "$OUT/cut.txt" "$OUT/exit.txt" "$OUT/abort.txt"
  exit 1
fi
echo "mirage palette: the page, the package, its bitmaps, refusals and ended processes as expected"
