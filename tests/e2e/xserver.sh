# Sourced by the window tests: a virtual X server of the test's own, and waiting on conditions
# rather than for fixed times, so that a loaded machine makes a test slower, never wrong.
#
#   start_x_server SCREEN LOG    starts Xvfb with one screen (as 1024x768x24), sets DISPLAY and
#                                X_SERVER (its process), and returns once the server answers
#   stop_x_server                ends it (the tests call it from their EXIT trap)
#   wait_until SECONDS CMD...    runs CMD every tenth of a second until it succeeds; fails once
#                                SECONDS have passed
#
# Xvfb picks a free display number itself and writes it to a descriptor once it takes
# connections (-displayfd): nothing races for a number, neither the two window tests run side by
# side nor other programs that start and stop X servers of their own.

# Generous: a build beside the test may hold the machine for a while. Each wait ends as soon as
# its condition holds.
E2E_DEADLINE=${E2E_DEADLINE:-60}

wait_until() {
  local Limit=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS <= Limit)) || return 1
    sleep 0.1
  done
}

x_server_number_told() { grep -qx '[0-9]\+' "$1" 2>/dev/null; }
x_server_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }

start_x_server() {
  local Screen=$1 Log=$2 Told
  Told=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$Screen" -nolisten tcp -noreset 3>"$Told" >"$Log" 2>&1 &
  X_SERVER=$!
  local Limit=$((SECONDS + E2E_DEADLINE))
  until x_server_number_told "$Told"; do
    if ! kill -0 "$X_SERVER" 2>/dev/null; then
      echo "FAIL: Xvfb ended before it took connections:"
      cat "$Log"
      rm -f "$Told"
      return 1
    fi
    if ((SECONDS > Limit)); then
      echo "FAIL: Xvfb told no display number in ${E2E_DEADLINE} s"
      rm -f "$Told"
      return 1
    fi
    sleep 0.1
  done
  DISPLAY=:$(cat "$Told")
  export DISPLAY
  rm -f "$Told"
  wait_until "$E2E_DEADLINE" x_server_answers || {
    echo "FAIL: the X server at $DISPLAY does not answer"
    cat "$Log"
    return 1
  }
}

stop_x_server() {
  [ -n "${X_SERVER:-}" ] || return 0
  kill "$X_SERVER" 2>/dev/null || true
  wait_until 10 eval "! kill -0 $X_SERVER 2>/dev/null" || kill -9 "$X_SERVER" 2>/dev/null || true
  wait "$X_SERVER" 2>/dev/null || true
  X_SERVER=
}

# Kills PID if it still runs (a program under test that the script gave up on).
end_process() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# How many lines of FILE contain TEXT (a fixed string).
count_lines() {
  local N
  N=$(grep -cF -- "$2" "$1" 2>/dev/null || true)
  echo "${N:-0}"
}
# Succeeds once FILE has at least COUNT lines containing TEXT.
has_lines() { [ "$(count_lines "$1" "$2")" -ge "$3" ]; }
# Succeeds once PID has ended.
has_ended() { ! kill -0 "$1" 2>/dev/null; }
