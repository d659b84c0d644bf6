#!/usr/bin/env python3
"""Checks the PE headers of the shipped Windows images, read with pefile:
ASLR, DEP and NO_SEH in DllCharacteristics, no SEH handler table; imports
from system DLLs only; the stack protector's runtime linked in; a version
resource with the release's numbers and the file's own name. NO_SEH must be
true: no instruction of the image touches the thread's exception list
(%fs:0), which is where a handler would be installed.

Usage: pe_headers.py VERSION_FILE OBJDUMP IMAGE..."""
import os
import re
import subprocess
import sys

import pefile

FLAGS = {"DYNAMIC_BASE": 0x0040, "NX_COMPAT": 0x0100, "NO_SEH": 0x0400}
# version.dll: the host's --version reads the DLL's version resource.
SYSTEM_DLLS = {"advapi32.dll", "cryptdll.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
               "oleaut32.dll", "shell32.dll", "user32.dll", "version.dll", "wininet.dll"}
# What libssp's __stack_chk_fail writes before it ends the process.
SSP_MESSAGE = b"*** stack smashing detected ***"


def header_problems(pe):
    problems = []
    characteristics = pe.OPTIONAL_HEADER.DllCharacteristics
    for name, bit in FLAGS.items():
        if not characteristics & bit:
            problems.append("DllCharacteristics 0x%04x lacks %s" % (characteristics, name))
    config = getattr(pe, "DIRECTORY_ENTRY_LOAD_CONFIG", None)
    if config is not None and getattr(config.struct, "SEHandlerCount", 0):
        problems.append("a load configuration lists %d SEH handlers" % config.struct.SEHandlerCount)
    for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
        dll = entry.dll.decode().lower()
        if dll not in SYSTEM_DLLS:
            problems.append("imports %s, which is no system DLL" % dll)
    return problems


def exception_list_uses(objdump, path):
    """Instructions that address the thread's exception list, the slot at
    %fs:0 where a handler is installed. Only that slot: the runtime reads
    the TEB's own address at %fs:0x18 (for its stack bounds), and objdump's
    sweep also reads as code the exception tables that the linker keeps in
    .text, where a 0x64 byte shows as some other %fs operand."""
    code = subprocess.run([objdump, "-d", path], capture_output=True, text=True, check=True).stdout
    return [line.strip() for line in code.splitlines()
            if re.search(r"%fs:0x0(?![0-9a-fx(])", line)]


def version_problems(pe, path, version):
    numbers = [int(part) for part in version.split(".")]
    fixed = pe.VS_FIXEDFILEINFO[0] if getattr(pe, "VS_FIXEDFILEINFO", None) else None
    if fixed is None:
        return ["no version resource"]
    problems = []
    got = [fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
           fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF]
    if got != numbers:
        problems.append("FILEVERSION %s, not %s" % (got, numbers))
    strings = {}
    for info in pe.FileInfo[0]:
        for table in getattr(info, "StringTable", []):
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    for key, wanted in (("FileVersion", version), ("ProductVersion", version),
                        ("OriginalFilename", os.path.basename(path))):
        if strings.get(key) != wanted:
            problems.append("%s is %r, not %r" % (key, strings.get(key), wanted))
    return problems


def main():
    version_file, objdump, images = sys.argv[1], sys.argv[2], sys.argv[3:]
    version = open(version_file).read().split()[0]
    failed = False
    for path in images:
        pe = pefile.PE(path)
        problems = header_problems(pe) + version_problems(pe, path, version)
        if SSP_MESSAGE not in open(path, "rb").read():
            problems.append("no stack protector runtime linked in")
        problems += ["touches the exception list: " + line for line in exception_list_uses(objdump, path)]
        for problem in problems:
            print("FAIL: %s: %s" % (os.path.basename(path), problem))
        if not problems:
            print("%s: DllCharacteristics 0x%04x, imports %s, version %s" % (
                os.path.basename(path), pe.OPTIONAL_HEADER.DllCharacteristics,
                " ".join(sorted(e.dll.decode() for e in pe.DIRECTORY_ENTRY_IMPORT)), version))
        failed |= bool(problems)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
