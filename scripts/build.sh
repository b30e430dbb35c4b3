#!/usr/bin/env bash
# Installs what is missing, then configures (once) and builds Orvel in ./build. Extra arguments go to CMake's configure.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/install-deps.sh"

build="$here/build"
werror=OFF
[[ ${CI:-} == true ]] && werror=ON
if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DORVEL_WERROR=$werror "$@"
fi
jobs=$(nproc)
cmake --build "$build" -j "$jobs"
