#!/usr/bin/env bash
# fuzz.sh [TARGET...]: builds the libFuzzer targets (fuzz/) with clang and runs each for a
# bounded time, from its seeds (fuzz/corpus/TARGET) and the inputs that once crashed it
# (tests/data/fuzz-regressions/TARGET). A target stops at its first crash, timeout or leak and
# prints the input that reproduces it; the others run on. Exits 0 when nothing was found, 1 on a
# finding, 2 when the fuzzers could not be built or run (no clang, an unknown target, a build
# error).
#
#   MIRAGE_FUZZ_SECONDS   seconds per target (default 60)
#   MIRAGE_FUZZ_JOBS      targets run at once (default: half the processors)
#   MIRAGE_FUZZ_BUILD     the build directory (default build-fuzz)
#
# What a run finds beyond the seeds stays in BUILD/corpus/TARGET for the next run; logs are in
# BUILD/logs, reproducers in BUILD/artifacts/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

SECONDS_EACH="${MIRAGE_FUZZ_SECONDS:-60}"
BUILD="${MIRAGE_FUZZ_BUILD:-build-fuzz}"
JOBS="${MIRAGE_FUZZ_JOBS:-$((($(nproc) + 1) / 2))}"

# Targets and the longest input each gets: room for a form of a few hundred lines, a resource
# file of a package, a picture of some thousand pixels.
declare -A MAX_LEN=(
  [form_text]=16384
  [form_binary]=16384
  [form_convert]=16384
  [resources]=16384
  [event_script]=4096
  [png]=16384
  [bmp]=16384
  [picture_data]=16384
  [paste]=16384
)
# Dictionaries of tokens (fuzz/NAME.dict) that help a mutation hit the syntax.
declare -A DICT=(
  [form_text]=form_text
  [form_binary]=form_binary
  [form_convert]=form_text
  [event_script]=event_script
  [paste]=form_text
)
ALL=(form_text form_binary form_convert resources event_script png bmp picture_data paste)
if (($#)); then
  TARGETS=("$@")
else
  TARGETS=("${ALL[@]}")
fi
for T in "${TARGETS[@]}"; do
  [[ -n "${MAX_LEN[$T]:-}" ]] || { echo "fuzz: unknown target '$T' (known: ${ALL[*]})" >&2; exit 2; }
done

command -v clang++ >/dev/null || { echo "fuzz: clang++ is needed" >&2; exit 2; }
echo "fuzz: building in $BUILD"
if ! cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DMIRAGE_FUZZ=ON -DMIRAGE_TESTS=OFF -DMIRAGE_BENCH=OFF >/dev/null ||
  ! cmake --build "$BUILD" --target fuzzers -j"$(nproc)"; then
  echo "fuzz: the fuzzers did not build" >&2
  exit 2
fi

# A target the build makes but this script does not know would never run.
for Exe in "$BUILD"/fuzz/fuzz_*; do
  Name="${Exe##*/fuzz_}"
  [[ -n "${MAX_LEN[$Name]:-}" ]] || { echo "fuzz: $Exe is built but fuzz.sh does not know it" >&2; exit 2; }
done

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$ROOT/fuzz/lsan.supp"

# One target: its log says what it did; its exit code whether it found something.
run_target() {
  local T="$1"
  local Work="$BUILD/corpus/$T" Artifacts="$BUILD/artifacts/$T"
  mkdir -p "$Work" "$Artifacts"
  local Seeds=("fuzz/corpus/$T")
  [[ -d "tests/data/fuzz-regressions/$T" ]] && Seeds+=("tests/data/fuzz-regressions/$T")
  local Dict=()
  [[ -n "${DICT[$T]:-}" ]] && Dict=(-dict="fuzz/${DICT[$T]}.dict")
  exec "$BUILD/fuzz/fuzz_$T" "$Work" "${Seeds[@]}" "${Dict[@]}" -max_total_time="$SECONDS_EACH" \
    -max_len="${MAX_LEN[$T]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$Artifacts/" >"$BUILD/logs/$T.log" 2>&1
}

# What a finished target did: executions, coverage, corpus.
summary() {
  local Log="$BUILD/logs/$1.log"
  local Runs Cov
  Runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$Log" | tail -1)"
  Cov="$(grep -Eo 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[bKM]*' "$Log" | tail -1)"
  printf 'fuzz: %-13s %ss, %s runs, %s\n' "$1" "$SECONDS_EACH" "${Runs:-?}" "${Cov:-no coverage line}"
}

# The reproducer a failed target left, and how to replay it.
report_failure() {
  local T="$1" Log="$BUILD/logs/$1.log"
  local Input
  Input="$(sed -n 's/.*Test unit written to //p' "$Log" | tail -1)"
  echo "fuzz: $T FAILED; the end of $Log:" >&2
  tail -n 60 "$Log" >&2
  if [[ -n "$Input" ]]; then
    echo "fuzz: reproducer: $Input" >&2
    echo "fuzz: replay with: $BUILD/fuzz/fuzz_$T $Input" >&2
    echo "fuzz: once fixed, keep it as tests/data/fuzz-regressions/$T/<name>" >&2
  fi
}

mkdir -p "$BUILD/logs"
echo "fuzz: ${#TARGETS[@]} targets, ${SECONDS_EACH}s each, $JOBS at a time"
# Every target runs its time whatever another found (a finding in one says nothing of the
# others); each is reported as it ends.
declare -A PIDS=() # pid -> target
Failed=()
Next=0
while ((Next < ${#TARGETS[@]} || ${#PIDS[@]})); do
  while ((Next < ${#TARGETS[@]} && ${#PIDS[@]} < JOBS)); do
    T="${TARGETS[$Next]}"
    Next=$((Next + 1))
    run_target "$T" &
    PIDS[$!]="$T"
  done
  Status=0
  wait -n -p Done "${!PIDS[@]}" || Status=$?
  T="${PIDS[$Done]}"
  unset "PIDS[$Done]"
  if ((Status == 0)); then
    summary "$T"
  else
    Failed+=("$T")
    report_failure "$T"
  fi
done
if ((${#Failed[@]})); then
  echo "fuzz: findings in ${Failed[*]}" >&2
  exit 1
fi
echo "fuzz: no crashes"
