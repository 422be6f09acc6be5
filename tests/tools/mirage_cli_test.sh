#!/usr/bin/env bash
# The mirage host from the outside: exit codes, messages, and the example forms.
# usage: mirage_cli_test.sh MIRAGE SOURCE_DIR WORK_DIR
set -u
MIRAGE="$1"
SRC="$2"
WORK="$3"
mkdir -p "$WORK"
FAILED=0
PASSED=0

check() { # check NAME WANTED_RC COMMAND...
  local Name="$1" Want="$2"
  shift 2
  "$@" >"$WORK/out" 2>"$WORK/err"
  local Rc=$?
  if [ "$Rc" -ne "$Want" ]; then
    echo "FAIL $Name: exit $Rc, wanted $Want"; cat "$WORK/err"; FAILED=$((FAILED + 1))
  else
    PASSED=$((PASSED + 1))
  fi
}
expect_in() { # expect_in NAME FILE TEXT
  if ! grep -qF -- "$3" "$2"; then
    echo "FAIL $1: '$3' not in $2:"; cat "$2"; FAILED=$((FAILED + 1))
  else
    PASSED=$((PASSED + 1))
  fi
}

check help 0 "$MIRAGE" --help
expect_in help "$WORK/out" "render"
check no-command 2 "$MIRAGE"
check unknown-command 2 "$MIRAGE" frobnicate
check render-help 0 "$MIRAGE" render --help
check render-no-output 2 "$MIRAGE" render "$SRC/examples/labels.dfm"
expect_in render-no-output "$WORK/err" "usage: mirage render"
check render-bad-option 2 "$MIRAGE" render "$SRC/examples/labels.dfm" -o x.png --frob
check convert-one-arg 2 "$MIRAGE" convert a.dfm

