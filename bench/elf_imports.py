#!/usr/bin/env python3
"""The functions that a shared library takes from other libraries, by
library, as bench/run.sh records the DLL's imports:

    elf_imports.py LIBRARY      prints  import LIBNAME name,name,...

Each undefined dynamic symbol carries the version that ties it to a needed
library (readelf's version-needs section names the file of each version);
a symbol without a version is listed under "unversioned".
"""

import re
import subprocess
import sys


def version_files(library):
    """Version name -> the needed library file that defines it."""
    out = subprocess.run(["readelf", "-V", "--wide", library], capture_output=True,
                         text=True, check=True).stdout
    files, current = {}, None
    for line in out.splitlines():
        found = re.search(r"File: (\S+)", line)
        if found:
            current = found.group(1)
            continue
        found = re.search(r"Name: (\S+)", line)
        if found and current:
            files[found.group(1)] = current
    return files


def imports(library):
    """Library file -> sorted names of the functions taken from it."""
    out = subprocess.run(["objdump", "-T", "--wide", library], capture_output=True,
                         text=True, check=True).stdout
    files, by_file = version_files(library), {}
    for line in out.splitlines():
        # 0000000000000000      DF *UND*  0000000000000000 (GLIBC_2.2.5) free
        found = re.match(r"^[0-9a-f]+\s+\S*\s+(?:DF|D)\s+\*UND\*\s+[0-9a-f]+\s+(?:\((\S+)\)\s+)?(\S+)",
                         line)
        if not found or " DF " not in line:
            continue
        version, name = found.group(1), found.group(2)
        by_file.setdefault(files.get(version, "unversioned"), set()).add(name)
    return {f: sorted(names) for f, names in by_file.items()}


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: elf_imports.py LIBRARY")
    for library_file, names in sorted(imports(argv[1]).items()):
        print("import %s %s" % (library_file, ",".join(names)))


if __name__ == "__main__":
    main(sys.argv)
