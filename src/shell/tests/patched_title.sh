#!/usr/bin/env bash
# Patches the title in a copy of the shell test executable, as a distributor
# patches the program file, and checks that the copy shows the new title.
set -euo pipefail
exe="$ZELK_BUILD/src/shell/shell_tests"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/patched"
title=" Acme Corp. terminal menu, patched in the field"
python3 - "$work/patched" "$title" <<'PY'
import sys
path, title = sys.argv[1], sys.argv[2].encode("cp437")
data = bytearray(open(path, "rb").read())
marker = b"<- PATCH YOUR OEM NAME->"
# The marker text may also stand elsewhere (as a constant); the area is the
# place where the end marker follows the 72 title positions.
areas = []
at = data.find(marker)
while at >= 0:
    t = at + len(marker)
    if data[t + 1 + 72: t + 1 + 72 + 10] == b"<-ENDPATCH":
        areas.append(t)
    at = data.find(marker, at + 1)
if len(areas) != 1:
    sys.exit("expected exactly one title patch area, found %d" % len(areas))
at = areas[0]
data[at] = len(title)
data[at + 1: at + 1 + 72] = title.ljust(72, b"\0")
open(path, "wb").write(bytes(data))
PY
chmod +x "$work/patched"
ZELK_PATCHED_TITLE="$title" "$work/patched" --gtest_filter='TitlePatch.ReadsTitleAndMaskFromTheArea'
# The unpatched executable still shows the default title.
if ZELK_PATCHED_TITLE="$title" "$exe" --gtest_filter='TitlePatch.ReadsTitleAndMaskFromTheArea' >/dev/null; then
  echo "unpatched executable shows the patched title" >&2
  exit 1
fi
