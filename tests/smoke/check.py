#!/usr/bin/env python3
"""Checks for the smoke test: what the window shows and what the program wrote.

  check.py run SHOT.png            the window shows the start-up run from its first row
  check.py rule FILE.RUL SIZE      a rule file of the layout and the given size
  check.py bitmap FILE.BMP RULE    a 4-bit bitmap whose rows grow by the rule file's rule
  check.py taken SHOT DIGITS RULE  the window shows a run of the rule DIGITS from the rule file's line
"""
import struct
import subprocess
import sys

INITIAL_RULE = [0, 2, 3, 1, 1, 2, 3, 0, 0, 3]
INITIAL_COLOURS = [(0, 0, 0), (0, 0, 255), (255, 0, 255), (255, 255, 255)]


def fail(message):
    print("smoke check failed: " + message, file=sys.stderr)
    sys.exit(1)


def random_line(width, seed=1):
    """The program's own generator from its start-up seed."""
    line = []
    for _ in range(width):
        seed = (seed * 1103515245 + 12345) % 2**32
        line.append(((seed >> 16) & 0x7FFF) % 4)
    return line


def step(line, rule):
    w = len(line)
    return [rule[line[i - 1] + line[i] + line[(i + 1) % w]] for i in range(w)]


def read_image(path):
    """Width, height and rows of (r, g, b) of any image ImageMagick reads."""
    source = "xwd:" + path if path.endswith(".xwd") else path
    # Eight bits a channel, whatever the source holds: a 4-bit bitmap would
    # otherwise come out with channels of 0 to 15.
    ppm = subprocess.run(["convert", source, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # Header: P6, width, height, maximum, each perhaps after comment lines.
    fields, at = [], 0
    while len(fields) < 4:
        while ppm[at:at + 1].isspace():
            at += 1
        if ppm[at:at + 1] == b"#":
            at = ppm.index(b"\n", at) + 1
            continue
        end = at
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    data = ppm[at + 1:]
    rows = [[tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]
    return width, height, rows


def check_rows(shot, line, rule, colours):
    """The window shows 20 generations of the rule from the line, from x = 0."""
    width, height, rows = read_image(shot)
    expected = [colours[s] for s in line]
    # The first generation lies on some row of the window's picture.
    first = next((y for y in range(height) if rows[y][:64] == expected[:64]), None)
    if first is None:
        fail("the run's first line is on no row of the window")
    for g in range(20):
        want = [colours[s] for s in line[:width]]
        if rows[first + g][:width] != want[:width]:
            fail("row %d of the run is not generation %d" % (first + g, g))
        line = step(line, rule)
    return first


def check_run(shot):
    first = check_rows(shot, random_line(1024), INITIAL_RULE, INITIAL_COLOURS)
    print("window shows the run from its row %d" % first)


def check_taken(shot, digits, rule_path):
    _, _, colours, _, cells = read_rule_file(rule_path)
    first = check_rows(shot, cells, [int(d) for d in digits], colours)
    print("window shows rule %s from its row %d" % (digits, first))


def read_rule_file(path):
    data = open(path, "rb").read()
    if data[:2] != b"RU":
        fail("%s does not start with RU" % path)
    n = max(struct.unpack_from("<h", data, 2)[0], 0)
    at = 4 + n
    rule = list(data[at:at + 10])
    colours = [tuple(data[at + 10 + 4 * k:at + 13 + 4 * k]) for k in range(4)]
    upwards = data[at + 26]
    width = struct.unpack_from("<h", data, at + 27)[0]
    cells = list(data[at + 29:at + 29 + width])
    return data, rule, colours, upwards, cells


def check_rule(path, size):
    data, rule, colours, upwards, cells = read_rule_file(path)
    if len(data) != int(size):
        fail("%s has %d bytes, not %s" % (path, len(data), size))
    if any(v > 3 for v in rule + cells):
        fail("%s holds a state above 3" % path)
    print("rule file %s: rule %s, %d cells" % (path, "".join(map(str, rule)), len(cells)))


def check_bitmap(path, rule_path):
    _, rule, colours, upwards, cells = read_rule_file(rule_path)
    data = open(path, "rb").read()
    if data[:2] != b"BM" or struct.unpack_from("<I", data, 10)[0] != 70:
        fail("%s is not a 4-bit bitmap of the program's layout" % path)
    width, height, rows = read_image(path)
    if width != len(cells):
        fail("%s is %d wide, the line %d" % (path, width, len(cells)))
    if len(set(colours)) != 4:
        fail("the rule file's colours must differ to read states back")
    state = {c: s for s, c in enumerate(colours)}
    # Generation 0 is the top line of the page at the moment of the export;
    # every later row must be the step of the one before.
    line = None
    for g in range(height):
        row = rows[height - 1 - g if upwards else g]
        if any(p not in state for p in row):
            fail("row of generation %d of %s has a colour not of the rule file" % (g, path))
        states = [state[p] for p in row]
        if line is not None and states != step(line, rule):
            fail("generation %d of %s does not follow from generation %d" % (g, path, g - 1))
        line = states
    print("bitmap %s: %d x %d, every row the step of the row before" % (path, width, height))


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "run":
        check_run(sys.argv[2])
    elif what == "rule":
        check_rule(sys.argv[2], sys.argv[3])
    elif what == "bitmap":
        check_bitmap(sys.argv[2], sys.argv[3])
    elif what == "taken":
        check_taken(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        fail("unknown check " + what)
