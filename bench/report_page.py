#!/usr/bin/env python3
"""Writes the scaling report page and plots from Google Benchmark JSON.

Reads <out>/json/*.json (aggregates, median), groups the runs named
<Workload>/<impl>/<size>, and writes <out>/README.md (one table per workload:
times per impl and the ratio qorvan / peer at every size) and one log-log
PNG per workload through gnuplot (inputs kept in <out>/plots/).
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys

NAME = re.compile(r"^([A-Za-z0-9_]+)/([A-Za-z0-9_]+)/([0-9]+)$")
TO_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
OURS = "qorvan"


def load(json_dir):
    """{workload: {impl: {size: seconds}}} and the context of the first file."""
    data, context = {}, None
    for name in sorted(os.listdir(json_dir)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(json_dir, name), encoding="utf-8") as f:
            doc = json.load(f)
        context = context or doc.get("context", {})
        for b in doc.get("benchmarks", []):
            if b.get("run_type") != "aggregate" or b.get("aggregate_name") != "median":
                continue
            if b.get("error_occurred"):
                continue
            m = NAME.match(b.get("run_name", ""))
            if not m:
                continue
            workload, impl, size = m.group(1), m.group(2), int(m.group(3))
            seconds = b["real_time"] * TO_SECONDS[b.get("time_unit", "ns")]
            data.setdefault(workload, {}).setdefault(impl, {})[size] = seconds
    return data, context


def fmt_time(seconds):
    if seconds is None:
        return "-"
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6), ("ns", 1e-9)):
        if seconds >= scale or unit == "ns":
            x = seconds / scale
            return f"{x:.0f} {unit}" if x >= 100 else f"{x:.1f} {unit}" if x >= 10 else f"{x:.2f} {unit}"
    return "-"


def fmt_size(size):
    if size >= 1000 and size % 1000 == 0:
        exp = int(math.log10(size))
        if size == 10 ** exp:
            return f"10^{exp}"
    return f"{size:,}"


def plot(out, workload, impls):
    """One log-log PNG of time against size, every impl on the same axes."""
    plots = os.path.join(out, "plots")
    lines = []
    for impl, runs in impls.items():
        path = os.path.join(plots, f"{workload}.{impl}.dat")
        with open(path, "w", encoding="utf-8") as f:
            for size in sorted(runs):
                f.write(f"{size} {runs[size]:.9g}\n")
        width = 3 if impl == OURS else 2
        lines.append(f"'{path}' using 1:2 with linespoints lw {width} pt 7 title '{impl}'")
    png = os.path.join(out, f"{workload}.png")
    script = os.path.join(plots, f"{workload}.gp")
    with open(script, "w", encoding="utf-8") as f:
        f.write(
            "set terminal pngcairo size 800,520 font 'DejaVu Sans,11'\n"
            f"set output '{png}'\n"
            f"set title '{workload.replace('_', ' ')}: median time against size (log-log)' noenhanced\n"
            "set logscale xy\n"
            "set format x '10^{%L}'\n"
            "set format y '%.0s %cs'\n"
            "set xlabel 'size (first benchmark argument)'\n"
            "set ylabel 'time per benchmark iteration'\n"
            "set grid xtics ytics mxtics mytics lc rgb '#dddddd'\n"
            "set key top left box opaque\n"
            "plot " + ", \\\n     ".join(lines) + "\n"
        )
    subprocess.run(["gnuplot", script], check=True)
    return os.path.basename(png)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--cpu", default="?")
    parser.add_argument("--reps", default="?")
    args = parser.parse_args()
    data, context = load(os.path.join(args.out, "json"))
    if not data:
        sys.exit("no runs named <Workload>/<impl>/<size> in the JSON")
    page = [
        "# qorvan scaling report",
        "",
        f"Median real time of {args.reps} interleaved repetitions per benchmark, pinned to core "
        f"{args.cpu} ({context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs, "
        f"{context.get('date', '?')}). Ratio = qorvan time / peer time: below 1 qorvan is faster. "
        "Each plot shows time against size on log-log axes, qorvan and its peers together.",
        "",
        "| workload | peers | ratio range |",
        "|---|---|---|",
    ]
    sections = []
    for workload in sorted(data):
        impls = data[workload]
        peers = sorted(i for i in impls if i != OURS)
        ordered = {i: impls[i] for i in ([OURS] if OURS in impls else []) + peers}
        sizes = sorted({s for runs in impls.values() for s in runs})
        ratios = {p: {} for p in peers}
        for p in peers:
            for s in sizes:
                a, b = impls.get(OURS, {}).get(s), impls[p].get(s)
                if a is not None and b:
                    ratios[p][s] = a / b
        summary = []
        for p in peers:
            if ratios[p]:
                summary.append(f"{p} {min(ratios[p].values()):.2f}-{max(ratios[p].values()):.2f}x")
        page.append(f"| [{workload}](#{workload.lower()}) | {', '.join(peers) or '-'} | "
                    f"{'; '.join(summary) or '-'} |")
        png = plot(args.out, workload, ordered)
        head = ["size"] + [f"{i} time" for i in ordered] + [f"qorvan / {p}" for p in peers]
        rows = [f"| {' | '.join(head)} |", "|" + "---|" * len(head)]
        for s in sizes:
            cells = [fmt_size(s)] + [fmt_time(ordered[i].get(s)) for i in ordered]
            cells += [f"{ratios[p][s]:.2f}x" if s in ratios[p] else "-" for p in peers]
            rows.append(f"| {' | '.join(cells)} |")
        sections += ["", f"## {workload}", "", *rows, "", f"![{workload}]({png})"]
    with open(os.path.join(args.out, "README.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(page + sections) + "\n")


if __name__ == "__main__":
    main()
