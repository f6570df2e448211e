#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# LOOMWRIGHT_SANITIZER_CHECKS=1 adds the sanitizer stages afterwards (the
# stages in LOOMWRIGHT_SANITIZER_STAGES, default "asan-input tsan"; see
# scripts/sanitizer-checks.sh). CI leaves them out: see "Longer checks".
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/ensure-packages.sh"
"$top/scripts/configure-and-build.sh"
(cd "${BUILD_DIR:-$top/build}" && ctest --output-on-failure --parallel "$(nproc)" "$@")
if [[ ${LOOMWRIGHT_SANITIZER_CHECKS:-0} == 1 ]]; then
  read -r -a stages <<<"${LOOMWRIGHT_SANITIZER_STAGES:-asan-input tsan}"
  "$top/scripts/sanitizer-checks.sh" "${stages[@]}"
fi
