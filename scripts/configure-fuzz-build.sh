#!/usr/bin/env bash
# Sets up and builds the fuzz targets (fuzz/) in a clang build folder of their
# own, build-fuzz/ unless FUZZ_BUILD_DIR says otherwise. Everything they reach
# is instrumented for libFuzzer's coverage and checked by AddressSanitizer and
# UndefinedBehaviorSanitizer. Not part of ./test.sh: run it by hand.
#
# Installs what it needs when missing: Debian's clang and its runtime
# libraries, which hold libFuzzer (clang, libclang-rt-14-dev).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$top/build-fuzz}

"$top/scripts/ensure-packages.sh"

packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  as_root=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
  cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DLOOMWRIGHT_BUILD_TESTS=ON -DLOOMWRIGHT_BUILD_BENCH=OFF
fi
# Only the fuzz targets and what they link; the seed checks run with
#   ctest --test-dir "$build_dir" -R fuzz_
cmake --build "$build_dir" --parallel "${FUZZ_BUILD_JOBS:-$(nproc)}" --target \
  fuzz_object_loader fuzz_xml_reader fuzz_header_parser fuzz_display_list fuzz_display_list_seed_files \
  fuzz_runner_message fuzz_runner_message_seed_files fuzz_image_input fuzz_image_input_seed_files
