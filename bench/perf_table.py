#!/usr/bin/env python3
"""Turns the JSON of glomeran-bench into the tables of the README.

    taskset -c 9 build/bench/glomeran-bench --benchmark_repetitions=5 \\
        --benchmark_enable_random_interleaving=true \\
        --benchmark_report_aggregates_only=true \\
        --benchmark_out=bench.json --benchmark_out_format=json
    python3 bench/perf_table.py bench.json

Every time is the median of the repetitions, in milliseconds; the ratios
compare runs of the same invocation, whose repetitions are interleaved.
"""

import json
import sys


def medians(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    counters = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name", "median") != "median":
            continue
        name = b["run_name"] if "run_name" in b else b["name"]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        out[name] = b["real_time"] * scale
        counters[name] = b
    return out, counters


def ms(value):
    if value is None:
        return "-"
    return f"{value:.3g}" if value < 10 else f"{value:.0f}"


def ratio(a, b):
    if a is None or b is None:
        return "-"
    return f"{a / b:.2f}"


def main():
    t, counters = medians(sys.argv[1])
    print("| N | radius factor | depth | findClusters | union-find yardstick | ratio | "
          "cell-by-cell route | speed-up | spanning |")
    print("|---|---|---|---|---|---|---|---|---|")
    for n in (2500, 20000, 160000):
        for f in (25, 100, 200):
            key = f"N:{n}/f%:{f}"
            fast = t.get(f"BM_FindClusters/{key}")
            ref = t.get(f"BM_UnionFindCount/{key}")
            cells = t.get(f"BM_CellByCell/{key}")
            span = t.get(f"BM_Spanning/{key}")
            speed = "-" if fast is None or cells is None else f"{cells / fast:.0f} x"
            depth = counters.get(f"BM_FindClusters/{key}", {}).get("L", "-")
            depth = f"{depth:.0f}" if isinstance(depth, float) else depth
            print(f"| {n} | {f / 100:.2f} | {depth} | {ms(fast)} | {ms(ref)} | {ratio(fast, ref)} | "
                  f"{ms(cells)} | {speed} | {ms(span)} |")

    print()
    factors = (200, 250, 300, 400, 500, 600, 700, 800, 900, 1000)
    print("| N | " + " | ".join(f"{f / 100:.1f}" for f in factors) + " | slowest against 2.0 |")
    print("|---|" + "---|" * (len(factors) + 1))
    for n in (2500, 20000, 160000):
        values = [t.get(f"BM_FindClusters/N:{n}/f%:{f}") for f in factors]
        worst = max((v for v in values if v is not None), default=None)
        print(f"| {n} | " + " | ".join(ms(v) for v in values) + f" | {ratio(worst, values[0])} |")

    print()
    phases = ["1 gather", "2 paths", "3 pairs", "4 leaves", "5 crossing", "6 joins", "7 store"]
    print("| N = 160000, radius factor | " + " | ".join(p[2:] for p in phases) + " | sum |")
    print("|---|" + "---|" * (len(phases) + 1))
    for f in (25, 100, 200):
        c = counters.get(f"BM_CountPhases/N:160000/f%:{f}", {})
        values = [c.get(p) for p in phases]
        total = sum(v for v in values if v is not None)
        print(f"| {f / 100:.2f} | " + " | ".join(ms(v) for v in values) + f" | {ms(total)} |")

    print()
    print("| N = 160000 | ms | ratio |")
    print("|---|---|---|")
    plain = t.get("BM_PlainSpanFill/160000")
    flat = t.get("BM_View/show7/160000")
    rows = [
        ("throw of 160000 spheres", "BM_Throw160000", None),
        ("whole count of a counting run (countSpheres), radius factor 0.25", "BM_CountSpheres/N:160000/f%:25", None),
        ("whole count of a counting run, radius factor 1.00", "BM_CountSpheres/N:160000/f%:100", None),
        ("whole count of a counting run, radius factor 2.00", "BM_CountSpheres/N:160000/f%:200", None),
        ("plain span fill of the discs of show7", "BM_PlainSpanFill/160000", None),
        ("show7 (flat, outlined), against the plain fill", "BM_View/show7/160000", plain),
        ("show7 without outlines, against the plain fill", "BM_View/show7WithoutOutlines/160000", plain),
        ("show5, against show7", "BM_View/show5/160000", flat),
        ("show6, against show7", "BM_View/show6/160000", flat),
        ("show6 with the 3D effect, against show7", "BM_View/show6With3D/160000", flat),
        ("show1 alone", "BM_Show1IntoImage/160000", None),
        ("paint reusing the count (show1)", "BM_PaintReusingTheCount/160000", None),
        ("counting run: initial show, count, show1 into 800 x 800", "BM_CountingRunWithInitialShow/160000", None),
    ]
    for label, name, against in rows:
        v = t.get(name)
        print(f"| {label} | {ms(v)} | {ratio(v, against) if against else ''} |")


if __name__ == "__main__":
    main()
