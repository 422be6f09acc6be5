#!/usr/bin/env bash
# End to end in a real window: mirage show runs a form under a virtual X server, xdotool drives
# the real pointer and keyboard, and the test checks the traced events and screenshots.
#
#   window_test.sh MIRAGE FORM [OUTDIR]
#
# A second run follows a form file with --watch while the test saves it anew, breaks it and
# mends it.
#
# Exit code 77 (skipped) when xvfb-run, xdotool or ImageMagick are missing.
set -euo pipefail

MIRAGE=${1:?usage: window_test.sh MIRAGE FORM [OUTDIR]}
FORM=${2:?usage: window_test.sh MIRAGE FORM [OUTDIR]}
OUT=${3:-$(mktemp -d)}
MIRAGE=$(realpath "$MIRAGE")
FORM=$(realpath "$FORM")
TITLE='Mirage window test'

for Tool in xvfb-run xdotool import compare; do
  if ! command -v "$Tool" >/dev/null; then
    echo "SKIP: $Tool is not installed"
    exit 77
  fi
done
# ImageMagick's own convert, beside its compare.
CONVERT=$(dirname "$(command -v compare)")/convert
[ -x "$CONVERT" ] || { echo "SKIP: ImageMagick's convert is not installed"; exit 77; }

# Re-run under a virtual X server of our own.
if [ -z "${MIRAGE_E2E_DISPLAY:-}" ]; then
  export MIRAGE_E2E_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$MIRAGE" "$FORM" "$OUT"
fi

