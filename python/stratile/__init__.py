"""STRATILE from Python: four-state totalistic cellular automata on a ring.

A rule has ten entries, one per neighbourhood sum 0-9 of a cell and its two
neighbours; entry s is the cell's next state. It is given by its ten digits
as the window title shows them ("0231123003", entry 0 first) or by its code,
the sum of entry[s] * 4**s (801144). The line is a ring: the first and the
last cell are neighbours.

    >>> import stratile
    >>> cells = stratile.evolve("0231123003", 1024, 768)   # the program's first page
    >>> cells.shape, cells.dtype
    ((768, 1024), dtype('uint8'))
    >>> stratile.Picture(801144, 512, 256)                  # a notebook shows it as a PNG
    Picture(rule='0231123003', width=512, generations=256)
    >>> table = stratile.survey(range(1000, 1100))          # what each rule does, as stratile-survey
    >>> len(table), tuple(table.columns) == stratile.SURVEY_COLUMNS
    (100, True)

The engine runs without the interpreter's lock, so threads calling it run
in parallel. dask_survey spreads a survey over a Dask cluster.
"""

import os
from typing import Any, Dict, Iterable, List, Optional, Sequence, Tuple, Union

import numpy as np

from . import _stratile
from ._stratile import RuleFileError

__all__ = [
    "CODE_COUNT", "INITIAL_COLOURS", "INITIAL_RULE", "SURVEY_COLUMNS",
    "Picture", "RuleFile", "RuleFileError",
    "code", "dask_survey", "digits", "evolve", "read_rule_file", "render", "survey", "write_rule_file",
]

CODE_COUNT = 1 << 20
"""Rules there are: codes run from 0 to CODE_COUNT - 1."""
INITIAL_RULE = "0231123003"
"""The rule the program starts with (code 801144)."""
INITIAL_COLOURS = (0x000000, 0x0000FF, 0xFF00FF, 0xFFFFFF)
"""The program's colours for states 0-3 as 0xRRGGBB: black, blue, magenta, white."""

SURVEY_COLUMNS = _stratile.SURVEY_COLUMNS
"""The survey's columns, as stratile-survey's CSV has them."""

Rule = Union[int, str]
Start = Union[int, Sequence[int], np.ndarray]
Colours = Union[None, str, Sequence[Union[int, str]]]
PathLike = Union[str, bytes, os.PathLike]


def evolve(rule: Rule, start: Start, generations: int, *, seed: int = 1) -> np.ndarray:
    """Grows a rule from a start line: the cells of every generation.

    rule         a code 0-1048575 (int) or ten digits 0-3 (str), entry 0 first
    start        the start line, a 1-D array of integer states 0-3 of 2 to
                 32767 cells; or a width, for the program's own random line
                 drawn from `seed` (1, the default, gives its start-up line)
    generations  rows wanted, 0 or more

    Returns a uint8 array of shape (generations, width): row 0 is the start
    line and each row the next generation of the ring, the same cells as
    stratile-render draws. Raises ValueError or TypeError, saying what is
    wrong, for a bad argument.

    >>> evolve("0231123003", [0, 1, 2, 3, 0, 0], 3)
    array([[0, 1, 2, 3, 0, 0],
           [2, 1, 3, 2, 1, 0],
           [1, 3, 3, 3, 1, 1]], dtype=uint8)
    """
    return _stratile.evolve(rule, start, generations, seed)


def code(digits: str) -> int:
    """The code of a rule given by its ten digits: code("0231123003") == 801144."""
    return _stratile.code(digits)


def digits(code: int) -> str:
    """The ten digits of a rule given by its code: digits(801144) == "0231123003"."""
    return _stratile.digits(code)


def _path(path: PathLike) -> bytes:
    return os.fsencode(path)


