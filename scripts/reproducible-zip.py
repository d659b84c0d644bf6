#!/usr/bin/env python3
"""Writes a zip archive that is the same bytes whenever it is made from the
same files: members sorted by name, every time stamp set to the given moment
(UTC), fixed permissions and system, fixed compression, no extra fields.

Usage: reproducible-zip.py ARCHIVE EPOCH DIR
ARCHIVE holds DIR's name as its top folder and everything below it."""
import os
import sys
import time
import zipfile

S_IFREG = 0o100000
S_IFDIR = 0o040000
MSDOS_DIRECTORY = 0x10
UNIX = 3


def member(name, epoch, mode):
    info = zipfile.ZipInfo(name, time.gmtime(epoch)[:6])
    info.create_system = UNIX
    info.external_attr = mode << 16
    if name.endswith("/"):
        info.external_attr |= MSDOS_DIRECTORY
        info.compress_type = zipfile.ZIP_STORED
    else:
        info.compress_type = zipfile.ZIP_DEFLATED
    return info


def entries(top):
    """(archive name, path on disk) of top and everything below it."""
    base = os.path.dirname(os.path.abspath(top))
    found = []
    for folder, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(folder, name)
            found.append((os.path.relpath(path, base), path))
    found.append((os.path.basename(os.path.abspath(top)), top))
    return found


def main():
    archive, epoch, top = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    members = []
    for name, path in entries(top):
        if os.path.isdir(path):
            members.append((name + "/", path, S_IFDIR | 0o755))
        else:
            executable = os.access(path, os.X_OK)
            members.append((name, path, S_IFREG | (0o755 if executable else 0o644)))
    members.sort()
    with zipfile.ZipFile(archive, "w") as out:
        for name, path, mode in members:
            info = member(name, epoch, mode)
            if name.endswith("/"):
                out.writestr(info, b"")
            else:
                with open(path, "rb") as source:
                    out.writestr(info, source.read(), compresslevel=9)


if __name__ == "__main__":
    main()
