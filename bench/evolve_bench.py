#!/usr/bin/env python3
"""stratile.evolve against the same generations grown with plain NumPy, in
one run: cell updates per second of each and their ratio, then two threads
against one (the engine runs without the interpreter's lock).

    PYTHONPATH=build/python /usr/bin/python3 bench/evolve_bench.py
"""
import argparse
import threading
import time

import numpy as np

import stratile


def numpy_evolve(rule_digits, line, generations):
    """The ring's step as a NumPy user writes it: a sum of shifted copies and a table look-up per generation."""
    table = np.array([int(d) for d in rule_digits], dtype=np.uint8)
    out = np.empty((generations, len(line)), dtype=np.uint8)
    out[0] = line
    for g in range(1, generations):
        c = out[g - 1]
        s = c.copy()
        s[1:] += c[:-1]
        s[0] += c[-1]
        s[:-1] += c[1:]
        s[-1] += c[0]
        np.take(table, s, out=out[g])
    return out


def fastest(work, repeats):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeats", type=int, default=5, help="runs of each, the fastest counts (default 5)")
    args = parser.parse_args()
    rule = stratile.INITIAL_RULE
    print(f"{'width x generations':>20} {'stratile':>14} {'NumPy':>14} {'ratio':>8}")
    for width, generations in [(256, 256), (1024, 768), (3840, 2160), (32767, 200)]:
        line = stratile.evolve(rule, width, 1)[0]
        ours = stratile.evolve(rule, line, generations)
        assert np.array_equal(ours, numpy_evolve(rule, line, generations)), "the two grew different cells"
        cells = width * (generations - 1)
        t_ours = fastest(lambda: stratile.evolve(rule, line, generations), args.repeats)
        t_numpy = fastest(lambda: numpy_evolve(rule, line, generations), args.repeats)
        print(f"{width:>11} x {generations:<6} {cells / t_ours / 1e9:>8.2f} G/s {cells / t_numpy / 1e9:>8.3f} G/s "
              f"{t_numpy / t_ours:>7.0f}x")

    # Two threads each growing pictures, against the same one after the other.
    line = stratile.evolve(rule, 2048, 1)[0]
    def one():
        for _ in range(8):
            stratile.evolve(rule, line, 2048)
    def both():
        threads = [threading.Thread(target=one) for _ in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    t_serial = fastest(lambda: (one(), one()), args.repeats)
    t_parallel = fastest(both, args.repeats)
    print(f"16 pictures of 2048 x 2048 on two threads: {t_serial / t_parallel:.2f}x as fast as on one")


if __name__ == "__main__":
    main()