class Picture:
    """A rule grown from a start line, shown in the rule's colours.

    Jupyter shows a Picture as a PNG; np.asarray(picture) and picture.cells
    give its cells (as evolve does) and save() writes it as PNG or BMP, as
    stratile-render does.

    rule, start, generations, seed   as for evolve; generations 1 to 32767
    colours    the colours of states 0-3: four ints 0xRRGGBB or str items as
               stratile-render's --colours takes them ("5" a palette index
               0-15, "FF8000" or "#FF8000"), or one str "0,1,5,7"; None: the
               program's initial colours
    upwards    generation 0 at the bottom, as Draw Upwards draws
    scale      each cell scale x scale pixels, 1 to 64
    """

    def __init__(self, rule: Rule, start: Start, generations: int, *, colours: Colours = None,
                 upwards: bool = False, scale: int = 1, seed: int = 1) -> None:
        self.rule, self.start, self.colours = _stratile.check_picture(
            rule, start, generations, colours, bool(upwards), scale, seed)
        self.start.flags.writeable = False
        self.generations = int(generations)
        self.upwards = bool(upwards)
        self.scale = int(scale)
        self._cells: Optional[np.ndarray] = None

    @property
    def digits(self) -> str:
        """The rule's ten digits."""
        return _stratile.digits(self.rule)

    @property
    def width(self) -> int:
        """Cells in the line."""
        return len(self.start)

    @property
    def cells(self) -> np.ndarray:
        """The generations as evolve gives them (read-only), row 0 the start line."""
        if self._cells is None:
            self._cells = evolve(self.rule, self.start, self.generations)
            self._cells.flags.writeable = False
        return self._cells

    def __array__(self, dtype: Any = None) -> np.ndarray:
        return self.cells if dtype is None else self.cells.astype(dtype)

    def png(self) -> bytes:
        """The picture as an indexed PNG, as stratile-render writes it."""
        return _stratile.png(self.rule, self.start, self.generations, self.colours, self.upwards, self.scale, 1)

    def _repr_png_(self) -> bytes:
        return self.png()

    def save(self, path: PathLike) -> None:
        """Writes the picture as PNG or BMP, by the name's extension.

        The file is written under a temporary name and renamed when complete;
        OSError says why a write failed, ValueError why the picture cannot be
        held by the format (a BMP is at most 32767 pixels a side).
        """
        _stratile.render(_path(path), self.rule, self.start, self.generations, self.colours, self.upwards,
                         self.scale, 1)

    def __repr__(self) -> str:
        return f"Picture(rule={self.digits!r}, width={self.width}, generations={self.generations})"


def render(path: PathLike, rule: Rule, start: Start, generations: int, *, colours: Colours = None,
           upwards: bool = False, scale: int = 1, seed: int = 1) -> None:
    """Writes a picture of a rule to a PNG or BMP file, as stratile-render does.

    The arguments are Picture's; the file's extension (.png or .bmp, any
    letter case) picks the format. Raises OSError when the file cannot be
    written (nothing is left in its place) and ValueError for bad arguments.
    """
    _stratile.render(_path(path), rule, start, generations, colours, bool(upwards), scale, seed)


# The program keeps descriptions in Windows-1252. Its five unassigned bytes
# stand for the control characters of the same number, so that every byte
# reads and writes back unchanged.
_UNASSIGNED_1252 = frozenset(b"\x81\x8d\x8f\x90\x9d")


def _from_1252(raw: bytes) -> str:
    return "".join(chr(b) if b in _UNASSIGNED_1252 else bytes((b,)).decode("cp1252") for b in raw)


def _to_1252(text: str) -> bytes:
    out = bytearray()
    for ch in text:
        if ord(ch) in _UNASSIGNED_1252:
            out.append(ord(ch))
            continue
        try:
            out += ch.encode("cp1252")
        except UnicodeEncodeError:
            raise ValueError(f"the description's {ch!r} cannot be kept in a rule file, "
                             "which holds Windows-1252 text") from None
    return bytes(out)


