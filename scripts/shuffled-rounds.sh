#!/usr/bin/env bash
# Runs whole test programs with their tests shuffled and repeated, so that a
# test that passes only after (or before) another one shows up. CTest runs
# each test on its own and never sees such faults.
#
#   scripts/shuffled-rounds.sh [program ...]
#
# Without programs, every test program in the build's tests folder. ROUNDS
# (default 3) and SEEDS (default "1 11 23") set the rounds per run and the
# seeds; VALGRIND=1 runs each program once under valgrind instead.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tests=${BUILD_DIR:-$top/build}/tests
rounds=${ROUNDS:-3}
read -r -a seeds <<<"${SEEDS:-1 11 23}"

programs=("$@")
if ((${#programs[@]} == 0)); then
  for p in "$tests"/*Tests; do programs+=("$(basename "$p")"); done
fi

# The same fixed settings as CTest gives every test.
run=(env QT_QPA_PLATFORM=offscreen QT_HASH_SEED=0 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LC_ALL=C)
failed=()
for p in "${programs[@]}"; do
  if [[ ${VALGRIND:-0} == 1 ]]; then
    # Qt's regular expressions compile to machine code that valgrind cannot
    # follow (every match reads as uninitialised): run them interpreted.
    if ! "${run[@]}" QT_ENABLE_REGEXP_JIT=0 valgrind --error-exitcode=9 -q \
      --suppressions="$top/scripts/valgrind.supp" "$tests/$p" >"/tmp/shuffled-$p.log" 2>&1; then
      failed+=("$p (valgrind)")
    fi
    continue
  fi
  for s in "${seeds[@]}"; do
    if ! "${run[@]}" "$tests/$p" --gtest_shuffle --gtest_repeat="$rounds" --gtest_random_seed="$s" \
      >"/tmp/shuffled-$p-$s.log" 2>&1; then
      failed+=("$p (seed $s)")
    fi
  done
  echo "$p done"
done
if ((${#failed[@]})); then
  printf 'failed: %s (log in /tmp/shuffled-<program>-<seed>.log)\n' "${failed[@]}" >&2
  exit 1
fi
echo "every program passed"
