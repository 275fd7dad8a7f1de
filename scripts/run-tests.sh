#!/usr/bin/env bash
# Sets up and runs every test: the plain build with warnings as errors, then the same tests built
# with AddressSanitizer and UndefinedBehaviorSanitizer, then the threaded ones with ThreadSanitizer.
# Tests that need a display run under Xvfb. Every phase runs even when an earlier one failed; the
# failed ones are named at the end and make the exit status non-zero.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh || exit 1

jobs=$(nproc)
failed=()
# run_suite NAME FOLDER [ctest options...]; BUILD_OPTIONS holds the extra CMake options.
run_suite() {
  local name=$1 folder=$2; shift 2
  echo "=== $name ==="
  if ! cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_WERROR=ON "${BUILD_OPTIONS[@]}" ||
     ! cmake --build "$folder" -j "$jobs"; then
    failed+=("$name (build)")
    return
  fi
  if ! (cd "$folder" && xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" ctest --output-on-failure -j "$jobs" "$@"); then
    failed+=("$name")
  fi
}

BUILD_OPTIONS=()
run_suite "plain" build/test

BUILD_OPTIONS=(-DZORV_SANITIZE=address,undefined)
NO_AT_BRIDGE=1 ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite "AddressSanitizer and UndefinedBehaviorSanitizer" build/asan -LE 'no-sanitize|e2e'

BUILD_OPTIONS=(-DZORV_SANITIZE=thread)
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp" \
  run_suite "ThreadSanitizer" build/tsan -L threaded

if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed phases:"
  printf '  %s\n' "${failed[@]}"
  exit 1
fi
echo "Every phase passed."
