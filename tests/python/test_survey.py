"""survey against stratile-survey's CSV, which is read at test time: the
classifier may change, the two must not part."""
import io

import numpy as np
import pandas as pd
import pytest

import stratile

MAYBE_EMPTY = ("uniform_at", "cycle_at", "period", "shift")


def read_csv(text):
    frame = pd.read_csv(io.StringIO(text), dtype={"rule": str}, float_precision="round_trip")
    return frame.astype({name: "Int64" for name in MAYBE_EMPTY})


def test_survey_equals_stratile_survey_for_codes_0_to_4095(run_survey):
    table = stratile.survey(range(4096))
    assert tuple(table.columns) == stratile.SURVEY_COLUMNS
    pd.testing.assert_frame_equal(table, read_csv(run_survey("--codes", "0-4095")), check_exact=True)


def test_every_parameter_reaches_the_survey_and_rows_follow_the_codes(run_survey):
    csv = read_csv(run_survey("--codes", "800000-800399", "--width", 97, "--generations", 300, "--seed", 5,
                              "--window", 20, "--max-period", 40))
    order = np.random.default_rng(2).permutation(400)
    table = stratile.survey(np.array(800000 + order, dtype=np.uint32), width=97, generations=300, seed=5, threads=2,
                            window=20, max_period=40)
    pd.testing.assert_frame_equal(table, csv.iloc[order].reset_index(drop=True), check_exact=True)
    # A line so wide that its probe is wider than the program's lines.
    wide = read_csv(run_survey("--codes", "801144-801147", "--width", 20000, "--generations", 60))
    pd.testing.assert_frame_equal(stratile.survey(range(801144, 801148), width=20000, generations=60), wide,
                                  check_exact=True)


def test_without_pandas_the_table_is_a_record_array_of_the_same_values(monkeypatch):
    codes = range(1000, 1300)
    frame = stratile.survey(codes)
    monkeypatch.setattr(stratile, "_pandas", lambda: None)
    records = stratile.survey(codes)
    assert isinstance(records, np.recarray) and records.dtype.names == stratile.SURVEY_COLUMNS
    for name in stratile.SURVEY_COLUMNS:
        expected = frame[name]
        if name in MAYBE_EMPTY:
            expected = expected.fillna(-1)
        np.testing.assert_array_equal(records[name], expected.to_numpy(dtype=records[name].dtype), err_msg=name)


def test_no_codes_give_an_empty_table():
    table = stratile.survey([])
    assert len(table) == 0 and tuple(table.columns) == stratile.SURVEY_COLUMNS


# call, exception, words the message must hold
BAD_SURVEYS = [
    (lambda: stratile.survey([0, 1048576]), ValueError, "code 1048576 (item 1) is out of range: codes are 0 to 1048575"),
    (lambda: stratile.survey([-1]), ValueError, "code -1 (item 0) is out of range"),
    (lambda: stratile.survey(np.array([1.0, 2.0])), TypeError, "codes must be integers, not float64"),
    (lambda: stratile.survey(np.zeros((2, 2), int)), ValueError, "codes must be 1-D, not 2-D"),
    (lambda: stratile.survey("0231123003"), TypeError,
     "codes must be a 1-D array or sequence of rule codes (ints), not str"),
    (lambda: stratile.survey([0], width=1), ValueError, "width must be from 2 to 32767, not 1"),
    (lambda: stratile.survey([0], generations=0), ValueError, "generations must be from 1 to 1000000, not 0"),
    (lambda: stratile.survey([0], seed=-1), ValueError, "seed must be from 0 to 4294967295, not -1"),
    (lambda: stratile.survey([0], threads=-1), ValueError, "threads must be from 0 to 1024, not -1"),
    (lambda: stratile.survey([0], window=0), ValueError, "window must be from 1 to 1000000, not 0"),
    (lambda: stratile.survey([0], width=32767, max_period=5000), ValueError,
     "max_period 5000 at width 32767 would keep 312 MiB of lines for the cycle search; at most 256 MiB"),
]


@pytest.mark.parametrize("call,error,words", BAD_SURVEYS)
def test_bad_surveys_say_what_is_wrong(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)
