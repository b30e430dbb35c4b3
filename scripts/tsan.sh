#!/usr/bin/env bash
# Builds the test programs of the threaded areas (engine, scanning, volumes) with ThreadSanitizer in ./build-tsan and
# runs their unit tests; any report fails the run. Extra arguments go to ctest (for example -R Duration).
# JOBS sets the parallelism of the build and of the run (default: all processors).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build-tsan"
jobs=${JOBS:-$(nproc)}
areas=(engine scanning volumes)

werror=OFF
[[ ${CI:-} == true ]] && werror=ON
launcher=()
if command -v ccache >/dev/null; then
  launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$here;ccache")
fi
if [[ ! -f $build/build.ninja ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_TSAN=ON -DORVEL_BUILD_BENCH=OFF \
        -DORVEL_WERROR=$werror "${launcher[@]}"
fi
targets=()
for area in "${areas[@]}"; do
  targets+=("test_${area}_unit")
done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# Any report makes the test program exit with 66 when it ends, which fails its test (halting at once instead could
# leave a thread of Qt's holding a lock, and the program hanging until ctest's time-out).
# Qt and libdbus are not built with ThreadSanitizer: their own locks (futexes) are invisible to it, so the memory they
# allocate, copy and free on behalf of their threads looks unsynchronised. ignore_noninstrumented_modules disregards
# only what an intercepted call made from such a library touches; every access our code makes is still checked, and
# no report is suppressed.
export TSAN_OPTIONS="halt_on_error=0 exitcode=66 ignore_noninstrumented_modules=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
cd "$build"
# Only the programs above are built in this folder, so the unit label picks exactly their tests.
ctest --output-on-failure -j "$jobs" -L unit "$@"
