#!/usr/bin/env bash
# End to end in a real window: mirage show runs a form under a virtual X server, xdotool drives
# the real pointer and keyboard, and the test checks the traced events and screenshots.
#
#   window_test.sh MIRAGE FORM [OUTDIR]
#
# A second run follows a form file with --watch while the test saves it anew, breaks it and
# mends it.
#
# It runs under an X server of its own (xserver.sh) and waits on what it can see (a line traced, a
# pixel shown, a window found) instead of for fixed times.
#
# Exit code 77 (skipped) when Xvfb, xdotool or ImageMagick are missing.
set -euo pipefail
HERE=$(dirname "$(realpath "$0")")

MIRAGE=${1:?usage: window_test.sh MIRAGE FORM [OUTDIR]}
FORM=${2:?usage: window_test.sh MIRAGE FORM [OUTDIR]}
OUT=${3:-$(mktemp -d)}
MIRAGE=$(realpath "$MIRAGE")
FORM=$(realpath "$FORM")
TITLE='Mirage window test'

for Tool in Xvfb xdotool import compare; do
  if ! command -v "$Tool" >/dev/null; then
    echo "SKIP: $Tool is not installed"
    exit 77
  fi
done
# ImageMagick's own convert, beside its compare.
CONVERT=$(dirname "$(command -v compare)")/convert
[ -x "$CONVERT" ] || { echo "SKIP: ImageMagick's convert is not installed"; exit 77; }

