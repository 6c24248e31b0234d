#!/usr/bin/env python3
"""Writes the scaling report page and plots from Google Benchmark JSON.

Reads <out>/json/*.json (aggregates, median), groups the runs named
<Workload>/<impl>/<size>, and writes <out>/README.md: the cells whose ratio
is above the target, then per workload a table (times per impl, the ratio
qorvan / peer at every size), a plot of the time per item against size on a
log x axis, a log-log plot of the total time, and one line per impl saying
how its cost grows, fitted to the points. Plots are drawn by gnuplot (inputs
kept in <out>/plots/).

Nothing that failed is left out: programs that crashed or exited non-zero
(listed by report.sh in <out>/failures.txt), JSON that cannot be read and
benchmarks that reported an error are listed first, and the script exits
with status 1 when there are any.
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


def load(json_dir, time_key):
    """({workload: {impl: {size: seconds}}}, context, [problems])."""
    data, context, problems = {}, None, []
    for name in sorted(os.listdir(json_dir)):
        if not name.endswith(".json"):
            continue
        try:
            with open(os.path.join(json_dir, name), encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            problems.append(f"`{name}`: the results cannot be read ({e})")
            continue
        context = context or doc.get("context", {})
        errors = {}
        for b in doc.get("benchmarks", []):
            if b.get("error_occurred"):
                run = b.get("run_name") or b.get("name", "?")
                errors.setdefault(run, b.get("error_message", "error"))
                continue
            if b.get("run_type") != "aggregate" or b.get("aggregate_name") != "median":
                continue
            m = NAME.match(b.get("run_name", ""))
            if not m:
                continue
            workload, impl, size = m.group(1), m.group(2), int(m.group(3))
            seconds = b[time_key] * TO_SECONDS[b.get("time_unit", "ns")]
            data.setdefault(workload, {}).setdefault(impl, {})[size] = seconds
        for run, message in sorted(errors.items()):
            problems.append(f"`{run}` ({name}): {message}")
            m = NAME.match(run)
            if m:
                # The cell shows the error instead of a time.
                data.setdefault(m.group(1), {}).setdefault(m.group(2), {})[int(m.group(3))] = None
    return data, context or {}, problems


def fmt_time(seconds):
    if seconds is None:
        return "error"
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6), ("ns", 1e-9), ("ps", 1e-12)):
        if seconds >= scale or unit == "ps":
            x = seconds / scale
            return f"{x:.0f} {unit}" if x >= 100 else f"{x:.1f} {unit}" if x >= 10 else f"{x:.2f} {unit}"
    return "-"


def fmt_size(size):
    if size >= 10 and size == 10 ** round(math.log10(size)):
        return f"10^{round(math.log10(size))}"
    return f"{size:,}"


# Growth models of the total time, as the per-item factor they predict
# between two sizes.
MODELS = (
    ("constant total (per-item time falls as 1/n)", lambda a, b: a / b),
    ("linear", lambda a, b: 1.0),
    ("n log n", lambda a, b: math.log(b) / math.log(a)),
    ("n log^2 n", lambda a, b: (math.log(b) / math.log(a)) ** 2),
    ("n log^3 n", lambda a, b: (math.log(b) / math.log(a)) ** 3),
    ("n^1.5", lambda a, b: math.sqrt(b / a)),
    ("n^2", lambda a, b: b / a),
)


def growth(runs):
    """One sentence on how the per-item time of runs {size: seconds} grows."""
    points = sorted((s, t / s) for s, t in runs.items() if t and s > 1)
    if len(points) < 2:
        return "too few points to say"
    xs = [math.log10(s) for s, _ in points]
    ys = [math.log10(t) for _, t in points]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
    lo, hi = points[0][0], points[-1][0]
    decades = math.log10(hi / lo)
    measured = slope * decades  # log10 of the fitted per-item factor over the range
    fitted = (f"per-item time ×{10 ** slope:.2f} per decade from {fmt_size(lo)} to "
              f"{fmt_size(hi)} (total time ∝ n^{1 + slope:.2f}")
    # A point more than 1.25x off the fitted line: the cost steps (a cache
    # level, branch prediction) rather than following one growth law.
    worst = max(abs(y - (my + slope * (x - mx))) for x, y in zip(xs, ys))
    if worst > math.log10(1.25):
        steps = ", ".join(f"{fmt_time(t)} at {fmt_size(s)}" for s, t in points)
        return f"{fitted}), but not one growth law: per item {steps}"
    name = min(MODELS, key=lambda m: abs(math.log10(m[1](lo, hi)) - measured))[0]
    return f"{fitted}; closest to {name})"


def gp_quote(text):
    return "'" + text.replace("'", "''") + "'"


def plot(out, workload, impls, per_item):
    """A PNG of time per item (log x) or of total time (log-log) against size."""
    plots = os.path.join(out, "plots")
    kind = "per_item" if per_item else "total"
    lines = []
    for impl, runs in impls.items():
        if not any(runs.values()):
            continue
        path = os.path.join(plots, f"{workload}.{impl}.{kind}.dat")
        with open(path, "w", encoding="utf-8") as f:
            for size in sorted(s for s in runs if runs[s]):
                value = runs[size] / size if per_item else runs[size]
                f.write(f"{size} {value:.9g}\n")
        width = 3 if impl == OURS else 2
        lines.append(f"{gp_quote(path)} using 1:2 with linespoints lw {width} pt 7 "
                     f"title {gp_quote(impl)} noenhanced")
    if not lines:
        return None
    png = os.path.join(out, f"{workload}.{kind}.png")
    script = os.path.join(plots, f"{workload}.{kind}.gp")
    if per_item:
        title = f"{workload}: median time per item against size"
        axes = ("set logscale x\n"
                "set yrange [0:*]\n"
                "set ylabel 'time per item (per unit of size)' noenhanced\n")
    else:
        title = f"{workload}: median total time against size (log-log)"
        axes = ("set logscale xy\n"
                "set ylabel 'time per benchmark iteration' noenhanced\n")
    with open(script, "w", encoding="utf-8") as f:
        f.write(
            "set terminal pngcairo size 800,520 font 'DejaVu Sans,11'\n"
            f"set output {gp_quote(png)}\n"
            f"set title {gp_quote(title)} noenhanced\n"
            + axes +
            "set format x '10^{%L}'\n"
            "set format y '%.1s %cs'\n"
            "set xlabel 'size (first benchmark argument)' noenhanced\n"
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
    parser.add_argument("--time", choices=("real", "cpu"), default="real",
                        help="Google Benchmark's real_time or cpu_time")
    parser.add_argument("--target", type=float, default=0.9,
                        help="ratios above this are listed at the top")
    args = parser.parse_args()
    data, context, problems = load(os.path.join(args.out, "json"), f"{args.time}_time")
    failures_file = os.path.join(args.out, "failures.txt")
    if os.path.exists(failures_file):
        with open(failures_file, encoding="utf-8") as f:
            problems = [line.rstrip("\n") for line in f if line.strip()] + problems
    if not data and not problems:
        sys.exit("no runs named <Workload>/<impl>/<size> in the JSON")
    page = [
        "# qorvan scaling report",
        "",
        f"Median {args.time} time of {args.reps} interleaved repetitions per benchmark, pinned to "
        f"core {args.cpu} ({context.get('host_name', '?')}, {context.get('num_cpus', '?')} CPUs, "
        f"load average {', '.join(f'{x:.1f}' for x in context.get('load_avg', [])) or '?'}, "
        f"{context.get('date', '?')}). Ratio = qorvan time / peer time: below 1 qorvan is faster. "
        "Each workload has a plot of the time per item (the time divided by the size argument) "
        "on a log x axis, where linear cost reads as a flat line, and a log-log plot of the "
        "total time; the line under them says how each method's cost grows, fitted to the points.",
    ]
    if problems:
        page += ["", "## Failures", "",
                 "These programs or benchmarks did not give a result; their cells are missing "
                 "or marked \"error\".", ""]
        page += [f"- {p}" for p in problems]
    summary = ["", "## Summary", "", "| workload | peers | ratio range |", "|---|---|---|"]
    above = []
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
                if a and b:
                    ratios[p][s] = a / b
                    if a / b > args.target:
                        above.append((workload, p, s, a / b))
        ranges = [f"{p} {min(r.values()):.2f}-{max(r.values()):.2f}x"
                  for p, r in ratios.items() if r]
        summary.append(f"| [{workload}](#{workload.lower()}) | {', '.join(peers) or '-'} | "
                       f"{'; '.join(ranges) or '-'} |")
        per_item = plot(args.out, workload, ordered, per_item=True)
        total = plot(args.out, workload, ordered, per_item=False)
        head = ["size"] + [f"{i} time" for i in ordered] + [f"qorvan / {p}" for p in peers]
        rows = [f"| {' | '.join(head)} |", "|" + "---|" * len(head)]
        for s in sizes:
            cells = [fmt_size(s)] + [fmt_time(ordered[i][s]) if s in ordered[i] else "-"
                                     for i in ordered]
            cells += [f"{ratios[p][s]:.2f}x" if s in ratios[p] else "-" for p in peers]
            rows.append(f"| {' | '.join(cells)} |")
        growth_lines = [f"- {impl}: {growth(runs)}" for impl, runs in ordered.items()]
        sections += ["", f"## {workload}", "", *rows]
        if per_item:
            sections += ["", f"![{workload}, time per item]({per_item})", "",
                         f"![{workload}, total time]({total})"]
        sections += ["", *growth_lines]
    page += summary
    if above:
        page += ["", f"## Cells above {args.target:g}x", "",
                 "| workload | peer | size | ratio |", "|---|---|---|---|"]
        page += [f"| {w} | {p} | {fmt_size(s)} | {r:.2f}x |" for w, p, s, r in above]
    else:
        page += ["", f"Every cell is at or below {args.target:g}x."]
    with open(os.path.join(args.out, "README.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(page + sections) + "\n")
    if problems:
        print(f"{len(problems)} failure(s), listed in {args.out}/README.md:", file=sys.stderr)
        for p in problems:
            print(f"  {p}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
