#!/usr/bin/env bash
# End to end in a real window: mirage design under a virtual X server, driven with the real
# pointer and keyboard by xdotool. A form is made from nothing: a TMirageButton placed from the
# palette, given MirageMode = SrcInvert in the inspector, dragged, saved, the drag undone, saved
# again, and the file read back and rendered.
#
#   design_test.sh MIRAGE [OUTDIR]
#
# The host's --where prints where its palette buttons, the designed form and the inspector's
# rows are in the window, so the test clicks where a user would without guessing pixels. It runs
# under an X server of its own (xserver.sh) and waits on what it can see (a place told, a title,
# the saved file) instead of for fixed times.
# Exit code 77 (skipped) when Xvfb or xdotool are missing.
set -euo pipefail
HERE=$(dirname "$(realpath "$0")")

MIRAGE=${1:?usage: design_test.sh MIRAGE [OUTDIR]}
OUT=${2:-$(mktemp -d)}
MIRAGE=$(realpath "$MIRAGE")

for Tool in Xvfb xdotool; do
  if ! command -v "$Tool" >/dev/null; then
    echo "SKIP: $Tool is not installed"
    exit 77
  fi
done

mkdir -p "$OUT"
cd "$OUT"
rm -f made.dfm design.err rendered.png where-failed xvfb.log
# shellcheck source=xserver.sh
. "$HERE/xserver.sh"
HOST=
trap 'end_process "$HOST"; stop_x_server' EXIT
start_x_server 1280x1024x24 "$OUT/xvfb.log" || exit 1
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}detect_leaks=0"

FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}
# Input events reach the host in the order they are sent, whatever its load; the short pauses
# only keep the steps of a gesture apart in time, as a user's are.
pause() { sleep "${1:-0.1}"; }
window_id() { xdotool search --name "$1" 2>/dev/null | head -1; }
window_found() { [ -n "$(window_id "$1")" ]; }
# Succeeds once the saved file has every one of the lines given (fixed strings).
saved() {
  local Line
  for Line in "$@"; do
    grep -qF -- "$Line" made.dfm 2>/dev/null || return 1
  done
}

"$MIRAGE" design made.dfm --new --where 2>design.err &
HOST=$!
shown_or_ended() { has_lines design.err 'window at' 1 || has_ended $HOST; }
wait_until "$E2E_DEADLINE" shown_or_ended || true
has_lines design.err 'window at' 1 || { cat design.err; echo "FAIL: mirage design showed no window"; exit 1; }
wait_until "$E2E_DEADLINE" window_found '^Form1 - made.dfm$' || true
WID=$(window_id '^Form1 - made.dfm$')
[ -n "$WID" ] || { cat design.err; echo "FAIL: no window titled 'Form1 - made.dfm'"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$WID")"
echo "design window $WID at $X,$Y size ${WIDTH}x${HEIGHT}"
xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus "$WID" || true

# The last place --where gave for WHAT ("palette TMirageButton"), in the screen's pixels, once
# it has told one.
told() { grep -q "^where $1 " design.err; }
where() {
  local Line
  wait_until "$E2E_DEADLINE" told "$1" || true
  Line=$(grep "^where $1 " design.err | tail -1 || true)
  if [ -z "$Line" ]; then
    # Inside $(...): the failure is told on stderr and kept in a file.
    echo "FAIL: --where never told '$1'" >&2
    touch where-failed
    echo "0 0"
    return
  fi
  set -- $Line
  echo "$((X + ${@: -2:1})) $((Y + ${@: -1}))"
}
click_at() {
  xdotool mousemove $1 $2
  pause 0.15
  xdotool click 1
  pause
}

# The palette: the page, then the button.
click_at $(where 'tab Transparent')
click_at $(where 'palette TMirageButton')
# The form: a click at (40, 40) of its client area places one there.
read -r FX FY <<<"$(where form)"
click_at $((FX + 40)) $((FY + 40))
pause
# The inspector: a click selects the row of MirageMode, Enter gives it an edit box with the
# value selected, typing replaces it and Enter sets it.
click_at $(where 'inspector MirageMode')
xdotool key Return
pause 0.15
xdotool type --delay 40 'SrcInvert'
xdotool key Return
pause
# A drag of the button by 64 x 32 pixels, in small steps.
xdotool mousemove $((FX + 50)) $((FY + 50))
pause 0.15
xdotool mousedown 1
for I in $(seq 1 16); do
  xdotool mousemove $((FX + 50 + 4 * I)) $((FY + 50 + 2 * I))
  sleep 0.03
done
xdotool mouseup 1
pause
xdotool key ctrl+s
wait_until "$E2E_DEADLINE" saved 'Left = 104' 'Top = 72' ||
  fail "the dragged button is not at 104,72 in the saved file"
wait_until "$E2E_DEADLINE" window_found '^Form1 - made.dfm$' ||
  fail "the title shows unsaved changes after saving"
# The drag undone, saved again: the title loses its star once saved.
xdotool key ctrl+z
wait_until "$E2E_DEADLINE" window_found '^Form1 - made.dfm \*$' ||
  fail "the title shows no unsaved changes after the undo"
xdotool key ctrl+s
wait_until "$E2E_DEADLINE" window_found '^Form1 - made.dfm$' ||
  fail "the title still shows unsaved changes after saving"
saved 'Left = 40' 'Top = 40' || fail "the undone drag was saved"
grep -q 'MirageMode = SrcInvert' made.dfm || fail "MirageMode = SrcInvert is not in the saved file"
grep -q 'object MirageButton1: TMirageButton' made.dfm || fail "no MirageButton1 in the saved file"

# Ctrl+Q closes the window (no question: everything is saved).
xdotool key ctrl+q
wait_until "$E2E_DEADLINE" has_ended $HOST || true
if ! has_ended $HOST; then
  fail "Ctrl+Q did not close the host"
else
  STATUS=0
  wait $HOST || STATUS=$?
  HOST=
  [ "$STATUS" = 0 ] || fail "mirage design exited with $STATUS"
fi
"$MIRAGE" render made.dfm -o rendered.png >/dev/null || fail "the saved form does not render"

[ ! -e where-failed ] || FAILED=1
if [ "$FAILED" != 0 ]; then
  echo "--- made.dfm"
  cat made.dfm 2>/dev/null || true
  echo "--- design.err"
  cat design.err
  exit 1
fi
echo "design test passed"
