#!/usr/bin/env bash
# Sets up, builds and runs every test. As root the system tests run against real devices (the services they need are
# started here when missing and stopped again afterwards); as a normal user they are skipped.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/build.sh"

cd "$here/build"
jobs=$(nproc)
if [[ $(id -u) -eq 0 ]]; then
  "$here/scripts/system-env.sh" start
  trap '"$here/scripts/system-env.sh" stop' EXIT
  ctest --output-on-failure -j "$jobs"
else
  echo "Skipping the system tests: they mount real card images through UDisks2 and need root."
  ctest --output-on-failure -j "$jobs" -LE system
fi

# The threaded areas once more under ThreadSanitizer. Its own build roughly doubles the time, so a small machine
# leaves it to scripts/tsan.sh.
if [[ $jobs -ge 6 ]]; then
  "$here/scripts/tsan.sh"
else
  echo "Skipping the ThreadSanitizer run on $jobs processors; scripts/tsan.sh runs it."
fi
