#!/usr/bin/env bash
# The suite under the sanitizers, each in a build folder of its own:
#   build-asan/  AddressSanitizer and UndefinedBehaviorSanitizer;
#   build-tsan/  ThreadSanitizer, for the emulator's tests.
# Stages (default: asan tsan):
#   asan      everything built, the whole suite run
#   asan-input only the libraries that read outside input and their tests
#             (object model, models, header parser, wire format, converters,
#             emulator), for a shorter run
#   tsan      the emulator's and the flash device's tests, and the host
#             program that drives the emulator through its C interface
# ./test.sh runs "asan-input tsan" after the suite when LOOMWRIGHT_SANITIZER_CHECKS=1
# (CI does not: see "Longer checks" in the README); by hand:
#   scripts/sanitizer-checks.sh [asan|asan-input|tsan]...
# SANITIZER_BUILD_JOBS sets the build's parallelism, ASAN_BUILD_DIR and
# TSAN_BUILD_DIR the build folders.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${SANITIZER_BUILD_JOBS:-$(nproc)}

# The test programs of the libraries that read files, headers, sockets and
# display lists from outside.
input_asan_tests=(CoreframeTests FlowcoreTests StagecoreTests WorkcoreTests HeaderscanTests
  SimWireTests ImageToolsTests BitmapConverterTests ThemeConverterTests EmulatorTests)

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Leaks are not findings here: Qt and the test kit keep singletons alive to
# the end of the process on purpose. The tests also build programs with gcc
# and tcc that are not instrumented themselves but load the instrumented
# emulator library, which brings the runtime in after the program: that is
# allowed (verify_asan_link_order=0), and the library is still checked there.
# Any other finding ends the program, so the test that caused it fails.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:verify_asan_link_order=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

configure() {
  local dir=$1 kind=$2
  if [[ ! -f "$dir/CMakeCache.txt" ]]; then
    cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
      -DLOOMWRIGHT_SANITIZE="$kind" -DLOOMWRIGHT_BUILD_TESTS=ON -DLOOMWRIGHT_BUILD_BENCH=OFF
  fi
}

# Runs the tests of the given programs, spread over the jobs by CTest (each
# test is labelled with its program's name).
run_programs() {
  local dir=$1
  shift
  local labels
  labels="^($(IFS='|'; echo "$*"))\$"
  (cd "$dir" && ctest --output-on-failure --parallel "$jobs" -L "$labels")
}

run_asan() {
  local dir=${ASAN_BUILD_DIR:-$top/build-asan}
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite ($dir)"
  configure "$dir" address
  cmake --build "$dir" --parallel "$jobs"
  (cd "$dir" && ctest --output-on-failure --parallel "$jobs")
}

run_asan_input() {
  local dir=${ASAN_BUILD_DIR:-$top/build-asan}
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer: the input-reading libraries ($dir)"
  configure "$dir" address
  cmake --build "$dir" --parallel "$jobs" --target "${input_asan_tests[@]}"
  run_programs "$dir" "${input_asan_tests[@]}"
}

run_tsan() {
  local dir=${TSAN_BUILD_DIR:-$top/build-tsan}
  echo "== ThreadSanitizer: the emulator's tests ($dir)"
  configure "$dir" thread
  cmake --build "$dir" --parallel "$jobs" --target EmulatorTests FlashdevTests qb2xxemu_host_program
  run_programs "$dir" EmulatorTests FlashdevTests
  (cd "$dir" && ctest --output-on-failure -R '^qb2xxemu_host_program$')
}

stages=("$@")
((${#stages[@]})) || stages=(asan tsan)
for stage in "${stages[@]}"; do
  case $stage in
    asan) run_asan ;;
    asan-input) run_asan_input ;;
    tsan) run_tsan ;;
    *) echo "unknown stage '$stage' (asan, asan-input, tsan)" >&2; exit 2 ;;
  esac
done
