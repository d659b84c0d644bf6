#!/bin/sh
# Copies the source tree SRC into DEST as a clean clone of it would hold it:
# the files git tracks (as they are in the working tree, uncommitted changes
# included) and untracked ones that it does not ignore; no build output.
set -eu
src=$1
dest=$2
mkdir -p "$dest"
if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  # Files git still lists but that the working tree has dropped are skipped.
  git -C "$src" ls-files -z --cached --others --exclude-standard --deduplicate |
    (cd "$src" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done; :' sh) |
    tar -C "$src" --null -T - -cf - | tar -C "$dest" -xf -
else
  tar -C "$src" --exclude=./build --exclude=./dist -cf - . | tar -C "$dest" -xf -
fi
