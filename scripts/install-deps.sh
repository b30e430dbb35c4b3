#!/usr/bin/env bash
# Installs whatever Debian packages of packages.txt are missing. Safe to run again: it does nothing when all are there.
# The package database is asked once for all of them, since every start of Orvel through run.sh comes here first and
# one question per package took seconds.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/packages.txt" | grep -v '^$')

find_missing() {
  # A package the database has never heard of is left out of the answer (and makes dpkg-query fail): it is missing too.
  local -A installed=()
  local pkg status
  while read -r pkg status; do
    if [[ $status == "install ok installed" ]]; then installed[$pkg]=1; fi
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true)
  missing=()
  for pkg in "${wanted[@]}"; do
    if [[ -z ${installed[$pkg]:-} ]]; then missing+=("$pkg"); fi
  done
}
find_missing
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

# Another package run (the desktop's updates in the first minutes after a boot, a second clone's first command) holds
# apt's locks while it works, and apt gives up at once on most of them: DPkg::Lock::Timeout waits, silently, only for
# the dpkg locks of an install, not for the lists of an update nor for the downloaded archives. So every apt-get here
# gives up at once (a system's own timeout would make it wait without a word) and is tried again each second until the
# other run lets go. The limit only ends a hang: a background upgrade of a machine long switched off takes a while.
# ORVEL_PACKAGE_WAIT_LIMIT (seconds) sets another, for the tests of this wait.
wait_limit=${ORVEL_PACKAGE_WAIT_LIMIT:-1800}
install_options=(-y -qq --no-install-recommends)
said_waiting=false
lock_files=()

duration() {
  if (($1 % 60 == 0)); then echo "$(($1 / 60)) minutes"; else echo "$1 seconds"; fi
}

# The line of apt's errors that names one of apt's locks and, in apt's own words and the user's language, the process
# holding it; nothing when apt failed for another reason. The lock files are where apt's configuration puts them.
held_lock() {
  if [[ ${#lock_files[@]} -eq 0 ]]; then
    local lists status archives
    eval "$(apt-config shell lists Dir::State::Lists/d status Dir::State::status/f archives Dir::Cache::Archives/d)"
    lock_files=("${lists}lock" "${status%/*}/lock-frontend" "${status%/*}/lock" "${archives}lock")
  fi
  local patterns=() file
  for file in "${lock_files[@]}"; do patterns+=(-e "$file"); done
  grep -F -m1 "${patterns[@]}" <<<"$1" | sed 's/^E: //' || true
}

# Runs apt-get with these arguments once it gets apt's locks. An install that had to wait installs only what the other
# run left missing, and nothing when it installed everything.
apt_get() {
  local errors status holder waiting_since=$SECONDS
  while :; do
    status=0
    { errors=$("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=0 "$@" 2>&1 >&3 3>&-); } 3>&1 || status=$?
    if [[ $status -eq 0 ]]; then
      [[ -z $errors ]] || printf '%s\n' "$errors" >&2
      return 0
    fi
    holder=$(held_lock "$errors")
    if [[ -z $holder ]]; then
      printf '%s\n' "$errors" >&2
      return "$status"
    fi
    if ((SECONDS - waiting_since >= wait_limit)); then
      echo "Gave up waiting for another package run after $(duration "$wait_limit"): $holder" >&2
      return 1
    fi
    if [[ $said_waiting == false ]]; then
      echo "Waiting for another package run to finish (at most $(duration "$wait_limit")): $holder" >&2
      said_waiting=true
    fi
    sleep 1
    if [[ $1 == install ]]; then
      find_missing
      [[ ${#missing[@]} -gt 0 ]] || return 0
      set -- install "${install_options[@]}" "${missing[@]}"
    fi
  done
}

echo "Installing missing packages: ${missing[*]}"
apt_get update -qq
apt_get install "${install_options[@]}" "${missing[@]}" >/dev/null
