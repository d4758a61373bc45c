#!/usr/bin/python3
"""Compares the 40 x 12 weighted column-percentage table of quin_bench with pandas' weighted
crosstab on integer codes and numpy's bincount over the same byte codes, and prints the ratios;
then the engine benchmark's four shapes (means of a scale coded -2..2, rows of answers over two
columns each, a column-percent table under a five-condition layer, a 36 x 12 column-percent
crosstab, the wide 200 x 50 column-percent table) with pandas computing the
same cells over columns drawn alike (the same sizes, codes and shares of missing answers).

Usage: bench/table_compare.py BUILD_DIR   (a Release build with quin_bench)
Needs python3-pandas and python3-numpy (Debian packages); says so and stops without them.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

try:
    import numpy as np
    import pandas as pd
except ImportError:
    print("python3-pandas and python3-numpy are needed: apt-get install python3-pandas")
    sys.exit(0)



def best(fn, repeat=7):
    times = []
    for _ in range(repeat):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return min(times) * 1000


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-release"
    dump = tempfile.mkdtemp()
    env = dict(os.environ, QUIN_BENCH_DUMP=dump)
    out = subprocess.run([os.path.join(build, "bench", "quin_bench"),
                          "--benchmark_filter=BM_Table", "--benchmark_format=json"],
                         env=env, capture_output=True, text=True, check=True).stdout
    quin = {b["name"]: b["real_time"] for b in json.loads(out)["benchmarks"]}
    for n in (100000, 1000000):
        raw = np.fromfile(os.path.join(dump, "table_%d.bin" % n), dtype=np.uint8)
        # The codes as the engine reads them: one byte per record, 255 for a missing answer.
        r = raw[:n]
        c = raw[n:2 * n]
        ages = raw[2 * n:2 * n + 8 * n].view(np.float64)
        w = raw[2 * n + 8 * n:].view(np.float64)
        # Plain yardsticks: pandas on integer codes (the respondents without a row answer
        # left out beforehand, untimed), numpy's bincount straight over the codes (the
        # missing code is a bin of its own), neither with masking in the timed part.
        answered = r != 255
        frame = pd.DataFrame({"r": r[answered], "c": c[answered], "w": w[answered],
                              "age": ages[answered]})
        index = r.astype(np.intp) * 16 + c

        def pandas_pct():
            return pd.crosstab(frame["r"], frame["c"], values=frame["w"], aggfunc="sum",
                               normalize="columns")

        def pandas_means():
            return frame.groupby(["r", "c"])["age"].agg(["mean", "var", "count"])

        def numpy_count():
            return np.bincount(index, weights=w, minlength=256 * 16)

        p, m, b = best(pandas_pct), best(pandas_means), best(numpy_count)
        qp = quin["BM_TableColumnPercent/%d" % n]
        qm = quin["BM_TableColumnMeansWithMarks/%d" % n]
        print("%8d respondents: quin %.2f ms, pandas crosstab %.2f ms (%.1fx), "
              "numpy bincount %.2f ms (quin / bincount %.2f)" % (n, qp, p, p / qp, b, qp / b))
        print("%8d respondents: quin means and marks %.2f ms, pandas groupby means %.2f ms "
              "(%.1fx)" % (n, qm, m, m / qm))

    engine(build)


def engine(build):
    out = subprocess.run([os.path.join(build, "bench", "quin_bench"),
                          "--benchmark_filter=BM_Engine.*/(100000|1000000)$",
                          "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    quin = {b["name"]: b for b in json.loads(out)["benchmarks"]}
    rng = np.random.default_rng(11)
    for n in (100000, 1000000):
        # As the engine benchmark draws them: rq 1..12 (a twentieth missing), cq 1..6, the scale
        # -2..2 (a tenth missing), weights 0.25..2.125, six 0/1 columns (a third ones).
        rq = rng.integers(1, 13, n)
        rq_missing = rng.integers(0, 20, n) == 0
        cq = rng.integers(1, 7, n)
        sc = rng.integers(-2, 3, n).astype(np.float64)
        sc[rng.integers(0, 10, n) == 0] = np.nan
        w = 0.25 + rng.integers(0, 16, n) * 0.125
        m = [(rng.integers(0, 3, n) == 0).astype(np.int8) for _ in range(6)]
        # The wide table's questions: 1..200 and 1..50, every record answering.
        wr = rng.integers(1, 201, n)
        wc = rng.integers(1, 51, n)
        # The crosstab's: 1..36 (a twenty-fifth missing, coded 0 here: the columns' bases
        # count them, the table shows no row of them) and 1..12.
        tr = rng.integers(1, 37, n)
        tr[rng.integers(0, 25, n) == 0] = 0
        tc = rng.integers(1, 13, n)
        frame = pd.DataFrame({"rq": rq, "cq": cq, "sc": sc, "w": w, "wr": wr, "wc": wc,
                              "tr": tr, "tc": tc,
                              **{"m%d" % (k + 1): m[k] for k in range(6)}})
        answered = frame[~rq_missing & ~np.isnan(sc)]

        def means():
            f = answered.assign(wx=answered["w"] * answered["sc"],
                                wxx=answered["w"] * answered["sc"] ** 2)
            return f.groupby(["rq", "cq"])[["w", "wx", "wxx"]].agg(["sum", "count"])

        def multi():
            total = frame.groupby("cq")["w"].sum()
            rows = [frame.loc[(frame["m%d" % (2 * r + 1)] | frame["m%d" % (2 * r + 2)]) == 1]
                    .groupby("cq")["w"].sum() for r in range(3)]
            return [r / total for r in rows]

        def layer():
            f = frame
            mask = ((f["rq"].between(1, 8) & ~rq_missing & (f["cq"] != 6) & (f["sc"] >= 1)) |
                    ((f["m1"] | f["m2"]) & (f["m3"] | f["m4"])).astype(bool))
            g = f[mask]
            return pd.crosstab(g["rq"], g["cq"], values=g["w"], aggfunc="sum",
                               normalize="columns")

        def crosstab():
            return pd.crosstab(frame["tr"], frame["tc"], values=frame["w"], aggfunc="sum",
                               normalize="columns").drop(index=0)

        def wide():
            return pd.crosstab(frame["wr"], frame["wc"], values=frame["w"], aggfunc="sum",
                               normalize="columns")

        for name, fn in (("NegativeCodedMeans", means), ("MultiColumnRows", multi),
                         ("FiveConditionLayer", layer), ("Crosstab", crosstab),
                         ("WideTable", wide)):
            b = quin["BM_Engine%s/%d" % (name, n)]
            p = best(fn)
            print("%8d respondents, %-18s: quin %.2f ms (%.2fx its bincount), pandas %.2f ms "
                  "(%.1fx quin)" % (n, name, b["engine_ms"], b["ratio_to_bincount"], p,
                                    p / b["engine_ms"]))


if __name__ == "__main__":
    main()
