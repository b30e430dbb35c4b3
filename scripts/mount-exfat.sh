#!/bin/bash
# orvel: the exFAT mount helper that scripts/system-env.sh installs as /sbin/mount.exfat.
# UDisks2 runs mount(8), and so this helper, with its own descriptors open: its mountinfo handles and its internal
# pipes, among them those of a tool it waits on until they close. The FUSE helper becomes the daemon that serves the
# card and would keep them all for as long as the card is mounted, and UDisks2 would hang on that tool. Every
# descriptor above the standard three is closed here before the FUSE helper starts.
# The whole work is one function called on the last line: bash reads its script from a descriptor closed here.
set -u
shopt -s nullglob
hand_over() {
  local fd
  for fd in /proc/self/fd/*; do
    fd=${fd##*/}
    # Closing one already closed (the listing's own) is harmless.
    if ((fd > 2)); then exec {fd}>&-; fi
  done
  PATH=/usr/sbin:/sbin:/usr/bin:/bin:${PATH:-}
  exec mount.exfat-fuse "$@"
}
hand_over "$@"