mkdir -p "$OUT"
cd "$OUT"
rm -f trace.txt show.err watch.err watched.dfm edits-trace.txt edits.err xvfb.log ./*.png
# shellcheck source=xserver.sh
. "$HERE/xserver.sh"
# The program under test that is running, ended with the X server when the script ends.
CHILD=
trap 'end_process "$CHILD"; stop_x_server' EXIT
start_x_server 1024x768x24 "$OUT/xvfb.log" || exit 1
# The X and SDL libraries keep allocations until exit that the leak checker would report.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}detect_leaks=0"

FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}

# Waits until PROGRAM (a process) has said 'window at' in ERRFILE: its first frame is shown.
# Fails at once when PROGRAM ends first.
shown_or_ended() { has_lines "$2" 'window at' 1 || has_ended "$1"; }
await_window() {
  wait_until "$E2E_DEADLINE" shown_or_ended "$1" "$2" || true
  if ! has_lines "$2" 'window at' 1; then
    cat "$2"
    echo "FAIL: $3 showed no window"
    exit 1
  fi
}
# The window named TITLE (a regular expression), once there is one.
window_id() { xdotool search --name "$1" 2>/dev/null | head -1; }
window_found() { [ -n "$(window_id "$1")" ]; }
find_window() {
  wait_until "$E2E_DEADLINE" window_found "$1" || true
  window_id "$1"
}
# Waits until TEXT has been traced in FILE COUNT times (each event's line is flushed as it goes).
await_trace() {
  wait_until "$E2E_DEADLINE" has_lines "$1" "$2" "$3" || fail "'$2' was not traced $3 times in $1"
}
# Waits until PROGRAM has ended (after Escape, say); says NAME when it does not.
await_end() {
  wait_until "$E2E_DEADLINE" has_ended "$1" || true
  if ! has_ended "$1"; then
    fail "$2 did not end mirage show"
    return
  fi
  local Status=0
  wait "$1" || Status=$?
  [ "$Status" = 0 ] || fail "mirage show ended with status $Status after $2"
}

"$MIRAGE" show "$FORM" --trace >trace.txt 2>show.err &
SHOW=$!
CHILD=$SHOW
await_window $SHOW show.err "mirage show"
WID=$(find_window "^$TITLE\$")
[ -n "$WID" ] || { echo "FAIL: no window named '$TITLE'"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$WID")"
echo "window $WID at $X,$Y size ${WIDTH}x${HEIGHT}"
[ "${WIDTH}x${HEIGHT}" = "240x120" ] || fail "window size ${WIDTH}x${HEIGHT}, not the form's 240x120"

# Input events reach the program in the order they are sent, whatever its load; the short
# pauses only keep the steps of a gesture apart in time, as a user's are.
pause() { sleep "${1:-0.1}"; }
at() { xdotool mousemove --window "$WID" "$1" "$2"; }
away() { xdotool mousemove 1000 700; }
shot() {
  away
  import -window root screen.png
  "$CONVERT" screen.png -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$1"
}
pixel() {
  "$CONVERT" "$1" -format "%[fx:int(255*p{$2}.r)],%[fx:int(255*p{$2}.g)],%[fx:int(255*p{$2}.b)]" info:
}
# Takes the shot FILE again until CHECK... succeeds on it (the program may not have painted yet);
# the last shot stays for the test's own checks when it never does.
shot_until() {
  local File=$1
  shift
  shot_and_check() { shot "$File" && "$@"; }
  wait_until "$E2E_DEADLINE" shot_and_check "$@" || true
}
same_as() {
  [ "$(compare -metric AE "$1" "$2" "${3:-/dev/null}" 2>&1 || true)" = "0" ]
}
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }

# What the window shows first is what mirage render paints.
"$MIRAGE" render "$FORM" -o rendered.png >/dev/null
shot_until before.png same_as before.png rendered.png
DIFF=$(compare -metric AE before.png rendered.png diff-before.png 2>&1 || true)
[ "$DIFF" = "0" ] || fail "the window differs from mirage render in $DIFF pixels (diff-before.png)"

# Each step waits until the program has traced what it did, before the next one is sent.
# Press on the push button, drag out (the capture brings the move) and back, release: a click.
at 50 25; pause
xdotool mousedown 1; pause
at 200 100; pause
at 50 25; pause
xdotool mouseup 1
await_trace trace.txt 'PushButton OnClick' 1
# A double click on the push button: two clicks, no OnDblClick.
xdotool click --repeat 2 --delay 60 1
await_trace trace.txt 'PushButton OnClick' 3
# Press, leave the window with the button held, release outside: no click.
xdotool mousedown 1; pause
xdotool mousemove $((X + 400)) $((Y + 300)); pause
xdotool mouseup 1
await_trace trace.txt 'PushButton OnMouseUp mbLeft 390 290' 1
# A click on the grouped button A puts it down and raises B.
at 130 25; pause
xdotool click 1
await_trace trace.txt 'GroupA OnClick' 1
# A is down now and B is up: their top-left edge pixels have swapped.
A0=$(pixel before.png 110,10)
B0=$(pixel before.png 110,60)
swapped() { pixel_is after.png 110,10 "$B0" && pixel_is after.png 110,60 "$A0"; }
shot_until after.png swapped
# The user resizes the window: the form follows, the bottom bar (alBottom) spans the new width at
# the new bottom, and the corner square (anchored right and bottom) keeps its distances.
xdotool windowsize --sync "$WID" 320 180
await_trace trace.txt 'ButtonsForm OnResize' 1
eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "${WIDTH}x${HEIGHT}" = "320x180" ] || fail "window size ${WIDTH}x${HEIGHT} after the resize, not 320x180"
resized() {
  pixel_is resized.png 310,176 0,0,128 && pixel_is resized.png 305,160 255,0,0 &&
    pixel_is resized.png 280,140 255,255,255
}
shot_until resized.png resized
BAR=$(pixel resized.png 310,176)
CORNER=$(pixel resized.png 305,160)
INSIDE=$(pixel resized.png 280,140)
echo "after the resize: bar $BAR corner $CORNER inside $INSIDE"
[ "$BAR" = "0,0,128" ] || fail "the alBottom bar does not span the resized window (resized.png)"
[ "$CORNER" = "255,0,0" ] || fail "the anchored square did not follow the corner (resized.png)"
[ "$INSIDE" = "255,255,255" ] || fail "the newly exposed part is not the form's colour (resized.png)"

# The accelerator of "&Push"; then Escape ends the program.
xdotool key alt+p
await_trace trace.txt 'PushButton OnClick' 4
xdotool key Escape
await_end $SHOW Escape
CHILD=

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
  wait_until "$E2E_DEADLINE" has_lines watch.err "$1" "$2" && return 0
  fail "mirage show --watch never said '$1' ($2 times)"
  return 1
}
save <"$FORM"
"$MIRAGE" show "$WATCHED" --watch 2>watch.err &
WATCH=$!
CHILD=$WATCH
await_window $WATCH watch.err "mirage show --watch"
WID=$(find_window "^$TITLE\$")
[ -n "$WID" ] || { echo "FAIL: no window named '$TITLE' under --watch"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$WID")"
shot_until watch-first.png same_as watch-first.png rendered.png

# A new colour and caption.
sed -e 's/Color = clWhite/Color = clNavy/' -e "s/Caption = '$TITLE'/Caption = 'Mirage watched'/" \
  "$FORM" | save
await 'again' 1
shot_until watch-saved.png pixel_is watch-saved.png 230,110 0,0,128
[ "$(pixel watch-saved.png 230,110)" = "0,0,128" ] ||
  fail "the saved colour is not shown: $(pixel watch-saved.png 230,110) at 230,110"
[ "$(xdotool search --name 'Mirage watched' | head -1)" = "$WID" ] ||
  fail "the same window does not carry the saved caption"

# Broken: the error band over the last good form, the caption kept.
sed -e 's/Color = clWhite/Colour = clNavy/' "$FORM" | save
await 'the last good form stays' 1
shot_until watch-broken.png pixel_is watch-broken.png 2,2 192,0,0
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
shot_until watch-mended.png same_as watch-mended.png watch-first.png
DIFF=$(compare -metric AE watch-mended.png watch-first.png diff-mended.png 2>&1 || true)
[ "$DIFF" = "0" ] || fail "the mended form differs from the first in $DIFF pixels (diff-mended.png)"
[ "$(xdotool search --name "$TITLE" | head -1)" = "$WID" ] || fail "the caption did not come back"

at 200 100; pause
xdotool key Escape
await_end $WATCH "Escape under --watch"
CHILD=

# Typing into edit boxes: the window opens with the focus in the first, so text typed before any
# click or Tab lands there; letters beyond ASCII arrive a character at a time, whole; Tab moves on
# to the second, Shift+Tab back to the first.
EDITS=$(dirname "$FORM")/edits.dfm
"$MIRAGE" show "$EDITS" --trace >edits-trace.txt 2>edits.err &
SHOW=$!
CHILD=$SHOW
await_window $SHOW edits.err "mirage show of the edits"
EWID=$(find_window '^Mirage edit test$')
if [ -z "$EWID" ]; then
  fail "no window named 'Mirage edit test'"
else
  xdotool windowactivate --sync "$EWID" 2>/dev/null || xdotool windowfocus "$EWID" || true
  # One character at a time, each once the one before has arrived: EDIT CHAR CODE [CHAR CODE]...
  type_into() {
    local Edit=$1
    shift
    while (($#)); do
      xdotool type --delay 80 "$1"
      await_trace edits-trace.txt "$Edit OnKeyPress $2" 1
      shift 2
    done
  }
  await_trace edits-trace.txt 'Edit1 OnEnter' 1
  type_into Edit1 G 71 ü 252 蜃 34563
  xdotool key Tab
  await_trace edits-trace.txt 'Edit2 OnEnter' 1
  type_into Edit2 ß 223
  xdotool key shift+Tab
  await_trace edits-trace.txt 'Edit1 OnEnter' 2
  type_into Edit1 x 120
  xdotool key Escape
fi
await_end $SHOW "Escape in the edits"
CHILD=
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
