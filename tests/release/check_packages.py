#!/usr/bin/env python3
"""Checks the release packages in DIST, read with Python's zipfile and
tarfile: each holds exactly its files under one top folder, with the bytes
of the files it was made from (the zip's vorn.html and vorn.ru.html: the
manual page and its Russian translation as mandoc writes them in HTML;
the tarball's vorn.ru.1: man/ru/vorn.1), the time of the last commit,
owner 0, fixed modes; the tarball holds the library's links, the catalog
of each language of po/LINGUAS where vorn finds it beside itself, and
every file that its README names; the gzip header has no name and no
time; SHA256SUMS matches.

Usage: check_packages.py DIST VERSION EPOCH WINDOWS_BUILD LINUX_BUILD SRC"""
import hashlib
import os
import re
import subprocess
import sys
import tarfile
import time
import zipfile


def windows_package(dist, version, epoch, windows, src, problems):
    top = "vorn-%s-windows-x86" % version
    sources = {"vorn.dll": os.path.join(windows, "vorn.dll"),
               "vorn-host.exe": os.path.join(windows, "vorn-host.exe"),
               "vorn_module.h": os.path.join(src, "module", "vorn_module.h"),
               "README.md": os.path.join(src, "README.md"),
               "LICENSE": os.path.join(src, "LICENSE")}
    # Zip times count in two-second steps.
    moment = time.gmtime(epoch - epoch % 2)[:6]
    # The manual pages as mandoc writes them in HTML.
    manuals = {name: subprocess.run(["mandoc", "-T", "html", os.path.join(src, "man", page)],
                                    capture_output=True, check=True).stdout
               for name, page in (("vorn.html", "vorn.1"), ("vorn.ru.html", "ru/vorn.1"))}
    with zipfile.ZipFile(os.path.join(dist, top + ".zip")) as archive:
        names = [info.filename for info in archive.infolist()]
        wanted = [top + "/"] + sorted(top + "/" + name for name in list(sources) + list(manuals))
        if names != wanted:
            problems.append("zip members %s, not %s" % (names, wanted))
        for info in archive.infolist():
            if info.date_time != moment:
                problems.append("zip: %s has the time %s" % (info.filename, info.date_time))
        for name, path in sources.items():
            if archive.read(top + "/" + name) != open(path, "rb").read():
                problems.append("zip: %s is not %s" % (name, path))
        for name, manual in manuals.items():
            if top + "/" + name in names and archive.read(top + "/" + name) != manual:
                problems.append("zip: %s is not its manual page in HTML" % name)


def linux_package(dist, version, epoch, linux, src, problems):
    top = "vorn-%s-linux-x86_64" % version
    library = "libvorn.so." + version
    sources = {"vorn": (os.path.join(linux, "vorn"), 0o755),
               library: (os.path.join(linux, library), 0o644),
               "vorn_module.h": (os.path.join(src, "module", "vorn_module.h"), 0o644),
               "vorn.1": (os.path.join(src, "man", "vorn.1"), 0o644),
               "vorn.ru.1": (os.path.join(src, "man", "ru", "vorn.1"), 0o644),
               "vorn.rules.yml": (os.path.join(src, "prometheus", "vorn.rules.yml"), 0o644),
               "README.md": (os.path.join(src, "docs", "linux-package.md"), 0o644),
               "LICENSE": (os.path.join(src, "LICENSE"), 0o644)}
    links = {"libvorn.so.1": library, "libvorn.so": "libvorn.so.1"}
    folders = []
    with open(os.path.join(src, "po", "LINGUAS")) as f:
        for language in [l.strip() for l in f if l.strip() and not l.startswith("#")]:
            catalog = "locale/%s/LC_MESSAGES/vorn.mo" % language
            sources[catalog] = (os.path.join(linux, catalog), 0o644)
            folders += ["locale", "locale/" + language, "locale/%s/LC_MESSAGES" % language]
    folders = sorted(set(folders))
    path = os.path.join(dist, top + ".tar.gz")
    with open(path, "rb") as raw:
        header = raw.read(10)
    if header[3] & 0x08 or header[4:8] != b"\0\0\0\0":
        problems.append("tar.gz: the gzip header holds a name or a time")
    with tarfile.open(path, "r:gz") as archive:
        members = archive.getmembers()
        names = [member.name for member in members]
        wanted = [top] + sorted(top + "/" + name
                                for name in list(sources) + list(links) + folders)
        if names != wanted:
            problems.append("tar members %s, not %s" % (names, wanted))
        for name in folders:
            member = archive.getmember(top + "/" + name)
            if not member.isdir() or member.mode != 0o755:
                problems.append("tar: %s is not a folder of mode 755" % name)
        for name, target in links.items():
            member = archive.getmember(top + "/" + name)
            if not member.issym() or member.linkname != target:
                problems.append("tar: %s is not a link to %s" % (name, target))
        readme = archive.extractfile(top + "/README.md").read().decode()
        for named in re.findall(r"`([\w.-]+\.[\w.]+|vorn|LICENSE)`", readme):
            if top + "/" + named.replace("VERSION", version) not in names:
                problems.append("tar: README.md names %s, which the tarball lacks" % named)
        for member in members:
            if (member.uid, member.gid, member.uname, member.gname) != (0, 0, "", ""):
                problems.append("tar: %s is owned by %s" % (member.name, (member.uid, member.gid, member.uname, member.gname)))
            if member.mtime != epoch:
                problems.append("tar: %s has the time %d" % (member.name, member.mtime))
        for name, (source, mode) in sources.items():
            member = archive.getmember(top + "/" + name)
            if member.mode != mode:
                problems.append("tar: %s has the mode %o" % (name, member.mode))
            if archive.extractfile(member).read() != open(source, "rb").read():
                problems.append("tar: %s is not %s" % (name, source))


def sums(dist, problems):
    for line in open(os.path.join(dist, "SHA256SUMS")):
        digest, name = line.rstrip("\n").split("  ", 1)
        if hashlib.sha256(open(os.path.join(dist, name), "rb").read()).hexdigest() != digest:
            problems.append("SHA256SUMS: %s does not match" % name)
    listed = sorted(line.split("  ", 1)[1].strip() for line in open(os.path.join(dist, "SHA256SUMS")))
    present = sorted(name for name in os.listdir(dist) if name != "SHA256SUMS")
    if listed != present:
        problems.append("SHA256SUMS lists %s, dist holds %s" % (listed, present))


def main():
    dist, version, epoch, windows, linux, src = sys.argv[1:7]
    epoch = int(epoch)
    problems = []
    windows_package(dist, version, epoch, windows, src, problems)
    linux_package(dist, version, epoch, linux, src, problems)
    sums(dist, problems)
    for problem in problems:
        print("FAIL:", problem)
    if not problems:
        print("packages right: %s" % " ".join(sorted(os.listdir(dist))))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
