"""evolve against stratile-render's pictures and against a plain NumPy step."""
import numpy as np
import pytest

import stratile
from images import read_picture

# stratile-render --colours for the states 0-3, all four told apart.
COLOURS = "000000,0000FF,FF00FF,FFFFFF"
RGB = [0x000000, 0x0000FF, 0xFF00FF, 0xFFFFFF]


def numpy_evolve(rule_digits, line, generations):
    """The ring's step as a NumPy user writes it."""
    table = np.array([int(d) for d in rule_digits], dtype=np.uint8)
    rows = [np.asarray(line, dtype=np.uint8)]
    for _ in range(generations - 1):
        c = rows[-1].astype(np.int64)
        rows.append(table[np.roll(c, 1) + c + np.roll(c, -1)])
    return np.array(rows[:generations], dtype=np.uint8).reshape(generations, len(line))


def start_line(kind, width):
    """The lines stratile-render's --start single and PATTERN[:centre|:repeat] lay out."""
    line = np.zeros(width, dtype=np.uint8)
    if kind == "single":
        line[width // 2] = 1
        return line
    pattern, _, mode = kind.partition(":")
    digits = [int(d) for d in pattern]
    if mode == "repeat":
        return np.resize(np.array(digits, dtype=np.uint8), width)
    offset = max(0, (width - len(digits)) // 2)
    part = digits[:width - offset]
    line[offset:offset + len(part)] = part
    return line


# rule, width, start ("random" with a seed, or a --start), generations
RENDER_CASES = [
    ("0231123003", 256, ("random", 1), 120),
    ("0231123003", 2, ("random", 1), 9),
    ("0120133230", 301, ("random", 7), 80),
    (801144, 1000, ("random", 4294967295), 40),
    ("1022220010", 64, ("single", None), 70),
    ("0203310000", 97, ("0123:centre", None), 60),
    (0, 17, ("0312:repeat", None), 5),
    (1048575, 3, ("single", None), 6),
    (245028, 128, ("3:repeat", None), 30),
]


@pytest.mark.parametrize("rule,width,start,generations", RENDER_CASES)
@pytest.mark.parametrize("suffix", [".png", ".bmp"])
def test_evolve_draws_the_cells_stratile_render_draws(tmp_path, run_render, rule, width, start, generations, suffix):
    kind, seed = start
    rule_option = ["--code", rule] if isinstance(rule, int) else ["--rule", rule]
    out = tmp_path / ("picture" + suffix)
    run_render(*rule_option, "--width", width, "--height", generations, "--start", kind,
               "--seed", seed or 1, "--colours", COLOURS, "-o", out)
    palette, indexes = read_picture(out)
    drawn = np.array(palette)[indexes]
    state_of = {rgb: s for s, rgb in enumerate(RGB)}
    states = np.vectorize(state_of.__getitem__)(drawn)

    if kind == "random":
        cells = stratile.evolve(rule, width, generations, seed=seed)
    else:
        cells = stratile.evolve(rule, start_line(kind, width), generations)
    assert cells.dtype == np.uint8 and cells.shape == (generations, width)
    np.testing.assert_array_equal(cells, states)


def test_evolve_equals_a_numpy_step_for_random_rules_and_lines():
    rng = np.random.default_rng(23)
    for _ in range(40):
        rule = int(rng.integers(0, stratile.CODE_COUNT))
        width = int(rng.integers(2, 400))
        line = rng.integers(0, 4, width)
        generations = int(rng.integers(1, 60))
        expected = numpy_evolve(stratile.digits(rule), line, generations)
        np.testing.assert_array_equal(stratile.evolve(rule, line, generations), expected)
        np.testing.assert_array_equal(stratile.evolve(stratile.digits(rule), line, generations), expected)


@pytest.mark.parametrize("dtype", [np.int8, np.uint8, np.int16, np.uint16, np.int32, np.uint64, np.int64])
def test_any_integer_line_grows_alike(dtype):
    line = np.array([0, 1, 2, 3, 3, 0, 1, 0, 2], dtype=dtype)
    np.testing.assert_array_equal(stratile.evolve(801144, line, 20), numpy_evolve("0231123003", line, 20))
    np.testing.assert_array_equal(stratile.evolve(801144, list(line), 20), numpy_evolve("0231123003", line, 20))


def test_a_width_takes_the_programs_random_line():
    # Seed 1 is the program's start-up line: its generator, cell 0 first.
    seed, expected = 1, []
    for _ in range(50):
        seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
        expected.append(((seed >> 16) & 0x7FFF) % 4)
    np.testing.assert_array_equal(stratile.evolve(0, 50, 1)[0], expected)
    assert stratile.evolve(0, 50, 0).shape == (0, 50)
    assert not np.array_equal(stratile.evolve(0, 50, 1, seed=2)[0], expected)


def test_codes_and_digits_convert_both_ways():
    assert stratile.code("0231123003") == 801144 == stratile.code(stratile.INITIAL_RULE)
    assert stratile.digits(801144) == "0231123003"
    assert stratile.digits(0) == "0000000000" and stratile.digits(stratile.CODE_COUNT - 1) == "3333333333"
    for c in np.random.default_rng(5).integers(0, stratile.CODE_COUNT, 200):
        assert stratile.code(stratile.digits(c)) == c
        assert stratile.digits(c)[::-1] == np.base_repr(c, 4).zfill(10)


good_line = np.array([0, 1, 2, 3])

# call, exception, words the message must hold
BAD_ARGUMENTS = [
    (lambda: stratile.evolve("0231123004", 10, 5), ValueError, "'4' as entry 9: a rule is ten digits 0-3"),
    (lambda: stratile.evolve("023112300", 10, 5), ValueError, "has 9 characters: a rule is ten digits"),
    (lambda: stratile.evolve(1 << 20, 10, 5), ValueError, "rule code must be from 0 to 1048575, not 1048576"),
    (lambda: stratile.evolve(-1, 10, 5), ValueError, "rule code must be from 0 to 1048575, not -1"),
    (lambda: stratile.evolve(2.0, 10, 5), TypeError, "rule must be a code (int) or ten digits 0-3 (str), not float"),
    (lambda: stratile.evolve(0, 1, 5), ValueError, "width must be from 2 to 32767, not 1"),
    (lambda: stratile.evolve(0, 32768, 5), ValueError, "width must be from 2 to 32767, not 32768"),
    (lambda: stratile.evolve(0, [1], 5), ValueError, "a line has 2 to 32767 cells; start has 1"),
    (lambda: stratile.evolve(0, good_line, -1), ValueError, "generations must be from 0 to 2147483647, not -1"),
    (lambda: stratile.evolve(0, good_line, 2.5), TypeError, "generations must be a whole number (int), not float"),
    (lambda: stratile.evolve(0, good_line.astype(float), 5), TypeError, "integer states 0-3, not float64"),
    (lambda: stratile.evolve(0, good_line.astype(bool), 5), TypeError, "integer states 0-3, not bool"),
    (lambda: stratile.evolve(0, [0, 1, 4], 5), ValueError, "start cell 2 is 4: states are 0 to 3"),
    (lambda: stratile.evolve(0, [0, -1, 2], 5), ValueError, "start cell 1 is -1: states are 0 to 3"),
    (lambda: stratile.evolve(0, np.zeros((2, 4), int), 5), ValueError, "1-D array of states, not 2-D"),
    (lambda: stratile.evolve(0, "0123", 5), TypeError, "1-D array of states 0-3 or a width (int), not str"),
    (lambda: stratile.evolve(0, good_line, 5, seed=-1), ValueError, "seed must be from 0 to 4294967295"),
    (lambda: stratile.code(801144), TypeError, "digits must be a str of ten digits 0-3, not int"),
    (lambda: stratile.code("0231123003x"), ValueError, "has 11 characters"),
    (lambda: stratile.digits("0231123003"), TypeError, "code must be an int 0-1048575, not str"),
    (lambda: stratile.digits(1 << 20), ValueError, "rule code must be from 0 to 1048575"),
]


@pytest.mark.parametrize("call,error,words", BAD_ARGUMENTS)
def test_bad_arguments_say_what_is_wrong(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)


def test_the_stubs_name_what_the_compiled_module_holds():
    import ast
    import os
    from stratile import _stratile
    stubs = ast.parse(open(os.path.join(os.path.dirname(_stratile.__file__), "_stratile.pyi")).read())
    declared = {}
    for node in stubs.body:
        if isinstance(node, ast.FunctionDef):
            declared[node.name] = [a.arg for a in node.args.args]
        elif isinstance(node, ast.ClassDef):
            declared[node.name] = None
        elif isinstance(node, ast.AnnAssign):
            declared[node.target.id] = None
    held = {name for name in dir(_stratile) if not name.startswith("_")}
    assert set(declared) == held
    for name, parameters in declared.items():
        if parameters is not None:
            # pybind11 writes the signature on the docstring's first line.
            signature = _stratile.__dict__[name].__doc__.splitlines()[0]
            inside = signature[signature.index("(") + 1:signature.index(")")]
            assert [p.split(":")[0].strip() for p in inside.split(",")] == parameters, name
