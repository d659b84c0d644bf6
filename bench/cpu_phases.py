#!/usr/bin/env python3
"""Runs a command and passes its output through; at each line
"phase begin NAME" and "phase end NAME" it takes the CPU time of every
process in this network namespace, and after an end it prints what each
one used during the phase:

    cpu_phase phase=NAME proc=simulator cpu_s=1.234 wall_s=4.001

Inside scripts/netns-run the namespace holds only the simulator (named
"simulator": the process listening on the control port), the Wine
processes of the run and their wineserver, so this shows which of them
is busy while the bench's threads wait. Linux /proc only.
"""

import os
import subprocess
import sys
import time

CONTROL_PORT = 8099
TICKS = os.sysconf("SC_CLK_TCK")


def namespace_pids():
    """Processes that share this process's network namespace, but this one."""
    mine = os.readlink("/proc/self/ns/net")
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            if os.readlink("/proc/%s/ns/net" % entry) == mine:
                yield int(entry)
        except OSError:
            continue


def listening_inodes(port):
    """Socket inodes listening on the TCP port (state 0A is LISTEN)."""
    inodes = set()
    with open("/proc/net/tcp") as f:
        for line in f.readlines()[1:]:
            fields = line.split()
            if fields[3] == "0A" and int(fields[1].split(":")[1], 16) == port:
                inodes.add(fields[9])
    return inodes


def is_simulator(pid, inodes):
    """True when one of the process's descriptors is such a socket."""
    try:
        fds = os.listdir("/proc/%d/fd" % pid)
    except OSError:
        return False
    for fd in fds:
        try:
            if os.readlink("/proc/%d/fd/%s" % (pid, fd)) in inodes:
                return True
        except OSError:  # closed meanwhile
            continue
    return False


def cpu_seconds(pid):
    """Name and user + system CPU seconds of a process, or None once gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return None
    name = stat[stat.index("(") + 1:stat.rindex(")")]
    fields = stat[stat.rindex(")") + 2:].split()
    return name, (int(fields[11]) + int(fields[12])) / TICKS


class Sampler:
    """CPU seconds of the namespace's processes, each named once, when
    first seen."""

    def __init__(self):
        self.names = {}

    def _name(self, pid, name):
        if pid not in self.names:
            sockets = {"socket:[%s]" % inode for inode in listening_inodes(CONTROL_PORT)}
            self.names[pid] = "simulator" if is_simulator(pid, sockets) else name
        return self.names[pid]

    def snapshot(self):
        used = {}
        for pid in namespace_pids():
            sample = cpu_seconds(pid)
            if sample is not None:
                self._name(pid, sample[0])
                used[pid] = sample[1]
        return used, time.monotonic()

    def report(self, phase, begin, end):
        (before, t0), (after, t1) = begin, end
        by_name = {}
        for pid, seconds in after.items():
            name = self.names[pid]
            by_name[name] = by_name.get(name, 0.0) + seconds - before.get(pid, 0.0)
        for name, seconds in sorted(by_name.items(), key=lambda item: -item[1]):
            if seconds > 0:
                print("cpu_phase phase=%s proc=%s cpu_s=%.3f wall_s=%.3f"
                      % (phase, name, seconds, t1 - t0), flush=True)


def main(command):
    begun, sampler = {}, Sampler()
    with subprocess.Popen(command, stdout=subprocess.PIPE, text=True) as child:
        for line in child.stdout:
            words = line.split()
            if words[:2] == ["phase", "begin"] and len(words) == 3:
                begun[words[2]] = sampler.snapshot()
            elif words[:2] == ["phase", "end"] and words[2:3] and words[2] in begun:
                sampler.report(words[2], begun.pop(words[2]), sampler.snapshot())
            print(line, end="", flush=True)
    return child.returncode


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: cpu_phases.py COMMAND ARGS...")
    sys.exit(main(sys.argv[1:]))
