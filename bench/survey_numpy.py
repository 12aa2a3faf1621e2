#!/usr/bin/env python3
"""The survey's statistics as a Python user would write them with NumPy.

The reference for bench_survey: the same start line, rules and measures as
stratile-survey up to input_entropy_sd, stepped for all rules at once with
array operations (the complexity and the class, which need the probe, are
left out). Prints those columns of the CSV (without the header unless
--header) and, on standard error, the seconds it took.

    python3 bench/survey_numpy.py --codes-file codes.txt --width 256 --generations 256
"""
import argparse
import sys
import time

import numpy as np

HEADER = ("code,rule,density0,density1,density2,density3,uniform_at,cycle_at,period,shift,"
          "entropy,activity,input_entropy,input_entropy_sd")


def random_line(width, seed):
    """The program's own generator: seed = seed * 1103515245 + 12345 (mod 2^32)."""
    cells = np.empty(width, dtype=np.int8)
    for i in range(width):
        seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
        cells[i] = ((seed >> 16) & 0x7FFF) % 4
    return cells


def rules_of(codes):
    codes = np.asarray(codes, dtype=np.int64)
    return np.stack([(codes >> (2 * s)) & 3 for s in range(10)], axis=1).astype(np.int8)


def entropy_bits(counts, total):
    p = counts / total
    with np.errstate(divide="ignore", invalid="ignore"):
        terms = np.where(p > 0, -p * np.log2(np.where(p > 0, p, 1)), 0.0)
    return terms.sum(axis=-1)


def spatial_period(line):
    w = len(line)
    for d in range(1, w):
        if w % d == 0 and np.array_equal(line, np.roll(line, d)):
            return d
    return w


def find_cycle(history, counts, max_period):
    """First t whose line is a rotation of line t - p, p <= max_period."""
    seen = {}
    for t in range(history.shape[0]):
        key = tuple(counts[t])
        earlier = seen.setdefault(key, [])
        now = history[t].tobytes()
        for c in reversed(earlier):
            if t - c > max_period:
                break
            doubled = history[c].tobytes() * 2
            at = doubled.find(now)  # one byte a cell, so every match is a whole rotation
            if at != -1:
                # line t = line c moved right by (w - at) mod w
                w = history.shape[1]
                k = (w - at) % w
                q = spatial_period(history[t])
                shift = k % q
                if shift > q // 2:
                    shift -= q
                return c, t - c, shift
        earlier.append(t)
    return None


def survey(codes, width, generations, seed, window, max_period):
    rules = rules_of(codes)
    n = len(codes)
    history = np.empty((generations + 1, n, width), dtype=np.int8)
    history[0] = random_line(width, seed)
    rows = np.arange(n)[:, None]
    sums = np.empty((generations + 1, n, width), dtype=np.int8)
    for t in range(generations + 1):
        x = history[t]
        sums[t] = np.roll(x, 1, axis=1) + x + np.roll(x, -1, axis=1)
        if t < generations:
            history[t + 1] = rules[rows, sums[t]]
    counts = np.stack([(history == s).sum(axis=2) for s in range(4)], axis=2)  # (g+1, n, 4)
    # input entropy of the second half, its spread over means of runs of 8 generations
    late = sums[generations // 2 + 1:]
    input_hist = np.stack([(late == s).sum(axis=2) for s in range(10)], axis=2)
    input_entropy = entropy_bits(input_hist, width) / np.log2(10)  # (generations, n)
    ie_mean = input_entropy.mean(axis=0)
    runs = max(len(input_entropy) // 8, 1)
    run_means = np.stack([input_entropy[r * 8:r * 8 + 8].mean(axis=0) for r in range(runs)])
    ie_sd = np.sqrt(((run_means - ie_mean) ** 2).mean(axis=0))
    rows_in_window = min(window, generations)
    above = history[generations - rows_in_window:generations].astype(np.int32)
    below = history[generations - rows_in_window + 1:].astype(np.int32)
    blocks = (above << 6) | (np.roll(above, -1, axis=2) << 4) | (below << 2) | np.roll(below, -1, axis=2)
    block_counts = np.zeros((n, 256), dtype=np.int64)
    for r in range(n):
        block_counts[r] = np.bincount(blocks[:, r, :].ravel(), minlength=256)
    samples = rows_in_window * width
    window_rows = history[generations - rows_in_window:]
    states_used = np.stack([(window_rows == s).any(axis=(0, 2)) for s in range(4)], axis=1).sum(axis=1)
    with np.errstate(divide="ignore", invalid="ignore"):
        entropy = np.where(states_used > 1,
                           entropy_bits(block_counts, samples) / (4 * np.log2(np.maximum(states_used, 2))), 0.0)
    activity = (above != below).sum(axis=(0, 2)) / samples
    lines = []
    for r, code in enumerate(codes):
        uniform = np.nonzero((counts[:, r, :] == width).any(axis=1))[0]
        uniform_at = int(uniform[0]) if len(uniform) else -1
        cycle = find_cycle(history[:, r, :], counts[:, r, :], max_period)
        density = counts[generations, r] / width
        digits = "".join(str(d) for d in rules[r])
        lines.append("%d,%s,%.4f,%.4f,%.4f,%.4f,%s,%s,%.4f,%.4f,%.4f,%.4f" % (
            code, digits, *density, "" if uniform_at < 0 else uniform_at,
            ",," if cycle is None else "%d,%d,%d" % cycle,
            entropy[r], activity[r], ie_mean[r], ie_sd[r]))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--codes-file", required=True, help="one code per line")
    parser.add_argument("--width", type=int, default=256)
    parser.add_argument("--generations", type=int, default=256)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--window", type=int, default=64)
    parser.add_argument("--max-period", type=int, default=256)
    parser.add_argument("--header", action="store_true")
    args = parser.parse_args()
    with open(args.codes_file) as f:
        codes = [int(line) for line in f if line.strip()]
    began = time.perf_counter()
    lines = survey(codes, args.width, args.generations, args.seed, args.window, args.max_period)
    seconds = time.perf_counter() - began
    if args.header:
        print(HEADER)
    print("\n".join(lines))
    print("seconds %.6f" % seconds, file=sys.stderr)


if __name__ == "__main__":
    main()