for Form in "$SRC"/examples/*.dfm; do
  Name="$(basename "$Form" .dfm)"
  check "render-$Name" 0 "$MIRAGE" render "$Form" -o "$WORK/$Name.png"
  expect_in "render-says-$Name" "$WORK/out" "wrote $WORK/$Name.png ("
  check "render-design-$Name" 0 "$MIRAGE" render "$Form" -o "$WORK/$Name-design.png" --design
  check "to-binary-$Name" 0 "$MIRAGE" convert "$Form" "$WORK/$Name.bin"
  check "to-text-$Name" 0 "$MIRAGE" convert "$WORK/$Name.bin" "$WORK/$Name.txt"
  check "round-trip-$Name" 0 cmp "$WORK/$Name.txt" "$Form"
  check "render-binary-$Name" 0 "$MIRAGE" render "$WORK/$Name.bin" -o "$WORK/$Name-bin.png"
  check "same-picture-$Name" 0 cmp "$WORK/$Name.png" "$WORK/$Name-bin.png"
done

printf 'object F: TForm\n  Width = 10\n  Colour = clRed\nend\n' >"$WORK/bad.dfm"
check read-error 1 "$MIRAGE" render "$WORK/bad.dfm" -o "$WORK/bad.png"
expect_in read-error "$WORK/err" "bad.dfm:3:"
if grep -q "terminate called\|Aborted" "$WORK/err"; then
  echo "FAIL read-error: not a clean message"; FAILED=$((FAILED + 1))
fi
check missing-file 1 "$MIRAGE" render "$WORK/none.dfm" -o "$WORK/none.png"

# A script of input events: clicking Red in the group raises Green, and the saved form says so.
printf 'move 30 60\ndown left 30 60\nup left 30 60\nkey p alt\n' >"$WORK/click.txt"
check events 0 "$MIRAGE" render "$SRC/examples/buttons.dfm" --events "$WORK/click.txt" --trace \
  -o "$WORK/click.png" --save "$WORK/click.dfm"
expect_in events-trace "$WORK/out" "Red OnClick"
expect_in events-accel "$WORK/out" "Push OnClick"
check events-saved 0 grep -A8 "object Red" "$WORK/click.dfm"
expect_in events-saved "$WORK/out" "Down = True"
printf 'jump 1 2\n' >"$WORK/bad.txt"
check events-bad 1 "$MIRAGE" render "$SRC/examples/buttons.dfm" --events "$WORK/bad.txt" -o "$WORK/x.png"
expect_in events-bad "$WORK/err" "bad.txt:1"

# --dpi: a form laid out at 96 is scaled when it is read at another density; the PNG's own
# header says its size. A density that is not a whole number in 24..480 is a usage error.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }
check render-dpi-96 0 "$MIRAGE" render "$SRC/examples/buttons.dfm" -o "$WORK/dpi96.png" --dpi 96
check render-dpi-192 0 "$MIRAGE" render "$SRC/examples/buttons.dfm" -o "$WORK/dpi192.png" \
  --dpi 192 --save "$WORK/dpi192.dfm"
for Want in "dpi96.png 320x150" "dpi192.png 640x300"; do
  read -r File Size <<<"$Want"
  if [ "$(png_size "$WORK/$File")" != "$Size" ]; then
    echo "FAIL render-dpi: $File is $(png_size "$WORK/$File"), wanted $Size"; FAILED=$((FAILED + 1))
  fi
done
expect_in render-dpi-saved "$WORK/dpi192.dfm" "PixelsPerInch = 192"
expect_in render-dpi-saved "$WORK/dpi192.dfm" "ClientWidth = 640"
check render-dpi-again 0 "$MIRAGE" render "$WORK/dpi192.dfm" -o "$WORK/dpi192-again.png" --dpi 192
check render-dpi-same 0 cmp "$WORK/dpi192.png" "$WORK/dpi192-again.png"
check demo-dpi-192 0 "$MIRAGE" demo -o "$WORK/demo192.png" --dpi 192
check demo-dpi-96 0 "$MIRAGE" demo -o "$WORK/demo96.png"
Demo96="$(png_size "$WORK/demo96.png")"
if [ "$(png_size "$WORK/demo192.png")" != "$((2 * ${Demo96%x*}))x$((2 * ${Demo96#*x}))" ]; then
  echo "FAIL demo-dpi: $(png_size "$WORK/demo192.png") is not twice $Demo96"; FAILED=$((FAILED + 1))
fi
# The sample application resized and typed into: the form takes the new size (and no less than
# its constraints), the boxes widen, the buttons anchored right and bottom move with the corner.
check app-resized 0 "$MIRAGE" render "$SRC/examples/app.dfm" --events "$SRC/examples/app-resized.txt" \
  -o "$WORK/app-resized.png" --save "$WORK/app-resized.dfm"
printf 'resize 100 100\n' >"$WORK/tiny.txt"
check app-tiny 0 "$MIRAGE" render "$SRC/examples/app.dfm" --events "$WORK/tiny.txt" -o "$WORK/app-tiny.png"
for Want in "app-resized.png 520x300" "app-tiny.png 300x220"; do
  read -r File Size <<<"$Want"
  if [ "$(png_size "$WORK/$File")" != "$Size" ]; then
    echo "FAIL app-size: $File is $(png_size "$WORK/$File"), wanted $Size"; FAILED=$((FAILED + 1))
  fi
done
# The two buttons sit on a panel anchored to the page's bottom right corner.
grep -A4 "object Buttons:" "$WORK/app-resized.dfm" >"$WORK/app-save.txt"
expect_in app-anchored "$WORK/app-save.txt" "Left = 364"
expect_in app-anchored "$WORK/app-save.txt" "Top = 200"
grep -A4 "object NoteEdit:" "$WORK/app-resized.dfm" >"$WORK/app-note.txt"
expect_in app-widened "$WORK/app-note.txt" "Width = 448"
# The lines of the object NAME in a form file, to its end.
object_of() { sed -n "/^ *object $1:/,/^ *end\$/p" "$2"; }
object_of NoteEdit "$WORK/app-resized.dfm" >"$WORK/app-note.txt"
expect_in app-typed "$WORK/app-note.txt" "Text = 'Gr'#252#223'e from Mirage'"
expect_in app-focus-saved "$WORK/app-resized.dfm" "  ActiveControl = NoteEdit"

# The form opens with the focus in its first box in tab order: text typed before any click lands
# there, in place of the text it held (selected on entry); a form that names its ActiveControl
# opens with the focus there instead, and keeps the name when it is saved unshown.
printf 'type Hello\n' >"$WORK/first.txt"
check first-focus 0 "$MIRAGE" render "$SRC/examples/app.dfm" --events "$WORK/first.txt" \
  -o "$WORK/first.png" --save "$WORK/first.dfm"
object_of NameEdit "$WORK/first.dfm" >"$WORK/first-name.txt"
expect_in first-focus-typed "$WORK/first-name.txt" "Text = 'Hello'"
sed 's/^  Top = 0$/  Top = 0\n  ActiveControl = NoteEdit/' "$SRC/examples/app.dfm" >"$WORK/named.dfm"
check named-focus 0 "$MIRAGE" render "$WORK/named.dfm" --events "$WORK/first.txt" \
  -o "$WORK/named.png" --save "$WORK/named-typed.dfm"
object_of NoteEdit "$WORK/named-typed.dfm" >"$WORK/named-note.txt"
expect_in named-focus-typed "$WORK/named-note.txt" "Text = 'Hello'"
check named-unshown 0 "$MIRAGE" render "$WORK/named.dfm" -o "$WORK/named.png" \
  --save "$WORK/named-saved.dfm"
if [ "$(sed -n 4p "$WORK/named-saved.dfm")" != "  ActiveControl = NoteEdit" ]; then
  echo "FAIL named-unshown: the fourth line is not the ActiveControl:"; head -5 "$WORK/named-saved.dfm"
  FAILED=$((FAILED + 1))
fi

for Bad in 0 23 481 -96 abc 96.5 "" 96x; do
  check "render-bad-dpi-$Bad" 2 "$MIRAGE" render "$SRC/examples/buttons.dfm" -o "$WORK/x.png" \
    --dpi "$Bad"
  expect_in "render-bad-dpi-$Bad" "$WORK/err" "--dpi takes a whole number from 24 to 480"
done
check render-dpi-no-value 2 "$MIRAGE" render "$SRC/examples/buttons.dfm" -o "$WORK/x.png" --dpi
check show-bad-dpi 2 "$MIRAGE" show "$SRC/examples/buttons.dfm" --dpi 1000
check show-demo-bad-dpi 2 "$MIRAGE" show --demo --dpi 0
check demo-bad-dpi 2 "$MIRAGE" demo -o "$WORK/x.png" --dpi 12

# Without a display the user hears one clear line, not what the display libraries say to
# themselves while looking for one (libwayland complains when XDG_RUNTIME_DIR is not set).
# Each case: an X display that is not there, and a runtime folder that is unset or not a path.
for Case in "unset unset" ":4719 unset" "unset relative/run"; do
  read -r Display Runtime <<<"$Case"
  NoDisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_RUNTIME_DIR
    -u SDL_VIDEODRIVER LSAN_OPTIONS=detect_leaks=0)
  [ "$Display" != unset ] && NoDisplay+=(DISPLAY="$Display")
  [ "$Runtime" != unset ] && NoDisplay+=(XDG_RUNTIME_DIR="$Runtime")
  check "show-no-display-$Display-$Runtime" 1 "${NoDisplay[@]}" "$MIRAGE" show \
    "$SRC/examples/labels.dfm"
  # With DISPLAY set, the line names the display and gives SDL's reason after the colon.
  Said=$(cat "$WORK/err")
  Wanted="mirage show: cannot open a window: no display (set DISPLAY)"
  [ "$Display" != unset ] &&
    Wanted="mirage show: cannot open a window: cannot connect to the X display $Display (DISPLAY): ?*"
  # shellcheck disable=SC2053
  if [ "$(wc -l <"$WORK/err")" != 1 ] || [[ $Said != $Wanted ]]; then
    echo "FAIL show-no-display-$Display-$Runtime: not the one line wanted:"; cat "$WORK/err"
    FAILED=$((FAILED + 1))
  fi
done

# Endless input is refused at the reader's limit, naming the file and the limit.
check endless-form 1 timeout 60 "$MIRAGE" render /dev/zero -o "$WORK/zero.png"
expect_in endless-form "$WORK/err" "/dev/zero: larger than the limit of 256 MiB"
check endless-script 1 timeout 60 "$MIRAGE" render "$SRC/examples/labels.dfm" --events /dev/zero \
  -o "$WORK/zero.png"
expect_in endless-script "$WORK/err" "/dev/zero: larger than the limit of 256 MiB"

# Out of memory is said in words of our own (where a memory limit leaves the host able to start:
# not under AddressSanitizer).
truncate -s 200M "$WORK/sparse.dfm"
if (ulimit -v 400000 && "$MIRAGE" --help >/dev/null 2>&1); then
  check out-of-memory 1 bash -c "ulimit -v 250000; exec \"\$0\" render \"\$1\" -o \"\$2\"" \
    "$MIRAGE" "$WORK/sparse.dfm" "$WORK/sparse.png"
  expect_in out-of-memory "$WORK/err" "mirage render: out of memory reading $WORK/sparse.dfm"
  if grep -q "std::\|bad_alloc\|_M_" "$WORK/err"; then
    echo "FAIL out-of-memory: raw exception text"; FAILED=$((FAILED + 1))
  fi
fi
rm -f "$WORK/sparse.dfm"

# A write that fails (here: a file size limit, standing in for a full disk) leaves the old file
# as it was and no temporary beside it.
mkdir -p "$WORK/full"
rm -f "$WORK/full/"* "$WORK/full/".[!.]* 2>/dev/null
for Out in form.bin picture.png saved.dfm script.png; do echo "old $Out" >"$WORK/full/$Out"; done
limited() { (trap '' XFSZ; ulimit -f 1; exec "$@"); }
check full-convert 1 limited "$MIRAGE" convert "$SRC/examples/buttons.dfm" "$WORK/full/form.bin"
expect_in full-convert "$WORK/err" "cannot write $WORK/full/form.bin"
check full-render 1 limited "$MIRAGE" render "$SRC/examples/buttons.dfm" -o "$WORK/full/picture.png"
expect_in full-render "$WORK/err" "$WORK/full/picture.png"
printf 'click 30 60\n' >"$WORK/full-click.txt"
check full-save 1 limited "$MIRAGE" render "$SRC/examples/buttons.dfm" \
  --events "$WORK/full-click.txt" --save "$WORK/full/saved.dfm" -o "$WORK/unused.png"
printf 'png %s\n' "$WORK/full/script.png" >"$WORK/full-png.txt"
check full-script-png 1 limited "$MIRAGE" render "$SRC/examples/buttons.dfm" \
  --events "$WORK/full-png.txt" -o "$WORK/unused.png"
expect_in full-script-png "$WORK/err" "full-png.txt:1:1: "
for Out in form.bin picture.png saved.dfm script.png; do
  if [ "$(cat "$WORK/full/$Out")" != "old $Out" ]; then
    echo "FAIL full-$Out: the old file was changed"; FAILED=$((FAILED + 1))
  fi
done
Left="$(ls -A "$WORK/full" | tr '\n' ' ')"
if [ "$Left" != "form.bin picture.png saved.dfm script.png " ]; then
  echo "FAIL full: left in the folder: $Left"; FAILED=$((FAILED + 1))
fi

# What the writer writes, the reader reads, and what the reader refuses is never written: forms
# of 64 levels convert both ways (child positions too) and save back readable; 65 levels, a form
# inside a label and a name that text cannot hold fail with their place and leave the output
# file as it was.
nested() { # nested LEVELS [CHILD_POS]: a form and LEVELS-1 panels, one inside the other
  local I
  echo "object Form1: TForm"
  for ((I = 2; I <= $1; I++)); do echo "object Panel$I: TPanel${2:+ [0]}"; done
  for ((I = 1; I <= $1; I++)); do echo "end"; done
}
for Levels in 63 64; do
  nested $Levels pos >"$WORK/n$Levels.dfm"
  check "deep-to-binary-$Levels" 0 "$MIRAGE" convert "$WORK/n$Levels.dfm" "$WORK/n$Levels.bin"
  check "deep-to-text-$Levels" 0 "$MIRAGE" convert "$WORK/n$Levels.bin" "$WORK/n$Levels.txt"
  check "deep-again-$Levels" 0 "$MIRAGE" convert "$WORK/n$Levels.txt" "$WORK/n$Levels-2.bin"
  check "deep-same-$Levels" 0 cmp "$WORK/n$Levels.bin" "$WORK/n$Levels-2.bin"
  nested $Levels >"$WORK/p$Levels.dfm"
  check "deep-save-$Levels" 0 "$MIRAGE" render "$WORK/p$Levels.dfm" -o "$WORK/p.png" \
    --save "$WORK/p$Levels-saved.dfm"
  check "deep-saved-reads-$Levels" 0 "$MIRAGE" render "$WORK/p$Levels-saved.dfm" -o "$WORK/p.png"
done
nested 65 >"$WORK/n65.dfm"
echo "old" >"$WORK/n65.bin"
check deep-65 1 "$MIRAGE" convert "$WORK/n65.dfm" "$WORK/n65.bin"
expect_in deep-65 "$WORK/err" "n65.dfm:65:1: nesting deeper than 64 levels"
expect_in deep-65-kept "$WORK/n65.bin" "old"
printf 'object Form1: TForm\n  object Label1: TLabel\n    object Form2: TForm\n    end\n  end\nend\n' \
  >"$WORK/form-in-label.dfm"
echo "old" >"$WORK/form-in-label-saved.dfm"
check form-in-label 1 "$MIRAGE" render "$WORK/form-in-label.dfm" -o "$WORK/p.png" \
  --save "$WORK/form-in-label-saved.dfm"
expect_in form-in-label "$WORK/err" \
  "form-in-label.dfm:3:5: cannot place Form2: TForm inside Label1: TLabel: a form is placed"
expect_in form-in-label-kept "$WORK/form-in-label-saved.dfm" "old"
printf 'TPF0\x02TX\x01A\x03A B\x02\x01\x00\x00' >"$WORK/spaced.bin"
echo "old" >"$WORK/spaced.txt"
check unwritable-text 1 "$MIRAGE" convert "$WORK/spaced.bin" "$WORK/spaced.txt"
expect_in unwritable-text "$WORK/err" "mirage convert: cannot write A: TX: property name 'A B' cannot be written as text"
expect_in unwritable-text-kept "$WORK/spaced.txt" "old"

# The design host, headless: a form made from nothing, saved, and rendered as the designer
# showed it; usage errors; a script's error at its line; a package that does not load leaves
# the runtime's own page usable.
check design-help 0 "$MIRAGE" design --help
check design-no-form 2 "$MIRAGE" design
check design-save-alone 2 "$MIRAGE" design "$WORK/d.dfm" --save "$WORK/d-out.dfm"
check design-new-over-a-file 2 "$MIRAGE" design "$SRC/examples/buttons.dfm" --new -o "$WORK/d.png"
expect_in design-new-over-a-file "$WORK/err" "exists already"
rm -f "$WORK/tour.dfm" "$WORK/tour-saved.dfm"
check design-tour 0 "$MIRAGE" design "$WORK/tour.dfm" --new --events "$SRC/examples/design-tour.txt" \
  --save "$WORK/tour-saved.dfm" -o "$WORK/tour.png"
for Class in TMirageLabel TMirageButton TMiraSpeedBtn TShape TPanel; do
  expect_in "design-tour-$Class" "$WORK/tour-saved.dfm" ": $Class"
done
expect_in design-tour-mode "$WORK/tour-saved.dfm" "MirageMode = SrcInvert"
check design-tour-renders 0 "$MIRAGE" render "$WORK/tour-saved.dfm" -o "$WORK/tour-render.png"
if [ -e "$WORK/tour.dfm" ]; then
  echo "FAIL design-tour: --save wrote the form's own file"; FAILED=$((FAILED + 1))
fi
printf 'palette TMirageButton\nclick 8 8\ninspect MirageMode Bogus\n' >"$WORK/design-bad.txt"
check design-script-error 1 "$MIRAGE" design "$WORK/d.dfm" --new --events "$WORK/design-bad.txt"
expect_in design-script-error "$WORK/err" "design-bad.txt:3:1: "
printf 'palette TShape\nclick 8 8\n' >"$WORK/design-shape.txt"
check design-no-package 0 "$MIRAGE" design "$WORK/d.dfm" --package "$WORK/none.so" --new \
  --events "$WORK/design-shape.txt" --save "$WORK/d-shape.dfm"
expect_in design-no-package "$WORK/err" "none.so"
expect_in design-no-package-shape "$WORK/d-shape.dfm" "object Shape1: TShape"

echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
