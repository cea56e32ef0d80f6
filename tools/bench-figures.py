#!/usr/bin/env python3
"""Puts the benchmark's runs side by side: the file's and the server's.

    python3 tools/bench-figures.py FILE_RUN.txt[,MORE.txt...] SERVER_RUN.txt[,MORE.txt...] > BENCHMARK.md

Each file is what `tools/bench.sh` printed (`--engine file` and
`--engine postgresql`); several full runs of one engine, separated by
commas, give each row as its middle run (by the ratio where the budget is
one, by ours otherwise; of an even number, the slower middle one): on a
machine whose processors change speed for seconds at a time, one run's
row can meet a slow stretch another run's does not. Prints a Markdown table
of every operation: the medians of ours and of the engine's own baseline on
each engine, the server's round trips, the budget and each engine's
verdict, then the chosen run's own note on each row over its budget.
"""
import re
import sys

PAIR = r"(\d+\.\d{2}) / (\d+\.\d{2})"
ROW = re.compile(
    r"^(?P<op>.*?)\s+(?P<rows>\d+)\s+(?:" + PAIR + r"|-)\s*(?:" + PAIR + r"|-)\s+(?P<ratio>\S+)"
    r"\s+(?:(?P<trips>\d+)\s+)?(?P<budget>≤ \S+(?: \S+)?|-)\s+(?P<verdict>.*?)\s*$")
NOTE = re.compile(r"\s*\[\d+\]")
NOTE_MARK = re.compile(r"\[(\d+)\]")
NOTE_TEXT = re.compile(r"^\[(\d+)\] (.*)$")


def read(path):
    rows, order, head, summary = {}, [], "", ""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    notes = {}
    for line in lines:
        n = NOTE_TEXT.match(line)
        if n:
            notes[n.group(1)] = n.group(2)
    started = False
    for line in lines:
        if line.startswith("Marovel benchmark:"):
            head = line
        if line.startswith("budgets:"):
            summary = line
        if line.startswith("-----"):
            started = True
            continue
        if not started or not line.strip():
            if started and not line.strip():
                started = False
            continue
        m = ROW.match(line)
        if not m:
            continue
        op = NOTE.sub("", m.group("op")).strip()
        mark = NOTE_MARK.search(m.group("op"))
        rows[op] = {
            "note": notes.get(mark.group(1), "") if mark else "",
            "rows": m.group("rows"),
            "ours": m.group(4) if m.group(3) else "-",
            "base": m.group(6) if m.group(5) else "-",
            "trips": m.group("trips") or "",
            "budget": m.group("budget"),
            "verdict": m.group("verdict") or "-",
        }
        order.append(op)
    return rows, order, head, summary


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def middle(paths):
    """Each row as its middle run among the runs in `paths`."""
    runs = [read(p) for p in paths]
    order = []
    for _, run_order, _, _ in runs:
        order += [op for op in run_order if op not in order]
    rows = {}
    for op in order:
        found = [run[0][op] for run in runs if op in run[0]]

        def key(r):
            ours, base = number(r["ours"]), number(r["base"])
            if ours is None:
                return float("inf")
            if "×" in r["budget"] and base:
                return ours / base
            return ours
        rows[op] = sorted(found, key=key)[len(found) // 2]
    head = runs[0][2]
    if len(runs) > 1:
        head += f"; each row as its middle run of {len(runs)}"
    met = sum(1 for r in rows.values() if not r["verdict"].startswith("FAIL"))
    over = [r for r in rows.values() if r["verdict"].startswith("FAIL")]
    raw_over = sum(1 for r in over if r["verdict"] == "FAIL (raw over)")
    summary = runs[0][3]
    if len(runs) > 1 and summary:
        baseline = summary[summary.index(" where ") + 7:summary.rindex(" is over too")]
        summary = f"budgets: {met} met, {len(over)} over ({raw_over} where {baseline} is over too)"
    return rows, order, head, summary


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    file_rows, file_order, file_head, file_sum = middle(sys.argv[1].split(","))
    srv_rows, srv_order, srv_head, srv_sum = middle(sys.argv[2].split(","))
    print("# Benchmark figures\n")
    print("Medians in ms of full-scale runs on each engine (`tools/bench.sh`), made with "
          "`tools/bench-figures.py`; where an engine had several runs, each row is its middle run. "
          "The run's own notes on the rows over budget follow the table.\n")
    print("The budgets are the README's. A picture saved with its record, or read with it, has one of its "
          "own, linear in the picture's size: 100 ms a MB, 300 ms for the 3 MB photo of the `pictures` group.\n")
    print("The backup's memory: from a server it reads each table in pages of about 4 MiB of rows. A table that may hold pictures is cut by its rows' own lengths, read first in the same order as numbers alone (a picture's bytes as they are, never what the table keeps on disk, where a picture that compresses well takes a fraction of its bytes): a large picture is a page of its own and the rows around it go in full pages of up to 2,000, so one 5 MB picture among 30,000 products costs two fetches more, where pages sized by the table's largest picture had read every row alone (30,349 round trips and 4.0 s against 0.9 s without the picture; now 372 round trips and 0.7–0.8 s, the time of the same products without it: the `maintenance` row of the products with one 5MB picture, ≤ 1.5× those without). Any other table's pages are the first of one row and each next by the largest row so far, at most twice the one before. So a shop of phone photos or of BMP die drawings is backed up in a few MiB more than the program holds anyway (200 products of a 1 MiB picture each: its memory rose 10 MiB at its peak with photos and 7 MiB with drawings, where a first page sized by the table's stored bytes had raised it 203 MiB with drawings; with one product without a picture first it rose 5 MiB, where pages sized by the average row had read all 200 pictures at once and raised it 198 MiB; and pages of rows without a picture before the pictures no longer make room for 2,000 of them, which had raised it 199 MiB; `ServerBackupMemory` in the server tests keeps all four under 64 MiB). A table's small rows cost at most ten more fetches before its pages reach 2,000 rows. The conversion into a server writes its rows in batches of at most 4 MiB alike. On the file the backup is the engine's own copy.\n")
    print(f"- the file: {file_head}  \n  {file_sum}")
    print(f"- the server: {srv_head}  \n  {srv_sum}\n")
    print("| operation | rows | file | raw SQLite | file verdict | server | libpq | trips | server verdict | budget |")
    print("| --- | ---: | ---: | ---: | --- | ---: | ---: | ---: | --- | --- |")
    seen = set()
    for op in file_order + [o for o in srv_order if o not in file_rows]:
        if op in seen:
            continue
        seen.add(op)
        f = file_rows.get(op)
        s = srv_rows.get(op)
        cells = [op.replace("|", "\\|"), (f or s)["rows"]]
        cells += [f["ours"], f["base"], f["verdict"]] if f else ["", "", ""]
        cells += [s["ours"], s["base"], s["trips"], s["verdict"]] if s else ["", "", "", "(file only)"]
        cells.append((f or s)["budget"])
        print("| " + " | ".join(cells) + " |")
    over = [(name, r) for name, runs in (("the file", file_rows), ("the server", srv_rows))
            for r in [dict(runs[op], op=op) for op in (file_order if runs is file_rows else srv_order)]
            if r["verdict"].startswith("FAIL")]
    if over:
        print("\n## Rows over budget\n")
        for name, r in over:
            why = r["note"] or "(no note)"
            print(f"- {name}, {r['op']}: {r['ours']} against {r['base']}, {r['verdict']}. {why}")


if __name__ == "__main__":
    main()