class RuleFile:
    """What a rule file (*.RUL) keeps.

    rule         the code 0-1048575 (ten digits are taken too)
    cells        the start line, states 0-3; its length is the line width
    colours      the colours of states 0-3 as 0xRRGGBB
    upwards      Draw Upwards
    description  the file's description
    """

    def __init__(self, rule: Rule, cells: Start, colours: Colours = INITIAL_COLOURS, upwards: bool = False,
                 description: str = "") -> None:
        self.rule, self.cells, self.colours = _stratile.check_picture(rule, cells, 1, colours, False, 1, 1)
        self.upwards = bool(upwards)
        self.description = str(description)

    @property
    def digits(self) -> str:
        """The rule's ten digits."""
        return _stratile.digits(self.rule)

    def evolve(self, generations: int) -> np.ndarray:
        """The file's rule grown from its line, as evolve gives it."""
        return evolve(self.rule, self.cells, generations)

    def picture(self, generations: int, *, scale: int = 1) -> Picture:
        """The file's rule grown from its line in its colours and direction."""
        return Picture(self.rule, self.cells, generations, colours=self.colours, upwards=self.upwards, scale=scale)

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, RuleFile):
            return NotImplemented
        return (self.rule, self.colours, self.upwards, self.description) == (
            other.rule, other.colours, other.upwards, other.description) and np.array_equal(self.cells, other.cells)

    def __repr__(self) -> str:
        colours = ", ".join(f"0x{c:06X}" for c in self.colours)
        return (f"RuleFile(rule={self.digits!r}, width={len(self.cells)}, colours=({colours}), "
                f"upwards={self.upwards}, description={self.description!r})")


def read_rule_file(path: PathLike) -> RuleFile:
    """Reads a rule file with the program's reader.

    The whole file is checked before anything of it is used: RuleFileError
    (a ValueError) carries the program's message for a file that is not a
    sound rule file, OSError one that cannot be read.
    """
    description, rule, colours, upwards, cells = _stratile.read_rule_file(_path(path))
    return RuleFile(rule, cells, colours, upwards, _from_1252(description))


def write_rule_file(path: PathLike, rule: Union[Rule, RuleFile], start: Optional[Start] = None, *,
                    colours: Colours = None, upwards: bool = False, description: str = "") -> None:
    """Writes a rule file with the program's writer.

    Either a RuleFile, or a rule and a start line (as for evolve; a width
    takes the program's random line from seed 1) with the colours (None: the
    program's initial ones), Draw Upwards and the description. As the program
    does, a description keeps at most 79 characters. The file is written
    under a temporary name and renamed when complete; OSError says why a
    write failed.
    """
    if isinstance(rule, RuleFile):
        if start is not None or colours is not None or upwards or description:
            raise TypeError("write_rule_file takes a RuleFile alone, or a rule and its start line")
        rule, start, colours, upwards, description = (
            rule.rule, rule.cells, rule.colours, rule.upwards, rule.description)
    if start is None:
        raise TypeError("write_rule_file needs the start line (or a width) after the rule")
    _stratile.write_rule_file(_path(path), _to_1252(description), rule, start, colours, bool(upwards))


Codes = Union[Iterable[int], np.ndarray]
# Column name -> (values, None or where the CSV leaves the field empty).
_Columns = Dict[str, Tuple[np.ndarray, Optional[np.ndarray]]]


def _pandas() -> Any:
    try:
        import pandas
    except ImportError:
        return None
    return pandas


def _survey_columns(codes: Codes, width: int, generations: int, seed: int, threads: int, window: int,
                    max_period: int) -> _Columns:
    # Also what a Dask worker runs on its share of the codes.
    if not hasattr(codes, "__len__"):
        codes = list(codes)
    return _stratile.survey(codes, width, generations, seed, threads, window, max_period)


def _table(columns: _Columns) -> Any:
    pandas = _pandas()
    if pandas is None:
        # Text as str; -1 where the CSV leaves a field empty.
        arrays = [values.astype(str) if values.dtype.kind == "S" else values for values, _ in columns.values()]
        return np.rec.fromarrays(arrays, names=list(columns))
    data = {}
    for name, (values, empty) in columns.items():
        if empty is not None:
            data[name] = pandas.arrays.IntegerArray(values, empty.copy())
        elif values.dtype.kind == "S":
            data[name] = values.astype(str).astype(object)
        else:
            data[name] = values
    return pandas.DataFrame(data)


