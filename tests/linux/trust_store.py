#!/usr/bin/env python3
"""Which of the system's trust stores the Linux build verifies against.

Run inside scripts/netns-run:

    trust_store.py NATIVE_HOST [WINDOWS_HOST]

There /etc/ssl/certs holds the test CA in both forms: hashed in the folder,
and in the bundle ca-certificates.crt inside it. For each case of the table
below this script makes a folder of its own from that one, mounts it over
/etc/ssl/certs in a mount namespace of its own (unshare -m, so that the
namespace's mounts, and the real /etc/ssl, stay as they are) and has the
native host (build/linux/vorn, over libvorn.so.1) check a card account
on the card service, whose certificate the test CA signed. The library
trusts the hashed folder where it holds certificates under hashed names,
and the bundle only where it holds none; with neither holding the test CA
it trusts nothing. With WINDOWS_HOST (vorn-host.exe) the case without any
certificate folder runs under Wine too, which must give the same code; it
is the only Wine process of the run, since Wine takes the system's
certificates in once per wineserver.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTROL = os.environ.get("VORN_SIM_CONTROL", "")
CERTS = "/etc/ssl/certs"
BUNDLE = "ca-certificates.crt"
# The names under which OpenSSL looks a certificate up by its subject's hash.
HASHED = re.compile(r"[0-9a-f]{8}\.[0-9]+$")
UNTRUSTED = 12057
# A card account of the simulator, and its password.
LOGIN, PASSWORD = "5550000002", "demo"

# name, the folder ("hashed": every entry, "unhashed": none under a hashed
# name, as a folder that was never rehashed, None: no /etc/ssl/certs at
# all), whether the folder's hashed entries hold the test CA, whether the
# bundle does, the verdict, and whether Wine must give it too (Wine trusts
# the bundle alone, so only there are the builds alike)
CASES = [
    ("the folder holds the test CA, the bundle does not", "hashed", True, False, "ok"),
    ("the bundle holds the test CA, the folder does not", "hashed", False, True, UNTRUSTED),
    ("no hashed names, the bundle holds the test CA", "unhashed", False, True, "ok"),
    ("no hashed names, nor the test CA in the bundle", "unhashed", False, False, UNTRUSTED),
    ("no certificate folder at all", None, False, False, UNTRUSTED, "and Wine"),
]


def control(path):
    request = urllib.request.Request(CONTROL + path, method="POST")
    with urllib.request.urlopen(request, timeout=10) as reply:
        reply.read()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def make_folder(where, kind, ca_in_folder, ca_in_bundle, test_ca):
    """A copy of the namespace's folder, its symlinks kept as they are."""
    folder = os.path.join(where, "certs")
    shutil.copytree(CERTS, folder, symlinks=True)
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if name == BUNDLE or not os.path.isfile(path):
            continue
        if (kind == "unhashed" and HASHED.match(name)) or \
                (not ca_in_folder and read(path) == test_ca):
            os.remove(path)
    bundle = read(os.path.join(CERTS, BUNDLE))
    if test_ca not in bundle:
        sys.exit("trust_store: the namespace's bundle lacks the test CA; run under netns-run")
    os.remove(os.path.join(folder, BUNDLE))
    with open(os.path.join(folder, BUNDLE), "wb") as f:
        f.write(bundle if ca_in_bundle else bundle.replace(test_ca, b""))
    return folder


def run_check(command, folder):
    """The host's output, with `folder` (or nothing) over /etc/ssl/certs."""
    mount = ('mount --bind "$1" %s' % CERTS) if folder else "mount -t tmpfs tmpfs /etc/ssl"
    script = mount + ' && shift && exec "$@"'
    args = ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh",
            folder or ""] + command + ["check", LOGIN, "--password-stdin", "--json"]
    done = subprocess.run(args, input=PASSWORD + "\n", capture_output=True, text=True,
                          timeout=120)
    return done.stdout + done.stderr


def verdict_of(output):
    """ok for a balance, else the code that the error text ends with."""
    for line in output.splitlines():
        try:
            result = json.loads(line)
        except ValueError:
            continue
        if result.get("ok"):
            return "ok"
        found = re.search(r"(\d+)\D*$", result.get("error", ""))
        return int(found.group(1)) if found else result.get("error")
    return "none"


def main(argv):
    if len(argv) not in (2, 3) or not CONTROL:
        print(__doc__)
        return 2
    hosts = [("linux", [argv[1]])]
    if len(argv) == 3:
        hosts.append(("windows", [os.path.join(ROOT, "scripts", "wine-run"), argv[2]]))
    test_ca = read(os.path.join(os.environ["VORN_SIM_DIR"], "ca.crt"))
    control("/reset?switches=1")
    failures = runs = 0
    for name, kind, ca_in_folder, ca_in_bundle, expected, *wine_too in CASES:
        for label, command in hosts if wine_too else hosts[:1]:
            with tempfile.TemporaryDirectory() as where:
                folder = make_folder(where, kind, ca_in_folder, ca_in_bundle, test_ca) \
                    if kind else None
                output = run_check(command, folder)
            got = verdict_of(output)
            good = got == expected
            failures, runs = failures + (not good), runs + 1
            print("%-4s %-6s %-52s %s" % ("ok" if good else "FAIL", label, name, got))
            if not good:
                print("       expected %s\n       %s"
                      % (expected, output.strip().replace("\n", "\n       ")))
    print("%d of %d checks failed" % (failures, runs))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
