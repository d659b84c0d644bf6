#!/usr/bin/env python3
"""Picks the few fuzzer-found inputs worth keeping in fuzz/corpus/TARGET/.

libFuzzer's -merge=1 keeps every input that adds a feature (an edge or a
new hit count of one), which after a long run is hundreds of files. This
keeps only inputs that reach edges the corpus does not reach yet: it first
merges the found inputs into a fresh copy of the corpus with -merge=1, then
goes through the merged-in ones, smallest first, and keeps each that raises
the edge count ("cov") of the kept set; a second pass drops each kept one
whose edges the others reach too. Kept inputs are copied into the corpus
under libFuzzer's name (the SHA-1 of their bytes).

Usage: fuzz/keep_inputs.py FUZZER TARGET FOUND_DIR
  FUZZER     the libFuzzer program of the target (build/fuzz/fuzz/fuzz_TARGET)
  FOUND_DIR  the inputs a run found (build/fuzz/corpus/TARGET)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def edges(fuzzer, directory):
    """The edge count that running every input of the directory reaches."""
    out = subprocess.run([fuzzer, "-runs=0", directory], capture_output=True, text=True,
                         errors="replace").stderr
    found = re.findall(r"INITED cov: (\d+)", out)
    if not found:
        sys.exit("no coverage from %s:\n%s" % (fuzzer, out[-2000:]))
    return int(found[-1])


def main():
    fuzzer, target, found = sys.argv[1:4]
    corpus = os.path.join(HERE, "corpus", target)
    with tempfile.TemporaryDirectory() as work:
        merged = os.path.join(work, "merged")
        shutil.copytree(corpus, merged)
        before = set(os.listdir(merged))
        subprocess.run([fuzzer, "-merge=1", merged, found], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        candidates = sorted(set(os.listdir(merged)) - before,
                            key=lambda n: os.path.getsize(os.path.join(merged, n)))
        kept = os.path.join(work, "kept")
        shutil.copytree(corpus, kept)
        count = edges(fuzzer, kept)
        print("%s: %d edges from the corpus, %d candidates" % (target, count, len(candidates)))
        chosen = []
        for name in candidates:
            shutil.copy(os.path.join(merged, name), kept)
            more = edges(fuzzer, kept)
            if more > count:
                count = more
                chosen.append(name)
            else:
                os.remove(os.path.join(kept, name))
        for name in reversed(chosen):
            os.rename(os.path.join(kept, name), os.path.join(work, name))
            if edges(fuzzer, kept) < count:
                os.rename(os.path.join(work, name), os.path.join(kept, name))
                shutil.copy(os.path.join(kept, name), corpus)
        print("%s: %d edges with %d kept inputs" % (target, count,
                                                   len(os.listdir(kept)) - len(before)))

if __name__ == "__main__":
    main()
