#!/usr/bin/env bash
# Builds the unit test programs of the threaded areas with ThreadSanitizer in ./build-tsan and runs them; any report
# fails the run. The areas: platform (the device-work pool and the settings writer every hand-off goes through),
# scanning (the ledger and its writer), engine (the copy pipeline), volumes (the watcher and the import judgings) and
# app (the application model, whose background work answers on the main thread). The entry's unit tests are left out:
# they run nothing in the background (its one hand-off, the desktop files written at start, goes through the pool
# tested here and runs only in the window's tests), and they would bring every user-interface library into this build.
# Extra arguments go to ctest (for example -R Duration).
# JOBS sets the parallelism of the build and of the run (default: all processors).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build-tsan"
jobs=${JOBS:-$(nproc)}
areas=(platform scanning engine volumes app)

# As in scripts/build.sh: the same flags as CI's, so that the objects in ccache serve both.
werror=ON
launcher=()
if command -v ccache >/dev/null; then
  launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$here;CCACHE_NOHASHDIR=true;ccache")
fi
if [[ ! -f $build/build.ninja ]]; then
  # Light optimisation and line tables only: enough for the reports' stacks, and the build is much cheaper than a full
  # debug one.
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" \
        -DORVEL_TSAN=ON -DORVEL_BUILD_BENCH=OFF -DORVEL_WERROR=$werror "${launcher[@]}"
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
