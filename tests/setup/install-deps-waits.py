#!/usr/bin/env python3
"""The package step beside another package run that holds apt's locks: it says once that it waits, naming the
holder, goes on when the holder lets go, and gives up naming the holder when its limit ends a hang.

  install-deps-waits.py SCRIPT

SCRIPT (scripts/install-deps.sh) runs as in a checkout whose packages.txt lists one package this machine lacks, with
an apt of its own: a configuration (APT_CONFIG) that puts every folder of apt's below a temporary root, whose status
file already lists that package. apt-get update and install so really run and take their real locks, with no network
and nothing of the machine changed. A child process stands in for the other package run, holding apt's locks as apt
does (fcntl) under a name of its own. An apt-get in front of the real one tells the test of every try through a pipe,
so that the test waits for tries, never for a clock. As a normal user, a sudo in front runs the command as it is."""

import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

SCRIPT = None  # set from the command line
PACKAGE = "orvel-lock-probe"
HOLDER_NAME = "lock-stand-in"
# As tests/support/HangLimit.h: far past what a loaded machine takes; only ends a wait that would never end.
HANG_LIMIT = 120

LISTS_LOCK = "var/lib/apt/lists/lock"
# What an install holds: the dpkg front end's lock, dpkg's own, and the downloaded archives'.
INSTALL_LOCKS = ["var/lib/dpkg/lock-frontend", "var/lib/dpkg/lock", "var/cache/apt/archives/lock"]

HOLDER = f"""
import fcntl, os, sys
with open("/proc/self/comm", "w") as comm:
    comm.write({HOLDER_NAME!r})
held = []
for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o640)
    fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    held.append(fd)
print("held", flush=True)
sys.stdin.read()
"""


def hang(what):
    raise AssertionError(f"still waiting after {HANG_LIMIT} s for {what}; ended as a hang")


class Lines:
    """The lines of a stream as they come, read on a thread of their own; None once it ends."""

    def __init__(self, stream):
        self.seen = []
        self._queue = queue.Queue()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self._queue.put(line.rstrip("\n"))
        stream.close()
        self._queue.put(None)

    def next(self, what):
        try:
            line = self._queue.get(timeout=HANG_LIMIT)
        except queue.Empty:
            hang(what)
        if line is not None:
            self.seen.append(line)
        return line

    def rest(self, what):
        while self.next(what) is not None:
            pass
        return self.seen


