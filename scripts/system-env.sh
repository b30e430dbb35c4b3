#!/usr/bin/env bash
# The real-device test environment, as root: the system D-Bus, systemd-udevd, polkitd and udisksd, and exFAT mounts
# through FUSE (this kernel has no exFAT driver of its own).
#   system-env.sh start   starts whatever of them is not running and remembers what it started
#   system-env.sh stop    stops only what `start` started, once no other run that started them still uses them
# Each run that calls `start` (the calling process, or the process given as a second argument) holds the services until
# its `stop` or its end: two test runs side by side on one machine share them, and the first to finish leaves them to
# the other.
set -euo pipefail
state=/run/orvel-system-env
started="$state/started"
users="$state/users"
holder=${2:-$PPID}

# Live processes only: a daemon stopped by an earlier run stays a zombie where nothing reaps it (a container whose first
# process does not), and must not pass for one still running.
live() { pgrep -x -r R,S,D,T,t,I "$1"; }
running() { live "$1" >/dev/null 2>&1; }

bus_answers() {
  [[ -S /run/dbus/system_bus_socket ]] &&
    timeout 5 dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null 2>&1
}

name_on_bus() {
  timeout 5 dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    "string:$1" 2>/dev/null | grep -q 'boolean true'
}

wait_for_name() {
  for _ in $(seq 1 100); do
    name_on_bus "$1" && return 0
    sleep 0.1
  done
  echo "system-env: $1 did not appear on the system bus" >&2
  return 1
}

remember() { echo "$1 $2" >>"$started"; }
remembered() { grep -qx "[a-z]* $1" "$started"; }

# /sbin/mount.exfat is our helper (scripts/mount-exfat.sh), which starts the FUSE helper without the descriptors of
# UDisks2 that it would otherwise keep while the card is mounted. It takes the place of a link to the FUSE helper (as
# an older set-up made) or of an older copy of itself, and leaves any other mount.exfat alone. Copied rather than
# linked, so that it outlives this checkout; written under a temporary name and renamed over the old one, so that a
# mount running meanwhile finds one or the other, whole.
mount_helper=/sbin/mount.exfat
not_ours() { echo "system-env: leaving $mount_helper alone: it is not ours" >&2; }
install_mount_helper() {
  local helper
  helper="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/mount-exfat.sh"
  if [[ -L $mount_helper ]]; then
    [[ $(basename "$(readlink "$mount_helper")") == mount.exfat-fuse ]] || { not_ours; return 0; }
  elif [[ -e $mount_helper ]]; then
    cmp -s "$helper" "$mount_helper" && return 0
    grep -q '^# orvel: ' "$mount_helper" || { not_ours; return 0; }
  fi
  install -m 0755 "$helper" "$mount_helper.orvel-new"
  mv -fT "$mount_helper.orvel-new" "$mount_helper"
  remembered "$mount_helper" || remember file "$mount_helper"
}

# One run at a time starts or stops them. The lock is descriptor 9 of this script alone: every service is started with
# it closed, or the daemon would hold the lock for its whole life and the next `stop` would wait for it for ever.
lock() {
  mkdir -p "$state"
  exec 9>"$state/lock"
  flock -w 300 9 || { echo "system-env: $state/lock was still taken after 5 minutes (held by: $(lock_holders))" >&2; exit 1; }
}
lock_holders() {
  local fd
  for fd in /proc/[0-9]*/fd/*; do
    [[ $(readlink "$fd" 2>/dev/null) == "$state/lock" ]] && echo "${fd#/proc/}" | cut -d/ -f1
  done | sort -u | xargs || true
}

# The runs that hold the services and are still alive; a run killed without its `stop` lets go here.
holders() {
  local file
  for file in "$users"/*; do
    [[ -e $file ]] || continue
    if kill -0 "$(basename "$file")" 2>/dev/null; then echo "$(basename "$file")"; else rm -f "$file"; fi
  done
}

start() {
  [[ $(id -u) -eq 0 ]] || { echo "system-env: needs root" >&2; exit 1; }
  lock
  mkdir -p "$users" /run/dbus
  : >"$users/$holder"
  : >"$started.new"
  [[ -f $started ]] && cat "$started" >>"$started.new"
  mv "$started.new" "$started"

  # exFAT goes through the FUSE helper; UDisks2 only mounts file systems that /etc/filesystems lists.
  install_mount_helper
  if ! grep -qx exfat /etc/filesystems 2>/dev/null; then
    [[ -f /etc/filesystems ]] || remember file /etc/filesystems
    { echo exfat; grep -vx '\*' /etc/filesystems 2>/dev/null || true; echo '*'; } >/etc/filesystems.orvel
    mv /etc/filesystems.orvel /etc/filesystems
  fi
  [[ -e /dev/fuse ]] || { mknod -m 666 /dev/fuse c 10 229; remember file /dev/fuse; }

  if ! bus_answers; then
    rm -f /run/dbus/pid /run/dbus/system_bus_socket
    dbus-daemon --system --fork --print-pid >"$state/dbus.pid" 9>&-
    remember pid "$(cat "$state/dbus.pid")"
    for _ in $(seq 1 50); do bus_answers && break; sleep 0.1; done
  fi
  if ! running systemd-udevd; then
    /lib/systemd/systemd-udevd --daemon 9>&-
    remember pid "$(live systemd-udevd | head -n1)"
    udevadm trigger --action=add --subsystem-match=block >/dev/null 2>&1 || true
    udevadm settle --timeout=20 || true
  fi
  if ! running polkitd; then
    setsid /usr/lib/polkit-1/polkitd --no-debug </dev/null >/dev/null 2>&1 9>&- &
    remember pid $!
    wait_for_name org.freedesktop.PolicyKit1
  fi
  if ! running udisksd; then
    setsid /usr/libexec/udisks2/udisksd --no-debug </dev/null >/dev/null 2>&1 9>&- &
    remember pid $!
    wait_for_name org.freedesktop.UDisks2
  fi
}

stop() {
  lock
  rm -f "$users/$holder"
  if [[ -n $(holders) ]]; then
    echo "system-env: leaving the services running for the other runs that use them ($(holders | xargs))"
    return 0
  fi
  [[ -f $started ]] || return 0
  # Reverse order: UDisks2 before polkit before the bus.
  tac "$started" | while read -r kind what; do
    case $kind in
      pid) kill "$what" 2>/dev/null || true ;;
      link|file) rm -f "$what" ;;
    esac
  done
  rm -f "$started"
}

case ${1:-} in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
