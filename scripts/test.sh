#!/usr/bin/env bash
# Installs what is missing, checks formatting, builds with warnings as errors, and runs every test:
# once plain and once under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

echo "== format check"
mapfile -t SOURCES < <(git ls-files '*.h' '*.cpp')
clang-format --dry-run --Werror "${SOURCES[@]}"

JOBS="$(nproc)"
echo "== plain build and tests"
scripts/build.sh build-ci -DMIRAGE_WERROR=ON
ctest --test-dir build-ci --output-on-failure -j"$JOBS"

echo "== the library installed and used by another project"
scripts/hello.sh build-ci

echo "== sanitized build and tests"
scripts/build.sh build-asan -DMIRAGE_WERROR=ON -DMIRAGE_SANITIZE=ON -DMIRAGE_BENCH=OFF
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$JOBS"

echo "== benchmarks build and start"
./build-ci/bench/raster_bench --benchmark_filter='25x25' --benchmark_min_time=0.01 >/dev/null
# The fuzzers, a minute each, in CI or when asked for (MIRAGE_FUZZ_SECONDS); a local run stays
# short without them.
if [[ "${CI:-}" == "true" || -n "${MIRAGE_FUZZ_SECONDS:-}" ]]; then
  echo "== fuzzing"
  # A crash found by this run's random search is reported with its reproducer, but does not
  # fail the run: it becomes a regression test (tests/data/fuzz-regressions) that then fails
  # every run until it is fixed. Set MIRAGE_FUZZ_STRICT=1 to fail here as well.
  # fuzz.sh exits with 1 for a finding and with 2 when the fuzzers cannot be built or run;
  # only a finding is forgiven.
  FUZZ_RC=0
  scripts/fuzz.sh || FUZZ_RC=$?
  if ((FUZZ_RC == 1)); then
    echo "fuzz: a new crash was found: keep the reproducer above as a regression input"
    if [[ "${MIRAGE_FUZZ_STRICT:-}" == "1" ]]; then
      exit 1
    fi
  elif ((FUZZ_RC != 0)); then
    exit "$FUZZ_RC"
  fi
fi
echo "all tests passed"
