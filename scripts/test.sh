#!/usr/bin/env bash
# Sets up, builds and runs every test. As root the system tests run against real devices (the services they need are
# started here when missing and stopped again afterwards); as a normal user they are skipped.
# The run stops at its first red step, and ends by saying which steps passed, which failed and which did not run, so
# that a red log says what it covers.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

steps=(build "system services" ctest tsan)
declare -A outcome=()
current=
services_started=false

# Marks the start and the end of a step; one that never ends was the step that failed.
begin() { current=$1; }
passed() { outcome[$current]=passed; current=; }
skipped() { outcome[$1]="not run ($2)"; }

finish() {
  local status=$?
  trap - EXIT
  if [[ -n $current ]]; then
    outcome[$current]="failed (exit status $status)"
  fi
  if [[ $services_started == true ]] && ! "$here/scripts/system-env.sh" stop; then
    outcome["system services"]+="; stopping them failed"
    [[ $status -ne 0 ]] || status=1
  fi
  echo
  echo "Steps of this run:"
  for step in "${steps[@]}"; do
    printf '  %-16s %s\n' "$step:" "${outcome[$step]:-not run}"
  done
  exit "$status"
}
trap finish EXIT

begin build
"$here/scripts/build.sh"
passed

cd "$here/build"
jobs=$(nproc)
if [[ $(id -u) -eq 0 ]]; then
  begin "system services"
  services_started=true
  "$here/scripts/system-env.sh" start
  passed
  begin ctest
  ctest --output-on-failure -j "$jobs"
  passed
else
  echo "Skipping the system tests: they mount real card images through UDisks2 and need root."
  skipped "system services" "not root: the system tests were skipped"
  begin ctest
  ctest --output-on-failure -j "$jobs" -LE system
  outcome[ctest]="passed (without the system tests)"
  current=
fi

# The threaded areas once more under ThreadSanitizer. Its own build roughly doubles the time, so a small machine
# leaves it to scripts/tsan.sh.
if [[ $jobs -ge 6 ]]; then
  begin tsan
  "$here/scripts/tsan.sh"
  passed
else
  echo "Skipping the ThreadSanitizer run on $jobs processors; scripts/tsan.sh runs it."
  skipped tsan "$jobs processors; scripts/tsan.sh runs it"
fi