mkdir -p "$OUT"
cd "$OUT"
rm -f trace.txt show.err watch.err watched.dfm ./*.png
# The X and SDL libraries keep allocations until exit that the leak checker would report.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}detect_leaks=0"

FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}

"$MIRAGE" show "$FORM" --trace >trace.txt 2>show.err &
SHOW=$!
trap 'kill $SHOW 2>/dev/null || true' EXIT

# The window is up once the first frame has been shown.
for _ in $(seq 100); do
  grep -q 'window at' show.err 2>/dev/null && break
  kill -0 $SHOW 2>/dev/null || { cat show.err; echo "FAIL: mirage show ended early"; exit 1; }
  sleep 0.1
done
WID=$(xdotool search --name "$TITLE" | head -1)
[ -n "$WID" ] || { echo "FAIL: no window named '$TITLE'"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$WID")"
echo "window $WID at $X,$Y size ${WIDTH}x${HEIGHT}"
[ "${WIDTH}x${HEIGHT}" = "240x120" ] || fail "window size ${WIDTH}x${HEIGHT}, not the form's 240x120"

pause() { sleep "${1:-0.25}"; }
at() { xdotool mousemove --window "$WID" "$1" "$2"; }
away() { xdotool mousemove 1000 700; }
shot() {
  away
  pause
  import -window root screen.png
  "$CONVERT" screen.png -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$1"
}
pixel() {
  "$CONVERT" "$1" -format "%[fx:int(255*p{$2}.r)],%[fx:int(255*p{$2}.g)],%[fx:int(255*p{$2}.b)]" info:
}

# What the window shows first is what mirage render paints.
shot before.png
"$MIRAGE" render "$FORM" -o rendered.png >/dev/null
DIFF=$(compare -metric AE before.png rendered.png diff-before.png 2>&1 || true)
[ "$DIFF" = "0" ] || fail "the window differs from mirage render in $DIFF pixels (diff-before.png)"

# Press on the push button, drag out (the capture brings the move) and back, release: a click.
at 50 25; pause
xdotool mousedown 1; pause
at 200 100; pause
at 50 25; pause
xdotool mouseup 1; pause 0.7
# A double click on the push button: two clicks, no OnDblClick.
xdotool click --repeat 2 --delay 60 1; pause 0.7
# Press, leave the window with the button held, release outside: no click.
xdotool mousedown 1; pause
xdotool mousemove $((X + 400)) $((Y + 300)); pause
xdotool mouseup 1; pause 0.7
# A click on the grouped button A puts it down and raises B.
at 130 25; pause
xdotool click 1; pause 0.7
shot after.png
# The user resizes the window: the form follows, the bottom bar (alBottom) spans the new width at
# the new bottom, and the corner square (anchored right and bottom) keeps its distances.
xdotool windowsize "$WID" 320 180; pause 0.7
eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "${WIDTH}x${HEIGHT}" = "320x180" ] || fail "window size ${WIDTH}x${HEIGHT} after the resize, not 320x180"
shot resized.png
BAR=$(pixel resized.png 310,176)
CORNER=$(pixel resized.png 305,160)
INSIDE=$(pixel resized.png 280,140)
echo "after the resize: bar $BAR corner $CORNER inside $INSIDE"
[ "$BAR" = "0,0,128" ] || fail "the alBottom bar does not span the resized window (resized.png)"
[ "$CORNER" = "255,0,0" ] || fail "the anchored square did not follow the corner (resized.png)"
[ "$INSIDE" = "255,255,255" ] || fail "the newly exposed part is not the form's colour (resized.png)"

# The accelerator of "&Push"; then Escape ends the program.
xdotool key alt+p; pause
xdotool key Escape

STATUS=0
for _ in $(seq 50); do
  kill -0 $SHOW 2>/dev/null || break
  sleep 0.1
done
if kill -0 $SHOW 2>/dev/null; then
  fail "Escape did not end mirage show"
else
  wait $SHOW || STATUS=$?
  [ "$STATUS" = "0" ] || fail "mirage show ended with status $STATUS"
fi
trap - EXIT

EXPECTED='PushButton OnMouseDown mbLeft 40 15
PushButton OnMouseUp mbLeft 40 15
PushButton OnClick
PushButton OnMouseDown mbLeft 40 15
PushButton OnMouseUp mbLeft 40 15
PushButton OnClick
PushButton OnMouseDown mbLeft 40 15
PushButton OnMouseUp mbLeft 40 15
PushButton OnClick
PushButton OnMouseDown mbLeft 40 15
PushButton OnMouseUp mbLeft 390 290
GroupA OnMouseDown mbLeft 20 15
GroupA OnMouseUp mbLeft 20 15
GroupA OnClick
ButtonsForm OnResize
PushButton OnClick'
# Key events are checked apart: the order of the modifier's release is the X server's.
ACTUAL=$(grep -v -e ' OnMouseMove ' -e ' OnKey' trace.txt || true)
if [ "$ACTUAL" != "$EXPECTED" ]; then
  fail "traced events differ"
  diff <(echo "$EXPECTED") <(echo "$ACTUAL") || true
fi
grep -qx 'ButtonsForm OnKeyDown 80' trace.txt ||
  fail "the key P did not reach the form as WM_KEYDOWN with its virtual key"
grep -qx 'PushButton OnMouseMove 190 90' trace.txt ||
  fail "the captured move to (200,100) did not reach the push button as (190,90)"
grep -qx 'PushButton OnMouseMove 390 290' trace.txt ||
  fail "the captured move outside the window did not reach the push button"

# A is down now and B is up: their top-left edge pixels have swapped.
A0=$(pixel before.png 110,10)
B0=$(pixel before.png 110,60)
A1=$(pixel after.png 110,10)
B1=$(pixel after.png 110,60)
echo "edge pixels before: A $A0 B $B0; after: A $A1 B $B1"
[ "$A0" != "$B0" ] || fail "A and B look alike before the click"
[ "$A1" = "$B0" ] && [ "$B1" = "$A0" ] || fail "A did not go down or B did not come up in the window"

# --watch: the same window follows the file as an editor saves it (a new file renamed into
# place), keeps the last good form under an error band while the file does not read, and drops
# the band once it is mended.
WATCHED=$OUT/watched.dfm
save() {
  cat >"$WATCHED.new"
  mv "$WATCHED.new" "$WATCHED"
}
# Waits until LINE has been written to watch.err COUNT times.
await() {
  for _ in $(seq 50); do
    [ "$(grep -c -- "$1" watch.err 2>/dev/null || true)" -ge "$2" ] && return 0
    sleep 0.1
  done
  fail "mirage show --watch never said '$1' ($2 times)"
  return 1
}
save <"$FORM"
"$MIRAGE" show "$WATCHED" --watch 2>watch.err &
WATCH=$!
trap 'kill $WATCH 2>/dev/null || true' EXIT
await 'window at' 1 || { cat watch.err; exit 1; }
WID=$(xdotool search --name "$TITLE" | head -1)
[ -n "$WID" ] || { echo "FAIL: no window named '$TITLE' under --watch"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$WID")"
shot watch-first.png

# A new colour and caption.
sed -e 's/Color = clWhite/Color = clNavy/' -e "s/Caption = '$TITLE'/Caption = 'Mirage watched'/" \
  "$FORM" | save
await 'again' 1
shot watch-saved.png
[ "$(pixel watch-saved.png 230,110)" = "0,0,128" ] ||
  fail "the saved colour is not shown: $(pixel watch-saved.png 230,110) at 230,110"
[ "$(xdotool search --name 'Mirage watched' | head -1)" = "$WID" ] ||
  fail "the same window does not carry the saved caption"

# Broken: the error band over the last good form, the caption kept.
sed -e 's/Color = clWhite/Colour = clNavy/' "$FORM" | save
await 'the last good form stays' 1
shot watch-broken.png
grep -q 'watched.dfm:7:3: ' watch.err || fail "the error does not name watched.dfm:7:3"
[ "$(pixel watch-broken.png 2,2)" = "192,0,0" ] ||
  fail "no error band: $(pixel watch-broken.png 2,2) at 2,2 (watch-broken.png)"
[ "$(pixel watch-broken.png 230,110)" = "0,0,128" ] ||
  fail "the last good form is not kept under the band (watch-broken.png)"
[ "$(xdotool search --name 'Mirage watched' | head -1)" = "$WID" ] ||
  fail "the broken file changed the window's caption"

# Mended: the first form again, no band.
save <"$FORM"
await 'again' 2
shot watch-mended.png
DIFF=$(compare -metric AE watch-mended.png watch-first.png diff-mended.png 2>&1 || true)
[ "$DIFF" = "0" ] || fail "the mended form differs from the first in $DIFF pixels (diff-mended.png)"
[ "$(xdotool search --name "$TITLE" | head -1)" = "$WID" ] || fail "the caption did not come back"

at 200 100; pause
xdotool key Escape
for _ in $(seq 50); do
  kill -0 $WATCH 2>/dev/null || break
  sleep 0.1
done
if kill -0 $WATCH 2>/dev/null; then
  fail "Escape did not end mirage show --watch"
else
  STATUS=0
  wait $WATCH || STATUS=$?
  [ "$STATUS" = "0" ] || fail "mirage show --watch ended with status $STATUS"
fi
trap - EXIT

# Typing into edit boxes: Tab focuses the first, text typed with letters beyond ASCII arrives a
# character at a time, whole; Tab moves on to the second, Shift+Tab back to the first.
EDITS=$(dirname "$FORM")/edits.dfm
"$MIRAGE" show "$EDITS" --trace >edits-trace.txt 2>edits.err &
SHOW=$!
trap 'kill $SHOW 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q 'window at' edits.err 2>/dev/null && break
  kill -0 $SHOW 2>/dev/null || { cat edits.err; echo "FAIL: mirage show ended early"; exit 1; }
  sleep 0.1
done
EWID=$(xdotool search --name 'Mirage edit test' | head -1)
if [ -z "$EWID" ]; then
  fail "no window named 'Mirage edit test'"
else
  xdotool windowactivate --sync "$EWID" 2>/dev/null || xdotool windowfocus "$EWID" || true
  pause
  xdotool key Tab; pause
  xdotool type --delay 80 'Gü蜃'; pause
  xdotool key Tab; pause
  xdotool type --delay 80 'ß'; pause
  xdotool key shift+Tab; pause
  xdotool type --delay 80 'x'; pause
  xdotool key Escape
fi
for _ in $(seq 50); do
  kill -0 $SHOW 2>/dev/null || break
  sleep 0.1
done
kill $SHOW 2>/dev/null && fail "Escape did not end mirage show of the edits"
trap - EXIT
# G, u-umlaut, the CJK letter, sharp s, x: as code points.
EXPECTED_EDITS='Edit1 OnEnter
Edit1 OnKeyPress 71
Edit1 OnKeyPress 252
Edit1 OnKeyPress 34563
Edit1 OnExit
Edit2 OnEnter
Edit2 OnKeyPress 223
Edit2 OnExit
Edit1 OnEnter
Edit1 OnKeyPress 120'
ACTUAL_EDITS=$(grep -E ' (OnEnter|OnExit|OnKeyPress)' edits-trace.txt || true)
if [ "$ACTUAL_EDITS" != "$EXPECTED_EDITS" ]; then
  fail "typing into the edits traced otherwise"
  diff <(echo "$EXPECTED_EDITS") <(echo "$ACTUAL_EDITS") || true
fi
[ "$(grep -c 'Edit1 OnChange' edits-trace.txt)" = 4 ] || fail "Edit1 did not change once per character"

if [ "$FAILED" != 0 ]; then
  echo "--- edits-trace.txt"
  cat edits-trace.txt 2>/dev/null || true
  echo "--- trace.txt"
  cat trace.txt
  echo "--- show.err"
  cat show.err
  echo "--- watch.err"
  cat watch.err
  exit 1
fi
echo "window test passed"
