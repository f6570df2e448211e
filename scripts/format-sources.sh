#!/usr/bin/env bash
# Formats the C and C++ sources with .clang-format. Left alone: files that
# tests compare byte for byte (golden outputs, fixtures), and the data
# folder's C sources and test programs (distrib/): the header parser reads
# their declarations as they are written, so their spelling of a type
# ("char *") is the name the designer knows it by.
#   scripts/format-sources.sh           formats every source in place
#   scripts/format-sources.sh --check   lists the files that need it, exit 1 if any
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
command -v clang-format >/dev/null || { echo "clang-format is not installed (Debian: clang-format)" >&2; exit 2; }

mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h' | grep -v -E '(^|/)(golden|fixtures)/|^distrib/')
if [[ "${1:-}" == "--check" ]]; then
  status=0
  for f in "${files[@]}"; do
    if ! clang-format --style=file "$f" | cmp -s "$f" -; then
      echo "$f"
      status=1
    fi
  done
  exit $status
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --style=file -i