class PackageStepBesideAnotherPackageRun(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="install-deps-waits.")
        self.addCleanup(shutil.rmtree, self.dir)
        self.root = os.path.join(self.dir, "apt-root")
        for folder in ["etc/apt/apt.conf.d", "etc/apt/sources.list.d", "etc/apt/preferences.d",
                       "var/lib/apt/lists/partial", "var/cache/apt/archives/partial", "var/lib/dpkg", "var/log/apt"]:
            os.makedirs(os.path.join(self.root, folder))
        self.write(os.path.join(self.root, "etc/apt/sources.list"), "")
        self.write(os.path.join(self.root, "var/lib/dpkg/status"),
                   f"Package: {PACKAGE}\nStatus: install ok installed\nPriority: optional\nSection: misc\n"
                   "Maintainer: Nobody <nobody@example.org>\nArchitecture: all\nVersion: 1.0\nDescription: stand-in\n")
        self.apt_config = os.path.join(self.dir, "apt.conf")
        self.write(self.apt_config, f'Dir "{self.root}/";\n')

        checkout = os.path.join(self.dir, "checkout")
        os.makedirs(os.path.join(checkout, "scripts"))
        os.symlink(os.path.abspath(SCRIPT), os.path.join(checkout, "scripts", "install-deps.sh"))
        self.write(os.path.join(checkout, "packages.txt"), f"# One this machine lacks\n{PACKAGE}\n")
        self.script = os.path.join(checkout, "scripts", "install-deps.sh")

        self.bin = os.path.join(self.dir, "bin")
        os.makedirs(self.bin)
        apt_get = shutil.which("apt-get")
        self.assertIsNotNone(apt_get, "apt-get is not on PATH")
        self.write(os.path.join(self.bin, "apt-get"),
                   '#!/bin/sh\nfor word in "$@"; do\n'
                   '  case $word in update|install) echo "$word" >&"$TRIES_FD"; break;; esac\ndone\n'
                   f'exec {apt_get} "$@"\n', executable=True)
        self.write(os.path.join(self.bin, "sudo"), '#!/bin/sh\nexec "$@"\n', executable=True)

    def write(self, path, text, executable=False):
        with open(path, "w") as file:
            file.write(text)
        if executable:
            os.chmod(path, 0o755)

    def hold(self, locks):
        """A stand-in for another package run, holding these locks of apt's root until let go."""
        holder = subprocess.Popen([sys.executable, "-c", HOLDER] + [os.path.join(self.root, lock) for lock in locks],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.release, holder)
        self.assertEqual(Lines(holder.stdout).next("the stand-in to hold apt's locks"), "held")
        return holder

    def release(self, holder):
        holder.stdin.close()
        try:
            holder.wait(timeout=HANG_LIMIT)
        except subprocess.TimeoutExpired:
            hang("the stand-in to let go")

    def start(self, limit=None):
        tries_read, tries_write = os.pipe()
        env = dict(os.environ, APT_CONFIG=self.apt_config, TRIES_FD=str(tries_write),
                   PATH=self.bin + os.pathsep + os.environ["PATH"])
        env.pop("ORVEL_PACKAGE_WAIT_LIMIT", None)
        if limit is not None:
            env["ORVEL_PACKAGE_WAIT_LIMIT"] = str(limit)
        step = subprocess.Popen([self.script], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                pass_fds=(tries_write,))
        os.close(tries_write)
        Lines(step.stdout)
        self.addCleanup(step.wait)
        self.addCleanup(lambda: step.poll() is None and step.kill())
        return step, Lines(os.fdopen(tries_read)), Lines(step.stderr)

    def end(self, step, errors):
        """The step's exit status and its lines of errors, once it ended."""
        errors.rest("the package step to end")
        try:
            return step.wait(timeout=HANG_LIMIT), errors.seen
        except subprocess.TimeoutExpired:
            hang("the package step to end")

    def naming(self, holder, lines):
        """The lines that name the holder as apt does: its process and its name."""
        return [line for line in lines if f"{holder.pid} ({HOLDER_NAME})" in line]

    def test_waits_once_naming_the_holder_then_goes_on_when_let_go(self):
        for blocked, locks in [("update", [LISTS_LOCK]), ("install", INSTALL_LOCKS)]:
            with self.subTest(held_during=blocked):
                holder = self.hold(locks)
                try:
                    step, tries, errors = self.start()
                    # Three refused tries of the held command: the wait goes on past its first word.
                    refused = 0
                    while refused < 3:
                        attempt = tries.next(f"a try of apt-get {blocked}")
                        if attempt is None:
                            status, lines = self.end(step, errors)
                            self.fail(f"the package step ended (status {status}) after {refused} tries of apt-get "
                                      f"{blocked} while another run held apt's locks:\n" + "\n".join(lines))
                        refused += attempt == blocked
                finally:
                    self.release(holder)
                status, lines = self.end(step, errors)
                self.assertEqual(status, 0, "\n".join(lines))
                said = self.naming(holder, lines)
                self.assertEqual(len(said), 1, "said it waits, naming the holder, not once:\n" + "\n".join(lines))
                self.assertIn("wait", said[0].lower())
                self.assertEqual(tries.rest("the tries to end")[-1], "install", tries.seen)

    def test_limit_ends_a_hang_naming_the_holder(self):
        holder = self.hold([LISTS_LOCK])
        try:
            step, tries, errors = self.start(limit=2)
            status, lines = self.end(step, errors)
        finally:
            self.release(holder)
        self.assertNotEqual(status, 0, "\n".join(lines))
        said = self.naming(holder, lines)
        self.assertEqual(len(said), 2, "said it waits once, then that it gave up, each naming the holder:\n"
                         + "\n".join(lines))
        self.assertIn("wait", said[0].lower())
        self.assertIn("gave up", said[1].lower())
        self.assertEqual(lines[-1], said[1], "the last word is the giving up")
        self.assertNotIn("install", tries.rest("the tries to end"))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    SCRIPT = sys.argv.pop(1)
    unittest.main(verbosity=2)
