#!/usr/bin/env bash
# A foreign card for the system tests to live with: an exFAT image labelled FOREIGN, attached and mounted through
# UDisks2, then unmounted and detached again, every PERIOD seconds, as a card that keeps coming and going in a reader.
# With --hold it stays mounted the whole time instead. It stops by itself after LIMIT seconds (or on Ctrl-C or
# SIGTERM) and always leaves the card out and its image deleted. Needs root and a running udisksd.
#
#   tests/support/card-churner.sh [--hold] [--period SECONDS] [--limit SECONDS] [--label LABEL]
#
# Run it in the background, then the system tests: `ctest -L system` must pass all the same.
set -euo pipefail

period=2
limit=1800
hold=false
label=FOREIGN
while [[ $# -gt 0 ]]; do
  case $1 in
    --hold) hold=true ;;
    --period) period=$2; shift ;;
    --limit) limit=$2; shift ;;
    --label) label=$2; shift ;;
    *) echo "usage: $0 [--hold] [--period SECONDS] [--limit SECONDS] [--label LABEL]" >&2; exit 2 ;;
  esac
  shift
done

udisks() { udisksctl "$@" --no-user-interaction; }

# Not below the tests' own image folder: this card is nobody's test card.
folder=$(mktemp -d /tmp/orvel-foreign-XXXXXX)
image=$folder/foreign.img
truncate -s 16M "$image"
mkfs.exfat -L "$label" "$image" >/dev/null

loop=""
cycles=0
take_out() {
  [[ -n $loop ]] || return 0
  # A program may still be reading the card (an application scanning it): ask again, then let go lazily.
  local tries=0
  while findmnt --source "$loop" >/dev/null 2>&1; do
    if ((tries < 20)); then
      udisks unmount -b "$loop" >/dev/null 2>&1 || sleep 0.25
    else
      udisks unmount -b "$loop" --force >/dev/null 2>&1 || umount --lazy "$loop" || true
    fi
    tries=$((tries + 1))
  done
  udisks loop-delete -b "$loop" >/dev/null 2>&1 || losetup --detach "$loop" 2>/dev/null || true
  loop=""
}
put_in() {
  # UDisks2 picks a free loop device and then attaches the image; a test attaching its own card in between takes
  # that device first, and the attach fails as busy. A lost race is tried again on the next free device.
  local tries
  for tries in $(seq 20); do
    loop=$(udisks loop-setup -f "$image" 2>/dev/null \
      | sed -n 's/^Mapped file .* as \(\/dev\/loop[0-9]*\)\.$/\1/p') || true
    [[ -z $loop ]] || break
  done
  [[ -n $loop ]] || { echo "card-churner: loop set-up failed $tries times" >&2; exit 1; }
  # UDisks2 learns of the new file system from udev a moment after the loop device appears, later on a busy machine:
  # asked again until it mounts, for as long as only a hang would take.
  local give_up=$((SECONDS + 120))
  until udisks mount -b "$loop" >/dev/null 2>&1; do
    ((SECONDS < give_up)) || { echo "card-churner: mounting $loop failed for 120 s" >&2; exit 1; }
    sleep 0.1
  done
  return 0
}
finish() {
  take_out
  rm -rf "$folder"
  echo "card-churner: $label went in $cycles times; done"
}
trap finish EXIT
trap 'exit 0' TERM INT

deadline=$((SECONDS + limit))
if $hold; then
  put_in
  cycles=1
  echo "card-churner: $label held in at $(findmnt -n -o TARGET --source "$loop") for at most ${limit}s"
  while ((SECONDS < deadline)); do sleep 1; done
  exit 0
fi
echo "card-churner: $label in and out every ${period}s for at most ${limit}s"
while ((SECONDS < deadline)); do
  put_in
  cycles=$((cycles + 1))
  sleep "$period"
  take_out
  sleep "$period"
done
