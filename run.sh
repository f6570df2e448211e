#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the designer.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/ensure-packages.sh"
"$top/scripts/configure-and-build.sh"
bin=${BUILD_DIR:-$top/build}/bin
if [[ -x "$bin/Loomwright" ]]; then
  exec "$bin/Loomwright" "$@"
fi
echo "The designer is not built yet. Built so far in $bin:"
ls -1 "$bin"