def survey(codes: Codes, width: int = 256, generations: int = 256, seed: int = 1, threads: int = 0, *,
           window: int = 64, max_period: int = 256) -> Any:
    """What each rule does to one random line: stratile-survey's table.

    Every rule grows from the program's random line drawn from `seed` (1, as
    at start-up) on a ring of `width` cells (2 to 32767) for `generations`
    steps (1 to 1000000); `window` last rows are measured for disorder and
    cycles of up to `max_period` generations are looked for (at most 256 MiB
    of lines for that search). `threads` 0 takes all cores; the work runs
    without the interpreter's lock.

    codes   rule codes 0-1048575 (a range, a list or an integer array); the
            rows come in this order

    Returns a pandas DataFrame, or a NumPy record array where pandas is not
    installed, with stratile-survey's columns (SURVEY_COLUMNS) and values:
    the lines its CSV would hold, read back (so the measures are rounded as
    there). Where the CSV leaves a field empty (uniform_at; cycle_at, period
    and shift) the DataFrame has <NA>, the record array -1. See the README
    for what each column means.

    >>> survey(range(3))[["code", "rule", "uniform_at", "cycle_at", "period", "class"]]
       code        rule  uniform_at  cycle_at  period     class
    0     0  0000000000           1         1       1   uniform
    1     1  1000000000        <NA>         1       2  periodic
    2     2  2000000000        <NA>         1       2  periodic
    """
    return _table(_survey_columns(codes, width, generations, seed, threads, window, max_period))


def dask_survey(codes: Codes, client: Any = None, chunk: int = 65536, *, width: int = 256, generations: int = 256,
                seed: int = 1, threads: int = 1, window: int = 64, max_period: int = 256) -> Any:
    """The survey spread over a Dask distributed cluster; equal to survey().

    The codes are cut into chunks of `chunk` codes, each surveyed by a task
    on a worker (which needs this package installed), and the results joined
    in the order of the codes. `client` is a distributed.Client connected to
    a running scheduler; without one a LocalCluster on this machine (its
    dashboard off) does the work and is shut down after. `threads` are the
    threads of each task: 1 leaves the parallelism to the workers' threads.
    The other arguments are survey()'s.

        from distributed import Client
        table = dask_survey(range(1 << 20), Client("tcp://scheduler:8786"))
    """
    try:
        from distributed import Client, LocalCluster
    except ImportError:
        raise ImportError("dask_survey needs Dask's distributed scheduler (Debian: python3-distributed)") from None
    codes = _stratile.codes(list(codes) if not hasattr(codes, "__len__") else codes)
    chunk = int(chunk)
    if chunk < 1:
        raise ValueError(f"chunk must be 1 or more, not {chunk}")
    # The parameters are checked here rather than on every worker.
    _stratile.survey(codes[:0], width, generations, seed, threads, window, max_period)
    parts = [codes[i:i + chunk] for i in range(0, len(codes), chunk)] or [codes]
    options = dict(width=width, generations=generations, seed=seed, threads=threads, window=window,
                   max_period=max_period)
    if client is None:
        with LocalCluster(dashboard_address=None) as cluster, Client(cluster) as local:
            return _table(_gather(local, parts, options))
    return _table(_gather(client, parts, options))


def _gather(client: Any, parts: List[np.ndarray], options: Dict[str, int]) -> _Columns:
    results = client.gather(client.map(_survey_columns, parts, **options))

    def joined(arrays: List[Optional[np.ndarray]]) -> Optional[np.ndarray]:
        return None if arrays[0] is None else np.concatenate(arrays)
    return {name: (joined([part[name][0] for part in results]), joined([part[name][1] for part in results]))
            for name in results[0]}
