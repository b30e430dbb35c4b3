#!/usr/bin/env bash
# Installs what is missing, then configures (once) and builds Orvel in ./build: everything, or only the targets named
# with leading `--target NAME` options. Further arguments go to CMake's configure.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
targets=()
while [[ ${1:-} == --target ]]; do
  [[ $# -ge 2 ]] || { echo "--target needs a target name" >&2; exit 2; }
  targets+=(--target "$2")
  shift 2
done
"$here/scripts/install-deps.sh"

build="$here/build"
# Warnings stop every build, not only CI's: the flags are then the same everywhere, so a fresh clone (CI's) is built
# from the objects a developer's build already left in ccache.
werror=ON
launcher=()
if command -v ccache >/dev/null; then
  # Paths below the checkout are hashed relative to it, and the build folder's own path not at all (ccache hashes it
  # into every object built with debug information otherwise), so a second clone or work tree reuses the same objects.
  launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$here;CCACHE_NOHASHDIR=true;ccache")
fi
if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DORVEL_WERROR=$werror "${launcher[@]}" "$@"
fi
jobs=$(nproc)
if ! cmake --build "$build" -j "$jobs" "${targets[@]}"; then
  # A reused build folder can keep moc output from before a header gained Q_OBJECT, which fails at link time with
  # undefined signals. Regenerating the moc output once tells that apart from a real error.
  echo "Build failed; regenerating moc output and trying once more."
  find "$build" -type d -name '*_autogen' -prune -exec rm -rf {} +
  cmake --build "$build" -j "$jobs" "${targets[@]}"
fi
