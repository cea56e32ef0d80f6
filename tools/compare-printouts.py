#!/usr/bin/env python3
"""Compares two printout dumps of the benchmark (bench.sh --dump DIR): the
laid-out items file by file, and each PDF's page content streams in order.
The embedded font subsets are left out: they follow what the process
happened to draw before, not the printout.

    python3 tools/compare-printouts.py BEFORE_DIR AFTER_DIR [NAME_PART ...]
"""
import os
import re
import sys
import zlib


def pages(path):
    data = open(path, 'rb').read()
    out = []
    for m in re.finditer(rb'<<(.*?)>>\s*stream\r?\n', data, re.S):
        raw = data[m.end():data.index(b'endstream', m.end())]
        if b'FlateDecode' in m.group(1):
            raw = zlib.decompressobj().decompress(raw)
        if raw.startswith(b'/GSa gs'):  # a page's content stream
            out.append(raw)
    return out


def main():
    before, after = sys.argv[1], sys.argv[2]
    wanted = sys.argv[3:]
    differ = 0
    for name in sorted(os.listdir(before)):
        if wanted and not any(w in name for w in wanted):
            continue
        a, b = os.path.join(before, name), os.path.join(after, name)
        if not os.path.exists(b):
            print('missing', name)
            differ += 1
            continue
        if name.endswith('.pdf'):
            pa, pb = pages(a), pages(b)
            same = pa == pb
            print('same' if same else 'DIFF', name, f'{len(pa)} pages' if same else f'{len(pa)}/{len(pb)} pages')
        else:
            same = open(a, 'rb').read() == open(b, 'rb').read()
            print('same' if same else 'DIFF', name)
        differ += 0 if same else 1
    return 1 if differ else 0


if __name__ == '__main__':
    sys.exit(main())
